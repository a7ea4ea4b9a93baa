// A race driven through the player's input and recorded, then played back: a stand-in
// vehicle (steered, throttled and braked by what the player hands it) sends its state as
// one packet a step, and the replay must give back the very same states.
#include "engine/core/game.h"
#include "engine/race/network_module_packet_recorder.h"
#include "engine/race/player.h"
#include "engine/race/tests/fake_pads.h"
#include "engine/race/vcr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using engine::Player;
using race_testing::FakeControls;
using race_testing::FakePad;

constexpr float Step = 1.0f / 30.0f;
constexpr int ThrottleButton = 7, BrakeButton = 6;

struct VehicleState {
    float position[3] = {};
    float heading = 0;
    float speed = 0;
    float yawRate = 0;
    std::int32_t gear = 1;
    std::uint8_t flags = 0;
    std::uint8_t unused[3] = {};
    bool operator==(const VehicleState& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};
static_assert(sizeof(VehicleState) == 32);

std::ostream& operator<<(std::ostream& out, const VehicleState& s) {
    return out << "{" << s.position[0] << ", " << s.position[1] << ", " << s.position[2] << " h " << s.heading
               << " v " << s.speed << " gear " << s.gear << "}";
}

// Drives on the player's input alone; offers its state to a recorder.
class FakeVehicle : public engine::Actor {
public:
    FakeVehicle() : Actor("Vehicle", 0) {}
    void applyControls(const engine::PlayerInput& input) override {
        throttle_ = input.controls[ThrottleButton].value;
        brake_ = input.controls[BrakeButton].value;
        steer_ = input.axis[0];
        swing_ = input.controls[Player::ButtonCount].value;
    }
    void step(float dt) {
        VehicleState& s = state;
        s.speed = std::max(0.0f, s.speed + (throttle_ * 30.0f - brake_ * 45.0f - s.speed * 0.5f) * dt);
        s.yawRate = steer_ * 0.8f + swing_ * 0.01f;
        s.heading += s.yawRate * dt;
        s.position[0] += std::sin(s.heading) * s.speed * dt;
        s.position[2] += std::cos(s.heading) * s.speed * dt;
        s.position[1] = 3.0f * std::sin(s.position[0] * 0.02f) * std::cos(s.position[2] * 0.03f);
        s.gear = 1 + static_cast<std::int32_t>(s.speed / 25.0f);
        s.flags = static_cast<std::uint8_t>((brake_ > 0 ? 1 : 0) | (swing_ != 0 ? 2 : 0));
    }
    std::int32_t getRecordChannelCount() override { return 5; }
    void getRecordChannels(engine::RecordChannelDescriptor* out) override {
        out[0] = {3, 1, 10.0f, state.position, nullptr, -1e4f, 1e4f};
        out[1] = {2, 1, 1000.0f, &state.heading, nullptr, -100, 100};
        out[2] = {2, 1, 100.0f, &state.speed, nullptr, 0, 200};
        out[3] = {1, 0, 1.0f, &state.gear, nullptr, 1, 9};
        out[4] = {0, 0, 1.0f, &state.flags, nullptr, 0, 0};
    }
    VehicleState state;

private:
    float throttle_ = 0, brake_ = 0, steer_ = 0, swing_ = 0;
};

// The parser a replay feeds: a state packet puts the ghost where the vehicle was.
class GhostSession : public engine::PacketRecorderSession {
public:
    void parsePacket(const std::uint8_t* data, std::int32_t length, std::int32_t connection) override {
        // Checked as a packet from the network is: a replay may come from a shared save.
        if (connection != 0 || length != static_cast<std::int32_t>(sizeof(VehicleState))) {
            ++refused;
            return;
        }
        std::memcpy(&ghost, data, sizeof ghost);
        states.push_back(ghost);
    }
    VehicleState ghost;
    std::vector<VehicleState> states;
    int refused = 0;
};

// One race: a scripted hand on pad 0, the player, the vehicle and the packet recorder.
struct Race {
    explicit Race(std::uint32_t ringBytes, bool bindRecorder = false) {
        FakePad& pad = controls.plug(0);
        pad_ = &pad;
        player.setControlInterface(&controls);
        player.setup(1, 0.1f, 0, 0);
        player.sampleAxisFlags = {1, 1, 0, 0};
        player.addListener(&vehicle);
        player.addInputReceiver(&vehicle);
        if (bindRecorder) {
            engine::VCR* vcr = player.createRecorder(1 << 18, false, nullptr);
            vcr->setRecording(true);
        }
        EXPECT_EQ(recorder.init(&session, 64, ringBytes, 0), 1);
        recorder.rewind();
        recorder.startRecording();
    }
    void run(int steps) {
        for (int n = 0; n < steps; ++n) {
            const int phase = (n / 90) % 3;
            if (phase == 2 && n % 90 < 20) {
                pad_->release(ThrottleButton);
                pad_->press(BrakeButton, 0.8f);
            } else {
                pad_->release(BrakeButton);
                pad_->press(ThrottleButton, phase == 0 ? 1.0f : 0.6f);
            }
            // Now and then a hard flick of the stick, which the swing rate sees.
            pad_->stick(0, n % 150 < 6 ? (n % 2 ? 1.0f : -1.0f)
                                       : 0.5f * std::sin(static_cast<float>(n) * 0.05f));
            const float t = 10.0f + static_cast<float>(n) * Step;
            Player::sampleAnalogAxes(engine::PhaseBeforeStep, t, &player);
            const std::uint32_t written = player.recorder() ? player.recorder()->writePosition() : 0;
            player.tick(Step);
            if (player.recorder() && player.recorder()->writePosition() != written)
                framed.push_back(vehicle.state);
            vehicle.step(Step);
            recorder.onPacketSent(reinterpret_cast<const std::uint8_t*>(&vehicle.state),
                                  sizeof(VehicleState));
            sent.push_back(vehicle.state);
            recorder.tick(Step);
            Player::sampleAnalogAxes(engine::PhaseAfterStep, t + 0.004f, &player);
        }
        recorder.stopRecording();
        recorder.finishRecording();
    }
    std::vector<std::uint8_t> save() const {
        std::vector<std::uint8_t> bytes(1 + recorder.vcr()->ringSize());
        EXPECT_EQ(
            recorder.vcr()->exportRecording(bytes.data(), static_cast<std::uint32_t>(bytes.size()), false),
            bytes.size());
        return bytes;
    }

    FakeControls controls;
    Player player;
    FakeVehicle vehicle;
    GhostSession session;
    engine::NetworkModulePacketRecorder recorder;
    std::vector<VehicleState> sent, framed;

private:
    FakePad* pad_ = nullptr;
};

std::vector<VehicleState> replay(engine::NetworkModulePacketRecorder& recorder, GhostSession& session) {
    session.states.clear();
    recorder.rewind();
    recorder.startPlayback(false);
    for (int n = 0; n < 100000 && recorder.vcr()->isPlaying() && !recorder.vcr()->endReached(); ++n)
        recorder.tick(Step);
    return session.states;
}

TEST(Replay, ARaceReplaysToTheSameVehicleStatesBitForBit) {
    Race race(400000);
    race.run(1800); // a minute
    EXPECT_GT(race.sent.back().position[2] * race.sent.back().position[2] +
                  race.sent.back().position[0] * race.sent.back().position[0],
              100.0f * 100.0f)
        << "the vehicle went somewhere";
    EXPECT_TRUE(std::any_of(race.sent.begin(), race.sent.end(), [](const VehicleState& s) {
        return s.flags & 2;
    })) << "and felt the stick's swings";
    EXPECT_EQ(replay(race.recorder, race.session), race.sent);

    // The same inputs give the same race and the same recording, to the byte.
    Race again(400000);
    again.run(1800);
    EXPECT_EQ(again.save(), race.save());

    // A ghost save of it plays the same states through another recorder.
    const std::vector<std::uint8_t> save = race.save();
    GhostSession ghostSession;
    engine::NetworkModulePacketRecorder ghost;
    ASSERT_EQ(ghost.init(&ghostSession, 64, 400000, 0), 1);
    ASSERT_EQ(ghost.vcr()->importRecording(save.data(), static_cast<std::uint32_t>(save.size())), 1);
    EXPECT_EQ(replay(ghost, ghostSession), race.sent);
    EXPECT_EQ(ghostSession.refused, 0);
}

TEST(Replay, AFullRingReplaysTheLatestStatesBitForBit) {
    Race race(6000);
    race.run(900);
    const std::vector<VehicleState> replayed = replay(race.recorder, race.session);
    ASSERT_GT(replayed.size(), 10u);
    ASSERT_LT(replayed.size(), race.sent.size());
    EXPECT_EQ(replayed, std::vector<VehicleState>(
                            race.sent.end() - static_cast<std::ptrdiff_t>(replayed.size()), race.sent.end()));
}

TEST(Replay, ThePlayersOwnRecorderGivesTheStatesBackWithinItsSteps) {
    Race race(400000, true);
    race.run(600);
    engine::VCR* vcr = race.player.recorder();
    ASSERT_NE(vcr, nullptr);
    vcr->setRecording(false);
    vcr->finishRecording();
    ASSERT_GT(race.framed.size(), 250u) << "15 frames a second";

    struct Log : engine::VCRPlaybackListener {
        const VehicleState* state = nullptr;
        std::vector<VehicleState> seen;
        void onPlaybackEnded(engine::VCR*) override {}
        void onFrameApplied(engine::VCR*) override { seen.push_back(*state); }
    };
    auto play = [&] {
        Log log;
        log.state = &race.vehicle.state;
        vcr->startPlayback(&log, false);
        while (vcr->isPlaying() && !vcr->endReached())
            vcr->tick(Step);
        return log.seen;
    };
    const std::vector<VehicleState> first = play();
    ASSERT_EQ(first.size(), race.framed.size());
    for (std::size_t k = 0; k < first.size(); ++k) {
        SCOPED_TRACE(k);
        const VehicleState& was = race.framed[k];
        const VehicleState& got = first[k];
        for (int a = 0; a < 3; ++a)
            ASSERT_NEAR(got.position[a], was.position[a], 0.5f / 10.0f * 1.01f);
        ASSERT_NEAR(got.heading, was.heading, 0.5f / 1000.0f * 1.01f);
        ASSERT_NEAR(got.speed, was.speed, 0.5f / 100.0f * 1.01f);
        ASSERT_EQ(got.gear, was.gear);
        ASSERT_EQ(got.flags, was.flags);
    }
    // Decoding is exact: a second replay is the first one again, bit for bit.
    EXPECT_EQ(play(), first);
}

} // namespace
