#include "engine/core/math/matrix4.h"

#include "engine/core/math/trig_tables.h"

namespace engine {

void rotateMatrixByAngle(Matrix4& M, float ax, float ay, float az, float angle, int normalize) {
    float s, c;
    coarseSinCos(angle, s, c);
    rotateMatrix(M, ax, ay, az, c, s, normalize);
}

} // namespace engine
