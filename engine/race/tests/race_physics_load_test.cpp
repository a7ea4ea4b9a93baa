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
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using engine::RacePhysicsLoad;

constexpr int TenSeconds = 300;

// The game's drivers: the content's ragdoll.
RacePhysicsLoad::Options driversOptions(bool ridersOnGround = false) {
    std::ifstream in(std::string(KESTRUN_CONTENT) + "/common/riders/mrider.phy");
    RacePhysicsLoad::Options options;
    options.riderPhysics = {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    options.ridersOnGround = ridersOnGround;
    return options;
}

std::uint64_t hashAfterTenSeconds(bool ridersOnGround = false) {
    RacePhysicsLoad::Options options = driversOptions(ridersOnGround);
    RacePhysicsLoad load(options);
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
    RacePhysicsLoad load(driversOptions());
    ASSERT_TRUE(load.ready()) << load.error();
    EXPECT_EQ(load.bodyCount(), 6 + 6 * 15);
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

// Riders the load cannot make leave it unready, saying why.
TEST(RacePhysicsLoad, ARiderFileThatDoesNotFitTheFigureLeavesItUnready) {
    const struct {
        const char* file;
        const char* error;
    } cases[] = {
        {"", "cannot make a rider: its physics file is refused or has no parts"},
        {"[Physics]\nNumberOfParts = 1\nNumberOfIterations = 99\n[Part1]\nType = RigidBody\nName = Spine\n",
         "cannot make a rider: its physics file is refused or has no parts"},
        {"[Physics]\nNumberOfParts = 1\n[Part1]\nType = RigidBody\nName = Tail\n",
         "cannot make a rider: its part Tail is no joint of the figure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RacePhysicsLoad::Options options;
        options.riderPhysics = c.file;
        RacePhysicsLoad load(options);
        EXPECT_FALSE(load.ready());
        EXPECT_EQ(load.error(), c.error);
        load.step(); // steps nothing
    }
}

// Thrown off, the riders come to rest on the ground beside the circles, most of their parts
// against it in a step, while the vehicles drive on.
TEST(RacePhysicsLoad, ThrownRidersComeToLieOnTheGround) {
    RacePhysicsLoad load(driversOptions(true));
    ASSERT_TRUE(load.ready()) << load.error();
    for (int step = 0; step < 90; ++step)
        load.step();
    for (int i = 0; i < load.vehicleCount(); ++i) {
        engine::ParticleSystem& parts = *load.rider(i).particleSystem();
        for (int c = 0; c < parts.constraintCount(); ++c)
            if (parts.constraint(c)->kind == engine::ConstraintCollision)
                static_cast<engine::ParticleCollisionConstraint&>(*parts.constraint(c)).clearContacts();
    }
    load.step();
    for (int i = 0; i < load.vehicleCount(); ++i) {
        engine::PhysicsCharacter& rider = load.rider(i);
        int touching = 0;
        engine::ParticleSystem& parts = *rider.particleSystem();
        for (int c = 0; c < parts.constraintCount(); ++c)
            if (parts.constraint(c)->kind == engine::ConstraintCollision)
                touching +=
                    static_cast<engine::ParticleCollisionConstraint&>(*parts.constraint(c)).terrainContact;
        EXPECT_GE(touching, 8) << "rider " << i << " lies on the ground, most of its parts on it";
        const engine::PhysicsRigidBodyParticle& pelvis = *rider.part(0).particle;
        const engine::PhysicsRigidBodyParticle& body = *load.vehicle(i).body();
        EXPECT_LT(engine::length3(pelvis.velocity), 2.0f) << "rider " << i << " at rest";
        EXPECT_GT(std::fabs(pelvis.position.x - body.position.x) +
                      std::fabs(pelvis.position.z - body.position.z),
                  5.0f)
            << "rider " << i << " off its vehicle";
    }
}

// The same scenario, riders seated or thrown, gives bit-identical state after ten simulated
// seconds in two runs, and in a second process, whose memory lies elsewhere.
TEST(RacePhysicsLoad, TenSecondsGiveTheSameStateInTwoRunsAndTwoProcesses) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool onGround : {false, true}) {
        SCOPED_TRACE(onGround ? "riders on the ground" : "riders seated");
        const std::uint64_t first = hashAfterTenSeconds(onGround);
        EXPECT_EQ(hashAfterTenSeconds(onGround), first);
        EXPECT_EXIT(
            {
                std::fprintf(stderr, "state %s\n", hex(hashAfterTenSeconds(onGround)).c_str());
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "state " + hex(first));
    }
}

} // namespace
