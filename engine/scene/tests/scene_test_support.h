// Shared fixtures of the scene tests: cameras that look at a point, and a file system
// holding the files a test writes.
#pragma once

#include "engine/core/tests/data_test_support.h"
#include "engine/core/tests/math_test_support.h"
#include "engine/world/tests/camera_test_support.h"

#include <string>
#include <utility>
#include <vector>

namespace scene_test {

using engine::test::lookingAt;
using engine::test::v;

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
