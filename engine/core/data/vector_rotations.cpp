#include "engine/core/data/vector_rotations.h"

#include "engine/core/math/trig_tables.h"

namespace engine {

void rotateAboutY(Vec3& out, const Vec3& v, float angle) {
    float s, c;
    fastSinCos(angle, s, c);
    const Vec3 in = v;
    out.x = c * in.x + s * in.z;
    out.y = in.y;
    out.z = c * in.z - s * in.x;
}

void rotateAboutZ(Vec3& out, const Vec3& v, float angle) {
    float s, c;
    fastSinCos(angle, s, c);
    const Vec3 in = v;
    out.x = c * in.x - s * in.y;
    out.y = s * in.x + c * in.y;
    out.z = in.z;
}

} // namespace engine
