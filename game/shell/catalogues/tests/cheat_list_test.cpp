#include "game/shell/catalogues/qv_cheat_list.h"

#include "engine/core/data/param_file.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/qv_settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace game {
namespace {

bool readText(const std::string& text, QvCheatList& list, std::string* error) {
    engine::ParamFile file;
    file.loadText(text);
    return readCheatList(file, list, error);
}

const char* const Fixture = R"([Cheats]
cheat = "Everything"
cheat = "1000000 Store points"
cheat = "Pro Physics"
cheat = "Nothing Known"
cheat = "Second Everything"

[Everything]
Key = "unlockall"
UnlockDisplay = "EVERYTHING UNLOCKED"

[1000000 Store points]
Key = "Rich"

[Pro Physics]
UnlockDisplay = "PRO"

[Nothing Known]
Key = "plain"
UnlockDisplay = "SHOWN ONLY"

[Second Everything]
Key = "UNLOCKALL"
UnlockDisplay = "NEVER"

[grubsly]
Key = "grubsly"
)";

TEST(CheatList, ReadsKeysUpperCasedWithTheirDefaultsInFileOrder) {
    QvCheatList list;
    std::string error;
    ASSERT_TRUE(readText(Fixture, list, &error)) << error;
    ASSERT_EQ(list.cheats.size(), 5u);
    EXPECT_EQ(list.cheats[0].effect, "Everything");
    EXPECT_EQ(list.cheats[0].key, "UNLOCKALL");
    EXPECT_EQ(list.cheats[1].key, "RICH");
    EXPECT_EQ(list.cheats[1].display, "NO DISPLAY");
    EXPECT_EQ(list.cheats[2].key, "NO KEY");
    EXPECT_EQ(list.cheats[2].display, "PRO");
}

TEST(CheatList, MatchesWithoutCaseTheFirstOfTwoSameKeysAndNeverTheRefusedCode) {
    QvCheatList list;
    ASSERT_TRUE(readText(Fixture, list, nullptr));
    ASSERT_NE(list.match("UnLockAll"), nullptr);
    EXPECT_EQ(list.match("unlockall")->effect, "Everything");
    EXPECT_EQ(list.match("no key")->effect, "Pro Physics");
    EXPECT_EQ(list.match("unlock"), nullptr);
    EXPECT_EQ(list.match(""), nullptr);
    // Refused even when a cheat lists it.
    list.cheats.push_back({"Everything", "GRUBSLY", "X"});
    EXPECT_EQ(list.match("grubsly"), nullptr);
    EXPECT_EQ(list.match("GRUBSLY"), nullptr);
}

TEST(CheatList, MissingCheatsSectionGivesAnEmptyList) {
    QvCheatList list;
    list.cheats.push_back({"A", "B", "C"});
    EXPECT_TRUE(readText("[Other]\ncheat = A\n", list, nullptr));
    EXPECT_TRUE(list.cheats.empty());
    EXPECT_TRUE(readText("", list, nullptr));
    EXPECT_TRUE(list.cheats.empty());
}

TEST(CheatList, RefusesDamagedListsWithTheReasonAndLeavesThemEmpty) {
    const std::string longKey(300, 'K');
    const std::string longName(80, 'N');
    struct Case {
        std::string text;
        const char* reason;
    } cases[] = {
        {"[Cheats]\ncheat = \"Gone\"\n", "no section of its own"},
        {"[Cheats]\ncheat = \"\"\n", "is empty"},
        {"[Cheats]\ncheat = " + longName + "\n[" + longName + "]\nKey = a\n", "over-long"},
        {"[Cheats]\ncheat = A\n[A]\nKey = " + longKey + "\n", "Key"},
        {"[Cheats]\ncheat = A\n[A]\nKey = a\nUnlockDisplay = \"" + longKey + "\"\n", "UnlockDisplay"},
        {"[Cheats]\ncheat = A\n[A]\nKey = \"a\tb\"\n", "Key"},
    };
    std::string many = "[Cheats]\n";
    for (int i = 0; i <= int(QvCheatList::MaxCheats); ++i)
        many += "cheat = A\n";
    for (const Case& c : cases) {
        QvCheatList list;
        list.cheats.push_back({"A", "B", "C"});
        std::string error;
        EXPECT_FALSE(readText(c.text, list, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(list.cheats.empty());
    }
    QvCheatList list;
    std::string error;
    EXPECT_FALSE(readText(many + "[A]\nKey = a\n", list, &error));
    EXPECT_NE(error.find("more than"), std::string::npos) << error;
}

TEST(CheatList, WriterGivesBackWhatItWasGivenAndRefusesWhatTheReaderWouldNot) {
    QvCheatList list;
    list.cheats = {{"All Tracks", "OPEN ROAD", "EVERY TRACK, EVERY EVENT"},
                   {"50cc Bike Class", "SMALL", "50CC"},
                   {"Freestyle Tracks", std::string(259, 'F'), "FS"}};
    std::string text, error;
    ASSERT_TRUE(writeCheatList(list, text, &error)) << error;
    QvCheatList back;
    ASSERT_TRUE(readText(text, back, &error)) << error;
    ASSERT_EQ(back.cheats.size(), list.cheats.size());
    for (std::size_t i = 0; i < list.cheats.size(); ++i) {
        EXPECT_EQ(back.cheats[i].effect, list.cheats[i].effect);
        EXPECT_EQ(back.cheats[i].key, list.cheats[i].key);
        EXPECT_EQ(back.cheats[i].display, list.cheats[i].display);
    }
    const QvCheat refused[] = {{"", "K", "D"},
                               {"A]", "K", "D"},
                               {"A", "", "D"},
                               {"A", "K\"", "D"},
                               {"A", "K", ""},
                               {"A", "K", "line\nbreak"},
                               {"A", std::string(260, 'K'), "D"},
                               {std::string(80, 'A'), "K", "D"}};
    for (const QvCheat& cheat : refused) {
        QvCheatList one;
        one.cheats = {cheat};
        EXPECT_FALSE(writeCheatList(one, text, &error)) << cheat.effect << "/" << cheat.key;
        EXPECT_FALSE(error.empty());
    }
    QvCheatList twice;
    twice.cheats = {{"A", "K", "D"}, {"a", "L", "D"}};
    EXPECT_FALSE(writeCheatList(twice, text, &error));
}

constexpr const char* Vehicles = R"([QV_S_250_250TXZUV2]
Locked = F
[QV_S_125_TR125RZUV1]
[ATV_R_450F_250QZUV1]
[Buggy]
numSkins = 2
[Buggy Skin 1]
Locked = N
[Logos]
logo = Hornet
[Hornet]
sub = QV_S_250_250TXZUV2
sub = QV_S_125_TR125RZUV1
sub = ATV_R_450F_250QZUV1
)";
constexpr const char* Gear = R"([Helmets]
helmet = K2R,1
[Gear Sets]
sub = ZUV,1
)";
constexpr const char* Riders = R"([Computer Riders]
Rider = Tom
)";
constexpr const char* Challenges = R"([Challenges]
Challenge = "Dust Devil"
[Dust Devil]
Env = Valley
Activity = LapRace
Title = "Beat the dust"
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

TEST(CheatList, EachLibraryEffectUnlocksItsEntriesAndNoOthers) {
    const std::vector<std::string> all = {"QV_S_125_TR125RZUV1",
                                          "ATV_R_450F_250QZUV1",
                                          "Buggy Skin 2",
                                          "K2R_helmet_01",
                                          "Tom",
                                          "Dust Devil",
                                          "50cc",
                                          "500cc",
                                          "QV Pro Physics",
                                          "Atv Pro Physics"};
    const struct Case {
        const char* effect;
        std::set<std::string> unlocked;
    } cases[] = {
        {"All Atvs", {"ATV_R_450F_250QZUV1"}},
        {"All Bikes", {"QV_S_125_TR125RZUV1"}},
        {"All Machines", {"QV_S_125_TR125RZUV1", "ATV_R_450F_250QZUV1", "Buggy Skin 2"}},
        {"All Gear", {"K2R_helmet_01"}},
        {"Pro Riders", {"Tom"}},
        {"All Challenges", {"Dust Devil"}},
        {"50cc Bike Class", {"50cc"}},
        {"500cc Bike Class", {"500cc"}},
        {"Pro Physics", {"QV Pro Physics", "Atv Pro Physics"}},
        {"Nothing Known", {}},
    };
    for (const Case& c : cases) {
        Library l;
        for (const std::string& name : all) {
            ASSERT_NE(l.library.findEntry(name), nullptr) << name;
            ASSERT_TRUE(l.library.findEntry(name)->isLocked()) << name;
        }
        QvCheatTargets targets;
        targets.library = &l.library;
        targets.settings = &l.settings;
        applyCheatEffect(c.effect, targets);
        for (const std::string& name : all)
            EXPECT_EQ(l.library.findEntry(name)->isLocked(), c.unlocked.count(name) == 0)
                << c.effect << ": " << name;
        EXPECT_EQ(l.settings.unlockEverything, 0) << c.effect;
    }
}

TEST(CheatList, StorePointsAddAMillionEachTimeUpToTheLimit) {
    QvProfile profile;
    QvCheatTargets targets;
    targets.profile = &profile;
    ASSERT_TRUE(applyCheatEffect("1000000 store POINTS", targets));
    EXPECT_EQ(profile.storePoints, 1000000);
    ASSERT_TRUE(applyCheatEffect("1000000 Store points", targets));
    EXPECT_EQ(profile.storePoints, 2000000);
    profile.storePoints = QvProfile::MaxStorePoints - 10;
    applyCheatEffect("1000000 Store points", targets);
    EXPECT_EQ(profile.storePoints, QvProfile::MaxStorePoints);
}

TEST(CheatList, EverythingSetsTheUnlockSwitchAndUnknownNamesChangeNothing) {
    QvSettings settings;
    QvProfile profile;
    QvCheatTargets targets;
    targets.settings = &settings;
    targets.profile = &profile;
    EXPECT_FALSE(applyCheatEffect("Nothing Known", targets));
    EXPECT_EQ(settings.unlockEverything, 0);
    EXPECT_EQ(profile.storePoints, 0);
    EXPECT_TRUE(applyCheatEffect("everything", targets));
    EXPECT_EQ(settings.unlockEverything, 1);
    // Every effect is safe without the records it changes.
    for (const char* effect :
         {"Everything", "500cc Bike Class", "50cc Bike Class", "All Atvs", "All Bikes", "All Machines",
          "All Tracks", "All Gear", "Freestyle Tracks", "Machines Challenge Tracks", "National Tracks",
          "Pro Physics", "Pro Riders", "Supercross Tracks", "1000000 Store points", "All Challenges"})
        EXPECT_TRUE(applyCheatEffect(effect, QvCheatTargets{})) << effect;
}

} // namespace
} // namespace game
