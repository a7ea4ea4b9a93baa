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

float inverseMassAtLever(float m, const Vec3& I, const Quaternion& q, const Vec3& l, const Vec3& n) {
    Vec3 nb, t;
    inverseRotateByQuaternion(nb, q, n);
    cross3(t, l, nb);
    multiplyComponents(t, t, I);
    cross3(t, t, l);
    return m + dot3(nb, t);
}

void angularChangeAtLever(Vec3& out, const Vec3& I, const Quaternion& q, const Vec3& l, const Vec3& J) {
    Vec3 jb;
    inverseRotateByQuaternion(jb, q, J);
    cross3(out, l, jb);
    multiplyComponents(out, out, I);
}

} // namespace engine
