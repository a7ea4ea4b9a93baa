// Test support: a seeded soup of small triangles scattered through a cube tens of feet
// across, with its triangle tree, the way collision meshes are searched.
#pragma once

#include "engine/core/math/box_tree.h"

#include <cstdint>
#include <random>
#include <vector>

namespace engine::test {

struct TriangleSoup {
    std::vector<Vec3> vertices;
    std::vector<float> positions; // the vertices as the queries read them
    std::vector<std::uint16_t> indices;
    std::vector<BoxTreeNode> nodes;
    std::vector<MeshTriangle> triangles; // in leaf order
    std::uint16_t root = 0;
    bool built = false;
    std::mt19937 random;

    TriangleSoup(int count, std::uint32_t seed) : random(seed) {
        std::uniform_real_distribution<float> place(-50.0f, 50.0f), offset(-1.5f, 1.5f);
        for (int i = 0; i < count; ++i) {
            const Vec3 centre{place(random), place(random), place(random), 1};
            for (int k = 0; k < 3; ++k) {
                indices.push_back(static_cast<std::uint16_t>(vertices.size()));
                vertices.push_back(
                    Vec3{centre.x + offset(random), centre.y + offset(random), centre.z + offset(random), 1});
            }
        }
        for (const Vec3& v : vertices)
            positions.insert(positions.end(), {v.x, v.y, v.z});
        Matrix4 frame;
        built = buildTriangleTree(nodes, triangles, root, frame, vertices.data(), indices.data(), count,
                                  static_cast<int>(vertices.size())) == 1;
    }

    TriangleTreeView view() const {
        return TriangleTreeView{nodes.data(), static_cast<int>(nodes.size()), triangles.data(),
                                static_cast<int>(triangles.size())};
    }
    VertexArray vertexArray() const { return VertexArray{positions.data(), nullptr, 0}; }
};

} // namespace engine::test
