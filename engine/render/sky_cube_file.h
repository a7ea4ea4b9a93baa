// The sky cube file ("%s.dx.cub"): palette blocks and cube records ("frames"), each a box of
// six faces of 4 x 4 panels, every panel a texture image or a small geometry; and its
// companion sequence file (".acb") of animation sequences and the panel mapping. Readers
// check every count, offset and size against the file; writers make the files our content
// uses. The layout is described in docs/formats/sky_cube.md.
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/render/object_ref.h"
#include "engine/render/surface_geometry.h"
#include "engine/render/texture_file.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace engine {

class ParamFile;

namespace sky_cube_file {

inline constexpr int Faces = 6;
inline constexpr int PanelsPerFace = 16;
// Record format codes whose panels are geometry; any other is the panels' texture code.
inline constexpr std::uint32_t GeometryCodeA = 43;
inline constexpr std::uint32_t GeometryCodeB = 44;
enum : std::uint16_t {
    FlagWordTable = 0x1,  // 16 u32 per face follow the header
    FlagPadded = 0x2,     // the panel data starts at a multiple of 2048 bytes
    FlagShortTable = 0x4, // 16 s16 per face follow the header
};
inline constexpr std::size_t HeaderBytes = 8;
// Format code, flags, reserved, six masks, six size-code words, three vectors.
inline constexpr std::size_t RecordHeaderBytes = 4 + 2 + 2 + 2 * Faces + 4 * Faces + 3 * 12;
inline constexpr std::size_t PaddingAlignment = 2048;
// First index, count and packed flag of a colour-mapper block.
inline constexpr std::size_t PaletteHeaderBytes = 12;

inline bool isGeometryCode(std::uint32_t code) {
    return code == GeometryCodeA || code == GeometryCodeB;
}
// Texels a side of panel k (row k / 4, column k % 4): two bits at 8 row + 2 column, 0 for
// 512, 1 for 64, 2 for 128, 3 for 256.
int panelSide(std::uint32_t sizeCodes, int panel);
std::uint32_t sizeCodeOf(int side);

} // namespace sky_cube_file

// One panel as stored: a texture image (texture records) or a geometry (geometry records).
struct SkyCubePanel {
    TextureFileImage image;
    ObjectRef<SurfaceGeometry> geometry;
};

// The panel k of the face, or an empty one when the face holds none there.
struct SkyCubeFace;
const SkyCubePanel& skyCubePanel(const SkyCubeFace& face, int k);

struct SkyCubeFace {
    std::uint16_t mask = 0; // bit k: panel k present
    std::uint32_t sizeCodes = 0;
    // By panel number (0 to 15): only those read or set, so that a record costs what its
    // file holds.
    std::map<std::size_t, SkyCubePanel> panels;
    std::array<std::uint32_t, sky_cube_file::PanelsPerFace> words{}; // 0 when absent
    std::array<std::int16_t, sky_cube_file::PanelsPerFace> shorts{}; // -1 when absent
};

struct SkyCubeRecord {
    std::uint32_t formatCode = 200;
    std::uint16_t flags = 0;
    std::int16_t reserved = -1;
    std::array<SkyCubeFace, sky_cube_file::Faces> faces;
    Vec3 position{0, 0, 0, 1};
    Vec3 second{0, 0, 0, 1};
    Vec3 third{0, 0, 0, 1};
    // Where the panel data starts in the file (read only).
    std::uint32_t panelDataOffset = 0;

    bool geometryPanels() const { return sky_cube_file::isGeometryCode(formatCode); }
};

struct SkyCubeFile {
    // Read: the offsets of the palette blocks (colour-mapper blocks), checked to hold at
    // least a block's header. Written: the blocks' bytes as given.
    std::vector<std::uint32_t> paletteOffsets;
    std::vector<std::vector<std::uint8_t>> paletteBlocks;
    std::vector<SkyCubeRecord> frames;
};

// Refuses, with the reason, a file whose counts, offsets, tables, panel images or panel
// geometries do not fit it; two records may not share bytes. At least one frame.
bool readSkyCubeFile(std::span<const std::uint8_t> bytes, SkyCubeFile& out, std::string* error);
// The bytes of a file: header, offset tables, palette blocks, then each record with its
// panels. Texture panels are written as their images (whose code the record gives).
std::vector<std::uint8_t> writeSkyCubeFile(const SkyCubeFile& file);

// The sequence file.
struct SkySequence {
    float startFrame = 0; // 0-based
    float endFrame = 0;
    float framesPerSecond = 0;
    float idleTime = 0;
    std::int32_t randomStartChance = 100;
    float beginTime = 0;
};
struct SkyPanelMapping {
    std::int32_t panel = 0; // the panel number the mapping gives; 0 none
    std::int32_t sequenceCount = 0;
    std::int32_t sequences[3] = {-1, -1, -1}; // 0-based
};
struct SkySequenceFile {
    static constexpr int MaxSequences = 256;
    std::vector<SkySequence> sequences;
    std::array<std::array<SkyPanelMapping, sky_cube_file::PanelsPerFace>, sky_cube_file::Faces> mapping{};
};

// Reads the sequence file from a loaded parameter file. A "NumSequences" above 256 reads 256
// sequences; sequence numbers of a panel outside the sequences read are left out (traced).
void readSkySequences(ParamFile& file, SkySequenceFile& out);
std::string writeSkySequenceFile(const SkySequenceFile& file);
// The cube file's path with its last extension replaced by ".acb".
std::string skySequencePath(const std::string& cubePath);

} // namespace engine
