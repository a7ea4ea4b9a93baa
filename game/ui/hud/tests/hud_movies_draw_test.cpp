// The race's movies of the built-in content, played by their overlays on the content's race
// page and drawn headless: the start lights, the two flags, the preload meter and the split
// screen's place. Each says what its overlay watches, and what it draws is read back from a
// target of 32 x 32 pixels, a pixel 20 x 15 of the interface's units: pixel (n, m) shows the
// interface's point (20 n, 15 m), its top left corner.
#include "engine/core/data/param_file.h"
#include "engine/race/racer_record.h"
#include "engine/ui/flash/swf_player.h"
#include "engine/ui/ui_flash_component.h"
#include "engine/ui/ui_layer.h"
#include "game/shell/activities/activity_types.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/hud/qv_overlays_meters.h"
#include "game/ui/hud/qv_overlays_timing.h"
#include "game/ui/hud/qv_page_activity.h"
#include "game/ui/tests/interface_draw_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

class HudMovies : public test::InterfaceDraw {
protected:
    void SetUp() override {
        InterfaceDraw::SetUp();
        ASSERT_NO_FATAL_FAILURE(loadContent());
        ASSERT_NO_FATAL_FAILURE(
            loadInterface(QvUIModeRace, "Loc\\ingame.lst", "InGame", {"Fonts", "InGame"}));
        // No activity page of the content feeds a preload meter: a page of its own shows it.
        engine::ParamFile pages;
        pages.loadText("[Preload Meter Page]\nlayer = \"OverlayPreloadMeter1, OverlayPreloadMeter\"\n");
        ui.loadPages(pages);
        loadAndRegister();
        page = dynamic_cast<QvPageActivityRace*>(ui.findPage("Activity Race"));
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override {
        if (page && ui.getTopPage(0) == page) page->detachPlayer();
        ui.unloadAll();
        InterfaceDraw::TearDown();
    }
    // An open-class race of three laps: the start lights, not the board.
    void attach() {
        QvHudRaceLink l;
        l.racer = &racer;
        l.firstRacer = [this] { return &racer; };
        l.speed = [] { return 0.0f; };
        l.activityType = ActivityOpenClass;
        l.laps = 3;
        page->attachPlayer(l, 0);
        ASSERT_NO_FATAL_FAILURE(frames(2));
        ASSERT_EQ(ui.getTopPage(0), page);
    }
    engine::UIFlashComponent* movie(const char* layer, const char* name) const {
        engine::UILayer* l = ui.findLayer(layer);
        return l ? dynamic_cast<engine::UIFlashComponent*>(l->findComponent(name)) : nullptr;
    }
    static double number(const engine::UIFlashComponent* m, const char* name) {
        ui::SWFVariable v;
        if (!m || !m->getVariable(name, &v)) return -1000;
        return QvMoviePage::variableValue(v);
    }
    void countdownEvent(int type) {
        engine::VNMessage m;
        m.kind = QvPageActivity::ActivityKind;
        m.type = type;
        std::int32_t seconds = 0;
        m.data = &seconds;
        page->onMessage(nullptr, m);
    }
    static int sum(platform::test::Bgra p) { return int(p.r) + p.g + p.b; }
    static bool red(platform::test::Bgra p) { return p.r > 150 && p.g < 100 && p.b < 100; }
    static bool green(platform::test::Bgra p) { return p.g > 150 && p.r < 120 && p.b < 140; }
    static bool amber(platform::test::Bgra p) { return p.r > 200 && p.g > 140 && p.b < 110; }

    QvPageActivityRace* page = nullptr;
    engine::RacerRecord racer;
};

TEST_F(HudMovies, EveryRaceMovieLoadsAndDefinesTheVariablesItsOverlayWatches) {
    const struct {
        const char* layer;
        const char* component;
        std::vector<const char*> variables;
    } cases[] = {
        {"Overlay321", "321 Go Countdown", {"Mode"}},
        {"OverlayFlags", "WhiteFlag", {"AnimDone"}},
        {"OverlayFlags", "CheckerFlag", {"AnimDone"}},
        {"OverlayPreloadMeter1", "Preload Meter", {"Mode", "PreloadMeter", "AnimOnDone", "AnimOffDone"}},
        {"OverlayRacePositionSplit", "Position", {"place"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " " + c.component);
        engine::UIFlashComponent* m = movie(c.layer, c.component);
        ASSERT_NE(m, nullptr) << "not a movie";
        ASSERT_NE(m->player.root(), nullptr) << "the movie did not load";
        EXPECT_GT(m->player.root()->frameCount(), 1);
        for (const char* v : c.variables)
            EXPECT_NE(m->findVariable(v), nullptr) << v;
    }
}

TEST_F(HudMovies, TheStartLightsLightARedLampEachSecondAndTurnAllGreenAtTheStart) {
    ASSERT_NO_FATAL_FAILURE(attach());
    // Inside each lamp below and beside its highlight: (220, 210), (320, 210), (420, 210).
    const int lamps[] = {11, 16, 21}, row = 14;
    engine::UIFlashComponent* lights = movie("Overlay321", "321 Go Countdown");
    ASSERT_NE(lights, nullptr);
    auto* overlay = dynamic_cast<QvOverlay321*>(ui.findLayer("Overlay321"));
    ASSERT_NE(overlay, nullptr);
    // Nothing before the countdown's first tick.
    ASSERT_NO_FATAL_FAILURE(frames(3));
    for (int x : lamps)
        EXPECT_LT(sum(pixel(x, row)), 40) << grid();
    // Ready: three dark lamps; then one, two, three red; then all green.
    const struct {
        int event, mode, red, green;
    } steps[] = {{1, 0, 0, 0}, {24, 1, 1, 0}, {24, 2, 2, 0}, {24, 3, 3, 0}, {3, 4, 0, 3}};
    for (const auto& s : steps) {
        SCOPED_TRACE("mode " + std::to_string(s.mode));
        countdownEvent(s.event);
        ASSERT_NO_FATAL_FAILURE(frames(6));
        EXPECT_EQ(overlay->mode(), s.mode);
        EXPECT_EQ(number(lights, "Mode"), s.mode);
        const std::string shown = grid();
        for (int i = 0; i < 3; ++i) {
            const platform::test::Bgra p = pixel(lamps[i], row);
            EXPECT_EQ(red(p), i < s.red) << "lamp " << i << shown;
            EXPECT_EQ(green(p), i < s.green) << "lamp " << i << shown;
            // A lamp not lit is drawn dark, not left out.
            if (i >= s.red && i >= s.green) {
                EXPECT_GT(sum(p), 100) << "lamp " << i << shown;
            }
        }
    }
    // Two seconds after the start the lights go.
    ASSERT_NO_FATAL_FAILURE(frames(66));
    EXPECT_EQ(overlay->mode(), QvOverlay321::ModeIdle);
    for (int x : lamps)
        EXPECT_LT(sum(pixel(x, row)), 40) << grid();
}

TEST_F(HudMovies, EachFlagDropsInWavesAndItsMovieSaysWhenItIsDoneWhichHidesIt) {
    ASSERT_NO_FATAL_FAILURE(attach());
    auto* flags = dynamic_cast<QvOverlayFlags*>(ui.findLayer("OverlayFlags"));
    ASSERT_NE(flags, nullptr);
    // The cloth's middle (x 260 to 380, y 75 to 120), where it is whatever its wave.
    const auto cloth = [&](int* bright, int* dark) {
        *bright = *dark = 0;
        for (int y = 5; y <= 8; ++y)
            for (int x = 13; x <= 19; ++x) {
                const int s = sum(pixel(x, y));
                *bright += s > 600;
                *dark += s < 150;
            }
    };
    const struct {
        const char* name;
        int lapsDone;
        bool checked;
    } cases[] = {{"WhiteFlag", 2, false}, {"CheckerFlag", 3, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::UIFlashComponent* m = movie("OverlayFlags", c.name);
        ASSERT_NE(m, nullptr);
        flags->onLap(c.lapsDone, 3);
        EXPECT_EQ(number(m, "AnimDone"), 0);
        // Dropped in and waving half a second on.
        ASSERT_NO_FATAL_FAILURE(frames(15));
        ASSERT_TRUE(m->visible);
        int bright = 0, dark = 0;
        cloth(&bright, &dark);
        const int all = 4 * 7;
        if (c.checked) {
            EXPECT_GE(bright, 5) << grid();
            EXPECT_GE(dark, 5) << grid();
        } else {
            EXPECT_EQ(bright, all) << grid();
        }
        // Its movie says it is done (well before a text flag's time) and both flags go.
        int shownFrames = 15;
        while (m->visible && shownFrames < 150) {
            ASSERT_NO_FATAL_FAILURE(frames(1));
            ++shownFrames;
        }
        EXPECT_FALSE(m->visible);
        EXPECT_EQ(number(m, "AnimDone"), 1);
        EXPECT_GE(shownFrames, 45) << "the flag waves for more than a second and a half";
        EXPECT_LT(float(shownFrames) / 30.0f, flags->textFlagSeconds);
        ASSERT_NO_FATAL_FAILURE(frames(1));
        cloth(&bright, &dark);
        EXPECT_EQ(bright, 0) << grid();
    }
}

TEST_F(HudMovies, ThePreloadMeterLightsTheReleasesLevelHoldsItAndSaysWhenItHasGone) {
    ui.pushPage("Preload Meter Page", 0);
    ASSERT_NO_FATAL_FAILURE(frames(2));
    ASSERT_NE(ui.getTopPage(0), nullptr);
    ASSERT_EQ(ui.getTopPage(0)->name(), std::string("Preload Meter Page"));
    auto* meter = dynamic_cast<QvOverlayPreloadMeter*>(ui.findLayer("OverlayPreloadMeter1"));
    ASSERT_NE(meter, nullptr);
    engine::UIFlashComponent* m = movie("OverlayPreloadMeter1", "Preload Meter");
    ASSERT_NE(m, nullptr);
    ui::SWFDLDepthNodeSprite* root = m->player.root();
    ASSERT_NE(root, nullptr);
    const auto segmentShown = [&](int k) {
        const ui::SWFDLDepthNodeSprite* s = root->list->findSprite("s" + std::to_string(k));
        return s && s->list && s->list->visible == 1;
    };
    // Pixel n (11 to 20) of the bar's row (y 405) shows segment 2 n - 21 (x 20 n): green up to
    // 12, amber up to 17, red above.
    const auto lit = [&](int n) {
        const platform::test::Bgra p = pixel(n, 27);
        return green(p) || amber(p) || red(p);
    };
    for (const int level : {1, 2, 9, 14, 20}) {
        SCOPED_TRACE("level " + std::to_string(level));
        meter->onVehicleState({1, false, 0.0f, 1.0f, false});
        ASSERT_NO_FATAL_FAILURE(frames(3));
        EXPECT_TRUE(m->visible);
        for (int n = 11; n <= 20; ++n)
            EXPECT_FALSE(lit(n)) << "loading shows the bar empty, pixel " << n << grid();
        EXPECT_GT(sum(pixel(15, 27)), 60) << "the empty bar is drawn" << grid();
        meter->onVehicleState({1, true, float(level) / 20.0f, 1.0f, false});
        EXPECT_EQ(meter->level(), level);
        EXPECT_EQ(number(m, "PreloadMeter"), level);
        int frame = 0;
        while (number(m, "AnimOnDone") != 1 && frame < 40) {
            ASSERT_NO_FATAL_FAILURE(frames(1));
            ++frame;
        }
        EXPECT_EQ(number(m, "AnimOnDone"), 1);
        EXPECT_LE(frame, level + 3) << "a segment a frame";
        for (int k = 1; k <= 20; ++k)
            EXPECT_EQ(segmentShown(k), k <= level) << "segment " << k;
        const std::string shown = grid();
        for (int n = 11; n <= 20; ++n)
            EXPECT_EQ(lit(n), 2 * n - 21 <= level) << "pixel " << n << shown;
        EXPECT_EQ(red(pixel(20, 27)), level >= 19) << shown;
        // Held half a second, the level still shown as the bar fades; the movie says it has
        // gone well before a silent movie's time would have run out.
        ASSERT_NO_FATAL_FAILURE(frames(8));
        EXPECT_EQ(meter->state(), 1);
        EXPECT_EQ(segmentShown(level), true);
        while (meter->state() == 1 && frame < 80) {
            ASSERT_NO_FATAL_FAILURE(frames(1));
            ++frame;
        }
        EXPECT_EQ(meter->state(), 0);
        EXPECT_EQ(number(m, "AnimOffDone"), 1);
        EXPECT_LT(float(frame + 8) / 30.0f, QvOverlayPreloadMeter::ReleaseSeconds);
        ASSERT_NO_FATAL_FAILURE(frames(1));
        for (int n = 11; n <= 20; ++n)
            EXPECT_FALSE(lit(n)) << "pixel " << n << grid();
        meter->onVehicleState({0, false, 0.0f, 1.0f, false});
        EXPECT_FALSE(m->visible);
    }
}

// The split screen's place is not on a page of the content's own; its overlay plays its movie
// as a page would.
TEST_F(HudMovies, TheSplitScreenPlaceMovieShowsEachPlaceAndABarForAnyOther) {
    auto* split = dynamic_cast<QvOverlayRacePositionSplit*>(ui.findLayer("OverlayRacePositionSplit"));
    ASSERT_NE(split, nullptr);
    engine::UIFlashComponent* m = movie("OverlayRacePositionSplit", "Position");
    ASSERT_NE(m, nullptr);
    ui::SWFDLDepthNodeSprite* root = m->player.root();
    ASSERT_NE(root, nullptr);
    const struct {
        int place;
        const char* label;
        const char* next;
    } cases[] = {{1, "p1", "p2"},   {2, "p2", "p3"},      {3, "p3", "p4"},       {6, "p6", "p7"},
                 {9, "p9", "none"}, {0, "none", nullptr}, {12, "none", nullptr}, {-1, "none", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE("place " + std::to_string(c.place));
        split->setPosition(c.place);
        EXPECT_EQ(number(m, "place"), c.place);
        for (int i = 0; i < 20; ++i)
            split->update(1.0f / 30);
        const int from = root->findLabel(c.label);
        ASSERT_GT(from, 0);
        EXPECT_GE(root->currentFrame, from);
        if (c.next) {
            EXPECT_LT(root->currentFrame, root->findLabel(c.next));
        }
        EXPECT_EQ(root->playing, 0) << "the digit rests";
    }
}

} // namespace
} // namespace game
