// A ground that may be absent, as the particle constraints see it: with no surface the
// heights are left alone and the ground box is empty.
#pragma once

#include "engine/world/terrain_surface.h"

namespace engine {

class TerrainSurfaceAdapter : public TerrainSurface {
public:
    explicit TerrainSurfaceAdapter(TerrainSurface* t) : terrain_(t) {}

    void getHeight(Vec3& position, Vec3* outNormal, std::int32_t reserved,
                   std::uint8_t* outMaterial) override {
        if (terrain_) terrain_->getHeight(position, outNormal, reserved, outMaterial);
    }
    void sampleSurface(TerrainSurfaceQuery& query) override {
        if (terrain_) terrain_->sampleSurface(query);
    }
    Vec3 boundsMinimum() const override { return terrain_ ? terrain_->boundsMinimum() : ZeroPoint; }
    Vec3 boundsMaximum() const override { return terrain_ ? terrain_->boundsMaximum() : ZeroPoint; }

private:
    TerrainSurface* terrain_;
};

} // namespace engine
