#include "engine/render/geometry_file_writer.h"

#include "engine/core/data/byte_writer.h"
#include "engine/render/surface_geometry.h"

#include <algorithm>
#include <cstddef>

namespace engine {

namespace {

template <class T> T at(const std::vector<T>& values, std::size_t i) {
    return i < values.size() ? values[i] : T{};
}

void writeSurface(ByteWriter& out, const GeometrySurfaceSource& g) {
    out.u32(g.materialSlot);
    std::uint32_t flags = StripSurfaceData::Positions;
    if (!g.normals.empty()) flags |= StripSurfaceData::Normals;
    if (!g.colours.empty()) flags |= StripSurfaceData::Colours;
    if (!g.texCoords.empty()) flags |= StripSurfaceData::TexCoords;
    if (g.morph) flags |= StripSurfaceData::MorphBlock;
    out.u32(flags);
    out.u32(static_cast<std::uint32_t>(g.positions.size()));
    out.u32(static_cast<std::uint32_t>(g.strips.size()));
    // The box of the positions and the sphere around it.
    Vec3 low{0, 0, 0, 1}, high{0, 0, 0, 1};
    for (std::size_t i = 0; i < g.positions.size(); ++i) {
        const Vec3& p = g.positions[i];
        low = i == 0 ? p : Vec3{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z), 1};
        high = i == 0 ? p : Vec3{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z), 1};
    }
    const Vec3 half{(high.x - low.x) * 0.5f, (high.y - low.y) * 0.5f, (high.z - low.z) * 0.5f, 1};
    out.vec3(Vec3{(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f, 1});
    out.vec3(half);
    out.f32(length3(half));
    for (const auto& strip : g.strips) {
        out.u32(static_cast<std::uint32_t>(strip.size()));
    }
    for (const auto& strip : g.strips) {
        for (std::uint16_t index : strip) {
            out.u16(index);
        }
    }
    for (std::size_t i = 0; i < g.positions.size(); ++i) {
        out.vec3(g.positions[i]);
        if (flags & StripSurfaceData::Normals) out.vec3(at(g.normals, i));
        if (flags & StripSurfaceData::Colours) out.u32(at(g.colours, i));
        if (flags & StripSurfaceData::TexCoords) {
            const std::array<float, 2> uv = at(g.texCoords, i);
            out.f32(uv[0]);
            out.f32(uv[1]);
        }
    }
    if (!g.morph) {
        return;
    }
    out.u32(1); // one target
    out.text("morph", 64);
    out.u32(static_cast<std::uint32_t>(g.positions.size()));
    out.u32(0);
    out.u8(g.morphPerInstance ? 1 : 0);
    out.u32(0);
    out.u32(0);
    out.u32(1); // the target moves vertex 0
    out.vec3(Vec3{0, 0.5f, 0, 1});
    out.f32(1.0f);
    out.u32(0);
    for (const Vec3& p : g.positions) {
        out.vec3(p);
        out.f32(1.0f);
    }
}

} // namespace

std::vector<std::uint8_t> writeSurfaceGeometryRecord(const GeometrySurfaceSource& geometry) {
    ByteWriter out;
    writeSurface(out, geometry);
    return out.bytes;
}

std::vector<std::uint8_t> writeGeometryFile(const GeometryFileSource& file) {
    ByteWriter out;
    out.text(file.tag, 4);
    out.u32(0);
    out.u32(static_cast<std::uint32_t>(file.nodes.size()));
    for (const GeometryNodeSource& n : file.nodes) {
        out.text(n.name, 128);
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                out.f32(n.local.m[r][c]);
            }
        }
        out.vec3(n.centre);
        out.vec3(n.halfExtent);
        out.f32(n.radius);
        out.s32(n.parent);
    }
    out.u32(static_cast<std::uint32_t>(file.materials.size()));
    for (const std::string& m : file.materials) {
        out.text(m, 64);
    }
    out.u8(static_cast<std::uint8_t>(file.levels.size()));
    out.u8(file.flagsA);
    out.u8(file.flagsB);
    out.u8(0);
    for (const GeometryLevelSource& level : file.levels) {
        out.f32(level.threshold);
        out.u32(static_cast<std::uint32_t>(level.geometries.size()));
        for (const GeometrySurfaceSource& g : level.geometries) {
            writeSurface(out, g);
        }
    }
    if ((file.flagsA & 1) != 0 || file.nodes.size() > 1) {
        std::uint32_t word = static_cast<std::uint32_t>(file.blocks.size());
        if (file.defaultBlockZero) {
            word |= 0x40000000u;
        }
        if (!file.blockIndices.empty()) {
            word |= 0x80000000u;
        }
        out.u32(word);
        for (const auto& block : file.blocks) {
            out.u32(static_cast<std::uint32_t>(block.size()));
            out.raw(block);
        }
        out.raw(file.blockIndices);
    }
    return out.bytes;
}

GeometrySurfaceSource boxSurface(float halfX, float halfY, float halfZ, std::uint32_t materialSlot) {
    struct Face {
        Vec3 normal, up;
    };
    const Face faces[6] = {
        {{1, 0, 0, 0}, {0, 1, 0, 0}},   {{-1, 0, 0, 0}, {0, 1, 0, 0}}, {{0, 1, 0, 0}, {0, 0, 1, 0}},
        {{0, -1, 0, 0}, {0, 0, -1, 0}}, {{0, 0, 1, 0}, {0, 1, 0, 0}},  {{0, 0, -1, 0}, {0, 1, 0, 0}},
    };
    // Top left, top right, bottom left, bottom right as seen from outside.
    const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    GeometrySurfaceSource box;
    box.materialSlot = materialSlot;
    box.positions.clear();
    box.strips.clear();
    for (const Face& f : faces) {
        // Seen from outside, the face's right is normal x up.
        Vec3 right;
        cross3(right, f.normal, f.up);
        std::vector<std::uint16_t> strip;
        for (const auto& c : corners) {
            strip.push_back(static_cast<std::uint16_t>(box.positions.size()));
            box.positions.push_back(Vec3{(f.normal.x + right.x * c[0] + f.up.x * c[1]) * halfX,
                                         (f.normal.y + right.y * c[0] + f.up.y * c[1]) * halfY,
                                         (f.normal.z + right.z * c[0] + f.up.z * c[1]) * halfZ, 1});
            box.normals.push_back(Vec3{f.normal.x, f.normal.y, f.normal.z, 0});
            box.texCoords.push_back({(c[0] + 1) * 0.5f, (1 - c[1]) * 0.5f});
        }
        box.strips.push_back(strip);
    }
    return box;
}

bool writeGeometryFile(const std::string& path, const GeometryFileSource& file) {
    return writeBytesToFile(path, writeGeometryFile(file));
}

} // namespace engine
