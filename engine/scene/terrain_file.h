// The terrain file format (".dx.trn"): the constants its reader and its writer share.
// Little-endian throughout; the layout is described in docs/formats/dx-trn.md.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

namespace terrain_file {

inline constexpr char MagicLod[4] = {'L', 'O', 'D', '\0'};
inline constexpr char MagicPlain[4] = {'P', 'L', 'N', '\0'};
inline constexpr std::uint8_t Version = '7';
inline constexpr int PaletteEntries = 256;
inline constexpr int MaxTextures = 129;
// Node coordinates are 16-bit: a root of 3 levels spans 65536 cells.
inline constexpr int MaxLevels = 3;

inline constexpr int PatchSide = 17;
inline constexpr int PatchVertices = PatchSide * PatchSide;
inline constexpr int ErrorBuckets = 256;
inline constexpr int SortedVertices = PatchVertices + 1;
// base, heights, normals, normal indices, materials
inline constexpr std::size_t PlainGeometryBytes =
    4 + 2 * PatchVertices + 3 * PatchVertices + PatchVertices + PatchVertices;
// then errors, error buckets and the vertices sorted by error
inline constexpr std::size_t LodGeometryBytes =
    PlainGeometryBytes + PatchVertices + 2 * ErrorBuckets + 2 * SortedVertices;
static_assert(PlainGeometryBytes == 2027 && LodGeometryBytes == 3408);

// Node record: four floats, two u16, u32, 16 u32 texture references, u32, a byte and the
// child table offset.
inline constexpr std::size_t NodeRecordBytes = 16 + 4 + 4 + 64 + 4 + 1 + 4;
inline constexpr int ChildSlots = 256;
inline constexpr std::size_t ChildTableBytes = 4 * ChildSlots;

inline constexpr std::uint32_t NoTexture = 0xFFFE;
// A texture reference is coded as (index << 1); (v & 0xFFFE) == 0xFFFE is none.
inline constexpr bool isTextureReference(std::uint32_t v) {
    return (v & 0xFFFEu) != 0xFFFEu;
}
inline constexpr int textureIndexOf(std::uint32_t v) {
    return static_cast<int>((v >> 1) & 0x7FFFu);
}

// Texture format codes our reader knows (the terrain's tiles).
inline constexpr std::uint32_t FormatArgb = 200;
inline constexpr std::uint32_t FormatPaletted = 55;
inline constexpr std::uint32_t FormatPalettedAlt = 56;
inline constexpr int MaxTextureSide = 4096;
inline constexpr int MaxTextureLevels = 16;

// The companded vertex errors of level-of-detail patches: a stored byte e means
// errorDecode(e) error units; errorEncode(v) is the smallest e that covers v.
std::uint16_t errorDecode(int e);
std::uint8_t errorEncode(std::uint16_t v);

} // namespace terrain_file

} // namespace engine
