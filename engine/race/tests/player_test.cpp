#include "engine/race/player.h"

#include "engine/core/activity.h"
#include "engine/core/actor.h"
#include "engine/core/bit_field_registry.h"
#include "engine/core/player_manager.h"
#include "engine/core/tests/test_actors.h"
#include "engine/race/tests/fake_pads.h"
#include "engine/race/tests/recorder_test_support.h"
#include "engine/race/vcr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using engine::Actor;
using engine::ControlState;
using engine::Player;
using race_testing::FakeControls;
using race_testing::FakePad;
using race_testing::InputLog;
using race_testing::setControlValue;
using testing_actors::TestActor;

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::actorRegistry().clear();
        engine::interfaceRegistry().clear();
        player.setControlInterface(&controls);
    }
    std::uint32_t bitOf(const char* name) { return engine::interfaceRegistry().getBit(name, true); }
    // One sample of the four axes at these values (as the device left them).
    void sampleAt(float seconds, std::array<float, 4> values, std::int32_t phase = 1) {
        for (int a = 0; a < 4; ++a)
            setControlValue(player.primaryControl(a), values[static_cast<std::size_t>(a)]);
        Player::sampleAnalogAxes(phase, seconds, &player);
    }

    FakeControls controls; // outlives the player, as the game's does
    Player player;
};

TEST_F(PlayerTest, ReceiversAreOrderedByPriorityThenArrival) {
    TestActor first("Camera", {}, 10), low("Rider", {}, 5), second("Vehicle", {}, 10);
    EXPECT_EQ(player.addInputReceiver(&first), 1);
    EXPECT_EQ(player.addInputReceiver(&low), 1);
    EXPECT_EQ(player.addInputReceiver(&second), 1);
    EXPECT_EQ(player.addInputReceiver(&first), 0);
    EXPECT_EQ(player.addInputReceiver(&low), 0);
    EXPECT_EQ(player.inputReceivers(), (std::vector<Actor*>{&low, &first, &second}));
    EXPECT_EQ(first.player, &player);
    EXPECT_EQ(player.getFirstInputReceiver(), &low);
    EXPECT_EQ(player.findInputReceiver(second.kindBit), &second);
    EXPECT_EQ(player.findInputReceiver(0x80000000u), nullptr);
}

TEST_F(PlayerTest, RemovedReceiverIsUnwired) {
    TestActor camera("Camera", {}, 10), vehicle("Vehicle", {"CameraInterface"}, 0);
    camera.want("CameraInterface");
    player.addInputReceiver(&vehicle);
    player.addInputReceiver(&camera);
    player.connectReceivers();
    ASSERT_EQ(vehicle.subscriptionCount(), 1u);

    player.removeInputReceiver(&vehicle);
    player.removeInputReceiver(nullptr);
    EXPECT_EQ(player.inputReceivers(), (std::vector<Actor*>{&camera}));
    EXPECT_EQ(vehicle.player, nullptr);
    EXPECT_EQ(vehicle.subscriptionCount(), 0u);
    EXPECT_EQ(camera.unbound, (std::vector<std::uint32_t>{bitOf("CameraInterface")}));
}

TEST_F(PlayerTest, ConnectingBindsEveryOfferInTurn) {
    TestActor behaviour("Camera", {}, 10), vehicle("Vehicle", {"CameraInterface"}, 0),
        rider("Rider", {"CameraInterface"}, 2);
    behaviour.want("CameraInterface");
    for (Actor* a :
         {static_cast<Actor*>(&behaviour), static_cast<Actor*>(&vehicle), static_cast<Actor*>(&rider)})
        player.addInputReceiver(a);
    player.connectReceivers();
    const std::uint32_t bit = bitOf("CameraInterface");
    ASSERT_EQ(behaviour.bound.size(), 2u);
    EXPECT_EQ(behaviour.bound[0].second, vehicle.queryInterface(bit));
    EXPECT_EQ(behaviour.bound[1].second, rider.queryInterface(bit)) << "the last offer is the one kept";
    EXPECT_EQ(player.queryReceiverInterface(bit), vehicle.queryInterface(bit));
}

TEST_F(PlayerTest, ResetRebuildsReceiversFromListeners) {
    TestActor vehicle("Vehicle", {}, 1), rider("Rider", {}, 0), stray("Camera", {}, 0);
    player.addListener(&vehicle);
    player.addListener(&rider);
    player.addListener(&vehicle);
    player.addInputReceiver(&stray);
    EXPECT_EQ(player.findListener(rider.kindBit), &rider);

    engine::PlayerManager* manager = new engine::PlayerManager(true);
    Player* managed = new Player(true);
    managed->addListener(&vehicle);
    manager->addPlayer(managed, 0);
    manager->rebindAllInputs();
    EXPECT_EQ(managed->inputReceivers(), (std::vector<Actor*>{&vehicle}));
    manager->release();

    player.resetInputReceivers();
    EXPECT_EQ(player.inputReceivers(), (std::vector<Actor*>{&rider, &vehicle}));
    EXPECT_EQ(stray.player, nullptr);

    player.setReceiversEnabled(nullptr, 0);
    EXPECT_EQ(rider.enabled, 0);
    EXPECT_EQ(vehicle.enabled, 0);
    player.setReceiversEnabled(&rider, 1);
    EXPECT_EQ(rider.enabled, 1);
}

TEST_F(PlayerTest, DestroyedActorLeavesBothLists) {
    TestActor kept("Rider");
    {
        TestActor gone("Vehicle");
        player.addListener(&gone);
        player.addInputReceiver(&gone);
        player.addInputReceiver(&kept);
    }
    EXPECT_EQ(player.inputReceivers(), (std::vector<Actor*>{&kept}));
    EXPECT_TRUE(player.listeners().empty());
}

TEST_F(PlayerTest, DestroyedPlayerIsForgottenByItsActors) {
    TestActor vehicle("Vehicle");
    {
        Player shortLived;
        shortLived.addInputReceiver(&vehicle);
        EXPECT_EQ(vehicle.player, &shortLived);
    }
    EXPECT_EQ(vehicle.player, nullptr);
}

TEST_F(PlayerTest, BindingRegistersTheAnalogControlsOnThePortsTwoDevices) {
    FakePad& pad = controls.plug(2);
    FakePad& second = controls.plugSecondary(2);
    player.setup(1, 0.3f, 2, 0);
    EXPECT_EQ(player.inputEnabled(), 1);
    ASSERT_EQ(player.primaryDevice(), &pad);
    ASSERT_EQ(player.secondaryDevice(), &second);
    const std::int32_t kinds[4] = {0, 1, 2, 5};
    for (int a = 0; a < 4; ++a) {
        SCOPED_TRACE(a);
        const pc::InputControl* control = player.primaryControl(a);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->kind, kinds[a]);
        EXPECT_EQ(control->device, &pad);
        EXPECT_EQ(control->min, -1.0f);
        EXPECT_EQ(control->max, 1.0f);
        EXPECT_FLOAT_EQ(control->deadZoneHigh, 0.3f);
        EXPECT_GT(control->id, 0);
    }
    EXPECT_NE(player.primaryControl(0)->id, player.primaryControl(1)->id);
    ASSERT_NE(player.secondaryControl(1), nullptr);
    EXPECT_EQ(player.secondaryControl(1)->kind, 1);
    EXPECT_EQ(player.secondaryControl(1)->device, &second);

    pad.stick(0, 1.0f);
    pad.stick(1, 0.2f); // inside the dead zone
    EXPECT_EQ(player.primaryControl(0)->value, 1.0f);
    EXPECT_EQ(player.primaryControl(1)->value, 0.0f);

    // Binding again keeps the controls and their first dead zone.
    const pc::InputControl* first = player.primaryControl(0);
    player.bindController(0.1f, 2);
    EXPECT_EQ(player.primaryControl(0), first);
    EXPECT_FLOAT_EQ(first->deadZoneHigh, 0.3f);

    // Another port's pad takes them over: the old pad no longer steers this player.
    FakePad& other = controls.plug(1);
    player.bindController(0.3f, 1);
    EXPECT_EQ(player.primaryDevice(), &other);
    EXPECT_EQ(player.secondaryDevice(), nullptr);
    EXPECT_EQ(first->device, &other);
    pad.stick(0, -1.0f);
    EXPECT_EQ(first->value, 1.0f);
    other.stick(0, -1.0f);
    EXPECT_EQ(first->value, -1.0f);

    player.bindController(0.3f, -1);
    EXPECT_EQ(player.primaryDevice(), &other) << "a negative port does nothing";
}

TEST_F(PlayerTest, TheTypeDecidesWhetherInputFlows) {
    controls.plug(0);
    struct Case {
        std::int32_t type, port, before, after;
    };
    const Case cases[] = {
        {1, 0, 0, 1}, {0, 0, 0, 1}, {2, 0, 0, 0}, {2, -1, 1, 0}, {3, -1, 1, 1}, {3, 0, 1, 1}, {4, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " port " << c.port);
        Player p;
        p.setControlInterface(&controls);
        p.setInputEnabled(c.before);
        p.setType(c.type, 0.3f, c.port);
        EXPECT_EQ(p.inputEnabled(), c.after);
        EXPECT_EQ(p.playerType(), c.type);
    }
    Player set;
    set.setControlInterface(&controls);
    set.setInputEnabled(1);
    EXPECT_EQ(set.setup(2, 0.3f, -1, 3), &set);
    EXPECT_EQ(set.inputEnabled(), 1) << "setup has no rule for type 2 without a port";
    EXPECT_EQ(set.cameraSlotCount(), 3);
}

TEST_F(PlayerTest, TheSamplerKeepsTwoSamplesAStepOfTheAxesItIsAskedFor) {
    FakePad& pad = controls.plug(1);
    player.setup(1, 0.0f, 1, 0);
    player.sampleAxisFlags = {1, 1, 0, 1};
    for (int step = 0; step < 20; ++step) {
        sampleAt(1.0f + static_cast<float>(step), {0.25f, -0.5f, 0.75f, 1.0f}, 1);
        sampleAt(1.5f + static_cast<float>(step), {0.25f, -0.5f, 0.75f, 1.0f}, 2);
    }
    EXPECT_EQ(player.ringIndex(), 40 % 32) << "the ring spans 16 steps";
    const int newest = (player.ringIndex() + 31) % 32;
    EXPECT_EQ(player.sampleTime(newest), 20.5f);
    EXPECT_EQ(player.sampleAxis(newest, 0), 0.25f);
    EXPECT_EQ(player.sampleAxis(newest, 1), -0.5f);
    EXPECT_EQ(player.sampleAxis(newest, 2), 0.0f) << "not asked for";
    EXPECT_EQ(player.sampleAxis(newest, 3), 1.0f);

    // The buttons bound to steering and leaning push the first two axes all the way.
    pc::ActionMap& map = *controls.actionMap();
    map.setBinding(Player::ActionSteerLeft, 12, 1, engine::InputKindController, -1);
    map.setBinding(Player::ActionSteerRight, 13, 1, engine::InputKindController, -1);
    map.setBinding(Player::ActionLeanBack, 14, 1, engine::InputKindController, -1);
    map.setBinding(Player::ActionSteerLeft, 15, 0, engine::InputKindController, -1); // another port's
    struct Case {
        std::vector<int> held;
        float axis0, axis1;
    };
    const Case cases[] = {
        {{}, 0.25f, -0.5f},       {{12}, -1.0f, -0.5f}, {{13}, 1.0f, -0.5f},
        {{12, 13}, -1.0f, -0.5f}, {{14}, 0.25f, 1.0f},  {{15}, 0.25f, -0.5f},
    };
    for (const Case& c : cases) {
        for (int b : c.held)
            pad.press(b);
        sampleAt(30.0f, {0.25f, -0.5f, 0.75f, 1.0f});
        for (int b : c.held)
            pad.release(b);
        const int at = (player.ringIndex() + 31) % 32;
        EXPECT_EQ(player.sampleAxis(at, 0), c.axis0);
        EXPECT_EQ(player.sampleAxis(at, 1), c.axis1);
    }

    // One phase only; a pad without its joystick gives nothing.
    player.samplePhase = 2;
    const int before = player.ringIndex();
    sampleAt(40.0f, {1, 1, 1, 1}, 1);
    EXPECT_EQ(player.ringIndex(), before);
    pad.plugged = false;
    sampleAt(41.0f, {1, 1, 1, 1}, 2);
    EXPECT_EQ(player.sampleAxis(before, 0), 0.0f);
    EXPECT_EQ(player.sampleTime(before), 41.0f);
}

TEST_F(PlayerTest, TheSamplerRunsAsTheGamesTimeCallbackWhileThePlayerLives) {
    recorder_testing::TestGame game;
    controls.plug(0);
    {
        Player local;
        local.setControlInterface(&controls);
        local.setup(1, 0.3f, 0, 0);
        EXPECT_TRUE(local.timeCallbackRegistered());
        local.bindController(0.3f, 0); // registered once
        game.now = 2500;
        game.runTimeCallbacks(engine::PhaseBeforeStep);
        game.runTimeCallbacks(engine::PhaseAfterStep);
        EXPECT_EQ(local.ringIndex(), 2);
        EXPECT_EQ(local.sampleTime(1), 2.5f);
    }
    game.runTimeCallbacks(engine::PhaseBeforeStep); // the player took its callback away
}

struct SwingCase {
    const char* name;
    std::vector<std::pair<float, float>> samples; // time, value
    float rate;
};

class PlayerSwing : public PlayerTest, public ::testing::WithParamInterface<SwingCase> {};

TEST_P(PlayerSwing, TheFastestOppositeSwingOfTheRingIsTheRate) {
    controls.plug(0);
    player.setup(1, 0.0f, 0, 0);
    player.sampleAxisFlags = {1, 1, 1, 1};
    for (const auto& [time, value] : GetParam().samples)
        sampleAt(time, {value, 0, 0, -value});
    player.tick(1.0f / 30.0f);
    EXPECT_NEAR(player.swingRate(0), GetParam().rate, 1e-3f);
    EXPECT_NEAR(player.swingRate(3), -GetParam().rate, 1e-3f) << "each axis has its own";
    EXPECT_EQ(player.swingRate(1), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Swings, PlayerSwing,
    ::testing::Values(
        SwingCase{"none", {}, 0.0f},
        // The third sample starts a swing of its own; paired with the second it would be -40.
        SwingCase{"one swing of three", {{1.0f, -1.0f}, {1.1f, 1.0f}, {1.15f, -1.0f}}, 20.0f},
        SwingCase{"0.8 is not beyond", {{1.0f, -0.8f}, {1.1f, 1.0f}}, 0.0f},
        SwingCase{"0.81 is", {{1.0f, -0.81f}, {1.1f, 1.0f}}, 18.1f},
        SwingCase{"the start moves along one side", {{1.0f, -1.0f}, {1.05f, -0.9f}, {1.1f, 1.0f}}, 38.0f},
        SwingCase{"the sign stays",
                  {{1.0f, 1.0f}, {1.1f, -1.0f}, {1.2f, -1.0f}, {1.25f, 0.5f}, {1.2f + 2.0f / 15.0f, 1.0f}},
                  -20.0f},
        SwingCase{"an instant is no swing", {{1.0f, -1.0f}, {1.0f, 1.0f}}, 0.0f},
        SwingCase{"older than the ring",
                  [] {
                      std::vector<std::pair<float, float>> s = {{1.0f, -1.0f}, {1.01f, 1.0f}};
                      for (int n = 0; n < 31; ++n)
                          s.push_back({2.0f + static_cast<float>(n), 0.0f});
                      return s;
                  }(),
                  0.0f}),
    [](const ::testing::TestParamInfo<SwingCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(PlayerTest, AStepHandsEveryEnabledReceiverTheSameInputInPriorityOrder) {
    FakePad& pad = controls.plug(2);
    FakePad& second = controls.plugSecondary(2);
    player.setup(1, 0.0f, 2, 0);
    std::vector<InputLog*> order;
    InputLog camera("Camera", 10, &order), rider("Rider", 5, &order), vehicle("Vehicle", 10, &order),
        off("Off", 0, &order);
    for (InputLog* a : {&camera, &rider, &vehicle, &off})
        player.addInputReceiver(a);
    player.setReceiversEnabled(&off, 0);

    pad.press(4);
    second.press(4, 0.5f);
    second.press(5, 0.75f);
    pad.stick(0, 0.5f);
    second.stick(0, 0.5f); // as far as the primary: it does not take over
    pad.stick(1, 0.25f);
    second.stick(1, -0.5f);
    pad.stick(2, -0.5f);
    pad.stick(5, 1.0f);
    player.tick(1.0f / 30.0f);

    EXPECT_EQ(order, (std::vector<InputLog*>{&rider, &camera, &vehicle}));
    ASSERT_EQ(vehicle.inputs.size(), 1u);
    const InputLog::Seen& seen = vehicle.inputs[0];
    EXPECT_EQ(seen.port, 2);
    EXPECT_EQ(seen.controlsAt, player.controls().data());
    EXPECT_EQ(seen.controls[4].value, 1.0f) << "held on both: the primary's";
    EXPECT_EQ(seen.controls[4].heldMs, 40);
    EXPECT_EQ(seen.controls[5].value, 0.75f) << "the secondary's where the primary reads 0";
    EXPECT_EQ(seen.axis, (std::array<float, 4>{0.5f, -0.5f, -0.5f, 1.0f}));
    EXPECT_FALSE(player.axis0FromSecondary());
    EXPECT_TRUE(player.axis1FromSecondary());
    EXPECT_EQ(rider.inputs[0].axis, seen.axis);

    player.setInputEnabled(0);
    player.tick(1.0f / 30.0f);
    EXPECT_EQ(order.size(), 3u) << "input switched off";
}

// Drops another receiver while it takes its input.
class Dropper : public InputLog {
public:
    Dropper(Player& player, Actor* victim) : InputLog("Dropper", 0), player_(player), victim_(victim) {}
    void applyControls(const engine::PlayerInput& input) override {
        InputLog::applyControls(input);
        if (inputs.size() > 1) return;
        player_.removeInputReceiver(victim_);
        player_.sendNeutralInput(nullptr);
    }

private:
    Player& player_;
    Actor* victim_;
};

TEST_F(PlayerTest, AReceiverDroppedDuringTheStepGetsNothing) {
    controls.plug(0);
    player.setup(1, 0.0f, 0, 0);
    InputLog victim("Victim", 5);
    Dropper dropper(player, &victim);
    player.addInputReceiver(&victim);
    player.addInputReceiver(&dropper);
    player.tick(1.0f / 30.0f);
    EXPECT_TRUE(victim.inputs.empty());
    EXPECT_EQ(dropper.inputs.size(), 2u) << "its step input, then the neutral input it asked for";
}

TEST_F(PlayerTest, NeutralInputIsZeroAndGoesToTheEnabledReceivers) {
    FakePad& pad = controls.plug(3);
    player.setup(1, 0.0f, 3, 0);
    InputLog a("Vehicle", 0), b("Rider", 1), c("Camera", 10);
    for (InputLog* r : {&a, &b, &c})
        player.addInputReceiver(r);
    pad.press(0);
    pad.stick(0, 1.0f);
    player.tick(1.0f / 30.0f);
    player.setReceiversEnabled(&c, 0);
    player.sendNeutralInput(nullptr);
    ASSERT_EQ(a.inputs.size(), 2u);
    ASSERT_EQ(b.inputs.size(), 2u);
    EXPECT_EQ(c.inputs.size(), 1u);
    const InputLog::Seen& neutral = a.inputs[1];
    EXPECT_EQ(neutral.port, 3);
    for (const ControlState& state : neutral.controls)
        EXPECT_EQ(state.state + state.value + static_cast<float>(state.heldMs), 0.0f);
    EXPECT_EQ(neutral.axis, (std::array<float, 4>{}));

    player.sendNeutralInput(&b);
    EXPECT_EQ(b.inputs.size(), 3u);
    EXPECT_EQ(a.inputs.size(), 2u);
    player.sendNeutralInput(&c);
    EXPECT_EQ(c.inputs.size(), 1u) << "disabled";
    player.setInputEnabled(0);
    player.sendNeutralInput(nullptr);
    EXPECT_EQ(a.inputs.size(), 2u);
}

TEST_F(PlayerTest, APadUnpluggedMidRaceGivesNeutralInput) {
    FakePad& pad = controls.plug(0);
    player.setup(1, 0.0f, 0, 0);
    player.sampleAxisFlags = {1, 1, 0, 0};
    InputLog vehicle("Vehicle", 0);
    player.addInputReceiver(&vehicle);
    pad.press(6, 0.9f);
    pad.stick(0, -1.0f);
    for (int n = 0; n < 4; ++n) {
        pad.stick(0, n % 2 ? 1.0f : -1.0f);
        Player::sampleAnalogAxes(1, 1.0f + 0.1f * static_cast<float>(n), &player);
        player.tick(1.0f / 30.0f);
    }
    ASSERT_EQ(vehicle.inputs.back().controls[6].value, 0.9f);
    ASSERT_NE(vehicle.inputs.back().controls[Player::ButtonCount].value, 0.0f);

    pad.plugged = false; // the device keeps its last state, as a pad does
    player.tick(1.0f / 30.0f);
    const InputLog::Seen& after = vehicle.inputs.back();
    for (const ControlState& state : after.controls)
        EXPECT_EQ(state.state + state.value, 0.0f);
    EXPECT_EQ(after.axis, (std::array<float, 4>{}));
}

TEST_F(PlayerTest, WithoutDevicesNoInputIsBuilt) {
    player.setup(1, 0.3f, 1, 0); // nothing plugged in port 1
    EXPECT_EQ(player.primaryDevice(), nullptr);
    EXPECT_FALSE(player.timeCallbackRegistered());
    InputLog vehicle("Vehicle", 0);
    player.addInputReceiver(&vehicle);
    player.tick(1.0f / 30.0f);
    EXPECT_TRUE(vehicle.inputs.empty());
}

TEST_F(PlayerTest, DevicesGoneBeforeThePlayerLeaveItsControlsUnregistered) {
    controls.plug(0);
    player.setup(1, 0.3f, 0, 0);
    const pc::InputControl* control = player.primaryControl(0);
    controls.unplugAll();
    EXPECT_EQ(control->device, nullptr);
}

class FakeCameraController : public engine::PlayerCameraController {
public:
    Actor* currentBehaviorActor() override { return behaviour; }
    Actor* behaviour = nullptr;
};

TEST_F(PlayerTest, ClearingACameraSlotDropsItsBehaviourFromTheReceivers) {
    player.setup(1, 0.3f, -1, 2);
    TestActor chase("CameraBehavior", {}, 10), vehicle("Vehicle");
    FakeCameraController main, split, idle;
    main.behaviour = &chase;
    player.addInputReceiver(&vehicle);
    player.addInputReceiver(&chase);
    player.setCameraController(&main, -1);
    player.setCameraController(&split, 1);
    player.setCameraController(&idle, 2); // no such slot
    EXPECT_EQ(player.getCameraController(-1), &main);
    EXPECT_EQ(player.getCameraController(1), &split);
    EXPECT_EQ(player.getCameraController(2), nullptr);
    EXPECT_EQ(player.getCameraController(0), nullptr);

    player.clearCameraController(-1);
    EXPECT_EQ(player.getCameraController(-1), nullptr);
    EXPECT_EQ(player.inputReceivers(), (std::vector<Actor*>{&vehicle}));
    EXPECT_EQ(chase.player, nullptr);
    // A controller without a behaviour leaves its slot too: it has gone to another player.
    player.clearCameraController(1);
    EXPECT_EQ(player.getCameraController(1), nullptr);
    player.clearCameraController(5);
    EXPECT_EQ(player.inputReceivers(), (std::vector<Actor*>{&vehicle}));
}

// Offers a value of every kind the recorder binding knows, and one it does not.
class Recordable : public TestActor {
public:
    Recordable() : TestActor("Vehicle") {}
    std::int32_t getRecordChannelCount() override { return 6; }
    void getRecordChannels(engine::RecordChannelDescriptor* out) override {
        out[0] = {0, 0, 1.0f, &gear, nullptr, 0, 0};
        out[1] = {1, 1, 1.0f, &lap, nullptr, -1.9f, 99.9f};
        out[2] = {2, 2, 100.0f, &speed, &speedOut, 0, 200};
        out[3] = {3, 3, 10.0f, position, positionOut, -1000, 1000};
        out[4] = {4, 1, 1000.0f, rotation, nullptr, -1, 1};
        out[5] = {7, 0, 1.0f, &gear, nullptr, 0, 0};
    }
    std::uint8_t gear = 3;
    std::int32_t lap = 2;
    float speed = 55.5f, speedOut = 0;
    float position[3] = {1, 2, 3}, positionOut[3] = {};
    float rotation[4] = {0, 0, 0, 1};
};

TEST_F(PlayerTest, TheRecorderBindsEveryValueTheListenersOffer) {
    Recordable vehicle;
    TestActor rider("Rider");
    player.addListener(&rider);
    player.addListener(&vehicle);
    engine::VCR* recorder = player.createRecorder(4096, false, nullptr);
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(player.recorder(), recorder);
    EXPECT_EQ(recorder->parent(), &player);
    EXPECT_EQ(recorder->eventMask(), engine::EventTick);
    ASSERT_EQ(recorder->channelCount(), 10u);
    EXPECT_EQ(recorder->capacity(), 10u);
    using engine::RecordChannelType;
    const RecordChannelType types[10] = {RecordChannelType::Byte,  RecordChannelType::Integer,
                                         RecordChannelType::Float, RecordChannelType::Float,
                                         RecordChannelType::Float, RecordChannelType::Float,
                                         RecordChannelType::Float, RecordChannelType::Float,
                                         RecordChannelType::Float, RecordChannelType::Float};
    const std::int32_t codes[10] = {4, 1, 2, 0, 0, 0, 3, 3, 3, 3};
    for (std::int32_t c = 0; c < 10; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(recorder->channelType(c), types[c]);
        EXPECT_EQ(recorder->channelInterpolation(c), codes[c]);
    }

    recorder->setRecording(true);
    player.tick(0.1f); // no devices: only the children tick
    recorder->setRecording(false);
    recorder->finishRecording();
    vehicle.gear = 0;
    vehicle.lap = 0;
    vehicle.rotation[3] = 0;
    recorder->startPlayback(nullptr, false);
    EXPECT_EQ(vehicle.gear, 3);
    EXPECT_EQ(vehicle.lap, 2);
    EXPECT_EQ(vehicle.speedOut, 55.5f);
    EXPECT_EQ(vehicle.positionOut[1], 2.0f);
    EXPECT_EQ(vehicle.positionOut[2], 3.0f);
    EXPECT_EQ(vehicle.rotation[3], 1.0f);

    // A recorder handed in is set up but not kept.
    engine::VCR given;
    EXPECT_EQ(player.createRecorder(4096, true, &given), &given);
    EXPECT_EQ(player.recorder(), recorder);
    EXPECT_EQ(given.channelCount(), 10u);
    EXPECT_TRUE(given.isDoubleBuffered());
    player.bindRecorder(4096, nullptr, false);
}

} // namespace
