// Shared fixtures of the scene tests: cameras that look at a point, and a file system
// holding the files a test writes.
#pragma once

#include "engine/core/data/param_file_writer.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/tests/math_test_support.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/world/tests/camera_test_support.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace scene_test {

using engine::test::lookingAt;
using engine::test::v;

// A section of the keys given, in their order.
inline engine::ParamSectionSource keys(std::initializer_list<std::pair<const char*, std::string>> list) {
    engine::ParamSectionSource s;
    for (const auto& [k, value] : list)
        s.set(k, value);
    return s;
}

// A box model of the half-size given (one node) and its collision mesh.
inline std::vector<std::uint8_t> boxGeometry(float half) {
    engine::GeometryFileSource f;
    f.nodes[0].name = "Box";
    f.nodes[0].halfExtent = engine::Vec3{half, half, half, 1.0f};
    f.nodes[0].radius = half * 1.7320508f;
    f.materials = {"Wood"};
    f.levels = {engine::GeometryLevelSource{0.0f, {engine::GeometrySurfaceSource{}}}};
    return engine::writeGeometryFile(f);
}

inline std::vector<std::uint8_t> boxMesh(float h) {
    std::vector<engine::Vec3> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(v((i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h));
    const std::vector<std::uint16_t> triangles = {0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5, 0, 1, 5, 0, 5, 4,
                                                  2, 6, 7, 2, 7, 3, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};
    return engine::writeCollisionMesh(engine::buildCollisionMeshSource(corners, triangles), 2, false);
}

// Files go into one archive under "data\", read through a fresh file system.
struct Files {
    void add(const std::string& name, std::vector<std::uint8_t> bytes) {
        pending.emplace_back(name, std::move(bytes));
    }
    void add(const std::string& name, const std::string& text) {
        add(name, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    void mount() {
        engine::PakWriter pak;
        for (const auto& [name, bytes] : pending)
            pak.add("data\\" + name, bytes);
        pending.clear();
        fixture.addPak(pak, "scene" + std::to_string(++paks) + ".pak");
    }

    engine::test::FileSystemFixture fixture;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> pending;
    int paks = 0;
};

} // namespace scene_test
