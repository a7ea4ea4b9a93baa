// The scene's terrain as the particle constraints see the ground.
#pragma once

#include "engine/physics/terrain_surface.h"
#include "engine/scene/terrain.h"

namespace engine {

class TerrainSurfaceAdapter : public TerrainSurface {
public:
    explicit TerrainSurfaceAdapter(Terrain* t) : terrain_(t) {}

    void getHeight(Vec3& position, Vec3* outNormal, std::int32_t reserved,
                   std::uint8_t* outMaterial) override {
        if (terrain_) terrain_->getHeight(position, outNormal, reserved, outMaterial);
    }
    Vec3 boundsMinimum() const override {
        return terrain_ ? Vec3{terrain_->minimumX, -FltMax, terrain_->minimumZ, 1.0f} : ZeroPoint;
    }
    Vec3 boundsMaximum() const override {
        return terrain_ ? Vec3{terrain_->maximumX, FltMax, terrain_->maximumZ, 1.0f} : ZeroPoint;
    }

private:
    Terrain* terrain_;
};

} // namespace engine
