// The option pages' control bundles on a page of fake widgets: the sound presets with the
// custom mix held across them, the display options against display modes and a registry,
// the event options of every activity kind and race mode; the mix on the game audio
// manager's groups and the music's "Final" playlist.
#include "game/shell/profile/qv_option_controls.h"

#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/profile/qv_championship.h"

#include "engine/audio/game/qv_audio_manager.h"
#include "engine/audio/music.h"
#include "engine/audio/pc/pc_sound_group.h"
#include "engine/audio/pc/pc_sound_interface.h"
#include "engine/pc/display_mode.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace game {
namespace {

class FakeControls : public QvOptionControls {
public:
    std::string text(std::string_view control) const override {
        const auto found = texts.find(std::string(control));
        return found == texts.end() ? std::string() : found->second;
    }
    void setText(std::string_view control, std::string_view text) override {
        texts[std::string(control)] = text;
    }
    std::int32_t value(std::string_view control) const override {
        const auto found = values.find(std::string(control));
        return found == values.end() ? -99 : found->second;
    }
    void setValue(std::string_view control, std::int32_t value) override {
        values[std::string(control)] = value;
        // A spinner shows its value: the text it showed before is gone.
        texts.erase(std::string(control));
    }
    void setEnabled(std::string_view name, bool on) override { enabled[std::string(name)] = on; }
    void setTextEnabled(std::string_view control, std::string_view text, bool on) override {
        offered[std::string(control) + "/" + std::string(text)] = on;
    }
    void setLocked(std::string_view control, bool on) override { locked[std::string(control)] = on; }
    std::string focused() const override { return focus; }

    std::map<std::string, std::string> texts;
    std::map<std::string, std::int32_t> values;
    std::map<std::string, bool> enabled, offered, locked;
    std::string focus;
};

QvAudioMix mixOf(std::int32_t index, std::array<std::int32_t, 7> levels) {
    QvAudioMix mix;
    mix.index = index;
    mix.levels = levels;
    return mix;
}

class AudioOptions : public ::testing::Test {
protected:
    void SetUp() override {
        resetMixes(settings);
        settings.mixes[1] = {90, 0, 70, 20, 30, 100, 100};
        settings.mixes[4] = {10, 0, 20, 30, 40, 50, 60};
        resetOptions(settings);
        settings.currentMix = initFromMix(settings, 1);
    }
    std::vector<std::int32_t> shownLevels() const {
        std::vector<std::int32_t> out;
        for (const char* control : QvAudioOptionControls::VolumeControls)
            out.push_back(page.value(control));
        return out;
    }
    QvSettings settings;
    FakeControls page;
    std::vector<QvAudioMix> applied;
    QvAudioOptionControls audio{settings, page, [this](const QvAudioMix& mix) { applied.push_back(mix); }};
};

TEST_F(AudioOptions, TheCustomMixIsHeldAcrossPresetsAndKeptOnApply) {
    audio.refresh();
    EXPECT_EQ(page.text(QvAudioOptionControls::PresetControl), "STR_AUDIO_ROCK_N_ROLL_MIX");
    // Music, crowd, engine, effects, menu effects, menu music.
    EXPECT_EQ(shownLevels(), (std::vector<std::int32_t>{90, 20, 30, 70, 100, 100}));
    for (const char* setting : QvAudioOptionControls::VolumeSettings)
        EXPECT_FALSE(page.enabled[setting]) << setting;

    page.setText(QvAudioOptionControls::PresetControl, "STR_AUDIO_CUSTOM_MIX");
    audio.onPresetChanged();
    EXPECT_EQ(shownLevels(), (std::vector<std::int32_t>{10, 30, 40, 20, 50, 60}));
    for (const char* setting : QvAudioOptionControls::VolumeSettings)
        EXPECT_TRUE(page.enabled[setting]) << setting;
    page.setValue("Music Value", 77);
    page.setText(QvAudioOptionControls::PresetControl, "STR_AUDIO_ROCK_N_ROLL_MIX");
    audio.onPresetChanged();
    EXPECT_EQ(audio.heldCustomMix().levels[MixMusic], 77);
    EXPECT_EQ(page.value("Music Value"), 90);
    page.setText(QvAudioOptionControls::PresetControl, "STR_AUDIO_CUSTOM_MIX");
    audio.onPresetChanged();
    EXPECT_EQ(page.value("Music Value"), 77) << "coming back shows the changed value";
    EXPECT_TRUE(applied.empty()) << "changing presets applies nothing";

    // A preview applies the controls' mix, a revert the current mix again.
    page.setValue("Crowd Value", 250);
    audio.onValueChanged();
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].levels[MixMusic], 77);
    EXPECT_EQ(applied[0].levels[MixCrowd], 100) << "held to 0..100";
    EXPECT_EQ(applied[0].levels[MixUnused], 0);
    audio.revert();
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[1].index, 1);
    EXPECT_EQ(applied[1].levels[MixMusic], 90);
    EXPECT_EQ(settings.currentMix.index, 1) << "a preview changes no settings";

    audio.apply();
    EXPECT_EQ(settings.currentMix.index, CustomMix);
    EXPECT_EQ(settings.customMix.levels, settings.currentMix.levels);
    EXPECT_EQ(settings.customMix.levels[MixMusic], 77);
    EXPECT_EQ(applied.back().levels, settings.customMix.levels);
}

TEST_F(AudioOptions, APresetAppliesItsMixAndAnUnknownTextOffersNoCustomLevels) {
    audio.refresh();
    page.focus = QvAudioOptionControls::PresetSetting;
    page.setText(QvAudioOptionControls::PresetControl, "STR_AUDIO_NIGHT_TIME_MIX");
    audio.onValueChanged();
    EXPECT_EQ(audio.preset(), 2) << "a change on the presets setting changes the preset first";
    EXPECT_EQ(shownLevels(), (std::vector<std::int32_t>{70, 45, 60, 80, 100, 100}));
    audio.apply();
    EXPECT_EQ(settings.currentMix.index, 2);
    EXPECT_EQ(settings.customMix.levels[MixMusic], 10) << "the custom mix stays";

    page.setText(QvAudioOptionControls::PresetControl, "STR_SOMETHING_ELSE");
    audio.onPresetChanged();
    EXPECT_EQ(audio.preset(), 5);
    for (const char* setting : QvAudioOptionControls::VolumeSettings)
        EXPECT_FALSE(page.enabled[setting]);
    audio.apply();
    EXPECT_EQ(settings.currentMix.index, 0) << "no such mix: the game mix";
}

TEST(DisplayOptions, TheDefaultsAndTheLoadTakeTheDisplaysResolution) {
    pc::DisplayState& display = pc::displayState();
    const pc::DisplayState before = display;
    display.displayWidth = 1152;
    display.displayHeight = 864;
    QvSettings settings;
    resetOptions(settings);
    EXPECT_EQ(settings.resolutionWidth, 1152);
    EXPECT_EQ(settings.resolutionHeight, 864);
    display.displayWidth = 1280;
    display.displayHeight = 1024;
    QvSeasons seasons;
    EXPECT_TRUE(loadSettings(settings, seasons, nullptr, nullptr));
    EXPECT_EQ(settings.resolutionWidth, 1280);
    EXPECT_EQ(settings.resolutionHeight, 1024);
    display = before;
}

struct FakeModes : QvDisplayModes {
    int currentBits() const override { return bits; }
    bool supports(int index, int format) const override { return !(format == 23 && index == 5); }
    bool switchTo(int index) override {
        switches.push_back(index);
        return working;
    }
    int bits = 32;
    bool working = true;
    std::vector<int> switches;
};

struct FakeRegistry : QvDisplayRegistry {
    bool readDword(std::string_view key, std::uint32_t& out) override {
        const auto found = values.find(std::string(key));
        if (found == values.end()) return false;
        out = found->second;
        return true;
    }
    void writeDword(std::string_view key, std::uint32_t value) override {
        values[std::string(key)] = value;
        writes.push_back(std::string(key));
    }
    std::map<std::string, std::uint32_t> values;
    std::vector<std::string> writes;
};

TEST(DisplayOptions, OnlyAChangedResolutionSwitchesTheDisplayAndIsWritten) {
    QvSettings settings;
    settings.resolutionWidth = 800;
    settings.dynamicShadows = 1;
    settings.envMap = 0;
    FakeControls page;
    FakeModes modes;
    modes.bits = 16;
    FakeRegistry registry;
    registry.values[ResolutionKey] = 1;
    QvDisplayOptionControls display(settings, page, modes, registry);
    display.refresh();
    EXPECT_EQ(page.text(QvDisplayOptionControls::ResolutionControl), "STR_800X600");
    EXPECT_EQ(page.text(QvDisplayOptionControls::ShadowControl), "STR_ON");
    EXPECT_EQ(page.text(QvDisplayOptionControls::EnvMapControl), "STR_OFF");
    EXPECT_TRUE(page.offered["Resolution Value/STR_1280X1024"]);
    EXPECT_FALSE(page.offered["Resolution Value/STR_1600X1200"]) << "not at 16 bits";

    // The switches alone: the display stays, the resolution is not written.
    page.setText(QvDisplayOptionControls::ShadowControl, "STR_OFF");
    display.onChange("Shadow Container");
    EXPECT_TRUE(display.apply());
    EXPECT_TRUE(modes.switches.empty());
    EXPECT_EQ(registry.writes, (std::vector<std::string>{ShadowsKey, EnvMapKey}));
    EXPECT_EQ(settings.dynamicShadows, 0);
    EXPECT_EQ(registry.values[ShadowsKey], 0u);

    // A new resolution switches the display, then is written and remembered.
    registry.writes.clear();
    page.setText(QvDisplayOptionControls::ResolutionControl, "STR_1024X768");
    display.onChange("Resolution Container");
    EXPECT_TRUE(display.apply());
    EXPECT_EQ(modes.switches, std::vector<int>{2});
    EXPECT_EQ(registry.values[ResolutionKey], 2u);
    EXPECT_EQ(settings.resolutionWidth, 1024);
    EXPECT_EQ(settings.resolutionHeight, 768);
    EXPECT_EQ(display.rememberedResolution(), "STR_1024X768");

    // A display that will not switch keeps the old resolution, shown and stored.
    modes.working = false;
    page.setText(QvDisplayOptionControls::ResolutionControl, "STR_1280X1024");
    EXPECT_FALSE(display.apply());
    EXPECT_EQ(registry.values[ResolutionKey], 2u);
    EXPECT_EQ(settings.resolutionWidth, 1024);
    EXPECT_EQ(page.text(QvDisplayOptionControls::ResolutionControl), "STR_1024X768");
    // Nor does a text that names no resolution switch anything.
    modes.switches.clear();
    page.setText(QvDisplayOptionControls::ResolutionControl, "STR_WHATEVER");
    EXPECT_FALSE(display.apply());
    EXPECT_TRUE(modes.switches.empty());
    EXPECT_EQ(registry.values[ResolutionKey], 2u);
}

// The types by kind: 0 a race, 5 a one-lap race, 12 a score event, 16 the score event
// with its own difficulty, 17 the free ride.
TEST(EventOptions, EachKindAndModeOffersItsControls) {
    ASSERT_EQ(getActivityKind(0), ActivityKindRace);
    ASSERT_EQ(getActivityKind(12), ActivityKindScore);
    ASSERT_EQ(getActivityKind(16), ActivityKindScore);
    ASSERT_EQ(getActivityKind(17), ActivityKindFreeRide);
    constexpr const char* NA = QvEventOptionControls::NotAvailable;
    struct Case {
        int type;
        int mode;
        int opponents;
        // Shown: laps, duration, opponents, difficulty ("" for the value).
        std::array<const char*, 4> shown;
    };
    const Case cases[] = {
        {0, QvActivitySettings::RaceCompetition, 3, {"", NA, "", ""}},
        {0, QvActivitySettings::RaceGhost, 3, {NA, NA, NA, NA}},
        {0, QvActivitySettings::RacePractice, 3, {NA, NA, "", ""}},
        {0, QvActivitySettings::RaceCompetition, 0, {"", NA, "", NA}},
        {12, QvActivitySettings::RaceCompetition, 2, {NA, "", "", ""}},
        {12, QvActivitySettings::RacePractice, 2, {NA, NA, "", ""}},
        {17, QvActivitySettings::RaceCompetition, 2, {NA, NA, NA, NA}},
    };
    const char* controls[] = {QvEventOptionControls::LapsControl, QvEventOptionControls::DurationControl,
                              QvEventOptionControls::OpponentsControl,
                              QvEventOptionControls::DifficultyControl};
    for (const Case& c : cases) {
        QvSettings settings;
        QvActivitySettings activity;
        activity.raceMode = c.mode;
        activity.opponentCount = c.opponents;
        activity.laps = 4;
        activity.duration = 150.0f;
        activity.computerSkill = 60;
        FakeControls page;
        QvEventOptionControls event(settings, page, activity, c.type);
        event.refreshValues();
        EXPECT_EQ(page.value(QvEventOptionControls::DurationControl), 2) << "minutes, cut";
        event.updateEnabled();
        for (int i = 0; i < 4; ++i) {
            const bool available = *c.shown[static_cast<std::size_t>(i)] == 0;
            EXPECT_EQ(page.enabled[controls[i]], available) << c.type << " " << c.mode << " " << controls[i];
            EXPECT_EQ(page.text(controls[i]), available ? "" : NA)
                << c.type << " " << c.mode << " " << controls[i];
        }
        // Applied back: what is not offered is 0; laps only for races, duration only for
        // score events outside practice.
        event.applyToActivity();
        EXPECT_EQ(activity.raceMode, c.mode);
        const int kind = getActivityKind(c.type);
        EXPECT_EQ(activity.laps, kind == ActivityKindScore ? 0 : 4) << c.type;
        EXPECT_EQ(activity.duration,
                  kind == ActivityKindScore && c.mode != QvActivitySettings::RacePractice ? 120.0f : 0.0f)
            << c.type << " " << c.mode;
        EXPECT_EQ(activity.opponentCount,
                  c.mode == QvActivitySettings::RaceGhost || c.type == 17 ? 0 : c.opponents);
        EXPECT_EQ(activity.computerSkill, 60) << "an unavailable control keeps its value";
    }
}

TEST(EventOptions, OneLapTypesLockTheirLapsAndValuesOfNoNumberShowNone) {
    QvSettings settings;
    settings.splitScreenLayout = 1;
    for (int type : {5, 6, 9, 16}) {
        QvActivitySettings activity;
        activity.raceMode = QvActivitySettings::RaceCompetition;
        activity.laps = 7;
        activity.opponentCount = 2;
        activity.duration = std::numeric_limits<float>::quiet_NaN();
        FakeControls page;
        QvEventOptionControls event(settings, page, activity, type);
        event.refreshValues();
        EXPECT_EQ(page.value(QvEventOptionControls::DurationControl), 0);
        event.updateEnabled();
        const bool oneLap = type != 16;
        EXPECT_EQ(page.locked[QvEventOptionControls::LapsControl], oneLap) << type;
        EXPECT_EQ(page.locked[QvEventOptionControls::DifficultyControl], type == 16) << "split screen";
        EXPECT_EQ(page.value(QvEventOptionControls::LapsControl), oneLap ? 1 : 7) << type;
        page.setValue(QvEventOptionControls::DifficultyControl, 3);
        event.applyToActivity();
        EXPECT_EQ(activity.difficulty, type == 16 ? 3 : 0) << type;
        EXPECT_EQ(activity.laps, oneLap ? 1 : 0) << "a score event runs no laps";
    }
}

// Songs of a catalogue without a player.
class SongList : public engine::Music {
public:
    explicit SongList(std::vector<bool> locked) : Music(false) {
        for (bool l : locked) {
            engine::SongRecord song;
            song.locked = l;
            songs_.push_back(song);
        }
        auto all = createPlaylist("Default", 0);
        for (std::int32_t i = 0; i < songCount(); ++i)
            all->songs.push_back(i);
        addPlaylist(std::move(all));
    }
    int initSongs(std::int32_t, std::int32_t) override { return 1; }
    int playSong(std::int32_t, bool) override { return 1; }
    bool isPlaying() const override { return false; }
    int playSongRepeat(std::int32_t, bool) override { return 1; }
    int playSongRepeatAll(std::int32_t, bool) override { return 1; }
    bool isSongPaused() const override { return false; }
    void stop(float) override {}
    void setVolume(std::int32_t) override {}
    void fadeTo(std::int32_t, float, bool) override {}
    std::int32_t getRequestedSong() const override { return -1; }
    std::int32_t playRandom(bool) override { return -1; }
    int playShuffleFrom(std::int32_t, bool) override { return 1; }
};

TEST(FinalPlaylist, HoldsTheUnlockedSongsOnceHoweverOftenItIsMade) {
    SongList music({false, true, false, true, false});
    const int final = addFinalPlaylist(music);
    ASSERT_GE(final, 1);
    EXPECT_EQ(music.playlist(final)->name, "Final");
    EXPECT_EQ(music.getPlaylistType(final), 2);
    EXPECT_EQ(music.playlist(final)->songs, (std::vector<std::int32_t>{0, 2, 4}));
    EXPECT_EQ(addFinalPlaylist(music), final);
    EXPECT_EQ(music.playlistCount(), 2);
    EXPECT_EQ(music.playlist(final)->songs, (std::vector<std::int32_t>{0, 2, 4}));
    EXPECT_EQ(music.playlist(0)->songs.size(), 5u) << "the source is left alone";

    // The settings' load makes it too.
    SongList loaded({true, false});
    QvSettings settings;
    QvSeasons seasons;
    EXPECT_TRUE(loadSettings(settings, seasons, nullptr, nullptr, &loaded));
    ASSERT_EQ(loaded.playlistCount(), 2);
    EXPECT_EQ(loaded.playlist(1)->songs, std::vector<std::int32_t>{1});

    SongList none({});
    none.deletePlaylist(0);
    EXPECT_EQ(addFinalPlaylist(none), -1);
    EXPECT_EQ(none.playlistCount(), 0);
}

TEST(AudioMix, TheMixSetsTheGameAudioGroups) {
    engine::PCSoundInterface sound(nullptr);
    if (sound.init(4, 44100, 1, 16, 0) != 0) GTEST_SKIP() << "no audio device";
    auto* audio = new engine::QvAudioManager(true);
    audio->initialize();
    using Audio = engine::QvAudioManager;
    // Each level is a share of the group's level as made, which keeps the race's headroom.
    const auto made = [](int group, int percent) {
        return Audio::DefaultGroupVolumes[group] * percent / 100;
    };
    applyAudioMix(mixOf(4, {33, 0, 44, 55, 66, 77, 188}), *audio);
    EXPECT_EQ(audio->group(Audio::GroupEngines)->getVolume(), made(Audio::GroupEngines, 66));
    EXPECT_EQ(audio->group(Audio::GroupCrowd)->getVolume(), made(Audio::GroupCrowd, 55));
    EXPECT_EQ(audio->group(Audio::GroupEffects)->getVolume(), made(Audio::GroupEffects, 44));
    EXPECT_EQ(audio->group(Audio::GroupInterface)->getVolume(), made(Audio::GroupInterface, 77));
    EXPECT_EQ(audio->group(Audio::GroupMenuMusic)->getVolume(), made(Audio::GroupMenuMusic, 100))
        << "held to 0..100";
    // Every preset at its loudest leaves each group where it was made.
    applyAudioMix(mixOf(3, {100, 0, 100, 100, 100, 100, 100}), *audio);
    for (int group : {Audio::GroupEngines, Audio::GroupCrowd, Audio::GroupEffects})
        EXPECT_EQ(audio->group(group)->getVolume(), Audio::DefaultGroupVolumes[group]) << group;
    applyAudioMix(mixOf(0, {0, 0, -5, 0, 0, 0, 0}), *audio);
    EXPECT_EQ(audio->group(Audio::GroupEffects)->getVolume(), 0);
    audio->release();
}

} // namespace
} // namespace game
