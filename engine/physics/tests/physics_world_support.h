// A small world for the physics body tests: flat height-field ground, one zone's search
// node, and a file system holding the collision files of a 2 by 1 by 4 ft crate.
#pragma once

#include "engine/core/data/pak_writer.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_mesh.h"
#include "engine/scene/quad_tree.h"
#include "engine/scene/search_list.h"
#include "engine/scene/search_node.h"
#include "engine/scene/terrain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace physics_world {

inline engine::Vec3 v(float x, float y, float z) { return engine::Vec3{x, y, z, 1.0f}; }

// Rays from the body origin to the corners of a box of the given half sizes, in a chain
// tree (each node a leaf and the next node, the last two leaves).
inline std::vector<std::uint8_t> boxRaySet(float hx, float hy, float hz) {
    engine::CollisionRaySetSource rays;
    for (int i = 0; i < 8; ++i) {
        rays.starts.push_back(v(0, 0, 0));
        rays.ends.push_back(v((i & 1) ? hx : -hx, (i & 2) ? hy : -hy, (i & 4) ? hz : -hz));
    }
    std::vector<engine::Vec3> all(rays.starts);
    all.insert(all.end(), rays.ends.begin(), rays.ends.end());
    const int count = static_cast<int>(rays.starts.size());
    for (int i = 0; i < count - 1; ++i) {
        engine::CollisionFileNode node = engine::fitCollisionNode(all.data(), static_cast<int>(all.size()));
        node.left = static_cast<std::uint16_t>(engine::TreeLeafBit | i);
        node.right = i == count - 2 ? static_cast<std::uint16_t>(engine::TreeLeafBit | (count - 1))
                                    : static_cast<std::uint16_t>(i + 1);
        rays.nodes.push_back(node);
    }
    return engine::writeCollisionRaySet(rays, 2);
}

struct World {
    explicit World(float groundHeight = 0.0f) {
        terrain.create(65, 65, 4.0f, -128.0f, -128.0f);
        for (int r = 0; r < 65; ++r)
            for (int c = 0; c < 65; ++c) terrain.setHeight(c, r, groundHeight);
        zone = new engine::SearchNode(true);
        auto* tree = new engine::QuadTree(v(0, 0, 0), engine::Vec3{1000, 0, 1000, 1}, 16.0f);
        zone->setStaticSearchMethod(tree);
        tree->release();
        auto* list = new engine::SearchList(16);
        zone->setDynamicSearchMethod(list);
        list->release();
    }
    ~World() { zone->release(); }

    // Files go into one archive under "data\".
    void addFiles(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files) {
        engine::PakWriter pak;
        for (const auto& [name, bytes] : files) pak.add("data\\" + name, bytes);
        files_.addPak(pak, "world" + std::to_string(++paks_) + ".pak");
    }

    engine::test::FileSystemFixture files_;
    engine::Terrain terrain;
    engine::SearchNode* zone = nullptr;
    int paks_ = 0;
};

} // namespace physics_world
