#include "engine/core/math/packed_rotation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// q and -q are the same rotation: compare the directions of the four-vectors, up to sign.
float rotationDistance(const Quaternion& a, const Quaternion& b) {
    const double na =
        std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z + double(a.w) * a.w);
    const double nb =
        std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z + double(b.w) * b.w);
    const double d = std::fabs(double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w);
    return static_cast<float>(1.0 - std::fmin(d / (na * nb), 1.0));
}

TEST(PackedRotation, ZeroCodeIsTheIdentity) {
    Quaternion q;
    unpackByteRotation(ByteRotation{}, q);
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, 0);
    EXPECT_EQ(q.z, 0);
    EXPECT_EQ(q.w, 1);
    unpackShortRotation(ShortRotation{}, q);
    EXPECT_EQ(q.w, 1);
}

TEST(PackedRotation, NegativeTableCosineUnpacksWithPositiveW) {
    Quaternion q;
    unpackByteRotation(ByteRotation{128, 127, 0, 0}, q); // table cosine about -4.4e-8
    EXPECT_FALSE(std::signbit(q.w));
    EXPECT_TRUE(std::signbit(q.x));
    unpackShortRotation(ShortRotation{2048, 0, 32767, 0}, q);
    EXPECT_FALSE(std::signbit(q.w));
    EXPECT_TRUE(std::signbit(q.y));
    unpackByteRotation(ByteRotation{200, 0, 0, 127}, q);
    EXPECT_GT(q.w, 0.0f);
    EXPECT_LT(q.z, 0.0f);
}

TEST(PackedRotation, UnpackedUnitAxesGiveUnitQuaternions) {
    Quaternion q;
    unpackByteRotation(ByteRotation{64, 0, 127, 0}, q); // a quarter of the table: half angle pi / 4
    EXPECT_NEAR(q.y, 0.70710678f, 1e-5);
    EXPECT_NEAR(q.w, 0.70710678f, 1e-5);
    unpackShortRotation(ShortRotation{1024, 0, 0, -32767}, q);
    EXPECT_NEAR(q.z, -0.70710678f, 1e-5);
    EXPECT_NEAR(q.w, 0.70710678f, 1e-5);
}

struct Axis {
    int x, y, z; // unit length at scale 127
};
const Axis byteAxes[] = {{127, 0, 0}, {0, -127, 0}, {0, 0, 127}, {73, 73, 74}, {-90, 0, 90}, {-44, 99, -66}};

TEST(PackedRotation, BytePackingInvertsUnpackingForEveryCode) {
    for (int code = 0; code < ByteRotationCodes; ++code) {
        for (const Axis& a : byteAxes) {
            const ByteRotation in{static_cast<std::uint8_t>(code), static_cast<std::int8_t>(a.x),
                                  static_cast<std::int8_t>(a.y), static_cast<std::int8_t>(a.z)};
            Quaternion q, back;
            unpackByteRotation(in, q);
            ByteRotation packed;
            packByteRotation(packed, q);
            unpackByteRotation(packed, back);
            EXPECT_LT(rotationDistance(q, back), 1e-5f) << code;
            if (code <= 127 && code > 0) {
                // The canonical half of the table comes back code for code.
                EXPECT_EQ(packed.angle, in.angle) << code;
                EXPECT_EQ(packed.x, in.x) << code;
                EXPECT_EQ(packed.y, in.y) << code;
                EXPECT_EQ(packed.z, in.z) << code;
            }
        }
    }
}

TEST(PackedRotation, ShortPackingInvertsUnpackingForEveryCode) {
    const int scale = 32767;
    const int axes[][3] = {{scale, 0, 0}, {0, 0, -scale}, {18918, 18918, 18918}, {-23170, 23170, 0}};
    for (int code = 0; code < ShortRotationCodes; ++code) {
        for (const auto& a : axes) {
            const ShortRotation in{static_cast<std::uint16_t>(code), static_cast<std::int16_t>(a[0]),
                                   static_cast<std::int16_t>(a[1]), static_cast<std::int16_t>(a[2])};
            Quaternion q, back;
            unpackShortRotation(in, q);
            ShortRotation packed;
            packShortRotation(packed, q);
            ASSERT_LT(packed.angle, ShortRotationCodes);
            unpackShortRotation(packed, back);
            ASSERT_LT(rotationDistance(q, back), 1e-6f) << code;
            if (code <= 2047 && code > 0) {
                ASSERT_EQ(packed.angle, in.angle) << code;
                ASSERT_NEAR(packed.x, in.x, 1) << code;
                ASSERT_NEAR(packed.y, in.y, 1) << code;
                ASSERT_NEAR(packed.z, in.z, 1) << code;
            }
        }
    }
}

TEST(PackedRotation, FullTurnStaysInsideTheTable) {
    const Quaternion fullTurn{0, 0, 0, -1}; // 2 pi about any axis
    ShortRotation s;
    packShortRotation(s, fullTurn);
    EXPECT_LT(s.angle, ShortRotationCodes);
    Quaternion q;
    unpackShortRotation(s, q);
    EXPECT_LT(rotationDistance(q, fullTurn), 1e-6f);
    const Quaternion nearlyFull{0, 0.0001f, 0, -0.99999999f};
    packShortRotation(s, nearlyFull);
    EXPECT_LT(s.angle, ShortRotationCodes);
    ByteRotation b;
    packByteRotation(b, fullTurn);
    unpackByteRotation(b, q);
    EXPECT_LT(rotationDistance(q, fullTurn), 1e-6f);
}

TEST(PackedRotation, StoredShortCodesPastTheTableAreTheSameRotationModuloTheTable) {
    Quaternion a, b;
    unpackShortRotation(ShortRotation{4096 + 100, 0, 32767, 0}, a);
    unpackShortRotation(ShortRotation{100, 0, 32767, 0}, b);
    EXPECT_LT(rotationDistance(a, b), 1e-6f);
}

} // namespace
} // namespace engine
