// Writes ".dxg" geometry files from a description in memory, for the tools that make
// content and for tests that need fixtures: nodes, material names, detail levels of strip
// geometries (positions with optional normals, colours and texture coordinates), and the
// per-node data blocks.
#pragma once

#include "engine/core/math/matrix4.h"

#include <array>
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
    // Each written when not empty, one a position (missing ones as zero).
    std::vector<Vec3> normals;
    std::vector<std::uint32_t> colours; // A8R8G8B8
    std::vector<std::array<float, 2>> texCoords;
    std::vector<std::vector<std::uint16_t>> strips{{0, 1, 2}};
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
// A box of the half extents about the origin as six strips of four vertices, one a face,
// each with its outward normal and texture coordinates (0, 0) to (1, 1); faces are
// clockwise seen from outside.
GeometrySurfaceSource boxSurface(float halfX, float halfY, float halfZ, std::uint32_t materialSlot);
// One geometry record as a file holds it (material slot, surface data, optional morph block).
std::vector<std::uint8_t> writeSurfaceGeometryRecord(const GeometrySurfaceSource& geometry);
// Returns whether the file was written.
bool writeGeometryFile(const std::string& path, const GeometryFileSource& file);

} // namespace engine
