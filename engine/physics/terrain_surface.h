// What the physics asks of the level's ground. The scene's terrain implements it; the
// physics sits below the scene and reaches the terrain only through this.
#pragma once

#include "engine/core/math/vec3.h"

#include <cstdint>

namespace engine {

class TerrainSurface {
public:
    virtual ~TerrainSurface() = default;
    // Writes the ground height under position's x and z into its y; the surface normal and
    // the material byte of the nearest cell corner when asked. reserved is passed as 0.
    virtual void getHeight(Vec3& position, Vec3* outNormal, std::int32_t reserved,
                           std::uint8_t* outMaterial) = 0;
    // Corners of the ground box; only x and z are read by the physics.
    virtual Vec3 boundsMinimum() const = 0;
    virtual Vec3 boundsMaximum() const = 0;
};

} // namespace engine
