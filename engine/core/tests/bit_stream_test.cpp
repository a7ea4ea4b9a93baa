#include "engine/core/data/bit_stream.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(BitStream, DocumentedBytes) {
    std::uint8_t buf[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    BitStream w(buf, sizeof buf);
    w.writeBit(1);
    w.writeBit(0);
    w.writeBit(1);
    w.writeByte(0xFF);
    EXPECT_EQ(buf[0], 0xFD);
    EXPECT_EQ(buf[1], 0x07);

    std::uint8_t b32[6] = {};
    BitStream v(b32, sizeof b32);
    v.write32(0x11223344);
    EXPECT_EQ(b32[0], 0x44);
    EXPECT_EQ(b32[3], 0x11);
    EXPECT_EQ(v.finish(), 5u); // the current byte counts even without a bit
}

TEST(BitStream, RoundTripAtEveryBitPosition) {
    for (int lead = 0; lead < 8; ++lead) {
        std::uint8_t buf[16];
        BitStream w(buf, sizeof buf);
        for (int i = 0; i < lead; ++i)
            w.writeBit(i % 2);
        w.writeByte(0xA5);
        w.write32(0xDEADBEEF);
        w.writeBit(1);
        EXPECT_FALSE(w.overflowed());
        BitStream r;
        r.openRead(buf, sizeof buf);
        for (int i = 0; i < lead; ++i)
            EXPECT_EQ(r.readBit() != 0, i % 2 == 1) << lead;
        EXPECT_EQ(r.readByte() & 0xFF, 0xA5u) << lead;
        EXPECT_EQ(r.read32(), 0xDEADBEEFu) << lead;
        EXPECT_EQ(r.readBit(), 1u << ((lead + 40) % 8)) << lead; // the mask, not 1
    }
}

TEST(BitStream, NeverWritesPastItsCapacity) {
    std::uint8_t buf[4] = {0, 0, 0, 0x77};
    BitStream w(buf, 3);
    w.writeBit(1);
    w.write32(0xFFFFFFFF);
    for (int i = 0; i < 20; ++i)
        w.writeBit(1);
    EXPECT_TRUE(w.overflowed());
    EXPECT_EQ(buf[3], 0x77);
    BitStream r;
    r.openRead(buf, 3);
    for (int i = 0; i < 6; ++i)
        r.read32(); // reads past the end give zeros, not a crash
    EXPECT_EQ(r.readBit(), 0u);
}

} // namespace
} // namespace engine
