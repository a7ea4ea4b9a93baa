// The split screen's two players' race pages drawn headless through the device: each page
// draws its overlays only while the viewport of its own player is drawn.
#include "engine/core/data/param_file.h"
#include "engine/pc/xbox_icon.h"
#include "engine/race/racer_record.h"
#include "game/shell/activities/activity_types.h"
#include "game/ui/hud/qv_page_activity.h"
#include "game/ui/tests/interface_draw_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace game {
namespace {

class SplitScreenDraw : public test::InterfaceDraw {
protected:
    void SetUp() override {
        InterfaceDraw::SetUp();
        ASSERT_NO_FATAL_FAILURE(loadContent());
        ASSERT_NO_FATAL_FAILURE(
            loadInterface(QvUIModeRace, "Loc\\ingame.lst", "InGame", {"Fonts", "InGame"}));
        // The first player's page shows the lap count (top left), the second's the speed
        // (bottom right), so that each pass shows whose page drew.
        engine::ParamFile pages;
        pages.loadText(
            "[Activity Race Horizontal1]\nlayer = \"OverlayLapCount, OverlayLapCount\"\n"
            "[Activity Race Horizontal2]\nlayer = \"OverlaySpeedometer, OverlaySpeedometerDigital\"\n");
        ui.loadPages(pages);
        loadAndRegister();
    }
    void TearDown() override {
        ui.unloadAll();
        InterfaceDraw::TearDown();
    }
    QvHudRaceLink link(engine::RacerRecord& racer) {
        QvHudRaceLink l;
        l.racer = &racer;
        l.firstRacer = [&racer] { return &racer; };
        l.speed = [] { return 66.0f; };
        l.activityType = ActivityNational;
        l.laps = 3;
        return l;
    }
    // Lit pixels of the lap count's corner and of the speed's.
    bool lapCountDrawn() { return brightest(0, 0, 6, 6) > 300; }
    bool speedDrawn() { return brightest(20, 25, 31, 31) > 300; }

    engine::RacerRecord racers[2];
};

TEST_F(SplitScreenDraw, EachPlayersPageDrawsInItsOwnViewportAlone) {
    auto* first = dynamic_cast<QvPageActivityRace*>(ui.findPage("Activity Race Horizontal1"));
    auto* second = dynamic_cast<QvPageActivityRace*>(ui.findPage("Activity Race Horizontal2"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->slot(), 1);
    EXPECT_EQ(second->slot(), 2);
    // The players' page stacks: users 1 and 2 beside the whole screen's 0.
    while (ui.getPageStack(2) == nullptr)
        ASSERT_GE(ui.addPageStack(), 0);
    first->attachPlayer(link(racers[0]), 1);
    second->attachPlayer(link(racers[1]), 2);
    ASSERT_NO_FATAL_FAILURE(frames(1));
    ASSERT_EQ(ui.getTopPage(1), first);
    ASSERT_EQ(ui.getTopPage(2), second);
    const struct {
        int viewport;
        bool lapCount, speed;
    } passes[] = {{0, true, false}, {1, false, true}, {0, true, false}};
    for (const auto& p : passes) {
        ui.viewportIndex = p.viewport;
        ASSERT_NO_FATAL_FAILURE(frames(2));
        const std::string shown = grid();
        EXPECT_EQ(lapCountDrawn(), p.lapCount) << "viewport " << p.viewport << shown;
        EXPECT_EQ(speedDrawn(), p.speed) << "viewport " << p.viewport << shown;
    }
    first->detachPlayer();
    second->detachPlayer();
    // With no page on them the viewports stay dark.
    ASSERT_NO_FATAL_FAILURE(frames(2));
    EXPECT_FALSE(lapCountDrawn());
    EXPECT_FALSE(speedDrawn());
}

// Each split player's page mapped into its own half: the first player shows the speed (bottom
// right of a whole screen), the second the lap count (top left), so that a page drawn over
// the whole screen lands in the other player's half.
class SplitScreenHalves : public test::InterfaceDraw {
protected:
    void SetUp() override {
        InterfaceDraw::SetUp();
        ASSERT_NO_FATAL_FAILURE(loadContent());
        ASSERT_NO_FATAL_FAILURE(
            loadInterface(QvUIModeRace, "Loc\\ingame.lst", "InGame", {"Fonts", "InGame"}));
        engine::ParamFile pages;
        std::string text;
        for (const char* split : {"Horizontal", "Vertical"})
            text += std::string("[Activity Race ") + split +
                    "1]\nlayer = \"OverlaySpeedometer, OverlaySpeedometerDigital\"\n[Activity Race " + split +
                    "2]\nlayer = \"OverlayLapCount, OverlayLapCount\"\n";
        pages.loadText(text);
        ui.loadPages(pages);
        loadAndRegister();
        while (ui.getPageStack(2) == nullptr)
            ASSERT_GE(ui.addPageStack(), 0);
    }
    void TearDown() override {
        ui.unloadAll();
        InterfaceDraw::TearDown();
    }
    QvHudRaceLink link(engine::RacerRecord& racer) {
        QvHudRaceLink l;
        l.racer = &racer;
        l.firstRacer = [&racer] { return &racer; };
        l.speed = [] { return 66.0f; };
        l.activityType = ActivityNational;
        l.laps = 3;
        return l;
    }
    engine::RacerRecord racers[2];
};

TEST_F(SplitScreenHalves, EachPlayersPageIsDrawnInItsOwnHalfOfTheScreen) {
    const int half = int(kSize) / 2;
    for (const bool leftAndRight : {false, true}) {
        const std::string split = leftAndRight ? "Vertical" : "Horizontal";
        SCOPED_TRACE(split);
        auto* first = dynamic_cast<QvPageActivityRace*>(ui.findPage("Activity Race " + split + "1"));
        auto* second = dynamic_cast<QvPageActivityRace*>(ui.findPage("Activity Race " + split + "2"));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        first->attachPlayer(link(racers[0]), 1);
        second->attachPlayer(link(racers[1]), 2);
        for (const int viewport : {0, 1}) {
            ui.viewportIndex = viewport;
            ASSERT_NO_FATAL_FAILURE(frames(2));
            const std::string shown = grid();
            // The half of this viewport's player and the other one, as boxes of the target.
            const int lo = viewport == 0 ? 0 : half, hi = viewport == 0 ? half - 1 : int(kSize) - 1;
            const int otherLo = viewport == 0 ? half : 0, otherHi = viewport == 0 ? int(kSize) - 1 : half - 1;
            const int own =
                leftAndRight ? brightest(lo, 0, hi, int(kSize) - 1) : brightest(0, lo, int(kSize) - 1, hi);
            const int other = leftAndRight ? brightest(otherLo, 0, otherHi, int(kSize) - 1)
                                           : brightest(0, otherLo, int(kSize) - 1, otherHi);
            EXPECT_GT(own, 300) << "viewport " << viewport << shown;
            EXPECT_LT(other, 100) << "viewport " << viewport << shown;
        }
        first->detachPlayer();
        second->detachPlayer();
    }
    // Outside the split pages' passes the icons take the display's own mapping again.
    const pc::InterfaceArea whole = pc::interfaceArea();
    EXPECT_FLOAT_EQ(whole.scaleX, float(kSize) / 640.0f);
    EXPECT_FLOAT_EQ(whole.offsetY, 0.0f);
}

} // namespace
} // namespace game
