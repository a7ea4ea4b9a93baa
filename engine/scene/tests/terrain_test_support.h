// Terrains for the terrain tests, written by our own writer and read back.
#pragma once

#include "engine/scene/terrain.h"
#include "engine/scene/terrain_file_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace scene_test {

inline std::unique_ptr<engine::Terrain> load(const engine::TerrainSource& source, int sampleStep = 0) {
    std::string error;
    const std::vector<std::uint8_t> bytes = engine::writeTerrainFile(source, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    auto t = std::make_unique<engine::Terrain>(true);
    EXPECT_EQ(t->loadFromMemory(bytes, 1, sampleStep, &error), 1) << error;
    return t;
}

// The vertices, in finest cells along the line, that a patch's strip uses on the line x =
// line (acrossX) or z = line, counting only triangles that are not degenerate.
inline std::set<int> stripVerticesOnLine(const engine::DrawableGridNode& patch, float gridScale, bool acrossX,
                                         int line) {
    std::set<int> out;
    const auto& b = patch.lod->buffers;
    for (std::size_t k = 0; k + 2 < b.indices.size(); ++k) {
        const std::uint16_t i[3] = {b.indices[k], b.indices[k + 1], b.indices[k + 2]};
        if (i[0] == i[1] || i[1] == i[2] || i[0] == i[2]) {
            continue;
        }
        for (std::uint16_t q : i) {
            const engine::TerrainVertex& tv = b.vertices[q];
            const auto cx = static_cast<int>(std::lround(tv.x / gridScale));
            const auto cz = static_cast<int>(std::lround(tv.z / gridScale));
            if ((acrossX ? cx : cz) == line) {
                out.insert(acrossX ? cz : cx);
            }
        }
    }
    return out;
}

// How many pairs of drawn neighbouring patches use different vertices along their common
// border (each pair leaves a crack in the ground), and how many pairs were compared.
struct BorderCount {
    int cracked = 0;
    int compared = 0;
};
inline BorderCount crackedBorders(const engine::Terrain& terrain,
                                  const std::vector<const engine::DrawableGridNode*>& drawn) {
    std::map<std::pair<int, int>, const engine::DrawableGridNode*> byCorner;
    for (const engine::DrawableGridNode* p : drawn) {
        byCorner[{p->x, p->z}] = p;
    }
    BorderCount count;
    for (const engine::DrawableGridNode* p : drawn) {
        for (const bool acrossX : {true, false}) {
            const auto other = byCorner.find({p->x + (acrossX ? 16 : 0), p->z + (acrossX ? 0 : 16)});
            if (other == byCorner.end()) {
                continue;
            }
            const int line = acrossX ? other->second->x : other->second->z;
            ++count.compared;
            if (stripVerticesOnLine(*p, terrain.gridScale, acrossX, line) !=
                stripVerticesOnLine(*other->second, terrain.gridScale, acrossX, line)) {
                ++count.cracked;
            }
        }
    }
    return count;
}

} // namespace scene_test
