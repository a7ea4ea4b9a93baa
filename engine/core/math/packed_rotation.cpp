#include "engine/core/math/packed_rotation.h"

#include "engine/core/math/trig_tables.h"

#include <bit>
#include <cmath>

namespace engine {
namespace {

struct RotationCode {
    float scaledSin; // sin(half angle) over the component scale
    float c;
};

constexpr float ShortAngleStep = 0.00076699042f; // pi / 4096
constexpr float ByteAngleStep = 0.012271847f;    // pi / 256
constexpr float ShortComponentScale = 32767.0f;
constexpr float ByteComponentScale = 127.0f;

RotationCode shortCodes[ShortRotationCodes];
RotationCode byteCodes[ByteRotationCodes];

void unpack(const RotationCode& entry, float x, float y, float z, Quaternion& out) {
    out = Quaternion{entry.scaledSin * x, entry.scaledSin * y, entry.scaledSin * z, entry.c};
    if (std::signbit(entry.c)) {
        // Same rotation with w >= 0: flip every sign bit.
        auto flip = [](float v) {
            return std::bit_cast<float>(std::bit_cast<std::uint32_t>(v) ^ 0x80000000u);
        };
        out = Quaternion{flip(out.x), flip(out.y), flip(out.z), flip(out.w)};
    }
}

// Angle code (half angle over the table step) and axis components scaled to the code range.
// q and -q are the same rotation, so q is taken with w >= 0; the half angle then lies in
// [0, pi / 2] and the code in the lower half of the table. The segmented arc cosine keeps
// the small angles of fine codes, which the plain table would blur.
template <typename Component>
int packCode(const Quaternion& q, float angleStep, int codeCount, float componentScale,
             Component axisOut[3]) {
    const float sign = q.w < 0.0f ? -1.0f : 1.0f;
    Vec3 v{q.x * sign, q.y * sign, q.z * sign, 1.0f};
    const float halfAngle = tableAcos(clampFloat(q.w * sign, -1.0f, 1.0f));
    float lengthSq = lengthSquared3(v);
    if (!(lengthSq < FltMax) || !(q.w == q.w)) lengthSq = 0.0f; // NaN or infinite: the identity
    if (lengthSq == 0.0f) v = Vec3{};
    const float n = lengthSq > 0.0f ? invSqrt(lengthSq) : 0.0f;
    const float components[3] = {v.x * n, v.y * n, v.z * n};
    for (int i = 0; i < 3; ++i) {
        const float c =
            clampFloat(std::nearbyint(components[i] * componentScale), -componentScale, componentScale);
        axisOut[i] = static_cast<Component>(c);
    }
    int code = static_cast<int>(std::nearbyint(halfAngle / angleStep));
    if (lengthSq == 0.0f) code = 0;
    return code < 0 ? 0 : (code > codeCount - 1 ? codeCount - 1 : code);
}

struct TableBuilder {
    TableBuilder() { buildRotationCodeTables(); }
} const tableBuilder;

} // namespace

void buildRotationCodeTables() {
    for (int i = 0; i < ShortRotationCodes; ++i) {
        const double a = static_cast<double>(i) * ShortAngleStep;
        shortCodes[i] =
            RotationCode{static_cast<float>(std::sin(a)) * 3.0518509e-5f, static_cast<float>(std::cos(a))};
    }
    for (int j = 0; j < ByteRotationCodes; ++j) {
        const double a = static_cast<double>(j) * ByteAngleStep;
        byteCodes[j] =
            RotationCode{static_cast<float>(std::sin(a)) * 0.0078740157f, static_cast<float>(std::cos(a))};
    }
}

void unpackByteRotation(const ByteRotation& code, Quaternion& out) {
    unpack(byteCodes[code.angle], code.x, code.y, code.z, out);
}

void unpackShortRotation(const ShortRotation& code, Quaternion& out) {
    unpack(shortCodes[code.angle & (ShortRotationCodes - 1)], code.x, code.y, code.z, out);
}

void packByteRotation(ByteRotation& out, const Quaternion& q) {
    std::int8_t axis[3];
    out.angle =
        static_cast<std::uint8_t>(packCode(q, ByteAngleStep, ByteRotationCodes, ByteComponentScale, axis));
    out.x = axis[0];
    out.y = axis[1];
    out.z = axis[2];
}

void packShortRotation(ShortRotation& out, const Quaternion& q) {
    std::int16_t axis[3];
    out.angle = static_cast<std::uint16_t>(
        packCode(q, ShortAngleStep, ShortRotationCodes, ShortComponentScale, axis));
    out.x = axis[0];
    out.y = axis[1];
    out.z = axis[2];
}

} // namespace engine
