// The biplane's three flight models, stepped by the biplane once per physics sub-step: the
// whole aircraft's lift, drag, side force and moments from a stability-derivative table; the
// propeller's thrust from engine power, propeller efficiency and a ceiling, with the engine
// note and the propeller's spin; and a landing-gear wheel with a strut spring and damper
// against the terrain or a static object, side and braking friction and tail-wheel steering.
// Feet, seconds, radians. Body axes: x right (pitch), y up (yaw), z forward (roll); a body
// rate is (pitch, yaw, roll) rate. Each binds references into the vehicle's own state.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/matrix4.h"
#include "engine/core/math/vec3.h"

#include <cstdint>

namespace engine {
class PhysicsRigidBodyParticle;
class RayCollisionObject;
class SearchNode;
class TerrainSurface;
} // namespace engine

namespace game {

class QvVehicle;

// Air density at sea level, slugs per cubic foot.
inline constexpr float AirDensity = 0.0023769f;

// Turns an angle into [-pi, pi]: whole turns off toward zero, then one more when outside.
float wrapTurn(float angle);
// The angle of a body-axes velocity pair against the forward axis, signed by -side (the angle
// of attack from (y, z), the sideslip from (x, z)); 0 standing still.
float flowAngle(float side, float forward);

// The reference sizes of an aerodynamic table: feet, square feet, radians.
struct AeroGeometry {
    // A zero chord with a positive aspect ratio is span over aspect ratio.
    void setGeometry(float chordIn, float spanIn, float surfaceAreaIn, float aspectRatioIn,
                     float defaultAngleOfAttackIn);

    float chord = 0, span = 0, surfaceArea = 0, aspectRatio = 0, defaultAngleOfAttack = 0;
};

// The coefficient set of the aero model, in the order of its file keys.
struct BiplaneAeroCoefficients {
    float CLRoundOff = 0, CLDropOff = 0, CLScale = 0, CLAngleScale = 0, CLq = 0, CLde = 0;
    float CD0 = 0, CD1 = 0, CDde = 0;
    float CYbeta = 0, CYda = 0, CYdr = 0, CYp = 0, CYr = 0;
    float Clbeta = 0, Clp = 0, Clr = 0, Clda = 0, Cldr = 0;
    float CM0 = 0, CMalpha = 0, CMq = 0, CMde = 0, CMstall = 0;
    float Cnbeta = 0, Cnp = 0, Cnr = 0, Cndr = 0, Cnda = 0;
};

class BiplaneAeroModel : public engine::GameObject, public AeroGeometry {
public:
    // The yaw-stability terms act at least as at 90 mph while airborne.
    static constexpr float MinYawSpeed = 131.9994f;

    BiplaneAeroModel();
    ~BiplaneAeroModel() override;

    void setup(engine::PhysicsRigidBodyParticle* bodyIn, const float* speedIn, const float* alphaIn,
               const float* betaIn, const float* elevatorIn, const float* aileronIn, const float* rudderIn,
               const engine::Vec3* angularRateIn);
    // Coefficients, forces and moments onto the body.
    void step(float dt);
    // The coefficients and the body-axes force and moment of the bound state, without the body.
    void compute(engine::Vec3& force, engine::Vec3& moment);

    std::int32_t groundMode = 0;
    float airDensity = AirDensity;
    float cmBreakAngleOfAttack = 0;
    BiplaneAeroCoefficients c;

    engine::PhysicsRigidBodyParticle* body = nullptr;
    const float* speed = nullptr;
    const float* alpha = nullptr;
    const float* beta = nullptr;
    const float* elevator = nullptr;
    const float* aileron = nullptr;
    const float* rudder = nullptr;
    const engine::Vec3* angularRate = nullptr;

    float CL = 0, CD = 0, CY = 0, Cl = 0, CM = 0;
};

class BiplaneEngineModel : public engine::GameObject {
public:
    static constexpr float PropellerSpinRpm = 217.2486f;
    static constexpr float IdleRpm = 500.0f;
    static constexpr float MaxRpm = 2500.0f;

    BiplaneEngineModel();
    ~BiplaneEngineModel() override;

    void setup(engine::PhysicsRigidBodyParticle* bodyIn, const float* throttleIn, const float* climbSineIn);
    void step(float dt);
    // Thrust at a speed and an altitude for the bound throttle, in pounds.
    float thrustAt(float speedIn, float altitude) const;

    engine::PhysicsRigidBodyParticle* body = nullptr;
    const float* throttle = nullptr;
    const float* climbSine = nullptr;

    float minPropEfficiency = 0.01f;
    float minPropEfficiencySpeed = 58.6664f;
    float propellerAngle = 0.0f;
    float maxPower = 200.0f;
    float ceilingBaseAltitude = 0.0f;
    float maxAltitude = 0.0f;
    float power = 0.0f;
    float rpm = 0.0f;
    float idleRpm = IdleRpm;
    float maxRpm = MaxRpm;
    float thrust = 0.0f;
    float soundRpm = 0.0f;
    float noiseTime = 0.0f;
};

class BiplaneTireModel : public engine::GameObject {
public:
    BiplaneTireModel();
    ~BiplaneTireModel() override;

    // The body is the vehicle's. With createProbe a ray object of one segment follows the
    // wheel, so that static objects under it can hold it up.
    void setup(engine::TerrainSurface* terrainIn, QvVehicle* vehicleIn, const float* brakeInputIn,
               const float* steerInputIn, int createProbe);
    // For tests and tools: the body without a vehicle; the vehicle matrix is then the body's.
    void setBody(engine::PhysicsRigidBodyParticle* bodyIn) { body = bodyIn; }
    void setWheel(float tireRadiusIn, float sideForceIn, float brakeFrictionIn, float maxBrakingForceIn,
                  float steeringMomentIn);
    // The spring in body weights per foot (the body's mass must be set), the dampings as
    // ratios of the critical damping.
    void setStrut(float strutCompressionIn, float maxDecompressionRateIn, float springCoefficient,
                  float bounceDampingRatio, float reboundDampingRatio);
    void buildProbe();
    // The probe looks for static objects under the wheel in the node's collision.
    void setSearchNode(engine::SearchNode* node);

    void clearContact();
    // An object under the probe: the ground point and normal of this sub-step.
    void setObjectContact(const engine::Vec3& point, const engine::Vec3& normal);
    // Moves the probe with the wheel and takes the nearest object it meets as the ground;
    // 1 when it met one.
    int findObjectContact();
    void probeTerrain(float dt);
    void strutStep(float dt);
    void frictionStep(float dt);
    void step(float dt);

    // The model-to-world matrix the wheel works in: the vehicle's, else the body's.
    engine::Matrix4 vehicleMatrix() const;
    float forwardSpeed() const;

    engine::TerrainSurface* terrain = nullptr;
    QvVehicle* vehicle = nullptr;
    engine::PhysicsRigidBodyParticle* body = nullptr;
    const float* brakeInput = nullptr;
    const float* steerInput = nullptr;
    engine::RayCollisionObject* probe = nullptr; // a child
    engine::SearchNode* searchNode = nullptr;

    float strutCompression = 1.0f;
    float maxDecompressionRate = 1.0f;
    float springRate = 0.0f;
    float bounceDamping = 0.0f;
    float reboundDamping = 0.0f;

    float tireRadius = 1.0f;
    float invTireRadius = 1.0f;
    float sideForce = 1.0f;
    float brakeFriction = 1.0f;
    float maxBrakingForce = 1.0f;
    float steeringMoment = 0.0f;

    engine::Vec3 bodyTireCenter{0, 0, 0, 1};

    std::int32_t terrainContact = 0;
    std::int32_t objectContact = 0;
    std::int32_t touching = 0;
    float compression = 0.0f;
    float lastCompression = 0.0f;
    float normalForce = 0.0f;
    engine::Vec3 contactOffset{0, 0, 0, 0};
    engine::Vec3 contactPointBody{0, 0, 0, 1};
    engine::Vec3 contactPointWorld{0, 0, 0, 1};
    engine::Vec3 groundPoint{0, 0, 0, 1};
    engine::Vec3 groundNormal{0, 1, 0, 0};
    engine::Vec3 lastNormal{0, 1, 0, 0};
    std::uint8_t material = 0;
    engine::Vec3 strutPoint{0, 0, 0, 1};
    engine::Vec3 contactVelocity{0, 0, 0, 0};
    engine::Matrix4 contactFrame = engine::IdentityMatrix4;
    engine::Vec3 frameVelocity{0, 0, 0, 0};
    engine::Vec3 frameForce{0, 0, 0, 0};
    float wheelAngle = 0.0f;
    float wheelSpin = 0.0f;
};

} // namespace game
