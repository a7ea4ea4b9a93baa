// The activity manager: the race-mode object each activity type makes, the definitions it
// finds, the activities it keeps and lets go, and the menu-input reasons that hold a
// countdown back.
#include "engine/core/input_event.h"
#include "engine/core/virtual_network.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_follow_leader.h"
#include "game/shell/activities/qv_activity_free_ride.h"
#include "game/shell/activities/qv_activity_high_score.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/activities/qv_activity_manager.h"
#include "game/shell/activities/qv_activity_race.h"
#include "game/shell/activities/qv_activity_waypoint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

using engine::Vec3;

class FlatScene : public QvActivityScene {
public:
    engine::TerrainSurface* terrain() const override { return nullptr; }
    Vec3 defaultStartPosition() const override { return {10, 0, 20, 1}; }
    Vec3 defaultStartDirection() const override { return {1, 0, 0, 1}; }
};

// Hears what the manager's group says.
class Listener : public engine::VNObject {
public:
    explicit Listener(engine::VNObject* source) : VNObject(0) {
        engine::VirtualNetwork::instance()->connect(this, source, engine::VNConnectMessages);
    }
    std::int32_t onMessage(engine::VNObject*, const engine::VNMessage& m) override {
        heard.push_back(m);
        return 1;
    }
    std::vector<engine::VNMessage> heard;
};

QvTrackInfo trackOf(std::initializer_list<std::pair<const char*, int>> activities) {
    QvTrackInfo t;
    t.name = "Dunes";
    int index = 0;
    for (const auto& [name, type] : activities) {
        QvActivityInfo a;
        a.name = name;
        a.type = type;
        a.index = index++;
        t.activities.push_back(a);
    }
    return t;
}

// What each type makes: the lap race for the race types (in any race mode), the free ride,
// and nothing for the gaps type and what lies outside the table.
TEST(ActivityManager, EachTypeMakesItsRaceModeObject) {
    for (int type = -1; type <= ActivityNone + 1; ++type)
        for (int mode : {QvActivitySettings::RaceCompetition, QvActivitySettings::RaceGhost,
                         QvActivitySettings::RacePractice}) {
            const std::unique_ptr<QvActivity> a = QvActivityManager::newActivityOfType(type, mode);
            const std::string what = std::to_string(type) + " in mode " + std::to_string(mode);
            if (type < 0 || type >= ActivityTypeCount || type == ActivityGaps) {
                EXPECT_EQ(a, nullptr) << what;
                continue;
            }
            if (type == ActivityFreeRide) {
                ASSERT_NE(dynamic_cast<QvActivityFreeRide*>(a.get()), nullptr) << what;
                continue;
            }
            if (type == ActivityFollowTheLeader) {
                ASSERT_NE(dynamic_cast<QvActivityFollowTheLeader*>(a.get()), nullptr) << what;
                continue;
            }
            if (type == ActivityHighScoreChallenge || type == ActivityComboChallenge ||
                type == ActivityBigAirChallenge) {
                ASSERT_NE(dynamic_cast<QvActivityHighScoreChallenge*>(a.get()), nullptr) << what;
                continue;
            }
            if (type == ActivityOpenClassWaypoint || type == ActivityHillClimbWaypoint ||
                type == ActivityMachineChallengeWaypoint) {
                ASSERT_NE(dynamic_cast<QvActivityWaypointRace*>(a.get()), nullptr)
                    << what << ", whatever its mode";
                continue;
            }
            ASSERT_EQ(getActivityKind(type), ActivityKindRace) << what;
            ASSERT_NE(dynamic_cast<QvActivityRace*>(a.get()), nullptr) << what;
            EXPECT_EQ(dynamic_cast<QvActivityWaypointRace*>(a.get()), nullptr) << what;
        }
}

TEST(ActivityManager, DefinitionsAreFoundInOrderByNameAndByTheirActivities) {
    QvTrackInfo track = trackOf({{"LapRace", ActivityNational},
                                 {"Gaps", ActivityGaps},
                                 {"FreeRide", ActivityFreeRide},
                                 {"LapRace2", ActivitySupercross}});
    FlatScene scene;
    QvActivityManager manager;
    EXPECT_EQ(manager.getCount(), 0) << "before initialisation";
    EXPECT_EQ(manager.findDefinition(nullptr, false, 0), nullptr);
    manager.initialize(&scene, &track);
    EXPECT_EQ(manager.getCount(), 4);
    EXPECT_EQ(manager.findDefinition(nullptr, false, 0), &track.activities[0]);
    EXPECT_EQ(manager.findDefinition(nullptr, false, 3), &track.activities[3]);
    EXPECT_EQ(manager.findDefinition(nullptr, false, 4), nullptr);
    EXPECT_EQ(manager.findDefinition(&track.activities[1], false, 0), &track.activities[2]);
    EXPECT_EQ(manager.findDefinition(&track.activities[3], false, 0), nullptr);
    EXPECT_EQ(manager.findDefinition(nullptr, false, -1), nullptr);
    EXPECT_EQ(manager.findDefinition(nullptr, true, 0), nullptr) << "no activity yet";

    EXPECT_EQ(manager.findDefinitionByName("freer"), &track.activities[2]);
    EXPECT_EQ(manager.findDefinitionByName("LAPRACE"), &track.activities[0]);
    EXPECT_EQ(manager.findDefinitionByName("stadium"), nullptr);
    // The command line's pick takes the whole name before a part of one.
    const QvTrackInfo& named = track;
    EXPECT_EQ(findActivityNamed(named, "laprace2"), &track.activities[3]);
    EXPECT_EQ(findActivityNamed(named, "laprace"), &track.activities[0]);
    EXPECT_EQ(findActivityNamed(named, "ride"), &track.activities[2]);
    EXPECT_EQ(findActivityNamed(named, "cross"), nullptr);

    ASSERT_NE(manager.createActivity(&track.activities[2]), nullptr);
    ASSERT_NE(manager.createActivity(&track.activities[3]), nullptr);
    EXPECT_EQ(manager.findDefinition(nullptr, true, 0), &track.activities[2]);
    EXPECT_EQ(manager.findDefinition(nullptr, true, 1), &track.activities[3]);
    EXPECT_EQ(manager.findDefinition(&track.activities[2], true, 0), &track.activities[3]);

    QvTrackInfo empty;
    QvActivityManager none;
    none.initialize(&scene, &empty);
    EXPECT_EQ(none.getCount(), 0);
    EXPECT_EQ(none.findDefinitionByName("a"), nullptr);
}

TEST(ActivityManager, ActivitiesAreMadeOnceKeptAsChildrenAndLetGo) {
    engine::VirtualNetwork bus(true);
    QvTrackInfo track = trackOf({{"LapRace", ActivityNational}, {"Gaps", ActivityGaps}});
    track.activities[0].hasStartDirection = true;
    track.activities[0].startDirection = Vec3{0, 0, -1, 1};
    FlatScene scene;
    auto* manager = new QvActivityManager();
    manager->initialize(&scene, &track);
    Listener listener(manager);

    QvActivity* race = manager->createActivity(&track.activities[0]);
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(manager->createActivity(&track.activities[0]), race) << "one activity a definition";
    EXPECT_EQ(manager->activityOf(&track.activities[0]), race);
    EXPECT_EQ(race->race().parent(), manager) << "ticked under the manager";
    EXPECT_EQ(race->info, &track.activities[0]);
    // The definition without a start takes the scene's; its own direction stays.
    EXPECT_TRUE(track.activities[0].hasStartPosition);
    EXPECT_EQ(race->startPosition.x, 10.0f);
    EXPECT_EQ(race->startPosition.z, 20.0f);
    EXPECT_EQ(race->startDirection.z, -1.0f);

    EXPECT_EQ(manager->createActivity(&track.activities[1]), nullptr) << "the gaps type has none";
    EXPECT_EQ(manager->activityOf(&track.activities[1]), nullptr);
    EXPECT_EQ(manager->createActivity(nullptr), nullptr);

    EXPECT_EQ(manager->destroyActivity(&track.activities[0]), 1);
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].kind, QvActivityManager::DestroyMessageKind);
    EXPECT_EQ(listener.heard[0].type, 0);
    EXPECT_EQ(listener.heard[0].data, race);
    EXPECT_EQ(manager->activityOf(&track.activities[0]), nullptr);
    EXPECT_EQ(manager->destroyActivity(&track.activities[0]), 1) << "nothing left to let go";
    EXPECT_EQ(listener.heard.size(), 1u);

    // The activities still kept go with the manager.
    ASSERT_NE(manager->createActivity(&track.activities[0]), nullptr);
    const std::int32_t live = engine::Activity::liveCount();
    manager->release();
    EXPECT_EQ(engine::Activity::liveCount(), live - 1);
}

TEST(ActivityManager, PauseAndMenuReasonsSwitchTheInputMapAndHoldTheCountdown) {
    QvTrackInfo track = trackOf({{"LapRace", ActivityNational}, {"FreeRide", ActivityFreeRide}});
    FlatScene scene;
    QvActivityManager manager;
    manager.initialize(&scene, &track);
    QvActivity* race = manager.createActivity(&track.activities[0]);
    QvActivity* ride = manager.createActivity(&track.activities[1]);
    ASSERT_TRUE(race && ride);
    std::vector<bool> maps;
    manager.onInputMap = [&](bool menu) { maps.push_back(menu); };

    manager.pauseActivities();
    EXPECT_TRUE(manager.menuInput);
    EXPECT_FALSE(manager.inRaceInput);
    for (QvActivity* a : {race, ride})
        EXPECT_NE(a->race().flags & engine::RaceStatusClass::FlagPaused, 0u);
    manager.resumeActivities();
    EXPECT_FALSE(manager.menuInput);
    EXPECT_TRUE(manager.inRaceInput);
    for (QvActivity* a : {race, ride})
        EXPECT_EQ(a->race().flags & engine::RaceStatusClass::FlagPaused, 0u);
    EXPECT_EQ(maps, (std::vector<bool>{true, false}));

    // A reason holds the countdown back until every reason is gone.
    manager.addMenuInputReason(0x2 | 0x4);
    EXPECT_TRUE(manager.menuInput);
    race->applySettings();
    race->tick(0.0f);
    EXPECT_EQ(race->state, QvActivity::StatePrepared);
    race->tick(0.0f);
    EXPECT_EQ(race->state, QvActivity::StatePrepared) << "held by the menus";
    manager.clearMenuInput(0x4);
    EXPECT_EQ(manager.menuInputReasons, 0x2u);
    // A keyboard key keeps reason 0x2; a controller's clears it.
    engine::InputEvent key;
    key.kind = engine::InputKindKeyboard;
    manager.keyDown(key, nullptr);
    EXPECT_EQ(manager.menuInputReasons, 0x2u);
    key.kind = engine::InputKindController;
    manager.keyDown(key, nullptr);
    EXPECT_EQ(manager.menuInputReasons, 0u);
    EXPECT_TRUE(manager.menuInput) << "clearing some bits leaves the menu map";
    race->tick(0.0f);
    EXPECT_EQ(race->state, QvActivity::StateCountdown);
    manager.addMenuInputReason(0x8);
    manager.clearMenuInput(0);
    EXPECT_EQ(manager.menuInputReasons, 0u);
    EXPECT_FALSE(manager.menuInput);
    EXPECT_TRUE(manager.inRaceInput);
}

TEST(ActivityManager, ResetAllResetsEveryActivity) {
    engine::VirtualNetwork bus(true);
    QvTrackInfo track = trackOf({{"LapRace", ActivityNational}, {"FreeRide", ActivityFreeRide}});
    QvActivityManager manager;
    manager.initialize(nullptr, &track);
    QvActivity* race = manager.createActivity(&track.activities[0]);
    QvActivity* ride = manager.createActivity(&track.activities[1]);
    ASSERT_TRUE(race && ride);
    Listener hearsRace(race), hearsRide(ride);
    manager.resetAll();
    for (Listener* l : {&hearsRace, &hearsRide}) {
        ASSERT_EQ(l->heard.size(), 1u);
        EXPECT_EQ(l->heard[0].type, QvActivity::MessageReset);
    }
}

} // namespace
} // namespace game
