// The ray that keeps a camera off walls: one segment that stops only at stadium walls and at
// the models a level marks for cameras, never at vegetation, and tells its camera of a hit
// through the callback given. The follow and thrill cameras use it.
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/physics/collision_object.h"

#include <cstdint>

namespace engine {

class DynamicRayCollisionObject;

// Both ends at start, owned by owner, in no search yet.
DynamicRayCollisionObject* createCameraRay(void* owner, CollisionCallback onHit, const Vec3& start);

// The nearest hit of the ray's present test: each object hit is told on its own, so a hit
// is taken only when there was none yet (held is 0) or it is nearer than the one held
// (fraction, a share of the ray). False when the ray did not hit.
bool takeNearerCameraRayHit(const DynamicRayCollisionObject* ray, std::int32_t held, float& fraction,
                            Vec3& point, Vec3& normal);

} // namespace engine
