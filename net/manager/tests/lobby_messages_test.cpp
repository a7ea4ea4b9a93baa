#include "net/manager/lobby_messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace net;

StartRecord fourPlayers() {
    StartRecord r;
    r.setup.trackId = 2;
    r.setup.laps = 3;
    r.setup.duration = 95.5f;
    for (int i : {0, 1, 3, 5}) {
        r.included[std::size_t(i)] = 1;
        r.records[std::size_t(i)][RecordSlotOffset] = std::uint8_t(i);
        r.records[std::size_t(i)][0] = std::uint8_t('A' + i);
    }
    return r;
}

TEST(LobbyMessages, TheStartRecordRoundTripsWithItsFixedLayout) {
    const StartRecord r = fourPlayers();
    std::uint8_t bytes[StartRecordSize];
    writeStartRecord(bytes, r);
    EXPECT_EQ(bytes[0], 22);
    EXPECT_EQ(bytes[1204], 900 & 0xFF);
    EXPECT_EQ(bytes[1205], 900 >> 8);
    EXPECT_EQ(bytes[4 + 32 + 24], 4); // the count
    StartRecord back;
    ASSERT_TRUE(readStartRecord(bytes, sizeof bytes, back));
    EXPECT_EQ(back.setup, r.setup);
    EXPECT_EQ(back.included, r.included);
    EXPECT_EQ(back.count(), 4);
    EXPECT_EQ(back.records[3][0], 'D');
}

TEST(LobbyMessages, DamagedStartRecordsAreRefused) {
    std::uint8_t good[StartRecordSize];
    writeStartRecord(good, fourPlayers());
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    };
    const Case cases[] = {
        {"another kind", 0, 23},
        {"another data length", 1204, 0},
        {"a flag that is no flag", 36 + 4 * 2, 2},
        {"a count that is not the flags' sum", 60, 5},
        {"a record in another slot than it names", 64 + 140 * 3 + RecordSlotOffset, 1},
        {"laps out of range", 4 + 20, 200},
        {"a negative track id", 4 + 15, 0x80},
    };
    for (const Case& c : cases) {
        std::uint8_t bad[StartRecordSize];
        std::memcpy(bad, good, sizeof bad);
        bad[c.offset] = c.value;
        StartRecord r;
        EXPECT_FALSE(readStartRecord(bad, sizeof bad, r)) << c.what;
    }
    StartRecord r;
    EXPECT_FALSE(readStartRecord(good, sizeof good - 1, r));
    EXPECT_FALSE(readStartRecord(nullptr, 0, r));
}

TEST(LobbyMessages, TheSetupRefusesValuesNoRaceHas) {
    const float durations[] = {std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(), -1.0f};
    for (float d : durations) {
        GameSetup s;
        s.duration = d;
        std::uint8_t bytes[GameSetupSize];
        writeGameSetup(bytes, s);
        GameSetup back;
        EXPECT_FALSE(readGameSetup(bytes, sizeof bytes, back)) << d;
    }
    GameSetup s;
    s.difficulty = 101;
    std::uint8_t bytes[GameSetupSize];
    writeGameSetup(bytes, s);
    GameSetup back;
    EXPECT_FALSE(readGameSetup(bytes, sizeof bytes, back));
    EXPECT_FALSE(readGameSetup(bytes, sizeof bytes + 1, back));
}

TEST(LobbyMessages, ARecordsSlotAndNameAreCheckedAndMadeSafe) {
    std::uint8_t record[FullRecordSize] = {};
    std::memcpy(record, "Ann\x01/..", 7);
    for (std::int32_t slot : {-1, 6, 100})
        for (int b = 0; b < 4; ++b) {
            record[RecordSlotOffset + std::size_t(b)] = std::uint8_t(std::uint32_t(slot) >> (8 * b));
            if (b == 3) {
                EXPECT_EQ(recordSlot(record, FullRecordSize), -1) << slot;
            }
        }
    std::memset(record + RecordSlotOffset, 0, 4);
    record[RecordSlotOffset] = 5;
    EXPECT_EQ(recordSlot(record, FullRecordSize), 5);
    EXPECT_EQ(recordSlot(record, ShortRecordSize), 5);
    EXPECT_EQ(recordSlot(record, 79), -1);
    char name[RecordNameSize];
    recordName(record, name);
    EXPECT_STREQ(name, "Ann?/..");
    std::memset(record, 'x', RecordNameSize + 2); // no terminator inside the name's field
    recordName(record, name);
    EXPECT_EQ(std::strlen(name), RecordNameSize - 1);
}

} // namespace
