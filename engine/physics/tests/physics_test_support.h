// Small fixtures shared by the particle physics tests.
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/physics/particle_system.h"
#include "engine/physics/physics_particle.h"
#include "engine/world/terrain_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace physics_test {

inline constexpr float Gravity = 32.2f;

inline void expectNear(const engine::Vec3& actual, const engine::Vec3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline bool isFinite(const engine::Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// The plane y = slopeX x + slopeZ z + height over a square ground box.
class PlaneTerrain : public engine::TerrainSurface {
public:
    PlaneTerrain(float height, float slopeX = 0.0f, float slopeZ = 0.0f, float halfSize = 1000.0f)
        : height_(height), slopeX_(slopeX), slopeZ_(slopeZ), halfSize_(halfSize) {}

    void getHeight(engine::Vec3& position, engine::Vec3* outNormal, std::int32_t,
                   std::uint8_t* outMaterial) override {
        ++queries;
        position.y = height_ + slopeX_ * position.x + slopeZ_ * position.z;
        if (outNormal) {
            engine::Vec3 n{-slopeX_, 1.0f, -slopeZ_, 1.0f};
            engine::normalize3(n, n);
            *outNormal = n;
        }
        if (outMaterial) *outMaterial = 3;
    }
    void sampleSurface(engine::TerrainSurfaceQuery& query) override {
        std::uint8_t material = 0;
        getHeight(query.position, &query.normal, 0, &material);
        query.materialWord = material * 0x01010101;
    }
    engine::Vec3 boundsMinimum() const override { return {-halfSize_, -1000.0f, -halfSize_, 1.0f}; }
    engine::Vec3 boundsMaximum() const override { return {halfSize_, 1000.0f, halfSize_, 1.0f}; }

    int queries = 0;

private:
    float height_, slopeX_, slopeZ_, halfSize_;
};

// Pulls every particle of a system down with 32.2 ft/s^2, as the ragdoll's own force does.
class GravityListener : public engine::ForceListener {
public:
    explicit GravityListener(engine::ParticleSystem& system) : system_(system) {}
    void applyForces(float) override {
        for (int i = 0; i < system_.particleCount(); ++i) {
            engine::PhysicsParticle* p = system_.particle(i);
            p->force.y -= p->mass * Gravity;
        }
    }

private:
    engine::ParticleSystem& system_;
};

// A terrain grid file of cells by cells 8-foot cells over heights taken at the cell corners.
inline std::vector<std::uint8_t> heightGridFile(int cells, float (*height)(float x, float z)) {
    std::vector<float> heights;
    for (int z = 0; z <= cells; ++z) {
        for (int x = 0; x <= cells; ++x)
            heights.push_back(height(8.0f * static_cast<float>(x), 8.0f * static_cast<float>(z)));
    }
    return engine::writeTerrainGrid(
        engine::buildTerrainGridFromHeights(heights, cells + 1, cells + 1, 8.0f, 8, cells, cells));
}

inline engine::ParticleSystem makeSystem() {
    return engine::ParticleSystem(nullptr, 4, 2, 4, 2, 4, 2, 4, 2);
}

} // namespace physics_test
