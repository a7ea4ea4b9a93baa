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

#include <cmath>
#include <string>
#include <vector>

namespace physics_world {

inline engine::Vec3 v(float x, float y, float z) {
    return engine::Vec3{x, y, z, 1.0f};
}

// Rays from the body origin to the corners of a box of the given half sizes and, past the
// eighth, to points spread over the box's surface; held in a chain tree (each node a leaf
// and the next node, the last two leaves).
inline std::vector<std::uint8_t> boxRaySet(float hx, float hy, float hz, int count = 8) {
    engine::CollisionRaySetSource rays;
    for (int i = 0; i < count; ++i) {
        rays.starts.push_back(v(0, 0, 0));
        if (i < 8) {
            rays.ends.push_back(v((i & 1) ? hx : -hx, (i & 2) ? hy : -hy, (i & 4) ? hz : -hz));
            continue;
        }
        // A spiral over the sphere, pushed out onto the box.
        const float t = (static_cast<float>(i - 8) + 0.5f) / static_cast<float>(count - 8);
        const float y = 1.0f - 2.0f * t, r = std::sqrt(1.0f - y * y), a = 2.3999632f * static_cast<float>(i);
        engine::Vec3 d = v(r * std::cos(a) / hx, y / hy, r * std::sin(a) / hz);
        const float s = 1.0f / std::fmax(std::fabs(d.x), std::fmax(std::fabs(d.y), std::fabs(d.z)));
        rays.ends.push_back(v(d.x * s * hx, d.y * s * hy, d.z * s * hz));
    }
    std::vector<engine::Vec3> all(rays.starts);
    all.insert(all.end(), rays.ends.begin(), rays.ends.end());
    for (int i = 0; i < count - 1; ++i) {
        engine::CollisionFileNode node = engine::fitCollisionNode(all.data(), static_cast<int>(all.size()));
        node.left = static_cast<std::uint16_t>(engine::LeafReference | i);
        node.right = i == count - 2 ? static_cast<std::uint16_t>(engine::LeafReference | (count - 1))
                                    : static_cast<std::uint16_t>(i + 1);
        rays.nodes.push_back(node);
    }
    return engine::writeCollisionRaySet(rays, 2);
}

struct World {
    // samples x samples heights 4 ft apart, centred on the origin.
    explicit World(float groundHeight = 0.0f, int samples = 65) {
        const float half = 2.0f * static_cast<float>(samples - 1);
        terrain.create(samples, samples, 4.0f, -half, -half);
        for (int r = 0; r < samples; ++r)
            for (int c = 0; c < samples; ++c)
                terrain.setHeight(c, r, groundHeight);
        zone = new engine::SearchNode(true);
        // The tree spans the whole ground: a box sticking out of it is not stored at all.
        auto* tree = new engine::QuadTree(v(-half, 0, -half), v(half, 0, half), 16.0f);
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
        for (const auto& [name, bytes] : files)
            pak.add("data\\" + name, bytes);
        files_.addPak(pak, "world" + std::to_string(++paks_) + ".pak");
    }

    engine::test::FileSystemFixture files_;
    engine::Terrain terrain;
    engine::SearchNode* zone = nullptr;
    int paks_ = 0;
};

} // namespace physics_world
