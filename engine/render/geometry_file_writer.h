// Writes ".dxg" geometry files from a description in memory, for the tools that make
// content and for tests that need fixtures: nodes, material names, detail levels of
// position-only strip geometries, and the per-node data blocks.
#pragma once

#include "engine/core/math/matrix4.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct GeometryNodeSource {
    std::string name;
    Matrix4 local = IdentityMatrix4;
    Vec3 centre{0, 0, 0, 1};
    Vec3 halfExtent{0.5f, 0.5f, 0.5f, 1};
    float radius = 0.8660254f;
    std::int32_t parent = -1;
};

struct GeometrySurfaceSource {
    std::uint32_t materialSlot = 0;
    std::vector<Vec3> positions{{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    std::vector<std::uint16_t> strip{0, 1, 2};
    // A morph block with one target moving vertex 0; its flag byte's bit 0 marks a
    // geometry that every model instance draws from its own copy.
    bool morph = false;
    bool morphPerInstance = false;
};

struct GeometryLevelSource {
    float threshold = 0.0f;
    std::vector<GeometrySurfaceSource> geometries;
};

struct GeometryFileSource {
    std::string tag = "dxg";
    std::vector<GeometryNodeSource> nodes{GeometryNodeSource{"root"}};
    std::vector<std::string> materials;
    std::vector<GeometryLevelSource> levels;
    std::uint8_t flagsA = 0; // bit 0 per-node data, bit 1 node-table mode
    std::uint8_t flagsB = 0;
    // Written when flagsA bit 0 is set or there is more than one node.
    std::vector<std::vector<std::uint8_t>> blocks;
    bool defaultBlockZero = false;
    // One per geometry over all levels; written when not empty.
    std::vector<std::uint8_t> blockIndices;
};

std::vector<std::uint8_t> writeGeometryFile(const GeometryFileSource& file);
// One geometry record as a file holds it (material slot, surface data, optional morph block).
std::vector<std::uint8_t> writeSurfaceGeometryRecord(const GeometrySurfaceSource& geometry);
// Returns whether the file was written.
bool writeGeometryFile(const std::string& path, const GeometryFileSource& file);

} // namespace engine
