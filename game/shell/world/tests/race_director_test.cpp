// The camera director in a race on the valley, headless, with stand-in cars: the player's
// follow camera through the race, which is recorded; after the finish the race played again
// as it was, seen through the track's television cameras, which frame the vehicle they
// follow; the follow camera and the racers' own driving again when the next race starts.
#include "engine/core/data/param_file.h"
#include "engine/core/math/math_random.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "engine/race/game/qv_camera_controller.h"
#include "engine/race/game/qv_camera_director.h"
#include "engine/race/game/qv_tv_camera.h"
#include "engine/race/game/replay_camera_file.h"
#include "engine/race/simple_follow_camera.h"
#include "engine/render/camera.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/tests/kinematic_car.h"
#include "game/shell/world/qv_world.h"
#include "game/shell/world/race_replay.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace game {
namespace {

using engine::Vec3;

constexpr float Step = 1.0f / 30.0f;
constexpr float Pi = 3.14159265f;

class RaceDirector : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        // The engine's first draw seeds from the clock: the cuts' draws must not.
        engine::randomInt(0, 1);
        platform::seedRandom(11);
        for (const char* archive : {"Common.pak", "Valley.pak"})
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0)
                << "build the content first: " << archive;
        previousMaker = QvWorld::vehicleMaker;
        QvWorld::vehicleMaker = &test::KinematicCar::make;
        world = new QvWorld();
        world->cameraWithoutPicture = true;
        RaceSetup setup;
        setup.opponents = 1;
        setup.laps = 1;
        setup.computerDrivesPlayer = true;
        setup.restartDelay = 12.0f;
        std::string error;
        ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, error)) << error;
        world->onResults = [this](const std::string&) { ++results; };
        cameras = world->cameraController();
        director = world->cameraDirector();
        ASSERT_NE(cameras, nullptr);
        ASSERT_NE(director, nullptr);
        tv = director->tvCamera;
    }
    void TearDown() override {
        if (world) {
            world->detach();
            world->release();
        }
        QvWorld::vehicleMaker = previousMaker;
    }
    template <typename F> bool runUntil(F&& done, float seconds) {
        for (float t = 0; t < seconds; t += Step) {
            if (done()) return true;
            root.tick(Step);
        }
        return done();
    }
    // The cameras of the track's own file, read as the content wrote it.
    engine::ReplayCameraFile trackCameras() {
        engine::ParamFile file;
        engine::ReplayCameraFile cameras;
        EXPECT_TRUE(file.load(world->activity()->info->replayCameraFile));
        std::string error;
        EXPECT_TRUE(engine::readReplayCameraFile(file, cameras, &error)) << error;
        return cameras;
    }

    std::vector<Vec3> positions() const {
        std::vector<Vec3> at;
        for (const QvVehicle* v : world->vehicles())
            at.push_back(v->worldPosition);
        return at;
    }
    static bool same(const std::vector<Vec3>& a, const std::vector<Vec3>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i].x - b[i].x) > 1e-3f || std::fabs(a[i].y - b[i].y) > 1e-3f ||
                std::fabs(a[i].z - b[i].z) > 1e-3f)
                return false;
        return true;
    }

    engine::test::FileSystemFixture files;
    engine::VirtualNetwork bus{true};
    engine::GameObject root{true};
    QvWorld* world = nullptr;
    engine::QvCameraController* cameras = nullptr;
    engine::QvCameraDirector* director = nullptr;
    engine::QvTVCamera* tv = nullptr;
    QvWorld::VehicleMaker previousMaker = nullptr;
    int results = 0;
};

TEST_F(RaceDirector, AfterTheFinishTheRaceIsReplayedThroughTheTrackCamerasAndTheNextIsFollowedAgain) {
    const engine::ReplayCameraFile file = trackCameras();
    ASSERT_GE(file.cameras.size(), 2u);
    EXPECT_EQ(director->replayLoaded, 1);
    ASSERT_EQ(director->tvCameraCount, static_cast<std::int32_t>(file.cameras.size()));

    // The race is followed from behind the car to its end, and recorded from the countdown.
    engine::CameraBehavior* follow = cameras->current;
    ASSERT_NE(follow, nullptr);
    ASSERT_NE(follow, tv);
    ASSERT_NE(director->recorder, nullptr) << "the world lends its recorder";
    bool tvDuringRace = false;
    std::vector<std::vector<Vec3>> raced;
    ASSERT_TRUE(runUntil(
        [&] {
            if (results > 0) return true;
            tvDuringRace |= cameras->current == tv;
            if (director->recorder->isRecording()) raced.push_back(positions());
            return false;
        },
        240.0f))
        << "the race never ended";
    EXPECT_FALSE(tvDuringRace);
    ASSERT_GT(raced.size(), 30u * 20u);
    ASSERT_EQ(cameras->current, tv) << "the results are shown through the track's cameras";
    EXPECT_EQ(director->state, engine::QvCameraDirector::Replaying);
    EXPECT_TRUE(world->replay()->replaying());
    const engine::CameraInterface* followed = &world->playerVehicle()->cameraRecord();
    EXPECT_EQ(tv->target, followed);

    // Until the next start: every shot stands where a camera of the file stands, and a shot
    // that tracks has the followed car straight ahead, inside its field of view.
    const engine::Camera& view = *cameras->camera;
    std::set<int> shown;
    int tracked = 0;
    std::vector<std::vector<Vec3>> replayed;
    int onTV = 0;
    while (world->activity()->state == QvActivity::StateResults) {
        root.tick(Step);
        if (world->activity()->state != QvActivity::StateResults) break;
        replayed.push_back(positions());
        if (cameras->current != tv || tv->currentPoint < 0) continue;
        ++onTV;
        const auto n = static_cast<std::size_t>(tv->currentPoint);
        ASSERT_LT(n, file.cameras.size());
        shown.insert(tv->currentPoint);
        const Vec3& at = file.cameras[n].point.position;
        EXPECT_NEAR(view.position.x, at.x, 0.01f);
        EXPECT_NEAR(view.position.y, at.y, 0.01f);
        EXPECT_NEAR(view.position.z, at.z, 0.01f);
        if (tv->stationaryShot) {
            // A stationary shot looks along its camera's own direction.
            const Vec3& look = file.cameras[n].point.look;
            EXPECT_GT(look.x * view.forward.x + look.y * view.forward.y + look.z * view.forward.z, 0.999f);
            continue;
        }
        ++tracked;
        const Vec3& car = followed->position;
        Vec3 to{car.x - at.x, car.y + tv->lookHeight - at.y, car.z - at.z, 0};
        const float distance = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
        ASSERT_GT(distance, 1.0f);
        const float cosine =
            (to.x * view.forward.x + to.y * view.forward.y + to.z * view.forward.z) / distance;
        EXPECT_GT(cosine, std::cos(view.fieldOfView * 0.5f * Pi / 180.0f))
            << "camera " << n + 1 << " looks away from the car " << distance << " ft off";
        EXPECT_GT(cosine, 0.999f) << "the car is in the middle of the picture";
    }
    EXPECT_GT(onTV, 30 * 3) << "the replay was hardly shown";
    EXPECT_GE(shown.size(), 2u) << "no cut";
    EXPECT_GT(tracked, 0) << "no shot followed the car";

    // The replay is the race from its start, frame for frame. The grid stands still through
    // the countdown, so the frames are lined up by the last one, when the cars are moving.
    ASSERT_GT(replayed.size(), 30u * 5u);
    const std::size_t last = replayed.size() - 1;
    std::size_t match = raced.size();
    for (std::size_t d = 0; d < raced.size() && match == raced.size(); ++d)
        if (same(raced[d], replayed[last])) match = d;
    ASSERT_LT(match, raced.size()) << "the replay shows places the race never had";
    ASSERT_FALSE(same(raced[0], replayed[last])) << "the cars drove off in the replay";
    ASSERT_LE(match, last + 3) << "the replay starts later than the recording";
    ASSERT_GE(match + 3, last);
    for (std::size_t i = 0; i < replayed.size(); ++i)
        if (i + match >= last) {
            ASSERT_TRUE(same(raced[i + match - last], replayed[i])) << "frame " << i;
        }
    EXPECT_EQ(world->replay()->packetsRefused, 0);

    // The next race is followed from behind the car again.
    ASSERT_TRUE(runUntil([&] { return world->activity()->state == QvActivity::StateCountdown; }, 10.0f));
    EXPECT_EQ(cameras->current, follow);
    EXPECT_EQ(cameras->current, cameras->selected);
    EXPECT_EQ(director->state, engine::QvCameraDirector::Idle);
    EXPECT_FALSE(world->replay()->replaying());
    for (const QvVehicle* v : world->vehicles())
        EXPECT_EQ(v->effectivePlayerType, QvVehicle::PlayerComputer) << "the drivers have their cars back";
}

} // namespace
} // namespace game
