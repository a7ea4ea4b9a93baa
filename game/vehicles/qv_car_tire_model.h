// One wheel of a four-wheel vehicle: finds where it touches the terrain or a collision
// object, pushes the body with its spring and damper, spins under drive, brake and road
// torques, and turns its slip into tire forces through a per-surface friction curve.
// Feet, seconds and radians; "local" is the body's frame (+x right, +y up, +z forward).
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/matrix4.h"
#include "engine/core/math/vec3.h"

#include <cstdint>

namespace engine {
class CollisionModel;
class CollisionObject;
class PhysicsAnimatedBody;
class PhysicsRigidBodyParticle;
class RayCollisionObject;
class TerrainSurface;
} // namespace engine

namespace game {

class QvVehicle;

// One surface's friction curve, stiffness, braking and rolling resistance; the tire keeps
// the reciprocals of A2 and A4.
struct QvTireSurface {
    float c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    float a0 = 0, a1 = 0, inverseA2 = 0;
    float a3 = 0, inverseA4 = 0;
    float momentScale = 0;
    float corneringStiffness = 0;
    float maxNormalLoad = 0;
    float frictionPeak = 0;
    float frictionEndPoint = 0;
    float maxBrakingTorque = 0;
    float wheelFriction = 0;
};

class QvCarTireModel : public engine::GameObject {
public:
    static constexpr int SurfaceCount = 16;
    // The wheel speed limit until the engine sets one from its gear.
    static constexpr float DefaultMaxOmega = 293.332f;

    QvCarTireModel();
    ~QvCarTireModel() override;

    // The bindings are not owned. The mount point is in the model's frame. withTrigger also
    // makes a ray of collision type "TRIGGER" from the mount down by the radius.
    void attach(engine::TerrainSurface* terrainIn, QvVehicle* carIn, engine::PhysicsRigidBodyParticle* bodyIn,
                const engine::Vec3& mountPointIn, const float* brakeInputIn, const float* steerInputIn,
                int withTrigger);

    // The spring is in body weights per foot: the body's mass must be set before.
    void setSuspension(float maxCompressionIn, float maxCompressionRateIn, float maxDecompressionRateIn,
                       float spring, float bounceRatio, float reboundRatio);
    void setWheel(float radiusIn, float widthIn, float inertia, float gyroInertiaIn);
    void setMaxSteerAngle(float radians) { maxSteerAngle = radians; }
    void setMaxTireScale(float scale) { maxTireScale = scale; }
    void setCamberRollRatio(float ratio) { camberRollRatio = ratio; }
    void setMaxSpinRate(float rate) { maxSpinRate = rate; }
    void setABS(int enabled, float minSlip, float maxSlip);
    // Indices outside 0 to 15 are ignored; A2 and A4 are kept as reciprocals (0 for 0).
    void setSurface(int index, float c1, float c2, float c3, float c4, float a0, float a1, float a2, float a3,
                    float a4, float momentScale, float corneringStiffness, float maxNormalLoad,
                    float frictionPeak, float frictionEndPoint);
    void setSurfaceBraking(int index, float maxBrakingTorque, float wheelFriction);
    const QvTireSurface& surfaceEntry(int index) const;

    void reset();

    // The physics step, in this order: clearContacts, addObjectContact (any number),
    // findGroundContact, then step.
    void clearContacts();
    void addObjectContact(const engine::Vec3& point, const engine::Vec3& normal,
                          engine::CollisionModel* model, engine::PhysicsAnimatedBody* body,
                          engine::CollisionObject* record);
    void findGroundContact();
    void step(float dt);
    void updateSuspension(float dt);
    void applyBrakeTorque(float dt);
    void updateTireForces(float dt);
    void addDriveTorque(float t) { torque += t; }

    // The parts of the force step, open to the car and to tests.
    void computeContactVelocity();
    void buildContactFrame();
    void integrateWheel(float dt);
    void computeTireForce();

    // World position of a point in the model's frame.
    engine::Vec3 worldPoint(const engine::Vec3& local) const;

    // Bindings.
    engine::TerrainSurface* terrain = nullptr;
    QvVehicle* car = nullptr;
    engine::PhysicsRigidBodyParticle* body = nullptr;
    const float* brakeInput = nullptr;
    const float* steerInput = nullptr;
    engine::Vec3 mountPoint{0, 0, 0, 1};
    engine::RayCollisionObject* triggerRay = nullptr; // a child, with withTrigger only

    // Suspension.
    float maxCompression = 1.0f;
    float maxCompressionRate = 1.0f;
    float maxDecompressionRate = 1.0f;
    float springStiffness = 0.0f;
    float bounceDamping = 0.0f;
    float reboundDamping = 0.0f;

    // Wheel.
    float radius = 1.0f;
    float radiusSquared = 1.0f;
    float inverseRadius = 1.0f;
    float width = 0.0f;
    float inverseInertia = 1.0f;
    float gyroInertia = 1.0f;
    float maxSteerAngle = 0.0f;
    float maxSpinRate = engine::FltMax;
    float maxTireScale = 0.0f;
    float camberRollRatio = 0.0f;
    int absEnabled = 0;
    float minBrakingSlip = 0.0f;
    float maxBrakingSlip = 0.0f;
    QvTireSurface surfaces[SurfaceCount];

    // Contact.
    int terrainContact = 0;
    int objectContact = 0;
    int preferTerrain = 1;
    int inContact = 0;
    int frontOnlyNoTorque = 0;
    int iterations = 0;
    engine::Vec3 contactPoint{0, 0, 0, 1};
    engine::Vec3 contactNormal{0, 1, 0, 0};
    engine::Vec3 terrainPoint{0, 0, 0, 1};
    engine::Vec3 terrainNormal{0, 1, 0, 0};
    engine::Vec3 localGroundNormal{0, 1, 0, 0};
    std::uint8_t surface = 0;
    engine::CollisionModel* touchedModel = nullptr;
    engine::PhysicsAnimatedBody* touchedBody = nullptr;
    engine::CollisionObject* contactRecord = nullptr;

    // Lowest point of the wheel: offset from the centre (local), world position; the
    // world wheel centre and the point where the suspension meets the ground.
    engine::Vec3 lowestOffset{0, -1, 0, 1};
    engine::Vec3 lowestPoint{0, 0, 0, 1};
    engine::Vec3 wheelCentre{0, 0, 0, 1};
    engine::Vec3 suspensionPoint{0, 0, 0, 1};
    float compression = 0.0f;
    float previousCompression = 0.0f;
    float suspensionForce = 0.0f;

    // Velocities: the wheel point's relative to the touched object; the body's relative to
    // it (world and local).
    engine::Vec3 contactVelocity{0, 0, 0, 0};
    engine::Vec3 bodyRelativeVelocity{0, 0, 0, 0};
    engine::Vec3 localBodyRelativeVelocity{0, 0, 0, 0};

    // Rows: lateral, the contact normal, the steered heading.
    engine::Matrix4 contactFrame = engine::IdentityMatrix4;
    engine::Vec3 frameVelocity{0, 0, 0, 0};
    engine::Vec3 previousFrameVelocity{0, 0, 0, 0};

    // Spin.
    float omega = 0.0f;
    float maxOmega = DefaultMaxOmega;
    float wheelAngle = 0.0f;
    float torque = 0.0f;
    float lastTorque = 0.0f;

    // Slip.
    float slipRatio = 0.0f;
    float slipAngle = 0.0f;
    float lateralSlip = 0.0f; // a tangent
    float camber = 0.0f;
    int lowSpeedDamping = 0;
    int sliding = 0;
    int slippingSideways = 0;
    int locked = 0;

    // Contact-frame force (x lateral, z longitudinal) of this step and of the last.
    engine::Vec3 force{0, 0, 0, 0};
    engine::Vec3 lastForce{0, 0, 0, 0};
    float lateralForcePerLoad = 0.0f;

    // Handed over from the front tires to a rear tire in the air.
    int handOver = 0;
    float handOverForce = 0.0f;
    engine::CollisionModel* handOverModel = nullptr;
    engine::PhysicsAnimatedBody* handOverBody = nullptr;

    float frictionScale = 1.0f;
    float steerAngle = 0.0f;
};

// The engine's approximation of the arc tangent.
float fastAtan(float x);

} // namespace game
