#include "engine/physics/body_torsion_spring.h"

#include "engine/core/data/param_file.h"
#include "engine/physics/particle_math.h"
#include "engine/physics/physics_rigid_body_particle.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float criticalDamping(float inertia, float stiffness, float ratio) {
    return 2.0f * std::sqrt(std::max(0.0f, inertia * stiffness)) * ratio;
}

} // namespace

void BodyTorsionSpring::readParameters(ParamFile* file) {
    Vec3 springPerInertia = ZeroPoint, dampingRatio = ZeroPoint;
    if (file) {
        file->readVector("Spring", &ZeroPoint, &springPerInertia);
        file->readVector("Damping", &ZeroPoint, &dampingRatio);
    }
    setParameters(springPerInertia, dampingRatio);
}

void BodyTorsionSpring::setParameters(const Vec3& springPerInertia, const Vec3& dampingRatio) {
    if (!body) return;
    const Vec3& I = body->inertia;
    spring = Vec3{I.x * springPerInertia.x, I.y * springPerInertia.y, I.z * springPerInertia.z, 1.0f};
    damping =
        Vec3{criticalDamping(I.x, spring.x, dampingRatio.x), criticalDamping(I.y, spring.y, dampingRatio.y),
             criticalDamping(I.z, spring.z, dampingRatio.z), 1.0f};
}

void BodyTorsionSpring::apply(float /*h*/) {
    if (!enabled || !body || !body->enabled) return;
    // The rotation away from rest, expressed in the rest frame. No shortest-path flip: a
    // body turned past half a turn is pulled on round the long way.
    Quaternion r;
    multiplyByConjugate(r, body->orientation, body->initialOrientation);
    inverseRotateByQuaternion(r, body->initialOrientation, r);
    float angle;
    Vec3 axis;
    quaternionToAxisAngle(r, angle, axis);
    const float rate = dot3(axis, body->angularVelocity);
    const Vec3 t{-(spring.x * angle + damping.x * rate) * axis.x,
                 -(spring.y * angle + damping.y * rate) * axis.y,
                 -(spring.z * angle + damping.z * rate) * axis.z, 1.0f};
    body->addTorque(t);
}

} // namespace engine
