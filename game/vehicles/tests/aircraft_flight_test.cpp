// Flights on the built-in content: the valley's ground and the aircraft's own files, stepped
// as the game steps them.
#include "engine/core/data/param_file.h"
#include "game/vehicles/body_math.h"
#include "game/vehicles/tests/aircraft_test_rig.h"

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::Vec3;
using test::AircraftRig;

class AircraftFlight : public AircraftRig {
protected:
    // The start of the valley's track, facing across the valley's floor.
    VehiclePlacement onTheTrack(float above) { return placementAt(1000, 960, 1, 1, above); }
    float heightAboveGround(const QvVehicle& v) { return v.worldPosition.y - groundUnder(v.worldPosition); }
};

TEST_F(AircraftFlight, TheBiplaneTakesOffUnderFullThrottleAndClimbs) {
    QvVehicleBiplane* plane = makeBiplane(onTheTrack(1.0f));
    step(120);
    ASSERT_EQ(plane->onGround, 1) << "it stands on its wheels";
    EXPECT_EQ(plane->crashState, QvVehicle::CrashNone);
    const float start = plane->worldPosition.y;
    // Resting on its wheels it sits nose up.
    EXPECT_GT(plane->pitchAngle, 0.1f);

    plane->throttleUpInput = 1.0f;
    float liftOff = -1.0f;
    for (int s = 1; s <= 20 * 60; ++s) {
        step();
        if (liftOff < 0.0f && !plane->onGround && heightAboveGround(*plane) > 15.0f)
            liftOff = static_cast<float>(s) / 60.0f;
    }
    EXPECT_EQ(plane->crashState, QvVehicle::CrashNone);
    EXPECT_EQ(plane->throttle, 1.0f);
    ASSERT_GT(liftOff, 0.0f) << "it never left the ground";
    EXPECT_LT(liftOff, 15.0f);
    EXPECT_GT(plane->worldPosition.y - start, 150.0f);
    EXPECT_GT(heightAboveGround(*plane), 50.0f);
    EXPECT_GT(plane->body()->velocity.y, 3.0f) << "still climbing";
    EXPECT_EQ(plane->onGround, 0);
}

TEST_F(AircraftFlight, WithTheStickReleasedTheAutopilotHoldsThePitchRateNearZero) {
    // In the air high over the valley, flying level at 110 ft/s on part throttle.
    QvVehicleBiplane* plane = makeBiplane(onTheTrack(900.0f));
    // The flight leaves the valley far behind.
    plane->flags2 &= static_cast<std::uint8_t>(~engine::PhysicsObject::Flag2ResetOffEdge);
    engine::PhysicsRigidBodyParticle& body = *plane->body();
    body.velocity = game::scaled(plane->forwardAxis, 110.0f);
    plane->throttle = 0.6f;
    step(3 * 60);
    float largest = 0.0f;
    for (int s = 0; s < 60 * 60; ++s) {
        step();
        largest = engine::maxFloat(largest, std::fabs(plane->bodyRate.x));
    }
    EXPECT_EQ(plane->crashState, QvVehicle::CrashNone);
    EXPECT_LT(largest, 0.02f) << "radians a second";
    EXPECT_GT(plane->speed, 60.0f) << "flying, not falling";
}

// Let go in level flight at part throttle, the biplane flies level: at the speed that throttle
// holds its wings lift its weight with the nose level. More throttle climbs, less descends.
TEST_F(AircraftFlight, HandsOffFromLevelFlightTheBiplaneHoldsItsHeightAtPartThrottle) {
    struct Case {
        float throttle, lowest, highest; // ft gained in a minute
    };
    for (const Case& c :
         {Case{0.6f, -60.0f, 60.0f}, Case{1.0f, 100.0f, 600.0f}, Case{0.4f, -600.0f, -50.0f}}) {
        SCOPED_TRACE(c.throttle);
        QvVehicleBiplane* plane = makeBiplane(onTheTrack(900.0f));
        plane->flags2 &= static_cast<std::uint8_t>(~engine::PhysicsObject::Flag2ResetOffEdge);
        plane->body()->velocity = game::scaled(plane->forwardAxis, 110.0f);
        plane->throttle = c.throttle;
        const float start = plane->worldPosition.y;
        float bank = 0.0f;
        for (int s = 0; s < 60 * 60; ++s) {
            step();
            bank = engine::maxFloat(bank, std::fabs(plane->bankAngle));
        }
        const float gained = plane->worldPosition.y - start;
        EXPECT_EQ(plane->crashState, QvVehicle::CrashNone);
        EXPECT_GT(gained, c.lowest);
        EXPECT_LT(gained, c.highest);
        EXPECT_LT(bank, 0.05f) << "wings level";
        EXPECT_GT(plane->speed, 80.0f) << "flying, not falling";
        vehicle->release();
        vehicle = nullptr;
    }
}

// The stick held over from level flight turns the plane: it rolls to the bank limit and holds
// it there, and the autopilot pulls the nose round at the height it had, circle after circle,
// both ways; the stick released, the wings come back level.
TEST_F(AircraftFlight, AHeldRollFromLevelFlightIsALevelTurnAtTheBankLimit) {
    for (const float roll : {1.0f, -1.0f, 0.5f, -0.5f}) {
        SCOPED_TRACE(roll);
        QvVehicleBiplane* plane = makeBiplane(onTheTrack(900.0f));
        plane->flags2 &= static_cast<std::uint8_t>(~engine::PhysicsObject::Flag2ResetOffEdge);
        plane->body()->velocity = game::scaled(plane->forwardAxis, 110.0f);
        plane->throttle = 0.6f;
        step(3 * 60);
        const float limit = plane->stickBankLimit();
        const float start = plane->worldPosition.y;
        float lowest = 0.0f, highest = 0.0f, bank = 0.0f, turned = 0.0f;
        float heading = std::atan2(plane->forwardAxis.x, plane->forwardAxis.z);
        // The player's stick, as its input reader marks it.
        plane->stickLimitsBank = true;
        plane->rollCommand = roll;
        for (int s = 0; s < 60 * 60; ++s) {
            step();
            const float gained = plane->worldPosition.y - start;
            lowest = engine::minFloat(lowest, gained);
            highest = engine::maxFloat(highest, gained);
            bank = engine::maxFloat(bank, std::fabs(plane->bankAngle));
            const float now = std::atan2(plane->forwardAxis.x, plane->forwardAxis.z);
            float d = now - heading;
            if (d > engine::Pi) d -= 2 * engine::Pi;
            if (d < -engine::Pi) d += 2 * engine::Pi;
            turned += d;
            heading = now;
            if (s == 5 * 60) {
                EXPECT_GT(std::fabs(plane->bankAngle), limit - 0.2f) << "rolled to the limit";
            }
            // A positive roll is to the left, where the bank is negative.
            if (s >= 5 * 60) {
                EXPECT_LT(plane->bankAngle * roll, 0.0f) << "banked to the stick's side";
            }
        }
        EXPECT_EQ(plane->crashState, QvVehicle::CrashNone);
        EXPECT_LT(bank, limit + 0.1f) << "radians";
        // On cruise power a steady turn sinks a little.
        EXPECT_GT(lowest, -250.0f) << "ft";
        EXPECT_LT(highest, 100.0f) << "ft";
        EXPECT_GT(std::fabs(turned), 2 * engine::Pi) << "a full circle at least";
        EXPECT_GT(plane->speed, 70.0f) << "flying, not falling";
        plane->rollCommand = 0.0f;
        step(20 * 60);
        EXPECT_LT(std::fabs(plane->bankAngle), 0.3f) << "let go, the wings come level";
        EXPECT_EQ(plane->crashState, QvVehicle::CrashNone);
        vehicle->release();
        vehicle = nullptr;
    }
}

TEST_F(AircraftFlight, TheHelicopterLiftsOffHoversAndLands) {
    QvVehicleHelicopter* heli = makeHelicopter(onTheTrack(1.0f));
    step(120);
    ASSERT_TRUE(heli->inCollisionContact()) << "it stands on the ground";
    EXPECT_EQ(heli->collective, 0.0f) << "the rotor idles on the ground";
    const float ground = heli->worldPosition.y;

    // Up for three seconds, then the controller holds the height.
    heli->collectiveUpInput = 1.0f;
    step(3 * 60);
    heli->collectiveUpInput = 0.0f;
    EXPECT_FALSE(heli->inCollisionContact());
    EXPECT_GT(heli->worldPosition.y - ground, 30.0f);
    step(3 * 60);
    const float held = heli->worldPosition.y;
    EXPECT_NEAR(heli->holdAltitude, held, 10.0f);
    float lowest = held, highest = held;
    for (int s = 0; s < 60 * 60; ++s) {
        step();
        lowest = engine::minFloat(lowest, heli->worldPosition.y);
        highest = engine::maxFloat(highest, heli->worldPosition.y);
    }
    EXPECT_GT(lowest, held - 10.0f);
    EXPECT_LT(highest, held + 10.0f);
    EXPECT_LT(heli->speed, 5.0f) << "a hover";

    // Down until it stands again, unbroken.
    heli->collectiveDownInput = 1.0f;
    for (int s = 0; s < 30 * 60 && !heli->inCollisionContact(); ++s)
        step();
    // Held down a moment on the ground, as a pilot settles it, then let go.
    step(3 * 60);
    heli->collectiveDownInput = 0.0f;
    step(2 * 60);
    EXPECT_TRUE(heli->inCollisionContact());
    EXPECT_EQ(heli->crashState, QvVehicle::CrashNone);
    EXPECT_EQ(heli->collective, 0.0f);
    EXPECT_LT(heli->speed, 1.0f);
    EXPECT_LT(heli->worldPosition.y - ground, 2.0f);
}

TEST_F(AircraftFlight, TheHelicopterFliesForwardOnTheStickAndHoldsTheSpeedItWasLeftAt) {
    QvVehicleHelicopter* heli = makeHelicopter(onTheTrack(1.0f));
    step(60);
    heli->collectiveUpInput = 1.0f;
    step(4 * 60);
    heli->collectiveUpInput = 0.0f;
    step(4 * 60);
    const float height = heli->worldPosition.y;
    heli->pitchCommand = 1.0f;
    step(2 * 60);
    heli->pitchCommand = 0.0f;
    step(1);
    const float captured = heli->speedCommand;
    EXPECT_GT(captured, 10.0f) << "it was flying forward";
    step(8 * 60);
    EXPECT_EQ(heli->crashState, QvVehicle::CrashNone);
    EXPECT_NEAR(heli->groundSpeed, captured, 8.0f);
    EXPECT_GT(heli->bodyVelocity.z, 0.0f) << "nose first";
    EXPECT_NEAR(heli->worldPosition.y, height, 25.0f);
}

TEST_F(AircraftFlight, TheBiplaneStandsOnItsWheelsOnAStaticObject) {
    // A deck 20 ft above the valley's floor, 80 ft square.
    const VehiclePlacement at = onTheTrack(0.0f);
    const float top = at.position.y + 20.0f, x = at.position.x, z = at.position.z;
    auto deck = physics_world::sceneryMesh({Vec3{x - 40, top, z - 40, 1}, Vec3{x + 40, top, z - 40, 1},
                                            Vec3{x - 40, top, z + 40, 1}, Vec3{x + 40, top, z + 40, 1}},
                                           {0, 2, 1, 1, 2, 3});
    deck->addToSearchNode(zone, engine::SearchStatic, false);
    VehiclePlacement above = at;
    above.position.y = top + 0.5f;
    QvVehicleBiplane* plane = makeBiplane(above);
    step(180);
    EXPECT_EQ(plane->onGround, 1);
    EXPECT_EQ(plane->crashState, QvVehicle::CrashNone);
    // The origin under the main axle sits a little low with the nose up.
    EXPECT_NEAR(plane->worldPosition.y, top - 0.5f, 0.4f) << "on the deck, not through it";
    EXPECT_LT(plane->speed, 0.5f);
    deck->removeFromSearch();
}

// A copy of the text with the key of the section set to the value.
std::string withValue(const std::string& text, const std::string& section, const std::string& key,
                      const std::string& value) {
    std::istringstream in(text);
    std::string line, out, current;
    bool done = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[') {
            current = line.substr(1, line.find(']') - 1);
        } else if (!done && current == section && line.find('=') != std::string::npos) {
            std::string name = line.substr(0, line.find('='));
            name.erase(name.find_last_not_of(" \t") + 1);
            if (name == key) {
                done = true;
                out += key + " = " + value + "\n";
                continue;
            }
        }
        out += line + "\n";
    }
    EXPECT_TRUE(done) << "no " << key << " in [" << section << "]";
    return out;
}

struct Change {
    const char* section;
    const char* key;
    const char* value;
};

// What a physics file sets on an aircraft: the body's mass and centre of gravity, the
// wreck's settings, the first-person eye and one value of its own.
template <class Aircraft> std::vector<float> whatTheFileSets(Aircraft& a, float own) {
    const engine::PhysicsRigidBodyParticle* b = a.body();
    return {b->mass,
            b->centerOfGravity.x,
            b->centerOfGravity.y,
            b->centerOfGravity.z,
            a.maxWreckTime,
            a.wreckGravity,
            a.wreckDamping,
            a.firstPersonOffset.y,
            own};
}

// Every damage refuses the whole file: nothing of it is taken, not even the sound keys read
// before the damaged one. The sound file with one value changed is taken.
template <class Aircraft, class Own>
void expectARefusedFileChangesNothing(Aircraft& a, const char* file, Change ownDamage, Own own) {
    std::ifstream in(std::string(KESTRUN_CONTENT) + "/common/vehicles/" + file, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    const std::string good = withValue(read.str(), "Mass Properties", "Weight", "900");
    const std::vector<float> before = whatTheFileSets(a, own(a));
    for (const Change& c :
         {Change{"Mass Properties", "CofG", "nan, nan, nan"}, Change{"Mass Properties", "Weight", "nan"},
          Change{"Mass Properties", "Weight", "1e39"}, Change{"Mass Properties", "InertiaScale", "1, inf, 1"},
          Change{"Wrecks", "MaxWreckTime", "nan"}, Change{"Wrecks", "MaxWreckTime", "1e38"},
          Change{"Wrecks", "WreckGravity", "-inf"}, Change{"Wrecks", "WreckDamping", "2"}, ownDamage}) {
        SCOPED_TRACE(std::string("[") + c.section + "] " + c.key + " = " + c.value);
        engine::ParamFile damaged;
        ASSERT_EQ(damaged.loadText(withValue(good, c.section, c.key, c.value)), 1);
        a.readParameters(&damaged);
        EXPECT_EQ(whatTheFileSets(a, own(a)), before);
    }
    engine::ParamFile sound;
    ASSERT_EQ(sound.loadText(good), 1);
    a.readParameters(&sound);
    EXPECT_FLOAT_EQ(a.body()->mass, 900.0f * 0.0310559f);
}

TEST_F(AircraftFlight, ARefusedBiplaneFileChangesNothing) {
    QvVehicleBiplane* plane = makeBiplane(onTheTrack(0.0f));
    expectARefusedFileChangesNothing(*plane, "biplane.phy", Change{"Engine", "MaxPower", "nan"},
                                     [](QvVehicleBiplane& p) { return p.params.maxPower; });
}

TEST_F(AircraftFlight, ARefusedHelicopterFileChangesNothing) {
    QvVehicleHelicopter* chopper = makeHelicopter(onTheTrack(0.0f));
    expectARefusedFileChangesNothing(*chopper, "chopper.phy", Change{"Main Rotor", "Radius", "nan"},
                                     [](QvVehicleHelicopter& h) { return h.params.radius; });
}

// Every value a step writes, finite.
bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

TEST_F(AircraftFlight, NoValueBecomesNaNUnderRandomInputsOverTenMinutes) {
    std::mt19937 random(37);
    std::uniform_real_distribution<float> stick(-1.0f, 1.0f);
    std::uniform_int_distribution<int> hold(30, 240);
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "biplane" : "helicopter");
        if (vehicle) vehicle->release();
        if (node) node->release();
        vehicle = nullptr;
        node = nullptr;
        QvVehicleBiplane* plane = kind == 0 ? makeBiplane(onTheTrack(1.0f)) : nullptr;
        QvVehicleHelicopter* heli = kind == 1 ? makeHelicopter(onTheTrack(1.0f)) : nullptr;
        QvAircraft* aircraft = plane ? static_cast<QvAircraft*>(plane) : heli;
        // Ten minutes at 30 steps a second, the inputs changed every one to eight seconds.
        constexpr float Step = 1.0f / 30.0f;
        int next = 0, crashes = 0;
        for (int s = 0; s < 10 * 60 * 30; ++s) {
            if (s == next) {
                next += hold(random);
                const float a = stick(random), b = stick(random), c = stick(random), d = stick(random);
                if (plane) {
                    plane->pitchCommand = a;
                    plane->rollCommand = b;
                    plane->yawCommand = c;
                    plane->throttleUpInput = d > -0.3f ? 1.0f : 0.0f;
                    plane->throttleDownInput = d < 0.0f ? 1.0f : 0.0f;
                } else {
                    heli->pitchCommand = a;
                    heli->rollCommand = b;
                    heli->yawCommand = c;
                    heli->collectiveUpInput = d > 0.2f ? 1.0f : 0.0f;
                    heli->collectiveDownInput = d < -0.4f ? 1.0f : 0.0f;
                }
            }
            manager.tick(Step);
            if (aircraft->crashState != QvVehicle::CrashNone && s % 30 == 0) ++crashes;
            const engine::PhysicsRigidBodyParticle& b = *aircraft->body();
            ASSERT_TRUE(finite(b.position) && finite(b.velocity) && finite(b.angularVelocity) &&
                        std::isfinite(b.orientation.w))
                << "step " << s;
            ASSERT_TRUE(std::isfinite(aircraft->angleOfAttack) && std::isfinite(aircraft->sideslip) &&
                        std::isfinite(aircraft->bankAngle) && finite(aircraft->bodyVelocity))
                << "step " << s;
            if (plane) {
                ASSERT_TRUE(std::isfinite(plane->elevator) && std::isfinite(plane->pitchIntegrator) &&
                            std::isfinite(plane->aeroModel->CL) && std::isfinite(plane->aeroModel->CM) &&
                            std::isfinite(plane->engineModel->thrust) &&
                            std::isfinite(plane->engineModel->soundRpm))
                    << "step " << s;
                for (const BiplaneTireModel* t : plane->tires)
                    ASSERT_TRUE(std::isfinite(t->compression) && std::isfinite(t->normalForce) &&
                                finite(t->strutPoint) && std::isfinite(t->wheelAngle))
                        << "step " << s;
            } else {
                ASSERT_TRUE(std::isfinite(heli->collective) && std::isfinite(heli->lateralCyclic) &&
                            std::isfinite(heli->longitudinalCyclic) && std::isfinite(heli->pedal) &&
                            std::isfinite(heli->speedCommand) && std::isfinite(heli->engineLoad.value()) &&
                            std::isfinite(heli->fuselageModel->Cn) && finite(heli->rotorModel->tiltedThrust))
                    << "step " << s;
            }
        }
        // Random flying ends in wrecks now and then; each one comes back.
        EXPECT_LT(crashes, 10 * 60) << "it never recovered";
    }
}

} // namespace
} // namespace game
