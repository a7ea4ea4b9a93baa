// The camera director in a race on the valley, headless, with stand-in cars: the player's
// follow camera through the race, the track's television cameras after the finish, framing
// the vehicle they follow, and the follow camera again when the next race starts.
#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "engine/race/game/qv_camera_controller.h"
#include "engine/race/game/qv_camera_director.h"
#include "engine/race/game/qv_tv_camera.h"
#include "engine/race/game/replay_camera_file.h"
#include "engine/race/simple_follow_camera.h"
#include "engine/render/camera.h"
#include "game/shell/qv_activity.h"
#include "game/shell/qv_world.h"
#include "game/shell/tests/kinematic_car.h"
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
        setup.restartDelay = 6.0f;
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

TEST_F(RaceDirector, AfterTheFinishTheTrackCamerasFrameTheRaceAndTheNextRaceIsFollowedAgain) {
    const engine::ReplayCameraFile file = trackCameras();
    ASSERT_GE(file.cameras.size(), 2u);
    EXPECT_EQ(director->replayLoaded, 1);
    ASSERT_EQ(director->tvCameraCount, static_cast<std::int32_t>(file.cameras.size()));

    // The race is followed from behind the car to its end.
    engine::CameraBehavior* follow = cameras->current;
    ASSERT_NE(follow, nullptr);
    ASSERT_NE(follow, tv);
    bool tvDuringRace = false;
    ASSERT_TRUE(runUntil(
        [&] {
            if (results > 0) return true;
            tvDuringRace |= cameras->current == tv;
            return false;
        },
        240.0f))
        << "the race never ended";
    EXPECT_FALSE(tvDuringRace);
    ASSERT_EQ(cameras->current, tv) << "the results are shown through the track's cameras";
    const engine::CameraInterface* followed = &world->playerVehicle()->cameraRecord();
    EXPECT_EQ(tv->target, followed);

    // Until the next start: every shot stands where a camera of the file stands, and a shot
    // that tracks has the followed car straight ahead, inside its field of view.
    const engine::Camera& view = *cameras->camera;
    std::set<int> shown;
    int tracked = 0;
    while (world->activity()->state == QvActivity::StateResults && cameras->current == tv) {
        root.tick(Step);
        if (cameras->current != tv || tv->currentPoint < 0) continue;
        const auto n = static_cast<std::size_t>(tv->currentPoint);
        ASSERT_LT(n, file.cameras.size());
        shown.insert(tv->currentPoint);
        const Vec3& at = file.cameras[n].point.position;
        EXPECT_NEAR(view.position.x, at.x, 0.01f);
        EXPECT_NEAR(view.position.y, at.y, 0.01f);
        EXPECT_NEAR(view.position.z, at.z, 0.01f);
        if (tv->stationaryShot) continue;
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
    EXPECT_FALSE(shown.empty());
    EXPECT_GT(tracked, 0) << "no shot followed the car";

    // The next race is followed from behind the car again.
    ASSERT_TRUE(runUntil([&] { return world->activity()->state == QvActivity::StateCountdown; }, 10.0f));
    EXPECT_EQ(cameras->current, follow);
    EXPECT_EQ(cameras->current, cameras->selected);
    EXPECT_EQ(director->state, engine::QvCameraDirector::Idle);
}

} // namespace
} // namespace game
