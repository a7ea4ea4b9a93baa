// Makes a ragdoll part collide with the terrain and with the scene's collision
// objects inside the constraint passes: a sphere follows the part, and when it
// finds nothing a short ray cast back along the part's velocity (or the path it took
// this sub-step, when that is longer) catches fast passes through thin objects. Each contact pushes the part
// out along the normal and replaces its velocity relative to what it hit.
#pragma once

#include "engine/core/math/quaternion.h"
#include "engine/physics/particle_constraint.h"

#include <memory>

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
    ParticleCollisionConstraint();
    // Releases the sphere and the ray.
    ~ParticleCollisionConstraint() override;

    // Creates the sphere (the particle's radius) and the ray (colliding with
    // static objects only) and enters both into the search node. A rigid-body
    // particle takes its corrections as impulses at its lever; a plain particle
    // directly.
    void attach(TerrainSurface* t, PhysicsParticle* p, SearchNode* searchNode);
    void clearContacts();
    // Once per step: gathers the objects near the part into a list of the constraint's own,
    // which the solves until forgetNeighbours test as a search of their own would, instead of
    // searching the zone in every one. Gathered with the sphere's pair rule, which admits
    // whatever the ray may meet; from the wider query when one around the part is given.
    void gatherNeighbours(const CollisionQuery* around = nullptr);
    // Once per step instead: the solves test what a query of the ragdoll's gathered (it must
    // outlive them), each entry by the sphere's and the ray's own pair rules, as they would
    // the list gatherNeighbours takes from it.
    void shareNeighbours(const CollisionQuery* around);
    void forgetNeighbours() { useNeighbours_ = false; }
    // The last list the solves tested, or null.
    const CollisionQuery* neighbours() const { return shared_ ? shared_ : neighbours_.get(); }
    // The types the sphere and the ray collide with.
    std::uint32_t collisionTypes() const;
    // How far past the part's radius its neighbours are gathered: more than a part moves in
    // a step.
    static constexpr float NeighbourReach = 4.0f;
    // Faster than anything of a race closes on a part (feet per second): what lies farther
    // from a ragdoll than it closes in a step is left out of the step's neighbours.
    static constexpr float MaxClosingSpeed = 1000.0f;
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
    std::unique_ptr<CollisionQuery> neighbours_;
    const CollisionQuery* shared_ = nullptr;
    bool useNeighbours_ = false;
};

} // namespace engine
