// Poses a chain of three scene nodes (root joint, middle joint, end point) so that the end
// reaches a target: first the middle joint bends until root-to-end matches root-to-target,
// then the root turns the end onto the target. Only the root's and the middle's local
// matrices change.
#pragma once

#include "engine/core/math/vec3.h"

#include <cstdint>

namespace engine {

class VelmiranObject;

class LimbSolver {
public:
    // Hinge mode 0 bends freely, otherwise about the fixed hinge axis.
    void solve(const Vec3& target);
    void solveFreeBend(const Vec3& target);

    // The law of cosines for bone lengths a and b: bend sum a^2 + b^2, bend scale 1 / (2ab).
    void setBoneLengths(float upper, float lower);

    VelmiranObject* root = nullptr;
    VelmiranObject* middle = nullptr;
    VelmiranObject* end = nullptr;
    std::int32_t hingeMode = 0;
    float bendSum = 0;
    float bendScale = 0;
    float hingeSum = 0;
    float hingeScale = 0;
    // Radians, added to the hinge bend angle.
    float hingeAngleOffset = 0;
    Vec3 middleTranslation = ZeroPoint;
    // In the middle node's local coordinates; normalised on use.
    Vec3 hingeAxis = UnitX;

private:
    void swing(const Vec3& rootPosition, const Vec3& toTarget, bool hinge);
};

// Turns node's local matrix about a node-space axis by the given cosine and sine, keeping
// its translation. A zero axis turns nothing: the matrix would otherwise be scaled.
void rotateLocalCosSin(VelmiranObject& node, const Vec3& axis, float cosine, float sine);

} // namespace engine
