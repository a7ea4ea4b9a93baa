#include "engine/race/race_physics_load.h"

#include "engine/anim/physics_character.h"
#include "engine/physics/particle_collision_constraint.h"
#include "engine/physics/physics_object.h"
#include "engine/physics/physics_rigid_body_particle.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using engine::RacePhysicsLoad;

constexpr int TenSeconds = 300;

std::uint64_t hashAfterTenSeconds() {
    RacePhysicsLoad load(RacePhysicsLoad::Options{});
    EXPECT_TRUE(load.ready()) << load.error();
    for (int i = 0; i < TenSeconds; ++i)
        load.step();
    return load.stateHash();
}

std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

TEST(RacePhysicsLoad, VehiclesDriveAndRidersStayOnThemTouchingTheGround) {
    RacePhysicsLoad load(RacePhysicsLoad::Options{});
    ASSERT_TRUE(load.ready()) << load.error();
    EXPECT_EQ(load.bodyCount(), 6 + 6 * RacePhysicsLoad::RiderParts);
    std::vector<engine::Vec3> start;
    for (int i = 0; i < load.vehicleCount(); ++i)
        start.push_back(load.vehicle(i).body()->position);
    int touching = 0;
    for (int step = 0; step < TenSeconds; ++step) {
        load.step();
        for (int i = 0; i < load.vehicleCount(); ++i) {
            engine::ParticleSystem& parts = *load.rider(i).particleSystem();
            for (int c = 0; c < parts.constraintCount(); ++c) {
                if (parts.constraint(c)->kind != engine::ConstraintCollision) continue;
                auto& contact = static_cast<engine::ParticleCollisionConstraint&>(*parts.constraint(c));
                touching += contact.terrainContact;
                contact.clearContacts();
            }
        }
    }
    for (int i = 0; i < load.vehicleCount(); ++i) {
        const engine::PhysicsRigidBodyParticle& body = *load.vehicle(i).body();
        const engine::PhysicsRigidBodyParticle& pelvis = *load.rider(i).part(0).particle;
        EXPECT_GT(body.orientation.w, 0.9f) << "vehicle " << i << " upright";
        EXPECT_GT(std::fabs(body.position.x - start[static_cast<std::size_t>(i)].x) +
                      std::fabs(body.position.z - start[static_cast<std::size_t>(i)].z),
                  10.0f)
            << "vehicle " << i << " moved";
        EXPECT_LT(engine::length3(engine::Vec3{pelvis.position.x - body.position.x,
                                               pelvis.position.y - body.position.y,
                                               pelvis.position.z - body.position.z, 1}),
                  3.0f)
            << "rider " << i << " on its vehicle";
    }
    EXPECT_GT(touching, TenSeconds) << "the riders' parts keep meeting the ground";
}

// The same scenario gives bit-identical state after ten simulated seconds in two runs, and
// in a second process, whose memory lies elsewhere.
TEST(RacePhysicsLoad, TenSecondsGiveTheSameStateInTwoRunsAndTwoProcesses) {
    const std::uint64_t first = hashAfterTenSeconds();
    EXPECT_EQ(hashAfterTenSeconds(), first);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "state %s\n", hex(hashAfterTenSeconds()).c_str());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "state " + hex(first));
}

} // namespace
