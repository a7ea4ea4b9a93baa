// The start zones of a free ride: the toy manager's "StartZone" action announces the name of
// the activity that starts there, on entering and on leaving.
#include "engine/core/data/param_file.h"
#include "engine/core/virtual_network.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/trigger_object.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_free_ride.h"
#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/activities/qv_activity_start_zone.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace game {
namespace {

class Listener : public engine::VNObject {
public:
    explicit Listener(engine::VNObject* source) : VNObject(0) {
        engine::VirtualNetwork::instance()->connect(this, source, engine::VNConnectMessages);
    }
    std::int32_t onMessage(engine::VNObject*, const engine::VNMessage& m) override {
        const auto* zone = static_cast<const StartZoneTriggerAction::Zone*>(m.data);
        heard.push_back({m.kind, m.type, zone->activityName, zone->object});
        return 1;
    }
    struct Heard {
        std::int32_t kind, type;
        std::string name;
        const void* object;
    };
    std::vector<Heard> heard;
};

std::unique_ptr<engine::TriggerAction> actionOf(engine::ToyManager& toys, const std::string& keys) {
    engine::ParamFile file;
    file.loadText("[Zone]\nActionType = StartZone\n" + keys);
    EXPECT_TRUE(file.selectSection("Zone"));
    return toys.createTriggerAction(&file);
}

TEST(StartZone, EnteringAndLeavingAnnounceTheActivityThatStartsThere) {
    engine::VirtualNetwork bus(true);
    QvActivityFreeRide ride; // the free ride brings the action type with it
    engine::ToyManager toys;
    const struct {
        std::string keys;
        std::string name;
    } cases[] = {
        {"ActivityName = LapRace\n", "LapRace"},
        {"", ""},
        {"ActivityName = " + std::string(300, 'x') + "\n", std::string(255, 'x')},
    };
    for (const auto& c : cases) {
        std::unique_ptr<engine::TriggerAction> made = actionOf(toys, c.keys);
        auto* zone = dynamic_cast<StartZoneTriggerAction*>(made.get());
        ASSERT_NE(zone, nullptr) << c.keys;
        EXPECT_NE(zone->eventFlags & engine::TriggerAction::ActOnExit, 0) << "it acts on leaving too";
        Listener listener(zone);
        auto* object = reinterpret_cast<engine::CollisionObject*>(&listener);
        zone->execute(object, nullptr, 1);
        EXPECT_EQ(zone->lastSend, 1);
        zone->execute(object, nullptr, 0);
        ASSERT_EQ(listener.heard.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(listener.heard[i].kind, StartZoneTriggerAction::MessageKind);
            EXPECT_EQ(listener.heard[i].type,
                      i == 0 ? StartZoneTriggerAction::MessageEntered : StartZoneTriggerAction::MessageLeft);
            EXPECT_EQ(listener.heard[i].name, c.name);
            EXPECT_EQ(listener.heard[i].object, object);
        }
    }
}

TEST(StartZone, AFreeRideNeverFinishes) {
    QvActivityFreeRide ride;
    ride.applySettings();
    EXPECT_EQ(ride.race().raceKind, engine::RaceStatusClass::KindPractice);
    ride.race().flags |= engine::RaceStatusClass::FlagOverAnnounced;
    ride.netState = QvNetworkedActivity::NetResultsComplete;
    EXPECT_FALSE(ride.canEnterState(QvActivity::StateFinished));
}

// A reset of the activity resets the triggers named after it, and only those.
TEST(StartZone, AnActivitysResetResetsTheTriggersNamedAfterIt) {
    engine::VirtualNetwork bus(true);
    engine::ToyManager toys;
    engine::ParamFile file;
    file.loadText("[Triggers]\nNumberOfTriggers = 3\n"
                  "[Trigger1]\nName = RoamGate\nRadius = 5\n"
                  "[Trigger2]\nName = roam_start\nRadius = 5\n"
                  "[Trigger3]\nName = LapRaceGate\nRadius = 5\n");
    toys.loadTriggers(&file);
    ASSERT_EQ(toys.triggerCount(), 3);
    for (int i = 0; i < 3; ++i)
        toys.trigger(i)->entryCounter = 4;
    QvActivityInfo info;
    info.type = ActivityFreeRide;
    info.name = "Roam";
    QvActivityFreeRide ride;
    ride.setup(&info, nullptr);
    ride.reset();
    EXPECT_EQ(toys.trigger(0)->entryCounter, 0);
    EXPECT_EQ(toys.trigger(1)->entryCounter, 0);
    EXPECT_EQ(toys.trigger(2)->entryCounter, 4);
}

} // namespace
} // namespace game
