#include "engine/core/data/math_compress.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

constexpr std::uint32_t Speed = 0x1000;

TEST(MathCompress, DocumentedEncoding) {
    MathCompress sender(20, true, false), receiver(20, true, false);
    ASSERT_EQ(sender.addChannel(0, 0.01f, 10, Speed, nullptr), 1);
    ASSERT_EQ(receiver.addChannel(0, 0.01f, 10, Speed, nullptr), 1);
    std::uint8_t buf[4];
    ASSERT_EQ(sender.encode(0.26f, Speed, buf, 4), 1);
    EXPECT_EQ(buf[0], 3);
    EXPECT_FLOAT_EQ(sender.reference(Speed), 0.3f);
    EXPECT_FLOAT_EQ(receiver.decode(buf, Speed, 1), 0.3f);
    ASSERT_EQ(sender.encode(0.305f, Speed, buf, 4), 1);
    EXPECT_EQ(buf[0], 0);
    EXPECT_FLOAT_EQ(sender.reference(Speed), 0.3f);
}

TEST(MathCompress, LengthsAndRoundTrips) {
    struct Case {
        std::int32_t quanta;
        int bytes;
    } cases[] = {{127, 1},   {-128, 1},    {200, 2},      {-129, 2},    {32767, 2},   {-32768, 2},
                 {32768, 3}, {8388607, 3}, {-8388608, 3}, {8388608, 4}, {-8388609, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(MathCompress::lengthOf(c.quanta), c.bytes) << c.quanta;
        MathCompress m(4, true, false);
        m.addChannel(0, 0.0001f, 1, 7, nullptr);
        std::uint8_t buf[4];
        ASSERT_EQ(m.encode(float(c.quanta), 7, buf, 4), c.bytes) << c.quanta;
        EXPECT_FLOAT_EQ(m.decode(buf, 7, c.bytes), float(c.quanta)) << c.quanta;
    }
}

TEST(MathCompress, ShortRoomLeavesBothEndsInStep) {
    MathCompress sender(4, true, false), receiver(4, true, false);
    sender.addChannel(0, 0.01f, 10, Speed, nullptr);
    receiver.addChannel(0, 0.01f, 10, Speed, nullptr);
    std::uint8_t buf[4];
    EXPECT_EQ(sender.encode(100.0f, Speed, buf, 1), 0); // needs 2 bytes
    EXPECT_FLOAT_EQ(sender.reference(Speed), 0.0f);
    EXPECT_EQ(sender.encode(0.0f, Speed, buf, 0), 0);
    const int n = sender.encode(100.0f, Speed, buf, 4);
    ASSERT_EQ(n, 2);
    EXPECT_FLOAT_EQ(receiver.decode(buf, Speed, n), sender.reference(Speed));
}

TEST(MathCompress, UnknownIdsBadLengthsAndFullTables) {
    MathCompress m(2, true, true);
    EXPECT_EQ(m.addChannel(1, 0.1f, 10, 1, "a"), 1);
    EXPECT_EQ(m.addChannel(1, 0.1f, 10, 2, "b"), 1);
    EXPECT_EQ(m.addChannel(1, 0.1f, 10, 3, "c"), 0);
    EXPECT_EQ(m.slotOfName("b"), 1);
    EXPECT_EQ(m.slotOfName("c"), -1);
    std::uint8_t buf[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(m.encode(5, 99, buf, 4), 0);
    EXPECT_EQ(m.decode(buf, 99, 1), 0.0f);
    for (int length : {0, -1, 5, 100})
        EXPECT_EQ(m.decode(buf, 1, length), 0.0f) << length;
    EXPECT_EQ(m.resetChannel(4, 1), 1);
    EXPECT_FLOAT_EQ(m.reference(1), 4.0f);
    EXPECT_EQ(m.resetChannel(4, 99), 0);
}

} // namespace
} // namespace engine
