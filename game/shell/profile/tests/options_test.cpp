// The option side of the settings record: audio mixes from "mix.pb" and their records, the
// option defaults, the display options' registry values and the names the pages match.
#include "engine/core/data/bit_stream.h"
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "game/shell/profile/qv_championship.h"
#include "game/shell/profile/qv_options.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace game {
namespace {

TEST(Options, MixesReadFromTheirSectionsAndMissingOnesKeepTheirLevels) {
    QvSettings s;
    resetMixes(s);
    engine::ParamFile file;
    file.loadText("[RockMix]\nMusicVolume = 95\nFXVolume = 85\n[CustomMix]\nUIMusicVolume = 0\n");
    std::string error;
    ASSERT_TRUE(loadMixes(s, file, &error)) << error;
    EXPECT_EQ(s.mixes[0], (std::array<std::int32_t, 7>{70, 70, 80, 45, 60, 100, 100}))
        << "no section: as it was";
    EXPECT_EQ(s.mixes[1], (std::array<std::int32_t, 7>{95, 0, 85, 45, 60, 100, 100}));
    EXPECT_EQ(s.mixes[4][MixMenuMusic], 0);
    const QvAudioMix rock = initFromMix(s, 1);
    EXPECT_EQ(rock.index, 1);
    EXPECT_EQ(rock.levels[MixMusic], 95);
    EXPECT_EQ(initFromMix(s, 9).index, 0) << "an index of no mix takes the game mix";

    for (const char* bad : {"[GameMix]\nMusicVolume = 101\n", "[GameMix]\nMusicVolume = -1\n",
                            "[GameMix]\nMusicVolume = loud\n", "[GameMix]\nMusicVolume = 50x\n"}) {
        QvSettings t;
        resetMixes(t);
        engine::ParamFile f;
        f.loadText(bad);
        std::string why;
        EXPECT_FALSE(loadMixes(t, f, &why)) << bad;
        EXPECT_NE(why.find("MusicVolume"), std::string::npos);
        EXPECT_EQ(t.mixes[0][MixMusic], 70) << bad;
    }
}

TEST(Options, MixRecordsAreEightBytesAndDamagedOnesRefused) {
    QvAudioMix mix{{100, 55, 0, 1, 2, 3, 4}, 4};
    std::uint8_t bytes[16] = {};
    engine::BitStream out(bytes, sizeof bytes);
    out.writeBit(1);
    writeMix(out, mix);
    EXPECT_EQ(out.finish(), 9u);
    engine::BitStream in;
    in.openRead(bytes, sizeof bytes);
    in.readBit();
    QvAudioMix back;
    ASSERT_TRUE(readMix(in, back));
    EXPECT_EQ(back.index, 4);
    EXPECT_EQ(back.levels, (std::array<std::int32_t, 7>{100, 0, 0, 1, 2, 3, 4}))
        << "the second level is always 0";
    for (const auto& [at, value] : {std::pair{0, 5}, {1, 101}, {7, 255}}) {
        std::uint8_t b[8] = {4, 10, 0, 10, 10, 10, 10, 10};
        b[at] = static_cast<std::uint8_t>(value);
        engine::BitStream r;
        r.openRead(b, sizeof b);
        QvAudioMix kept = mix;
        EXPECT_FALSE(readMix(r, kept)) << at;
        EXPECT_EQ(kept.levels[MixMusic], 100);
    }
}

TEST(Options, DefaultsAndTheMeasurementSystem) {
    QvSettings s;
    resetMixes(s);
    s.setMetric(true);
    s.splitOrientation = 0;
    s.gasGyro = 1;
    copyField(s.networkName, "Other");
    resetOptions(s);
    EXPECT_EQ(s.splitOrientation, 1);
    EXPECT_FALSE(s.isMetric());
    EXPECT_STREQ(s.speedUnit, "mph");
    EXPECT_EQ(s.gasGyro, 0);
    EXPECT_EQ(s.brakeGyro, 1);
    EXPECT_EQ(s.customMix.index, 4);
    EXPECT_EQ(s.currentMix.levels[MixCrowd], 45);
    EXPECT_STREQ(s.networkName, "Player");
    s.setMetric(true);
    EXPECT_FLOAT_EQ(s.speedFactor, 1.08f);
    EXPECT_FLOAT_EQ(s.distanceFactor, 0.3048f);
    EXPECT_STREQ(s.longDistanceUnit, "km");
}

TEST(Options, NamesOfSplitScreensAndResolutions) {
    struct Case {
        const char* text;
        int split;
        int resolution;
    };
    const Case cases[] = {{"Horizontal", 0, 6}, {"VERTICAL", 1, 6}, {"STR_1024X768", 2, 2}, {"640X480", 2, 0},
                          {"1600X1200 ", 2, 5}, {"", 2, 6},         {"1280x1024", 2, 6}};
    for (const Case& c : cases) {
        EXPECT_EQ(splitOrientationFromName(c.text), c.split) << c.text;
        EXPECT_EQ(resolutionIndexFromName(c.text), c.resolution) << c.text;
    }
    EXPECT_STREQ(nameOf(0), "Horizontal");
    EXPECT_STREQ(nameOf(7), "1600X1200");
    EXPECT_STREQ(nameOf(8), "");
    EXPECT_STREQ(nameOf(-1), "");
    EXPECT_STREQ(resolutionText(1152), "STR_1152X864");
    EXPECT_STREQ(resolutionText(1366), "");
    EXPECT_EQ(profileSaveSize(), 120426);
    EXPECT_EQ(ghostSaveSize(), 306418);
}

struct FakeRegistry : QvDisplayRegistry {
    std::map<std::string, std::uint32_t> values;
    std::vector<std::string> writes;
    bool readDword(std::string_view key, std::uint32_t& out) override {
        auto it = values.find(std::string(key));
        if (it == values.end()) return false;
        out = it->second;
        return true;
    }
    void writeDword(std::string_view key, std::uint32_t value) override {
        values[std::string(key)] = value;
        writes.emplace_back(key);
    }
};

TEST(Options, DisplaySwitchesFromTheRegistryAndOnlyChangedResolutionsWritten) {
    QvSettings s;
    FakeRegistry reg;
    s.dynamicShadows = s.envMap = 0;
    readDisplaySwitches(s, reg);
    EXPECT_EQ(s.dynamicShadows, 1) << "absent values read as on";
    EXPECT_EQ(s.envMap, 1);
    reg.values[EnvMapKey] = 0;
    reg.values[ShadowsKey] = 7;
    readDisplaySwitches(s, reg);
    EXPECT_EQ(s.envMap, 0);
    EXPECT_EQ(s.dynamicShadows, 1);

    applyDisplayOptions(s, reg, 3, false, false, true);
    EXPECT_EQ(reg.writes, (std::vector<std::string>{ShadowsKey, EnvMapKey}));
    EXPECT_EQ(s.dynamicShadows, 0);
    reg.writes.clear();
    applyDisplayOptions(s, reg, 2, true, true, true);
    EXPECT_EQ(reg.writes, (std::vector<std::string>{ResolutionKey, ShadowsKey, EnvMapKey}));
    EXPECT_EQ(reg.values[ResolutionKey], 2u);
    EXPECT_EQ(s.resolutionWidth, 1024);
}

TEST(Options, TheGamesOwnSettingsLoadWithEverySeasonsTriggers) {
    engine::test::FileSystemFixture files;
    ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/Common.pak"), 0);
    QvSettings s;
    QvSeasons seasons;
    QvChampionship::setCurrentChampionship(&seasons.nationalMx);
    FakeRegistry reg;
    reg.values[ShadowsKey] = 0;
    std::string error;
    ASSERT_TRUE(loadSettings(s, seasons, &reg, &error)) << error;
    EXPECT_EQ(QvChampionship::current(), nullptr);
    for (QvChampionship* c : seasons.inSaveOrder())
        EXPECT_FALSE(c->triggers().empty());
    EXPECT_EQ(s.currentMix.index, 0);
    EXPECT_EQ(s.customMix.index, CustomMix);
    EXPECT_EQ(s.mixes[1][MixMusic], 100) << "the rock'n'roll mix of our mix.pb";
    EXPECT_EQ(s.dynamicShadows, 0);
}

TEST(Options, WithoutTheSettingsBundleTheDefaultsStay) {
    engine::test::FileSystemFixture files;
    QvSettings s;
    QvSeasons seasons;
    std::string error;
    EXPECT_TRUE(loadSettings(s, seasons, nullptr, &error)) << error;
    EXPECT_EQ(s.currentMix.levels[MixCrowd], 45);
    EXPECT_TRUE(seasons.nationalMx.triggers().empty());
}

} // namespace
} // namespace game
