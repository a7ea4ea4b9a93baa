// Narrow-phase yes/no tests between spheres, oriented boxes, segments and mesh triangles,
// the exact ray-triangle hit, and the recording of sphere contacts and segment hits. Boxes
// are a centre and half extents in their own frame; triangle tests read the vertex array,
// box frame, normal mode and records of queryContext().
#pragma once

#include "engine/core/math/query_context.h"

namespace engine {

void getTriangleVertices(Vec3& v0, Vec3& v1, Vec3& v2, const MeshTriangle& triangle,
                         const VertexArray& vertices);
void getTriangleNormals(Vec3& n0, Vec3& n1, Vec3& n2, const MeshTriangle& triangle,
                        const VertexArray& vertices);

float pointSegmentDistance(const Vec3& p, const Vec3& a, const Vec3& b);
// p in the triangle's plane; edges count as inside.
bool pointInMeshTriangle(const Vec3& p, const MeshTriangle& triangle);

// A null matrix leaves its centre where it is. Touching counts.
bool spheresOverlap(const Vec3& c1, float r1, const Matrix4* M1, const Vec3& c2, float r2, const Matrix4* M2);
// M is the box's rigid placement. A sphere that only touches the box does not overlap.
bool sphereOverlapsBox(const Vec3& centre, const Vec3& half, const Vec3& c, float r, float rSquared,
                       const Matrix4& M);
bool segmentIntersectsSphere(const Vec3& a, const Vec3& b, const Vec3& c, float rSquared);
bool sphereTouchesTriangle(const MeshTriangle& triangle, const Vec3& c, float r, const Matrix4& M);
// One-sided, recording the nearest contact; 0 also for a contact not nearer than the record's.
int sphereContactsTriangle(const MeshTriangle& triangle, const Vec3& c, float r, const Matrix4& M);

// Sets the box frame from the two rigid placements, then boxesOverlapInFrame.
bool orientedBoxesOverlap(const Vec3& centreB, const Vec3& halfB, const Matrix4& MB, const Vec3& centreA,
                          const Vec3& halfA, const Matrix4& MA);
// Separating axes with box B given through the current box frame; touching boxes overlap.
bool boxesOverlapInFrame(const Vec3& centreA, const Vec3& halfA, const Vec3& centreB, const Vec3& halfB);
// M takes p and q into the box frame.
bool segmentOverlapsBox(const Vec3& centre, const Vec3& half, const Vec3& p, const Vec3& q, const Matrix4& M);
// M takes the triangle into the box frame.
bool triangleOverlapsBox(const Vec3& centre, const Vec3& half, const MeshTriangle& triangle,
                         const Matrix4& M);

// dir is a unit vector. Front faces only; edges and vertices hit. With a fraction, a hit
// not nearer than a non-negative stored fraction returns 1 and writes nothing.
int rayHitsTriangle(const MeshTriangle& triangle, const Vec3& dir, const Vec3& origin, float length,
                    Vec3* hitOut, Vec3* normalOut, float* fraction);
// segment[0] to segment[1] in its owner's frame, M into the mesh frame; records the hit.
int segmentHitsTriangle(const MeshTriangle& triangle, const Vec3 segment[2], std::uint16_t key,
                        const Matrix4& M);

void interpolateNormalLinear(Vec3& out, const Vec3& p, const Vec3& n, const Vec3& v0, const Vec3& v1,
                             const Vec3& v2, const Vec3& n0, const Vec3& n1, const Vec3& n2);
void interpolateNormalQuadratic(Vec3& out, const Vec3& p, const Vec3& n, const Vec3& v0, const Vec3& v1,
                                const Vec3& v2, const Vec3& n0, const Vec3& n1, const Vec3& n2);

} // namespace engine
