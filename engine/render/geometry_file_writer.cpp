#include "engine/render/geometry_file_writer.h"

#include "engine/core/data/byte_writer.h"
#include "engine/render/surface_geometry.h"

#include <algorithm>

namespace engine {

namespace {

void writeSurface(ByteWriter& out, const GeometrySurfaceSource& g) {
    out.u32(g.materialSlot);
    std::uint32_t flags = SurfaceGeometry::SurfacePosition;
    if (g.morph) {
        flags |= SurfaceGeometry::SurfaceMorphBlock;
    }
    out.u32(flags);
    out.u8(0); // no extra words
    for (int i = 0; i < 5; ++i) {
        out.u8(0);
    }
    out.u16(static_cast<std::uint16_t>(g.positions.size()));
    out.u16(static_cast<std::uint16_t>(g.strip.size()));
    for (std::uint16_t index : g.strip) {
        out.u16(index);
    }
    for (const Vec3& p : g.positions) {
        out.vec3(p);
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

bool writeGeometryFile(const std::string& path, const GeometryFileSource& file) {
    return writeBytesToFile(path, writeGeometryFile(file));
}

} // namespace engine
