// Writes terrain files (".dx.trn") from a height grid and a material grid: the patch tree
// with one patch per node (the leaves at full resolution, coarser nodes sampled every
// 16th, 256th... vertex), quantised heights, normals from the grid's slopes, and for
// level-of-detail terrains the vertex errors, so that tests and content tools make the
// files the terrain reads.
#pragma once

#include "engine/scene/terrain.h"

#include <string>
#include <utility>
#include <vector>

namespace engine {

struct TerrainSource {
    // Samples on x and on z, each 16 k + 1; the grid starts at (0, 0).
    int columns = 0;
    int rows = 0;
    // World units, row by row (row = z). Any range: grids with heights below 0 are stored
    // with a vertical scale of 2.
    std::vector<float> heights;
    // Low 7 bits used; empty means material 0 everywhere.
    std::vector<std::uint8_t> materials;
    // World units per grid step, on all three axes.
    float gridScale = 1.0f;
    // "LOD" (with vertex errors) or "PLN".
    bool lod = false;
    // Leaves (column, row of 16-cell patches) left out, leaving holes in the tree.
    std::vector<std::pair<int, int>> holes;
    // Tiles the nodes one level above the leaves refer to, 16 each in tree order.
    std::vector<TerrainTexture> textures;
};

// The file's bytes, or nothing with the reason in error for a source that cannot be
// written (sizes not 16 k + 1, more than 4096 cells a side, values that are not numbers).
std::vector<std::uint8_t> writeTerrainFile(const TerrainSource& source, std::string* error);
bool writeTerrainFile(const char* path, const TerrainSource& source, std::string* error);

// A grid of columns x rows samples whose height is f(x, z) at world position (x, z).
template <typename Height>
TerrainSource terrainFromFunction(int columns, int rows, float gridScale, Height&& f) {
    TerrainSource s;
    s.columns = columns;
    s.rows = rows;
    s.gridScale = gridScale;
    s.heights.resize(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            s.heights[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) +
                      static_cast<std::size_t>(c)] =
                f(static_cast<float>(c) * gridScale, static_cast<float>(r) * gridScale);
    return s;
}

} // namespace engine
