// Level ground at height 0 for the fuzz targets whose objects stand on the ground.
#pragma once

#include "engine/world/terrain_surface.h"

namespace engine::fuzz {

class FlatGround : public TerrainSurface {
public:
    void getHeight(Vec3& position, Vec3*, std::int32_t, std::uint8_t*) override { position.y = 0.0f; }
    void sampleSurface(TerrainSurfaceQuery& query) override { query.position.y = 0.0f; }
    Vec3 boundsMinimum() const override { return {-100, 0, -100, 1}; }
    Vec3 boundsMaximum() const override { return {100, 0, 100, 1}; }
};

} // namespace engine::fuzz
