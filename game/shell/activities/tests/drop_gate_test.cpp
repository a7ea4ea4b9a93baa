// The lap race's gates on a scene with a drop gate, an end gate and fireworks: the grid at
// the drop gate's slots behind it closed, its countdown, its fall at the start, a racer
// through it before the start thrown back, the end gate as the finish line, and the finish
// gate's and fireworks' toys put back at each reset.
#include "engine/core/data/param_file.h"
#include "engine/core/math/math_random.h"
#include "engine/core/virtual_network.h"
#include "engine/race/track_gate_class.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/activities/qv_activity_manager.h"
#include "game/shell/activities/qv_activity_props.h"
#include "game/shell/activities/qv_activity_race.h"
#include "game/shell/tests/mode_riders.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::Vec3;

struct Gate : QvPropObject {
    void setHidden(bool) override {}
    void setFade(float) override {}
    void rotateLocal(const Vec3&, float radians) override { turned += radians; }
    float turned = 0.0f;
};

struct Toy : QvPropToy {
    void reset() override { ++resets; }
    int resets = 0;
};

// A stadium floor: the drop gate across z = 100 facing its three slots behind it (a gate
// faces the racers who come through it), the riders going +z; an end gate at z = 300 and
// the toys of the names given.
class GateScene : public QvActivityScene {
public:
    explicit GateScene(std::vector<std::string> toyNames) {
        for (const std::string& n : toyNames)
            toys[n] = std::make_unique<Toy>();
    }
    engine::TerrainSurface* terrain() const override { return nullptr; }
    Vec3 defaultStartPosition() const override { return {0, 0, 0, 1}; }
    Vec3 defaultStartDirection() const override { return {0, 0, 1, 1}; }
    QvPropObject* findPlacedObject(const std::string& name, QvPropPose* pose) override {
        if (name == "DropGate") {
            *pose = QvPropPose{{0, 0, 100, 1}, {0, 0, -1, 0}, {0, 1, 0, 0}, 40.0f};
            return &dropGate;
        }
        if (name == "EndGate") {
            *pose = QvPropPose{{0, 2, 300, 1}, {0, 0, -1, 0}, {0, 1, 0, 0}, 25.0f};
            return &endGate;
        }
        return nullptr;
    }
    bool findObjectNode(QvPropObject* object, const std::string& node, QvPropPose* pose) override {
        if (object != &dropGate || node.size() != 3 || node.rfind("G0", 0) != 0) return false;
        const int slot = node[2] - '0';
        if (slot < 1 || slot > 3) return false;
        *pose = QvPropPose{{static_cast<float>(slot) * 5.0f, 0, 97, 1}, {0, 0, 1, 0}, {0, 1, 0, 0}, 0};
        return true;
    }
    QvPropToy* findToy(const std::string& name) override {
        auto it = toys.find(name);
        return it == toys.end() ? nullptr : it->second.get();
    }
    Gate dropGate, endGate;
    std::map<std::string, std::unique_ptr<Toy>> toys;
};

// The race with its throw-backs seen.
class GateRace : public QvActivityRace {
public:
    using QvActivityRace::checkEarlyStarts;
    void throwBack(QvVehicle& v, float k) override { pushes.push_back({&v, k}); }
    struct Push {
        QvVehicle* vehicle;
        float k;
    };
    std::vector<Push> pushes;
};

constexpr const char* GatesFile = "[DropGate]\nSLTName = DropGate\nRotationAngleDegrees = 90\n"
                                  "RotationRateInSeconds = 0.5\n[EndGate]\nSLTName = EndGate\n";

struct Race {
    Race(GateScene* scene, const std::string& file, int riders = 3) {
        info.type = ActivitySupercross;
        info.name = "Stadium";
        info.useTerrainHeight = false;
        activity.scene = scene;
        activity.setup(&info, nullptr);
        engine::ParamFile f;
        f.loadText(file);
        activity.readParameters(f);
        activity.load();
        crew = std::make_unique<test::ModeRiders>(activity, riders);
        activity.settings.raceMode = QvActivitySettings::RaceCompetition;
        activity.applySettings();
        activity.enable();
        activity.start();
    }
    QvActivityInfo info;
    GateRace activity;
    std::unique_ptr<test::ModeRiders> crew;
};

TEST(DropGate, TheGridWaitsAtItsSlotsBehindTheClosedGateWhichFallsAtTheStartAndOpensAtTheEnd) {
    engine::VirtualNetwork bus(true);
    GateScene scene({});
    Race race(&scene, GatesFile);
    GateRace& a = race.activity;
    ASSERT_NE(a.dropGateRotator, nullptr);
    ASSERT_NE(a.startGate, nullptr);
    EXPECT_FLOAT_EQ(a.dropGateRotator->angle, 90.0f * 0.01745329f);
    // 4 ft past the gate, from 20 ft below it, as wide as the gate.
    EXPECT_FLOAT_EQ(a.startGate->position.z, 104.0f);
    EXPECT_FLOAT_EQ(a.startGate->position.y, -20.0f);
    EXPECT_FLOAT_EQ(a.startGate->width, 80.0f);
    a.onPrepared();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(race.crew->cars[static_cast<std::size_t>(i)]->worldPosition.x, 5.0f * (i + 1)) << i;
        EXPECT_FLOAT_EQ(race.crew->cars[static_cast<std::size_t>(i)]->worldPosition.z, 97.0f) << i;
    }
    EXPECT_FLOAT_EQ(scene.dropGate.turned, 0.0f) << "closed";
    EXPECT_FALSE(a.dropGateRotator->isActive());
    a.onCountdown();
    EXPECT_FLOAT_EQ(a.race().startDelay, QvActivityRace::DropGateCountdownSeconds);
    a.onRaceStarted(&a.race());
    EXPECT_TRUE(a.dropGateRotator->isActive());
    for (int t = 0; t < 30; ++t)
        a.dropGateRotator->tick(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(scene.dropGate.turned, a.dropGateRotator->angle) << "down, and no further";
    EXPECT_FALSE(a.dropGateRotator->isActive());
    a.reset();
    EXPECT_NEAR(scene.dropGate.turned, 0.0f, 1e-6f);
    a.onEnded();
    EXPECT_FLOAT_EQ(scene.dropGate.turned, a.dropGateRotator->angle) << "fully open";
}

TEST(DropGate, AGateWithoutASlotForEveryoneLeavesTheGridToTheTrack) {
    engine::VirtualNetwork bus(true);
    GateScene scene({});
    Race race(&scene, GatesFile, 4);
    race.activity.onPrepared();
    // Without a track path: one row behind the definition's start, nobody at the gate.
    for (const auto& car : race.crew->cars)
        EXPECT_LT(car->worldPosition.z, 0.0f);
}

TEST(DropGate, WithoutADropGateTheCountdownIsLongerAndARandomDelayOnlyLengthensTheDropGates) {
    engine::VirtualNetwork bus(true);
    GateScene scene({});
    {
        Race race(&scene, "[RaceStatus]\nRandomizeStartDelay = T\n");
        EXPECT_EQ(race.activity.dropGateRotator, nullptr);
        EXPECT_EQ(race.activity.startGate, nullptr);
        race.activity.onCountdown();
        EXPECT_FLOAT_EQ(race.activity.race().startDelay, QvActivityRace::CountdownSeconds);
    }
    engine::randomInt(0, 0);
    platform::seedRandom(11);
    float least = 100.0f, most = 0.0f;
    for (int i = 0; i < 20; ++i) {
        Race race(&scene, std::string(GatesFile) + "[RaceStatus]\nRandomizeStartDelay = T\n");
        race.activity.onCountdown();
        const float d = race.activity.race().startDelay;
        least = std::min(least, d);
        most = std::max(most, d);
    }
    EXPECT_GE(least, QvActivityRace::DropGateCountdownSeconds);
    EXPECT_LT(most, QvActivityRace::DropGateCountdownSeconds + QvActivityRace::RandomStartDelay);
    EXPECT_GT(most - least, 1.0f) << "a delay of its own each time";
}

TEST(DropGate, RacersThroughTheClosedGateAreEachThrownBackWithTheirOwnPushAndWait) {
    engine::VirtualNetwork bus(true);
    GateScene scene({});
    Race race(&scene, GatesFile);
    GateRace& a = race.activity;
    a.onPrepared();
    a.checkEarlyStarts(); // where each stands
    EXPECT_TRUE(a.pushes.empty());
    // Two roll through the gate in the same step, the third creeps up to it.
    race.crew->cars[0]->worldPosition.z = 106.0f;
    race.crew->cars[1]->worldPosition.z = 105.0f;
    race.crew->cars[2]->worldPosition.z = 103.5f;
    a.checkEarlyStarts();
    ASSERT_EQ(a.pushes.size(), 2u);
    EXPECT_EQ(a.pushes[0].vehicle, race.crew->cars[0].get());
    EXPECT_EQ(a.pushes[1].vehicle, race.crew->cars[1].get());
    for (const GateRace::Push& p : a.pushes) {
        EXPECT_LE(p.k, -QvActivityRace::EarlyStartPush);
        EXPECT_GE(p.k, -(QvActivityRace::EarlyStartPush + QvActivityRace::EarlyStartPushRange));
    }
    EXPECT_NE(a.pushes[0].k, a.pushes[1].k);
    // The harder the push, the shorter the wait: 1.2 s less the push's share, and up to 0.4 s.
    for (int i = 0; i < 2; ++i) {
        const float share = (-a.pushes[static_cast<std::size_t>(i)].k - QvActivityRace::EarlyStartPush) /
                            QvActivityRace::EarlyStartPushRange;
        const float extra = race.crew->racer(i)->timer - (1.2f - share);
        EXPECT_GE(extra, -1e-5f) << i;
        EXPECT_LT(extra, 0.4f) << i;
    }
    EXPECT_EQ(race.crew->racer(2)->timer, 0.0f);
    // Standing past the gate is no new crossing; once down, the gate throws nobody back.
    a.checkEarlyStarts();
    EXPECT_EQ(a.pushes.size(), 2u);
    race.crew->cars[2]->worldPosition.z = 104.5f;
    a.startGate->flags &= ~static_cast<std::uint32_t>(engine::GateClass::FlagEnabled);
    a.checkEarlyStarts();
    EXPECT_EQ(a.pushes.size(), 2u);
}

TEST(DropGate, TheEndGateIsTheFinishLineAndTheToysComeBackAtEachReset) {
    engine::VirtualNetwork bus(true);
    GateScene scene({"ZuvFinishGate", "Fireworks01", "Fireworks02", "Fireworks04"});
    Race race(&scene, GatesFile);
    GateRace& a = race.activity;
    ASSERT_NE(a.endGateGate, nullptr);
    EXPECT_FLOAT_EQ(a.endGateGate->position.z, 300.0f);
    EXPECT_FLOAT_EQ(a.endGateGate->position.y, -18.0f);
    EXPECT_FLOAT_EQ(a.endGateGate->width, 50.0f);
    EXPECT_FLOAT_EQ(a.endGateGate->height, 60.0f);
    EXPECT_EQ(a.finishGates.size(), 1u);
    EXPECT_EQ(a.fireworks.size(), 2u) << "to the first number missing";
    a.reset();
    a.reset();
    EXPECT_EQ(scene.toys["ZuvFinishGate"]->resets, 2);
    EXPECT_EQ(scene.toys["Fireworks02"]->resets, 2);
    EXPECT_EQ(scene.toys["Fireworks04"]->resets, 0);
    // A scene without them races without them.
    GateScene bare({});
    Race plain(&bare, "[DropGate]\nSLTName = Missing\n[EndGate]\nSLTName = Missing\n");
    EXPECT_EQ(plain.activity.dropGateRotator, nullptr);
    EXPECT_EQ(plain.activity.endGateGate, nullptr);
    EXPECT_TRUE(plain.activity.fireworks.empty());
    plain.activity.onPrepared();
    plain.activity.reset();
}

} // namespace
} // namespace game
