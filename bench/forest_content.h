// The vegetation benchmarks' square: 100,000 plants over 8192 feet, a quarter of them trees
// with the "tree" model (its bark the "Bark" material), the rest bushes; both sprites in
// "plants.tga".
#pragma once

#include "engine/render/geometry_file_writer.h"
#include "engine/scene/vegetation_file_writer.h"

#include <cstdint>
#include <random>

namespace bench {

inline constexpr float ForestSide = 8192.0f;
inline constexpr int ForestPlants = 100000;

inline engine::VegetationFileData forestPlants() {
    engine::VegetationFileData file;
    file.slots[0] = engine::plantType("", "plants.tga", 3.0f, 1.5f);
    file.slots[1] = engine::plantType("tree", "plants.tga", 25.0f, 5.0f);
    std::mt19937 random(18);
    std::uniform_int_distribution<int> across(0, 65535 - 200), variation(-128, 127), kind(0, 3);
    for (int i = 0; i < ForestPlants; ++i)
        file.instances.push_back(engine::VegetationInstanceRecord{
            static_cast<std::uint8_t>(kind(random) == 0 ? 1 : 0), static_cast<std::uint16_t>(across(random)),
            0, static_cast<std::uint16_t>(across(random)), static_cast<std::int8_t>(variation(random)),
            static_cast<std::int8_t>(variation(random))});
    return file;
}

// A trunk 25 feet high and 10 across.
inline engine::GeometryFileSource forestTree() {
    engine::GeometryFileSource model;
    model.nodes[0].halfExtent = engine::Vec3{5, 12.5f, 5, 1};
    model.materials = {"Bark"};
    model.levels = {engine::GeometryLevelSource{0.0f, {engine::boxSurface(1.0f, 12.5f, 1.0f, 0)}}};
    return model;
}

} // namespace bench
