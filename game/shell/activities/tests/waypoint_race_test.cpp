// The waypoint race on stand-in waypoint models: the gates are passed in the order of their
// numbers, whatever the scene's order; the next waypoint shows solid, with every model of its
// number; a model that is no gate is shown but not passed; "MC10" scenes have low gates.
#include "engine/core/virtual_network.h"
#include "engine/race/track_gate_class.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_props.h"
#include "game/shell/activities/qv_activity_waypoint.h"
#include "game/shell/tests/mode_riders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::Vec3;

struct Model : QvPropObject {
    void setHidden(bool) override {}
    void setFade(float f) override { fade = f; }
    float fade = 1.0f;
};

// Waypoints across x = 0 facing +x (passed driving +z), at the z of their number.
class Course : public QvActivityScene {
public:
    explicit Course(std::string n = "Valley") : name(std::move(n)) {}
    engine::TerrainSurface* terrain() const override { return nullptr; }
    Vec3 defaultStartPosition() const override { return {0, 0, 0, 1}; }
    Vec3 defaultStartDirection() const override { return {0, 0, 1, 1}; }
    void add(std::int32_t number, float z, std::uint32_t flags) {
        models.push_back(std::make_unique<Model>());
        QvWaypointModel w;
        w.model = models.back().get();
        w.number = number;
        w.flags = flags;
        w.position = Vec3{0, 0, z, 1};
        w.forward = Vec3{1, 0, 0, 0};
        w.halfWidth = 15.0f;
        w.halfHeight = 10.0f;
        waypoints.push_back(w);
    }
    void findWaypoints(const std::string& activity, std::vector<QvWaypointModel>& out) override {
        if (activity == "Waypoints") out.insert(out.end(), waypoints.begin(), waypoints.end());
    }
    std::string sceneName() const override { return name; }
    std::string name;
    std::vector<std::unique_ptr<Model>> models;
    std::vector<QvWaypointModel> waypoints;
};

class Heard : public engine::VNObject {
public:
    explicit Heard(engine::VNObject* source) : VNObject(0) {
        engine::VirtualNetwork::instance()->connect(this, source, engine::VNConnectMessages);
    }
    std::int32_t onMessage(engine::VNObject*, const engine::VNMessage& m) override {
        if (m.kind == QvActivity::MessageKind && m.type == QvActivityWaypointRace::MessageWaypointPassed)
            ++passed;
        return 1;
    }
    int passed = 0;
};

constexpr std::uint32_t GateFades = QvWaypointModel::Gate | QvWaypointModel::Fades;

struct Race {
    explicit Race(Course& course) {
        info.type = ActivityOpenClassWaypoint;
        info.name = "Waypoints";
        activity.scene = &course;
        activity.setup(&info, nullptr);
        activity.load();
        crew = std::make_unique<test::ModeRiders>(activity, 1);
        activity.settings.raceMode = QvActivitySettings::RaceCompetition;
        activity.settings.laps = 1;
        activity.applySettings();
        activity.enable();
        activity.reset();
        activity.start();
        for (int i = 0; i < 30 * 6 && activity.state != QvActivity::StateRacing; ++i)
            step(-10.0f);
    }
    void step(float z, float x = 0.0f) {
        crew->cars[0]->worldPosition = Vec3{x, 0, z, 1};
        activity.race().tick(1.0f / 30.0f);
    }
    QvActivityInfo info;
    QvActivityWaypointRace activity;
    std::unique_ptr<test::ModeRiders> crew;
};

TEST(WaypointRace, WaypointsArePassedInTheOrderOfTheirNumbers) {
    engine::VirtualNetwork bus(true);
    Course course;
    course.add(3, 250, GateFades);
    course.add(1, 50, GateFades);
    course.add(2, 150, GateFades);
    course.add(2, 150, QvWaypointModel::Fades); // the same number: shown with it, no gate
    course.add(4, 300, 0);                      // shown, no gate
    Race race(course);
    ASSERT_EQ(race.activity.state, QvActivity::StateRacing);
    ASSERT_EQ(race.activity.waypoints.size(), 5u);
    std::vector<std::int32_t> numbers;
    for (const auto& w : race.activity.waypoints)
        numbers.push_back(w.model.number);
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, 2, 2, 3, 4}));
    EXPECT_EQ(race.activity.race().courseGateCount, 3);
    EXPECT_EQ(race.activity.waypoints[2].gate, nullptr);
    EXPECT_EQ(race.activity.waypoints[4].gate, nullptr);
    Heard heard(&race.activity);
    const engine::RacerRecord* r = race.crew->racer(0);
    EXPECT_EQ(r->nextGate, race.activity.waypoints[0].gate);
    race.activity.prepareView();
    EXPECT_EQ(course.models[1]->fade, 1.0f) << "number 1 is next";
    EXPECT_EQ(course.models[2]->fade, 0.3f);
    // Through 2 before 1 (round 1, outside its width): nothing counts.
    race.step(-10.0f, 100.0f);
    race.step(140.0f, 100.0f);
    race.step(140.0f);
    race.step(160.0f);
    EXPECT_EQ(heard.passed, 0);
    race.step(40.0f);
    race.step(60.0f);
    EXPECT_EQ(heard.passed, 1);
    EXPECT_EQ(r->nextGate, race.activity.waypoints[1].gate);
    race.activity.prepareView();
    EXPECT_EQ(course.models[2]->fade, 1.0f);
    EXPECT_EQ(course.models[3]->fade, 1.0f) << "the other model of number 2";
    EXPECT_EQ(course.models[1]->fade, 0.3f);
    EXPECT_EQ(course.models[0]->fade, 0.3f);
    race.step(160.0f);
    race.step(260.0f);
    EXPECT_EQ(heard.passed, 3);
}

TEST(WaypointRace, AnMC10SceneHasGatesHalfAsTall) {
    engine::VirtualNetwork bus(true);
    for (const char* name : {"Valley", "Track_MC10_b"}) {
        Course course(name);
        course.add(1, 50, QvWaypointModel::Gate);
        Race race(course);
        const engine::TrackGateClass* gate = race.activity.waypoints[0].gate;
        ASSERT_NE(gate, nullptr);
        EXPECT_FLOAT_EQ(gate->height, std::string(name) == "Valley" ? 20.0f : 10.0f) << name;
        EXPECT_FLOAT_EQ(gate->width, 30.0f);
    }
}

} // namespace
} // namespace game
