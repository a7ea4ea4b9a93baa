// Ten minutes of simulated driving with random controls over rough ground: no value of the
// engine or the tires ever becomes NaN or infinite.
#include "game/vehicles/tests/car_test_rig.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace game {
namespace {

using engine::Vec3;

bool finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// The first value that is not finite, or an empty text.
std::string firstNonFinite(const QvCarTireModel& t) {
    const std::pair<const char*, float> values[] = {
        {"compression", t.compression},
        {"previousCompression", t.previousCompression},
        {"suspensionForce", t.suspensionForce},
        {"omega", t.omega},
        {"wheelAngle", t.wheelAngle},
        {"torque", t.torque},
        {"lastTorque", t.lastTorque},
        {"slipRatio", t.slipRatio},
        {"slipAngle", t.slipAngle},
        {"lateralSlip", t.lateralSlip},
        {"camber", t.camber},
        {"lateralForcePerLoad", t.lateralForcePerLoad},
        {"steerAngle", t.steerAngle},
        {"maxOmega", t.maxOmega},
    };
    for (const auto& [name, v] : values)
        if (!std::isfinite(v)) return name;
    const std::pair<const char*, const Vec3*> vectors[] = {
        {"contactPoint", &t.contactPoint},
        {"contactNormal", &t.contactNormal},
        {"terrainNormal", &t.terrainNormal},
        {"localGroundNormal", &t.localGroundNormal},
        {"lowestOffset", &t.lowestOffset},
        {"lowestPoint", &t.lowestPoint},
        {"wheelCentre", &t.wheelCentre},
        {"suspensionPoint", &t.suspensionPoint},
        {"contactVelocity", &t.contactVelocity},
        {"bodyRelativeVelocity", &t.bodyRelativeVelocity},
        {"localBodyRelativeVelocity", &t.localBodyRelativeVelocity},
        {"frameVelocity", &t.frameVelocity},
        {"force", &t.force},
        {"lastForce", &t.lastForce},
    };
    for (const auto& [name, v] : vectors)
        if (!finite(*v)) return name;
    for (const auto& row : t.contactFrame.m)
        for (float v : row)
            if (!std::isfinite(v)) return "contactFrame";
    return {};
}

std::string firstNonFinite(const QvCarEngineModel& e) {
    const std::pair<const char*, float> values[] = {
        {"rpm", e.rpm},
        {"drivetrainRPM", e.drivetrainRPM},
        {"slipRPM", e.slipRPM},
        {"netTorque", e.netTorque},
        {"brakingTorque", e.brakingTorque},
        {"pumpTorque", e.pumpTorque},
        {"torqueRatio", e.torqueRatio},
        {"driveTorque", e.driveTorque},
        {"ratio", e.ratio},
        {"inverseRatio", e.inverseRatio},
        {"shiftTimer", e.shiftTimer},
        {"shiftDelay", e.shiftDelay},
        {"soundRPM", e.soundRPM},
        {"tireTorque0", e.tireTorque[0]},
        {"tireTorque1", e.tireTorque[1]},
        {"tireTorque2", e.tireTorque[2]},
        {"tireTorque3", e.tireTorque[3]},
    };
    for (const auto& [name, v] : values)
        if (!std::isfinite(v)) return name;
    return {};
}

void driveRandomly(CarPhysicsParameters params, unsigned seed) {
    test::RoughGround ground;
    Vec3 under{0, 0, 0, 1};
    ground.getHeight(under, nullptr, 0, nullptr);
    test::CarTestRig rig(&ground, params, under.y);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const float dt = 1.0f / 115.0f;
    const int steps = 10 * 60 * 115;
    for (int i = 0; i < steps; ++i) {
        // New controls every few tenths of a second, sometimes all at once.
        if (i % 23 == 0) {
            rig.throttle = unit(random) < 0.3f ? 0.0f : unit(random);
            rig.frontBrake = rig.rearBrake =
                unit(random) < 0.8f ? 0.0f : (unit(random) < 0.5f ? 1.0f : unit(random));
            rig.frontSteer = unit(random) * 2.0f - 1.0f;
            rig.rearSteer = unit(random) < 0.9f ? 0.0f : -rig.frontSteer;
            rig.clutch = unit(random) < 0.9f ? 0.0f : 1.0f;
            const float gear = unit(random);
            if (gear < 0.05f)
                rig.engine->shiftDown();
            else if (gear < 0.1f)
                rig.engine->shiftUp();
            else if (gear < 0.12f)
                rig.engine->setReverse(unit(random) < 0.5f ? 1 : 0);
            for (QvCarTireModel* t : rig.tires)
                t->frictionScale = unit(random) < 0.9f ? 1.0f : unit(random);
        }
        rig.step(dt);
        for (int t = 0; t < CarTireCount; ++t) {
            const std::string bad = firstNonFinite(*rig.tires[t]);
            ASSERT_TRUE(bad.empty()) << "tire " << t << " " << bad << " at step " << i;
        }
        const std::string bad = firstNonFinite(*rig.engine);
        ASSERT_TRUE(bad.empty()) << "engine " << bad << " at step " << i;
        ASSERT_TRUE(finite(rig.body.position) && finite(rig.body.velocity) &&
                    finite(rig.body.angularVelocity))
            << "body at step " << i;
        ASSERT_GE(rig.engine->rpm, rig.engine->minRPM);
        ASSERT_LE(rig.engine->rpm, rig.engine->maxRPM);
        for (QvCarTireModel* t : rig.tires) {
            ASSERT_LE(t->compression, t->maxCompression);
            ASSERT_GE(t->suspensionForce, 0.0f);
        }
        // A car that rolled onto its roof is put back on its wheels, as the game would.
        if (i % 1150 == 0) {
            Vec3 up;
            engine::rotateByQuaternion(up, rig.body.orientation, engine::UnitY);
            if (up.y < 0.3f) {
                rig.body.orientation = engine::IdentityQuaternion;
                rig.body.angularVelocity = engine::ZeroPoint;
                Vec3 at = rig.body.position;
                ground.getHeight(at, nullptr, 0, nullptr);
                rig.body.position.y = at.y + 3.0f;
            }
        }
    }
}

TEST(CarModelSoundness, TenMinutesOfRandomDrivingOverBumpsStayFinite) {
    driveRandomly(test::sampleCar(), 7u);
}

TEST(CarModelSoundness, AnAllWheelDriveCarWithAbsAndTractionControlStaysFinite) {
    CarPhysicsParameters p = test::sampleCar();
    p.engine.driveTrain = 2;
    p.engine.tcsEnabled = 1;
    for (CarTireParameters& t : p.tires)
        t.absEnabled = 1;
    driveRandomly(p, 11u);
}

} // namespace
} // namespace game
