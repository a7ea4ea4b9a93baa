// Terrains for the terrain tests, written by our own writer and read back.
#pragma once

#include "engine/scene/terrain.h"
#include "engine/scene/terrain_file_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace scene_test {

inline std::unique_ptr<engine::Terrain> load(const engine::TerrainSource& source, int sampleStep = 0) {
    std::string error;
    const std::vector<std::uint8_t> bytes = engine::writeTerrainFile(source, &error);
    EXPECT_FALSE(bytes.empty()) << error;
    auto t = std::make_unique<engine::Terrain>(true);
    EXPECT_EQ(t->loadFromMemory(bytes, 1, sampleStep, &error), 1) << error;
    return t;
}

} // namespace scene_test
