#include "engine/world/orientation.h"

#include "engine/core/math/trig_tables.h"

namespace engine {

int orientationFromAngles(Vec3* lookOut, Vec3* upOut, float yaw, float pitch, float roll) {
    if (lookOut == nullptr || upOut == nullptr) {
        return 0;
    }
    Vec3 up{0, 1, 0, 0}, look{0, 0, 1, 0};
    float s = 0, c = 0;
    fastSinCos(roll, s, c);
    up = Vec3{up.x * c + up.y * s, up.y * c - up.x * s, up.z, up.w};
    fastSinCos(pitch, s, c);
    auto aboutX = [&](const Vec3& v) { return Vec3{v.x, v.y * c + v.z * s, v.z * c - v.y * s, v.w}; };
    up = aboutX(up);
    look = aboutX(look);
    fastSinCos(yaw, s, c);
    auto aboutY = [&](const Vec3& v) { return Vec3{v.x * c + v.z * s, v.y, v.z * c - v.x * s, v.w}; };
    up = aboutY(up);
    look = aboutY(look);
    *lookOut = look;
    *upOut = up;
    return 1;
}

void transformPointHomogeneous(Vec3& out, const Vec3& point, const Matrix4& matrix) {
    const auto& m = matrix.m;
    out = Vec3{point.x * m[0][0] + point.y * m[1][0] + point.z * m[2][0] + m[3][0],
               point.x * m[0][1] + point.y * m[1][1] + point.z * m[2][1] + m[3][1],
               point.x * m[0][2] + point.y * m[1][2] + point.z * m[2][2] + m[3][2],
               point.x * m[0][3] + point.y * m[1][3] + point.z * m[2][3] + m[3][3]};
}

} // namespace engine
