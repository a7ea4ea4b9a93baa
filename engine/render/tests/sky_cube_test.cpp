// Sky cubes: the cube file and its sequence file as written and read back, what damaged
// files give, the panels a camera sees, the matrices the drawing sets, and the sequences.
#include "engine/render/sky_cube.h"

#include "engine/core/data/byte_reader.h"
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/tests/math_test_support.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/picture_random.h"
#include "engine/render/tests/render_test_support.h"
#include "engine/world/tests/camera_test_support.h"
#include "engine/world/visibility_quad_tree.h"
#include "platform/os/random.h"
#include "platform/os/tests/support/heap_count.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace engine {
namespace {

using namespace sky_cube_file;
using test::lookingAt;
using test::v;

TextureFileImage panelImage(std::uint32_t code, int side, std::uint8_t fill) {
    TextureFileImage image;
    image.formatCode = code;
    image.width = image.height = static_cast<std::uint32_t>(side);
    const TexelLayout layout = texelLayoutOfCode(code);
    image.levels.push_back(
        {image.width, image.height,
         std::vector<std::uint8_t>(texelLevelBytes(layout, image.width, image.height), fill)});
    return image;
}

// A frame whose face 0 holds panels 0-3 (size codes 64, 128, 256, 512 along the top row)
// and face 4 panel 5.
SkyCubeRecord textureFrame(std::uint32_t code = 200, std::uint16_t flags = 0) {
    SkyCubeRecord r;
    r.formatCode = code;
    r.flags = flags;
    r.position = v(1, 2, 3);
    r.third = v(7, 8, 9);
    SkyCubeFace& front = r.faces[0];
    front.mask = 0x000F;
    const int sides[4] = {64, 128, 256, 512};
    for (int k = 0; k < 4; ++k) {
        front.sizeCodes |= sizeCodeOf(sides[k]) << (2 * k);
        front.panels[static_cast<std::size_t>(k)].image =
            panelImage(code, sides[k], static_cast<std::uint8_t>(k));
        front.words[static_cast<std::size_t>(k)] = 100u + static_cast<std::uint32_t>(k);
        front.shorts[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(-10 - k);
    }
    r.faces[4].mask = 1u << 5;
    r.faces[4].sizeCodes = sizeCodeOf(64) << (8 + 2);
    r.faces[4].panels[5].image = panelImage(code, 64, 9);
    return r;
}

SkyCubeRecord geometryFrame() {
    SkyCubeRecord r;
    r.formatCode = GeometryCodeA;
    r.faces[2].mask = 0x8001;
    for (int k : {0, 15}) {
        GeometrySurfaceSource source;
        source.positions = {v(0, 0, 0), v(0.5f, 0, 0), v(0, 0.5f, 0), v(0.5f, 0.5f, 0)};
        source.strips = {{0, 1, 2, 3}};
        const std::vector<std::uint8_t> record = writeSurfaceGeometryRecord(source);
        auto* g = new SurfaceGeometry();
        EXPECT_EQ(readSurfaceGeometryRecord(record, *g), record.size());
        r.faces[2].panels[static_cast<std::size_t>(k)].geometry = ObjectRef<SurfaceGeometry>::adopt(g);
    }
    return r;
}

std::vector<std::uint8_t> cubeFile(std::vector<SkyCubeRecord> frames,
                                   std::vector<std::vector<std::uint8_t>> palettes = {}) {
    SkyCubeFile f;
    f.frames = std::move(frames);
    f.paletteBlocks = std::move(palettes);
    return writeSkyCubeFile(f);
}

std::uint32_t word(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t w;
    std::memcpy(&w, b.data() + at, 4);
    return w;
}
void setWord(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t w) {
    std::memcpy(b.data() + at, &w, 4);
}

TEST(SkyCubeFile, ReadsBackWhatTheWriterWrote) {
    std::vector<SkyCubeRecord> frames;
    frames.push_back(textureFrame(200, FlagWordTable | FlagShortTable | FlagPadded));
    frames.push_back(textureFrame(38));
    const std::vector<std::uint8_t> bytes = cubeFile(std::move(frames), {std::vector<std::uint8_t>(40, 7)});
    SkyCubeFile read;
    std::string error;
    ASSERT_TRUE(readSkyCubeFile(bytes, read, &error)) << error;
    ASSERT_EQ(read.paletteOffsets.size(), 1u);
    EXPECT_EQ(read.paletteOffsets[0], 20u) << "after the header and the offset tables";
    ASSERT_EQ(read.frames.size(), 2u);
    const SkyCubeRecord& a = read.frames[0];
    EXPECT_EQ(a.panelDataOffset % PaddingAlignment, 0u);
    EXPECT_EQ(a.faces[0].words[3], 103u);
    EXPECT_EQ(a.faces[0].shorts[2], -12);
    EXPECT_EQ(a.faces[0].panels.at(3).image.width, 512u);
    EXPECT_EQ(a.faces[0].panels.at(1).image.levels[0].bytes[0], 1);
    EXPECT_EQ(a.faces[4].panels.at(5).image.levels[0].bytes[0], 9);
    EXPECT_EQ(a.third.z, 9.0f);
    const SkyCubeRecord& b = read.frames[1];
    EXPECT_EQ(b.formatCode, 38u);
    EXPECT_EQ(b.faces[0].shorts[0], -1) << "without the table";
    EXPECT_EQ(b.faces[0].words[0], 0u);
    EXPECT_EQ(b.faces[0].panels.at(2).image.levels[0].bytes.size(), 256u / 4 * 256 / 4 * 8);

    std::vector<SkyCubeRecord> geometry;
    geometry.push_back(geometryFrame());
    SkyCubeFile g;
    ASSERT_TRUE(readSkyCubeFile(cubeFile(std::move(geometry)), g, &error)) << error;
    ASSERT_TRUE(g.frames[0].faces[2].panels.at(15).geometry);
    EXPECT_EQ(g.frames[0].faces[2].panels.at(15).geometry->strips->vertexCount, 4u);
    EXPECT_EQ(g.frames[0].faces[2].panels.count(1), 0u) << "only the panels present are held";
}

// What reading makes is bound by what the file holds: records with no panels (each only its
// header), records of texture panels and of geometry panels, one and many.
TEST(SkyCubeFile, ReadingAllocatesInProportionToTheFile) {
    struct Case {
        const char* name;
        std::function<SkyCubeRecord()> make;
        int count;
    };
    const Case cases[] = {
        {"one bare record", [] { return SkyCubeRecord{}; }, 1},
        {"bare records", [] { return SkyCubeRecord{}; }, 2000},
        {"bare records with both tables",
         [] {
             SkyCubeRecord r;
             r.flags = FlagWordTable | FlagShortTable;
             return r;
         },
         2000},
        {"texture records", [] { return textureFrame(); }, 3},
        {"geometry records", [] { return geometryFrame(); }, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SkyCubeRecord> frames;
        for (int i = 0; i < c.count; ++i)
            frames.push_back(c.make());
        const std::vector<std::uint8_t> bytes = cubeFile(std::move(frames));
        SkyCubeFile read;
        std::string error;
        std::int64_t allocated = 0;
        {
            const platform::test::HeapCount counter;
            ASSERT_TRUE(readSkyCubeFile(bytes, read, &error)) << error;
            allocated = counter.bytes();
        }
        EXPECT_LE(allocated, 20 * static_cast<std::int64_t>(bytes.size()) + 4096) << bytes.size() << " bytes";
    }
}

TEST(SkyCubeFile, PaddingRunsToTheNextMultipleOf2048) {
    // A palette block of n bytes puts the record's header end at 16 + n + 80.
    const struct {
        std::size_t headerEnd, panelData;
    } cases[] = {{2050, 4096}, {4096, 4096}, {2048 + 2047, 4096}};
    for (const auto& c : cases) {
        std::vector<SkyCubeRecord> frames;
        frames.push_back(textureFrame(200, FlagPadded));
        const auto bytes = cubeFile(std::move(frames), {std::vector<std::uint8_t>(c.headerEnd - 96, 0)});
        SkyCubeFile read;
        std::string error;
        ASSERT_TRUE(readSkyCubeFile(bytes, read, &error)) << error;
        EXPECT_EQ(read.frames[0].panelDataOffset, c.panelData) << c.headerEnd;
    }
}

TEST(SkyCubeFile, DamagedFilesAreRefused) {
    std::vector<SkyCubeRecord> frames;
    frames.push_back(textureFrame());
    const std::vector<std::uint8_t> good = cubeFile(std::move(frames), {std::vector<std::uint8_t>(12, 0)});
    const std::size_t frameOffset = word(good, 12);
    // The panel of face 0 at 128 texels (panel 1) begins after panel 0's image.
    const std::size_t firstImage = frameOffset + RecordHeaderBytes;
    const std::size_t secondImage = firstImage + writeTextureImage(panelImage(200, 64, 0)).size();
    std::vector<SkyCubeRecord> geometry;
    geometry.push_back(geometryFrame());
    const std::vector<std::uint8_t> goodGeometry = cubeFile(std::move(geometry));
    const struct {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        bool onGeometry;
    } cases[] = {
        {"too short for a header", [](auto& b) { b.resize(6); }, false},
        {"no frame", [](auto& b) { setWord(b, 4, 0); }, false},
        {"counts past the end", [](auto& b) { setWord(b, 4, 0x40000000u); }, false},
        {"a palette outside the file", [&](auto& b) { setWord(b, 8, std::uint32_t(b.size() - 4)); }, false},
        {"a palette inside the tables", [](auto& b) { setWord(b, 8, 4); }, false},
        {"a frame outside the file", [&](auto& b) { setWord(b, 12, std::uint32_t(b.size())); }, false},
        {"a panel image cut short", [](auto& b) { b.resize(b.size() - 1); }, false},
        {"an image of another size", [&](auto& b) { setWord(b, secondImage + 16, 64); }, false},
        {"an image of another format", [&](auto& b) { setWord(b, firstImage + 4, 54); }, false},
        {"a size code the image does not have", [&](auto& b) { b[frameOffset + 20] ^= 0x04; }, false},
        {"a geometry cut short", [](auto& b) { b.resize(b.size() - 3); }, true},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = c.onGeometry ? goodGeometry : good;
        c.damage(bytes);
        SkyCubeFile read;
        std::string error;
        EXPECT_FALSE(readSkyCubeFile(bytes, read, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Two frames may not be one record read twice.
    std::vector<std::uint8_t> twice = cubeFile([] {
        std::vector<SkyCubeRecord> f;
        f.push_back(textureFrame());
        f.push_back(textureFrame());
        return f;
    }());
    setWord(twice, 12, word(twice, 8));
    SkyCubeFile read;
    std::string error;
    EXPECT_FALSE(readSkyCubeFile(twice, read, &error));
    EXPECT_NE(error.find("share"), std::string::npos) << error;

    // As many frames as the offset table can name, whose records cannot all fit behind it:
    // refused before a record is made for each.
    std::vector<std::uint8_t> many = good;
    const auto tableRoom = std::uint32_t((many.size() - HeaderBytes) / 4 - 1);
    for (const std::uint32_t count :
         {tableRoom, std::uint32_t((many.size() - HeaderBytes - 4) / (4 + RecordHeaderBytes)) + 1}) {
        SCOPED_TRACE(count);
        setWord(many, 4, count);
        EXPECT_FALSE(readSkyCubeFile(many, read, &error));
        EXPECT_NE(error.find("records do not fit"), std::string::npos) << error;
        EXPECT_TRUE(read.frames.empty());
    }
}

TEST(SkySequenceFile, ReadsBackAndLeavesOutSequencesItDoesNotHave) {
    SkySequenceFile file;
    file.sequences.resize(2);
    file.sequences[0] = SkySequence{0, 9, 12, 2, 50, 1.5f};
    file.sequences[1].randomStartChance = 7;
    file.mapping[0][0].panel = 3;
    file.mapping[0][0].sequenceCount = 2;
    file.mapping[0][0].sequences[0] = 1;
    file.mapping[0][0].sequences[1] = 0;
    // Written as "2,5,0": sequences 5 and 0 do not exist.
    file.mapping[5][2] = SkyPanelMapping{4, 3, {1, 4, -1}};
    const std::string text = writeSkySequenceFile(file);
    ParamFile f;
    ASSERT_TRUE(f.loadText(text));
    SkySequenceFile read;
    readSkySequences(f, read);
    ASSERT_EQ(read.sequences.size(), 2u);
    EXPECT_EQ(read.sequences[0].endFrame, 9.0f);
    EXPECT_EQ(read.sequences[0].framesPerSecond, 12.0f);
    EXPECT_EQ(read.sequences[0].beginTime, 1.5f);
    EXPECT_EQ(read.sequences[1].randomStartChance, 7);
    EXPECT_EQ(read.mapping[0][0].panel, 3);
    EXPECT_EQ(read.mapping[0][0].sequenceCount, 2);
    EXPECT_EQ(read.mapping[0][0].sequences[0], 1);
    EXPECT_EQ(read.mapping[0][1].panel, 0) << "the list stops where the face's mapping does";
    EXPECT_EQ(read.mapping[5][2].sequenceCount, 1) << "sequences 5 and 0 do not exist";
    EXPECT_EQ(read.mapping[5][2].sequences[0], 1);

    ParamFile huge;
    ASSERT_TRUE(huge.loadText("[Sequences]\nNumSequences = 2000000000\n[Sequence1]\n"));
    readSkySequences(huge, read);
    EXPECT_EQ(read.sequences.size(), std::size_t(SkySequenceFile::MaxSequences));
    EXPECT_EQ(read.sequences[0].randomStartChance, 100);
    EXPECT_EQ(skySequencePath("Skies\\dawn.dx.cub"), "Skies\\dawn.dx.acb");
}

class SkyCubes : public testing::Test {
protected:
    void files(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries) {
        data.add(entries);
    }
    SkyCube* loadSky(const char* name) {
        auto* sky = new SkyCube(true);
        return static_cast<SkyCube*>(sky->load(name, 1024));
    }

    test::TestTextureScope textures;
    test::TestDataFiles data;
};

TEST_F(SkyCubes, ASkyLoadsItsFramesPanelsAndSequences) {
    std::vector<SkyCubeRecord> frames;
    frames.push_back(textureFrame(200));
    SkySequenceFile sequences;
    sequences.sequences.resize(1);
    const std::string acb = writeSkySequenceFile(sequences);
    files({{"Skies\\dawn.dx.cub", cubeFile(std::move(frames))},
           {"Skies\\dawn.dx.acb", std::vector<std::uint8_t>(acb.begin(), acb.end())},
           {"Skies\\broken.dx.cub", {1, 0, 0, 0, 1, 0, 0, 0}}});
    SkyCube* sky = loadSky("dawn.dx.cub");
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->currentCube, nullptr);
    EXPECT_EQ(sky->sequences.size(), 1u);
    EXPECT_EQ(sky->materialName, "SkyAsTexture");
    const auto* texture = dynamic_cast<test::TestTexture*>(sky->currentCube->faces[0].textures[1].get());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width, 128);
    EXPECT_FALSE(sky->currentCube->faces[0].textures[4]) << "not in the mask";
    // Code 200 insets by one texel of the panel's size.
    const DrawableCube::PanelVertex& corner = sky->panelVertices[0][1][2];
    EXPECT_FLOAT_EQ(corner.u, 127.0f / 128.0f);
    EXPECT_FLOAT_EQ(sky->panelVertices[0][1][0].v, 1.0f / 128.0f);
    EXPECT_FLOAT_EQ(sky->panelVertices[0][3][0].u, 1.0f / 512.0f);
    EXPECT_FLOAT_EQ(corner.x, 0.0f);
    EXPECT_FLOAT_EQ(corner.y, 64.0f);
    EXPECT_FLOAT_EQ(corner.z, 128.0f);
    sky->release();
    EXPECT_EQ(loadSky("broken.dx.cub"), nullptr);
    EXPECT_EQ(loadSky("missing.dx.cub"), nullptr);
    EXPECT_EQ(loadSky(""), nullptr);
}

TEST_F(SkyCubes, BlockCodesInsetByAThirtySecondAndGeometryCubesTakeTheirOwnMaterial) {
    std::vector<SkyCubeRecord> dxt, geometry;
    dxt.push_back(textureFrame(38));
    geometry.push_back(geometryFrame());
    files({{"Skies\\dxt.dx.cub", cubeFile(std::move(dxt))},
           {"Skies\\shapes.dx.cub", cubeFile(std::move(geometry))}});
    SkyCube* sky = loadSky("dxt.dx.cub");
    ASSERT_NE(sky, nullptr);
    EXPECT_FLOAT_EQ(sky->panelVertices[0][1][0].u, 0.03125f);
    EXPECT_FLOAT_EQ(sky->panelVertices[0][1][2].v, 0.96875f);
    EXPECT_TRUE(sky->sequences.empty()) << "no sequence file: a still sky";
    sky->release();
    sky = loadSky("shapes.dx.cub");
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->materialName, "SkyAsGeometry");
    EXPECT_TRUE(sky->currentCube->faces[2].geometries[15]);
    sky->release();
}

// A sky whose every panel is present, seen from a camera at an odd place.
class SkyView : public SkyCubes {
protected:
    void SetUp() override {
        SkyCubeRecord r;
        for (SkyCubeFace& f : r.faces) {
            f.mask = 0xFFFF;
            f.sizeCodes = 0x55555555u; // 64 texels everywhere
            for (std::size_t k = 0; k < PanelsPerFace; ++k) {
                f.panels[k].image = panelImage(200, 64, 1);
            }
        }
        std::vector<SkyCubeRecord> frames;
        frames.push_back(std::move(r));
        files({{"Skies\\all.dx.cub", cubeFile(std::move(frames))}});
        sky = loadSky("all.dx.cub");
        ASSERT_NE(sky, nullptr);
    }
    void TearDown() override { sky->release(); }
    std::uint16_t seen(int face) const {
        return sky->currentCube->faces[static_cast<std::size_t>(face)].visibleMask;
    }

    SkyCube* sky = nullptr;
    const Vec3 eye = v(100, 50, -30);
};

TEST_F(SkyView, FacesTurnedAwayAndPanelsOutsideTheViewAreNotDrawn) {
    // 30 degrees: the front face shows 2 by 2 panels about its centre.
    SearchCamera camera = lookingAt(eye, v(eye.x, eye.y, eye.z + 10), 30);
    sky->setRenderCamera(&camera);
    sky->prepareGeometry();
    EXPECT_FLOAT_EQ(sky->currentCube->position.y, eye.y + 1024) << "kept above the camera";
    EXPECT_EQ(seen(0), (1u << 5) | (1u << 6) | (1u << 9) | (1u << 10));
    EXPECT_EQ(seen(2), 0) << "behind the camera";
    EXPECT_EQ(seen(1), 0) << "edge-on, but every panel is beyond the left plane";
    EXPECT_TRUE(sky->panelDrawn(0, 5));
    EXPECT_FALSE(sky->panelDrawn(0, 4));
    // At 77 degrees a face is tested while dot(forward, normal) is at most 0.3092; a
    // projection that sees everything shows which faces were tested.
    for (const float d : {0.30f, 0.32f}) {
        camera = lookingAt(eye, v(eye.x - d * 10, eye.y, eye.z + std::sqrt(1 - d * d) * 10), 77);
        camera.viewProjection = Matrix4{};
        camera.viewProjection.m[3][3] = 1;
        sky->setRenderCamera(&camera);
        sky->prepareGeometry();
        EXPECT_EQ(seen(3) != 0, d < 0.3092f) << d;
    }
}

TEST_F(SkyView, GeometryPanelsLieOnTheirFaceAroundTheCamera) {
    const SearchCamera camera = lookingAt(eye, v(0, 0, 0));
    sky->setRenderCamera(&camera);
    sky->prepareGeometry();
    for (int f = 0; f < Faces; ++f) {
        for (int k = 0; k < PanelsPerFace; ++k) {
            Matrix4 w;
            sky->panelWorldMatrix(f, k, w);
            Vec3 low, high;
            transformPoint(low, v(0, 0, 5), w);
            transformPoint(high, v(0.5f, 0.5f, 5), w);
            const Vec3 a = DrawableCube::facePoint(f, k / 4, k % 4),
                       b = DrawableCube::facePoint(f, k / 4 + 1, k % 4 + 1);
            EXPECT_NEAR(low.x, a.x + eye.x, 1e-3f) << f << "," << k;
            EXPECT_NEAR(low.y, a.y + eye.y, 1e-3f) << f << "," << k;
            EXPECT_NEAR(low.z, a.z + eye.z, 1e-3f) << f << "," << k;
            EXPECT_NEAR(high.x, b.x + eye.x, 1e-3f) << f << "," << k;
            EXPECT_NEAR(high.y, b.y + eye.y, 1e-3f) << f << "," << k;
            EXPECT_NEAR(high.z, b.z + eye.z, 1e-3f) << f << "," << k;
        }
    }
    // Register -72 carries the camera's view-projection moved to the camera.
    Matrix4 t;
    sky->textureTransform(t);
    Vec3 clip;
    clipCodes(v(eye.x, eye.y, eye.z + 1), camera.viewProjection, &clip);
    const float x = t.m[0][0] * 0 + t.m[0][1] * 0 + t.m[0][2] * 1 + t.m[0][3];
    EXPECT_NEAR(x, clip.x, 1e-3f);
}

TEST_F(SkyView, SequencesWaitTheirIdleTimeThenPlayThroughOnce) {
    sky->sequences.assign(2, DrawableCube::Sequence{});
    DrawableCube::Sequence& never = sky->sequences[0];
    never.randomStartChance = 0;
    DrawableCube::Sequence& sure = sky->sequences[1];
    sure.randomStartChance = 101;
    sure.idleTime = 1.0f;
    sure.startFrame = 2;
    sure.endFrame = 6;
    sure.framesPerSecond = 2;
    sky->tick(0.5f);
    EXPECT_EQ(never.rollTimer, 0.0f) << "idle time 0 is passed at once: rolled and missed";
    EXPECT_EQ(sure.flags & 1, 0);
    sky->tick(0.6f);
    EXPECT_EQ(sure.flags & 1, 1) << "rolled on its first chance";
    EXPECT_EQ(sky->currentSequence, 1);
    EXPECT_FLOAT_EQ(never.rollTimer, 0.6f);
    sky->tick(1.5f);
    EXPECT_FLOAT_EQ(sure.framePosition, 3.0f);
    EXPECT_FLOAT_EQ(never.idleTimer, 2.6f) << "waiting ones keep counting";
    sky->tick(1.0f);
    EXPECT_EQ(sure.flags & 1, 0) << "past its four frames";
    EXPECT_EQ(sure.framePosition, 0.0f);
    EXPECT_EQ(sure.idleTimer, 0.0f);
}

// The sequences roll their chance on the sky's own generator: a sky that plays or not, seen
// or not, leaves the race's generator where it was, and one seed rolls the same sky again.
TEST_F(SkyView, SequencesRollOnTheSkysOwnGenerator) {
    auto starts = [&](std::uint32_t seed) {
        seedPictureRandom(seed);
        sky->sequences.assign(1, DrawableCube::Sequence{});
        sky->sequences[0].randomStartChance = 50;
        sky->currentSequence = -1;
        std::vector<int> at;
        for (int i = 0; i < 200; ++i) {
            sky->tick(0.5f);
            if (sky->sequences[0].flags & 1) {
                at.push_back(i);
                sky->sequences[0].flags = 0;
                sky->currentSequence = -1;
            }
        }
        return at;
    };
    platform::seedRandom(11);
    const std::vector<int> first = starts(5);
    EXPECT_EQ(platform::random15(), platform::RandomStream(11).next15()) << "the race's generator moved";
    EXPECT_GT(first.size(), 20u);
    EXPECT_LT(first.size(), 80u);
    EXPECT_EQ(starts(5), first);
}

} // namespace
} // namespace engine
