// The bridge between a rigid body of the particle system and the collision shapes of the
// world: once per game step a model gathers the body's contacts with the terrain and with
// collision objects, and in every sub-step it turns them into penalty springs, friction,
// restitution impulses and contact damping on the body.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"

#include <cstdint>
#include <vector>

namespace engine {

class CollisionModel;
class CollisionObject;
class CollisionQuery;
class DynamicRayCollisionObject;
class PhysicsAnimatedBody;
class PhysicsRigidBodyParticle;
class RayCollisionObject;
class SearchNode;
class SphereCollisionObject;
class TerrainSurface;
class VelmiranObject;

// Gravity in ft/s^2: weights in pounds over it give slugs.
inline constexpr float Gravity = 32.2f;
// Contacts closing faster than this (ft/s) take the impulse instead of the spring.
inline constexpr float ImpulseApproachSpeed = -10.0f;

struct CollisionContact {
    enum : std::int32_t { Own = 0, Mirror = 1 };

    std::int32_t kind = Own;
    // Body coordinates of the ray (the mirror keeps the other body's ray).
    Vec3 rayStart = ZeroPoint;
    Vec3 rayEnd = ZeroPoint;
    // World space, out of the surface towards the body that owns the contact.
    Vec3 normal = ZeroPoint;
    Vec3 surfacePoint = ZeroPoint;
    Vec3 ownLever = ZeroPoint;
    Vec3 otherLever = ZeroPoint;
    Vec3 relativeVelocity = ZeroPoint;
    // Terrain material number, -1 for object contacts.
    std::int32_t material = -1;
    CollisionModel* otherModel = nullptr;
    PhysicsAnimatedBody* otherAnimatedBody = nullptr;
};

// 2 ratio sqrt(m k) for a positive mass and spring constant, else 0.
float criticalDampingCoefficient(float ratio, float mass, float springConstant);

class CollisionModel : public GameObject {
public:
    static constexpr int FrictionZoneCount = 16;

    explicit CollisionModel(bool active = true);
    ~CollisionModel() override;

    // Models are stepped by their users, never by the object tree.
    virtual void beginStep();
    virtual void checkHighSpeedCollision(float seconds);
    virtual void gatherContacts(float seconds);
    // Returns the contact count.
    virtual int resolveContacts(std::int32_t allowImpulses);

    // The contact array is sized by the ray set's rays (8 without one) and never grows.
    void attach(PhysicsRigidBodyParticle* particleIn, VelmiranObject* sceneNodeIn,
                RayCollisionObject* raySetIn, CollisionObject* bodyObjectIn,
                DynamicRayCollisionObject* dynamicRayIn, TerrainSurface* terrainIn);
    void setQuery(CollisionQuery* queryIn) { query = queryIn; }
    void setCollisionMass(float mass, const Vec3& cofgOffset);
    void setSpringParameters(float maxPenetrationIn, float stiffnessIn, float dampingRatioIn,
                             float restitutionIn, float bodyMaxPenetrationIn, float bodyStiffnessIn,
                             float bodyDampingRatioIn, float bodyRestitutionIn);
    // minAngle in radians.
    void setHighSpeedParameters(std::int32_t enabled, const Vec3& rayOffsetIn, float speedScale,
                                float unpenetration, float minAngle);
    // A body scale of exactly (-1, -1, -1, 1) takes its non-body counterpart.
    void setMomentScales(const Vec3& spring, const Vec3& friction, const Vec3& bodySpring,
                         const Vec3& bodyFriction);
    void setBodyAngularImpulseScale(const Vec3& scale) { bodyAngularImpulseScale = scale; }
    void setAngularImpulseEnabled(std::int32_t enabled, std::int32_t bodyEnabled);
    // A body friction of exactly -1 takes friction.
    void setFriction(float frictionIn, float bodyFrictionIn);
    // Indices outside 0 to 15 are ignored; returns the index.
    int setFrictionZone(int index, float value);
    // The body object of the model that owns object, or null.
    static CollisionObject* getBodyObjectOf(CollisionObject* object);
    // Dropped silently once the list is full.
    void addContact(std::int32_t kind, const Vec3& rayStart, const Vec3& rayEnd, const Vec3& surfacePoint,
                    const Vec3& normal, std::int32_t material, CollisionModel* otherModel,
                    PhysicsAnimatedBody* otherAnimatedBody);

    // The contact response.
    void computeContactVelocity(CollisionContact& contact);
    void applySpring(CollisionContact& contact, std::int32_t bodyPair);
    void applyImpulse(CollisionContact& contact, std::int32_t bodyPair);
    void applyFriction(CollisionContact& contact);
    void applyContactDamping(CollisionContact& contact);
    void applyForceAt(const Vec3& force, const Vec3& point, const Vec3& momentScale);

    int contactCount() const { return contactCount_; }
    int contactCapacity() const { return static_cast<int>(contacts_.size()); }
    const CollisionContact& contact(int i) const { return contacts_[static_cast<std::size_t>(i)]; }
    // Particle position plus the world centre-of-gravity offset (refreshes the offset).
    Vec3 collisionCentre();

    std::int32_t checkTerrain = 1;
    std::int32_t checkObjects = 1;
    std::int32_t checkForCollisions = 1;
    std::int32_t checkForHighSpeedCollisions = 0;
    std::int32_t collided = 0;
    std::int32_t collidedWithModel = 0;
    std::int32_t terrainContact = 0;
    std::int32_t objectContact = 0;
    std::int32_t contactDampingEnabled = 1;
    // Set by a vehicle whose body leans more than 45 degrees off the ground under it.
    std::int32_t tilted = 0;
    float defaultVelocityDamping = 1;
    float contactVelocityDamping = 1;
    float defaultAngularDamping = 1;
    float contactAngularDamping = 1;

    float collisionMass = 1;
    float inverseCollisionMass = 1;
    Vec3 collisionInertia = ZeroPoint;
    Vec3 inverseCollisionInertia = ZeroPoint;
    Vec3 cofgOffset = ZeroPoint;
    Vec3 worldCofgOffset = ZeroPoint;

    Vec3 rayOffset = ZeroPoint;
    float raySpeedScale = 2.0f;
    float unpenetrationDistance = 2.0f;
    float minCollisionAngleCos = 3.4028235e38f;
    Vec3 rayStart = ZeroPoint;
    Vec3 rayEnd = ZeroPoint;

    PhysicsRigidBodyParticle* particle = nullptr;
    VelmiranObject* sceneNode = nullptr;
    TerrainSurface* terrain = nullptr;
    CollisionQuery* query = nullptr;

    std::uint32_t ownType = 0;
    std::uint32_t bodyContactTypes = 0xFFFFFFFFu;
    std::uint32_t ignoredTypes = 0;

    float maxPenetration = 0;
    float stiffness = 0;
    float dampingRatio = 0;
    float springConstant = 0;
    float dampingCoefficient = 0;
    float restitution = 0;
    float bodyMaxPenetration = 0;
    float bodyStiffness = 0;
    float bodyDampingRatio = 0;
    float bodySpringConstant = 0;
    float bodyDampingCoefficient = 0;
    float bodyRestitution = 0;
    std::int32_t angularImpulseEnabled = 1;
    std::int32_t bodyAngularImpulseEnabled = 1;
    Vec3 bodyAngularImpulseScale = OneVector;
    Vec3 springMomentScale = OneVector;
    Vec3 frictionMomentScale = OneVector;
    Vec3 bodySpringMomentScale = OneVector;
    Vec3 bodyFrictionMomentScale = OneVector;
    float friction = 0;
    float bodyFriction = 0;
    float frictionZones[FrictionZoneCount] = {};

    float approachSpeed = 0;
    Vec3 relativeVelocity = ZeroPoint;

    RayCollisionObject* raySet = nullptr;
    DynamicRayCollisionObject* dynamicRay = nullptr;
    CollisionObject* bodyObject = nullptr;
    CollisionObject* lastContactObject = nullptr;

protected:
    void allocateContacts(int capacity);
    void copyMassProperties();
    // Samples the terrain at p: material, surface point and normal.
    void sampleTerrain(const Vec3& p, std::int32_t* outMaterial, Vec3* outPoint, Vec3* outNormal) const;
    // A model may gather more than once per step of the models it touches (a collision
    // force's gathers in every sub-step): before a gather records its contacts, it takes
    // back the mirrors its earlier gathers left in the model of object.
    void withdrawMirrorsFrom(CollisionObject* object);
    void removeMirrorsOf(const CollisionModel* from);
    // Records an object contact and its mirror in the other model.
    void addObjectContact(const Vec3& start, const Vec3& end, const Vec3& point, const Vec3& normal,
                          CollisionObject* object, PhysicsAnimatedBody* animatedBody);
    // Whether the contact's other model is a physics body to this one (the body keys apply).
    bool otherIsBody(const CollisionContact& contact) const;

    std::vector<CollisionContact> contacts_;
    int contactCount_ = 0;
};

// The sphere model of a collision force: one sphere of the particle's radius.
class SphereCollisionModel : public CollisionModel {
public:
    explicit SphereCollisionModel(bool active = true);

    void attach(PhysicsRigidBodyParticle* particleIn, SearchNode* searchNode, TerrainSurface* terrainIn);
    void gatherContacts(float seconds) override;

    Vec3 lastTerrainNormal = UnitY;
    // Owned as a child of the model.
    SphereCollisionObject* sphere = nullptr;
};

} // namespace engine
