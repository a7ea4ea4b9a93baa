// A car's body, four tires and engine on a ground, stepped in the car's order without the
// vehicle around them: what the tire, engine and parameter tests, the benchmark and the fuzz
// target drive.
#pragma once

#include "engine/core/math/gradient_noise.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/world/terrain_surface.h"
#include "game/vehicles/car_physics_file.h"
#include "game/vehicles/qv_car_engine_model.h"
#include "game/vehicles/qv_car_tire_model.h"

#include <cmath>

namespace game::test {

// Level ground at a height, of one surface.
class FlatGround : public engine::TerrainSurface {
public:
    explicit FlatGround(float heightIn = 0.0f, std::uint8_t materialIn = 2)
        : height(heightIn), material(materialIn) {}
    void getHeight(engine::Vec3& p, engine::Vec3* normal, std::int32_t, std::uint8_t* m) override {
        p.y = height;
        if (normal) *normal = engine::Vec3{0, 1, 0, 0};
        if (m) *m = material;
    }
    void sampleSurface(engine::TerrainSurfaceQuery& q) override { q.position.y = height; }
    engine::Vec3 boundsMinimum() const override { return {-1e6f, 0, -1e6f, 1}; }
    engine::Vec3 boundsMaximum() const override { return {1e6f, 0, 1e6f, 1}; }

    float height;
    std::uint8_t material;
};

// Bumps and slopes of a few feet from the engine's noise, its surface changing by patches.
class RoughGround : public engine::TerrainSurface {
public:
    float heightAt(float x, float z) const {
        return 6.0f * engine::gradientNoise1D(x * 0.02f) +
               4.0f * engine::gradientNoise1D(z * 0.031f + 17.0f) +
               0.8f * engine::gradientNoise1D((x + z) * 0.4f + 3.0f);
    }
    void getHeight(engine::Vec3& p, engine::Vec3* normal, std::int32_t, std::uint8_t* m) override {
        const float h = heightAt(p.x, p.z);
        if (normal) {
            const float dx = heightAt(p.x + 0.5f, p.z) - heightAt(p.x - 0.5f, p.z);
            const float dz = heightAt(p.x, p.z + 0.5f) - heightAt(p.x, p.z - 0.5f);
            engine::Vec3 n{-dx, 1.0f, -dz, 0};
            engine::normalize3(n, n);
            *normal = n;
        }
        if (m) {
            // Bands of dirt, grass and rock 100 ft wide (a body gone astray reads dirt).
            const float band = std::fabs(p.x * 0.01f);
            *m = static_cast<std::uint8_t>(2 + (band < 1e6f ? static_cast<int>(band) % 3 : 0));
        }
        p.y = h;
    }
    void sampleSurface(engine::TerrainSurfaceQuery& q) override {
        q.position.y = heightAt(q.position.x, q.position.z);
    }
    engine::Vec3 boundsMinimum() const override { return {-1e6f, -20, -1e6f, 1}; }
    engine::Vec3 boundsMaximum() const override { return {1e6f, 20, 1e6f, 1}; }
};

// One surface for every entry, on every tire: a plausible dirt road.
inline CarSurfaceParameters dirtSurface() {
    CarSurfaceParameters s;
    s.c1 = 1.0f;
    s.c2 = 1.0f;
    s.c3 = 0.9f;
    s.c4 = 0.6f;
    s.a1 = 9.4f;
    s.a2 = 2400.0f;
    s.a3 = 0.4f;
    s.a4 = 2400.0f;
    s.momentScale = 1.0f;
    s.corneringStiffness = 10.0f;
    s.maxNormalLoad = 1200.0f;
    s.frictionPeak = 0.9f;
    s.frictionEndPoint = 0.25f;
    s.maxBrakingTorque = 700.0f;
    s.wheelFriction = 8.0f;
    return s;
}

// A buggy-like car whose file reads and passes every check.
inline CarPhysicsParameters sampleCar() {
    CarPhysicsParameters p;
    p.mass.cofgAI = engine::Vec3{0, 1.3f, 0, 1};
    p.mass.yawRateLimit = 3.5f;
    p.mass.handBrakeFrictionScale = 0.55f;
    for (int i = 0; i < CarTireCount; ++i) {
        CarTireParameters& t = p.tires[i];
        t.maxCompression = 0.9f;
        t.maxCompressionRate = 12.0f;
        t.maxDecompressionRate = 12.0f;
        t.tireRadius = 1.15f;
        t.tireInertia = 2.0f;
        t.gyroInertia = 2.0f;
        t.spring = 1.6f;
        t.bounceDampingRatio = 0.35f;
        t.reboundDampingRatio = 0.25f;
        t.maxSteerAngle = i < 2 ? 32.0f * DegreesToRadians : 0.0f;
        t.camberRollRatio = 0.5f;
        t.minBrakingSlip = 0.15f;
        t.maxBrakingSlip = 0.35f;
        t.surfaceCount = 9;
        for (CarSurfaceParameters& s : t.surfaces)
            s = dirtSurface();
    }
    CarEngineParameters& e = p.engine;
    e.driveTrain = 1;
    e.stock.pointCount = 8;
    e.stock.rpm = {1000, 2000, 3000, 4000, 5000, 6000, 6500, 7000};
    e.stock.hp = {15, 55, 85, 115, 140, 155, 150, 135};
    e.stock.gearCount = 5;
    e.stock.gearRatios = {3.2f, 2.1f, 1.5f, 1.15f, 0.92f};
    e.stock.finalGearRatio = 4.1f;
    e.stock.clutchScale[0] = 0.6f;
    e.stock.clutchScale[1] = 30.0f;
    e.stock.clutchScale[2] = 1.35f;
    e.stock.maxPreload = 3500.0f;
    e.transmissionLoss = 0.1f;
    e.engineInertia = 0.25f;
    e.minRPM = 1000.0f;
    e.idleThrottle = 0.08f;
    e.engineBraking = 0.51f;
    e.maxK = 1.9f;
    e.pumpTorqueScale = 0.0144f;
    e.maxPumpTorque = 220.0f;
    e.lowLoadRPM = 300.0f;
    e.lowLoadUpShiftRPM = 4800.0f;
    e.lowLoadDownShiftRPM = 2000.0f;
    e.highLoadRPM = 1500.0f;
    e.highLoadUpShiftRPM = 6600.0f;
    e.highLoadDownShiftRPM = 3400.0f;
    e.shiftTime = 0.6f;
    e.shiftUpDuration = 0.15f;
    e.shiftUpThrottle = 0.2f;
    e.shiftDownDuration = 0.12f;
    e.shiftDownThrottle = 0.5f;
    e.minTractionSlip = 0.2f;
    e.maxTractionSlip = 0.5f;
    p.aerodynamics.wings.push_back(
        CarWingParameters{-0.5f, 2.0f * DegreesToRadians, 0.35f, 0.1f, {0, 2, 0, 1}});
    p.preload.preloadTime = 0.15f;
    p.preload.minPreloadTime = 0.1f;
    p.preload.maxPreloadTime = 0.8f;
    return p;
}

class CarTestRig {
public:
    static constexpr float DefaultWeight = 1400.0f;

    // A body of the weight (in pounds) whose inertia grows with it.
    CarTestRig(engine::TerrainSurface* ground, const CarPhysicsParameters& p, float groundHeight = 0.0f,
               float weightIn = DefaultWeight)
        : weight(weightIn) {
        engine::buildMathTables();
        const float scale = weight / DefaultWeight;
        body.setMass(weight / engine::Gravity);
        body.setInertia(engine::Vec3{500 * scale, 590 * scale, 230 * scale, 1});
        body.setAngularRateLimits(engine::Vec3{12, 12, 12, 1});
        body.setMaxSpeed(300.0f);
        body.setCenterOfGravity(engine::Vec3{0, 1.5f, 0, 1});
        body.position += engine::Vec3{0, groundHeight + 0.3f, 0, 0};
        body.previousPosition = body.position;
        const float mounts[4][3] = {
            {-2.6f, 1.15f, 3.9f}, {2.6f, 1.15f, 3.9f}, {-2.6f, 1.15f, -3.6f}, {2.6f, 1.15f, -3.6f}};
        for (int i = 0; i < CarTireCount; ++i) {
            tires[i] = new QvCarTireModel();
            const bool front = i < 2;
            tires[i]->attach(ground, nullptr, &body,
                             engine::Vec3{mounts[i][0], mounts[i][1], mounts[i][2], 1},
                             front ? &frontBrake : &rearBrake, front ? &frontSteer : &rearSteer, 0);
            configureCarTire(*tires[i], p.tires[i]);
        }
        engine = new QvCarEngineModel();
        engine->bindInputs(&throttle, &clutch, &rearBrake);
        configureCarEngine(*engine, p.engine, tires);
    }
    ~CarTestRig() {
        for (QvCarTireModel* t : tires)
            t->release();
        engine->release();
    }
    CarTestRig(const CarTestRig&) = delete;
    CarTestRig& operator=(const CarTestRig&) = delete;

    // One physics sub-step: contacts, gravity, engine, front tires, the hand-over to the
    // rear, rear tires, the body's integration, then the gearbox.
    void step(float dt) {
        for (QvCarTireModel* t : tires)
            t->clearContacts();
        for (QvCarTireModel* t : tires)
            t->findGroundContact();
        body.addForce(engine::Vec3{0, -weight, 0, 0});
        engine->step(dt);
        tires[FrontLeftTire]->step(dt);
        tires[FrontRightTire]->step(dt);
        const bool frontTouch = tires[FrontLeftTire]->inContact || tires[FrontRightTire]->inContact;
        for (int r = RearLeftTire; r <= RearRightTire; ++r) {
            tires[r]->handOver = frontTouch ? 1 : 0;
            tires[r]->handOverForce =
                frontTouch ? engine::maxFloat(tires[0]->suspensionForce, tires[1]->suspensionForce) : 0.0f;
        }
        tires[RearLeftTire]->step(dt);
        tires[RearRightTire]->step(dt);
        body.integrate(dt);
        body.endSubstep();
        engine->autoShift(dt);
    }

    float weight;
    engine::PhysicsRigidBodyParticle body;
    QvCarTireModel* tires[CarTireCount] = {};
    QvCarEngineModel* engine = nullptr;
    float throttle = 0.0f;
    float clutch = 0.0f;
    float frontBrake = 0.0f;
    float rearBrake = 0.0f;
    float frontSteer = 0.0f;
    float rearSteer = 0.0f;
};

} // namespace game::test
