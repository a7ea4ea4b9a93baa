// Makes a ragdoll part collide with the terrain and with the scene's collision
// objects inside the constraint passes: a sphere follows the part, and when it
// finds nothing a short ray cast back along the part's velocity catches fast
// passes through thin objects. Each contact pushes the part out along the
// normal and replaces its velocity relative to what it hit.
#pragma once

#include "engine/core/math/quaternion.h"
#include "engine/physics/particle_constraint.h"

namespace engine {

class CollisionObject;
class CollisionQuery;
class DynamicRayCollisionObject;
class PhysicsParticle;
class PhysicsRigidBodyParticle;
class SearchNode;
class SphereCollisionObject;
class TerrainSurface;

class ParticleCollisionConstraint : public ParticleConstraint {
public:
    ParticleCollisionConstraint() : ParticleConstraint(ConstraintCollision) {}
    // Releases the sphere and the ray.
    ~ParticleCollisionConstraint() override;

    // Creates the sphere (the particle's radius) and the ray (colliding with
    // static objects only) and enters both into the search node. A rigid-body
    // particle takes its corrections as impulses at its lever; a plain particle
    // directly.
    void attach(TerrainSurface* t, PhysicsParticle* p, SearchNode* searchNode);
    void clearContacts();
    void solve(float h, std::int32_t firstPass) override;

    // Set by solves, cleared only by clearContacts.
    std::int32_t contact = 0;
    std::int32_t terrainContact = 0;
    std::int32_t objectContact = 0;
    std::int32_t applyToParticle = 0;
    std::int32_t rayCheck = 1;
    float rayLengthFactor = 2.0f;
    float unpenetrationScale = 1.0f;
    float rotationScale = 1.0f;
    float restitution = 0.0f;
    // Fraction of the tangential relative velocity kept.
    float friction = 0.7f;
    std::int32_t terrainMaterial = 0;
    Vec3 contactPoint = ZeroPoint;
    Vec3 contactNormal = ZeroPoint;
    Vec3 velocityChange = ZeroPoint;
    CollisionObject* contactObject = nullptr;
    CollisionObject* lastContactObject = nullptr;
    TerrainSurface* terrain = nullptr;
    PhysicsParticle* particle = nullptr;
    PhysicsRigidBodyParticle* body = nullptr;
    // Tested against instead of the search node when set.
    CollisionQuery* query = nullptr;

    SphereCollisionObject* sphere() const { return sphere_; }
    DynamicRayCollisionObject* ray() const { return ray_; }

private:
    void collideWithTerrain(float h);
    void collideWithObjects(float h);
    void castRay(float h);
    void detect(CollisionObject& object);
    void resolve(const Vec3& point, const Vec3& normal);
    Vec3 velocityOfContact(const Vec3& point) const;
    void applyToBody(const Vec3& lever, const Vec3& correction, const Vec3& change);

    SphereCollisionObject* sphere_ = nullptr;
    DynamicRayCollisionObject* ray_ = nullptr;
};

} // namespace engine
