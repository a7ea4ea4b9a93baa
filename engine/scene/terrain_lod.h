// The terrain's continuous level of detail: what every patch of an "LOD" terrain keeps to
// decide which of its vertices the camera needs (two thresholds from the camera's distance
// to the patch, a state byte per vertex with the dependencies that keep the triangulation
// free of cracks), the vertex the strips are made of, and the one strip builder that turns
// a patch's active vertices into a single triangle strip by recursive bisection.
#pragma once

#include "engine/core/aged_item_cache.h"
#include "engine/scene/terrain_file.h"

#include <array>
#include <cstdint>
#include <vector>

namespace engine {

class DrawableGridNode;

namespace terrain_lod {

inline constexpr std::uint16_t NoThreshold = 0xFFFF;
inline constexpr int Side = terrain_file::PatchSide;
inline constexpr int Vertices = terrain_file::PatchVertices;
inline constexpr int Centre = 8 * Side + 8;

// Vertex state bits.
enum : std::uint8_t {
    Active = 0x80,
    Forced = 0x40, // above the far threshold, or its last exact test found it needed
    // On a border: the patch that shares the vertex has it forced, so it stays here too;
    // each patch decides its copy from its own thresholds, and both must draw it alike.
    NeighbourNeeds = 0x10,
    DependencyBits = 0x0F,
    // What keeps a vertex active whatever its own test says.
    HoldingBits = DependencyBits | NeighbourNeeds,
};

// The two vertices a vertex depends on inside a 17 by 17 patch, and the bit it sets in
// each; a parent outside 0 .. 16 lies in a neighbouring patch. The corners and the centre
// have none here.
struct VertexParents {
    std::int8_t columnA = 0, rowA = 0, columnB = 0, rowB = 0;
    std::uint8_t bitA = 0, bitB = 0;
    bool any = false;
};
const VertexParents& vertexParents(int column, int row);

// The vertex that splits the hypotenuse from left to right.
inline int midpoint(int left, int right) {
    return (left + right) / 2;
}

// A plain terrain draws each leaf at full detail as 16 strips, row r alternating (c, r)
// and (c, r + 1) for c = 0 .. 16.
inline constexpr int PlainStripLength = 2 * Side;
void plainStrip(int row, std::array<std::uint16_t, PlainStripLength>& out);

} // namespace terrain_lod

// One vertex of a patch strip: 44 bytes, as the "Terrain" vertex format packs it.
struct TerrainVertex {
    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    std::uint32_t colour = 0xFFFFFFFFu;
    float u0 = 0, v0 = 0;
    float u1 = 0, v1 = 0;
};
static_assert(sizeof(TerrainVertex) == 44);

// A patch's strip as the drawing draws it: its vertices and 16-bit indices, kept in the
// terrain's size-limited cache.
struct PatchBuffers : AgedItem {
    std::vector<TerrainVertex> vertices; // capacity: vertexBytes / 44
    std::vector<std::uint16_t> indices;  // capacity: indexBytes / 2
    std::uint16_t vertexBytes = 0;       // what was allocated, with headroom
    std::uint16_t indexBytes = 0;
    bool cached = false;
    // Advanced whenever the strip changes, so the drawing knows when to upload again.
    std::uint32_t revision = 0;
};

// The level-of-detail state of one patch (every node of an "LOD" terrain has one).
struct GridNodeLod {
    enum : std::uint8_t { Coarse = 0x1, Dirty = 0x2, Fresh = 0x4 };

    // (x, -b, z, u 2^s), (0, 0, u vs hu, u hu b), (texture u, v offsets, scale, detail scale).
    std::array<float, 12> constants{};
    std::array<std::uint8_t, terrain_lod::Vertices> state{};
    std::uint8_t flags = Dirty | Fresh;
    std::uint16_t nearThreshold = terrain_lod::NoThreshold;
    std::uint16_t farThreshold = terrain_lod::NoThreshold;
    std::uint16_t previousNear = terrain_lod::NoThreshold;
    std::uint16_t previousFar = terrain_lod::NoThreshold;
    std::int32_t lastFullEvaluation = -1;
    std::int32_t vertexCount = 0;
    std::int32_t indexCount = 0;
    float errorScale = 1.0f;
    PatchBuffers buffers;

    bool active(int vertex) const {
        return (state[static_cast<std::size_t>(vertex)] & terrain_lod::Active) != 0;
    }
};

// Builds one patch's strip at a time: per-vertex build stamps and output numbers, the
// vertices written, the indices and the strip history of the append rule. Every triangle
// of a strip turns clockwise seen from above (+y), the front faces of the default culling.
class TerrainStripBuilder {
public:
    // The node's strip from its active vertices.
    void build(const DrawableGridNode& node);

    std::vector<TerrainVertex> vertices;
    std::vector<std::uint16_t> indices;

private:
    void refine(int level, int apex, int left, int right);
    void append(int vertex, int parity);
    void emit(int vertex);

    const DrawableGridNode* node_ = nullptr;
    std::uint32_t stamp_ = 0;
    std::array<std::uint32_t, terrain_lod::Vertices> stamps_{};
    std::array<std::uint16_t, terrain_lod::Vertices> numbers_{};
    int history_[2] = {0, 0}; // the last two vertices appended, older first
    int parity_ = 0;
};

} // namespace engine
