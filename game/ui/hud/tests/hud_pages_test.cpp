// The in-race pages of the built-in interface "InGame": made by name, their overlays found
// by the slot's layer names, fed by a race of racers the test moves, shown by the player's
// preferences, and reset once each time they are attached.
#include "engine/core/data/localization.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_gate_class.h"
#include "engine/ui/ui_flash_component.h"
#include "engine/ui/ui_icon_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_start_zone.h"
#include "game/shell/world/qv_gap.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/hud/qv_hud_family.h"
#include "game/ui/hud/qv_hud_world.h"
#include "game/ui/hud/qv_overlays_map.h"
#include "game/ui/hud/qv_overlays_meters.h"
#include "game/ui/hud/qv_page_activity.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace game {
namespace {

TEST(HudFamily, EveryOverlayFileAndPageNameMakesItsClassAndOthersNothing) {
    EXPECT_NE(dynamic_cast<QvOverlayLapTime*>(makeOverlay("OverlayLapTime").get()), nullptr);
    EXPECT_NE(dynamic_cast<QvOverlayFlags*>(makeOverlay("overlayflags2").get()), nullptr);
    EXPECT_NE(dynamic_cast<QvOverlaySpeedometerDigital*>(makeOverlay("OverlaySpeedometerDigital").get()),
              nullptr);
    EXPECT_NE(dynamic_cast<QvOverlaySpeedometerAnalog*>(makeOverlay("OverlaySpeedometer").get()), nullptr);
    EXPECT_NE(dynamic_cast<QvOverlayArrow*>(makeOverlay("OverlayArrow").get()), nullptr);
    EXPECT_EQ(makeOverlay("MainMenu"), nullptr);
    EXPECT_EQ(makeOverlay(""), nullptr);
    const struct {
        const char* name;
        int slot;
    } pages[] = {{"Activity Race", 0},
                 {"activity race horizontal1", 1},
                 {"Activity Race Vertical2", 2},
                 {"Activity Free Ride", 0},
                 {"Activity HSC Horizontal2", 2},
                 {"Activity Hill Climb", 0},
                 {"Activity Race Horizontal3", -1},
                 {"Activity Racer", -1},
                 {"Main Menu", -1}};
    for (const auto& p : pages)
        EXPECT_EQ(activityPageSlot(p.name), p.slot) << p.name;
    EXPECT_EQ(QvPageActivity::pageName("Activity Race", 0, false), "Activity Race");
    EXPECT_EQ(QvPageActivity::pageName("Activity Race", 1, false), "Activity Race Horizontal1");
    EXPECT_EQ(QvPageActivity::pageName("Activity Race", 2, true), "Activity Race Vertical2");
}

TEST(HudFamily, EachActivityTypeHasItsPageFamilyAndTheGapsNone) {
    const char* want[ActivityTypeCount] = {"Activity Race",
                                           "Activity Race",
                                           "Activity Race",
                                           "Activity Race",
                                           "Activity Waypoint",
                                           "Activity Hill Climb",
                                           "Activity Waypoint",
                                           "Activity Race",
                                           "Activity Race",
                                           "Activity Race",
                                           "Activity Waypoint",
                                           "Activity Race",
                                           nullptr,
                                           "Activity HSC",
                                           "Activity HSC",
                                           "Activity HSC",
                                           "Activity FTL",
                                           "Activity Free Ride"};
    for (int type = 0; type < ActivityTypeCount; ++type) {
        const char* base = activityPageBase(type);
        if (!want[type]) {
            EXPECT_EQ(base, nullptr) << type;
        } else {
            EXPECT_STREQ(base, want[type]) << type;
        }
    }
    EXPECT_EQ(activityPageBase(ActivityNone), nullptr);
    EXPECT_EQ(activityPageBase(-1), nullptr);
}

TEST(HudPreferences, OverlayNamesMapToTheirOwnWordsAndAnUnknownNameTouchesNone) {
    const char* keys[] = {"StuntScore", "LapCount",    "Position",  "LapTime",      "TimeBehindLeader",
                          "BestLap",    "Speedometer", "RacingMap", "PreloadMeter", "GateCount"};
    for (int i = 0; i < QvOverlayPreferences::Count; ++i) {
        EXPECT_EQ(QvOverlayPreferences::indexOf(keys[i]), i);
        EXPECT_STREQ(QvOverlayPreferences::keyOf(i), keys[i]);
    }
    QvOverlayPreferences p;
    for (const char* unknown : {"Radar", "", "RacingMapX", "Lap"}) {
        EXPECT_EQ(QvOverlayPreferences::indexOf(unknown), -1) << unknown;
        EXPECT_FALSE(p.set(unknown, false)) << unknown;
    }
    for (bool on : p.on)
        EXPECT_TRUE(on); // the racing map's word among them
    EXPECT_TRUE(p.set("racingmap", false));
    EXPECT_FALSE(p.on[7]);
    EXPECT_EQ(QvOverlayPreferences::keyOf(10), nullptr);
}

// Racers the test orders by hand, the player among them.
struct Race {
    engine::RacerRecord racers[6];
    engine::RacerRecord* order[6] = {};
    float speed = 0.0f;
    void setOrder(std::initializer_list<int> places) {
        int i = 0;
        for (int p : places)
            order[i++] = &racers[p];
        for (int j = 0; j < i; ++j) {
            order[j]->next = j + 1 < i ? order[j + 1] : nullptr;
            order[j]->position = j + 1;
        }
    }
    QvHudRaceLink link(int type, int mode, int laps, int player = 4) {
        QvHudRaceLink l;
        l.racer = &racers[player];
        l.firstRacer = [this] { return order[0]; };
        l.racerName = [this](const engine::RacerRecord* r) { return "Racer " + std::to_string(r - racers); };
        l.speed = [this] { return speed; };
        l.activityType = type;
        l.raceMode = mode;
        l.laps = laps;
        return l;
    }
};

class InGamePages : public ::testing::Test {
protected:
    static constexpr float Frame = 1.0f / 30;
    void SetUp() override {
        ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak"), 0)
            << "build the content first: FrontEnd.pak";
        ASSERT_EQ(ui.init(1), 1);
        ASSERT_GT(ui.loadTextTables("Loc\\ingame.lst", 0), 0);
        ASSERT_EQ(ui.loadUI("InGame"), 1);
        for (const char* group : {"Fonts", "InGame"})
            ASSERT_EQ(ui.loadGroup(group), 1) << group;
        race.setOrder({0, 1, 2, 3, 4, 5});
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            ui.tick(Frame);
            ui.render3D();
        }
    }
    QvPageActivity* page(const char* name) { return dynamic_cast<QvPageActivity*>(ui.findPage(name)); }
    std::string text(const char* layer, const char* component) const {
        engine::UILayer* l = ui.findLayer(layer);
        const auto* t =
            l ? dynamic_cast<const engine::UITextComponent*>(l->findComponent(component)) : nullptr;
        return t ? t->line().text() : "(none)";
    }
    bool layerShown(const char* layer) const {
        engine::UILayer* l = ui.findLayer(layer);
        return l && l->isVisible();
    }
    std::string lines(const char* layer, const char* component) const {
        engine::UILayer* l = ui.findLayer(layer);
        const auto* t =
            l ? dynamic_cast<const engine::UIMultiLineTextComponent*>(l->findComponent(component)) : nullptr;
        if (!t) return "(none)";
        std::string all;
        for (int i = 0; i < t->linesUsed(); ++i)
            all += std::string(i ? "|" : "") + t->lineAt(i).text();
        return all;
    }
    engine::UIComponent* component(const char* layer, const char* name) const {
        engine::UILayer* l = ui.findLayer(layer);
        return l ? l->findComponent(name) : nullptr;
    }
    bool componentShown(const char* layer, const char* component) const {
        engine::UILayer* l = ui.findLayer(layer);
        const engine::UIComponent* c = l ? l->findComponent(component) : nullptr;
        return c && c->visible;
    }
    void lapDone(float lapTime) {
        engine::RacerRecord& me = race.racers[4];
        ++me.laps;
        me.lastLapTime = lapTime;
        if (me.bestLapTime == 0.0f || lapTime < me.bestLapTime) me.bestLapTime = lapTime;
        me.lapTime = 0.0f;
        ticks(1);
    }

    engine::test::FileSystemFixture files;
    QvUIManager ui;
    Race race;
};

TEST_F(InGamePages, EveryActivityPageOfTheInterfaceIsItsClassWithItsOverlays) {
    ASSERT_NE(dynamic_cast<QvPageActivityRace*>(ui.findPage("Activity Race")), nullptr);
    ASSERT_NE(dynamic_cast<QvPageActivityWaypoint*>(ui.findPage("Activity Waypoint")), nullptr);
    ASSERT_NE(dynamic_cast<QvPageActivityHillClimb*>(ui.findPage("Activity Hill Climb")), nullptr);
    ASSERT_NE(dynamic_cast<QvPageActivityHSC*>(ui.findPage("Activity HSC")), nullptr);
    ASSERT_NE(dynamic_cast<QvPageActivityFTL*>(ui.findPage("Activity FTL")), nullptr);
    ASSERT_NE(dynamic_cast<QvPageActivityFreeRide*>(ui.findPage("Activity Free Ride")), nullptr);
    QvPageActivity* p = page("Activity Race");
    // One player: the lap time without a suffix; the player's own rule adds "1".
    EXPECT_NE(dynamic_cast<QvOverlayLapTime*>(p->findOverlayLayer("OverlayLapTime")), nullptr);
    EXPECT_EQ(p->findPlayerOverlayLayer("OverlayLapTime"), nullptr);
    EXPECT_EQ(p->findOverlayLayer("OverlayNothing"), nullptr);
    // Every layer of every activity page is an overlay the family makes.
    for (int i = 0; i < ui.getPageCount(); ++i) {
        engine::UIPage* pg = ui.getPage(i);
        if (!dynamic_cast<QvPageActivity*>(pg)) continue;
        for (int l = 0; l < pg->layerCount(); ++l)
            EXPECT_NE(dynamic_cast<QvOverlay*>(pg->getLayer(l)), nullptr) << pg->name() << " layer " << l;
    }
}

// Every activity our tracks offer, from the grid through its laps to the finish: no text of
// its page's overlays is ever shown as its raw text id, and the overlays it always shows are
// drawn with words or figures.
TEST_F(InGamePages, NoActivityOfOurTracksShowsARawTextIdFromTheGridToTheFinish) {
    const struct {
        const char* what;
        const char* page;
        int activity, mode, laps, gates, vehicle;
        std::vector<const char*> shown; // layers drawn all along once the race runs
    } runs[] = {
        {"lap race",
         "Activity Race",
         ActivityNational,
         0,
         2,
         0,
         4,
         {"OverlayLapCount", "OverlayLapTime", "OverlayRacePosition", "OverlaySpeedometer"}},
        {"ghost race",
         "Activity Race",
         ActivitySupercross,
         1,
         3,
         0,
         4,
         {"OverlayLapTime", "OverlaySpeedometer"}},
        {"waypoints",
         "Activity Waypoint",
         ActivityOpenClassWaypoint,
         0,
         1,
         4,
         4,
         {"OverlayGateCount", "OverlayLapTime", "OverlayRacePosition", "OverlaySpeedometer"}},
        {"air race",
         "Activity Waypoint",
         ActivityOpenClassWaypoint,
         0,
         1,
         4,
         9,
         {"OverlayGateCount", "OverlayLapTime", "OverlayRacePosition", "OverlaySpeedometer"}},
        {"free ride", "Activity Free Ride", ActivityFreeRide, 2, 0, 0, 4, {"OverlaySpeedometer"}},
        {"high score",
         "Activity HSC",
         ActivityHighScoreChallenge,
         0,
         1,
         0,
         4,
         {"OverlayTimer", "OverlayRacePosition", "OverlayStuntScore", "OverlaySpeedometer"}},
    };
    // Every text of the page's shown overlays; a raw id is a "STR_" text.
    const auto rawIds = [this](QvPageActivity* p) {
        std::string raw;
        for (int l = 0; l < p->layerCount(); ++l) {
            engine::UILayer* layer = p->getLayer(l);
            if (!layer || !layer->isVisible()) continue;
            for (int c = 0; c < layer->componentCount(); ++c) {
                const auto* t = dynamic_cast<const engine::UITextComponent*>(layer->componentAt(c));
                if (t && t->visible &&
                    std::string_view(t->line().text()).find("STR_") != std::string_view::npos)
                    raw += layer->name() + ": " + t->line().text() + "; ";
            }
        }
        return raw;
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        race = Race{};
        race.setOrder({0, 1, 2, 3, 4, 5});
        QvPageActivity* p = page(run.page);
        ASSERT_NE(p, nullptr);
        QvHudRaceLink l = race.link(run.activity, run.mode, run.laps);
        l.gates = run.gates;
        l.vehicleType = run.vehicle;
        p->attachPlayer(l, 0);
        ticks(2);
        EXPECT_EQ(rawIds(p), "") << "on the grid";
        // The start's count: ready, three seconds, go.
        engine::VNMessage m;
        m.kind = QvPageActivity::ActivityKind;
        std::int32_t seconds = 2;
        for (const int type : {1, 24, 3}) {
            m.type = type;
            m.data = type == 24 ? &seconds : nullptr;
            p->onMessage(nullptr, m);
            ticks(1);
            EXPECT_EQ(rawIds(p), "") << "at the start's message " << type;
        }
        race.speed = 60.0f;
        for (int step = 0; step < 3; ++step) {
            race.racers[4].lapTime += 20.0f;
            race.racers[4].raceTime += 20.0f;
            race.racers[4].gap = 1.5f;
            race.setOrder(step % 2 ? std::initializer_list<int>{0, 1, 2, 3, 4, 5}
                                   : std::initializer_list<int>{4, 0, 1, 2, 3, 5});
            ticks(40);
            EXPECT_EQ(rawIds(p), "") << "racing, step " << step;
            for (const char* layer : run.shown) {
                SCOPED_TRACE(layer);
                EXPECT_TRUE(layerShown(layer));
                engine::UILayer* shown = ui.findLayer(layer);
                std::string words;
                for (int c = 0; shown && c < shown->componentCount(); ++c)
                    if (const auto* t = dynamic_cast<const engine::UITextComponent*>(shown->componentAt(c));
                        t && t->visible)
                        words += t->line().text();
                EXPECT_NE(words.find_first_not_of(' '), std::string::npos) << "an empty overlay";
            }
            if (run.laps > 0) lapDone(60.0f + float(step));
        }
        race.racers[4].flags |= engine::RacerRecord::FlagFinished;
        ticks(40);
        EXPECT_EQ(rawIds(p), "") << "finished";
        p->detachPlayer();
        ticks(1);
    }
}

TEST_F(InGamePages, TheRacePlacesItsRacersOnTheMapAndATrackWithoutAMapShowsNone) {
    QvPageActivity* p = page("Activity Race");
    auto* map = dynamic_cast<QvOverlayRacingMap*>(p->findOverlayLayer("OverlayRacingMap"));
    ASSERT_NE(map, nullptr);
    QvHudRaceLink l = race.link(ActivityNational, 0, 3);
    p->attachPlayer(l, 0);
    ticks(2);
    EXPECT_FALSE(componentShown("OverlayRacingMap", "Race Map"));
    EXPECT_FALSE(componentShown("OverlayRacingMap", "AI 1"));
    p->detachPlayer();

    l.mapBounds = QvMapBounds{0.0f, 1280.0f, 1280.0f, 0.0f};
    l.racerPlace = [this](const engine::RacerRecord* r, float* x, float* z, float* heading) {
        *x = float(r - race.racers) * 100.0f;
        *z = 640.0f;
        *heading = 0.0f;
        return true;
    };
    p->attachPlayer(l, 0);
    ticks(2);
    EXPECT_TRUE(componentShown("OverlayRacingMap", "Race Map"));
    ASSERT_EQ(map->racers(), 6);
    EXPECT_EQ(map->freeIcons(true), 1); // the player alone is a local human
    EXPECT_EQ(map->freeIcons(false), 0);
    for (int i = 0; i < 6; ++i) {
        float x = 0, y = 0;
        map->iconOf(i)->getPosition(&x, &y);
        EXPECT_FLOAT_EQ(x, map->rect().left + float(i) * 10.0f) << i;
        EXPECT_FLOAT_EQ(y, map->rect().top + 64.0f) << i;
    }
    EXPECT_EQ(map->iconOf(4)->getColor(), QvOverlayRacingMap::FirstHumanColor);
    // A racer that leaves the race leaves the map: its icon back to the pool, the rest up.
    engine::VNMessage left;
    left.kind = QvPageActivity::ActivityKind;
    left.type = 12;
    left.data = &race.racers[1];
    p->onMessage(nullptr, left);
    EXPECT_EQ(map->racers(), 5);
    EXPECT_EQ(map->freeIcons(false), 1);
    p->detachPlayer();
    EXPECT_EQ(map->racers(), 0);
    EXPECT_EQ(map->freeIcons(false), 5);
}

TEST_F(InGamePages, AFinishedRacersLapTimeKeepsItsLastLapWhateverTheRace) {
    for (const int type : {ActivityNational, ActivityOpenClassWaypoint, ActivityHillClimb}) {
        QvPageActivity* p = page(activityPageBase(type));
        ASSERT_NE(p, nullptr) << type;
        engine::RacerRecord& me = race.racers[4];
        me.laps = 0;
        me.flags = 0;
        me.lapTime = me.lastLapTime = me.bestLapTime = 0.0f;
        race.setOrder({0, 1, 2, 3, 4, 5});
        p->attachPlayer(race.link(type, 0, 1), 0);
        me.lapTime = 12.5f;
        ticks(2);
        EXPECT_EQ(text("OverlayLapTime", "Time"), "00:12.50") << type;
        // The one lap is done: the race zeroes the clock and finishes the racer.
        lapDone(65.43f);
        me.flags |= engine::RacerRecord::FlagFinished;
        ticks(120);
        EXPECT_EQ(text("OverlayLapTime", "Time"), "01:05.43") << type;
        p->detachPlayer();
    }
}

TEST_F(InGamePages, ALapRaceShowsItsTimesLapsFlagsAndPlaceAsTheRaceGoes) {
    QvPageActivity* p = page("Activity Race");
    p->attachPlayer(race.link(ActivityNational, 0, 3), 0);
    ticks(2);
    EXPECT_EQ(ui.getTopPage(0), p);
    EXPECT_EQ(text("OverlayLapTime", "Time"), "--:--.--");
    EXPECT_EQ(text("OverlayBestLapTime", "Time"), "--:--.--");
    EXPECT_EQ(text("OverlayLapCount", "Count"), "1/3");
    EXPECT_EQ(text("OverlayLapCount", "Label"), "Lap");
    // Fifth of six: the first three and the player's row, its slot labelled "5".
    EXPECT_EQ(text("OverlayRacePosition", "Position4"), "5");
    EXPECT_EQ(text("OverlayRacePosition", "Position1"), "1");
    race.racers[4].lapTime = 12.34f;
    race.racers[4].gap = 2.5f;
    race.speed = 66.0f; // feet per second: 45 miles an hour
    ticks(1);
    EXPECT_EQ(text("OverlayLapTime", "Time"), "00:12.34");
    EXPECT_EQ(text("OverlayTimeBehindLeader", "Time"), "00:02.50");
    EXPECT_EQ(text("OverlaySpeedometer", "Display"), " 45");
    lapDone(61.0f);
    EXPECT_EQ(text("OverlayLapTime", "Time"), "01:01.00");
    EXPECT_EQ(text("OverlayBestLapTime", "Time"), "01:01.00");
    EXPECT_EQ(text("OverlayLapCount", "Count"), "2/3");
    EXPECT_FALSE(componentShown("OverlayFlags", "WhiteFlag"));
    lapDone(59.0f);
    EXPECT_EQ(text("OverlayLapCount", "Count"), "3/3");
    EXPECT_TRUE(componentShown("OverlayFlags", "WhiteFlag")); // after lap 2 of 3
    EXPECT_EQ(text("OverlayBestLapTime", "Time"), "00:59.00");
    // The player passes two: third.
    race.setOrder({0, 1, 4, 2, 3, 5});
    ticks(60);
    EXPECT_EQ(text("OverlayRacePosition", "Position3"), "3");
    EXPECT_EQ(text("OverlayRacePosition", "Position4"), "");
    lapDone(60.0f);
    EXPECT_TRUE(componentShown("OverlayFlags", "CheckerFlag"));
    p->detachPlayer();
    ticks(1);
    EXPECT_NE(ui.getTopPage(0), p);
}

TEST_F(InGamePages, AGhostRaceShowsNoFlagsNoLapCountAndKeepsTheGhostsBest) {
    QvPageActivity* p = page("Activity Race");
    p->attachPlayer(race.link(ActivitySupercross, 1, 3), 0);
    ticks(2);
    EXPECT_EQ(text("OverlayLapCount", "Count"), "N/A");
    lapDone(61.0f);
    lapDone(59.0f);
    EXPECT_FALSE(componentShown("OverlayFlags", "WhiteFlag"));
    EXPECT_EQ(text("OverlayBestLapTime", "Time"), "--:--.--"); // no new-best message in a ghost race
    p->detachPlayer();
}

TEST_F(InGamePages, APracticeLapCountShowsTheLapAlone) {
    QvPageActivity* p = page("Activity Race");
    p->attachPlayer(race.link(ActivityNational, 2, 3), 0);
    ticks(2);
    EXPECT_EQ(text("OverlayLapCount", "Count"), "1");
    lapDone(50.0f);
    lapDone(50.0f);
    lapDone(50.0f);
    EXPECT_EQ(text("OverlayLapCount", "Count"), "4");
}

TEST_F(InGamePages, ThePageResetsItsOverlaysOnceEachTimeItIsAttached) {
    QvPageActivity* p = page("Activity Race");
    p->attachPlayer(race.link(ActivityNational, 0, 3), 0);
    ticks(2);
    lapDone(61.0f);
    ticks(200);
    EXPECT_EQ(text("OverlayBestLapTime", "Time"), "01:01.00");
    ticks(2); // further frames reset nothing
    EXPECT_EQ(text("OverlayBestLapTime", "Time"), "01:01.00");
    // The race again: a fresh start.
    race.racers[4] = engine::RacerRecord{};
    race.setOrder({0, 1, 2, 3, 4, 5});
    p->attachPlayer(race.link(ActivityNational, 0, 3), 0);
    ticks(2);
    EXPECT_EQ(text("OverlayBestLapTime", "Time"), "--:--.--");
    EXPECT_EQ(text("OverlayLapCount", "Count"), "1/3");
    EXPECT_EQ(ui.getTopPage(0), p);
}

// A race of two local players shows its overlays' labels by their first letter; their entries
// keep their texts, which label other overlays and the results' columns, and the next race of
// one player shows them whole.
TEST_F(InGamePages, ATwoPlayerRacesOneLetterLabelsLeaveTheirEntriesWholeForTheNextRace) {
    engine::Localization* texts = ui.findTextTable("INGAME");
    ASSERT_NE(texts, nullptr);
    const struct {
        const char* layer;
        const char* id;
    } cases[] = {{"OverlayLapCount", "STR_HUD_LAP"},
                 {"OverlayLapTime", "STR_HUD_TIME"},
                 {"OverlayBestLapTime", "STR_HUD_BEST"},
                 {"OverlayTimeBehindLeader", "STR_HUD_GAP"}};
    std::vector<std::string> whole;
    for (const auto& c : cases) {
        whole.emplace_back(texts->text(texts->indexOf(c.id)));
        ASSERT_GT(whole.back().size(), 1u) << c.id;
    }
    const auto expectLabels = [&](bool oneLetter, const char* when) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(testing::Message() << cases[i].layer << ", " << when);
            EXPECT_EQ(text(cases[i].layer, "Label"), oneLetter ? whole[i].substr(0, 1) : whole[i]);
            EXPECT_EQ(texts->text(texts->indexOf(cases[i].id)), whole[i]);
        }
    };
    QvPageActivity* p = page("Activity Race");
    p->localPlayers = 2;
    p->attachPlayer(race.link(ActivityNational, 0, 3), 0);
    ticks(2);
    expectLabels(true, "two players");
    // The page comes back over a pause: its texts are sent again, the letters stay.
    ui.setPaused(1, 1, 0);
    ticks(5);
    ui.setPaused(0, 0, 0);
    ticks(5);
    expectLabels(true, "after a pause");
    p->detachPlayer();
    p->localPlayers = 1;
    p->attachPlayer(race.link(ActivityNational, 0, 3), 0);
    ticks(2);
    expectLabels(false, "one player next");
    p->detachPlayer();
}

TEST_F(InGamePages, ARaceFromTheGridAgainOrWithNewRacersStartsTheOverlaysAfresh) {
    QvPageActivity* p = page("Activity Race");
    p->attachPlayer(race.link(ActivityNational, 0, 3), 0);
    race.racers[4].raceTime = 70.0f;
    ticks(2);
    lapDone(61.0f);
    ticks(2);
    EXPECT_EQ(text("OverlayBestLapTime", "Time"), "01:01.00");
    // The same racers from the grid: their clocks start again.
    race.racers[4] = engine::RacerRecord{};
    race.setOrder({0, 1, 2, 3, 4, 5});
    ticks(3);
    EXPECT_EQ(text("OverlayBestLapTime", "Time"), "--:--.--");
    EXPECT_EQ(text("OverlayLapCount", "Count"), "1/3");
    EXPECT_EQ(ui.getTopPage(0), p);
    // New racers: the page follows the link it is handed, never the old racer.
    Race next;
    next.setOrder({5, 4, 3, 2, 1, 0});
    next.racers[0].lapTime = 5.0f;
    bool handed = false;
    p->relink = [&](QvHudRaceLink& l) {
        if (handed) return false;
        handed = true;
        l = next.link(ActivityNational, 0, 2, 0);
        return true;
    };
    ticks(3);
    EXPECT_EQ(p->link().racer, &next.racers[0]);
    EXPECT_EQ(text("OverlayLapCount", "Count"), "1/2");
    EXPECT_EQ(text("OverlayLapTime", "Time"), "00:05.00");
    EXPECT_EQ(text("OverlayRacePosition", "Position4"), "6");
    p->relink = nullptr;
    p->detachPlayer();
}

TEST_F(InGamePages, TheCountdownOfTheActivityDrivesTheBoardOrTheThreeTwoOne) {
    QvPageActivity* p = page("Activity Race");
    p->attachPlayer(race.link(ActivityNational, 0, 3), 0);
    ticks(2);
    engine::VNMessage m;
    m.kind = QvPageActivity::ActivityKind;
    m.type = 1;
    p->onMessage(nullptr, m);
    ticks(5);
    EXPECT_TRUE(componentShown("Overlay30Sec", "CountdownBoard"));
    EXPECT_FALSE(componentShown("Overlay321", "321 Go Countdown")); // nationals start on the board
    m.type = 3;
    p->onMessage(nullptr, m);
    EXPECT_FALSE(componentShown("Overlay30Sec", "CountdownBoard"));
    p->detachPlayer();
    ticks(1);

    QvPageActivity* way = page("Activity Waypoint");
    way->attachPlayer(race.link(ActivityOpenClassWaypoint, 0, 1), 0);
    ticks(2);
    m.type = 1;
    way->onMessage(nullptr, m);
    EXPECT_TRUE(componentShown("Overlay321", "321 Go Countdown"));
    // The content's countdown is a movie: each step starts it over with its mode.
    auto* lights = dynamic_cast<engine::UIFlashComponent*>(component("Overlay321", "321 Go Countdown"));
    ASSERT_NE(lights, nullptr);
    const auto mode = [&] {
        ui::SWFVariable v;
        return lights->getVariable("Mode", &v) ? QvMoviePage::variableValue(v) : -1.0;
    };
    EXPECT_EQ(mode(), 0);
    std::int32_t seconds = 2;
    m.type = 24;
    m.data = &seconds;
    way->onMessage(nullptr, m);
    EXPECT_EQ(mode(), 1);
    m.type = 3;
    way->onMessage(nullptr, m);
    EXPECT_EQ(mode(), 4);
    ticks(70);
    EXPECT_FALSE(componentShown("Overlay321", "321 Go Countdown"));
    way->detachPlayer();
}

TEST_F(InGamePages, UnderThePauseMenuTheHudStandsStillAndGoesOnAfterTheResume) {
    QvPageActivity* way = page("Activity Waypoint");
    way->attachPlayer(race.link(ActivityOpenClassWaypoint, 0, 1), 0);
    ticks(2);
    engine::VNMessage m;
    m.kind = QvPageActivity::ActivityKind;
    for (int type : {1, 3}) {
        m.type = type;
        way->onMessage(nullptr, m);
    }
    ASSERT_TRUE(componentShown("Overlay321", "321 Go Countdown"));
    const std::string time = text("OverlayLapTime", "Time");
    ui.setPaused(1, 1, 0);
    race.racers[4].lapTime = 12.5f;
    ticks(70);
    EXPECT_TRUE(componentShown("Overlay321", "321 Go Countdown")) << "the Go! board went on under the pause";
    EXPECT_FALSE(layerShown("Overlay321")) << "the board in the middle stays over the pause pages";
    EXPECT_EQ(text("OverlayLapTime", "Time"), time);
    EXPECT_TRUE(layerShown("OverlayLapTime"));
    ui.setPaused(0, 0, 0);
    ticks(1);
    EXPECT_TRUE(layerShown("Overlay321"));
    ticks(69);
    EXPECT_FALSE(componentShown("Overlay321", "321 Go Countdown"));
    EXPECT_NE(text("OverlayLapTime", "Time"), time);
    way->detachPlayer();
}

TEST_F(InGamePages, PreferencesHideTheirOverlaysAndStuntScoresShowOnlyForBikesAndAtvs) {
    QvPageActivity* p = page("Activity Race");
    // A menu before the race had forbidden the unplugged prompt; the race's page allows it.
    ui.controllerUnpluggedAllowed = 0;
    p->preferences.set("LapTime", false);
    p->preferences.set("Speedometer", false);
    p->attachPlayer(race.link(ActivityNational, 0, 3), 0);
    ticks(2);
    EXPECT_FALSE(layerShown("OverlayLapTime"));
    EXPECT_FALSE(layerShown("OverlaySpeedometer"));
    EXPECT_TRUE(layerShown("OverlayLapCount"));
    EXPECT_TRUE(layerShown("OverlayBestLapTime")); // "LapTime" acts on the first layer holding it
    EXPECT_EQ(ui.controllerUnpluggedAllowed, 1);
    p->detachPlayer();
}

// A race shows its stunt score to a bike or an ATV only; a score challenge, whose score is its
// result, to every vehicle (a car's gaps score there); the preference hides it anyway.
TEST_F(InGamePages, TheStuntScoreShowsInAScoreChallengeOnEveryVehicleAndInARaceOnABikeOrAtv) {
    const struct {
        const char* page;
        int activity;
    } pages[] = {
        {"Activity Race", ActivityNational},          {"Activity Waypoint", ActivityOpenClassWaypoint},
        {"Activity HSC", ActivityHighScoreChallenge}, {"Activity HSC", ActivityComboChallenge},
        {"Activity HSC", ActivityBigAirChallenge},    {"Activity FTL", ActivityFollowTheLeader}};
    for (const auto& pg : pages)
        for (const int vehicleType : {0, 1, 2, 4, 9, -1})
            for (const bool preferred : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << pg.page << " " << pg.activity << " " << vehicleType << " " << preferred);
                QvPageActivity* p = page(pg.page);
                p->preferences.set("StuntScore", preferred);
                QvHudRaceLink l = race.link(pg.activity, 0, 1);
                l.vehicleType = vehicleType;
                p->attachPlayer(l, 0);
                ticks(1);
                const bool challenge = pg.activity >= ActivityHighScoreChallenge;
                EXPECT_EQ(layerShown("OverlayStuntScore"),
                          preferred && (challenge || vehicleType == 0 || vehicleType == 1));
                p->detachPlayer();
                p->preferences.set("StuntScore", true);
            }
}

TEST_F(InGamePages, TheStuntDisplayNamesTheCameraAndABonusOnlyOnItsRacersPageOnABikeOrAtv) {
    QvPageActivity* p = page("Activity Race");
    const auto send = [p](int kind, int type, void* data) {
        engine::VNMessage m;
        m.kind = kind;
        m.type = type;
        m.data = data;
        p->onMessage(nullptr, m);
    };
    char camera[] = "Chase Far", unnamed[] = "Drone";
    for (const int vehicleType : {0, 1, 4}) {
        QvHudRaceLink l = race.link(ActivitySupercross, 0, 3);
        l.vehicleType = vehicleType;
        p->attachPlayer(l, 0);
        ticks(2);
        EXPECT_EQ(layerShown("OverlayStuntScore"), vehicleType <= 1) << vehicleType;
        // A camera the table does not name shows nothing; one it names, the table's text.
        send(QvPageActivity::CameraKind, 0, unnamed);
        EXPECT_EQ(lines("OverlayStuntDisplay1", "Stunt"), "");
        send(QvPageActivity::CameraKind, 0, camera);
        EXPECT_EQ(lines("OverlayStuntDisplay1", "Stunt"), "Chase, far");
        EXPECT_EQ(text("OverlayStuntDisplay1", "Score"), "");
        ticks(46);
        EXPECT_EQ(lines("OverlayStuntDisplay1", "Stunt"), "");
        // Another racer's holeshot is not this page's.
        send(QvPageActivity::ActivityKind, QvPageActivity::HoleshotBonus, &race.racers[1]);
        EXPECT_EQ(text("OverlayStuntDisplay1", "Score"), "");
        send(QvPageActivity::ActivityKind, QvPageActivity::HoleshotBonus, &race.racers[4]);
        EXPECT_EQ(text("OverlayStuntDisplay1", "Score"), vehicleType <= 1 ? "5000" : "") << vehicleType;
        EXPECT_EQ(lines("OverlayStuntDisplay1", "Stunt"), vehicleType <= 1 ? "Holeshot!" : "");
        ticks(46);
        send(QvPageActivity::ActivityKind, QvPageActivity::DashForCashBonus, &race.racers[4]);
        EXPECT_EQ(text("OverlayStuntDisplay1", "Score"), vehicleType <= 1 ? "15000" : "") << vehicleType;
        ticks(46);
        // A trick scored by the race status reaches the stunt score.
        race.racers[4].score = 2750.5f;
        ticks(1);
        EXPECT_EQ(text("OverlayStuntScore", "Display"), "2750");
        race.racers[4].pendingTrickPoints = 400.0f;
        ticks(1);
        EXPECT_EQ(text("OverlayStuntScore", "Display"), "3150");
        race.racers[4].score = race.racers[4].pendingTrickPoints = 0.0f;
        p->detachPlayer();
    }
}

TEST_F(InGamePages, AGapJumpOfThePlayerIsTheStuntUnderWayAndLandsOrNot) {
    QvPageActivity* p = page("Activity Race");
    QvGap gap(nullptr);
    gap.gapName = "River Gap";
    gap.pointValue = 2500;
    int mine = 0, theirs = 0;
    QvHudRaceLink l = race.link(ActivitySupercross, 0, 3);
    l.ownsGapRider = [&mine](const void* rider) { return rider == &mine; };
    p->attachPlayer(l, 0);
    ticks(2);
    const auto send = [p](int type, void* data) {
        engine::VNMessage m;
        m.kind = GapMessageKind;
        m.type = type;
        m.data = data;
        p->onMessage(nullptr, m);
    };
    // Another rider's gap is not this page's.
    QvGapEnteredMessage entered{&gap, reinterpret_cast<QvGapRider*>(&theirs)};
    send(GapEntered, &entered);
    ticks(1);
    EXPECT_EQ(text("OverlayStuntDisplay1", "Score"), "");
    entered.player = reinterpret_cast<QvGapRider*>(&mine);
    send(GapEntered, &entered);
    ticks(1);
    EXPECT_EQ(lines("OverlayStuntDisplay1", "Stunt"), "River Gap");
    EXPECT_EQ(text("OverlayStuntDisplay1", "Score"), "2500");
    QvGapResultMessage result{&gap, reinterpret_cast<QvGapRider*>(&mine), 80.0f, 2500, 1};
    send(GapResult, &result);
    ticks(1);
    EXPECT_EQ(text("OverlayStuntDisplay1", "Score"), "2500"); // held as the result
    ticks(45);
    EXPECT_EQ(lines("OverlayStuntDisplay1", "Stunt"), "");
    p->detachPlayer();
}

TEST(HudCameras, ACamerasNameIsTheTextIdOfItsCapitals) {
    const struct {
        const char* camera;
        const char* id;
    } cases[] = {{"Chase Near", "STR_CAMERA_CHASE_NEAR"},
                 {"1p Stunt", "STR_CAMERA_1P_STUNT"},
                 {"Helmet Cam", "STR_CAMERA_HELMET_CAM"},
                 {"", "STR_CAMERA_"},
                 {"a-b\xff", "STR_CAMERA_A_B_"}};
    for (const auto& c : cases)
        EXPECT_EQ(cameraTextId(c.camera), c.id) << c.camera;
    EXPECT_EQ(cameraTextId(std::string(300, 'x')).size(), std::string("STR_CAMERA_").size() + 64);
}

TEST_F(InGamePages, TheRaceMapDrawsTheTracksPictureWholeOrHalvedInSplitScreen) {
    QvPageActivity* p = page("Activity Race");
    QvHudRaceLink l = race.link(ActivityNational, 0, 3);
    l.mapBounds = QvMapBounds{0.0f, 1280.0f, 1280.0f, 0.0f};
    l.mapMaterial = "Valley";
    p->attachPlayer(l, 0);
    ticks(1);
    auto* map = dynamic_cast<QvOverlayRacingMap*>(p->findOverlayLayer("OverlayRacingMap"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->material(), "Valley");
    const auto* picture =
        dynamic_cast<const engine::UIIconComponent*>(component("OverlayRacingMap", "Race Map"));
    ASSERT_NE(picture, nullptr);
    float w = 0, h = 0;
    picture->getSize(&w, &h);
    EXPECT_FLOAT_EQ(w, 128.0f); // the rectangle the racers are placed in
    p->detachPlayer();
    map->setTrack(&*l.mapBounds, true, mapPictureName("Valley", true));
    EXPECT_EQ(map->material(), "Valley_SS");
    EXPECT_FLOAT_EQ(map->rect().right - map->rect().left, 64.0f);
}

TEST_F(InGamePages, TheWaypointRadarPlacesTheGatesAroundThePlayerAndFadesThePassedOne) {
    engine::TrackGateClass gates[3];
    const float at[3][2] = {{0, 100}, {100, 100}, {0, 5000}};
    for (int i = 0; i < 3; ++i) {
        gates[i].position = {at[i][0], 0, at[i][1], 1};
        gates[i].normal = {0, 0, 1, 0};
        gates[i].next = i < 2 ? &gates[i + 1] : nullptr;
    }
    engine::RacerRecord& me = race.racers[4];
    me.worldPosition = {0, 0, 0, 1};
    me.forward = {0, 0, 1, 0};
    me.nextGate = &gates[0];
    race.racers[1].worldPosition = {50, 0, 0, 1};
    race.racers[1].forward = {1, 0, 0, 0};
    QvPageActivity* p = page("Activity Waypoint");
    QvHudRaceLink l = race.link(ActivityOpenClassWaypoint, 0, 1);
    l.worldTiles = 4; // 1024 ft across
    engine::VNObject activity(0);
    l.activity = &activity;
    p->attachPlayer(l, 0);
    ticks(1);
    auto* radar = dynamic_cast<QvOverlayRadar*>(p->findPlayerOverlayLayer("OverlayCompassRadar"));
    ASSERT_NE(radar, nullptr);
    ASSERT_TRUE(radar->enabled());
    const float ppf = radar->pixelsPerFoot();
    const QvPoint2 c = radar->centre();
    const auto placed = [&](const char* name, float dx, float dy) {
        float x = 0, y = 0;
        component("OverlayCompassRadar1", name)->getPosition(&x, &y);
        EXPECT_NEAR(x, c.x + dx, 1e-3f) << name;
        EXPECT_NEAR(y, c.y + dy, 1e-3f) << name;
    };
    EXPECT_TRUE(componentShown("OverlayCompassRadar1", "Current Gate Point"));
    EXPECT_FALSE(componentShown("OverlayCompassRadar1", "Current Gate Arrow"));
    placed("Current Gate Point", 0, -100 * ppf);
    // Before the first gate the one after it waits, transparent, as far as the first one is.
    EXPECT_EQ(component("OverlayCompassRadar1", "Next Gate Point")->getColor(), 0x00D45400u);
    EXPECT_FALSE(componentShown("OverlayCompassRadar1", "Previous Gate Point"));
    // A computer racer to the right sits right of the player, turned the way it faces.
    engine::UIComponent* other = radar->iconOf(&race.racers[1]);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->visible);
    EXPECT_EQ(other->getColor(), QvOverlayRadar::OtherColor);
    float ox = 0, oy = 0;
    other->getPosition(&ox, &oy);
    EXPECT_NEAR(ox, c.x + 50 * ppf, 1e-3f);
    EXPECT_NEAR(oy, c.y, 1e-3f);
    EXPECT_EQ(radar->iconOf(&race.racers[4])->getColor(), QvOverlayRadar::OwnColor);
    // The first gate passed: it fades from alpha 102 over 0.2 s.
    me.nextGate = &gates[1];
    ticks(1);
    EXPECT_EQ(component("OverlayCompassRadar1", "Previous Gate Point")->getColor(), 0x66C8C8C8u);
    ticks(10);
    EXPECT_EQ(component("OverlayCompassRadar1", "Previous Gate Point")->getColor() >> 24, 0u);
    EXPECT_EQ(component("OverlayCompassRadar1", "Current Gate Point")->getColor(), 0xFFC8C8C8u);
    // The next gate is beyond the disc: its arrow on the edge instead of its point.
    EXPECT_FALSE(componentShown("OverlayCompassRadar1", "Next Gate Point"));
    EXPECT_TRUE(componentShown("OverlayCompassRadar1", "Next Gate Arrow"));
    placed("Next Gate Arrow", 0, -radar->maxUnitDistance() * ppf);
    // The player turned to face +x: the gate ahead now lies to the left.
    me.forward = {1, 0, 0, 0};
    ticks(1);
    placed("Current Gate Point", -100 * ppf, -100 * ppf);
    p->detachPlayer();
    me.nextGate = nullptr;
}

TEST_F(InGamePages, TheArrowShowsInGateRacesFromTheStartAndElsewhereOnlyOffTheCourse) {
    const auto activity = [](QvPageActivity* p, int type) {
        engine::VNMessage m;
        m.kind = QvPageActivity::ActivityKind;
        m.type = type;
        p->onMessage(nullptr, m);
    };
    const auto vehicle = [](QvPageActivity* p, int type, int value, const void* data = nullptr) {
        engine::VNMessage m;
        m.kind = QvPageActivity::VehicleKind;
        m.type = type;
        m.value = value;
        m.data = const_cast<void*>(data);
        p->onMessage(nullptr, m);
    };
    // model 0: the page has no arrow. Gate races show it from the start; lap races and hill
    // climbs while off the course, the hill climb also while its off-track countdown runs.
    const struct {
        const char* page;
        int type, model;
        bool fromStart;
    } pages[] = {{"Activity Race", ActivityShortTrack, 1, false},
                 {"Activity Race", ActivitySupercross, 1, false},
                 {"Activity Waypoint", ActivityOpenClassWaypoint, 2, true},
                 {"Activity Waypoint", ActivityHillClimbWaypoint, 2, true},
                 {"Activity Hill Climb", ActivityHillClimb, 1, false},
                 {"Activity HSC", ActivityHighScoreChallenge, 0, false},
                 {"Activity FTL", ActivityFollowTheLeader, 0, false},
                 {"Activity Free Ride", ActivityFreeRide, 0, false}};
    for (const auto& k : pages) {
        SCOPED_TRACE(k.page + std::string(" ") + std::to_string(k.type));
        QvPageActivity* p = page(k.page);
        p->attachPlayer(race.link(k.type, 0, 3), 0);
        QvOverlayArrow* arrow = p->arrow();
        if (k.model == 0) {
            EXPECT_EQ(arrow, nullptr);
            vehicle(p, QvPageActivity::OffTrack, 1);
            p->detachPlayer();
            continue;
        }
        ASSERT_NE(arrow, nullptr);
        EXPECT_EQ(arrow->selected(), k.model);
        EXPECT_NE(arrow->model(k.model), nullptr);
        EXPECT_FALSE(arrow->enabled());
        EXPECT_FALSE(arrow->modelShown());
        activity(p, 3); // the race started
        EXPECT_EQ(arrow->enabled(), k.fromStart);
        EXPECT_EQ(arrow->modelShown(), k.fromStart);
        if (k.fromStart) {
            activity(p, 1); // a countdown tick puts it away
            EXPECT_FALSE(arrow->modelShown());
        } else {
            vehicle(p, QvPageActivity::OffTrack, 1);
            EXPECT_TRUE(arrow->modelShown());
            // Only the selected model shows.
            EXPECT_FALSE(arrow->model(3 - k.model)->visible);
            vehicle(p, QvPageActivity::OffTrack, 0);
            EXPECT_FALSE(arrow->modelShown());
            const float seconds = 4.0f, none = 0.0f;
            vehicle(p, QvPageActivity::OffTrackCountdown, 0, &seconds);
            EXPECT_EQ(arrow->modelShown(), k.type == ActivityHillClimb);
            vehicle(p, QvPageActivity::OffTrackCountdown, 0, &none);
            vehicle(p, QvPageActivity::OffTrack, 1);
        }
        // Whole screen: shown in its own viewport's pass, hidden in the other's; in split
        // screen the other way round.
        arrow->setEnabled(true);
        arrow->ownViewportPass();
        EXPECT_TRUE(arrow->modelShown());
        arrow->otherViewportPass();
        EXPECT_FALSE(arrow->modelShown());
        arrow->setPlayer(2);
        arrow->ownViewportPass();
        EXPECT_FALSE(arrow->modelShown());
        arrow->otherViewportPass();
        EXPECT_TRUE(arrow->modelShown());
        EXPECT_EQ(arrow->cameraNumber(), 2);
        EXPECT_FLOAT_EQ(arrow->scale(), 0.35f);
        arrow->setPlayer(0);
        // Detached: disabled and hidden.
        p->detachPlayer();
        EXPECT_FALSE(arrow->enabled());
        EXPECT_FALSE(arrow->modelShown());
    }
}

TEST_F(InGamePages, TheArrowSitsLowerOnAWidePictureInEveryWideMode) {
    const auto offsetOn = [&](int mode, int aspect, int slot) {
        ui.displayMode = mode;
        ui.aspect = aspect;
        QvPageActivity* p = page("Activity Waypoint");
        p->attachPlayer(race.link(ActivityOpenClassWaypoint, 0, 3), 0);
        QvOverlayArrow* arrow = p->arrow();
        std::array<float, 3> offset{};
        if (arrow) {
            arrow->setPlayer(slot);
            offset = arrow->offset();
        }
        p->detachPlayer();
        return offset;
    };
    for (const int slot : {0, 1, 2}) {
        SCOPED_TRACE(slot);
        const std::array<float, 3> normal = offsetOn(7, 1, slot);
        EXPECT_GT(normal[1], 0.0f);
        EXPECT_GT(normal[2], 0.0f);
        EXPECT_EQ(offsetOn(3, 1, slot), normal) << "720 lines at 4:3 are no wide picture";
        for (const auto& [mode, aspect] : {std::pair{2, 1}, {3, 2}, {4, 2}, {9, 2}}) {
            const std::array<float, 3> wide = offsetOn(mode, aspect, slot);
            EXPECT_LT(wide[1], normal[1]) << mode << " " << aspect;
            EXPECT_GT(wide[1], 0.0f) << mode << " " << aspect;
            EXPECT_EQ(wide[2], normal[2]) << mode << " " << aspect;
        }
    }
    ui.displayMode = 7;
    ui.aspect = 1;
}

TEST_F(InGamePages, ARacerOffTheCourseShowsTheArrowAndTheSecondsUntilItIsPutBack) {
    using R = engine::RacerRecord;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The racer's off-course indicator on, with the reset flag and its time off the course;
    // the countdown's text, "" for none.
    const struct {
        const char* page;
        int type, mode;
        bool reset;
        float delay, offFor;
        const char* countdown;
    } cases[] = {{"Activity Race", ActivityShortTrack, 0, true, 5.0f, 0.0f, "5"},
                 {"Activity Race", ActivitySupercross, 0, true, 5.0f, 1.2f, "4"},
                 {"Activity Race", ActivityShortTrack, 0, true, 5.0f, 4.99f, "1"},
                 {"Activity Race", ActivityShortTrack, 0, true, 5.0f, 9.0f, ""},
                 {"Activity Race", ActivityShortTrack, 0, true, 5.0f, nan, ""},
                 {"Activity Race", ActivityShortTrack, 0, true, 0.0f, 1.0f, ""},
                 {"Activity Race", ActivityShortTrack, 0, false, 5.0f, 0.0f, ""},
                 {"Activity Race", ActivityShortTrack, 2, true, 5.0f, 1.0f, ""},
                 {"Activity Hill Climb", ActivityHillClimb, 0, false, 5.0f, 0.0f, ""},
                 {"Activity Hill Climb", ActivityHillClimb, 0, true, 5.0f, 2.5f, "3"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.page + std::string(" ") + std::to_string(k.type) + " mode " + std::to_string(k.mode) +
                     " off for " + std::to_string(k.offFor));
        R& me = race.racers[4];
        me.flags = R::FlagRacing | (k.reset ? R::FlagOffTrackReset : 0u);
        me.offTrackTime = 0.0f;
        me.targetDirection = {0, 0, -1, 0};
        QvPageActivity* p = page(k.page);
        QvHudRaceLink l = race.link(k.type, k.mode, 3);
        l.offCourseResetDelay = k.delay;
        p->attachPlayer(l, 0);
        auto* counter = dynamic_cast<QvOverlayOffTrackCounter*>(ui.findLayer("OverlayOffTrack"));
        ASSERT_NE(counter, nullptr);
        ASSERT_NE(p->arrow(), nullptr);
        // Heading the wrong way on the course: the text shows.
        me.flags |= R::FlagWrongWayShown;
        ticks(1);
        EXPECT_TRUE(counter->wrongWayShown());
        EXPECT_FALSE(p->arrow()->enabled());
        // Off the course: the arrow shows the way back and the wrong-way text waits.
        me.flags |= R::FlagOffTrackShown;
        me.offTrackTime = k.offFor;
        ticks(1);
        EXPECT_EQ(p->arrow()->enabled(), k.type != ActivityHillClimb || !k.reset || k.offFor < k.delay);
        EXPECT_FALSE(counter->wrongWayShown());
        EXPECT_EQ(counter->countdownShown() ? counter->countdownText() : "", k.countdown);
        if (p->arrow()->enabled()) {
            EXPECT_NEAR(p->arrow()->direction()[2], -1.0f, 1e-5f) << "the way back the race gives";
        }
        // Back on the course, still the wrong way: the arrow and the countdown go, the text is back.
        me.flags &= ~static_cast<std::uint32_t>(R::FlagOffTrackShown);
        ticks(1);
        EXPECT_FALSE(p->arrow()->enabled());
        EXPECT_FALSE(counter->countdownShown());
        EXPECT_TRUE(counter->wrongWayShown());
        p->detachPlayer();
        me.flags = 0;
    }
}

TEST_F(InGamePages, TheArrowTurnsTowardTheGateToPassAsThePlayerTurns) {
    engine::RacerRecord& me = race.racers[4];
    me.worldPosition = {100, 5, 200, 1};
    engine::TrackGateClass gate;
    gate.next = nullptr;
    me.nextGate = &gate;
    // The race's camera stands 10 ft behind the player, facing the player's way.
    QvHudRaceLink l = race.link(ActivityOpenClassWaypoint, 0, 1);
    l.arrowCamera = [&me](int number, QvArrowCamera* out) {
        if (number != 1) return false;
        const float fx = me.forward.x, fz = me.forward.z;
        out->forward = {fx, 0, fz};
        out->right = {fz, 0, -fx};
        out->up = {0, 1, 0};
        out->position = {me.worldPosition.x - 10 * fx, me.worldPosition.y + 3, me.worldPosition.z - 10 * fz};
        return std::isfinite(out->position[0]);
    };
    QvPageActivity* p = page("Activity Waypoint");
    p->attachPlayer(l, 0);
    engine::VNMessage started;
    started.kind = QvPageActivity::ActivityKind;
    started.type = 3;
    p->onMessage(nullptr, started);
    QvOverlayArrow* arrow = p->arrow();
    ASSERT_NE(arrow, nullptr);
    // The layer's own offset of the whole screen, and its scale.
    const std::array<float, 3> offset = arrow->offset();
    EXPECT_GT(offset[2], 1.0f);
    EXPECT_FLOAT_EQ(arrow->scale(), 0.45f);
    const float c = std::cos(ArrowTilt);
    // The gate's offset from the player, the player's heading, and where the arrow points,
    // seen from the camera (right, forward). A gate straight above gives no way: the arrow keeps
    // the last. A player lost to the physics (not finite) leaves the arrow where it was.
    const struct {
        float gx, gy, gz, fx, fz;
        float right, ahead;
    } cases[] = {
        {0, 0, 50, 0, 1, 0, 1},   // ahead
        {0, 0, -50, 0, 1, 0, -1}, // behind
        {30, 0, 0, 0, 1, 1, 0},   // to the right (+x, facing +z)
        {30, 0, 0, 1, 0, 0, 1},   // the player turned to +x: now ahead
        {0, 0, 50, 1, 0, -1, 0},  // and the gate ahead before is on the left
        {0, 80, 0, 1, 0, -1, 0},  // straight above: as before
        {-40, 0, -40, 0, -1, 0.7071f, 0.7071f},
    };
    std::array<float, 3> lastAt{};
    for (const auto& k : cases) {
        const std::string at = std::to_string(k.gx) + "," + std::to_string(k.gz) + " facing " +
                               std::to_string(k.fx) + "," + std::to_string(k.fz);
        gate.position = {me.worldPosition.x + k.gx, me.worldPosition.y + k.gy, me.worldPosition.z + k.gz, 1};
        me.forward = {k.fx, 0, k.fz, 0};
        ticks(1);
        EXPECT_TRUE(arrow->modelShown()) << at;
        const QvArrowPose& pose = arrow->pose();
        const float right = (pose.z[0] * k.fz - pose.z[2] * k.fx) / (0.45f * c);
        const float ahead = (pose.z[0] * k.fx + pose.z[2] * k.fz) / (0.45f * c);
        EXPECT_NEAR(right, k.right, 1e-3f) << at;
        EXPECT_NEAR(ahead, k.ahead, 1e-3f) << at;
        // Before the camera at the offset along its axes.
        const float cx = me.worldPosition.x - 10 * k.fx, cz = me.worldPosition.z - 10 * k.fz;
        const std::array<float, 3>& placed = arrow->placedAt();
        EXPECT_NEAR(placed[0], cx + offset[0] * k.fz + offset[2] * k.fx, 1e-3f) << at;
        EXPECT_NEAR(placed[1], me.worldPosition.y + 3 + offset[1], 1e-3f) << at;
        EXPECT_NEAR(placed[2], cz - offset[0] * k.fx + offset[2] * k.fz, 1e-3f) << at;
        lastAt = placed;
    }
    const QvArrowPose before = arrow->pose();
    me.worldPosition = {std::numeric_limits<float>::quiet_NaN(), 0, 0, 1};
    ticks(1);
    EXPECT_EQ(arrow->placedAt(), lastAt);
    EXPECT_EQ(arrow->pose().z, before.z);
    for (const auto& axis : {before.x, before.y, before.z})
        for (float f : axis)
            EXPECT_TRUE(std::isfinite(f));
    p->detachPlayer();
    me.nextGate = nullptr;
    me.worldPosition = {0, 0, 0, 1};
}

TEST_F(InGamePages, TheFreeRideShowsItsStartZonesAndOffersTheZonesActivityWhileSlow) {
    QvPageActivity* p = page("Activity Free Ride");
    QvHudRaceLink l = race.link(ActivityFreeRide, 2, 0);
    l.worldTiles = 4;
    engine::VNObject activity(0);
    l.activity = &activity;
    l.startZones.add(ActivityNational, 0.0f, 200.0f);
    l.activityTypeNamed = [](std::string_view name) { return name == "LapRace" ? 1 : -1; };
    race.racers[4].worldPosition = {0, 0, 0, 1};
    race.racers[4].forward = {0, 0, 1, 0};
    p->attachPlayer(l, 0);
    ticks(1);
    EXPECT_TRUE(componentShown("OverlayCompassRadar1", "Start Zone 1"));
    EXPECT_FALSE(componentShown("OverlayCompassRadar1", "Start Zone 2"));
    EXPECT_FALSE(componentShown("OverlayCompassRadar1", "Current Gate Point"));
    EXPECT_FALSE(layerShown("OverlaySwitchActivity1"));
    const auto zone = [p](const char* activity, int type) {
        StartZoneTriggerAction::Zone z{activity, nullptr};
        engine::VNMessage m;
        m.kind = StartZoneTriggerAction::MessageKind;
        m.type = type;
        m.data = &z;
        p->onMessage(nullptr, m);
    };
    zone("LapRace", StartZoneTriggerAction::MessageEntered);
    race.speed = 40.0f; // riding through
    ticks(1);
    EXPECT_FALSE(layerShown("OverlaySwitchActivity1"));
    race.speed = 5.0f;
    ticks(1);
    EXPECT_TRUE(layerShown("OverlaySwitchActivity1"));
    EXPECT_EQ(text("OverlaySwitchActivity1", "Switch Message"), "A race starts here");
    zone("LapRace", StartZoneTriggerAction::MessageLeft);
    ticks(1);
    EXPECT_FALSE(layerShown("OverlaySwitchActivity1"));
    race.speed = 0.0f;
    p->detachPlayer();
}

TEST_F(InGamePages, FollowTheLeaderListsThePendingCombosWithTheirButtonsAndTheCountLeft) {
    QvPageActivity* p = page("Activity FTL");
    QvHudRaceLink l = race.link(ActivityFollowTheLeader, 0, 1);
    l.pendingCombos = [](QvComboMoves* out, int cap, int* remaining) {
        const auto combo = [](bool done, std::initializer_list<std::uint32_t> moves) {
            QvComboMoves c;
            c.done = done;
            for (std::uint32_t m : moves)
                c.moves[std::size_t(c.count++)] = m;
            return c;
        };
        const QvComboMoves all[] = {combo(true, {2}),
                                    combo(false, {QvComboMoves::Backflip, QvComboMoves::Wheelie}),
                                    combo(false, {2, 5}), combo(false, {5}), combo(false, {2})};
        int n = 0;
        for (const QvComboMoves& c : all)
            if (n < cap) out[n++] = c;
        *remaining = 4;
        return n;
    };
    // Stunt 2: a button bound to an action and the "D" button; stunt 5: the "B" button.
    l.stuntButtons = [](int id) { return id == 2 ? 0x11 : id == 5 ? 0x80 : -1; };
    l.bindingName = [](int action) { return action == 5 ? std::string("Space") : std::string("?"); };
    p->attachPlayer(l, 0);
    ticks(1);
    engine::VNMessage m;
    m.kind = QvPageActivity::LeaderKind;
    m.type = 1;
    p->onMessage(nullptr, m);
    // The done combo is skipped; named moves run together; a glyph sits under its move.
    EXPECT_EQ(text("OverlayComboList", "Button Combo 1"), "BackflipWheelie");
    EXPECT_EQ(text("OverlayComboList", "Button Arrow 1"), "");
    const std::string second = text("OverlayComboList", "Button Combo 2"),
                      glyphs = text("OverlayComboList", "Button Arrow 2");
    EXPECT_EQ(second.rfind("+Space, ", 0), 0u) << second;
    ASSERT_GE(glyphs.size(), 3u) << glyphs;
    EXPECT_EQ(glyphs.front(), 'D');
    EXPECT_EQ(glyphs.back(), 'B');
    EXPECT_EQ(glyphs.find_first_not_of(' ', 1), glyphs.size() - 1) << glyphs; // spaces between
    EXPECT_EQ(text("OverlayComboList", "Button Arrow 3"), "B");
    EXPECT_EQ(text("OverlayComboRemain", "Remain"), "4");
    p->detachPlayer();
}

TEST_F(InGamePages, FollowTheLeadersOrderPlacesTheRidersAndItsEmptySlotsCountForNone) {
    QvPageActivity* p = page("Activity FTL");
    const engine::RacerRecord* slots[6] = {};
    QvHudRaceLink l = race.link(ActivityFollowTheLeader, 0, 1);
    l.followOrder = [&slots](const engine::RacerRecord** out, int cap) {
        for (int i = 0; i < cap && i < 6; ++i)
            out[i] = slots[i];
        return std::min(cap, 6);
    };
    p->attachPlayer(l, 0);
    ticks(2);
    const auto ranked = [&](std::initializer_list<int> riders, int settle) {
        int i = 0;
        for (const engine::RacerRecord*& s : slots)
            s = nullptr;
        for (int r : riders)
            slots[i++] = &race.racers[r];
        engine::VNMessage m;
        m.kind = QvPageActivity::LeaderKind;
        m.type = QvPageActivity::LeaderRankingChanged;
        std::int32_t animate = 1;
        m.data = &animate;
        p->onMessage(nullptr, m);
        ticks(settle);
    };
    // The race's own order says the player is fifth; the follow order alone places it.
    ranked({0, 1, 2, 4}, 60);
    EXPECT_EQ(text("OverlayRacePosition", "Position4"), "4");
    ranked({4, 0}, 60);
    EXPECT_EQ(text("OverlayRacePosition", "Position1"), "1");
    EXPECT_EQ(text("OverlayRacePosition", "Position4"), "");
    // Racer updates of the race's order change nothing on this page.
    race.setOrder({0, 1, 2, 3, 5, 4});
    ticks(60);
    EXPECT_EQ(text("OverlayRacePosition", "Position1"), "1");
    EXPECT_EQ(text("OverlayRacePosition", "Position4"), "");
    p->detachPlayer();
}

TEST_F(InGamePages, AScoreChallengeShowsItsRunsScoreOnceTheRunHoldsACombination) {
    QvPageActivity* p = page("Activity HSC");
    const struct {
        bool table, entry, alone;
        int tricks;
        const char* event;       // after a stunt event
        const char* combination; // after a combination
    } cases[] = {
        {false, false, false, 1, "1000", "1300"}, // the racer's score, the trick under way added
        {false, false, true, 1, "1000", "1000"},  // the score alone counts
        {true, true, false, 2, "700", "1000"},    // the run's score
        {true, true, true, 2, "700", "1000"},     // a run's combination counts whatever the flag
        {true, true, false, 1, "0", "0"},         // one trick in the run: the score stays
        {true, false, false, 3, "0", "0"},        // no run entry of the racer
    };
    for (const auto& c : cases) {
        QvHudRaceLink l = race.link(ActivityHighScoreChallenge, 0, 1);
        l.vehicleType = 0;
        l.scoreAlone = c.alone;
        if (c.table)
            l.runScore = [&c](const engine::RacerRecord*, float* score) {
                *score = 700.0f;
                return c.entry;
            };
        engine::RacerRecord& me = race.racers[4];
        me.score = 0.0f;
        me.pendingTrickPoints = 0.0f;
        me.trickCount = 0;
        p->attachPlayer(l, 0);
        ticks(2);
        ASSERT_EQ(text("OverlayStuntScore", "Display"), "0");
        me.score = 1000.0f;
        me.pendingTrickPoints = 300.0f;
        me.trickCount = c.tricks;
        engine::VNMessage m;
        m.kind = QvPageActivity::VehicleKind;
        m.type = QvPageActivity::StuntEvent;
        p->onMessage(nullptr, m);
        EXPECT_EQ(text("OverlayStuntScore", "Display"), c.event) << c.table << c.entry << c.alone << c.tricks;
        m.type = QvPageActivity::StuntCombination;
        p->onMessage(nullptr, m);
        EXPECT_EQ(text("OverlayStuntScore", "Display"), c.combination)
            << c.table << c.entry << c.alone << c.tricks;
        p->detachPlayer();
        me.score = me.pendingTrickPoints = 0.0f;
        me.trickCount = 0;
    }
}

TEST_F(InGamePages, APageWithoutAnOverlayTakesEveryMessageWithoutIt) {
    // The free ride's page holds none of the racing overlays.
    QvPageActivity* p = page("Activity Free Ride");
    p->attachPlayer(race.link(ActivityFreeRide, 2, 0), 0);
    ticks(2);
    for (int kind : {1, 4, 8, 10, 11, 12, 99})
        for (int type = 0; type < 30; ++type) {
            engine::VNMessage m;
            m.kind = kind;
            m.type = type;
            p->onMessage(nullptr, m);
        }
    lapDone(10.0f);
    race.setOrder({4, 0, 1, 2, 3, 5});
    ticks(2);
    p->detachPlayer();
}

} // namespace
} // namespace game
