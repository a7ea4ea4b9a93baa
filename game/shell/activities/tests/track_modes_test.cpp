// The race modes the built-in valley offers beyond its lap race, headless, with stand-in cars:
// the waypoint race through its numbered waypoints, the aircraft's race between its pylons,
// and the free ride with its start zones; each activity shows its own models and no other's.
#include "engine/audio/game/qv_activity_sounds.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_gate_class.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/trigger_object.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/activities/qv_activity_manager.h"
#include "game/shell/activities/qv_activity_start_zone.h"
#include "game/shell/activities/qv_activity_waypoint.h"
#include "game/shell/tests/kinematic_car.h"
#include "game/shell/tests/race_world_fixture.h"
#include "game/shell/world/qv_scene.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/track_view.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace game {
namespace {

using engine::RacerRecord;
using engine::RaceStatusClass;
using test::KinematicCar;

class TrackModes : public test::RaceWorldFixture {
protected:
    TrackModes() : RaceWorldFixture({"Common.pak", "Valley.pak"}) {}
    bool load(const char* activity, const char* vehicle = "buggy", std::string* error = nullptr) {
        unload();
        RaceSetup setup;
        setup.track = "Valley";
        setup.activity = activity;
        setup.vehicle = vehicle;
        setup.laps = 1;
        setup.opponents = 1;
        setup.computerDrivesPlayer = true;
        std::string why;
        const bool ok = loadWorld(setup, why);
        if (error) *error = why;
        EXPECT_TRUE(ok || error) << why;
        return ok;
    }
    void unload() {
        releaseWorld();
        results.clear();
    }
    RaceStatusClass& race() { return world->activity()->race(); }
    // The scene's activity models of the type, shown and hidden.
    void countModels(std::uint32_t type, int& shown, int& hidden) {
        shown = hidden = 0;
        for (engine::StaticModel* m : world->track()->raceScene()->models())
            if (m->typeMask & type) ++(static_cast<ActivityStaticModel*>(m)->hidden() ? hidden : shown);
    }
    // The start zones of the toy manager: the activity each names, and whether it is on.
    std::vector<std::pair<std::string, bool>> startZones() {
        std::vector<std::pair<std::string, bool>> out;
        engine::ToyManager* toys = engine::ToyManager::current;
        for (int n = 0; toys && n < toys->triggerCount(); ++n) {
            engine::TriggerObject* t = toys->trigger(n);
            for (int i = 0; t && i < t->actionCount(); ++i)
                if (auto* zone = dynamic_cast<StartZoneTriggerAction*>(t->action(i)))
                    out.push_back({zone->activityName, t->isActive()});
        }
        return out;
    }
};

TEST_F(TrackModes, TheWaypointRaceIsRacedThroughItsWaypointsInTheirOrderToItsResults) {
    ASSERT_TRUE(load("WaypointRace"));
    auto* activity = dynamic_cast<QvActivityWaypointRace*>(world->activity());
    ASSERT_NE(activity, nullptr);
    EXPECT_EQ(activity->getActivityType(), ActivityOpenClassWaypoint);
    EXPECT_EQ(race().raceMode, RaceStatusClass::ModeGateRace);
    ASSERT_EQ(activity->waypoints.size(), 6u);
    std::vector<const engine::TrackGateClass*> gates;
    for (std::size_t i = 0; i < activity->waypoints.size(); ++i) {
        const QvActivityWaypointRace::Waypoint& w = activity->waypoints[i];
        EXPECT_EQ(w.model.number, static_cast<std::int32_t>(i + 1));
        ASSERT_NE(w.gate, nullptr) << "waypoint " << i + 1 << " lies off the track path";
        // Across the track, wider than its bed, and tall enough for every car.
        EXPECT_GT(w.gate->width, 34.0f);
        EXPECT_GT(w.gate->height, 10.0f);
        gates.push_back(w.gate);
    }
    EXPECT_EQ(race().courseGateCount, 6);
    EXPECT_NE(activity->audioFlags & engine::QvActivitySounds::WantsWaypoint, 0u)
        << "a chime at each waypoint";
    int shown = 0, hidden = 0;
    countModels(QvScene::waypointBit(), shown, hidden);
    EXPECT_EQ(shown, 6) << "the race's own waypoints";
    EXPECT_EQ(hidden, 5) << "the aircraft's pylons";
    countModels(QvScene::startZoneBit(), shown, hidden);
    EXPECT_EQ(shown, 0);
    for (const auto& zone : startZones())
        EXPECT_FALSE(zone.second) << "the free ride's start zone of " << zone.first;

    // Every racer heads for the waypoints one after the other, then is home.
    std::map<const RacerRecord*, std::vector<const engine::TrackGateClass*>> headedFor;
    for (float t = 0; t < 300.0f && results.empty(); t += Step) {
        root.tick(Step);
        for (const RacerRecord* r = race().firstRacer(); r; r = r->next) {
            std::vector<const engine::TrackGateClass*>& seen = headedFor[r];
            if (r->nextGate && !r->has(RacerRecord::FlagFinished) &&
                (seen.empty() || seen.back() != r->nextGate))
                seen.push_back(r->nextGate);
        }
    }
    ASSERT_FALSE(results.empty()) << "the race never ended";
    ASSERT_EQ(headedFor.size(), 2u);
    for (const auto& [racer, seen] : headedFor) {
        ASSERT_GE(seen.size(), gates.size());
        EXPECT_EQ(std::vector<const engine::TrackGateClass*>(seen.begin(), seen.begin() + 6), gates);
    }
    for (const RacerRecord* r = race().firstRacer(); r; r = r->next) {
        EXPECT_TRUE(r->has(RacerRecord::FlagFinished));
        EXPECT_EQ(r->laps, 1);
    }
    EXPECT_NE(results.front().find("Race 1 on Valley, 1 laps"), std::string::npos) << results.front();
}

TEST_F(TrackModes, TheAirRaceTakesOnlyTheAircraftBetweenItsTallPylons) {
    std::string error;
    EXPECT_FALSE(load("AirRace", "buggy", &error));
    EXPECT_NE(error.find("does not take the buggy"), std::string::npos) << error;
    for (const char* aircraft : {"helicopter", "biplane"}) {
        SCOPED_TRACE(aircraft);
        ASSERT_TRUE(load("AirRace", aircraft));
        auto* activity = dynamic_cast<QvActivityWaypointRace*>(world->activity());
        ASSERT_NE(activity, nullptr);
        ASSERT_EQ(activity->waypoints.size(), 5u);
        for (const QvActivityWaypointRace::Waypoint& w : activity->waypoints) {
            ASSERT_NE(w.gate, nullptr);
            EXPECT_GT(w.gate->height, 150.0f) << "flown through below the banner";
            EXPECT_GT(w.gate->width, 120.0f);
        }
        int shown = 0, hidden = 0;
        countModels(QvScene::waypointBit(), shown, hidden);
        EXPECT_EQ(shown, 5);
        EXPECT_EQ(hidden, 6);
        EXPECT_EQ(world->vehicles().size(), 2u);
    }
    // The waypoint race of the cars bars the aircraft.
    EXPECT_FALSE(load("WaypointRace", "helicopter", &error));
    EXPECT_NE(error.find("does not take the helicopter"), std::string::npos) << error;
}

TEST_F(TrackModes, TheFreeRideSwitchesItsStartZonesOnAndShowsTheirMarkersAndOnlyThere) {
    ASSERT_TRUE(load("FreeRide"));
    const auto zones = startZones();
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones[0], (std::pair<std::string, bool>{"LapRace", true}));
    EXPECT_EQ(zones[1], (std::pair<std::string, bool>{"WaypointRace", true}));
    int shown = 0, hidden = 0;
    countModels(QvScene::startZoneBit(), shown, hidden);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(hidden, 0);
    countModels(QvScene::waypointBit(), shown, hidden);
    EXPECT_EQ(shown, 0);
    // Each zone names an activity of the track that can be run.
    QvTrackInfo valley;
    ASSERT_TRUE(loadActivityList("Valley", valley, nullptr));
    for (const auto& zone : zones)
        EXPECT_NE(findActivityNamed(valley, zone.first), nullptr) << zone.first;

    // The race finds the level's toys by their exact names (the dust's, no fireworks here).
    QvSceneActivities activities(*world->track()->raceScene());
    EXPECT_NE(activities.findToy("Dust"), nullptr);
    EXPECT_EQ(activities.findToy("Fireworks01"), nullptr);
    EXPECT_EQ(activities.findToy("Dus"), nullptr);

    ASSERT_TRUE(load("LapRace"));
    countModels(QvScene::startZoneBit(), shown, hidden);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(hidden, 2);
    for (const auto& zone : startZones())
        EXPECT_FALSE(zone.second) << zone.first;
}

} // namespace
} // namespace game
