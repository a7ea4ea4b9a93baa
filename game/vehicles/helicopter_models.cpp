#include "game/vehicles/helicopter_models.h"

#include "engine/core/math/quaternion.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "game/vehicles/body_math.h"

#include <cmath>

namespace game {

using engine::Vec3;

// The rotor model.

HelicopterEngineModel::HelicopterEngineModel() : GameObject(true) {}
HelicopterEngineModel::~HelicopterEngineModel() = default;

void HelicopterEngineModel::setup(engine::PhysicsRigidBodyParticle* bodyIn, const float* lateralCyclicIn,
                                  const float* longitudinalCyclicIn, const float* collectiveIn,
                                  const float* pedalIn) {
    body = bodyIn;
    lateralCyclic = lateralCyclicIn;
    longitudinalCyclic = longitudinalCyclicIn;
    collective = collectiveIn;
    pedal = pedalIn;
}

void HelicopterEngineModel::setMainRotor(float maxLateralCyclicIn, float maxLongitudinalCyclicIn,
                                         float maxCollectiveIn, float liftCurveSlopeIn, float bladeChordIn,
                                         float numberOfBladesIn, float radiusIn, float angularRateIn,
                                         float inertiaIn, const Vec3& positionIn) {
    maxLateralCyclic = maxLateralCyclicIn;
    maxLongitudinalCyclic = maxLongitudinalCyclicIn;
    maxCollective = maxCollectiveIn;
    liftCurveSlope = liftCurveSlopeIn;
    bladeChord = bladeChordIn;
    numberOfBlades = numberOfBladesIn;
    radius = radiusIn;
    radiusSquared = radius * radius;
    angularRate = angularRateIn;
    inertia = inertiaIn;
    position = positionIn;
}

void HelicopterEngineModel::setTailRotor(float maxPitchIn, float liftCurveSlopeIn, float bladeChordIn,
                                         float numberOfBladesIn, float radiusIn, float gearRatioIn,
                                         float inertiaIn, const Vec3& positionIn) {
    maxTailPitch = maxPitchIn;
    tailLiftCurveSlope = liftCurveSlopeIn;
    tailBladeChord = bladeChordIn;
    tailNumberOfBlades = numberOfBladesIn;
    tailRadius = radiusIn;
    tailRadiusSquared = radiusIn * radiusIn;
    tailGearRatio = gearRatioIn;
    tailInertia = inertiaIn;
    tailPosition = positionIn;
}

void HelicopterEngineModel::setAltitudeLimits(float minAltitudeIn, float maxAltitudeIn) {
    minAltitude = minAltitudeIn;
    maxAltitude = maxAltitudeIn;
}

float HelicopterEngineModel::thrustAt(float collectivePitchIn) const {
    // rho / 6 a b c Omega^2 R^3 theta.
    return collectivePitchIn * radius * angularRate * 0.667f * radiusSquared * numberOfBlades * bladeChord *
           liftCurveSlope * angularRate * ThrustConstant;
}

void HelicopterEngineModel::step(float) {
    if (lateralCyclic) lateralAngle = maxLateralCyclic * *lateralCyclic;
    if (longitudinalCyclic) longitudinalAngle = maxLongitudinalCyclic * *longitudinalCyclic;
    if (collective) collectivePitch = maxCollective * *collective;
    if (pedal) tailPitch = maxTailPitch * *pedal;
    rotorTilt = Vec3{longitudinalAngle, 0, lateralAngle, 0};
    engine::Quaternion tilt;
    engine::quaternionFromEuler(tilt, rotorTilt);
    thrustVector = Vec3{0, thrustAt(collectivePitch), 0, 0};
    tiltedThrust = rotated(tilt, thrustVector);
    if (!body) return;
    body->addBodyForce(tiltedThrust);
    // The control moments come straight from the inputs, not from the thrust.
    const auto value = [](const float* p) { return p ? *p : 0.0f; };
    body->addTorque(Vec3{maxRotorMoment.x * value(longitudinalCyclic), maxRotorMoment.y * value(pedal),
                         maxRotorMoment.z * value(lateralCyclic), 0});
}

// The fuselage model.

HelicopterAeroModel::HelicopterAeroModel() : GameObject(true) {}
HelicopterAeroModel::~HelicopterAeroModel() = default;

void HelicopterAeroModel::setup(engine::PhysicsRigidBodyParticle* bodyIn, const float* speedIn,
                                const float* alphaIn, const float* betaIn, const float* rollCommandIn,
                                const float* pitchCommandIn, const float* yawCommandIn,
                                const Vec3* angularRateIn) {
    body = bodyIn;
    speed = speedIn;
    alpha = alphaIn;
    beta = betaIn;
    rollCommand = rollCommandIn;
    pitchCommand = pitchCommandIn;
    yawCommand = yawCommandIn;
    angularRate = angularRateIn;
}

void HelicopterAeroModel::setTurbulence(float magnitude, float timeScale, const Vec3& timeOffset,
                                        const Vec3& steadyWindIn) {
    turbulenceMagnitude = magnitude;
    turbulenceTimeScale = timeScale;
    turbulenceTimeOffset = timeOffset;
    steadyWind = steadyWindIn;
}

void HelicopterAeroModel::compute(float dt, Vec3& force, Vec3& moment) {
    const auto value = [](const float* p) { return p ? *p : 0.0f; };
    const float a = value(alpha);
    const float b = engine::clampFloat(value(beta), -MaxSideslip, MaxSideslip);
    const float roll = value(rollCommand), pitch = value(pitchCommand), yaw = value(yawCommand);
    const Vec3 w = angularRate ? *angularRate : Vec3{};
    const Vec3 v = body ? body->velocity : Vec3{};
    const float h = engine::safeSqrt(v.x * v.x + v.z * v.z);
    const float V = std::fabs(value(speed));

    // A hovering helicopter has no aerodynamics.
    aeroBlend = engine::remapClamped(h, c.lowSpeedAero, 0.0f, c.highSpeedAero, 1.0f);
    const float qS = 0.5f * airDensity * surfaceArea * V * V;
    float c2V = 0.0f, b2V = 0.0f;
    if (V > 1.0f) {
        c2V = 0.5f / V * chord;
        b2V = 0.5f / V * span;
    }
    CD = c.CD0;
    CL = c.CLalpha * a;
    Cl = c.Clbeta * b + c.Clda * roll + c.Clp * w.z * b2V;
    CM = c.CMalpha * a + c.CMde * pitch + c.CMq * w.x * c2V + c.CM0;
    if (yaw == 0.0f) {
        // The weathervane and the yaw damping come back over five seconds after the pedal.
        float factor = 1.0f;
        if (pedalReleaseTimer > 0.0f) {
            pedalReleaseTimer -= dt;
            factor = engine::remapClamped(pedalReleaseTimer, PedalReleaseTime, 0.0f, 0.0f, 1.0f);
        }
        CY = c.CYbeta * b;
        Cn = c.Cndr * yaw + (c.Cnbeta * b + c.Cnr * w.y) * factor;
    } else {
        CY = c.CYbetaPedal * b;
        pedalReleaseTimer = PedalReleaseTime;
        Cn = c.CnbetaPedal * b + c.Cndr * yaw + c.CnrPedal * w.y;
    }
    const float k = aeroBlend * qS;
    force = Vec3{k * CY, k * CL, -k * CD, 0};
    moment = Vec3{k * chord * CM, k * span * Cn, k * span * Cl, 0};
    if (pitch <= 0.0f && body) {
        // Linear in speed, fading out as the table comes in.
        const float drag = (1.0f - aeroBlend) * c.lowSpeedDrag * surfaceArea * airDensity * 0.5f;
        const Vec3 local = unrotated(body->orientation, v);
        force = Vec3{force.x - drag * local.x, force.y - drag * local.y, force.z - drag * local.z, 0};
    }
}

void HelicopterAeroModel::step(float dt) {
    Vec3 force, moment;
    compute(dt, force, moment);
    if (!body) return;
    body->addBodyForce(force);
    body->addTorque(moment);
}

} // namespace game
