// The lap records and the menu's last choice the profile keeps: a lap is kept only when it
// beats the record, the block reads back what it wrote, a save without it (an older one)
// leaves them as they were, and a damaged block changes nothing.
#include "game/shell/profile/qv_profile_records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace game {
namespace {

QvProfileRecords sample() {
    QvProfileRecords records;
    EXPECT_TRUE(records.offerLap("Valley", "GhostRace", "buggy", 97.25f));
    EXPECT_TRUE(records.offerLap("Arena", "LapRace", "baja", 55.5f));
    EXPECT_TRUE(records.setLastChoice({"Arena", "LapRace", "baja", 3}));
    return records;
}

TEST(ProfileRecords, ALapIsKeptOnlyWhenItBeatsTheRecordAndIsATime) {
    QvProfileRecords records;
    EXPECT_EQ(records.bestLap("Valley", "LapRace", "buggy"), 0.0f);
    EXPECT_TRUE(records.offerLap("Valley", "LapRace", "buggy", 90.0f));
    EXPECT_FALSE(records.offerLap("Valley", "LapRace", "buggy", 90.0f)) << "a tie is no record";
    EXPECT_FALSE(records.offerLap("Valley", "LapRace", "buggy", 91.0f));
    EXPECT_TRUE(records.offerLap("Valley", "LapRace", "buggy", 89.5f));
    EXPECT_EQ(records.bestLap("Valley", "LapRace", "buggy"), 89.5f);
    EXPECT_EQ(records.bestLap("valley", "laprace", "Buggy"), 89.5f) << "the command line's spelling";
    EXPECT_FALSE(records.offerLap("VALLEY", "LapRace", "buggy", 89.6f));
    // Each track, activity and vehicle has a record of its own.
    EXPECT_TRUE(records.offerLap("Valley", "GhostRace", "buggy", 95.0f));
    EXPECT_TRUE(records.offerLap("Valley", "LapRace", "baja", 95.0f));
    EXPECT_EQ(records.bestLap("Valley", "LapRace", "buggy"), 89.5f);

    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad : {0.0f, -1.0f, std::nanf(""), inf, -inf})
        EXPECT_FALSE(records.offerLap("Valley", "LapRace", "buggy", bad)) << bad;
    EXPECT_FALSE(records.offerLap("", "LapRace", "buggy", 1.0f));
    EXPECT_FALSE(records.offerLap(std::string(65, 'x'), "LapRace", "buggy", 1.0f));
    EXPECT_FALSE(records.offerLap("Val\nley", "LapRace", "buggy", 1.0f));
    EXPECT_EQ(records.bestLap("Valley", "LapRace", "buggy"), 89.5f);
    EXPECT_EQ(records.records().size(), 3u);

    // A full table keeps its records and takes no others.
    for (std::size_t i = records.records().size(); i < QvProfileRecords::MaxRecords; ++i)
        ASSERT_TRUE(records.offerLap("T" + std::to_string(i), "LapRace", "buggy", 60.0f));
    EXPECT_FALSE(records.offerLap("Another", "LapRace", "buggy", 1.0f));
    EXPECT_TRUE(records.offerLap("Valley", "LapRace", "buggy", 80.0f)) << "a kept record still improves";
}

TEST(ProfileRecords, TheBlockReadsBackWhatItWroteAndAFullTableFits) {
    const QvProfileRecords written = sample();
    std::vector<std::uint8_t> bytes(4000, 0);
    const std::size_t used = written.write(bytes);
    ASSERT_GT(used, 12u);
    QvProfileRecords read;
    ASSERT_EQ(read.read(bytes), QvProfileRecords::ReadResult::Read);
    EXPECT_EQ(read.records(), written.records());
    EXPECT_EQ(read.lastChoice(), written.lastChoice());
    // Too small a buffer writes nothing.
    EXPECT_EQ(written.write(std::span(bytes).first(used - 1)), 0u);

    // The most records of the longest names fit beside the profile's own part of Save.dat.
    QvProfileRecords full;
    const std::string name(QvProfileRecords::MaxNameLength, 'n');
    for (std::size_t i = 0; i < QvProfileRecords::MaxRecords; ++i)
        ASSERT_TRUE(
            full.offerLap(name.substr(0, 60) + std::to_string(1000 + i), name, name, 1.0f + float(i)));
    ASSERT_TRUE(full.setLastChoice({name, name, name, 5}));
    std::vector<std::uint8_t> big(40000, 0);
    ASSERT_GT(full.write(big), 0u);
    QvProfileRecords back;
    ASSERT_EQ(back.read(big), QvProfileRecords::ReadResult::Read);
    EXPECT_EQ(back.records(), full.records());
}

TEST(ProfileRecords, WithoutABlockAsInAnOlderSaveNothingChanges) {
    QvProfileRecords records = sample();
    const std::vector<std::uint8_t> zeros(500, 0);
    EXPECT_EQ(records.read(zeros), QvProfileRecords::ReadResult::None);
    EXPECT_EQ(records.read({}), QvProfileRecords::ReadResult::None);
    EXPECT_EQ(records.records(), sample().records());
    EXPECT_TRUE(records.lastChoice().has_value());
}

TEST(ProfileRecords, ADamagedBlockIsRefusedWholeAndChangesNothing) {
    const QvProfileRecords written = sample();
    std::vector<std::uint8_t> good(600, 0);
    const std::size_t used = written.write(good);
    ASSERT_GT(used, 0u);
    // The body's sum is recomputed where a case changes the body, so that its own check
    // is what refuses it.
    const auto resum = [used](std::vector<std::uint8_t>& b) {
        std::uint32_t length = 0;
        std::memcpy(&length, b.data() + 4, 4);
        std::uint32_t hash = 2166136261u;
        for (std::size_t i = 12; i < 12 + length && i < b.size(); ++i)
            hash = (hash ^ b[i]) * 16777619u;
        std::memcpy(b.data() + 8, &hash, 4);
        (void)used;
    };
    struct Case {
        const char* name;
        void (*damage)(std::vector<std::uint8_t>&, std::size_t used);
        bool resummed;
    };
    const Case cases[] = {
        {"a flipped byte", [](std::vector<std::uint8_t>& b, std::size_t u) { b[u - 3] ^= 0x40; }, false},
        {"a length past the save",
         [](std::vector<std::uint8_t>& b, std::size_t) {
             const std::uint32_t huge = 0xFFFFFFF0u;
             std::memcpy(b.data() + 4, &huge, 4);
         },
         false},
        {"cut inside its head", [](std::vector<std::uint8_t>& b, std::size_t) { b.resize(7); }, false},
        {"a choice flag of 2", [](std::vector<std::uint8_t>& b, std::size_t) { b[12] = 2; }, true},
        {"a lap that is no number",
         [](std::vector<std::uint8_t>& b, std::size_t u) {
             const float nan = std::nanf("");
             std::memcpy(b.data() + u - 4, &nan, 4);
         },
         true},
        {"a negative lap",
         [](std::vector<std::uint8_t>& b, std::size_t u) {
             const float negative = -3.0f;
             std::memcpy(b.data() + u - 4, &negative, 4);
         },
         true},
        {"a longer body than its records",
         [](std::vector<std::uint8_t>& b, std::size_t) {
             std::uint32_t length = 0;
             std::memcpy(&length, b.data() + 4, 4);
             ++length;
             std::memcpy(b.data() + 4, &length, 4);
         },
         true},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes, used);
        if (c.resummed && bytes.size() >= 12) resum(bytes);
        QvProfileRecords records;
        ASSERT_TRUE(records.offerLap("Kept", "LapRace", "buggy", 10.0f));
        std::string why;
        EXPECT_EQ(records.read(bytes, &why), QvProfileRecords::ReadResult::Damaged) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
        EXPECT_EQ(records.records().size(), 1u) << c.name;
        EXPECT_FALSE(records.lastChoice().has_value()) << c.name;
    }
    // The same record twice is not a table write makes.
    QvProfileRecords twice;
    ASSERT_TRUE(twice.offerLap("A", "B", "C", 2.0f));
    ASSERT_TRUE(twice.offerLap("A", "B", "D", 2.0f));
    std::vector<std::uint8_t> bytes(300, 0);
    const std::size_t n = twice.write(bytes);
    ASSERT_GT(n, 0u);
    bytes[n - 5] = 'C';
    resum(bytes);
    QvProfileRecords records;
    EXPECT_EQ(records.read(bytes), QvProfileRecords::ReadResult::Damaged);
}

} // namespace
} // namespace game
