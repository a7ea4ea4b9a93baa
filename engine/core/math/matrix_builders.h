// Projection, view and frame matrices for cameras, axis-angle rotations, and the general
// inverse of an affine matrix (scale and shear allowed).
#pragma once

#include "engine/core/math/matrix4.h"

namespace engine {

// Left-handed; depth range [0, 1] with zeroToOneDepth, else [-1, 1].
void frustumMatrix(Matrix4& out, float left, float right, float bottom, float top, float nearZ, float farZ,
                   int zeroToOneDepth);
// horizontalFov in radians, aspect width over height.
void perspectiveMatrix(Matrix4& out, float horizontalFov, float aspect, float nearZ, float farZ,
                       int zeroToOneDepth);
// The camera projection: zero-to-one depth.
void perspectiveMatrixFromRange(Matrix4& out, float nearZ, float farZ, float horizontalFov, float aspect);
// Translation by -position, then the rotation whose columns are side, up and forward.
void viewMatrixFromAxes(Matrix4& out, const Vec3& position, const Vec3& side, const Vec3& up,
                        const Vec3& forward);
void rotationMatrixZ(Matrix4& out, float angle);
void buildFrameMatrix(Matrix4& out, const Vec3& position, const Vec3& forward, const Vec3& up, float roll);
// Rows: up x forward, up, forward, position. With recompute the pair is made orthogonal,
// keeping forward when keepForward is set, else keeping up.
void basisFromVectors(Matrix4& out, const Vec3& position, const Vec3& forward, const Vec3& up, int recompute,
                      int keepForward);
// Writes the 3x3 part only; 0 when out is null.
int rotationMatrixFromAxisAngle(float angle, const Vec3& axis, Matrix4* out);
void scaleMatrixElements(Matrix4& out, const Matrix4& M, float s);
// The cofactor matrix of the affine M; transposed (the adjugate) when transpose is set.
void adjugateMatrix(Matrix4& out, const Matrix4& M, int transpose);
// 1, or 0 with out untouched when the 3x3 determinant is exactly 0.
int invertMatrix(Matrix4& out, const Matrix4& M);

} // namespace engine
