#include "engine/render/surface_geometry.h"

#include "engine/core/data/byte_reader.h"

#include <algorithm>
#include <iterator>

namespace engine {

void SurfaceGeometry::copyFrom(const SurfaceGeometry& other) {
    materialRow = other.materialRow;
    flags = other.flags;
    surfaceFlags = other.surfaceFlags;
    vertexCount = other.vertexCount;
    stripLength = other.stripLength;
    vertexBytes = other.vertexBytes;
    surfaceData = other.surfaceData;
    morph = other.morph;
    flags |= OwnsSurfaceData;
}

int vertexComponentFileSize(std::uint8_t typeCode) {
    switch (typeCode) {
    case 20:
        return 1;
    case 17:
    case 21:
    case 36:
        return 2;
    case 52:
        return 3;
    case 18:
    case 22:
    case 33:
    case 37:
    case 64:
    case 68:
        return 4;
    case 49:
    case 53:
        return 6;
    case 34:
    case 65:
    case 69:
    case 114:
        return 8;
    case 50:
        return 12;
    case 66:
        return 16;
    default:
        return 0;
    }
}

namespace {

// Default type codes of the sixteen vertex components; 2 holds nothing.
constexpr std::uint8_t DefaultTypeCodes[16] = {50, 50, 64, 34, 18, 2, 2, 2, 66, 66, 34, 2, 2, 2, 2, 2};

// Which surface flag switches each component on (0: never present).
constexpr std::uint32_t ComponentFlag[16] = {
    SurfaceGeometry::SurfacePosition,
    SurfaceGeometry::SurfaceNormal,
    SurfaceGeometry::SurfaceColour,
    SurfaceGeometry::SurfaceTexCoord,
    SurfaceGeometry::SurfaceComponent4,
    SurfaceGeometry::SurfaceComponent5,
    0,
    0,
    SurfaceGeometry::SurfaceComponents8And9,
    SurfaceGeometry::SurfaceComponents8And9,
    SurfaceGeometry::SurfaceComponent10,
    0,
    0,
    SurfaceGeometry::SurfaceComponent13,
    0,
    0,
};

// The streams follow one another in this order; the position stream is always there.
constexpr int StreamOrder[] = {0, 1, 2, 3, 4, 10, 5, 8, 9, 13};

bool readMorphBlock(ByteReader& in, std::span<const std::uint8_t> bytes, std::uint32_t surfaceFlags,
                    MorphSurfaceGeometryData& out) {
    const std::size_t start = in.position();
    in.readU32(out.targetCount);
    in.skip(64); // name
    in.readU32(out.vertexCount);
    in.skip(4);
    in.readU8(out.flagByte);
    in.skip(8);
    const bool normals = (surfaceFlags & SurfaceGeometry::SurfaceMorphNormals) != 0;
    const std::size_t perVertex = normals ? 36 : 20;
    // Every target takes at least its count word.
    if (!in.canRead(out.targetCount, 4)) {
        return false;
    }
    for (std::uint32_t t = 0; t < out.targetCount && in.ok(); ++t) {
        std::uint32_t n = 0;
        in.readU32(n);
        if (!in.canRead(n, perVertex)) {
            return false;
        }
        in.skip(static_cast<std::size_t>(n) * perVertex);
    }
    const std::size_t baseBytes = normals ? 32 : 16;
    if (!in.canRead(out.vertexCount, baseBytes)) {
        return false;
    }
    in.skip(static_cast<std::size_t>(out.vertexCount) * baseBytes);
    if (!in.ok()) {
        return false;
    }
    const auto block = bytes.subspan(start, in.position() - start);
    out.bytes.assign(block.begin(), block.end());
    return true;
}

} // namespace

std::size_t readSurfaceGeometryRecord(std::span<const std::uint8_t> bytes, SurfaceGeometry& out) {
    ByteReader in(bytes);
    std::uint32_t slot = 0;
    in.readU32(slot);
    const std::size_t dataStart = in.position();
    std::uint32_t surfaceFlags = 0;
    in.readU32(surfaceFlags);
    if (surfaceFlags & SurfaceGeometry::SurfaceScales) {
        in.skip(3 * 4 + 4 * 4 + 4); // scales, four further floats and a word
    }
    std::uint8_t extraWords = 0;
    in.readU8(extraWords);
    in.skip(5 + static_cast<std::size_t>(extraWords) * 4);
    std::uint8_t codes[16];
    std::copy(std::begin(DefaultTypeCodes), std::end(DefaultTypeCodes), codes);
    if (surfaceFlags & (SurfaceGeometry::SurfaceTypeCodes | SurfaceGeometry::SurfaceScales)) {
        in.readBytes(codes, sizeof codes);
    }
    std::uint16_t vertexCount = 0, stripLength = 0;
    in.readU16(vertexCount);
    in.readU16(stripLength);
    in.skip(static_cast<std::size_t>(stripLength) * 2);
    std::size_t vertexBytes = 0;
    for (int component : StreamOrder) {
        if (component != 0 && (surfaceFlags & ComponentFlag[component]) == 0) {
            continue;
        }
        vertexBytes += static_cast<std::size_t>(vertexCount) *
                       static_cast<std::size_t>(vertexComponentFileSize(codes[component]));
    }
    in.skip(vertexBytes);
    if (!in.ok() || slot > 0x7FFFFFFFu) {
        return 0;
    }
    out.materialRow = static_cast<std::int32_t>(slot);
    out.surfaceFlags = surfaceFlags;
    out.vertexCount = vertexCount;
    out.stripLength = stripLength;
    out.vertexBytes = vertexBytes;
    out.surfaceData.assign(bytes.begin() + static_cast<std::ptrdiff_t>(dataStart),
                           bytes.begin() + static_cast<std::ptrdiff_t>(in.position()));
    out.flags = SurfaceGeometry::OwnsSurfaceData;
    out.morph.reset();
    if (surfaceFlags & SurfaceGeometry::SurfaceMorphBlock) {
        auto morph = std::make_shared<MorphSurfaceGeometryData>();
        if (!readMorphBlock(in, bytes, surfaceFlags, *morph)) {
            return 0;
        }
        if (morph->flagByte & 1) {
            out.flags |= SurfaceGeometry::Morphing;
        }
        out.morph = std::move(morph);
    }
    return in.position();
}

} // namespace engine
