// A race recorded and replayed through the camera director: three scripted vehicles lap a
// round track for a minute, their states sent as one packet a step; after the finish the
// director plays the recording back through its trackside TV cameras, and the vehicles are
// where they were, frame for frame, with the cameras on the player's vehicle.
#include "engine/race/game/qv_camera_director.h"

#include "engine/race/game/qv_tv_camera.h"
#include "engine/race/game/replay_camera_file.h"
#include "engine/race/simple_follow_camera.h"
#include "engine/race/tests/director_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace engine {
namespace {

constexpr float Step = 1.0f / 30;
constexpr int RaceSteps = 60 * 30;
constexpr int Vehicles = 3;

struct VehicleState {
    float position[3];
    float velocity[3];
};
using Packet = std::array<VehicleState, Vehicles>;

// Laps of a circle round the origin, each vehicle at its own radius, speed and start.
struct Lapper {
    float radius, speed, start;
    VehicleState at(float t) const {
        const float a = start + speed / radius * t;
        VehicleState s;
        s.position[0] = radius * std::cos(a);
        s.position[1] = 2.0f * std::sin(a * 3.0f);
        s.position[2] = radius * std::sin(a);
        s.velocity[0] = -speed * std::sin(a);
        s.velocity[1] = 0;
        s.velocity[2] = speed * std::cos(a);
        return s;
    }
};
constexpr Lapper Lappers[Vehicles] = {{300, 60, 0}, {290, 58, 0.05f}, {310, 62, -0.05f}};

void show(test::FollowedVehicle& v, const VehicleState& s) {
    v.camera.position = Vec3{s.position[0], s.position[1], s.position[2], 1};
    v.camera.velocity = Vec3{s.velocity[0], s.velocity[1], s.velocity[2], 0};
    v.camera.speed = length3(v.camera.velocity);
    Vec3 forward = v.camera.velocity;
    normalize3(forward, forward);
    v.camera.forward = forward;
}

bool samePacket(const Packet& a, const std::vector<std::uint8_t>& b) {
    return b.size() == sizeof a && std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// Six cameras round the track, one with a chase view of its own and one with a fade.
ReplayCameraFile trackside() {
    ReplayCameraFile f;
    for (int k = 0; k < 6; ++k) {
        ReplayCamera c;
        const float a = float(k) * 1.0471976f;
        c.point.position = Vec3{340 * std::cos(a), 15, 340 * std::sin(a), 1};
        f.cameras.push_back(c);
    }
    f.cameras[3].alt = "Chase Near:100";
    f.cameras[2].fx = "fade:100";
    return f;
}

TEST(CameraReplay, ARecordedMinuteReplaysThroughTheTVCamerasFrameForFrame) {
    test::DirectedRace race;
    std::string text, error;
    ASSERT_TRUE(writeReplayCameraFile(trackside(), text, &error)) << error;
    race.files.add("Cam\\Oval.rpl", text);
    race.activity.replay = "Cam\\Oval.rpl";
    race.start();
    test::FollowedVehicle others[Vehicles - 1];
    test::FollowedVehicle* shown[Vehicles] = {&race.vehicle, &others[0], &others[1]};
    race.session.onPacket = [&](const std::uint8_t* data, std::int32_t length) {
        ASSERT_EQ(length, std::int32_t(sizeof(Packet)));
        Packet p;
        std::memcpy(p.data(), data, sizeof p);
        for (int v = 0; v < Vehicles; ++v)
            show(*shown[v], p[std::size_t(v)]);
    };
    race.activityStarts();
    ASSERT_EQ(race.director.replayLoaded, 1);
    ASSERT_EQ(race.director.recorder, &race.recorder);

    // The race: the countdown starts the recording; every step the vehicles' packet goes out.
    race.activity.says(16);
    std::vector<Packet> raced;
    for (int n = 0; n < RaceSteps; ++n) {
        Packet p;
        for (int v = 0; v < Vehicles; ++v) {
            p[std::size_t(v)] = Lappers[v].at(float(n) * Step);
            show(*shown[v], p[std::size_t(v)]);
        }
        race.recorder.onPacketSent(reinterpret_cast<const std::uint8_t*>(p.data()), sizeof p);
        raced.push_back(p);
        race.recorder.tick(Step);
        race.tick(Step);
    }
    ASSERT_EQ(race.controller.current, static_cast<CameraBehavior*>(race.controller.chase));

    // The finish, and the replay: the vehicles move by the recording alone from here.
    race.activity.says(18);
    race.activity.says(19);
    ASSERT_EQ(race.director.state, QvCameraDirector::Replaying);
    ASSERT_EQ(race.controller.current, race.director.tvCamera);
    std::set<std::int32_t> cameras;
    int chaseSteps = 0;
    for (int n = 0; n < RaceSteps + 60; ++n) {
        const std::size_t before = race.session.packets.size();
        race.recorder.tick(Step);
        race.tick(Step);
        // One frame of the race a step, in order: each step shows the first frame later than
        // the play clock, so a pass's first step (the replay's, or the loop's start again)
        // passes through its first two frames at once.
        const int pass = RaceSteps - 2;
        const std::size_t frame = std::size_t(2 + n % pass);
        const std::size_t applied = n == 0 ? 2u : n % pass == 0 ? 3u : 1u;
        EXPECT_EQ(race.session.packets.size() - before, applied) << n;
        ASSERT_TRUE(samePacket(raced[frame], race.session.packets.back())) << n;
        for (int v = 0; v < Vehicles; ++v) {
            const float* was = raced[frame][std::size_t(v)].position;
            const Vec3& is = shown[v]->camera.position;
            ASSERT_TRUE(is.x == was[0] && is.y == was[1] && is.z == was[2])
                << "step " << n << ", vehicle " << v;
        }
        if (race.controller.current == race.director.tvCamera) {
            cameras.insert(race.director.tvCamera->currentPoint);
            // Standing at its point and looking at the player's vehicle.
            const TVCameraPoint* p = race.director.tvCamera->point(race.director.tvCamera->currentPoint);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(race.camera.position.x, p->position.x);
            Vec3 look{race.vehicle.camera.position.x - race.camera.position.x,
                      race.vehicle.camera.position.y + race.director.tvCamera->lookHeight -
                          race.camera.position.y,
                      race.vehicle.camera.position.z - race.camera.position.z, 0};
            normalize3(look, look);
            EXPECT_NEAR(dot3(look, race.camera.forward), 1.0f, 1e-4f) << n;
        } else {
            ++chaseSteps;
        }
    }
    // Every packet of the race came back in order, and the loop began again from the first.
    ASSERT_GE(race.session.packets.size(), std::size_t(RaceSteps + 60));
    for (int n = 0; n < RaceSteps; ++n)
        ASSERT_TRUE(samePacket(raced[std::size_t(n)], race.session.packets[std::size_t(n)])) << n;
    for (int n = 0; n < 60; ++n)
        ASSERT_TRUE(samePacket(raced[std::size_t(n)], race.session.packets[std::size_t(RaceSteps + n)])) << n;
    EXPECT_GE(cameras.size(), 4u) << "the cameras cut as the vehicle came round";
    EXPECT_GT(chaseSteps, 0) << "the fourth camera's chase view was shown";
    EXPECT_EQ(race.activity.replaysEnded, 0);
}

} // namespace
} // namespace engine
