// The asset library: the catalogues read into their lists with their lock flags and reward
// groups, the built-in switches, browsing unlocked entries, and the profile's lock bits.
#include "engine/core/data/bit_stream.h"
#include "engine/core/data/param_file.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/race_setup.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace game {
namespace {

constexpr const char* Vehicles = R"([Logos]
logo = Hornet
logo = Quill
[Hornet]
logo = hornet
sub = QV_S_250_250TXZUV2
sub = QV_S_125_TR125RZUV1
sub = ATV_R_450F_250QZUV1
[Quill]
logo = quill
sub = QV_S_250F_TRF250ZUV1
sub = NotAVehicle
[QV_S_250_250TXZUV2]
Locked = F
DisplayName = STR_BIKE_250
[250cc]
Locked = F
[Buggy]
numSkins = 3
[Buggy Skin 1]
Locked = N
DisplayName = "Dune Buggy"
[Buggy Skin 3]
Rank = 2
[MonsterTruck]
numSkins = 1
)";

constexpr const char* Gear = R"([Jerseys]
jersey = Ardenne,1,3
[Helmets]
helmet = K2R,1
[Boots]
boots = Peakstride,1
[Goggles]
goggles = RedHawks,2
[Gear Sets]
sub = ZUV,1
[Ardenne_jersey_03]
Locked = F
JerseyNameFont = bold
)";

constexpr const char* Riders = R"([Computer Riders]
Rider = "Ana Lucia Vega"
Rider = Tom
[Ana Lucia Vega]
Number = 44
Bike250 = QV_S_250_250TXZUV2
Atv = ATV_R_450F_250QZUV1
Uniform = ZUV1
Locked = F
)";

constexpr const char* Challenges = R"([Challenges]
Challenge = "Dust Devil"
[Dust Devil]
Env = Valley
Activity = LapRace
Title = "Beat the dust"
PlayerVehicle = "Buggy Skin 1"
Prize = "Buggy Skin 3"
Rider = Tom
NumLaps = 2
)";

struct Library {
    QvSettings settings;
    QvAssetLibrary library{&settings};
    engine::ParamFile vehicles, gear, riders, challenges;
    Library() {
        vehicles.loadText(Vehicles);
        gear.loadText(Gear);
        riders.loadText(Riders);
        challenges.loadText(Challenges);
        library.loadCatalogues(&vehicles, &gear, &riders, &challenges);
    }
};

TEST(AssetLibrary, CataloguesFillTheirLists) {
    Library l;
    QvAssetLibrary& lib = l.library;
    EXPECT_EQ(QvAssetLibrary::current(), &lib);
    EXPECT_EQ(l.settings.assets, &lib);
    QvAssetList* bikes250 = lib.getVehicleList(0, 2);
    ASSERT_EQ(bikes250->count(), 1);
    auto* bike = dynamic_cast<QvMotoSharedAsset*>(bikes250->getAsset(0));
    ASSERT_NE(bike, nullptr);
    EXPECT_EQ(bike->logoNumber, 1);
    EXPECT_EQ(bike->plateNumberFont, "qvplate");
    EXPECT_FALSE(bike->isLocked());
    EXPECT_EQ(bike->getEntry()->rewardGroup(), 3) << "bikes of class c are in group c + 1";
    EXPECT_EQ(lib.getVehicleList(0, 1)->count(), 2) << "the 125 and the four-stroke 250";
    auto* four = dynamic_cast<QvMotoSharedAsset*>(lib.findEntry("qv_s_250f_trf250zuv1")->getAsset());
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->logoNumber, 2);
    EXPECT_EQ(four->plateNumberFont, "qvplate_black");
    EXPECT_EQ(lib.getVehicleList(1, 2)->count(), 1);
    EXPECT_EQ(lib.getVehicleTypeOfEntry(lib.findEntry("ATV_R_450F_250QZUV1")), 1);
    EXPECT_EQ(lib.findEntry("NotAVehicle"), nullptr);

    QvAssetList* buggies = lib.getVehicleList(4, 2);
    ASSERT_EQ(buggies->count(), 3);
    EXPECT_STREQ(buggies->getName(0), "Buggy Skin 1");
    EXPECT_FALSE(buggies->entryAt(0)->isLocked());
    EXPECT_TRUE(buggies->entryAt(1)->isLocked()) << "Locked defaults to true";
    EXPECT_EQ(buggies->entryAt(2)->rewardGroup(), 2);
    EXPECT_EQ(dynamic_cast<QvMachineAsset*>(buggies->getAsset(2))->skin, 3);
    EXPECT_EQ(lib.getVehicleTypeOfEntry(buggies->entryAt(1)), 4);
    EXPECT_TRUE(lib.hasVehiclesOfType(4));
    EXPECT_FALSE(lib.hasVehiclesOfType(5)) << "the monster truck's one skin is locked";
    EXPECT_TRUE(lib.hasVehiclesOfType(0));

    EXPECT_FALSE(lib.builtIn(2)->isLocked());
    EXPECT_TRUE(lib.builtIn(0)->isLocked());
    EXPECT_STREQ(lib.builtIn(14)->name, "SuperMoto");

    QvAssetList* jerseys = lib.getList(QvAssetLibrary::Jerseys);
    ASSERT_EQ(jerseys->count(), 2);
    EXPECT_STREQ(jerseys->getName(0), "Ardenne_jersey_01");
    EXPECT_STREQ(jerseys->getName(1), "Ardenne_jersey_03");
    EXPECT_EQ(dynamic_cast<QvJerseyAsset*>(jerseys->getAsset(1))->nameFont, "bold");
    EXPECT_EQ(jerseys->entryAt(0)->rewardGroup(), 5);
    EXPECT_EQ(lib.getList(QvAssetLibrary::Helmets)->entryAt(0)->rewardGroup(), 6);

    QvRiderGearSetAsset* set = lib.findGearSet("ZUV1");
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(set->isLocked());
    EXPECT_FALSE(set->getEntry()->flags & QvAssetEntry::Lockable);
    ASSERT_NE(set->gear[0], nullptr);
    EXPECT_STREQ(set->gear[0]->getName(), "K2R_helmet_01")
        << "the set's default helmet, found without regard to case";
    EXPECT_STREQ(set->gear[1]->getName(), "Ardenne_jersey_01");
    std::array<const char*, 4> items{};
    EXPECT_TRUE(lib.gearSetItems("zuv1", items));
    EXPECT_FALSE(lib.gearSetItems("none", items));

    QvAssetList* riders = lib.getList(QvAssetLibrary::ComputerRiders);
    ASSERT_EQ(riders->count(), 2);
    auto* ana = dynamic_cast<QvComputerPlayerAsset*>(riders->getAsset(0));
    ASSERT_NE(ana, nullptr);
    EXPECT_EQ(ana->firstName, "ANA");
    EXPECT_EQ(ana->lastName, "LUCIA VEGA");
    EXPECT_EQ(ana->number, 44);
    EXPECT_EQ(ana->findVehicle(0, 2), bike);
    EXPECT_EQ(ana->findVehicle(0, 1), nullptr) << "no 125 named";
    EXPECT_NE(ana->findVehicle(1, 2), nullptr);
    EXPECT_STREQ(ana->riderEntry().fullName, "ANA LUCIA VEGA");
    EXPECT_EQ(dynamic_cast<QvComputerPlayerAsset*>(riders->getAsset(1))->number, 100);

    auto* c = dynamic_cast<QvAssetChallenge*>(lib.challenges().getAsset(0));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->title, "Beat the dust");
    EXPECT_EQ(c->playerVehicle, buggies->entryAt(0));
    EXPECT_EQ(c->prize, buggies->entryAt(2));
    EXPECT_EQ(c->opponentRider, riders->entryAt(1));
    EXPECT_EQ(c->opponentVehicle, nullptr);
    EXPECT_EQ(c->laps, 2);
    EXPECT_EQ(c->tier, 255);
    EXPECT_EQ(c->trackName, "Valley");
    EXPECT_TRUE(c->getEntry()->flags & QvAssetEntry::Persistent);

    EXPECT_EQ(lib.getProRiderKind(0, 2), 3) << "the pro-rider lists stay empty";
    EXPECT_EQ(lib.getProRiderKind(1, 2), 3);
}

TEST(AssetLibrary, AReadAgainAddsNothingTwice) {
    Library l;
    const std::size_t entries = l.library.registry().size();
    l.library.loadCatalogues(&l.vehicles, &l.gear, &l.riders, &l.challenges);
    EXPECT_EQ(l.library.registry().size(), entries);
    l.library.releaseAssets(false);
    EXPECT_EQ(l.library.getVehicleList(4, 2)->getAsset(0), nullptr) << "released";
    EXPECT_NE(l.library.challenges().getAsset(0), nullptr) << "a persistent asset stays";
    l.library.loadCatalogues(&l.vehicles, &l.gear, &l.riders, &l.challenges);
    EXPECT_EQ(l.library.registry().size(), entries);
    EXPECT_NE(l.library.getVehicleList(4, 2)->getAsset(0), nullptr) << "rebuilt";
}

TEST(AssetLists, StepThroughUnlockedEntriesAroundTheList) {
    Library l;
    QvAssetList* buggies = l.library.getVehicleList(4, 2);
    buggies->entryAt(2)->setLocked(false);
    EXPECT_EQ(buggies->stepUnlocked(2, true), 0) << "the last wraps to the first";
    EXPECT_EQ(buggies->stepUnlocked(0, false), 2) << "the first wraps back to the last";
    EXPECT_EQ(buggies->stepUnlocked(0, true), 2);
    EXPECT_EQ(buggies->firstUnlocked(), 0);
    EXPECT_EQ(buggies->countUnlocked(), 2);
    EXPECT_EQ(buggies->countUnlocked("skin 3"), 1);
    EXPECT_EQ(buggies->setAllLocked(true), 3);
    EXPECT_EQ(buggies->stepUnlocked(0, true), -1) << "nothing unlocked: no endless walk";
    EXPECT_EQ(buggies->firstUnlocked(), -1);
    QvAssetList empty;
    EXPECT_EQ(empty.stepUnlocked(0, true), -1);
    EXPECT_EQ(empty.getAsset(0), nullptr);
    EXPECT_EQ(empty.getName(-1), nullptr);
    EXPECT_EQ(l.library.firstUnlockedVehicle(4, 2), nullptr);
    l.settings.unlockEverything = 1;
    EXPECT_EQ(buggies->firstUnlocked(), 0) << "the unlock-everything switch";
}

TEST(AssetLibrary, RewardGroupsFollowTheirEntries) {
    Library l;
    QvAssetEntry* atv = l.library.findEntry("ATV_R_450F_250QZUV1");
    const auto& g0 = l.library.rewardGroup(0);
    EXPECT_NE(std::find(g0.begin(), g0.end(), atv), g0.end());
    l.library.setRewardGroup(atv, 5);
    EXPECT_EQ(std::find(g0.begin(), g0.end(), atv), g0.end());
    const auto& g5 = l.library.rewardGroup(5);
    EXPECT_EQ(std::count(g5.begin(), g5.end(), atv), 1);
    l.library.setRewardGroup(atv, 5);
    EXPECT_EQ(std::count(g5.begin(), g5.end(), atv), 1);
}

TEST(AssetLibrary, BuiltInSwitchesAndTheirReset) {
    Library l;
    QvAssetLibrary& lib = l.library;
    QvAssetEntry* trail = lib.findEntry("QV_S_125_TR125RZUV1");
    EXPECT_TRUE(trail->isLocked());
    lib.unlockReward(1);
    EXPECT_FALSE(lib.builtIn(1)->isLocked());
    EXPECT_FALSE(trail->isLocked());
    EXPECT_FALSE(lib.findEntry("QV_S_250F_TRF250ZUV1")->isLocked());
    lib.unlockReward(99);
    lib.unlockReward(-1);
    lib.setDefaultEntryLocking(false);
    EXPECT_FALSE(lib.builtIn(0)->isLocked()) << "forced available";
    EXPECT_TRUE(lib.builtIn(0)->flags & QvAssetEntry::Locked);
    lib.setDefaultEntryLocking(true);
    EXPECT_TRUE(lib.builtIn(0)->isLocked());
    auto* c = dynamic_cast<QvAssetChallenge*>(lib.challenges().getAsset(0));
    c->completed = 1;
    l.settings.unlockEverything = 1;
    lib.resetUnlocks();
    EXPECT_EQ(l.settings.unlockEverything, 0);
    EXPECT_TRUE(trail->isLocked()) << "back to its first state";
    EXPECT_FALSE(lib.builtIn(2)->isLocked()) << "an entry that started unlocked stays so";
    EXPECT_EQ(c->completed, 0);
}

std::vector<std::uint8_t> bits(QvAssetLibrary& lib) {
    std::vector<std::uint8_t> buffer(256);
    engine::BitStream out(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    lib.serialize(out);
    buffer.resize(out.finish());
    return buffer;
}

TEST(AssetLibrary, LockBitsRoundTripAndTheCatalogueIdentityTellsCataloguesApart) {
    Library a;
    a.library.findEntry("Buggy Skin 2")->setLocked(false);
    dynamic_cast<QvAssetChallenge*>(a.library.challenges().getAsset(0))->completed = 1;
    const std::vector<std::uint8_t> saved = bits(a.library);

    Library b;
    engine::BitStream in;
    in.openRead(saved.data(), static_cast<std::uint32_t>(saved.size()));
    EXPECT_EQ(b.library.catalogueIdentity(), a.library.catalogueIdentity());
    b.library.deserialize(in);
    EXPECT_FALSE(b.library.findEntry("Buggy Skin 2")->isLocked());
    EXPECT_TRUE(b.library.findEntry("Buggy Skin 3")->isLocked());
    EXPECT_EQ(dynamic_cast<QvAssetChallenge*>(b.library.challenges().getAsset(0))->completed, 1);
    EXPECT_EQ(bits(b.library), saved) << "the same bits after a second trip";

    a.settings.unlockEverything = 1;
    for (std::uint8_t byte : bits(a.library)) {
        // Every lock bit is 0; the challenge's completed bit is the only one set.
        EXPECT_LE(__builtin_popcount(byte), 1);
    }

    // A catalogue with one more skin writes its bits in another order.
    QvSettings settings;
    QvAssetLibrary other(&settings);
    engine::ParamFile vehicles, gear, riders, challenges;
    std::string changed = Vehicles;
    changed.replace(changed.find("numSkins = 3"), 12, "numSkins = 4");
    vehicles.loadText(changed);
    gear.loadText(Gear);
    riders.loadText(Riders);
    challenges.loadText(Challenges);
    other.loadCatalogues(&vehicles, &gear, &riders, &challenges);
    EXPECT_NE(other.catalogueIdentity(), a.library.catalogueIdentity());
}

TEST(AssetLibrary, DamagedCataloguesReadWhatTheyCan) {
    const char* damaged[] = {
        "[Logos]\nlogo = Missing\n",
        "[Buggy]\nnumSkins = 2147483647\n",
        "[Buggy]\nnumSkins = -5\n",
        "[Jerseys]\njersey = ,1\njersey = Brand\njersey = Brand,x,-1,7\n",
        "[Computer Riders]\nRider = \n",
        "[Challenges]\nChallenge = Nowhere\n",
        "",
    };
    for (const char* text : damaged) {
        QvSettings settings;
        QvAssetLibrary lib(&settings);
        engine::ParamFile f;
        f.loadText(text);
        lib.loadCatalogues(&f, &f, &f, &f);
        EXPECT_LE(lib.getVehicleList(4, 2)->count(), 255) << text;
        EXPECT_EQ(lib.builtIn(0) != nullptr, true) << text;
    }
    QvSettings settings;
    QvAssetLibrary lib(&settings);
    engine::ParamFile f;
    f.loadText("[Jerseys]\njersey = Brand,x,-1,7\n");
    lib.loadCatalogues(nullptr, &f, nullptr, nullptr);
    ASSERT_EQ(lib.getList(QvAssetLibrary::Jerseys)->count(), 1);
    EXPECT_STREQ(lib.getList(QvAssetLibrary::Jerseys)->getName(0), "Brand_jersey_07");
}

} // namespace
} // namespace game

namespace game {
namespace {

TEST(Rewards, LockedItemsOfTheTiersGroupAndNoneWhenEverythingIsUnlocked) {
    Library l;
    QvAssetLibrary& lib = l.library;
    lib.seedRandom(7);
    for (int i = 0; i < 50; ++i) {
        QvAssetEntry* tier2 = lib.pickReward(2);
        ASSERT_NE(tier2, nullptr);
        EXPECT_EQ(tier2->rewardGroup(), 6);
        EXPECT_TRUE(tier2->isLocked());
        QvAssetEntry* tier1 = lib.pickReward(1);
        ASSERT_NE(tier1, nullptr);
        EXPECT_TRUE(tier1->rewardGroup() == 5 || tier1->rewardGroup() == 6)
            << "player one has no bike: jerseys";
    }
    EXPECT_EQ(lib.pickReward(3), nullptr);
    EXPECT_EQ(lib.pickReward(0), nullptr);
    l.settings.unlockEverything = 1;
    for (int tier = 1; tier <= 2; ++tier)
        EXPECT_EQ(lib.pickReward(tier), nullptr) << tier;
}

TEST(Rewards, AwardTexts) {
    Library l;
    struct Case {
        const char* entry;
        const char* text;
    };
    const Case cases[] = {{"Ardenne_jersey_01", "Ardenne Jersey (1)"},
                          {"Ardenne_jersey_03", "Ardenne Jersey (3)"},
                          {"K2R_helmet_01", "K2 R Helmet (1)"},
                          {"RedHawks_goggles_02", "Red Hawks Goggles (2)"},
                          {"Buggy Skin 1", "Buggy Skin 1"}};
    for (const Case& c : cases) {
        char out[64];
        l.library.getAwardText(l.library.findEntry(c.entry), out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.entry;
    }
    char out[64];
    l.library.getAwardText(l.library.findEntry("ATV_R_450F_250QZUV1"), out, sizeof out,
                           [](const char* id) { return std::string(id) + "!"; });
    EXPECT_STREQ(out, "STR_ATV_AWARD!");
    char small[6];
    l.library.getAwardText(l.library.findEntry("Ardenne_jersey_01"), small, sizeof small);
    EXPECT_STREQ(small, "Arden");
}

TEST(Opponents, EachRiderOnceWhileTheListLastsAndAlwaysSomeone) {
    Library l;
    QvAssetLibrary& lib = l.library;
    QvRiderAsset* out[5] = {};
    const int kinds[5] = {2, 2, 2, 2, 2};
    for (std::uint32_t seed = 1; seed < 30; ++seed) {
        lib.seedRandom(seed);
        lib.assignOpponentRiders(out, kinds, 2, 2, 90, 1);
        ASSERT_NE(out[0], nullptr);
        ASSERT_NE(out[1], nullptr);
        EXPECT_NE(out[0], out[1]) << "two riders, two opponents";
    }
    // More opponents than riders: the pick still ends, each opponent with a rider.
    lib.assignOpponentRiders(out, kinds, 5, 2, 100, 1);
    for (QvRiderAsset* r : out)
        EXPECT_NE(r, nullptr);
    QvSettings settings;
    QvAssetLibrary empty(&settings);
    empty.assignOpponentRiders(out, kinds, 3, 2, 90, 1);
    EXPECT_EQ(out[0], nullptr);
}

TEST(Opponents, MachineSkinsArePickedOnceUntilAllAre) {
    Library l;
    QvAssetLibrary& lib = l.library;
    EXPECT_EQ(lib.pickVehicleIndex(0), 0);
    std::set<int> picked;
    for (int i = 0; i < 3; ++i)
        picked.insert(lib.pickVehicleIndex(4));
    EXPECT_EQ(picked, (std::set<int>{1, 2, 3}));
    const int again = lib.pickVehicleIndex(4);
    EXPECT_TRUE(again >= 1 && again <= 3) << "all picked: any skin";
    lib.clearVehiclePicks();
    lib.markVehiclePicked(4, 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(lib.pickVehicleIndex(4), 2);
    EXPECT_EQ(lib.pickVehicleIndex(3), 1) << "a type without skins";
    lib.markVehiclePicked(4, 99);
    lib.markVehiclePicked(4, 0);
}

TEST(Challenges, PickCompleteAndTheirRewards) {
    Library l;
    QvAssetLibrary& lib = l.library;
    auto* c = dynamic_cast<QvAssetChallenge*>(lib.challenges().getAsset(0));
    EXPECT_EQ(lib.pickChallenge(255), c);
    EXPECT_EQ(lib.pickChallenge(7), nullptr) << "nothing of tier 7 or 8";
    EXPECT_FLOAT_EQ(lib.getChallengeCompletion(), 0.0f);
    EXPECT_TRUE(c->hasLockedReward());
    c->complete();
    EXPECT_FALSE(c->prize->isLocked());
    EXPECT_FLOAT_EQ(lib.getChallengeCompletion(), 1.0f);
    EXPECT_TRUE(c->hasLockedReward()) << "every challenge done and 50cc still locked";
    lib.unlockReward(0);
    EXPECT_FALSE(c->hasLockedReward());
    c->getEntry()->setLocked(false);
    EXPECT_EQ(lib.pickChallenge(255), nullptr) << "only locked challenges are candidates";
    c->makeCurrent();
    EXPECT_EQ(QvAssetChallenge::current(), c);
    QvAssetChallenge::clearCurrentChallenge();
    EXPECT_EQ(QvAssetChallenge::current(), nullptr);
    EXPECT_FALSE(c->getEntry()->flags & QvAssetEntry::Persistent);
    QvSettings settings;
    QvAssetLibrary none(&settings);
    EXPECT_FLOAT_EQ(none.getChallengeCompletion(), 1.0f);
}

// A challenge's race as the game runs it: its track and activity, the player's kind, one
// opponent with its rider and vehicle kind, its laps (none given: the activity's own) and a
// skill the race takes. A player's vehicle the game does not drive on the ground has no race.
TEST(Challenges, TheirRaceIsTheGamesRaceOfTrackActivityVehiclesLapsAndSkill) {
    constexpr const char* Text = R"([Challenges]
Challenge = Sprint
Challenge = Crawl
Challenge = Bike
[Sprint]
Env = Valley
Activity = LapRace
PlayerVehicle = "Buggy Skin 1"
Rider = Tom
Vehicle = "MonsterTruck Skin 1"
NumLaps = 2
AIDifficulty = 90
[Crawl]
Env = Arena
Activity = Lap
PlayerVehicle = "MonsterTruck Skin 1"
Rider = Nobody
AIDifficulty = 250
[Bike]
Env = Valley
PlayerVehicle = QV_S_250_250TXZUV2
)";
    Library l;
    engine::ParamFile file;
    file.loadText(Text);
    QvSettings settings;
    QvAssetLibrary lib(&settings);
    lib.loadCatalogues(&l.vehicles, &l.gear, &l.riders, &file);
    const auto challenge = [&lib](int i) {
        return dynamic_cast<QvAssetChallenge*>(lib.challenges().getAsset(i));
    };
    ASSERT_NE(challenge(2), nullptr);
    RaceSetup race;
    race.laps = 7;
    race.opponentNames = {"a", "b", "c"};
    race.computerDrivesPlayer = true;
    ASSERT_TRUE(challenge(0)->raceOf(race));
    EXPECT_EQ(race.track, "Valley");
    EXPECT_EQ(race.envFolder, RaceSetup::StockFolder);
    EXPECT_EQ(race.activity, "LapRace");
    EXPECT_EQ(race.vehicle, "buggy");
    EXPECT_EQ(race.opponents, 1);
    EXPECT_EQ(race.opponentNames, std::vector<std::string>{"Tom"});
    EXPECT_EQ(race.opponentVehicles, std::vector<std::string>{"monstertruck"});
    EXPECT_EQ(race.laps, 2);
    EXPECT_EQ(race.computerSkill, 90);
    EXPECT_TRUE(race.computerDrivesPlayer) << "what the challenge does not set stays";
    ASSERT_TRUE(challenge(1)->raceOf(race));
    EXPECT_EQ(race.track, "Arena");
    EXPECT_EQ(race.vehicle, "monstertruck");
    EXPECT_EQ(race.laps, 0) << "no laps given: the activity's own";
    EXPECT_EQ(race.computerSkill, 100) << "a skill past the race's most is held there";
    EXPECT_EQ(race.opponentNames, std::vector<std::string>{""}) << "an unknown rider: one of the world's";
    EXPECT_EQ(race.opponentVehicles, std::vector<std::string>{"monstertruck"})
        << "none given: the player's kind";
    const RaceSetup before = race;
    EXPECT_FALSE(challenge(2)->raceOf(race)) << "a bike is no vehicle of the game's races";
    EXPECT_EQ(race.track, before.track);
    EXPECT_EQ(race.vehicle, before.vehicle);
}

// The reward is had once: the prize with the challenge, and with every challenge done the
// 50cc switch, so that a challenge won again has no reward pending.
TEST(Challenges, TheRewardIsUnlockedOnceAndTheLastChallengeOpensTheFiftyClass) {
    Library l;
    QvAssetLibrary& lib = l.library;
    auto* c = dynamic_cast<QvAssetChallenge*>(lib.challenges().getAsset(0));
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(lib.builtIn(0)->isLocked());
    EXPECT_TRUE(c->hasLockedReward());
    c->completeWithRewards();
    EXPECT_TRUE(c->completed);
    EXPECT_FALSE(c->prize->isLocked());
    EXPECT_FALSE(lib.builtIn(0)->isLocked()) << "the last challenge won opens the 50cc class";
    EXPECT_FALSE(c->hasLockedReward()) << "won again, nothing is left to unlock";
}

} // namespace
} // namespace game
