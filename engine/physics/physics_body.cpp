#include "engine/physics/physics_body.h"

#include "engine/core/math/integrator.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/world/velmiran_object.h"

namespace engine {

namespace {

// The key's index, appended when new; -1 when the set is full and the key is
// not in it.
int addKey(std::uint32_t (&keys)[PhysicsBody::MaxKeys], std::int32_t& count, std::uint32_t key) {
    for (std::int32_t i = 0; i < count; ++i)
        if (keys[i] == key) return i;
    if (count >= PhysicsBody::MaxKeys) return -1;
    keys[count] = key;
    return count++;
}

Vec3 row(const Matrix4& m, int r) {
    return Vec3{m.m[r][0], m.m[r][1], m.m[r][2], 1.0f};
}

} // namespace

PhysicsBody::PhysicsBody(bool active) : GameObject(active), integrate(integrateAdamsBashforth2) {}

void PhysicsBody::setNode(VelmiranObject* n) {
    if (n) node = n;
}

int PhysicsBody::setMass(float m) {
    if (!(m > 0.0f)) return 0;
    mass = m;
    inverseMass = 1.0f / m;
    return 1;
}

void PhysicsBody::setInertiaTensor(const Matrix4& tensor) {
    inertiaTensor = tensor;
    Matrix4 inverse;
    if (invertMatrix(inverse, tensor)) inverseInertiaTensor = inverse;
}

void PhysicsBody::setBounds(const Vec3& b) {
    boundsMax = b;
    boundsMin = Vec3{-b.x, -b.y, -b.z, b.w};
    boundsRadiusSquared = b.x * b.x + b.y * b.y + b.z * b.z;
}

void PhysicsBody::setEnabled(std::int32_t e) {
    enabled = e;
    if (!e || childrenEnabled) return;
    for (PhysicsBody* child : children)
        if (child) child->enabled = 1;
    childrenEnabled = 1;
}

int PhysicsBody::addKeyA(std::uint32_t key) {
    return addKey(keysA, keyCountA, key);
}
int PhysicsBody::addKeyB(std::uint32_t key) {
    return addKey(keysB, keyCountB, key);
}

int PhysicsBody::hasKeyB(std::uint32_t key) const {
    for (std::int32_t i = 0; i < keyCountB; ++i)
        if (keysB[i] == key) return 1;
    return 0;
}

PhysicsAnimatedBody::PhysicsAnimatedBody(bool active) : PhysicsBody(active) {
    bodyKind = BodyAnimated;
}

int PhysicsAnimatedBody::tick(float seconds) {
    previousMatrix = currentMatrix;
    if (node) {
        node->getMatrixRelativeTo(nullptr, currentMatrix);
        if (!tracking_) {
            previousMatrix = currentMatrix;
            tracking_ = true;
        }
    }
    inverseStep_ = seconds > 0.0f ? 1.0f / seconds : 0.0f;
    return GameObject::tick(seconds);
}

Vec3& PhysicsAnimatedBody::getWorldVelocity(Vec3& out) {
    const Vec3 current = row(currentMatrix, 3), previous = row(previousMatrix, 3);
    sub3(out, current, previous);
    out *= inverseStep_;
    worldVelocity = out;
    return out;
}

Vec3& PhysicsAnimatedBody::getLocalVelocity(Vec3& out) {
    Vec3 world;
    getWorldVelocity(world);
    inverseTransformVector3(out, world, currentMatrix);
    localVelocity = out;
    return out;
}

Vec3& PhysicsAnimatedBody::getWorldAngularVelocity(Vec3& out) {
    // A small turn w moves each axis a to a + w x a, and a x (w x a) = w - a (a .
    // w). Over the up and forward axes alone that sum is w + x (x . w): twice the
    // spin about the node's own x. Over all three axes it is 2w, so half of it is
    // the spin about every axis alike.
    out = ZeroPoint;
    for (int axis = 0; axis < 3; ++axis) {
        Vec3 turn;
        cross3(turn, row(previousMatrix, axis), row(currentMatrix, axis));
        out += turn;
    }
    out *= 0.5f * inverseStep_;
    worldAngularVelocity = out;
    return out;
}

Vec3& PhysicsAnimatedBody::getLocalAngularVelocity(Vec3& out) {
    Vec3 world;
    getWorldAngularVelocity(world);
    inverseTransformVector3(out, world, currentMatrix);
    localAngularVelocity = out;
    return out;
}

} // namespace engine
