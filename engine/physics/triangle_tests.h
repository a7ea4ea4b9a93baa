// Sphere and segment tests on triangles given by their corners (terrain faces, ray hits).
#pragma once

#include "engine/core/math/vec3.h"

namespace engine {

// Inside when, for each edge, (edge x (point - edge start)) . n >= 0.
int pointInTriangle(const Vec3& point, const Vec3& n, const Vec3& t0, const Vec3& t1, const Vec3& t2);

// One-sided: the centre on the front side within radius of the plane, its projection inside
// the triangle or the sphere reaching an edge. Gives the projection, the normal and the depth.
int sphereTriangleContact(const Vec3& t0, const Vec3& t1, const Vec3& t2, const Vec3& centre, float radius,
                          Vec3* outPoint, Vec3* outNormal, float* outDepth);

// The sphere reaches an edge, or its centre lies anywhere in the triangle's prism.
int sphereNearTriangle(const Vec3& centre, float radius, const Vec3& t0, const Vec3& t1, const Vec3& t2);

// Front faces only; a hit nearer than *ioFraction (or any, when it is negative) is taken.
int segmentTriangleHit(const Vec3& t0, const Vec3& t1, const Vec3& t2, const Vec3& direction,
                       const Vec3& start, float length, Vec3* outPoint, Vec3* outNormal, float* ioFraction);

} // namespace engine
