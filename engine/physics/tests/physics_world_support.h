// A small world for the physics body tests: flat height-field ground, one zone's search
// node, and a file system holding the collision files of a 2 by 1 by 4 ft crate.
#pragma once

#include "engine/core/data/pak_writer.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/tests/math_test_support.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/world/quad_tree.h"
#include "engine/world/search_list.h"
#include "engine/world/search_node.h"
#include "engine/world/terrain_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace physics_world {

using engine::test::v;

// Rays from the box's centre (the body origin unless given) to the corners of a box of the
// given half sizes and, past the eighth, to points spread over the box's surface; held in a
// chain tree (each node a leaf and the next node, the last two leaves).
inline std::vector<std::uint8_t> boxRaySet(float hx, float hy, float hz, int count = 8,
                                           const engine::Vec3& centre = v(0, 0, 0)) {
    engine::CollisionRaySetSource rays;
    for (int i = 0; i < count; ++i) {
        rays.starts.push_back(centre);
        if (i < 8) {
            rays.ends.push_back(v(centre.x + ((i & 1) ? hx : -hx), centre.y + ((i & 2) ? hy : -hy),
                                  centre.z + ((i & 4) ? hz : -hz)));
            continue;
        }
        // A spiral over the sphere, pushed out onto the box.
        const float t = (static_cast<float>(i - 8) + 0.5f) / static_cast<float>(count - 8);
        const float y = 1.0f - 2.0f * t, r = std::sqrt(1.0f - y * y), a = 2.3999632f * static_cast<float>(i);
        engine::Vec3 d = v(r * std::cos(a) / hx, y / hy, r * std::sin(a) / hz);
        const float s = 1.0f / std::fmax(std::fabs(d.x), std::fmax(std::fabs(d.y), std::fabs(d.z)));
        rays.ends.push_back(v(centre.x + d.x * s * hx, centre.y + d.y * s * hy, centre.z + d.z * s * hz));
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

// Static scenery from triangles (three corner indices each), placed where its corners are,
// of the given collision type.
inline std::unique_ptr<engine::VelmiranCollisionObject>
sceneryMesh(const std::vector<engine::Vec3>& corners, const std::vector<std::uint16_t>& triangles,
            const char* type = "SCENEOBJECT") {
    auto mesh = std::make_unique<engine::VelmiranCollisionObject>(true);
    EXPECT_EQ(mesh->buildFromTriangles(corners.data(), triangles.data(),
                                       static_cast<int>(triangles.size() / 3),
                                       static_cast<int>(corners.size())),
              1);
    mesh->resetTransform();
    mesh->typeBits = engine::collisionTypeRegistry().getTypeBit(type);
    return mesh;
}

// Level ground at one height over a square, sampled as a height field of cells spacing
// feet wide: positions are clamped to the square, every corner has material 0.
class FlatGround : public engine::TerrainSurface {
public:
    void create(float heightIn, float minimum, float maximum, float spacingIn) {
        height = heightIn;
        low = minimum;
        high = maximum;
        spacing = spacingIn;
    }
    void getHeight(engine::Vec3& position, engine::Vec3* outNormal, std::int32_t,
                   std::uint8_t* outMaterial) override {
        position.y = height;
        if (outNormal) *outNormal = engine::UnitY;
        if (outMaterial) *outMaterial = 0;
    }
    void sampleSurface(engine::TerrainSurfaceQuery& query) override {
        query.position.x = engine::clampFloat(query.position.x, low, high);
        query.position.z = engine::clampFloat(query.position.z, low, high);
        query.position.y = height;
        query.normal = engine::UnitY;
        query.materialWord = 0;
        const float fx = cellFraction(query.position.x), fz = cellFraction(query.position.z);
        query.weights[0] = (1 - fx) * (1 - fz);
        query.weights[1] = fx * (1 - fz);
        query.weights[2] = (1 - fx) * fz;
        query.weights[3] = fx * fz;
    }
    engine::Vec3 boundsMinimum() const override { return {low, -engine::FltMax, low, 1.0f}; }
    engine::Vec3 boundsMaximum() const override { return {high, engine::FltMax, high, 1.0f}; }

    float height = 0, low = 0, high = 0, spacing = 1;

private:
    float cellFraction(float at) const {
        const float g = (at - low) / spacing;
        const float cells = std::floor((high - low) / spacing);
        const float cell = std::fmin(std::floor(g), cells - 1.0f);
        return engine::clampFloat(g - cell, 0.0f, 1.0f);
    }
};

struct World {
    // samples x samples heights 4 ft apart, centred on the origin.
    explicit World(float groundHeight = 0.0f, int samples = 65) {
        const float half = 2.0f * static_cast<float>(samples - 1);
        terrain.create(groundHeight, -half, half, 4.0f);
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
    FlatGround terrain;
    engine::SearchNode* zone = nullptr;
    int paks_ = 0;
};

} // namespace physics_world
