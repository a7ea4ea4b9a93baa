// Shared fixtures of the scene tests: cameras that look at a point, and a file system
// holding the files a test writes.
#pragma once

#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/tests/math_test_support.h"
#include "engine/world/portal.h"

#include <string>
#include <utility>
#include <vector>

namespace scene_test {

using engine::test::v;

// A camera at eye looking at target (up is +y), with a horizontal field of view in degrees.
inline engine::SearchCamera lookingAt(const engine::Vec3& eye, const engine::Vec3& target,
                                      float fovDegrees = 60.0f, float farPlane = 5000.0f) {
    engine::buildMathTables();
    engine::SearchCamera camera;
    camera.position = eye;
    camera.nearPlane = 1.0f;
    camera.farPlane = farPlane;
    camera.fieldOfView = fovDegrees;
    camera.aspect = 0.75f;
    engine::Vec3 forward{target.x - eye.x, target.y - eye.y, target.z - eye.z, 0}, side, up;
    engine::normalize3(forward, forward);
    engine::cross3(side, engine::UnitY, forward);
    engine::normalize3(side, side);
    engine::cross3(up, forward, side);
    engine::viewMatrixFromAxes(camera.view, eye, side, up, forward);
    engine::Matrix4 projection;
    engine::perspectiveMatrix(projection, fovDegrees * 0.017453292f, 4.0f / 3.0f, camera.nearPlane, farPlane,
                              0);
    engine::multiplyMatrix4(camera.viewProjection, camera.view, projection);
    return camera;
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
