// The biplane's three models on a bare body over a ground, stepped in the biplane's order
// without the vehicle around them, and the helicopter's two: what the model tests and the
// fuzz targets drive.
#pragma once

#include "engine/core/math/quaternion.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/world/terrain_surface.h"
#include "game/vehicles/aircraft_physics_file.h"
#include "game/vehicles/biplane_models.h"
#include "game/vehicles/body_math.h"
#include "game/vehicles/helicopter_models.h"

#include <cmath>

namespace game::test {

class BiplaneModelRig {
public:
    BiplaneModelRig(engine::TerrainSurface* ground, const BiplanePhysicsParameters& p,
                    float weightIn = 1800.0f)
        : weight(weightIn) {
        engine::buildMathTables();
        body.setMass(weight / 32.2f);
        body.setInertia(engine::Vec3{2300, 3000, 4000, 1});
        body.setAngularRateLimits(engine::Vec3{12, 12, 12, 1});
        body.setMaxSpeed(300.0f);
        engine.setup(&body, &throttle, &climbSine);
        aero.setup(&body, &forwardSpeed, &alpha, &beta, &elevator, &aileron, &rudder, &rate);
        const BiplaneModelValues& m = p.models[0];
        engine.maxPower = p.maxPower;
        engine.maxAltitude = p.maxAltitude;
        engine.minPropEfficiency = p.minPropEfficiency;
        engine.minPropEfficiencySpeed = p.minPropEfficiencySpeed;
        aero.setGeometry(m.chord, m.span, m.surfaceArea, m.aspectRatio, m.defaultAngleOfAttack);
        aero.c = p.coefficients;
        aero.cmBreakAngleOfAttack = p.cmBreakAngleOfAttack;
        for (int i = 0; i < BiplaneTireCount; ++i) {
            BiplaneTireModel& t = tires[i];
            const bool rear = i == BiplaneRearTire;
            t.setup(ground, nullptr, rear ? nullptr : &brake, rear ? &steer : nullptr, 0);
            t.setBody(&body);
            const BiplaneTireParameters& s = p.tires[i];
            t.bodyTireCenter = m.bodyTireCenter[i];
            t.setStrut(s.strutCompression, s.maxDecompressionRate, s.springCoefficient, s.bounceDampingRatio,
                       s.reboundDampingRatio);
            t.setWheel(m.tireRadius[i], s.sideForce, s.brakeFriction, s.maxBrakingForce,
                       rear ? s.steeringMoment : 0);
            t.buildProbe();
        }
    }

    // The flight state as the biplane derives it.
    void updateState() {
        const engine::Vec3 local = unrotated(body.orientation, body.velocity);
        forwardSpeed = local.z;
        alpha = flowAngle(local.y, local.z);
        beta = flowAngle(local.x, local.z);
        rate = body.angularVelocity;
        climbSine = rotated(body.orientation, engine::UnitZ).y;
    }
    // One sub-step in the biplane's order.
    void step(float dt) {
        updateState();
        for (BiplaneTireModel& t : tires)
            t.clearContact();
        body.addForce(engine::Vec3{0, -weight, 0, 0});
        engine.step(dt);
        aero.step(dt);
        for (BiplaneTireModel& t : tires)
            t.probeTerrain(dt);
        for (BiplaneTireModel& t : tires)
            t.step(dt);
        body.integrate(dt);
        body.endSubstep();
    }

    float weight;
    engine::PhysicsRigidBodyParticle body;
    BiplaneEngineModel engine;
    BiplaneAeroModel aero;
    BiplaneTireModel tires[BiplaneTireCount];
    float throttle = 0, brake = 0, steer = 0, elevator = 0, aileron = 0, rudder = 0;
    float forwardSpeed = 0, alpha = 0, beta = 0, climbSine = 0;
    engine::Vec3 rate;
};

class HelicopterModelRig {
public:
    HelicopterModelRig(const HelicopterPhysicsParameters& p, float weightIn = 3000.0f) : weight(weightIn) {
        engine::buildMathTables();
        body.setMass(weight / 32.2f);
        body.setInertia(engine::Vec3{7600, 7500, 1100, 1});
        body.setAngularRateLimits(engine::Vec3{12, 12, 12, 1});
        body.setMaxSpeed(300.0f);
        rotor.setup(&body, &lateralCyclic, &longitudinalCyclic, &collective, &pedal);
        rotor.setMainRotor(p.maxLateralCyclicPitchAngle, p.maxLongitudinalCyclicPitchAngle,
                           p.maxCollectivePitchAngle, p.liftCurveSlope, p.bladeChord, p.numberOfBlades,
                           p.radius, p.angularRate, p.inertia, p.position);
        rotor.maxRotorMoment = p.maxRotorMoment;
        fuselage.setup(&body, &speed, &alpha, &beta, &rollCommand, &pitchCommand, &yawCommand, &rate);
        fuselage.setGeometry(p.chord, p.span, p.surfaceArea, p.aspectRatio, p.defaultAngleOfAttack);
        fuselage.c = p.coefficients;
    }
    void step(float dt) {
        const engine::Vec3 local = unrotated(body.orientation, body.velocity);
        speed = engine::length3(body.velocity);
        alpha = flowAngle(local.y, local.z);
        beta = flowAngle(local.x, local.z);
        rate = body.angularVelocity;
        body.addForce(engine::Vec3{0, -weight, 0, 0});
        rotor.step(dt);
        fuselage.step(dt);
        body.integrate(dt);
        body.endSubstep();
    }

    float weight;
    engine::PhysicsRigidBodyParticle body;
    HelicopterEngineModel rotor;
    HelicopterAeroModel fuselage;
    float lateralCyclic = 0, longitudinalCyclic = 0, collective = 0, pedal = 0;
    float rollCommand = 0, pitchCommand = 0, yawCommand = 0;
    float speed = 0, alpha = 0, beta = 0;
    engine::Vec3 rate;
};

} // namespace game::test
