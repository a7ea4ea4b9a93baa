// Clipping of small convex polygons in homogeneous clip coordinates (before the divide by
// w) against the six planes of the view volume -|w| <= x, y, z <= |w|.
#pragma once

#include "engine/core/math/vec3.h"

namespace engine {

inline constexpr int MaxClipInput = 10;
inline constexpr int MaxClipOutput = 16;

// Bits 1, 2: x > |w|, x < -|w|; 4, 8: the same for y; 16, 32: for z.
int clipOutcode(const Vec3& v);
// Clips the closed polygon of count vertices into out (room for MaxClipOutput; out may be
// in) and returns the vertex count: 0 when nothing is left, when count is above
// MaxClipInput, or when a polygon that is not convex would grow past the buffers.
int clipPolygon(Vec3* out, const Vec3* in, int count);

} // namespace engine
