#include "engine/physics/limb_solver.h"

#include "engine/core/math/matrix4.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/particle_math.h"
#include "engine/world/velmiran_object.h"

#include <cmath>

namespace engine {

namespace {

Vec3 worldPosition(VelmiranObject& node) {
    Vec3 p;
    node.getPositionRelativeTo(nullptr, p);
    return p;
}

Vec3 direction(const Vec3& from, const Vec3& to) {
    Vec3 d{to.x - from.x, to.y - from.y, to.z - from.z, 1.0f};
    normalize3(d, d);
    return d;
}

} // namespace

void rotateLocalCosSin(VelmiranObject& node, const Vec3& axis, float cosine, float sine) {
    if (lengthSquared3(axis) == 0.0f) return;
    Matrix4 m;
    node.getLocalMatrix(m);
    rotateMatrix(m, axis.x, axis.y, axis.z, cosine, sine, 1);
    node.setLocalMatrix(m);
}

void LimbSolver::setBoneLengths(float upper, float lower) {
    bendSum = upper * upper + lower * lower;
    bendScale = (upper > 0.0f && lower > 0.0f) ? 1.0f / (2.0f * upper * lower) : 0.0f;
}

void LimbSolver::solve(const Vec3& target) {
    if (!hingeMode) {
        solveFreeBend(target);
        return;
    }
    if (!root || !middle || !end) return;
    const Vec3 R = worldPosition(*root);
    const Vec3 d{target.x - R.x, target.y - R.y, target.z - R.z, 1.0f};
    const float theta = acosClamped((lengthSquared3(d) - hingeSum) * hingeScale) + hingeAngleOffset;
    float s = 0, c = 1;
    fastSinCos(theta, s, c);
    const float axisLengthSq = lengthSquared3(hingeAxis);
    if (axisLengthSq > 0.0f) {
        const float n = invSqrt(axisLengthSq);
        Matrix4 m;
        matrixFromAxisAngle(m, hingeAxis.x * n, hingeAxis.y * n, hingeAxis.z * n, s, c);
        m.m[3][0] = middleTranslation.x;
        m.m[3][1] = middleTranslation.y;
        m.m[3][2] = middleTranslation.z;
        m.m[3][3] = 1.0f;
        middle->setLocalMatrix(m);
    }
    swing(R, d, true);
}

void LimbSolver::solveFreeBend(const Vec3& target) {
    if (!root || !middle || !end) return;
    const Vec3 R = worldPosition(*root);
    const Vec3 M = worldPosition(*middle);
    const Vec3 E = worldPosition(*end);
    const Vec3 d{target.x - R.x, target.y - R.y, target.z - R.z, 1.0f};

    const float h = clampFloat((bendSum - lengthSquared3(d)) * bendScale, -1.0f, 1.0f);
    const float sh = std::sqrt(maxFloat(0.0f, 1.0f - h * h));
    const Vec3 u = direction(M, R);
    const Vec3 v = direction(M, E);
    const float c = dot3(u, v);
    const float sc = std::sqrt(maxFloat(0.0f, 1.0f - c * c));
    Vec3 n;
    cross3(n, u, v);
    const float nLengthSq = lengthSquared3(n);
    // Parallel bones have no bending plane: no bend rather than a matrix scaled by k.
    if (nLengthSq != 0.0f) {
        scale3(n, n, invSqrt(nLengthSq));
        const float k = sc * sh + c * h;
        const float sk = std::sqrt(maxFloat(0.0f, 1.0f - k * k));
        if (c < h) negate3(n, n);
        Vec3 local;
        middle->worldDirectionToLocal(local, n);
        rotateLocalCosSin(*middle, local, k, sk);
    }
    swing(R, d, false);
}

void LimbSolver::swing(const Vec3& R, const Vec3& toTarget, bool hinge) {
    const Vec3 E = worldPosition(*end);
    const Vec3 p = direction(R, E);
    Vec3 q = toTarget;
    normalize3(q, q);
    Vec3 m;
    cross3(m, p, q);
    normalize3(m, m);
    const float w = dot3(p, q);
    const float sw = (hinge && w * w >= 1.0f) ? 0.0f : std::sqrt(maxFloat(0.0f, 1.0f - w * w));
    // An end pointing exactly away from the target (or at it) leaves no turning axis.
    if (lengthSquared3(m) == 0.0f) return;
    Vec3 local;
    root->worldDirectionToLocal(local, m);
    rotateLocalCosSin(*root, local, w, sw);
}

} // namespace engine
