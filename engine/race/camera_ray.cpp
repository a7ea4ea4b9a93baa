#include "engine/race/camera_ray.h"

#include "engine/physics/collision_type_registry.h"
#include "engine/physics/dynamic_ray.h"

namespace engine {

DynamicRayCollisionObject* createCameraRay(void* owner, CollisionCallback onHit, const Vec3& start) {
    auto* ray = new DynamicRayCollisionObject(true);
    ray->setCollisionFlags(2);
    ray->owner = owner;
    ray->collideCallback = onHit;
    ray->setTagFilterMode(CollisionObject::FilterCollideOnlyListed);
    ray->addFilterTag(collisionTypeRegistry().getTypeBit("STADIUMCOLLISION") |
                      collisionTypeRegistry().getTypeBit("CAMERACOLLISION"));
    ray->collisionFlags |= CollisionObject::FlagSkipVegetation;
    const Vec3 ends[2] = {start, start};
    ray->setRays(1, ends, nullptr);
    return ray;
}

bool takeNearerCameraRayHit(const DynamicRayCollisionObject* ray, std::int32_t held, float& fraction,
                            Vec3& point, Vec3& normal) {
    const SegmentSetResult* result = ray ? ray->rayResult() : nullptr;
    if (!result || result->count < 1 || !result->hitFlags[0]) return false;
    if (held && !(result->fractions[0] < fraction)) return true;
    fraction = result->fractions[0];
    point = result->points[0];
    normal = result->normals[0];
    return true;
}

} // namespace engine
