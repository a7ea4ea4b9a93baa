// The physics test world on the scene's own height field: the tests of what the physics
// does inside a loaded level hand the level this terrain.
#pragma once

#include "engine/physics/tests/physics_world_support.h"
#include "engine/scene/terrain.h"

namespace scene_world {

struct World : physics_world::World {
    explicit World(float groundHeight = 0.0f, int samples = 65)
        : physics_world::World(groundHeight, samples) {
        const float half = 2.0f * static_cast<float>(samples - 1);
        terrain.create(samples, samples, 4.0f, -half, -half);
        for (int r = 0; r < samples; ++r)
            for (int c = 0; c < samples; ++c)
                terrain.setHeight(c, r, groundHeight);
    }

    // Stands in for the flat test ground of the physics world.
    engine::Terrain terrain;
};

} // namespace scene_world
