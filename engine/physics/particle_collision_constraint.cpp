#include "engine/physics/particle_collision_constraint.h"

#include "engine/physics/collision_model.h"
#include "engine/physics/collision_query.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/physics/particle_math.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/world/terrain_surface.h"

#include <cmath>

namespace engine {

namespace {

// Below this relative normal speed a contact is approaching and is restituted.
constexpr float SeparatingSpeed = 0.0f;
// The most neighbours a part keeps.
constexpr int NeighbourCapacity = 256;

} // namespace

ParticleCollisionConstraint::ParticleCollisionConstraint() : ParticleConstraint(ConstraintCollision) {}

ParticleCollisionConstraint::~ParticleCollisionConstraint() {
    if (sphere_) sphere_->release();
    if (ray_) ray_->release();
}

void ParticleCollisionConstraint::attach(TerrainSurface* t, PhysicsParticle* p, SearchNode* searchNode) {
    terrain = t;
    particle = p;
    body = p && p->rigid ? static_cast<PhysicsRigidBodyParticle*>(p) : nullptr;
    if (sphere_) sphere_->release();
    if (ray_) ray_->release();
    const std::uint32_t bodyType = collisionTypeRegistry().getTypeBit("PHYSICSBODY");

    sphere_ = new SphereCollisionObject(true);
    sphere_->createEmptyResult(CollisionObject::FlagDetects | CollisionObject::FlagCollidable);
    sphere_->setSphere(ZeroPoint, p ? p->radius : 0.0f, nullptr);
    sphere_->setOwnerAndType(this, bodyType);
    sphere_->resetTransform();

    ray_ = new DynamicRayCollisionObject(true);
    const Vec3 ends[2] = {ZeroPoint, ZeroPoint};
    ray_->setRays(1, ends, nullptr);
    ray_->setCollisionFlags(3);
    ray_->setOwnerAndType(this, bodyType);
    ray_->collideMask = collisionTypeRegistry().getTypeBit("STATICOBJECT");

    if (searchNode) {
        sphere_->addToSearchNode(searchNode, SearchDynamic, true);
        ray_->addToSearchNode(searchNode, SearchDynamic, true);
    }
}

void ParticleCollisionConstraint::gatherNeighbours(const CollisionQuery* around) {
    if (!sphere_ || !particle || !sphere_->registration()) return;
    if (!neighbours_) {
        // The box reaches past what a part moves in a step.
        neighbours_ = std::make_unique<CollisionQuery>();
        neighbours_->allocate(NeighbourCapacity, particle->radius + NeighbourReach, particle->radius);
    }
    sphere_->moveSphere(&particle->position, nullptr);
    sphere_->updateTransform();
    if (around) {
        neighbours_->gatherFrom(*around, sphere_);
    } else {
        neighbours_->gatherNearby(sphere_, SearchBothMethods);
    }
    shared_ = nullptr;
    useNeighbours_ = true;
}

void ParticleCollisionConstraint::shareNeighbours(const CollisionQuery* around) {
    if (!sphere_ || !particle || !sphere_->registration() || !around) return;
    shared_ = around;
    useNeighbours_ = true;
}

std::uint32_t ParticleCollisionConstraint::collisionTypes() const {
    return (sphere_ ? sphere_->collideMask : 0u) | (ray_ ? ray_->collideMask : 0u);
}

void ParticleCollisionConstraint::clearContacts() {
    contact = terrainContact = objectContact = applyToParticle = 0;
}

void ParticleCollisionConstraint::solve(float h, std::int32_t /*firstPass*/) {
    if (!enabled || !particle || !particle->enabled) return;
    contactObject = nullptr;
    applyToParticle = 0;
    contactPoint = particle->position;
    collideWithTerrain(h);
    collideWithObjects(h);
}

void ParticleCollisionConstraint::collideWithTerrain(float /*h*/) {
    if (!terrain) return;
    const Vec3 lo = terrain->boundsMinimum(), hi = terrain->boundsMaximum();
    const Vec3& p = particle->position;
    if (!(p.x > lo.x && p.x < hi.x && p.z > lo.z && p.z < hi.z)) return;
    std::uint8_t material = 0;
    terrain->getHeight(contactPoint, &contactNormal, 0, &material);
    terrainMaterial = material;
    if (particle->radius + contactPoint.y > p.y) {
        terrainContact = 1;
        resolve(contactPoint, contactNormal);
    }
}

void ParticleCollisionConstraint::detect(CollisionObject& object) {
    if (useNeighbours_)
        object.detectAmong(*neighbours());
    else if (query)
        object.collideWithCandidates(query, 1);
    else
        object.detectCollisions(0);
}

void ParticleCollisionConstraint::collideWithObjects(float h) {
    if (!sphere_) return;
    sphere_->moveSphere(&particle->position, nullptr);
    sphere_->updateTransform();
    detect(*sphere_);
    if (!sphere_->hasFlag(CollisionObject::FlagTouched)) {
        castRay(h);
        return;
    }
    objectContact = 1;
    const CollisionResult* result = sphere_->result();
    const int count = result ? std::min(result->count, CollisionResult::MaxContacts) : 0;
    for (int i = 0; i < count; ++i) {
        contactPoint = result->points[i];
        contactNormal = result->normals[i];
        contactObject = lastContactObject = result->objects[i];
        resolve(contactPoint, contactNormal);
    }
}

void ParticleCollisionConstraint::castRay(float h) {
    if (!rayCheck || !ray_) return;
    // With no neighbours there is nothing to hit, and a ray is nobody's contact: moving it is
    // work for nothing.
    if (useNeighbours_ && neighbours()->hitCount() == 0) return;
    Vec3 back;
    scale3(back, particle->velocity, h * rayLengthFactor);
    Vec3 ends[2];
    sub3(ends[0], particle->position, back);
    // A part in a system began the sub-step at its previous position. Damped, or dragged by
    // the other constraints, it may have come farther than its velocity says: the ray then
    // reaches back along the path it took.
    if (particle->index >= 0) {
        Vec3 path;
        sub3(path, particle->position, particle->previousPosition);
        if (dot3(path, path) > dot3(back, back)) ends[0] = particle->previousPosition;
    }
    ends[1] = particle->position;
    ray_->updateRays(ends, nullptr);
    ray_->updateSearchPosition();
    detect(*ray_);
    if (!ray_->hasFlag(CollisionObject::FlagTouched)) return;
    const SegmentSetResult* hits = ray_->rayResult();
    if (!hits) return;
    objectContact = 1;
    applyToParticle = 1;
    const bool perRay = hits->count > 0 && !hits->hitFlags.empty() && hits->hitFlags[0];
    contactPoint = perRay ? hits->points[0] : hits->bestPoint;
    contactNormal = perRay ? hits->normals[0] : hits->bestNormal;
    resolve(contactPoint, contactNormal);
}

Vec3 ParticleCollisionConstraint::velocityOfContact(const Vec3& point) const {
    if (!contactObject) return ZeroPoint;
    // A collision model's body moves the point with its own velocity and spin about its
    // collision centre.
    if (contactObject->model) {
        const PhysicsRigidBodyParticle* B =
            static_cast<const CollisionModel*>(contactObject->model)->particle;
        if (!B) return ZeroPoint;
        Vec3 centre, lever, spin, v;
        rotateByQuaternion(centre, B->orientation,
                           static_cast<const CollisionModel*>(contactObject->model)->cofgOffset);
        add3(centre, B->position, centre);
        sub3(lever, point, centre);
        inverseRotateByQuaternion(lever, B->orientation, lever);
        cross3(spin, B->angularVelocity, lever);
        rotateByQuaternion(v, B->orientation, spin);
        add3(v, B->velocity, v);
        return v;
    }
    // Surfaces moved by an animation carry their node's motion.
    if (!contactObject->body) return ZeroPoint;
    PhysicsAnimatedBody& animated = *contactObject->body;
    if (animated.bodyKind != BodyAnimated) return ZeroPoint;
    Vec3 v, spin, local, lever, turn, world;
    animated.getWorldVelocity(v);
    animated.getLocalAngularVelocity(spin);
    inverseTransformPoint(local, point, animated.currentMatrix);
    sub3(lever, local, animated.localReference);
    cross3(turn, spin, lever);
    transformVector3(world, turn, animated.currentMatrix);
    add3(v, v, world);
    return v;
}

void ParticleCollisionConstraint::resolve(const Vec3& point, const Vec3& normal) {
    contact = 1;
    Vec3 d;
    sub3(d, particle->position, point);
    const float push = (particle->radius - dot3(d, normal)) * unpenetrationScale;
    Vec3 correction;
    scale3(correction, normal, push);

    Vec3 rel, vn, vt;
    sub3(rel, particle->velocity, velocityOfContact(point));
    const float g = dot3(rel, normal);
    scale3(vn, normal, g);
    sub3(vt, rel, vn);
    // Only an approaching contact is restituted: a separating one keeps its
    // normal velocity rather than being turned back into the surface or stopped.
    if (g < SeparatingSpeed) vn *= -restitution;
    vt *= friction;
    Vec3 wanted;
    add3(wanted, vn, vt);
    wanted *= unpenetrationScale;
    sub3(velocityChange, wanted, rel);

    if (!body || applyToParticle) {
        particle->position += correction;
        particle->velocity += velocityChange;
        return;
    }
    Vec3 lever, toPoint;
    sub3(toPoint, point, body->position);
    lever = ZeroPoint;
    normalize3(lever, toPoint);
    lever *= particle->radius * rotationScale;
    Vec3 bodyLever;
    inverseRotateByQuaternion(bodyLever, body->orientation, lever);
    applyToBody(bodyLever, correction, velocityChange);
}

void ParticleCollisionConstraint::applyToBody(const Vec3& l, const Vec3& correction, const Vec3& change) {
    PhysicsRigidBodyParticle& B = *body;
    const LeverFrame f(B.inverseMass, B.inverseInertia, B.orientation, l);

    const auto impulse = [&](const Vec3& e) {
        Vec3 n = ZeroPoint;
        normalize3(n, e);
        const float k = f.inverseMassAlong(n);
        Vec3 J = ZeroPoint;
        if (std::fabs(k) > MinEffectiveInverseMass) scale3(J, e, 1.0f / k);
        return J;
    };

    const Vec3 J = impulse(correction);
    Vec3 move;
    scale3(move, J, f.m);
    B.position += move;
    const Vec3 rho = f.toWorld(f.angularChange(J));

    const Vec3 Jv = impulse(change);
    scale3(move, Jv, f.m);
    B.velocity += move;
    B.angularVelocity += f.angularChange(Jv);

    rotateByRotationVector(B.orientation, rho);
}

} // namespace engine
