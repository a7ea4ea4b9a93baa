// Small geometric functions: point arrays through a matrix, planes from points, line
// against plane, 2D line intersection and rotation about an axis.
#pragma once

#include "engine/core/math/matrix4.h"

#include <cstddef>

namespace engine {

// dst_i.xyz = src_i.xyz M with the translation; dst's fourth float is not written. Strides
// in bytes; a srcStride of 0 means dstStride.
void transformPointArray(void* dst, const void* src, const Matrix4& M, int count, std::size_t dstStride,
                         std::size_t srcStride);
// Unit normal of the triangle (w of p1), (0, 0, 0, 1) when degenerate; distanceOut, when
// given, receives d with n . x + d = 0 on the plane.
void planeFromPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2, Vec3& normalOut, float* distanceOut);
// The infinite line through p0 and p1 against the plane of a, b, c; p1 when parallel.
void intersectLinePlane(const Vec3& p0, const Vec3& p1, const Vec3& a, const Vec3& b, const Vec3& c,
                        Vec3& out);
// 1 with the parameters of both lines, or 0 when an output is missing or they are parallel.
int intersectLines2D(float px, float py, float pdx, float pdy, float qx, float qy, float qdx, float qdy,
                     float* tOut, float* sOut);
// About a unit axis; w of the result is 1. 0 when out is null.
int rotateVectorAboutAxis(float angle, const Vec3& axis, const Vec3& v, Vec3* out);

} // namespace engine
