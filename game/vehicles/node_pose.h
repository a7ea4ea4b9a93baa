// What the vehicle types do to their models' nodes once a frame: a rotation about an axis
// that replaces the node's own (its position kept), an orientation from a forward and an up
// vector in some frame, a squash along the node's y, and positions and directions between
// nodes in a frame.
#pragma once

#include "engine/core/math/vec3.h"

namespace engine {
class VelmiranObject;
}

namespace game {

// The axes the posing turns about (w 0).
inline constexpr engine::Vec3 AxisX{1, 0, 0, 0};
inline constexpr engine::Vec3 AxisY{0, 1, 0, 0};
inline constexpr engine::Vec3 AxisZ{0, 0, 1, 0};

// The local rotation becomes angle about the unit axis; the local position stays. A null
// node is ignored.
void setLocalRotationAxisAngle(engine::VelmiranObject* node, const engine::Vec3& axis, float angle);
// The node is oriented with forward and up in frame's coordinates (null: the world, the node
// itself: its parent's), its position kept. With recompute the pair is made orthogonal,
// keeping forward exactly when keepForward is set; else both are used unchanged.
void orientNode(engine::VelmiranObject* node, engine::VelmiranObject* frame, const engine::Vec3& forward,
                const engine::Vec3& up, int recompute, int keepForward);
// The local matrix scaled by (1, k, 1) about the node's own position.
void squashNode(engine::VelmiranObject* node, float k);
// The node's position in frame's coordinates (w 1); the origin for a null node.
engine::Vec3 positionIn(engine::VelmiranObject* node, engine::VelmiranObject* frame);
// The unit vector from a to b (w 0); zero when they coincide.
engine::Vec3 unitFromTo(const engine::Vec3& a, const engine::Vec3& b);

// The direction a rear swing arm points from its rest position (model frame) for a wheel
// compression and the wheel's mount.
engine::Vec3 swingArmDirection(const engine::Vec3& rest, float compression, const engine::Vec3& mount);

} // namespace game
