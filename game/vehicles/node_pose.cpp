#include "game/vehicles/node_pose.h"

#include "engine/core/math/matrix4.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/world/velmiran_object.h"

namespace game {

using engine::Vec3;

void setLocalRotationAxisAngle(engine::VelmiranObject* node, const Vec3& axis, float angle) {
    if (!node) return;
    engine::Matrix4 m;
    node->getLocalMatrix(m);
    engine::rotationMatrixFromAxisAngle(angle, axis, &m);
    node->setLocalMatrix(m);
}

void orientNode(engine::VelmiranObject* node, engine::VelmiranObject* frame, const Vec3& forward,
                const Vec3& up, int recompute, int keepForward) {
    if (!node) return;
    engine::Matrix4 m;
    const bool local = frame == node;
    if (local)
        node->getLocalMatrix(m);
    else
        node->getMatrixRelativeTo(frame, m);
    const Vec3 at{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
    engine::Matrix4 turned;
    engine::basisFromVectors(turned, at, forward, up, recompute, keepForward);
    if (local)
        node->setLocalMatrix(turned);
    else
        node->setMatrixRelativeTo(frame, turned);
}

void squashNode(engine::VelmiranObject* node, float k) {
    if (!node || k == 1.0f) return;
    engine::Matrix4 m;
    node->getLocalMatrix(m);
    for (int c = 0; c < 3; ++c)
        m.m[1][c] *= k;
    node->setLocalMatrix(m);
}

Vec3 positionIn(engine::VelmiranObject* node, engine::VelmiranObject* frame) {
    Vec3 p{0, 0, 0, 1};
    if (node) node->getPositionRelativeTo(frame, p);
    p.w = 1.0f;
    return p;
}

Vec3 unitFromTo(const Vec3& a, const Vec3& b) {
    Vec3 d{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
    if (engine::lengthSquared3(d) > 0.0f) engine::normalize3(d, d);
    d.w = 0.0f;
    return d;
}

Vec3 swingArmDirection(const Vec3& rest, float compression, const Vec3& mount) {
    return unitFromTo(Vec3{0, 0, 0, 1}, Vec3{rest.x, rest.y - (compression + mount.y), rest.z - mount.z, 1});
}

} // namespace game
