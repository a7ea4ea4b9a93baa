// The helicopter's two flight models, stepped by the helicopter once per physics sub-step:
// the rotor model, which turns the flight controller's lateral and longitudinal cyclic,
// collective and pedal into a tilted hover thrust and three control moments, and the
// fuselage model, whose lift, drag, side force and moments from a derivative table fade in
// with horizontal speed, with a yaw law of its own while the pedal is pressed and a drag at
// low speed. Feet, seconds, radians; body axes x right, y up, z forward.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"
#include "game/vehicles/biplane_models.h"

#include <cstdint>

namespace engine {
class PhysicsRigidBodyParticle;
}

namespace game {

class HelicopterEngineModel : public engine::GameObject {
public:
    // Air density over four.
    static constexpr float ThrustConstant = 0.000594225f;

    HelicopterEngineModel();
    ~HelicopterEngineModel() override;

    // Each input may be null: its angle then stays as it was.
    void setup(engine::PhysicsRigidBodyParticle* bodyIn, const float* lateralCyclicIn,
               const float* longitudinalCyclicIn, const float* collectiveIn, const float* pedalIn);
    void setMainRotor(float maxLateralCyclicIn, float maxLongitudinalCyclicIn, float maxCollectiveIn,
                      float liftCurveSlopeIn, float bladeChordIn, float numberOfBladesIn, float radiusIn,
                      float angularRateIn, float inertiaIn, const engine::Vec3& positionIn);
    void setTailRotor(float maxPitchIn, float liftCurveSlopeIn, float bladeChordIn, float numberOfBladesIn,
                      float radiusIn, float gearRatioIn, float inertiaIn, const engine::Vec3& positionIn);
    void setAltitudeLimits(float minAltitudeIn, float maxAltitudeIn);
    // The hover thrust of untwisted blades without inflow at a collective pitch angle.
    float thrustAt(float collectivePitchIn) const;
    void step(float dt);

    engine::PhysicsRigidBodyParticle* body = nullptr;
    const float* lateralCyclic = nullptr;
    const float* longitudinalCyclic = nullptr;
    const float* collective = nullptr;
    const float* pedal = nullptr;

    float minAltitude = 0, maxAltitude = 0;
    float maxLateralCyclic = 0, maxLongitudinalCyclic = 0, maxCollective = 0;
    float liftCurveSlope = 0, bladeChord = 0, numberOfBlades = 0, radius = 0, radiusSquared = 0;
    float angularRate = 0, inertia = 0;
    engine::Vec3 position{0, 0, 0, 1};
    float maxTailPitch = 0, tailLiftCurveSlope = 0, tailBladeChord = 0, tailNumberOfBlades = 0;
    float tailRadius = 0, tailRadiusSquared = 0, tailGearRatio = 0, tailInertia = 0;
    engine::Vec3 tailPosition{0, 0, 0, 1};
    // Per unit longitudinal cyclic, pedal and lateral cyclic.
    engine::Vec3 maxRotorMoment{0, 0, 0, 0};

    float lateralAngle = 0, longitudinalAngle = 0;
    float collectivePitch = 0, tailPitch = 0;
    engine::Vec3 rotorTilt{0, 0, 0, 0};
    engine::Vec3 thrustVector{0, 0, 0, 0};
    engine::Vec3 tiltedThrust{0, 0, 0, 0};
};

struct HelicopterAeroCoefficients {
    float CLRoundOff = 0, CLDropOff = 0, CLScale = 0, CLAngleScale = 0, CLalpha = 0, CLq = 0;
    float CD0 = 0, CD1 = 0;
    float CYbeta = 0, CYp = 0, CYr = 0;
    float Clbeta = 0, Clp = 0, Clr = 0, Clda = 0;
    float CM0 = 0, CMalpha = 0, CMq = 0, CMde = 0;
    float Cnbeta = 0, Cnp = 0, Cnr = 0, Cndr = 0;
    float CYbetaPedal = 0, CnbetaPedal = 0, CnrPedal = 0;
    float lowSpeedDrag = 0;
    float dragHighSpeed = 0; // ft/s
    float highSpeedDrag = 0;
    float lowSpeedAero = 0;  // ft/s
    float highSpeedAero = 0; // ft/s
};

class HelicopterAeroModel : public engine::GameObject, public AeroGeometry {
public:
    static constexpr float MaxSideslip = 0.26179937f;
    static constexpr float PedalReleaseTime = 5.0f;

    HelicopterAeroModel();
    ~HelicopterAeroModel() override;

    // speed is the length of the body velocity; the commands are the pilot's, before the
    // flight controller.
    void setup(engine::PhysicsRigidBodyParticle* bodyIn, const float* speedIn, const float* alphaIn,
               const float* betaIn, const float* rollCommandIn, const float* pitchCommandIn,
               const float* yawCommandIn, const engine::Vec3* angularRateIn);
    void setTurbulence(float magnitude, float timeScale, const engine::Vec3& timeOffset,
                       const engine::Vec3& steadyWindIn);
    // The body-axes force and moment of the bound state (the pedal timer moves on).
    void compute(float dt, engine::Vec3& force, engine::Vec3& moment);
    void step(float dt);

    engine::PhysicsRigidBodyParticle* body = nullptr;
    const float* speed = nullptr;
    const float* alpha = nullptr;
    const float* beta = nullptr;
    const float* rollCommand = nullptr;
    const float* pitchCommand = nullptr;
    const float* yawCommand = nullptr;
    const engine::Vec3* angularRate = nullptr;

    float airDensity = AirDensity;
    HelicopterAeroCoefficients c;
    float turbulenceMagnitude = 0, turbulenceTimeScale = 0;
    engine::Vec3 turbulenceTimeOffset{0, 0, 0, 0};
    engine::Vec3 steadyWind{0, 0, 0, 0};
    float pedalReleaseTimer = 0.0f;

    float aeroBlend = 0, CL = 0, CD = 0, CY = 0, Cl = 0, CM = 0, Cn = 0;
};

} // namespace game
