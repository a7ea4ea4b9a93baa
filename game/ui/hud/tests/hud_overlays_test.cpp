// The overlays on their own, each loaded from a small layer file of the components it looks
// up: the times and their blink, the start sequence, the flags, the position list and the
// gauges and counters, with the values the player reads.
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_flash_component.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/hud/qv_hud_family.h"
#include "game/ui/hud/qv_overlays_info.h"
#include "game/ui/hud/qv_overlays_meters.h"
#include "game/ui/hud/qv_overlays_stunt.h"
#include "game/ui/hud/qv_overlays_timing.h"
#include "game/ui/hud/qv_page_activity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace game {
namespace {

constexpr float Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

// A layer file of text components by name, with keys for "General".
std::string layerText(std::initializer_list<const char*> texts, const std::string& general = "") {
    std::string s = "[General]\n" + general + "\n[Root]\nType = UIContainer\n";
    for (const char* t : texts)
        s += std::string("component = \"") + t + "\"\n";
    for (const char* t : texts)
        s += std::string("[") + t + "]\nType = UITextComponent\nX = 10\nY = 20\n";
    return s;
}

class Overlays : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ui.init(1), 1); }
    template <typename T> std::unique_ptr<T> load(const std::string& text) {
        engine::ParamFile cfg;
        EXPECT_GT(cfg.loadText(text), 0);
        auto overlay = std::make_unique<T>();
        EXPECT_EQ(overlay->load("Test", cfg), 1);
        return overlay;
    }
    static std::string textOf(const QvOverlay& o, const char* component) {
        const auto* t = dynamic_cast<const engine::UITextComponent*>(o.findComponent(component));
        return t ? t->line().text() : "(none)";
    }
    static bool shown(const QvOverlay& o, const char* component) {
        const engine::UIComponent* c = o.findComponent(component);
        return c && c->visible;
    }
    QvUIManager ui;
};

TEST(HudTimes, RaceTimesReadAsMinutesSecondsAndHundredthsWithTheirLimits) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {{0.0f, "--:--.--"},   {6000.0f, "99:99.99"}, {-6000.0f, "-99:99.99"},
                 {65.43f, "01:05.43"}, {-1.5f, "-00:01.50"},  {5999.99f, "99:59.99"},
                 {Inf, "99:99.99"},    {-Inf, "-99:99.99"},   {Nan, "--:--.--"}};
    for (const auto& c : cases)
        EXPECT_EQ(raceTimeText(c.seconds), c.text) << c.seconds;
}

TEST(HudBase, ColoursBlendChannelByChannelAndSlotsPickTheirStringIds) {
    EXPECT_EQ(blendArgb(0xFF000000u, 0xFFFFFFFFu, 0.5f), 0xFF7F7F7Fu);
    EXPECT_EQ(blendArgb(0x00FF0080u, 0xFF00FF00u, 0.0f), 0x00FF0080u);
    EXPECT_EQ(blendArgb(0x00FF0080u, 0xFF00FF00u, 1.0f), 0xFF00FF00u);
    EXPECT_EQ(blendArgb(0x10203040u, 0x50607080u, 7.0f), 0x50607080u); // clamped
    EXPECT_EQ(blendArgb(0x10203040u, 0x50607080u, Nan), 0x10203040u);
    EXPECT_EQ(slotStringId("STR_DYN_LAP_TIME", 0), "STR_DYN_LAP_TIME_1");
    EXPECT_EQ(slotStringId("STR_DYN_LAP_TIME", 1), "STR_DYN_LAP_TIME_1");
    EXPECT_EQ(slotStringId("STR_DYN_LAP_TIME", 2), "STR_DYN_LAP_TIME_2");
    EXPECT_EQ(slotStringId("STR_DYN_LAP_TIME", -1), "");
    EXPECT_EQ(localPlayerOfSlot(0), 0);
    EXPECT_EQ(localPlayerOfSlot(1), 0);
    EXPECT_EQ(localPlayerOfSlot(2), 1);
}

TEST_F(Overlays, AnOverlayResetsOnceAnAttachmentAndALabelKeepsOneLetterForTwoPlayers) {
    struct Counting : QvOverlayTimer {
        int resets = 0;
        void reset() override {
            ++resets;
            QvOverlayTimer::reset();
        }
    };
    auto o = load<Counting>(layerText({"Time", "Label"}));
    dynamic_cast<engine::UITextComponent*>(o->findComponent("Label"))->setText("Lap");
    o->onPageActivated();
    o->onPageActivated();
    EXPECT_EQ(o->resets, 1);
    EXPECT_EQ(textOf(*o, "Label"), "Lap"); // one player: in full
    o->clearReset();
    o->localPlayers = 2;
    o->onPageActivated();
    EXPECT_EQ(o->resets, 2);
    EXPECT_EQ(textOf(*o, "Label"), "L");
}

TEST_F(Overlays, AMissingComponentGivesAnOverlayWithoutItNeverACrash) {
    // Every overlay of the family loaded from a layer file that declares none of its parts.
    for (const char* file :
         {"OverlayLapTime", "OverlayBestLapTime", "OverlayTimeBehindLeader", "OverlayTimer", "Overlay30Sec",
          "Overlay321", "OverlayFlags", "OverlayRacePosition", "OverlayRacePositionSplit",
          "OverlaySpeedometer", "OverlaySpeedometerDigital", "OverlayPreloadMeter", "OverlayDistance",
          "OverlayLapCount", "OverlayGateCount", "OverlayOffTrack"}) {
        SCOPED_TRACE(file);
        std::unique_ptr<QvOverlay> o = makeOverlay(file);
        ASSERT_NE(o, nullptr);
        engine::ParamFile cfg;
        cfg.loadText("[Root]\nType = UIContainer\n");
        o->load(file, cfg);
        o->setPlayer(2);
        o->onPageActivated();
        o->update(0.1f);
        if (auto* t = dynamic_cast<QvOverlayLapTime*>(o.get())) t->showLapDone(3.0f);
        if (auto* t = dynamic_cast<QvOverlay321*>(o.get())) t->onActivityEvent(1);
        if (auto* t = dynamic_cast<QvOverlayFlags*>(o.get())) t->onLap(2, 3);
        if (auto* t = dynamic_cast<QvOverlayRacePosition*>(o.get())) t->updatePositions({{t, "A"}}, 1);
        if (auto* t = dynamic_cast<QvOverlaySpeedometer*>(o.get())) t->setSpeed(45.0f);
        if (auto* t = dynamic_cast<QvOverlayOffTrackCounter*>(o.get())) t->showCountdown(2.0f);
        o->update(1.0f);
    }
}

TEST_F(Overlays, TheLapTimeRunsUntilALapIsDoneThenBlinksAndABlinkRestartsOnTheNextLap) {
    auto lap = load<QvOverlayLapTime>(
        layerText({"Time"}, "InTime = 0.5\nStayTime = 2.0\nOutTime = 0.5\nAnimColor = 255, 0, 0, 255\n"
                            "DefaultColor = 0, 0, 255, 255\n"));
    lap->onPageActivated();
    EXPECT_EQ(textOf(*lap, "Time"), "--:--.--");
    lap->showRunningTime(12.34f);
    EXPECT_EQ(textOf(*lap, "Time"), "00:12.34");
    lap->showLapDone(61.5f);
    EXPECT_EQ(lap->blinkState(), QvOverlayActivityRaceTimers::BlinkIn);
    lap->update(0.25f); // halfway in: the colour halfway from the default
    EXPECT_EQ(lap->color(), 0xFF0000FFu);
    lap->update(0.0f);
    EXPECT_EQ(lap->color(), blendArgb(0xFF0000FFu, 0xFFFF0000u, 0.5f));
    lap->showRunningTime(1.0f); // ignored while blinking
    EXPECT_EQ(textOf(*lap, "Time"), "01:01.50");
    lap->update(0.3f);
    EXPECT_EQ(lap->blinkState(), QvOverlayActivityRaceTimers::BlinkHold);
    EXPECT_EQ(lap->color(), 0xFFFF0000u);
    lap->showLapDone(58.0f); // the next lap starts the blink from its fade-in
    EXPECT_EQ(lap->blinkState(), QvOverlayActivityRaceTimers::BlinkIn);
    for (int i = 0; i < 40; ++i)
        lap->update(0.1f);
    EXPECT_EQ(lap->blinkState(), QvOverlayActivityRaceTimers::BlinkIdle);
    EXPECT_EQ(lap->color(), 0xFF0000FFu);
    lap->showRunningTime(1.0f);
    EXPECT_EQ(textOf(*lap, "Time"), "00:01.00");
}

TEST_F(Overlays, ABlinkWithZeroTimesEndsWithoutDividingByThem) {
    auto lap = load<QvOverlayLapTime>(layerText({"Time"}, "InTime = 0\nStayTime = 0\nOutTime = 0\n"));
    lap->showLapDone(3.0f);
    for (int i = 0; i < 4; ++i)
        lap->update(0.01f);
    EXPECT_EQ(lap->blinkState(), QvOverlayActivityRaceTimers::BlinkIdle);
    EXPECT_EQ(lap->color(), OpaqueWhite); // absent colours: opaque white
}

TEST_F(Overlays, TheBestLapOfAGhostRaceOutlastsAResetAndTheGapAndTimerShowTheirSigns) {
    auto best = load<QvOverlayBestLapTime>(layerText({"Time"}));
    best->showBestLap(44.0f, false);
    best->ghostRace = true;
    best->reset();
    EXPECT_EQ(textOf(*best, "Time"), "00:44.00");
    best->ghostRace = false;
    best->reset();
    EXPECT_EQ(textOf(*best, "Time"), "--:--.--");
    best->showBestLap(40.0f, true);
    EXPECT_EQ(best->blinkState(), QvOverlayActivityRaceTimers::BlinkIn);

    auto gap = load<QvOverlayTimeBehindLeader>(
        layerText({"Time"}, "PositiveColor = 0, 255, 0, 255\nNegativeColor = 255, 0, 0, 255\n"));
    gap->showGap(0.0f);
    EXPECT_EQ(gap->shown(), "--:--.--");
    EXPECT_EQ(gap->color(), 0xFF00FF00u);
    gap->showGap(-1.5f);
    EXPECT_EQ(gap->shown(), "-00:01.50");
    EXPECT_EQ(gap->color(), 0xFFFF0000u);

    auto timer = load<QvOverlayTimer>(layerText({"Time"}));
    timer->showTime(-3.2f);
    EXPECT_EQ(timer->shown(), "--:--.--");
    timer->showTime(Nan);
    EXPECT_EQ(timer->shown(), "--:--.--");
    timer->showTime(90.0f);
    EXPECT_EQ(timer->shown(), "01:30.00");
}

TEST_F(Overlays, TheThirtySecondBoardSwingsInTurnsOverAndDropsAway) {
    auto board = load<QvOverlay30Sec>(layerText({"CountdownBoard"}));
    board->reset();
    EXPECT_FALSE(shown(*board, "CountdownBoard"));
    board->start();
    EXPECT_TRUE(shown(*board, "CountdownBoard"));
    board->update(0.125f);
    EXPECT_EQ(board->alpha(), 127);
    EXPECT_FLOAT_EQ(board->scale(), 0.5f);
    board->update(0.125f);
    EXPECT_EQ(board->alpha(), 255);
    EXPECT_TRUE(board->shownFlag());
    board->start(); // once only
    EXPECT_TRUE(board->shownFlag());
    board->update(0.9f);   // still up
    board->update(0.125f); // 1.25 s in: the turn starts
    EXPECT_FLOAT_EQ(board->rotationDegrees(), -45.0f);
    board->update(0.5f);
    EXPECT_FLOAT_EQ(board->rotationDegrees(), -90.0f);
    board->update(0.5f); // past the turn: it shrinks away
    EXPECT_FALSE(board->shownFlag());
    board->stop();
    EXPECT_FALSE(board->started());
    EXPECT_FALSE(shown(*board, "CountdownBoard"));
    EXPECT_EQ(board->alpha(), 0);
}

TEST_F(Overlays, TheStartCountsThreeTwoOneGoThenGoes) {
    auto start = load<QvOverlay321>(layerText({"321 Go Countdown"}));
    start->reset();
    EXPECT_EQ(start->mode(), QvOverlay321::ModeIdle);
    EXPECT_FALSE(shown(*start, "321 Go Countdown"));
    start->onActivityEvent(1);
    EXPECT_EQ(start->mode(), 0);
    EXPECT_TRUE(shown(*start, "321 Go Countdown"));
    start->onActivityEvent(1); // later ticks change nothing
    EXPECT_EQ(start->mode(), 0);
    for (int want : {1, 2, 3}) {
        start->onActivityEvent(24);
        EXPECT_EQ(start->mode(), want);
    }
    start->onActivityEvent(3);
    EXPECT_EQ(start->mode(), 4);
    start->update(1.9f);
    EXPECT_EQ(start->mode(), 4);
    start->update(0.2f);
    EXPECT_EQ(start->mode(), QvOverlay321::ModeIdle);
    EXPECT_FALSE(shown(*start, "321 Go Countdown"));
}

TEST_F(Overlays, TheWhiteFlagFollowsTheSecondLapOfThreeAndTheCheckeredTheThird) {
    auto flags = load<QvOverlayFlags>(layerText({"WhiteFlag", "CheckerFlag"}));
    flags->reset();
    flags->onLap(1, 3);
    EXPECT_FALSE(flags->whiteShown());
    EXPECT_FALSE(shown(*flags, "WhiteFlag"));
    flags->onLap(2, 3);
    EXPECT_TRUE(flags->whiteShown());
    EXPECT_TRUE(shown(*flags, "WhiteFlag"));
    EXPECT_FALSE(shown(*flags, "CheckerFlag"));
    flags->update(flags->textFlagSeconds + 0.1f); // a text flag goes after its time
    EXPECT_FALSE(shown(*flags, "WhiteFlag"));
    flags->onLap(3, 3);
    EXPECT_TRUE(flags->checkerShown());
    EXPECT_TRUE(shown(*flags, "CheckerFlag"));
    flags->onLap(0, 0); // a race without laps raises none
    flags->reset();
    flags->onLap(1, 0);
    EXPECT_FALSE(flags->whiteShown() || flags->checkerShown());
}

// Flags whose movie is missing or damaged go after a text flag's time; frames of no time or
// of no number bring them no nearer.
TEST_F(Overlays, FlagsWhoseMovieCannotSayItIsDoneGoAfterTheirTime) {
    for (const char* file : {"Missing.fsh", ""}) {
        SCOPED_TRACE(file);
        std::string text = "[Root]\nType = UIContainer\ncomponent = WhiteFlag\ncomponent = CheckerFlag\n";
        for (const char* flag : {"WhiteFlag", "CheckerFlag"})
            text +=
                std::string("[") + flag + "]\nType = UIFlashComponent\nProcessedFlashFile = " + file + "\n";
        auto flags = load<QvOverlayFlags>(text);
        ASSERT_NE(dynamic_cast<engine::UIFlashComponent*>(flags->findComponent("CheckerFlag")), nullptr);
        flags->reset();
        flags->onLap(3, 3);
        ASSERT_TRUE(flags->checkerShown());
        for (const float dt : {Nan, Inf, -Inf, -1.0f, 0.0f, flags->textFlagSeconds * 0.9f})
            flags->update(dt);
        EXPECT_TRUE(flags->checkerShown());
        flags->update(flags->textFlagSeconds * 0.2f);
        EXPECT_FALSE(flags->checkerShown());
    }
}

class PositionList : public Overlays {
protected:
    void SetUp() override {
        Overlays::SetUp();
        list = load<QvOverlayRacePosition>(layerText(
            {"Player1", "Player2", "Player3", "Player4", "Player5", "Player6", "Position1", "Position2",
             "Position3", "Position4"},
            "SlotOffset1 = 0\nSlotOffset2 = 20\nSlotOffset3 = 40\nSlotOffset4 = 60\nMoveSpeed = 20\n"));
        for (int i = 0; i < 8; ++i)
            racers.push_back({&keys[i], "R" + std::to_string(i + 1)});
        list->ownRacer = &keys[4];
    }
    std::unique_ptr<QvOverlayRacePosition> list;
    int keys[8] = {};
    std::vector<QvPositionRacer> racers;
};

TEST_F(PositionList, AFifthPlacedPlayerSeesTheFirstThreeAndTheirOwnRowInTheFourthSlotAsFive) {
    list->updatePositions(racers, 0);
    EXPECT_EQ(list->slotAt(0).text, "1");
    EXPECT_EQ(list->slotAt(1).text, "2");
    EXPECT_EQ(list->slotAt(2).text, "3");
    EXPECT_EQ(list->slotAt(3).text, "5");
    EXPECT_EQ(list->slotAt(3).color, list->playerColor);
    int visibleRows = 0;
    for (int i = 0; i < QvOverlayRacePosition::Rows; ++i) {
        const auto& row = list->row(i);
        if (row.alpha > 0) ++visibleRows;
        if (row.racer == &keys[4]) {
            EXPECT_EQ(row.slot, 3);
            EXPECT_FLOAT_EQ(row.y, 60.0f);
            EXPECT_EQ(row.alpha, 255);
            EXPECT_EQ(row.color, list->playerColor);
        }
        if (row.racer == &keys[3]) {
            EXPECT_EQ(row.alpha, 0); // fourth, not the player
        }
        EXPECT_NE(row.racer, &keys[6]); // beyond six: left out
    }
    EXPECT_EQ(visibleRows, 4);
}

TEST_F(PositionList, APlayerDroppingWithinTheFourthSlotSeesItsNewPlace) {
    list->updatePositions(racers, 0);
    std::swap(racers[4], racers[5]); // fifth to sixth
    list->updatePositions(racers, 1);
    list->update(0.05f);
    EXPECT_EQ(list->slotAt(3).text, "6");
    EXPECT_EQ(list->slotAt(3).pop, 1);
}

TEST_F(PositionList, ARacerWhoDropsToTheFourthSlotLeavesItToThePlayer) {
    list->ownRacer = &keys[0]; // the player leads
    list->updatePositions(racers, 0);
    std::swap(racers[2], racers[3]); // the third drops to fourth
    list->updatePositions(racers, 1);
    for (int i = 0; i < 40; ++i)
        list->update(0.1f);
    for (int i = 0; i < QvOverlayRacePosition::Rows; ++i)
        if (list->row(i).racer == &keys[2]) {
            EXPECT_EQ(list->row(i).slot, 3);
            EXPECT_EQ(list->row(i).state, 0);
            EXPECT_EQ(list->row(i).alpha, 0);
        }
}

TEST_F(PositionList, ARacerNewToTheListIsPlacedNotMoved) {
    list->updatePositions({}, 0);
    list->updatePositions(racers, 1); // the list's first racers arrive during the race
    for (int i = 0; i < QvOverlayRacePosition::Rows; ++i) {
        const auto& row = list->row(i);
        EXPECT_EQ(row.state, 0);
        if (row.racer == &keys[4]) {
            EXPECT_EQ(row.position, 4);
        }
    }
    EXPECT_EQ(list->slotAt(3).text, "5");
}

TEST_F(PositionList, AMoveSlidesTheRowsAndPopsThePlayersNewSlot) {
    list->updatePositions(racers, 0);
    // The player passes two: third now.
    std::swap(racers[4], racers[2]);
    std::swap(racers[3], racers[4]);
    list->updatePositions(racers, 1);
    const QvOverlayRacePosition::Row* own = nullptr;
    for (int i = 0; i < QvOverlayRacePosition::Rows; ++i)
        if (list->row(i).racer == &keys[4]) own = &list->row(i);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->state, 1);
    EXPECT_FLOAT_EQ(own->targetY, 40.0f);
    EXPECT_EQ(list->slotAt(3).text, ""); // the fourth slot's number is gone
    list->update(0.5f);
    EXPECT_FLOAT_EQ(own->y, 50.0f);
    list->update(0.5f); // arrives: its slot pops at once, up to the top of its growth
    EXPECT_EQ(own->state, 0);
    EXPECT_FLOAT_EQ(own->y, 40.0f);
    EXPECT_EQ(list->slotAt(2).pop, 2);
    EXPECT_FLOAT_EQ(list->slotAt(2).scale, list->maxScale);
    EXPECT_EQ(list->slotAt(2).color, list->playerColor);
    list->update(0.05f);
    list->update(0.3f); // held, then shrinking
    EXPECT_EQ(list->slotAt(2).pop, 3);
    list->update(0.05f);
    EXPECT_FLOAT_EQ(list->slotAt(2).scale, list->minScale + 0.5f * (list->maxScale - list->minScale));
    for (int i = 0; i < 10; ++i)
        list->update(0.1f);
    EXPECT_EQ(list->slotAt(2).pop, 0);
    EXPECT_FLOAT_EQ(list->slotAt(2).scale, list->minScale);
}

TEST_F(Overlays, ASplitScreenPlaceHoldsHalfASecondBeforeTheNext) {
    auto split = load<QvOverlayRacePositionSplit>(layerText({"Position"}));
    split->setPosition(3);
    EXPECT_EQ(split->shownPosition(), 3);
    EXPECT_EQ(textOf(*split, "Position"), "3");
    split->setPosition(2);
    EXPECT_EQ(split->shownPosition(), 3);
    split->update(0.3f);
    EXPECT_EQ(split->shownPosition(), 3);
    split->update(0.3f);
    EXPECT_EQ(split->shownPosition(), 2);
    split->setPosition(7); // passed on unchanged
    split->update(0.6f);
    EXPECT_EQ(split->shownPosition(), 7);
}

TEST_F(Overlays, TheDialEmphasisSlidesBetweenLabelsAndTheNeedleSweepsTheDial) {
    std::string text = "[Root]\nType = UIContainer\n";
    auto dial = load<QvOverlaySpeedometerAnalog>(text);
    dial->setSpeed(45.0f);
    EXPECT_NEAR(dial->numberScale(4), 0.7f, 1e-5f);
    EXPECT_NEAR(dial->numberScale(5), 0.7f, 1e-5f);
    EXPECT_FLOAT_EQ(dial->numberScale(3), 0.4f);
    EXPECT_NEAR(dial->needleRadians(), 0.45f * 4.538f - 2.269f, 1e-5f);
    for (float s : {100.0f, 250.0f, Inf}) {
        dial->setSpeed(s);
        if (s == Inf) continue;
        EXPECT_FLOAT_EQ(dial->numberScale(10), 1.0f) << s;
        EXPECT_FLOAT_EQ(dial->needleRadians(), 2.269f) << s;
    }
    for (float s : {-20.0f, Nan, 0.0f}) {
        dial->setSpeed(s);
        EXPECT_FLOAT_EQ(dial->needleRadians(), -2.269f) << s;
        EXPECT_LE(dial->numberScale(0), 1.0f);
    }
    // The clutch: pulled lights it fully, let go fades it over its time.
    dial->setClutch(true);
    EXPECT_EQ(dial->clutchAlpha(), 255);
    dial->setClutch(false);
    dial->update(0.15f);
    EXPECT_EQ(dial->clutchAlpha(), 127);
    dial->update(0.2f);
    EXPECT_EQ(dial->clutchAlpha(), 0);
    dial->setClutch(true);
    EXPECT_EQ(dial->clutchAlpha(), 255);
}

TEST_F(Overlays, GaugesAndCountersShowTheirValuesInThePlayersUnits) {
    auto digital = load<QvOverlaySpeedometerDigital>(layerText({"Display"}));
    digital->setSpeed(45.2f);
    EXPECT_EQ(digital->shown(), " 45");
    digital->setSpeed(Nan);
    EXPECT_EQ(digital->shown(), "  0");
    digital->setSpeed(1e9f);
    EXPECT_EQ(digital->shown(), "999");

    auto distance = load<QvOverlayDistance>(layerText({"Distance"}));
    distance->units = QvHudUnits::metric();
    distance->showDistance(40.0f);
    EXPECT_EQ(distance->shown(), "12.2m");
    EXPECT_EQ(textOf(*distance, "Distance"), "12.2m");
    distance->units = QvHudUnits{};
    distance->showDistance(40.0f);
    EXPECT_EQ(distance->shown(), "40.0ft");

    auto laps = load<QvOverlayLapCount>(layerText({"Count"}));
    laps->showLaps(2, 3, 0);
    EXPECT_EQ(laps->shown(), "2/3");
    laps->showLaps(4, 3, 0);
    EXPECT_EQ(laps->shown(), "3/3");
    laps->showLaps(4, 3, 2);
    EXPECT_EQ(laps->shown(), "4");

    auto gates = load<QvOverlayGateCount>(layerText({"Count"}));
    gates->showGates(12, 10);
    EXPECT_EQ(gates->shown(), "10/10");

    auto off = load<QvOverlayOffTrackCounter>(layerText({"Off Track Countdown", "Off Track Wrong Way"}));
    off->reset();
    EXPECT_EQ(off->countdownText(), "5");
    EXPECT_FALSE(shown(*off, "Off Track Countdown"));
    EXPECT_FALSE(shown(*off, "Off Track Wrong Way"));
    const struct {
        float t;
        const char* text;
    } counts[] = {{0.5f, "1"}, {1.0f, "1"}, {1.5f, "2"}, {3.0f, "3"}, {4.0f, "4"}, {4.2f, "5"}, {99.0f, "5"}};
    for (const auto& c : counts) {
        off->showCountdown(c.t);
        EXPECT_EQ(off->countdownText(), c.text) << c.t;
        EXPECT_TRUE(shown(*off, "Off Track Countdown"));
    }
    for (float t : {0.0f, -1.0f, Nan}) {
        off->showCountdown(t);
        EXPECT_FALSE(off->countdownShown()) << t;
    }
}

TEST(HudPreload, AReleaseLevelRunsFromOneToTwentyWhateverTheCharge) {
    const struct {
        float charged, full;
        int level;
    } cases[] = {{20, 20, 20}, {0.01f, 20, 1}, {0, 20, 1}, {10, 20, 10}, {20, 1, 20},
                 {5, 0, 1},    {Nan, 1, 1},    {-4, 1, 1}, {Inf, 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(QvOverlayPreloadMeter::levelOf(c.charged, c.full), c.level)
            << c.charged << " of " << c.full;
}

TEST_F(Overlays, ThePreloadMeterShowsACaughtReleaseUntilItsMovieIsDone) {
    auto meter = load<QvOverlayPreloadMeter>("[Root]\nType = UIContainer\n");
    meter->reset();
    meter->onVehicleState({1, false, 5, 20, false});
    EXPECT_TRUE(meter->shownMovie());
    meter->onVehicleState({1, true, 20, 1, false});
    EXPECT_EQ(meter->state(), 1);
    EXPECT_EQ(meter->level(), 20);
    meter->onVehicleState({0, false, 0, 1, false}); // ignored while a release shows
    EXPECT_TRUE(meter->shownMovie());
    meter->onMovieVariable("AnimOffDone", 1);
    EXPECT_EQ(meter->state(), 0);
    meter->onVehicleState({0, false, 0, 1, false});
    EXPECT_FALSE(meter->shownMovie());
    meter->onVehicleState({1, false, 0, 1, true}); // blocked
    EXPECT_FALSE(meter->shownMovie());
    // A release whose movie never says it is done holds the meter only for its time.
    meter->reset();
    meter->onVehicleState({1, true, 10, 20, false});
    ASSERT_EQ(meter->state(), 1);
    for (const float dt : {Nan, Inf, -Inf, 0.0f, QvOverlayPreloadMeter::ReleaseSeconds * 0.9f})
        meter->update(dt);
    EXPECT_EQ(meter->state(), 1);
    meter->update(QvOverlayPreloadMeter::ReleaseSeconds * 0.2f);
    EXPECT_EQ(meter->state(), 0);
    meter->onVehicleState({0, false, 0, 1, false});
    EXPECT_FALSE(meter->shownMovie()) << "the meter takes the next state again";
}

} // namespace
} // namespace game

namespace game {
namespace {

TEST(HudFinish, TheFinishTextIsFinishedWhileRacingThenThePlaceOrLast) {
    const struct {
        int position, participants;
        bool racing;
        const char* id;
    } cases[] = {{2, 3, true, "STR_FINISHED"},
                 {2, 3, false, "STR_PLACED_2"},
                 {2, 2, false, "STR_PLACED_LAST"},
                 {1, 1, false, "STR_PLACED_1"},
                 {8, 9, false, "STR_PLACED_8"},
                 {-1, 4, false, "STR_PLACED_LAST"},
                 {0, 4, false, ""},
                 {9, 12, false, ""},
                 {5, 6, false, "STR_PLACED_5"}};
    for (const auto& c : cases)
        EXPECT_EQ(QvOverlayRaceResults::finishTextId(c.position, c.participants, c.racing), c.id)
            << c.position << " of " << c.participants;
}

TEST_F(Overlays, TheFinishMessageShowsThreeSecondsThenLetsTheFirstPlayersActivityGoOn) {
    auto finish = load<QvOverlayRaceResults>(layerText({"Message"}));
    int done = 0;
    finish->onDone = [&done] { ++done; };
    finish->setPlayer(1);
    finish->reset();
    EXPECT_FALSE(finish->isVisible());
    finish->showFinish(2, 3, true);
    EXPECT_TRUE(finish->isVisible());
    EXPECT_EQ(finish->shownId(), "STR_FINISHED");
    for (int i = 0; i < 29; ++i)
        finish->update(0.1f);
    EXPECT_TRUE(finish->showing());
    for (int i = 0; i < 3; ++i)
        finish->update(0.1f);
    EXPECT_FALSE(finish->showing());
    EXPECT_FALSE(finish->isVisible());
    EXPECT_EQ(done, 1);
    finish->setPlayer(2); // the second player's message lets nothing go on
    finish->showFinish(1, 3, false);
    for (int i = 0; i < 40; ++i)
        finish->update(0.1f);
    EXPECT_EQ(done, 1);
}

TEST_F(Overlays, TheSwitchPromptHidesAboveItsSpeedAndNamesWhatTheZoneAllows) {
    auto prompt =
        load<QvOverlaySwitchActivity>(layerText({"Switch Message", "Switch Button", "Accept Label"}));
    prompt->setPlayer(0);
    prompt->setEnabled(1);
    prompt->setTarget({true, false, true, true}, false);
    prompt->onVehicleState(10.0f, false);
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_TRUE(prompt->switchPossible());
    EXPECT_EQ(prompt->messageId(), "STR_SWITCH_ACTIVITY_1");
    EXPECT_TRUE(shown(*prompt, "Switch Button"));
    prompt->onVehicleState(29.3332f, false); // at the limit: still shown
    EXPECT_TRUE(prompt->isVisible());
    for (float fast : {29.34f, 100.0f, Inf, Nan}) {
        prompt->onVehicleState(fast, false);
        EXPECT_FALSE(prompt->isVisible()) << fast;
        EXPECT_FALSE(prompt->switchPossible());
        prompt->onVehicleState(0.0f, false);
        EXPECT_TRUE(prompt->isVisible());
    }
    prompt->onVehicleState(0.0f, true); // blocked
    EXPECT_FALSE(prompt->isVisible());
    prompt->onVehicleState(0.0f, false);
    prompt->setPlayer(2);
    prompt->setTarget({true, true, true, true}, false);
    EXPECT_EQ(prompt->messageId(), "STR_ACTIVITY_IS_LOCKED_2");
    EXPECT_FALSE(shown(*prompt, "Switch Button"));
    prompt->setTarget({true, false, true, false}, false);
    EXPECT_EQ(prompt->messageId(), "STR_ACTIVITY_VEH_NOT_ALLOWED_2");
    prompt->setTarget({true, false, false, true}, true);
    EXPECT_EQ(prompt->messageId(), "STR_ACTIVITY_NOT_GHOST");
    EXPECT_FALSE(prompt->switchPossible());
    prompt->setEnabled(0); // a disabled prompt follows no speed
    prompt->onVehicleState(100.0f, false);
    EXPECT_TRUE(prompt->allowed());
    // Leaving the zone disables and hides it until the next zone, whatever the speed.
    prompt->leaveZone();
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_FALSE(prompt->allowed());
    prompt->onVehicleState(0.0f, false);
    EXPECT_FALSE(prompt->isVisible());
    prompt->enterZone({true, false, true, true}, false);
    prompt->onVehicleState(0.0f, false);
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_TRUE(prompt->switchPossible());
}

TEST(HudStunts, EachStuntButtonHasItsGlyphByControllerConfiguration) {
    const struct {
        int bit, configuration;
        const char* glyph;
    } cases[] = {{1, 0, "3"}, {1, 4, "1"},   {2, 0, "1"},  {2, 5, "3"},   {4, 2, "6"},    {4, 3, "0"},
                 {4, 4, "2"}, {8, 1, "5"},   {16, 0, "D"}, {32, 3, "C"},  {64, 5, "A"},   {128, 2, "B"},
                 {1, 6, "0"}, {2, -1, "0"},  {4, 99, "0"}, {16, 99, "D"}, {128, -7, "B"}, {0, 0, "0"},
                 {3, 0, "0"}, {256, 0, "0"}, {-1, 0, "0"}};
    for (const auto& c : cases)
        EXPECT_STREQ(buttonGlyphForStuntButton(c.bit, c.configuration), c.glyph)
            << c.bit << " " << c.configuration;
}

TEST_F(Overlays, TheStuntScoreShowsTheWholePartOfTheScore) {
    auto score = load<QvOverlayStuntScore>(layerText({"Display"}));
    score->setPlayer(0);
    score->reset();
    EXPECT_EQ(textOf(*score, "Display"), "0");
    const struct {
        float value;
        const char* text;
    } cases[] = {{1234.9f, "1234"}, {-3.7f, "-3"}, {Nan, "0"}, {Inf, "0"}, {3e12f, "2147483647"}};
    for (const auto& c : cases) {
        score->showScore(c.value);
        EXPECT_EQ(textOf(*score, "Display"), c.text) << c.value;
    }
}

TEST_F(Overlays, ALandedTrickShowsItsNameAndPointsForHoldTimeThenEmpties) {
    auto display = load<QvOverlayStuntDisplay>(layerText({"Stunt", "Score"}));
    display->setPlayer(0);
    display->reset();
    display->setCurrent("Superman", 500);
    display->setLanded(true);
    EXPECT_EQ(textOf(*display, "Stunt"), "Superman");
    EXPECT_EQ(textOf(*display, "Score"), "500");
    display->update(1.4f);
    EXPECT_EQ(textOf(*display, "Score"), "500");
    display->update(0.1f);
    EXPECT_EQ(textOf(*display, "Stunt"), "");
    EXPECT_EQ(textOf(*display, "Score"), "");
    EXPECT_FALSE(display->holding());
    // A bonus and a camera are held the same way; a camera shows no score.
    display->showBonus("Holeshot", 5000);
    EXPECT_EQ(textOf(*display, "Score"), "5000");
    display->update(1.5f);
    display->showCamera(std::string(120, 'c'));
    EXPECT_EQ(display->nameShown().size(), std::size_t(QvOverlayStuntDisplay::NameCapacity));
    EXPECT_EQ(textOf(*display, "Score"), "");
    // While held nothing else is shown.
    display->setCurrent("Nac-nac", 100);
    display->showCurrent(true);
    EXPECT_EQ(textOf(*display, "Score"), "");
}

TEST_F(Overlays, AComboNamesItsTricksAndScoresCountTimesValuePlusTheCurrentTrick) {
    auto display = load<QvOverlayStuntDisplay>(layerText({"Stunt", "Score"}));
    display->stuntName = [](int id) {
        return id == 3 ? std::string("Heel Clicker") : "Stunt " + std::to_string(id);
    };
    display->setPlayer(0);
    display->reset();
    // Newest first: a landed 3 and the combination's first trick 7.
    const QvOverlayStuntDisplay::Trick tricks[] = {{3, true}, {7, true}, {9, false}};
    display->onStuntFlags(tricks, 3, 2, 1200.6f, 3, -1, -1);
    display->setCurrent("Can-can", 300);
    display->update(0.0f);
    EXPECT_EQ(display->nameShown(), "Heel Clicker+\nCan-can");
    EXPECT_EQ(display->scoreShown(), "2x1200+300");
    display->clearCurrent();
    display->update(0.0f);
    EXPECT_EQ(display->scoreShown(), "2x1200");
    // The result: count times value plus the current trick's points.
    display->setCurrent("Can-can", 300);
    display->showCurrent(true);
    EXPECT_EQ(display->scoreShown(), "2700");
    // A trick of none of the named ids becomes the combo's name.
    display->update(1.5f);
    const QvOverlayStuntDisplay::Trick other[] = {{7, true}};
    display->onStuntFlags(other, 1, 1, 400.0f, 3, 4, 5);
    display->update(0.0f);
    EXPECT_EQ(display->nameShown(), "Stunt 7");
    EXPECT_EQ(display->scoreShown(), "1x400");
    display->onStuntFlags(nullptr, 5, 1, Nan, 1, 2, 3);
}

TEST_F(Overlays, TheRunScoresBindTheirLinesAndResetEmpty) {
    auto runs = load<QvOverlayRunScore>(layerText({"Score1", "Score2", "Score3"}));
    runs->setPlayer(2);
    runs->reset();
    for (const char* line : {"Score1", "Score2", "Score3"})
        EXPECT_EQ(textOf(*runs, line), "") << line;
    auto missing = load<QvOverlayRunScore>(layerText({"Score2"}));
    missing->setPlayer(0);
    missing->reset();
}

class ComboRows : public Overlays {
protected:
    void SetUp() override {
        Overlays::SetUp();
        list = load<QvOverlayComboList>(layerText({"Button Combo 1", "Button Arrow 1", "Button Combo 2",
                                                   "Button Arrow 2", "Button Combo 3", "Button Arrow 3"}));
        list->setPlayer(0);
        // Stunt 2: buttons 0 and 16; stunt 5: buttons 1 and 128; stunt 9 has no entry.
        list->stuntButtons = [](int id) { return id == 2 ? 0x11 : id == 5 ? 0x82 : -1; };
        list->bindingName = [this](int action) {
            return action == 5 ? binding : "Key" + std::to_string(action);
        };
    }
    static QvComboMoves combo(std::initializer_list<std::uint32_t> moves, bool done = false) {
        QvComboMoves c;
        c.done = done;
        for (std::uint32_t m : moves)
            c.moves[std::size_t(c.count++)] = m;
        return c;
    }
    std::unique_ptr<QvOverlayComboList> list;
    std::string binding = "Space";
};

TEST_F(ComboRows, PendingCombosFillThreeRowsSkippingTheDoneOnes) {
    const QvComboMoves combos[] = {combo({2}), combo({5}, true), combo({5}), combo({2, 5}), combo({2})};
    list->showCombos(combos, 5);
    EXPECT_EQ(textOf(*list, "Button Combo 1"), "+Space");
    EXPECT_EQ(textOf(*list, "Button Arrow 1"), "D");
    EXPECT_EQ(textOf(*list, "Button Combo 2"), "+Key7");
    EXPECT_EQ(textOf(*list, "Button Arrow 2"), "B");
    EXPECT_EQ(textOf(*list, "Button Combo 3"), "+Space, +Key7");
    EXPECT_EQ(textOf(*list, "Button Arrow 3"), "DB");
    // Fewer combos empty the rows they leave.
    list->showCombos(combos, 1);
    EXPECT_EQ(textOf(*list, "Button Combo 2"), "");
    list->showCombos(nullptr, 3);
    EXPECT_EQ(textOf(*list, "Button Combo 1"), "");
}

TEST_F(ComboRows, NamedMovesRunTogetherAndUnknownStuntsShowNothing) {
    const QvComboMoves named[] = {combo({QvComboMoves::Backflip, QvComboMoves::Wheelie | 2u, 9})};
    list->showCombos(named, 1);
    // Without the text table the names are empty: only the unknown stunt could add, and it does not.
    EXPECT_EQ(textOf(*list, "Button Combo 1"), "");
    EXPECT_EQ(textOf(*list, "Button Arrow 1"), "");
}

TEST_F(ComboRows, ARowHoldsNinetyNineCharactersWhateverItsMovesAdd) {
    binding = std::string(300, 'k');
    QvComboMoves longest = combo({});
    longest.count = 40; // more moves than a combination holds: its twelve are read
    for (std::uint32_t& m : longest.moves)
        m = 2;
    list->showCombos(&longest, 1);
    EXPECT_EQ(list->rowText(0).size(), std::size_t(QvOverlayComboList::RowCapacity));
    EXPECT_EQ(list->glyphText(0), std::string(12, 'D'));
}

TEST(HudLogo, TheLogoPulsesFromHalfToFullAndBackEveryElevenSeconds) {
    const struct {
        float t, factor;
    } cases[] = {{0, 0.5f}, {4.9f, 0.5f},   {5.5f, 0.75f}, {6, 1},
                 {9.9f, 1}, {10.5f, 0.75f}, {11, 0.5f},    {Nan, 0.5f}};
    for (const auto& c : cases)
        EXPECT_NEAR(QvOverlayLogo::pulse(c.t), c.factor, 1e-5f) << c.t;
}

TEST_F(Overlays, TheInfoTextQueuesThreeAtMostAndShowsEachForItsTime) {
    auto info = load<QvOverlayInfoText>(layerText({"Info Text"}));
    info->reset();
    info->update(0.0f);
    EXPECT_EQ(info->queued(), 0);
    EXPECT_FALSE(info->isVisible());
    info->queueText("first", 2.0f, false, 0.0f);
    info->queueText("second", 2.0f, false, 1.5f);
    info->queueText("third", 5.0f, false, -1.0f);
    info->queueText("dropped", 1.0f, false, 1.0f);
    EXPECT_EQ(info->queued(), 3);
    EXPECT_FLOAT_EQ(info->entry(2).time, 1.0f); // a third entry's time is capped
    EXPECT_FLOAT_EQ(info->scale(), 1.0f);
    EXPECT_EQ(textOf(*info, "Info Text"), "first");
    info->update(1.0f);
    EXPECT_TRUE(info->isVisible());
    info->update(1.0f);
    EXPECT_EQ(textOf(*info, "Info Text"), "second");
    info->update(2.0f);
    info->update(1.0f);
    EXPECT_EQ(info->queued(), 0);
    info->update(0.1f);
    EXPECT_FALSE(info->isVisible());
    info->queueText(std::string(200, 'x'), 1.0f, true, 2.0f);
    EXPECT_EQ(info->entry(0).text.size(), std::size_t(QvOverlayInfoText::TextCapacity - 1));
}

} // namespace
} // namespace game
