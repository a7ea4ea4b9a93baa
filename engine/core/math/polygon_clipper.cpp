#include "engine/core/math/polygon_clipper.h"

#include <cmath>

namespace engine {

int clipOutcode(const Vec3& v) {
    const float w = std::fabs(v.w);
    int code = 0;
    if (v.x > w) code |= 1;
    if (v.x < -w) code |= 2;
    if (v.y > w) code |= 4;
    if (v.y < -w) code |= 8;
    if (v.z > w) code |= 16;
    if (v.z < -w) code |= 32;
    return code;
}

namespace {

struct ClipPlane {
    int bit;
    int axis;
    bool upper; // k <= w, else k >= -w
};

constexpr ClipPlane planes[6] = {{32, 2, false}, {16, 2, true}, {8, 1, false},
                                 {4, 1, true},   {2, 0, false}, {1, 0, true}};

float distanceTo(const Vec3& v, const ClipPlane& p) {
    const float k = p.axis == 0 ? v.x : (p.axis == 1 ? v.y : v.z);
    return p.upper ? k - v.w : k + v.w;
}

// From the inside vertex towards the outside one, so that a shared edge is cut at the same
// point whichever polygon it belongs to.
Vec3 crossing(const Vec3& inside, const Vec3& outside, const ClipPlane& p) {
    const float di = distanceTo(inside, p), d0 = distanceTo(outside, p);
    const float s = di / (di - d0);
    return Vec3{inside.x + s * (outside.x - inside.x), inside.y + s * (outside.y - inside.y),
                inside.z + s * (outside.z - inside.z), inside.w + s * (outside.w - inside.w)};
}

// One Sutherland-Hodgman pass; -1 when the output would not fit.
int clipPass(Vec3* dst, const Vec3* src, int count, const ClipPlane& p) {
    int n = 0;
    auto emit = [&](const Vec3& v) {
        if (n >= MaxClipOutput) return false;
        dst[n++] = v;
        return true;
    };
    for (int i = 0; i < count; ++i) {
        const Vec3& prev = src[i == 0 ? count - 1 : i - 1];
        const Vec3& cur = src[i];
        const bool prevOut = (clipOutcode(prev) & p.bit) != 0;
        const bool curOut = (clipOutcode(cur) & p.bit) != 0;
        if (!prevOut && !curOut) {
            if (!emit(prev)) return -1;
        } else if (!prevOut && curOut) {
            if (!emit(prev) || !emit(crossing(prev, cur, p))) return -1;
        } else if (prevOut && !curOut) {
            if (!emit(crossing(cur, prev, p))) return -1;
        }
    }
    return n;
}

} // namespace

int clipPolygon(Vec3* out, const Vec3* in, int count) {
    if (count <= 0 || count > MaxClipInput) return 0;
    Vec3 buffers[2][MaxClipOutput];
    for (int i = 0; i < count; ++i)
        buffers[0][i] = in[i];
    int n = count;
    for (int pass = 0; pass < 6; ++pass) {
        n = clipPass(buffers[(pass + 1) & 1], buffers[pass & 1], n, planes[pass]);
        if (n <= 0) return 0;
    }
    for (int i = 0; i < n; ++i)
        out[i] = buffers[0][i];
    return n;
}

} // namespace engine
