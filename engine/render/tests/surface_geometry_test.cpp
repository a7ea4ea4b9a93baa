// Surface geometry: the record layout read back as written and refused when damaged, the
// material names it resolves, and the material uses it holds, moves and gives back.
#include "engine/render/surface_geometry.h"

#include "engine/render/geometry_file_writer.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/shader_pass_params.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(SurfaceRecord, ReadsBackTheStripsVerticesAndBoundsWritten) {
    GeometrySurfaceSource box = boxSurface(1.0f, 2.0f, 3.0f, 4);
    box.colours.assign(box.positions.size(), 0xFF102030u);
    const std::vector<std::uint8_t> bytes = writeSurfaceGeometryRecord(box);
    SurfaceGeometry g;
    ASSERT_EQ(readSurfaceGeometryRecord(bytes, g), bytes.size());
    EXPECT_EQ(g.materialRow, 4);
    ASSERT_NE(g.strips, nullptr);
    const StripSurfaceData& s = *g.strips;
    EXPECT_EQ(s.flags, StripSurfaceData::Positions | StripSurfaceData::Normals | StripSurfaceData::Colours |
                           StripSurfaceData::TexCoords);
    EXPECT_EQ(s.vertexCount, 24u);
    EXPECT_EQ(s.stride(), 36u); // the same layout as code-filled meshes
    EXPECT_EQ(s.stripLengths, std::vector<std::uint32_t>(6, 4));
    EXPECT_EQ(s.indices.size(), 24u);
    EXPECT_FLOAT_EQ(s.halfExtent.z, 3.0f);
    EXPECT_FLOAT_EQ(s.radius, std::sqrt(14.0f));
    // Vertex 0 is the +x face's top left seen from outside (its right is +z): normal +x,
    // colour, texture (0, 0).
    float v[9];
    std::memcpy(v, s.vertices.data(), 24);
    std::uint32_t colour;
    std::memcpy(&colour, s.vertices.data() + s.colourOffset(), 4);
    std::memcpy(v + 6, s.vertices.data() + s.texCoordOffset(), 8);
    EXPECT_EQ((std::vector<float>(v, v + 8)), (std::vector<float>{1, 2, -3, 1, 0, 0, 0, 0}));
    EXPECT_EQ(colour, 0xFF102030u);
    EXPECT_EQ(g.bufferBytes(), 24u * 36u + 24u * 2u);
}

TEST(SurfaceRecord, AMorphBlockWithoutNormalsHoldsNoneAndMarksPerInstanceCopies) {
    GeometrySurfaceSource g;
    g.morph = true;
    g.morphPerInstance = true;
    const std::vector<std::uint8_t> bytes = writeSurfaceGeometryRecord(g);
    SurfaceGeometry read;
    ASSERT_EQ(readSurfaceGeometryRecord(bytes, read), bytes.size());
    ASSERT_TRUE(read.morph);
    EXPECT_EQ(read.morph->name, "morph");
    ASSERT_EQ(read.morph->targets.size(), 1u);
    EXPECT_EQ(read.morph->targets[0].vertexIndices, std::vector<std::uint32_t>{0});
    EXPECT_FLOAT_EQ(read.morph->targets[0].positions[0].y, 0.5f);
    EXPECT_EQ(read.morph->basePositions.size(), 3u);
    EXPECT_TRUE(read.morph->baseNormals.empty());
    EXPECT_NE(read.flags & SurfaceGeometry::Morphing, 0);
}

TEST(SurfaceRecord, ARecordReadBackIsWrittenAgainAsTheSameBytes) {
    GeometrySurfaceSource plain = boxSurface(1.0f, 2.0f, 3.0f, 4);
    GeometrySurfaceSource morphing;
    morphing.morph = true;
    morphing.morphPerInstance = true;
    for (const GeometrySurfaceSource& source : {plain, morphing}) {
        const std::vector<std::uint8_t> bytes = writeSurfaceGeometryRecord(source);
        SurfaceGeometry g;
        ASSERT_EQ(readSurfaceGeometryRecord(bytes, g), bytes.size());
        std::vector<std::uint8_t> again;
        appendSurfaceGeometryRecord(g, again);
        EXPECT_EQ(again, bytes);
    }
}

TEST(SurfaceRecord, DamagedRecordsAreRefusedWithTheReason) {
    GeometrySurfaceSource source;
    source.morph = true;
    const std::vector<std::uint8_t> good = writeSurfaceGeometryRecord(source);
    // slot 0, flags 4, vertex count 8, strip count 12, bounds 16, strip length 44, indices 48,
    // vertices 54, morph block 90: target count, name, vertex count 158.
    const auto patched = [&](std::size_t at, std::uint32_t value, std::size_t bytes = 4) {
        std::vector<std::uint8_t> b = good;
        std::memcpy(&b[at], &value, bytes);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* why;
    };
    const Case cases[] = {
        {"cut in the header", {good.begin(), good.begin() + 20}, "short geometry record"},
        {"no positions", patched(4, StripSurfaceData::Normals), "the vertices have no positions"},
        {"unknown flags", patched(4, StripSurfaceData::Positions | 0x40), "unknown surface flags"},
        {"too many vertices", patched(8, 70000), "more than 65536 vertices"},
        {"bounds not numbers", patched(16, 0x7FC00000u), "bounds are not numbers"},
        {"strip count", patched(12, 0x40000000u), "strip count past the end"},
        {"strip length", patched(44, 0xFFFFFFF0u), "strips past the end"},
        {"index past the vertices", patched(48, 3, 2), "a strip names a vertex past the last"},
        {"vertices cut", {good.begin(), good.begin() + 80}, "vertices past the end"},
        {"morph vertex count", patched(158, 4), "morph vertex count differs from the vertices'"},
        {"morph target count", patched(90, 0x10000000u), "morph target count past the end"},
        {"morph target vertex", patched(good.size() - 3 * 16 - 4, 3),
         "morph target moves a vertex the geometry lacks"},
        {"morph cut", {good.begin(), good.end() - 1}, "morph base vertices past the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceGeometry g;
        std::string why;
        EXPECT_EQ(readSurfaceGeometryRecord(c.bytes, g, &why), 0u);
        EXPECT_EQ(why, c.why);
    }
}

class GeometryMaterials : public testing::Test {
protected:
    int row(const char* name) { return tables.materials.add(name, nullptr); }
    int uses(int r) const { return tables.materials.useCount(r); }
    RenderStringTables tables;
};

TEST_F(GeometryMaterials, NamesResolveUnderTheirFolder) {
    const int grass = row("tex\\grass");
    const int arrow = row("ui\\tex\\arrow");
    const int rock = row("tracks\\dune\\rock");
    struct Case {
        const char* name;
        ShaderPassParams* passTemplate;
        const char* folder;
        const char* globalFolder;
        int row;
    };
    ShaderPassTemplates& t = shaderPassTemplates();
    const Case cases[] = {
        {"grass.tga", &t.standard, "Tex", "", grass},
        {"grass", &t.standard, "Tex\\", "Elsewhere", grass},
        {"Arrow", &t.icon, nullptr, "", arrow},
        {"rock.tga", &t.standard, nullptr, "Tracks\\Dune", rock},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        textureFolderPrefix() = c.globalFolder;
        {
            SurfaceGeometry g;
            EXPECT_EQ(g.setMaterialByName(c.name, c.passTemplate, c.folder), 1);
            EXPECT_EQ(g.materialRow, c.row);
            EXPECT_EQ(uses(c.row), 1);
            EXPECT_EQ(tables.materials.getTemplate(c.row), c.passTemplate);
        }
        EXPECT_EQ(uses(c.row), 0); // given back with the geometry
    }
    textureFolderPrefix().clear();
}

TEST_F(GeometryMaterials, ReplacingMovesTheUseOnlyFromTheRowDrawn) {
    const int a = row("a"), b = row("b"), c = row("c");
    SurfaceGeometry g;
    g.setMaterialByName("c", &shaderPassTemplates().vehicle, nullptr);
    EXPECT_EQ(g.replaceMaterial(a, b), c);
    EXPECT_EQ(uses(b), 0);
    EXPECT_EQ(g.replaceMaterial(c, b), b);
    EXPECT_EQ(uses(c), 0);
    EXPECT_EQ(uses(b), 1);
    EXPECT_EQ(tables.materials.getTemplate(b), &shaderPassTemplates().vehicle);
    {
        SurfaceGeometry copy;
        copy.copyFrom(g);
        EXPECT_EQ(copy.materialRow, b);
        EXPECT_EQ(uses(b), 2);
    }
    EXPECT_EQ(uses(b), 1);
    // A model's geometry holds a slot of its model, not a use of the row so numbered.
    const std::vector<std::uint8_t> record = writeSurfaceGeometryRecord(GeometrySurfaceSource{});
    SurfaceGeometry fromFile;
    ASSERT_NE(readSurfaceGeometryRecord(record, fromFile), 0u);
    SurfaceGeometry copy;
    copy.copyFrom(fromFile);
    EXPECT_EQ(copy.materialRow, 0);
    EXPECT_EQ(uses(a), 0);
}

} // namespace
} // namespace engine
