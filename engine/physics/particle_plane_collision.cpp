#include "engine/physics/particle_plane_collision.h"

#include "engine/physics/collision_query.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/render/particle_emitter.h"

#include <cmath>

namespace engine {

namespace {

// The gap from centre to the plane's bounding sphere, squared, and never below 0.
float squaredGap(const CollisionObject& plane, const Vec3& centre) {
    Vec3 d;
    sub3(d, plane.position, centre);
    return maxFloat(0.0f, lengthSquared3(d) - plane.radius * plane.radius);
}

template <typename Shape> void letGo(Shape*& shape, GameObject& owner) {
    if (!shape) return;
    // A release of the emitter has let its children go already; a plain destruction has not.
    if (shape->parent() == &owner) {
        shape->detach();
        shape->release();
    }
    shape->release();
    shape = nullptr;
}

void prepare(CollisionObject& shape, ParticleEmitter& owner, SearchNode* searchNode) {
    shape.setOwnerAndType(&owner, collisionTypeRegistry().getTypeBit("ParticleCollision"));
    shape.setTagFilterMode(CollisionObject::FilterCollideOnlyListed);
    shape.addFilterTag(collisionTypeRegistry().getTypeBit("COLLISIONFINITEPLANE"));
    if (searchNode) shape.addToSearchNode(searchNode, SearchDynamic, false);
    owner.addChild(&shape, EventTick);
    shape.addRef();
}

std::unique_ptr<ParticleCollision> makePlaneCollision(ParticleEmitter& owner, SearchNode* searchNode,
                                                      int maxSearchObjects, float searchRadius) {
    return std::make_unique<ParticlePlaneCollision>(owner, searchNode, maxSearchObjects, searchRadius);
}

} // namespace

ParticlePlaneCollision::ParticlePlaneCollision(ParticleEmitter& owner, SearchNode* searchNode,
                                               int maxSearchObjects, float searchRadius)
    : owner_(owner), maxPlanes_(maxSearchObjects > 0 ? maxSearchObjects : 0) {
    searchExtent_ = searchRadius * searchRadius;
    limit_ = 1.25f * searchExtent_;
    planes_.reserve(static_cast<std::size_t>(maxPlanes_));
    sphere_ = new SphereCollisionObject(true);
    sphere_->setSphere(owner.position, limit_, nullptr);
    prepare(*sphere_, owner, searchNode);
    ray_ = new DynamicRayCollisionObject(true);
    const Vec3 ends[2] = {owner.position, owner.position};
    ray_->setRays(1, ends, nullptr);
    prepare(*ray_, owner, searchNode);
}

ParticlePlaneCollision::~ParticlePlaneCollision() {
    letGo(sphere_, owner_);
    letGo(ray_, owner_);
}

void ParticlePlaneCollision::gather(const Vec3& centre) {
    sphere_->moveSphere(&centre, nullptr);
    sphere_->updateSearchPosition();
    Vec3 moved;
    sub3(moved, centre, lastCentre_);
    if (valid_ && lengthSquared3(moved) + sphere_->radius <= limit_) {
        for (Kept& k : planes_)
            k.distance = squaredGap(*k.plane, centre);
        return;
    }
    planes_.clear();
    const float half = std::sqrt(searchExtent_);
    SearchIterator search;
    search.reset();
    search.begin(sphere_->registration(), SearchBothMethods, centre, Vec3{half, half, half, 1.0f}, nullptr,
                 nullptr, 0);
    for (SearchableObject* entry = search.next(nullptr, nullptr);
         entry && static_cast<int>(planes_.size()) < maxPlanes_; entry = search.next(nullptr, nullptr)) {
        CollisionObject* object = CollisionObject::fromSearchEntry(entry);
        if (!object || object->shapeKind != ShapeFinitePlane) continue;
        object->collisionFlags |= CollisionObject::FlagVisited;
        const float d = squaredGap(*object, centre);
        if (d < limit_) planes_.push_back(Kept{static_cast<CollisionFinitePlane*>(object), d});
    }
    search.finish();
    lastCentre_ = centre;
    valid_ = true;
}

int ParticlePlaneCollision::predict(const Vec3& start, const Vec3& end, Vec3* contact, Vec3* normal) {
    Vec3 direction;
    sub3(direction, end, start);
    const float length = length3(direction);
    if (!(length > 0.0f)) return 0;
    scale3(direction, direction, 1.0f / length);
    const Vec3 ends[2] = {start, end};
    ray_->setRays(1, ends, nullptr);
    float fraction = -1.0f;
    CollisionFinitePlane* nearest = nullptr;
    Vec3 point, planeNormal;
    for (const Kept& k : planes_) {
        const float before = fraction;
        if (k.plane->segmentTest(start, direction, length, &point, &fraction, &planeNormal, &end) &&
            fraction != before) {
            nearest = k.plane;
            if (contact) *contact = point;
            if (normal) *normal = planeNormal;
        }
    }
    if (!nearest) return 0;
    for (CollisionListener* listener : nearest->listeners())
        listener->hit(nearest, ray_);
    return 1;
}

void installParticlePlaneCollision() {
    setParticleCollisionMaker(makePlaneCollision);
}

} // namespace engine
