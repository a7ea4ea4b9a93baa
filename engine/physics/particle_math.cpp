#include "engine/physics/particle_math.h"

#include <cmath>

namespace engine {

void rotateByRotationVector(Quaternion& q, const Vec3& rho) {
    const float angle = length3(rho);
    if (!(angle > 0.0f)) return;
    Vec3 axis;
    scale3(axis, rho, 1.0f / angle);
    Quaternion r;
    quaternionFromAxisAngle(r, angle, axis);
    multiplyQuaternion(q, r, q);
}

} // namespace engine
