// A race on the valley in the content's buggy, driven by the arrow keys through the player and recorded
// by the player's recorder, raced again from the same start with the player's recorder playing the
// recording back: the buggy goes the same way to the last bit, from the recorder's own ring and from a
// recording exported and imported again. A race from the same seed runs the same whatever raced before
// it in the process.
#include "engine/core/actor.h"
#include "engine/core/math/math_random.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "engine/pc/xbox_control_interface.h"
#include "engine/race/player.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "engine/race/vcr.h"
#include "engine/render/particle_emitter.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/tests/key_events.h"
#include "game/shell/world/qv_player.h"
#include "game/shell/world/qv_world.h"
#include "game/vehicles/qv_vehicle_buggy.h"
#include "game/vehicles/qv_vehicle_car.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace game {
namespace {

constexpr float Step = 1.0f / 30.0f;
// The countdown, then a stretch of the valley at speed.
constexpr int RaceSteps = 30 * 30;

// What the player hands its receivers, offered to the player's recorder as channels: the buttons'
// values, the swing rates, the four axes and the port. A receiver after the vehicle: while the recorder
// plays, it hands the vehicle the recorded input over the step's own (the neutral input a race sends
// as it stops taking input stays as it is).
class InputTape : public engine::Actor {
public:
    static constexpr int Values = engine::Player::ControlCount + engine::Player::AxisCount;

    InputTape() : Actor("InputTape", 100) {}

    void applyControls(const engine::PlayerInput& input) override {
        if (playing) {
            if (input.controls == player->controls().data()) handOver();
            return;
        }
        for (int i = 0; i < engine::Player::ControlCount; ++i)
            taken[static_cast<std::size_t>(i)] = input.controls[i].value;
        for (int a = 0; a < engine::Player::AxisCount; ++a)
            taken[static_cast<std::size_t>(engine::Player::ControlCount + a)] = input.axis[a];
        port = input.port;
    }
    std::int32_t getRecordChannelCount() override { return Values + 1; }
    void getRecordChannels(engine::RecordChannelDescriptor* out) override {
        for (std::size_t i = 0; i < Values; ++i) {
            out[i].kind = 2;
            out[i].precision = 1024.0f;
            out[i].source = &taken[i];
            out[i].destination = &played[i];
            out[i].minimum = -64.0f;
            out[i].maximum = 64.0f;
        }
        out[Values] = {1, 0, 1.0f, &port, &playedPort, 0.0f, 3.0f};
    }

    // The step's input from the recording as it plays. With no interpolation the value at the play
    // time is that of the frame before the one playback has read ahead to.
    void handOver() {
        const engine::VCR& recorder = *playing;
        std::array<engine::ControlState, engine::Player::ControlCount> controls{};
        engine::PlayerInput input;
        for (int i = 0; i < engine::Player::ControlCount; ++i)
            controls[static_cast<std::size_t>(i)].value = recorder.channelFloat(i, true);
        for (int a = 0; a < engine::Player::AxisCount; ++a)
            input.axis[a] = recorder.channelFloat(engine::Player::ControlCount + a, true);
        input.port = recorder.channelInt(Values, true);
        input.controls = controls.data();
        vehicle->applyControls(input);
    }

    const engine::Player* player = nullptr;
    engine::Actor* vehicle = nullptr;
    // The recorder playing back, or none while the keys drive.
    const engine::VCR* playing = nullptr;

    std::array<float, Values> taken{}, played{};
    std::int32_t port = 0, playedPort = 0;
};

// The buggy's pose and motion as raw bits: position, the model's matrix, world and body velocity.
using VehicleBits = std::array<std::uint32_t, 4 + 16 + 4 + 4>;

VehicleBits bitsOf(const QvVehicle& v) {
    VehicleBits out{};
    std::uint8_t* at = reinterpret_cast<std::uint8_t*>(out.data());
    for (const auto& [from, bytes] : {std::pair<const void*, std::size_t>{&v.worldPosition, 16},
                                      {&v.modelMatrix, 64},
                                      {&v.groundVelocity, 16},
                                      {&v.localVelocity, 16}}) {
        std::memcpy(at, from, bytes);
        at += bytes;
    }
    return out;
}

class RaceReplay : public ::testing::Test {
protected:
    enum class Mode { Record, Play, Computer };

    void SetUp() override {
        engine::buildMathTables();
        // The generators' one-time seeding and tables, done before any race draws from them.
        (void)engine::randomInt(0, 0);
        engine::fillParticleRandomTable();
        for (const char* archive : {"Common.pak", "Valley.pak"})
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0) << archive;
        if (!test::setUpDrivingKeys(controls)) GTEST_SKIP() << "no input layer";
    }

    // One race from the grid: driven by the keys and recorded, played back from recording, or driven
    // by the player's computer driver.
    // The buggies' states after every step.
    // Double buffered, the recorder records into one ring and plays from the other, and the export is
    // of the ring it plays from.
    std::vector<VehicleBits> race(Mode mode, bool doubleBuffered, std::vector<std::uint8_t>& recording) {
        std::vector<VehicleBits> states;
        platform::seedRandom(3);
        engine::GameObject root(true);
        auto* world = new QvWorld();
        world->controls = &controls;
        RaceSetup setup;
        // The computer drives a full grid.
        setup.opponents = mode == Mode::Computer ? 5 : 0;
        setup.laps = 1;
        setup.computerDrivesPlayer = mode == Mode::Computer;
        std::string error;
        EXPECT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, error)) << error;
        QvPlayer& player = *world->player();
        QvVehicle& car = *world->playerVehicle();
        EXPECT_NE(dynamic_cast<QvVehicleBuggy*>(&car), nullptr) << "the race's own buggy";
        InputTape tape;
        tape.player = &player;
        tape.vehicle = &car;
        player.addListener(&tape);
        player.addInputReceiver(&tape);
        engine::VCR& recorder = *player.createRecorder(RecordingBytes, doubleBuffered, nullptr);
        EXPECT_EQ(recorder.channelCount(), static_cast<std::uint32_t>(InputTape::Values + 1));
        recorder.frameInterval = 0.0f;
        if (mode == Mode::Record) {
            recorder.setRecording(true);
        } else if (mode == Mode::Play) {
            EXPECT_EQ(
                recorder.importRecording(recording.data(), static_cast<std::uint32_t>(recording.size())), 1);
            recorder.startPlayback(nullptr, false);
            EXPECT_TRUE(recorder.isPlaying());
            tape.playing = &recorder;
        }
        engine::TrackType& path = *world->activity()->race().secondTrack;
        {
            test::Keyboard keys;
            for (int step = 0; step < RaceSteps; ++step) {
                // Played back or driven by the computer, no key is held.
                if (mode == Mode::Record) test::holdKeysAlongPath(keys, car, path);
                controls.pollConnections();
                controls.update(Step, 0);
                root.tick(Step);
                for (const QvVehicle* v : world->vehicles())
                    states.push_back(bitsOf(*v));
            }
        }
        travelled = car.racer()->distanceTravelled;
        if (mode == Mode::Record) {
            recorder.setRecording(false);
            recorder.finishRecording();
            EXPECT_GT(recorder.freeBytes(), 0) << "the ring wrapped";
            recording.assign(recorder.bufferBytes() + 1, 0);
            recording.resize(recorder.exportRecording(
                recording.data(), static_cast<std::uint32_t>(recording.size()), !doubleBuffered));
            EXPECT_FALSE(recording.empty());
        }
        player.removeInputReceiver(&tape);
        player.removeListener(&tape);
        world->detach();
        world->release();
        return states;
    }

    static constexpr std::uint32_t RecordingBytes = 200000;
    float travelled = 0;
    engine::test::FileSystemFixture files;
    pc::XboxControlInterface controls{nullptr};
    engine::VirtualNetwork bus{true};
};

TEST_F(RaceReplay, TheRecordedInputDrivesTheBuggyTheSameWayToTheBit) {
    for (const bool doubleBuffered : {false, true}) {
        SCOPED_TRACE(doubleBuffered ? "played from the second ring" : "played from the one ring");
        std::vector<std::uint8_t> recording;
        const std::vector<VehicleBits> driven = race(Mode::Record, doubleBuffered, recording);
        ASSERT_EQ(driven.size(), static_cast<std::size_t>(RaceSteps));
        ASSERT_FALSE(recording.empty());
        EXPECT_EQ(recording[0],
                  doubleBuffered ? engine::recording::TagPlayRing : engine::recording::TagRecordRing);
        // It went somewhere: the comparison is of a race, not of a car on the grid.
        EXPECT_GT(travelled, 300.0f);
        const std::vector<VehicleBits> replayed = race(Mode::Play, doubleBuffered, recording);
        ASSERT_EQ(replayed.size(), driven.size());
        EXPECT_GT(travelled, 300.0f);
        for (std::size_t i = 0; i < driven.size(); ++i)
            ASSERT_EQ(replayed[i], driven[i]) << "step " << i;
    }
}

// The first race in a process leaves nothing behind that changes the next one from the same seed (the
// engines' noise tables were drawn from the generator by the first race to need them, halfway through
// it, and never again). Each test runs in a process of its own, this one's first race its first.
TEST_F(RaceReplay, TheSameRaceRunsTheSameTwiceInOneProcess) {
    std::vector<std::uint8_t> none;
    const std::vector<VehicleBits> first = race(Mode::Computer, false, none);
    EXPECT_GT(travelled, 300.0f);
    const std::vector<VehicleBits> second = race(Mode::Computer, false, none);
    ASSERT_EQ(second.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(second[i], first[i]) << "step " << i / 6 << ", vehicle " << i % 6;
}

} // namespace
} // namespace game
