// What the world objects ask of the level's ground: the physics, particles and props.
// The scene's terrain implements it; the libraries below the scene reach it only through this.
#pragma once

#include "engine/core/math/vec3.h"

#include <cstdint>

namespace engine {

// One terrain sample. The caller sets position, clears materialWord and sets the weights
// to 1; the terrain writes height, normal, the four corner materials and weights.
struct TerrainSurfaceQuery {
    Vec3 position{0, 0, 0, 1};
    Vec3 normal{0, 1, 0, 1};
    // Corner materials, one byte each: (c, r) lowest, then (c+1, r), (c, r+1), (c+1, r+1).
    std::int32_t materialWord = 0;
    float weights[4] = {1, 1, 1, 1};
};

// The material byte of the corner with the largest weight (the first of equal ones).
std::uint8_t dominantMaterial(const TerrainSurfaceQuery& query);

class TerrainSurface {
public:
    virtual ~TerrainSurface() = default;
    // Writes the ground height under position's x and z into its y; the surface normal and
    // the material byte of the nearest cell corner when asked. reserved is passed as 0.
    virtual void getHeight(Vec3& position, Vec3* outNormal, std::int32_t reserved,
                           std::uint8_t* outMaterial) = 0;
    // The sample of the cell under the query's x and z, clamped to the ground; x and z stay
    // as given.
    virtual void sampleSurface(TerrainSurfaceQuery& query) = 0;
    // Corners of the ground box; only x and z are read by the physics.
    virtual Vec3 boundsMinimum() const = 0;
    virtual Vec3 boundsMaximum() const = 0;
};

} // namespace engine
