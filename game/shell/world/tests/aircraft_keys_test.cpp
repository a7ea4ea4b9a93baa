// The player flies the content's aircraft with the keyboard alone, on both tracks: key events go into the
// input layer as the window would hand them over, through the race set's driving keys to the pad, the
// controller preset's buttons and the player to the aircraft. Each leaves the ground on its keys and turns
// both ways on the trigger keys, and rolls to the left on the left key.
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "engine/pc/xbox_control_interface.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "game/shell/tests/key_events.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/qv_world.h"
#include "game/vehicles/qv_vehicle.h"
#include "platform/os/random.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace game {
namespace {

constexpr float Step = 1.0f / 30.0f;

// The throttle or the collective held, and, once fast enough, the key that lifts the nose; the
// trigger keys tried on the ground or in the air.
struct Flight {
    const char* vehicle;
    SDL_Scancode rotate;
    float rotateSpeed;
    bool turnsOnTheGround;
    // Only the take-off in the stadium: its walls stand too near for more.
    bool onlyTakesOffInTheStadium;
};

// The biplane's speed for lifting the nose (ft/s).
constexpr float RotateAt = 55.0f;
// Off the ground by this much (ft): the stadium leaves the biplane little room to climb.
constexpr float Clear = 12.0f;
// The nose is held no higher than this (the sine of its climb), short of a stall.
constexpr float MaxClimbSine = 0.35f;
// Taxiing, the throttle is opened below this speed and the brake held above twice it (ft/s).
constexpr float TaxiSpeed = 10.0f;

class AircraftKeys : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        platform::seedRandom(3);
        for (const char* archive : {"Common.pak", "Valley.pak", "Arena.pak"})
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0) << archive;
        if (!test::setUpDrivingKeys(controls)) GTEST_SKIP() << "no input layer";
    }
    void TearDown() override { unload(); }
    void unload() {
        if (!world) return;
        world->detach();
        world->release();
        world = nullptr;
    }
    bool load(const char* track, const char* vehicle) {
        unload();
        world = new QvWorld();
        world->controls = &controls;
        RaceSetup setup;
        setup.track = track;
        setup.vehicle = vehicle;
        std::string error;
        const bool ok = world->load(setup, &root, nullptr, nullptr, nullptr, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    void step() {
        controls.pollConnections();
        controls.update(Step, 0);
        root.tick(Step);
    }
    static engine::Vec3 velocityOf(const QvVehicle& v) { return v.body()->velocity; }
    static float heading(const QvVehicle& v) { return std::atan2(v.forwardAxis.x, v.forwardAxis.z); }
    // The heading's change while the key is held for the time (positive: to the right). Taxiing,
    // the throttle and brake keys keep the plane rolling at a walking pace, as a player taxis: any
    // throttle held for long takes it up to flying speed.
    float turnWhileHeld(test::Keyboard& keys, SDL_Scancode key, float seconds, bool taxi = false) {
        const QvVehicle& v = *world->playerVehicle();
        if (key != SDL_SCANCODE_UNKNOWN) keys.hold(key, true);
        float turned = 0, last = heading(v);
        for (float t = 0; t < seconds; t += Step) {
            if (taxi) {
                keys.hold(SDL_SCANCODE_UP, v.speed < TaxiSpeed);
                keys.hold(SDL_SCANCODE_DOWN, v.speed > 2 * TaxiSpeed);
            }
            step();
            float d = heading(v) - last;
            if (d > engine::Pi) d -= 2 * engine::Pi;
            if (d < -engine::Pi) d += 2 * engine::Pi;
            turned += d;
            last = heading(v);
            fastestTaxi = std::max(fastestTaxi, taxi ? v.speed : 0.0f);
        }
        if (key != SDL_SCANCODE_UNKNOWN) keys.hold(key, false);
        if (taxi) {
            keys.hold(SDL_SCANCODE_UP, false);
            keys.hold(SDL_SCANCODE_DOWN, false);
        }
        return turned;
    }
    void expectTurns(test::Keyboard& keys, bool taxi = false) {
        // Rolling first: the tail wheel steers with the speed.
        if (taxi) turnWhileHeld(keys, SDL_SCANCODE_UNKNOWN, 1.5f, true);
        const float right = turnWhileHeld(keys, SDL_SCANCODE_X, 1.5f, taxi);
        turnWhileHeld(keys, SDL_SCANCODE_UNKNOWN, 2.0f, taxi);
        const float left = turnWhileHeld(keys, SDL_SCANCODE_Z, 1.5f, taxi);
        EXPECT_LT(left, -0.05f) << "Z turns to the left";
        EXPECT_GT(right, 0.05f) << "X turns to the right";
    }

    engine::test::FileSystemFixture files;
    engine::VirtualNetwork bus{true};
    engine::GameObject root{true};
    pc::XboxControlInterface controls{nullptr};
    QvWorld* world = nullptr;
    float fastestTaxi = 0.0f;
};

TEST_F(AircraftKeys, EachAircraftLeavesTheGroundOnItsKeysAndTurnsBothWaysOnTheTriggerKeys) {
    const Flight flights[] = {
        {"Biplane", SDL_SCANCODE_E, RotateAt, true, true},
        {"Helicopter", SDL_SCANCODE_UNKNOWN, 0.0f, false, false},
    };
    for (const char* track : {"Valley", "Arena"})
        for (const Flight& f : flights) {
            SCOPED_TRACE(std::string(f.vehicle) + " on " + track);
            test::Keyboard keys;
            // Each trial from the start, standing on its wheels.
            const auto start = [&]() -> const QvVehicle* {
                if (!load(track, f.vehicle)) return nullptr;
                for (int n = 0; n < 15; ++n)
                    step();
                return world->playerVehicle();
            };
            if (f.turnsOnTheGround) {
                if (!start()) continue;
                ASSERT_EQ(world->player()->getEffectivePlayerType(), QvPlayer::LocalHuman);
                // Taxiing, the tail wheel turns with the rudder, well short of flying speed.
                fastestTaxi = 0.0f;
                expectTurns(keys, true);
                EXPECT_LT(fastestTaxi, 4 * TaxiSpeed) << "the taxi ran away";
            }
            // The take-off from the start, with the length of the stadium ahead.
            if (!start()) continue;
            ASSERT_EQ(world->player()->getEffectivePlayerType(), QvPlayer::LocalHuman);
            const QvVehicle& v = *world->playerVehicle();
            const float ground = v.worldPosition.y;
            keys.hold(SDL_SCANCODE_UP, true);
            float climbed = 0, fastest = 0;
            for (int n = 0; n < 30 * 40 && climbed < Clear; ++n) {
                if (f.rotate != SDL_SCANCODE_UNKNOWN)
                    keys.hold(f.rotate, v.speed > f.rotateSpeed && v.forwardAxis.y < MaxClimbSine);
                step();
                climbed = v.worldPosition.y - ground;
                fastest = std::max(fastest, v.speed);
            }
            EXPECT_GT(climbed, Clear) << "fastest " << fastest << " ft/s";
            keys.hold(SDL_SCANCODE_UP, false);
            if (f.rotate != SDL_SCANCODE_UNKNOWN) keys.hold(f.rotate, false);
            if (f.onlyTakesOffInTheStadium && std::string(track) == "Arena") continue;
            // Left rolls it to the left: the up axis leans further to the left of the heading.
            const auto lean = [&v] { return v.upAxis.x * v.forwardAxis.z - v.upAxis.z * v.forwardAxis.x; };
            const float before = lean();
            keys.hold(SDL_SCANCODE_LEFT, true);
            for (int n = 0; n < 10; ++n)
                step();
            keys.hold(SDL_SCANCODE_LEFT, false);
            EXPECT_LT(lean() - before, -0.02f) << "Left did not roll it left";
            if (f.turnsOnTheGround) continue;
            expectTurns(keys);
            // The stick forward flies it nose first.
            keys.hold(SDL_SCANCODE_Q, true);
            for (int n = 0; n < 60; ++n)
                step();
            keys.hold(SDL_SCANCODE_Q, false);
            const float ahead = v.forwardAxis.x * velocityOf(v).x + v.forwardAxis.z * velocityOf(v).z;
            EXPECT_GT(ahead, 10.0f) << "Q flies the helicopter forward";
        }
}

} // namespace
} // namespace game
