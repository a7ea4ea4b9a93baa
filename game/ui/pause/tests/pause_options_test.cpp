#include "game/ui/pause/qv_pause_options.h"

#include "engine/audio/audio_list_writer.h"
#include "engine/audio/music.h"
#include "engine/core/data/localization.h"
#include "engine/core/data/pak_writer.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "game/shell/profile/qv_options.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/flows/qv_ui_front_end_flow_charts.h"
#include "game/ui/hud/qv_page_activity.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/pause/qv_pause_ghost.h"
#include "game/ui/pause/tests/pause_fixture.h"
#include "game/ui/tests/recording_music.h"
#include "game/ui/widgets/qv_ui_small_widgets.h"
#include "game/ui/widgets/qv_ui_toggles.h"

#include <string>
#include <vector>

namespace game {
namespace {

using Jukebox = test::RecordingMusic;

class PauseOptions : public test::PauseMenu {
public:
    void SetUp() override {
        test::PauseMenu::SetUp();
        qvPagesServices() = {};
        qvPagesServices().profile = &profile;
        qvPagesServices().applyMix = [this](const QvAudioMix& mix) { heard.push_back(mix); };
        resetMixes(settings);
    }
    void TearDown() override { qvPagesServices() = {}; }

    // From the pause menu through the options page to one of its pages.
    void open(const char* page) {
        ASSERT_NO_FATAL_FAILURE(pause());
        select(pauseMain(), "Pause Options");
        accept(pauseMain());
        ASSERT_EQ(top(), "Pause Options");
        auto* options = dynamic_cast<QvBasicMenuPage*>(ui.findPage("Pause Options"));
        ASSERT_NE(options, nullptr);
        select(options, page);
        accept(options);
        ASSERT_EQ(top(), page);
    }
    template <class T> T* page(const char* name) const { return dynamic_cast<T*>(ui.findPage(name)); }
    static QvUITextToggle* toggleOf(engine::UIComponent* row) {
        auto* c = dynamic_cast<engine::UIContainer*>(row);
        return c && c->childCount() > 1 ? dynamic_cast<QvUITextToggle*>(c->getChild(1)) : nullptr;
    }
    QvPageActivity* hud() const {
        for (int i = 0; i < ui.getPageStack(0)->count(); ++i)
            if (auto* p = dynamic_cast<QvPageActivity*>(ui.getPageStack(0)->pageAt(i))) return p;
        return nullptr;
    }
    void resumeFromTop() {
        EXPECT_TRUE(pauseKeyWhilePaused(ui));
        ticks(2);
        expectResumed();
    }

    QvProfile profile;
    QvSettings settings;
    std::vector<QvAudioMix> heard;
};

TEST_F(PauseOptions, EveryOptionPageOpensFromThePauseMenuGoesBackAndResumesOnStart) {
    for (const char* name : {QvPagePauseOverlays::PageName, QvPagePauseControls::PageName,
                             QvPagePauseJukebox::PageName, QvPagePauseAudio::PageName}) {
        SCOPED_TRACE(name);
        for (bool ghost : {false, true}) {
            race.ghost = ghost;
            ASSERT_NO_FATAL_FAILURE(open(name));
            EXPECT_TRUE(ui.paused());
            EXPECT_NE(dynamic_cast<QvPagePauseMenu*>(ui.getTopPage(0)), nullptr);
            // Back to the options, back to the pause menu, still paused; then on again and
            // the start button resumes from the page itself.
            dynamic_cast<QvPage*>(ui.getTopPage(0))->onBack(nullptr);
            ticks(2);
            EXPECT_EQ(top(), "Pause Options");
            dynamic_cast<QvPage*>(ui.getTopPage(0))->onBack(nullptr);
            ticks(2);
            EXPECT_EQ(top(), pausePage);
            EXPECT_TRUE(ui.paused());
            EXPECT_TRUE(race.worldPaused());
            resumeFromTop();
            ASSERT_NO_FATAL_FAILURE(open(name));
            resumeFromTop();
        }
    }
}

// The race's one bar of hints along the foot tells each pause page's own keys: Select on the
// pause menu and on its question, Back and the page's accept (Select, or Play on the
// jukebox) on the option pages; a click on a hint does what its key does there.
TEST_F(PauseOptions, EveryPausePageTellsItsOwnKeysInTheRacesBarAndAClickDoesWhatTheKeyDoes) {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    ASSERT_NE(bar, nullptr) << "the race's content has its bar";
    engine::Localization* texts = ui.findTextTable("INGAME");
    ASSERT_NE(texts, nullptr);
    const auto say = [texts](const char* id) { return std::string(texts->getText(id)); };
    ASSERT_NO_FATAL_FAILURE(pause());
    ASSERT_EQ(bar->visibleCount(), 1);
    EXPECT_EQ(bar->hintText(0), say("STR_SELECT"));
    EXPECT_EQ(bar->clickCode(0), QvCodeAccept);
    select(pauseMain(), "Restart");
    accept(pauseMain());
    ASSERT_EQ(top(), "Popup");
    ASSERT_EQ(bar->visibleCount(), 1) << "the question's";
    EXPECT_EQ(bar->hintText(0), say("STR_SELECT"));
    answer(1);
    ASSERT_EQ(top(), pausePage);
    EXPECT_EQ(bar->visibleCount(), 1) << "the pause menu's again";
    resumeFromTop();
    EXPECT_EQ(bar->visibleCount(), 0) << "the race goes on without the bar";
    const struct {
        const char* page;
        const char* accept;
    } cases[] = {{QvPagePauseOverlays::PageName, "STR_SELECT"},
                 {QvPagePauseControls::PageName, "STR_SELECT"},
                 {QvPagePauseJukebox::PageName, "STR_PLAY"},
                 {QvPagePauseAudio::PageName, "STR_SELECT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_NO_FATAL_FAILURE(open(c.page));
        ASSERT_EQ(bar->visibleCount(), 2);
        EXPECT_EQ(bar->hintText(0), say("STR_BACK"));
        EXPECT_EQ(bar->hintText(1), say(c.accept));
        EXPECT_EQ(bar->clickCode(0), QvCodeBack);
        EXPECT_EQ(bar->clickCode(1), QvCodeAccept);
        EXPECT_LT(bar->hintX(1), bar->hintX(0)) << "Back rightmost";
        // A click on Back goes back a page, as Esc does.
        EXPECT_TRUE(ui.clickNavigationButton(0));
        ticks(2);
        EXPECT_EQ(top(), "Pause Options");
        EXPECT_EQ(bar->visibleCount(), 2) << "the options' own";
        resumeFromTop();
    }
}

TEST_F(PauseOptions, TheOverlayLinesAreTheHudsOverlaysClosedUp) {
    struct Case {
        const char* hud;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // The stunt score is an overlay of every activity but the free ride.
        {"Activity Race",
         {"StuntScore", "LapCount", "Position", "LapTime", "TimeBehindLeader", "BestLap", "Speedometer",
          "RacingMap"}},
        {"Activity Waypoint",
         {"StuntScore", "LapCount", "Position", "LapTime", "TimeBehindLeader", "Speedometer", "GateCount"}},
        // The lines of the overlays the HUD lacks leave no gaps.
        {"Activity HSC", {"StuntScore", "Position", "Speedometer"}},
        {"Activity Free Ride", {"Speedometer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hud);
        ASSERT_NO_FATAL_FAILURE(showHud(c.hud));
        ASSERT_NO_FATAL_FAILURE(open(QvPagePauseOverlays::PageName));
        auto* overlays = page<QvPagePauseOverlays>(QvPagePauseOverlays::PageName);
        engine::UIListContainer* list = overlays->menuList();
        std::vector<std::string> selectable;
        for (int i = 0; i < list->childCount(); ++i) {
            engine::UIComponent* line = list->getChild(i);
            EXPECT_EQ(line->selectable, line->visible) << line->name();
            if (!line->selectable) continue;
            float x = 0, y = -1;
            line->getPosition(&x, &y);
            EXPECT_FLOAT_EQ(y, QvPagePauseOverlays::Spacing * float(selectable.size())) << line->name();
            ASSERT_NE(toggleOf(line), nullptr);
            EXPECT_TRUE(toggleOf(line)->isSelectedText("STR_ON")) << line->name();
            selectable.push_back(std::string(line->name()));
        }
        EXPECT_EQ(selectable, c.lines);
        EXPECT_EQ(std::string(list->getSelectedComponent()->name()), c.lines.front());
        resumeFromTop();
    }
}

TEST_F(PauseOptions, AcceptSwitchesTheOverlaysOnTheHudAndInTheProfileBackSwitchesNone) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "accept" : "back");
        ASSERT_NO_FATAL_FAILURE(open(QvPagePauseOverlays::PageName));
        auto* overlays = page<QvPagePauseOverlays>(QvPagePauseOverlays::PageName);
        engine::UIListContainer* list = overlays->menuList();
        toggleOf(list->findComponent("Speedometer"))->selectByText("STR_OFF");
        toggleOf(list->findComponent("RacingMap"))->selectByText("STR_OFF");
        if (keep)
            overlays->onAccept(nullptr);
        else
            overlays->onBack(nullptr);
        ticks(2);
        EXPECT_EQ(top(), "Pause Options");
        const QvPageActivity* page = hud();
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < QvOverlayPreferences::Count; ++i) {
            const bool switched = keep && (i == 6 || i == 7);
            EXPECT_EQ(page->preferences.on[std::size_t(i)], !switched) << QvOverlayPreferences::keyOf(i);
            EXPECT_EQ(profile.overlays[std::size_t(i)], switched ? 0 : 1) << QvOverlayPreferences::keyOf(i);
        }
        EXPECT_EQ(page->findLayerByKey("Speedometer")->isVisible() != 0, !keep);
        EXPECT_NE(page->findLayerByKey("LapCount")->isVisible(), 0);
        resumeFromTop();
        // Shown again, the page shows what the HUD has now.
        ASSERT_NO_FATAL_FAILURE(open(QvPagePauseOverlays::PageName));
        EXPECT_EQ(toggleOf(overlays->menuList()->findComponent("Speedometer"))->isSelectedText("STR_ON"),
                  !keep);
        toggleOf(overlays->menuList()->findComponent("Speedometer"))->selectByText("STR_ON");
        toggleOf(overlays->menuList()->findComponent("RacingMap"))->selectByText("STR_ON");
        overlays->onAccept(nullptr);
        ticks(2);
        resumeFromTop();
    }
}

// A line whose name is no overlay's (a page file's slip) is never offered, and even chosen it
// writes no flag: not the racing map's, nor any other.
TEST_F(PauseOptions, ALineOfAnUnknownOverlayIsNotOfferedAndWritesNoFlag) {
    ASSERT_NO_FATAL_FAILURE(open(QvPagePauseOverlays::PageName));
    auto* overlays = page<QvPagePauseOverlays>(QvPagePauseOverlays::PageName);
    engine::UIComponent* line = overlays->menuList()->findComponent("RacingMap");
    ASSERT_NE(line, nullptr);
    line->setName("TrackRadar");
    overlays->loadSettings();
    EXPECT_EQ(line->selectable, 0);
    EXPECT_EQ(line->visible, 0);
    line->setSelectable(1);
    toggleOf(line)->selectByText("STR_OFF");
    overlays->saveSettings();
    for (int i = 0; i < QvOverlayPreferences::Count; ++i) {
        EXPECT_EQ(profile.overlays[std::size_t(i)], 1) << QvOverlayPreferences::keyOf(i);
        EXPECT_TRUE(hud()->preferences.on[std::size_t(i)]) << QvOverlayPreferences::keyOf(i);
    }
    line->setName("RacingMap");
    resumeFromTop();
}

TEST_F(PauseOptions, TheVibrationToggleShowsThePadAndAcceptWritesPadAndProfile) {
    struct Case {
        bool before;
        const char* shown;
        const char* chosen;
        bool accept;
        bool after;
    };
    const Case cases[] = {
        {true, "STR_ENABLED", "STR_DISABLED", true, false},
        {false, "STR_DISABLED", "STR_ENABLED", true, true},
        {true, "STR_ENABLED", "STR_DISABLED", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + (c.accept ? " accepted" : " backed out of"));
        race.vibration = c.before;
        profile.vibration = c.before ? 1 : 0;
        ASSERT_NO_FATAL_FAILURE(open(QvPagePauseControls::PageName));
        auto* controls = page<QvPagePauseControls>(QvPagePauseControls::PageName);
        auto* toggle = dynamic_cast<QvUITextToggle*>(
            ui.findLayer("PauseControls")->findComponent(QvPagePauseControls::ToggleName));
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(toggle->isSelectedText(c.shown));
        toggle->selectByText(c.chosen);
        if (c.accept)
            controls->onAccept(nullptr);
        else
            controls->onBack(nullptr);
        ticks(2);
        EXPECT_EQ(race.vibration, c.after);
        EXPECT_EQ(profile.vibration, c.after ? 1 : 0);
        resumeFromTop();
    }
}

class PauseJukebox : public PauseOptions {
public:
    void SetUp() override {
        PauseOptions::SetUp();
        engine::MusicListSource songs;
        for (const char* title : {"Dust devil", "Night heat", "Full throttle"}) {
            engine::MusicListSong song;
            song.fileName = std::string("Music\\") + title + ".ogg";
            song.title = title;
            song.artist = "Kestrun";
            song.genre = "Rock";
            songs.songs.push_back(song);
        }
        const std::string text = engine::writeMusicList(songs);
        engine::PakWriter pak;
        pak.add("data\\Music\\jukebox.pb", std::vector<std::uint8_t>(text.begin(), text.end()));
        files.addPak(pak);
        ASSERT_EQ(music.loadSongList("Music\\jukebox.pb"), 1);
        // The race's playlist is the last one: two songs, the third first.
        const int last = music.addPlaylist(music.createPlaylist("Race", 0));
        music.addToPlaylist(2, last);
        music.addToPlaylist(0, last);
        race.songs = &music;
    }
    QvPagePauseJukebox* jukebox() const { return page<QvPagePauseJukebox>(QvPagePauseJukebox::PageName); }
    Jukebox music;
};

TEST_F(PauseJukebox, ItListsTheLastPlaylistAndADoubleAcceptStartsOneSong) {
    ASSERT_NO_FATAL_FAILURE(open(QvPagePauseJukebox::PageName));
    ASSERT_EQ(jukebox()->songCount(), 2);
    auto* list = dynamic_cast<QvUIDynamicList*>(jukebox()->menuList());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->itemCount(), 2);
    auto text = [&](int row) {
        return std::string(dynamic_cast<engine::UITextComponent*>(list->getChild(row))->line().text());
    };
    EXPECT_EQ(text(0), "Kestrun - Full throttle");
    EXPECT_EQ(text(1), "Kestrun - Dust devil");
    // Twice within the half second: one song; after it, the next accept plays again.
    jukebox()->onAccept(nullptr);
    ticks(1);
    jukebox()->onAccept(nullptr);
    EXPECT_EQ(music.played, std::vector<std::int32_t>{2});
    EXPECT_EQ(music.stops, 1);
    ticks(int(QvPagePauseJukebox::Cooldown / Frame) + 1);
    list->selectItem(1);
    jukebox()->onAccept(nullptr);
    EXPECT_EQ(music.played, (std::vector<std::int32_t>{2, 0}));
    EXPECT_EQ(top(), QvPagePauseJukebox::PageName);
    resumeFromTop();
}

TEST_F(PauseJukebox, WithoutSongsOrMusicAcceptPlaysNothing) {
    for (bool withMusic : {true, false}) {
        SCOPED_TRACE(withMusic ? "an empty playlist" : "no music");
        music.addPlaylist(music.createPlaylist("Empty", 0));
        race.songs = withMusic ? &music : nullptr;
        ASSERT_NO_FATAL_FAILURE(open(QvPagePauseJukebox::PageName));
        EXPECT_EQ(jukebox()->songCount(), 0);
        jukebox()->onAccept(nullptr);
        EXPECT_TRUE(music.played.empty());
        EXPECT_EQ(top(), QvPagePauseJukebox::PageName);
        resumeFromTop();
    }
}

TEST_F(PauseOptions, TheAudioPageHearsALevelAtOnceBackRestoresTheStoredMixAcceptKeepsIt) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "accept" : "back");
        resetMixes(settings);
        settings.currentMix = settings.customMix = initFromMix(settings, CustomMix);
        const std::int32_t stored = settings.currentMix.levels[MixMusic];
        heard.clear();
        ASSERT_NO_FATAL_FAILURE(open(QvPagePauseAudio::PageName));
        auto* audio = page<QvPagePauseAudio>(QvPagePauseAudio::PageName);
        engine::UILayer* layer = ui.findLayer("PauseAudio");
        auto* preset = dynamic_cast<QvUITextToggle*>(layer->findComponent("Audio Presets Value"));
        auto* music = dynamic_cast<QvUISpinner*>(layer->findComponent("Music Value"));
        ASSERT_NE(preset, nullptr);
        ASSERT_NE(music, nullptr);
        EXPECT_TRUE(preset->isSelectedText("STR_AUDIO_CUSTOM_MIX"));
        EXPECT_EQ(music->value, stored);
        // Every row of the list is shown, the levels too.
        engine::UIListContainer* list = audio->menuList();
        for (int i = 0; i < list->childCount(); ++i)
            EXPECT_TRUE(list->getChild(i)->visible) << list->getChild(i)->name();
        // A level heard at once.
        music->setValue(stored == 15 ? 20 : 15, 0);
        const std::int32_t changed = music->value;
        list->selectByName("Music Setting");
        audio->onLeftRight(nullptr, 0);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ(heard.back().levels[MixMusic], changed);
        if (keep)
            audio->onAccept(nullptr);
        else
            audio->onBack(nullptr);
        ticks(2);
        EXPECT_EQ(top(), "Pause Options");
        EXPECT_EQ(settings.currentMix.levels[MixMusic], keep ? changed : stored);
        EXPECT_EQ(heard.back().levels[MixMusic], keep ? changed : stored);
        resumeFromTop();
    }
}

TEST_F(PauseOptions, TheGhostPageSavesOnlyARecordedRunAndComesBackAfterItsCharts) {
    race.ghost = true;
    std::vector<engine::FlowChart*> started;
    qvPagesServices().startChart = [&](engine::FlowChart& chart) { started.push_back(&chart); };
    auto openGhost = [&] {
        ASSERT_NO_FATAL_FAILURE(pause());
        select(pauseMain(), "Ghost Save Options");
        accept(pauseMain());
        ASSERT_EQ(top(), QvPauseGhostOptions::PageName);
    };
    for (bool recorded : {false, true}) {
        SCOPED_TRACE(recorded ? "a run recorded" : "no run");
        race.recorded = recorded;
        ASSERT_NO_FATAL_FAILURE(openGhost());
        auto* ghost = page<QvPauseGhostOptions>(QvPauseGhostOptions::PageName);
        engine::UIComponent* save = ghost->menuList()->findComponent("Save");
        EXPECT_TRUE(save->visible);
        EXPECT_EQ(save->selectable, recorded ? 1 : 0);
        EXPECT_FALSE(ghost->isSelectedItem("Save") && !recorded);
        resumeFromTop();
    }
    struct Case {
        const char* line;
        int result;
        bool restarts;
    };
    const Case cases[] = {
        {"Load", QvResultDone, true},
        {"Load", QvResultFailed, false},
        {"Load", QvResultLeftList, false},
        {"Delete", QvResultDone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " " + std::to_string(c.result));
        race.calls.clear();
        started.clear();
        ASSERT_NO_FATAL_FAILURE(openGhost());
        auto* ghost = page<QvPauseGhostOptions>(QvPauseGhostOptions::PageName);
        select(ghost, c.line);
        accept(ghost);
        ASSERT_EQ(started.size(), 1u);
        engine::FlowChart* chart = started.front();
        EXPECT_EQ(chart, c.line == std::string("Load")
                             ? static_cast<engine::FlowChart*>(&ghost->loadChart())
                             : static_cast<engine::FlowChart*>(&ghost->deleteChart()));
        EXPECT_NE(top(), QvPauseGhostOptions::PageName);
        EXPECT_TRUE(ui.paused());
        chart->result = c.result;
        ghost->onFlowChartDone(chart);
        ticks(2);
        if (c.restarts) {
            EXPECT_EQ(race.calls, std::vector<std::string>{"restart"});
            expectResumed();
        } else {
            EXPECT_TRUE(race.calls.empty());
            EXPECT_EQ(top(), QvPauseGhostOptions::PageName);
            resumeFromTop();
        }
    }
}

TEST_F(PauseOptions, WithoutItsChartRunnerTheGhostPageStaysUpAndSaveAsksForTheName) {
    race.ghost = true;
    race.recorded = true;
    const struct {
        const char* line;
        const char* top;
    } cases[] = {{"Save", QvPagePauseSaveGhost::PageName},
                 {"Load", QvPauseGhostOptions::PageName},
                 {"Delete", QvPauseGhostOptions::PageName}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_NO_FATAL_FAILURE(pause());
        select(pauseMain(), "Ghost Save Options");
        accept(pauseMain());
        auto* ghost = page<QvPauseGhostOptions>(QvPauseGhostOptions::PageName);
        select(ghost, c.line);
        accept(ghost);
        EXPECT_EQ(top(), c.top);
        if (std::string(c.top) == QvPauseGhostOptions::PageName) {
            EXPECT_TRUE(ghost->inputEnabled);
        }
        resumeFromTop();
    }
}

} // namespace
} // namespace game
