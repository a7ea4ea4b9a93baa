// The player profile: its defaults, the rider and vehicle choices, store points, the names of
// two local players, completion, the header file and the save layout with its refusals.
#include "engine/core/data/bit_stream.h"
#include "game/shell/profile/qv_options.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/tests/small_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace game {
namespace {

struct World {
    test::SmallLibrary lib;
    QvSeasons seasons;
    QvProfile profile;
    explicit World(std::string vehicles = test::SmallVehicles)
        : lib(std::move(vehicles)),
          profile(false, {&lib.settings, &lib.library, nullptr, &seasons, nullptr, {}}) {
        resetMixes(lib.settings);
        resetOptions(lib.settings);
        profile.statistics.tracks.resize(2);
    }
    std::vector<std::uint8_t> save() {
        std::vector<std::uint8_t> buffer(64000);
        buffer.resize(profile.save(buffer.data(), buffer.size()));
        return buffer;
    }
};

// A profile, its settings, catalogue and seasons changed from their defaults everywhere the
// save reaches.
void changeEverything(World& w) {
    QvProfile& p = w.profile;
    copyField(p.name, "Rosa");
    p.overall = 12.5f, p.nationalMx = 25.0f, p.supercrossMx = 6.25f, p.nationalAtv = 0.5f,
    p.supercrossAtv = 100.0f;
    p.challenges = 50.0f, p.lastVehicleType = 1, p.catalogue = 33.0f;
    copyField(p.accountName, "rosa_rides");
    copyField(p.password, "secret");
    copyField(p.email, "rosa@example.org");
    p.setInitials("RMV");
    p.setRiderName("ROSA");
    p.setCustomRiderName("ROSA M");
    copyField(p.number, "77");
    copyField(p.customNumber, "7");
    p.splitHorizontal = 1, p.vibration = 0, p.vehicleOptionA = 1, p.vehicleOptionB = 0;
    p.overlays = {1, 0, 1, 0, 0, 1, 1, 0, 1, 0};
    p.controllerPreset = 2;
    p.storePoints = 999999999;
    p.selectionValue = -5;
    for (std::size_t i = 0; i < p.vehicleSelection.size(); ++i)
        p.vehicleSelection[i] = static_cast<std::uint8_t>(i * 3);
    p.customRider = 0, p.proRiderKind = 2, p.gearSetIndex = 1, p.gear = {0, 1, -1, 0};
    p.proRider = {1, -1, 0}, p.proRiderExtra = {3, -4, 5};
    p.statistics.summary[0] = 9, p.statistics.summary[135] = 200;
    p.statistics.tracks[1].push_back({});
    p.statistics.tracks[1][0][147] = 42;
    QvSettings& s = w.lib.settings;
    s.ecosystemCollision = 0, s.brakeGyro = 0, s.gasGyro = 1, s.hayBaleReplacement = 0;
    s.setMetric(true);
    s.currentMix = {{1, 0, 3, 4, 5, 6, 100}, 2};
    s.customMix = {{0, 0, 100, 99, 1, 2, 3}, 4};
    s.stuntKeyFlags[2][40] = 7, s.stuntKeyFlags[0][0] = 1;
    w.lib.library.findEntry("Buggy Skin 2")->setLocked(false);
    QvChampionship& nat = w.seasons.nationalMx;
    nat.startSeason();
    nat.week = 9, nat.difficulty = 2, nat.bikeClass = 1, nat.holeshots = 3, nat.flags = 5;
    nat.rider(2).rounds[3] = {15, 1, 2, 8, 7, 0, 0, 0, 0, 0, 1, 15, 0.0f, 0.0f};
    nat.rider(2).totalPoints = 15;
    QvChampionship& sx = w.seasons.supercrossAtv;
    sx.startSeason();
    sx.week = 17;
    sx.rider(11).rounds[15] = {0, 0, 0, 0, 0, 1, 1, 1, 4, 1, 0, 10, 0.0f, 0.0f};
    sx.rider(11).totalPoints = 10;
    QvChampionship& car = w.seasons.nationalCar;
    car.startSeason();
    car.week = 4, car.difficulty = 1, car.physicsMode = 1, car.holeshots = 2, car.flags = 2;
    car.rider(1).rounds[2] = {12, 2, 1, 7, 8, 0, 0, 0, 0, 0, 2, 12, 0.0f, 0.0f};
    car.rider(1).totalPoints = 12;
}

// The bit where the save's block of the cars' season starts: the end of the layout of four
// seasons. SIZE_MAX when the save has none.
std::size_t carBlockBit(const std::vector<std::uint8_t>& save) {
    // The stream's bits, least significant first.
    std::vector<std::uint8_t> bits(save.size() * 8);
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i] = (save[i / 8] >> (i % 8)) & 1u;
    auto value = [&](std::size_t at, int count) {
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i)
            v |= std::uint32_t(bits[at + std::size_t(i)]) << i;
        return v;
    };
    for (std::size_t at = 0; at + 40 <= bits.size(); ++at)
        if (value(at, 32) == QvProfile::CarSeasonTag && value(at + 32, 8) == QvProfile::CarSeasonVersion)
            return at;
    return SIZE_MAX;
}

// The save as a writer of the layout alone makes it: its bits up to the block, in the bytes
// its stream counts (the byte it ends in), followed by padding zeros.
std::vector<std::uint8_t> layoutAlone(const std::vector<std::uint8_t>& save, std::size_t blockBit,
                                      std::size_t padding) {
    std::vector<std::uint8_t> out(blockBit / 8 + 1 + padding);
    engine::BitStream in;
    in.openRead(save.data(), static_cast<std::uint32_t>(save.size()));
    engine::BitStream w(out.data(), static_cast<std::uint32_t>(out.size()));
    for (std::size_t i = 0; i < blockBit; ++i)
        w.writeBit(in.readBit() ? 1 : 0);
    w.finish();
    return out;
}

TEST(Profile, SavedAndLoadedFieldByFieldAndTheSameBytesAfterASecondTrip) {
    World a;
    changeEverything(a);
    const std::vector<std::uint8_t> saved = a.save();
    ASSERT_GT(saved.size(), std::size_t(QvProfile::FixedSize));

    World b;
    std::string error;
    ASSERT_EQ(b.profile.load(saved.data(), saved.size(), &error), saved.size()) << error;
    EXPECT_TRUE(b.profile.unlocksApplied());
    const QvProfile& p = b.profile;
    EXPECT_STREQ(p.name, "Rosa");
    EXPECT_EQ(p.overall, 12.5f);
    EXPECT_EQ(p.supercrossMx, 6.25f);
    EXPECT_EQ(p.supercrossAtv, 100.0f);
    EXPECT_EQ(p.challenges, 50.0f);
    EXPECT_EQ(p.lastVehicleType, 1);
    EXPECT_EQ(p.catalogue, 33.0f);
    EXPECT_STREQ(p.accountName, "rosa_rides");
    EXPECT_STREQ(p.password, "") << "the password is never saved";
    EXPECT_EQ(std::search(saved.begin(), saved.end(), std::begin("secret"), std::end("secret") - 1),
              saved.end());
    EXPECT_STREQ(p.email, "rosa@example.org");
    EXPECT_STREQ(p.initials, "RMV");
    EXPECT_STREQ(p.riderName, "ROSA");
    EXPECT_STREQ(p.customRiderName, "ROSA M");
    EXPECT_STREQ(p.number, "77");
    EXPECT_STREQ(p.customNumber, "7");
    EXPECT_EQ(p.splitHorizontal, 1);
    EXPECT_EQ(p.vibration, 0);
    EXPECT_EQ(p.vehicleOptionA, 1);
    EXPECT_EQ(p.vehicleOptionB, 0);
    EXPECT_EQ(p.overlays, a.profile.overlays);
    EXPECT_EQ(p.controllerPreset, 2);
    EXPECT_EQ(b.lib.settings.controllerPreset[0], 2);
    EXPECT_EQ(p.storePoints, 999999999);
    EXPECT_EQ(p.selectionValue, -5);
    EXPECT_EQ(p.vehicleSelection, a.profile.vehicleSelection);
    EXPECT_EQ(p.customRider, 0);
    EXPECT_EQ(p.proRiderKind, 2);
    EXPECT_EQ(p.gearSetIndex, 1);
    EXPECT_EQ(p.gear, a.profile.gear);
    EXPECT_EQ(p.proRider, a.profile.proRider);
    EXPECT_EQ(p.proRiderExtra, a.profile.proRiderExtra);
    EXPECT_EQ(p.statistics.summary, a.profile.statistics.summary);
    ASSERT_EQ(p.statistics.tracks[1].size(), 1u);
    EXPECT_EQ(p.statistics.tracks[1][0][147], 42);
    const QvSettings& s = b.lib.settings;
    EXPECT_EQ(s.ecosystemCollision, 0);
    EXPECT_EQ(s.gasGyro, 1);
    EXPECT_EQ(s.hayBaleReplacement, 0);
    EXPECT_TRUE(s.isMetric());
    EXPECT_STREQ(s.speedUnit, "kph");
    EXPECT_EQ(s.currentMix.index, 2);
    EXPECT_EQ(s.currentMix.levels, a.lib.settings.currentMix.levels);
    EXPECT_EQ(s.customMix.levels, a.lib.settings.customMix.levels);
    EXPECT_EQ(s.stuntKeyFlags, a.lib.settings.stuntKeyFlags);
    EXPECT_FALSE(b.lib.library.findEntry("Buggy Skin 2")->isLocked());
    EXPECT_TRUE(b.lib.library.findEntry("Buggy Skin 3")->isLocked());
    EXPECT_EQ(b.seasons.nationalMx.week, 9);
    EXPECT_EQ(b.seasons.nationalMx.difficulty, 2);
    EXPECT_EQ(b.seasons.nationalMx.holeshots, 3);
    EXPECT_EQ(b.seasons.nationalMx.flags & 7, 5);
    EXPECT_EQ(b.seasons.nationalMx.rider(2).rounds[3].moto2Points, 7);
    EXPECT_EQ(b.seasons.supercrossAtv.rider(11).rounds[15].heatPosition, 4);
    EXPECT_EQ(b.seasons.supercrossAtv.week, 17);
    const QvChampionship& car = b.seasons.nationalCar;
    EXPECT_EQ(car.week, 4);
    EXPECT_EQ(car.difficulty, 1);
    EXPECT_EQ(car.physicsMode, 1);
    EXPECT_EQ(car.holeshots, 2);
    EXPECT_EQ(car.vehicleType, QvSeasons::DefaultCarType);
    EXPECT_EQ(car.rider(1).rounds[2].moto1Points, 7);
    EXPECT_EQ(car.rider(1).rounds[2].moto2Points, 8);
    EXPECT_EQ(car.rider(1).rounds[2].roundPoints, 12);
    EXPECT_EQ(car.rider(1).totalPoints, 12);

    EXPECT_EQ(b.save(), saved) << "a second trip writes the same bytes";
}

TEST(Profile, AFreshProfileRoundTripsIntoAnotherAndKeepsWhatTheSaveDoesNotHold) {
    World a, b;
    const std::vector<std::uint8_t> saved = a.save();
    b.profile.damaged = 1;
    copyField(b.profile.folder, "PROFILE03");
    b.profile.gearChosen = 1;
    ASSERT_EQ(b.profile.load(saved.data(), saved.size()), saved.size());
    EXPECT_EQ(b.save(), saved);
    EXPECT_STREQ(b.profile.name, "Player");
    EXPECT_EQ(b.profile.damaged, 1);
    EXPECT_STREQ(b.profile.folder, "PROFILE03");
    EXPECT_EQ(b.profile.gearChosen, 1);
}

TEST(Profile, DamagedAndTruncatedSavesAreRefusedAndEverythingKeepsItsValue) {
    World a;
    changeEverything(a);
    const std::vector<std::uint8_t> good = a.save();
    const std::size_t bits =
        QvOnlineStatistics::SummarySize + 2 * 4 + QvOnlineStatistics::RecordSize + QvProfile::FixedSize;
    // The first season starts after the unlock bits, whose count the save holds.
    std::uint32_t unlockBits = 0;
    for (int i = 0; i < 4; ++i)
        unlockBits |= std::uint32_t(good[bits + 4 + std::size_t(i)]) << (8 * i);
    const std::size_t seasonBit = (bits + 8) * 8 + unlockBits;

    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    auto put32 = [](std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t x) {
        for (int i = 0; i < 4; ++i)
            v[at + std::size_t(i)] = static_cast<std::uint8_t>(x >> (8 * i));
    };
    const std::size_t header =
        QvOnlineStatistics::SummarySize + 8 + QvOnlineStatistics::RecordSize + 17 + 156;
    const Case cases[] = {
        {"empty", [](auto& v) { v.clear(); }},
        {"cut inside the fixed part", [](auto& v) { v.resize(300); }},
        {"cut inside the bits", [](auto& v) { v.resize(v.size() - 3); }},
        {"a statistics count beyond the records", [&](auto& v) { put32(v, 136, 1000); }},
        {"a negative statistics count", [&](auto& v) { put32(v, 136, 0xFFFFFFFFu); }},
        {"a completion that is no number", [&](auto& v) { put32(v, header + 8, 0x7FC00000u); }},
        {"a completion above 100", [&](auto& v) { put32(v, header + 12, 0x43480000u); }},
        {"a vehicle type of none of ours", [&](auto& v) { put32(v, header + 32, 12); }},
        {"unlock bits longer than the save", [&](auto& v) { put32(v, bits + 4, 0x7FFFFFFFu); }},
        {"a season of another type",
         [&](auto& v) { v[seasonBit / 8] ^= std::uint8_t(1u << (seasonBit % 8)); }},
        {"unlock bits shorter than the catalogue's", [&](auto& v) { put32(v, bits + 4, unlockBits - 1); }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> damaged = good;
        c.damage(damaged);
        World b;
        b.profile.setRiderName("KEPT");
        b.lib.settings.gasGyro = 1;
        const std::vector<std::uint8_t> before = b.save();
        std::string error;
        EXPECT_EQ(b.profile.load(damaged.data(), damaged.size(), &error), 0u) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_STREQ(b.profile.riderName, "KEPT") << c.what;
        EXPECT_EQ(b.lib.settings.gasGyro, 1) << c.what;
        EXPECT_EQ(b.save(), before) << c.what << ": nothing changed";
    }
}

TEST(Profile, EveryCutOfASaveIsRefused) {
    World a;
    changeEverything(a);
    const std::vector<std::uint8_t> good = a.save();
    World b;
    const std::vector<std::uint8_t> before = b.save();
    // A cut at the end of the layout of four seasons is a save of that layout, which loads.
    const std::size_t layoutEnd = carBlockBit(good);
    ASSERT_NE(layoutEnd, SIZE_MAX);
    for (std::size_t n = 0; n < good.size(); n += 7) {
        if (n * 8 == layoutEnd) continue;
        EXPECT_EQ(b.profile.load(good.data(), n), 0u) << n;
    }
    EXPECT_EQ(b.save(), before);
}

// The cars' season follows the layout in a block of its own: a save of the layout alone (as
// a writer before the block made it) loads whole with the car season at its defaults, and
// its reader stops where the block would start.
TEST(Profile, ASaveOfTheLayoutAloneLoadsWithTheCarSeasonAtItsDefaults) {
    World a;
    changeEverything(a);
    const std::vector<std::uint8_t> saved = a.save();
    const std::size_t blockBit = carBlockBit(saved);
    ASSERT_NE(blockBit, SIZE_MAX);
    for (std::size_t padding : {std::size_t(0), std::size_t(64000)}) {
        SCOPED_TRACE(padding);
        const std::vector<std::uint8_t> old = layoutAlone(saved, blockBit, padding);
        World b;
        b.seasons.nationalCar.startSeason();
        b.seasons.nationalCar.week = 7;
        std::string error;
        EXPECT_EQ(b.profile.load(old.data(), old.size(), &error), blockBit / 8 + 1) << error;
        EXPECT_EQ(b.seasons.nationalCar.week, 0) << "the car season at its defaults";
        EXPECT_EQ(b.seasons.nationalCar.holeshots, 0);
        EXPECT_EQ(b.seasons.nationalMx.week, 9);
        EXPECT_EQ(b.seasons.supercrossAtv.week, 17);
        EXPECT_STREQ(b.profile.riderName, "ROSA");
        // Saved again it has its block, and the layout before it is the old one bit for bit.
        const std::vector<std::uint8_t> again = b.save();
        EXPECT_EQ(carBlockBit(again), blockBit);
        EXPECT_EQ(layoutAlone(again, blockBit, 0), layoutAlone(saved, blockBit, 0));
    }
}

TEST(Profile, ADamagedCarSeasonBlockIsRefusedAndOneOfAnotherCarStartsAgain) {
    World a;
    changeEverything(a);
    const std::vector<std::uint8_t> good = a.save();
    const std::size_t blockBit = carBlockBit(good);
    ASSERT_NE(blockBit, SIZE_MAX);
    auto flip = [](std::vector<std::uint8_t>& v, std::size_t bit) {
        v[bit / 8] ^= std::uint8_t(1u << (bit % 8));
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"another tag", [&](auto& v) { flip(v, blockBit + 3); }},
        {"version 0", [&](auto& v) { flip(v, blockBit + 32); }},
        {"a length past the end", [&](auto& v) { flip(v, blockBit + 40 + 30); }},
        {"the block cut in its head", [&](auto& v) { v.resize((blockBit + 7) / 8 + 2); }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> damaged = good;
        c.damage(damaged);
        World b;
        b.seasons.nationalCar.startSeason();
        b.seasons.nationalCar.week = 7;
        const std::vector<std::uint8_t> before = b.save();
        std::string error;
        EXPECT_EQ(b.profile.load(damaged.data(), damaged.size(), &error), 0u) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(b.seasons.nationalCar.week, 7) << c.what;
        EXPECT_EQ(b.save(), before) << c.what << ": nothing changed";
    }
    // A season saved for another car than the game's cars' season: that season starts again,
    // and the rest of the save loads.
    World b;
    b.seasons.nationalCar.init(QvSeasons::DefaultCarType + 3, 6, QvChampionship::National);
    b.seasons.nationalCar.week = 7;
    std::string error;
    EXPECT_EQ(b.profile.load(good.data(), good.size(), &error), good.size()) << error;
    EXPECT_EQ(b.seasons.nationalCar.week, 0);
    EXPECT_EQ(b.seasons.nationalMx.week, 9);
}

TEST(Profile, NamesWithoutTerminatorsAreCutToTheirFields) {
    World a;
    std::vector<std::uint8_t> saved = a.save();
    const std::size_t names = QvOnlineStatistics::SummarySize + 8 + 17;
    // accountName (20) in both copies, riderName (32) at 84 of the 156-byte block.
    std::memset(saved.data() + names + 84, 'X', 32);
    std::memset(saved.data() + names + 156, 'N', 8);
    std::memset(saved.data() + names + 156 + 40 + 123, 'Y', 20);
    World b;
    ASSERT_GT(b.profile.load(saved.data(), saved.size()), 0u);
    EXPECT_EQ(std::string(b.profile.riderName), std::string(31, 'X'));
    EXPECT_EQ(std::string(b.profile.name), std::string(7, 'N'));
    EXPECT_EQ(std::string(b.profile.accountName), std::string(19, 'Y'));
}

TEST(Profile, UnlocksOfAnotherCatalogueArePassedOverAndTheRestLoads) {
    World a;
    changeEverything(a);
    const std::vector<std::uint8_t> saved = a.save();
    std::string other = test::SmallVehicles;
    other.replace(other.find("numSkins = 3"), 12, "numSkins = 5");
    World b(other);
    ASSERT_NE(b.lib.library.catalogueIdentity(), a.lib.library.catalogueIdentity());
    ASSERT_EQ(b.profile.load(saved.data(), saved.size()), saved.size());
    EXPECT_FALSE(b.profile.unlocksApplied());
    EXPECT_TRUE(b.lib.library.findEntry("Buggy Skin 2")->isLocked()) << "the catalogue keeps its own state";
    EXPECT_STREQ(b.profile.riderName, "ROSA");
    EXPECT_EQ(b.seasons.nationalMx.week, 9);
}

TEST(Profile, StorePointsAddHalfTruncatedAndStayInRange) {
    struct Case {
        std::int32_t start;
        std::int64_t add;
        std::int32_t expected;
    };
    const Case cases[] = {{0, -3, 0},
                          {10, 7, 13},
                          {10, -7, 7},
                          {999999990, 100, 999999999},
                          {5, std::numeric_limits<std::int64_t>::max(), 999999999},
                          {5, std::numeric_limits<std::int64_t>::min(), 0}};
    for (const Case& c : cases) {
        QvProfile p;
        p.storePoints = c.start;
        p.addStorePoints(c.add);
        EXPECT_EQ(p.storePoints, c.expected) << c.start << " + " << c.add;
    }
}

TEST(Profile, DefaultsOfBothPlayersAndTheirNamesInOneAndTwoPlayerRaces) {
    QvSettings settings;
    QvProfileLinks links;
    links.settings = &settings;
    QvProfile one(false, links), two(true, links);
    EXPECT_STREQ(one.name, "Player") << "the reset after the header's defaults";
    EXPECT_STREQ(one.number, "1");
    EXPECT_STREQ(two.number, "2");
    EXPECT_STREQ(two.customNumber, "2");
    EXPECT_EQ(one.vehicleSelection[4], QvProfile::Unset);
    struct Case {
        int locals;
        const char* name;
        const char* forOne;
        const char* forTwo;
    };
    const Case cases[] = {{2, "PLAYER", "PLAYER 1", "PLAYER 2"}, {2, "player", "PLAYER 1", "PLAYER 2"},
                          {1, "PLAYER 1", "PLAYER", "PLAYER"},   {1, "PLAYER", "PLAYER", "PLAYER"},
                          {2, "ROSA", "ROSA", "ROSA"},           {2, "PLAYER 1", "PLAYER 1", "PLAYER 1"}};
    for (const Case& c : cases) {
        settings.raceSetup.numLocalPlayers = static_cast<std::uint8_t>(c.locals);
        one.setRiderName(c.name);
        two.setCustomRiderName(c.name);
        EXPECT_EQ(one.displayName(), c.forOne) << c.name;
        EXPECT_EQ(two.customDisplayName(), c.forTwo) << c.name;
    }
}

TEST(Profile, VehicleAndProRiderChoicesFallOnTheFirstUnlockedOnes) {
    World w;
    QvProfile two(true, w.profile.links());
    QvAssetList* bikes = w.lib.library.getVehicleList(0, 2);
    ASSERT_GE(bikes->countUnlocked(), 2) << "the fixture's 250s";
    EXPECT_EQ(w.profile.getVehicleSelection(0, 2), bikes->firstUnlocked());
    EXPECT_EQ(two.getVehicleSelection(0, 2), bikes->stepUnlocked(bikes->firstUnlocked(), true))
        << "player two takes the next one";
    EXPECT_NE(two.getVehicleSelection(0, 2), w.profile.getVehicleSelection(0, 2));
    w.profile.setVehicleSelection(0, 2, 1);
    EXPECT_EQ(w.profile.getVehicleSelection(0, 2), 1);
    EXPECT_EQ(w.profile.getVehicleSelection(9, 0), -1);
    EXPECT_EQ(w.profile.getVehicleSelection(0, 7), -1);
    w.profile.setVehicleSelection(1, 0, 300);
    EXPECT_EQ(w.profile.vehicleSelection[5], QvProfile::Unset) << "an index no byte holds is not kept";
}

TEST(Profile, CompletionNeverFallsWhenASeasonStartsAgain) {
    World w;
    w.seasons.nationalMx.week = 9;
    EXPECT_FLOAT_EQ(w.profile.completion(), 0.05f * 50.0f + 0.75f * w.profile.catalogue);
    w.seasons.nationalMx.startSeason();
    w.profile.updateCompletion(false);
    EXPECT_FLOAT_EQ(w.profile.nationalMx, 50.0f);
    w.profile.updateCompletion(true);
    EXPECT_EQ(w.profile.nationalMx, 0.0f);
    EXPECT_EQ(w.profile.overall, 0.0f);
}

TEST(ProfileHeader, WrittenReadAndCopiedWithTheNameCutToSevenCharacters) {
    QvProfileHeader a;
    std::memcpy(a.name, "Eightchr", 8);
    a.overall = 1.5f, a.nationalMx = 2, a.supercrossMx = 3, a.nationalAtv = 4, a.supercrossAtv = 5,
    a.challenges = 6;
    a.lastVehicleType = 4, a.catalogue = 7;
    a.damaged = 1;
    QvProfileHeader copy;
    copy.damaged = 1;
    copy.copyFrom(&a);
    EXPECT_STREQ(copy.name, "Eightch");
    EXPECT_EQ(copy.damaged, 0);
    copy.copyFrom(nullptr);
    EXPECT_STREQ(copy.name, "Eightch");

    std::uint8_t bytes[QvProfileHeader::SavedSize];
    EXPECT_EQ(a.write(bytes, sizeof bytes - 1), 0);
    ASSERT_EQ(a.write(bytes, sizeof bytes), 40);
    QvProfileHeader b;
    b.damaged = 1;
    ASSERT_EQ(b.read(bytes, sizeof bytes), 40);
    EXPECT_STREQ(b.name, "Eightch") << "eight bytes without a terminator";
    EXPECT_EQ(b.overall, 1.5f);
    EXPECT_EQ(b.supercrossAtv, 5.0f);
    EXPECT_EQ(b.lastVehicleType, 4);
    EXPECT_EQ(b.catalogue, 7.0f);
    EXPECT_EQ(b.damaged, 1);
    EXPECT_EQ(b.read(bytes, 39), 0);

    std::uint8_t file[QvProfileHeader::FileSize];
    a.writeFile(file);
    QvProfileHeader c;
    EXPECT_TRUE(c.readFile(file, sizeof file));
    EXPECT_EQ(c.damaged, 1);
    EXPECT_FALSE(c.readFile(file, sizeof file - 1));
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0f, 100.5f}) {
        QvProfileHeader d = a;
        d.challenges = bad;
        d.write(bytes, sizeof bytes);
        QvProfileHeader e;
        EXPECT_EQ(e.read(bytes, sizeof bytes), 0) << bad;
        EXPECT_STREQ(e.name, "Default");
    }
}

TEST(Profile, GearSetNamesAndRiderNumbersAreBounded) {
    char name[64];
    EXPECT_TRUE(aiGearSetName("ZUV1", name));
    EXPECT_STREQ(name, "ZUV1_AI.sub");
    EXPECT_TRUE(aiGearSetName(std::string(56, 'u'), name));
    EXPECT_EQ(std::strlen(name), 63u);
    EXPECT_FALSE(aiGearSetName(std::string(57, 'u'), name));
    EXPECT_STREQ(name, "");
    EXPECT_FALSE(aiGearSetName(std::string(260, 'u'), name));
    char number[4];
    struct Case {
        std::int64_t value;
        bool ok;
        const char* text;
    };
    const Case cases[] = {{0, true, "0"},     {44, true, "44"},
                          {999, true, "999"}, {1000, false, "0"},
                          {-1, false, "0"},   {std::numeric_limits<std::int64_t>::min(), false, "0"}};
    for (const Case& c : cases) {
        EXPECT_EQ(formatRiderNumber(c.value, number), c.ok) << c.value;
        EXPECT_STREQ(number, c.text) << c.value;
    }
}

TEST(Profile, AppliedToThePlayersRiderWithItsOwnGearOrAProRider) {
    World w;
    QvRiderCustomization& rec = w.lib.settings.customization[0];
    rec.vehicle.vehicleType = 0;
    rec.vehicle.bikeClass = 2;
    w.profile.setCustomRiderName("ROSA");
    copyField(w.profile.customNumber, "12");
    w.profile.gear = {0, 1, 0, -1};
    w.profile.applyToPlayerSetup();
    EXPECT_STREQ(rec.look.riderName, "ROSA");
    EXPECT_STREQ(rec.look.riderNumber, "12");
    EXPECT_EQ(rec.look.customGear, 1);
    EXPECT_STREQ(rec.vehicle.vehicleName, "QV_S_250_250TXZUV2");
    EXPECT_STREQ(rec.look.gear[1], w.lib.library.getList(1)->getName(1));
    EXPECT_STREQ(rec.look.gear[3], "");

    rec.vehicle.vehicleType = 3;
    w.profile.setVehicleSelection(3, 2, 2);
    w.profile.applyToPlayerSetup();
    EXPECT_EQ(rec.vehicle.variant, 3) << "a machine's skin is its selection plus one";
}

} // namespace
} // namespace game
