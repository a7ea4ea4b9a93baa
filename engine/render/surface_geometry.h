// One drawable piece of a model: the platform's surface data (vertices and one index
// strip), the material it is drawn with and optional morph data. Until the platform
// drawing takes them over, the surface data and the morph block stay as the file's bytes.
#pragma once

#include "engine/core/base_object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace engine {

// The bytes of a morph block, shared between a geometry and its copies.
struct MorphSurfaceGeometryData {
    std::uint32_t targetCount = 0;
    std::uint32_t vertexCount = 0;
    std::uint8_t flagByte = 0;
    std::vector<std::uint8_t> bytes;
};

class SurfaceGeometry : public BaseObject {
public:
    enum : std::uint8_t {
        OwnsSurfaceData = 0x01,
        Morphing = 0x02, // every model instance draws its own copy
    };
    // Surface data flags.
    enum : std::uint32_t {
        SurfacePosition = 0x1,
        SurfaceNormal = 0x2,
        SurfaceTexCoord = 0x4,
        SurfaceColour = 0x8,
        SurfaceComponent10 = 0x10,
        SurfaceComponent13 = 0x20,
        SurfaceComponent4 = 0x40,
        SurfaceComponent5 = 0x80,
        SurfaceMorphBlock = 0x100,
        SurfaceTypeCodes = 0x200,
        SurfaceMorphNormals = 0x800,
        SurfaceComponents8And9 = 0x1000,
        SurfaceScales = 0x2000,
    };

    SurfaceGeometry() = default;

    // The other geometry's material, flags and morph data; the surface data becomes a
    // copy of its own.
    void copyFrom(const SurfaceGeometry& other);

    // Bytes of the vertex streams plus those of the index strip.
    std::size_t bufferBytes() const { return vertexBytes + static_cast<std::size_t>(stripLength) * 2; }

    // In a model file record the slot of the model's material list; the model maps it.
    std::int32_t materialRow = -1;
    std::uint8_t flags = 0;
    std::uint32_t surfaceFlags = 0;
    std::uint16_t vertexCount = 0;
    std::uint16_t stripLength = 0;
    std::size_t vertexBytes = 0;
    // The surface data as read, from its flags word to the end of its vertex streams.
    std::vector<std::uint8_t> surfaceData;
    std::shared_ptr<const MorphSurfaceGeometryData> morph;
};

// Reads one geometry record of a model file (material slot, surface data, optional morph
// block) from the front of bytes. Returns the bytes it took, 0 when the record is damaged
// or runs past the end.
std::size_t readSurfaceGeometryRecord(std::span<const std::uint8_t> bytes, SurfaceGeometry& out);

// File bytes one vertex component of a type code takes (0 for codes that hold nothing).
int vertexComponentFileSize(std::uint8_t typeCode);

} // namespace engine
