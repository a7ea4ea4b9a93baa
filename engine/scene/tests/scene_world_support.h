// The physics test world on the scene's own terrain: the tests of what the physics does
// inside a loaded level hand the level this ground, written flat by the terrain writer.
#pragma once

#include "engine/physics/tests/physics_world_support.h"
#include "engine/scene/terrain.h"
#include "engine/scene/terrain_file_writer.h"

#include <string>

namespace scene_world {

// A terrain's grid starts at (0, 0); the physics world is centred on the origin, so this
// one answers for points shifted by half its side.
class CentredTerrain : public engine::Terrain {
public:
    void getHeight(engine::Vec3& position, engine::Vec3* outNormal, std::int32_t reserved,
                   std::uint8_t* outMaterial) override {
        engine::Vec3 p{position.x + half, position.y, position.z + half, position.w};
        Terrain::getHeight(p, outNormal, reserved, outMaterial);
        position.y = p.y;
    }
    void sampleSurface(engine::TerrainSurfaceQuery& query) override {
        query.position.x += half;
        query.position.z += half;
        Terrain::sampleSurface(query);
        query.position.x -= half;
        query.position.z -= half;
    }
    engine::Vec3 boundsMinimum() const override { return shifted(Terrain::boundsMinimum()); }
    engine::Vec3 boundsMaximum() const override { return shifted(Terrain::boundsMaximum()); }

    float half = 0.0f;

private:
    engine::Vec3 shifted(engine::Vec3 p) const {
        p.x -= half;
        p.z -= half;
        return p;
    }
};

struct World : physics_world::World {
    // samples x samples heights 4 ft apart (16 k + 1 of them), centred on the origin.
    explicit World(float groundHeight = 0.0f, int samples = 65)
        : physics_world::World(groundHeight, samples) {
        const engine::TerrainSource flat =
            engine::terrainFromFunction(samples, samples, 4.0f, [&](float, float) { return groundHeight; });
        std::string error;
        terrain.loadFromMemory(engine::writeTerrainFile(flat, &error), 1, 0, &error);
        terrain.half = 2.0f * static_cast<float>(samples - 1);
    }

    // Stands in for the flat test ground of the physics world.
    CentredTerrain terrain;
};

} // namespace scene_world
