// The player's views of the content's own vehicles on both tracks, headless: the
// helmet camera's eye is in the driver's helmet and looks ahead; the camera keys keep the follow view out of
// the car and over the ground.
#include "engine/anim/motocross_rider.h"
#include "engine/core/math/math_random.h"
#include "engine/core/math/matrix4.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "engine/pc/xbox_control_interface.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/race/game/qv_camera_controller.h"
#include "engine/race/game/qv_first_person_camera.h"
#include "engine/race/simple_follow_camera.h"
#include "engine/render/camera.h"
#include "engine/world/velmiran_object.h"
#include "game/shell/tests/key_events.h"
#include "game/shell/world/qv_world.h"
#include "game/vehicles/qv_vehicle.h"
#include "game/vehicles/qv_vehicle_car.h"
#include "platform/os/random.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace game {
namespace {

using engine::Vec3;

constexpr float Step = 1.0f / 30.0f;
constexpr const char* Tracks[] = {"Valley", "Arena"};

float distance(const Vec3& a, const Vec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The point in a rigid frame (rows: the axes, then the origin).
Vec3 inFrame(const engine::Matrix4& frame, const Vec3& p) {
    const auto& m = frame.m;
    const Vec3 d{p.x - m[3][0], p.y - m[3][1], p.z - m[3][2], 0};
    return Vec3{d.x * m[0][0] + d.y * m[0][1] + d.z * m[0][2], d.x * m[1][0] + d.y * m[1][1] + d.z * m[1][2],
                d.x * m[2][0] + d.y * m[2][1] + d.z * m[2][2], 1};
}

// The point in the vehicle's model frame.
Vec3 inModel(const QvVehicle& v, const Vec3& p) {
    return inFrame(v.modelMatrix, p);
}

class VehicleViews : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        engine::randomInt(0, 0);
        platform::seedRandom(3);
        for (const char* archive : {"Common.pak", "Valley.pak", "Arena.pak"})
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive), 0)
                << "build the content first: " << archive;
    }
    void TearDown() override { unload(); }
    void unload() {
        if (!world) return;
        world->detach();
        world->release();
        world = nullptr;
    }
    // A computer drives a car; an aircraft, which its computer pilot soon flies into the stadium's
    // walls, stands on its wheels.
    bool load(const char* track, const QvVehicleKind& kind) {
        unload();
        world = new QvWorld();
        world->cameraWithoutPicture = true;
        RaceSetup setup;
        setup.track = track;
        setup.vehicle = kind.name;
        setup.opponents = 0;
        setup.computerDrivesPlayer = !kind.flies;
        if (keys) world->controls = &controls;
        std::string error;
        const bool ok = world->load(setup, &root, nullptr, nullptr, nullptr, error);
        EXPECT_TRUE(ok) << error;
        return ok && world->cameraController();
    }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += Step)
            step();
    }
    // Input, then the tree's step, as a frame of the game.
    void step() {
        if (keys) {
            controls.pollConnections();
            controls.update(Step, 0);
        }
        root.tick(Step);
    }

    engine::test::FileSystemFixture files;
    engine::VirtualNetwork bus{true};
    engine::GameObject root{true};
    pc::XboxControlInterface controls{nullptr};
    // The keyboard drives the player's input.
    bool keys = false;
    QvWorld* world = nullptr;
};

TEST_F(VehicleViews, TheHelmetCameraLooksAheadFromTheDriversHeadInEveryVehicle) {
    for (const char* track : Tracks)
        for (const QvVehicleKind& kind : QvVehicleKinds) {
            SCOPED_TRACE(std::string(kind.name) + " on " + track);
            if (!load(track, kind)) continue;
            engine::QvCameraController& cameras = *world->cameraController();
            ASSERT_NE(cameras.firstPerson, nullptr);
            // Once the activity has begun, which chooses its own view.
            run(0.5f);
            ASSERT_TRUE(cameras.selectPresetByName("First Person", 0));
            const QvVehicle& v = *world->playerVehicle();
            const engine::Camera& view = *cameras.camera;
            // On the grid, then on the move.
            for (float seconds : {0.5f, 3.0f}) {
                run(seconds);
                ASSERT_EQ(cameras.current, cameras.firstPerson);
                SCOPED_TRACE("at " + std::to_string(v.speed) + " ft/s");
                EXPECT_GT(dot(view.forward, v.forwardAxis), 0.8f) << "the helmet looks ahead";
                const auto* car = dynamic_cast<const QvVehicleCar*>(&v);
                if (car) {
                    // In the drawn driver's helmet.
                    ASSERT_NE(car->seatedRider(), nullptr);
                    engine::VelmiranObject* head = car->seatedRider()->modelRoot()->findByName("Head");
                    ASSERT_NE(head, nullptr);
                    Vec3 neck;
                    head->getPositionRelativeTo(nullptr, neck);
                    EXPECT_LT(distance(view.position, neck), 1.0f) << "the neck is the head's pivot";
                    EXPECT_GT(dot(view.position, v.upAxis) - dot(neck, v.upAxis), 0.4f)
                        << "the eye is over the neck";
                } else {
                    // The pilot is drawn with the aircraft: over the hips, where a seated body has its head.
                    ASSERT_NE(v.rider.bodyBoxes[0], nullptr);
                    const Vec3 hips = *v.rider.bodyBoxes[0];
                    const Vec3 eye = inModel(v, view.position);
                    EXPECT_NEAR(eye.x, hips.x, 0.5f);
                    EXPECT_NEAR(eye.z, hips.z, 1.0f);
                    EXPECT_GT(eye.y - hips.y, 1.5f);
                    EXPECT_LT(eye.y - hips.y, 3.0f);
                }
            }
        }
}

// The camera-down key held while a computer drives each car on both tracks: the view stops at the
// ground, whether the ground is the terrain or a model (the stadium's floor), and the eye never enters
// the car.
TEST_F(VehicleViews, TheCameraDownKeyNeverTakesTheEyeIntoTheCarOrUnderTheGround) {
    keys = test::setUpDrivingKeys(controls);
    if (!keys) GTEST_SKIP() << "no input layer";
    // Lower than any view from behind the car can look up at it from on the ground.
    const float LowestPitch = -0.6f;
    for (const char* track : Tracks)
        for (const QvVehicleKind& kind : QvVehicleKinds) {
            if (kind.flies) continue;
            {
                SCOPED_TRACE(std::string(kind.name) + " on " + track);
                if (!load(track, kind)) continue;
                engine::QvCameraController& cameras = *world->cameraController();
                const QvVehicle& v = *world->playerVehicle();
                const engine::Camera& view = *cameras.camera;
                run(0.5f);
                test::Keyboard held;
                held.hold(SDL_SCANCODE_KP_2, true);
                float lowest = 10.0f;
                for (int n = 0; n < 30 * 5; ++n) {
                    step();
                    if (cameras.current != static_cast<engine::CameraBehavior*>(cameras.chase)) continue;
                    lowest = std::min(lowest, cameras.chase->pitch);
                    // Inside the box round the car's body, in the body's own frame.
                    Vec3 centre, half;
                    engine::Matrix4 frame;
                    ASSERT_NE(v.mesh(), nullptr);
                    ASSERT_TRUE(v.mesh()->rootBox(&centre, &half, &frame));
                    const Vec3 eye = inFrame(frame, view.position);
                    const bool inCar = std::fabs(eye.x - centre.x) < half.x &&
                                       std::fabs(eye.y - centre.y) < half.y &&
                                       std::fabs(eye.z - centre.z) < half.z;
                    ASSERT_FALSE(inCar) << "frame " << n << ": the eye is in the car at " << eye.x << ", "
                                        << eye.y << ", " << eye.z;
                }
                EXPECT_GT(lowest, LowestPitch) << "the view went under the ground";
            }
        }
}

// The distance from the point to the box round a vehicle's body.
float gapToBody(const QvVehicle& v, const Vec3& p) {
    Vec3 centre, half;
    engine::Matrix4 frame;
    if (!v.mesh() || !v.mesh()->rootBox(&centre, &half, &frame)) return 1e9f;
    const Vec3 q = inFrame(frame, p);
    const float dx = std::max(0.0f, std::fabs(q.x - centre.x) - half.x);
    const float dy = std::max(0.0f, std::fabs(q.y - centre.y) - half.y);
    const float dz = std::max(0.0f, std::fabs(q.z - centre.z) - half.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The first picture of a full grid shows the player's own vehicle: it is in the picture, and no other
// vehicle stands at the eye or between the eye and it.
TEST_F(VehicleViews, TheFirstViewOfAFullGridShowsThePlayersVehicle) {
    for (const char* track : Tracks)
        for (const QvVehicleKind& kind : QvVehicleKinds) {
            if (kind.flies) continue;
            SCOPED_TRACE(std::string(kind.name) + " on " + track);
            unload();
            world = new QvWorld();
            world->cameraWithoutPicture = true;
            RaceSetup setup;
            setup.track = track;
            setup.vehicle = kind.name;
            std::string error;
            ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, error)) << error;
            ASSERT_EQ(world->vehicles().size(), 6u);
            step();
            const engine::Camera& view = *world->cameraController()->camera;
            const QvVehicle& me = *world->playerVehicle();
            const auto& m = view.viewProjection.m;
            const Vec3& at = me.worldPosition;
            float clip[4];
            for (int i = 0; i < 4; ++i)
                clip[i] = at.x * m[0][i] + at.y * m[1][i] + at.z * m[2][i] + m[3][i];
            ASSERT_GT(clip[3], 0.0f) << "the player's vehicle is behind the eye";
            EXPECT_LE(std::fabs(clip[0] / clip[3]), 1.0f);
            EXPECT_LE(std::fabs(clip[1] / clip[3]), 1.0f);
            for (const QvVehicle* other : world->vehicles()) {
                if (other == &me) continue;
                EXPECT_GT(gapToBody(*other, view.position), 3.0f) << "another vehicle is at the eye";
                // Along the sight line to the middle of the player's vehicle.
                Vec3 centre, half;
                engine::Matrix4 frame;
                ASSERT_TRUE(me.mesh()->rootBox(&centre, &half, &frame));
                const Vec3 mid{frame.m[3][0] + centre.x * frame.m[0][0] + centre.y * frame.m[1][0] +
                                   centre.z * frame.m[2][0],
                               frame.m[3][1] + centre.x * frame.m[0][1] + centre.y * frame.m[1][1] +
                                   centre.z * frame.m[2][1],
                               frame.m[3][2] + centre.x * frame.m[0][2] + centre.y * frame.m[1][2] +
                                   centre.z * frame.m[2][2],
                               1};
                float nearest = 1e9f;
                for (int k = 0; k <= 40; ++k) {
                    const float t = float(k) / 40;
                    const Vec3 p{view.position.x + (mid.x - view.position.x) * t,
                                 view.position.y + (mid.y - view.position.y) * t,
                                 view.position.z + (mid.z - view.position.z) * t, 1};
                    nearest = std::min(nearest, gapToBody(*other, p));
                }
                EXPECT_GT(nearest, 0.0f) << "another vehicle stands between the eye and the player's";
            }
        }
}

// Every vehicle wrecks at speed under its computer driver, on both tracks: from the hand-over on, the
// wreck camera's eye keeps out of it and it stays in the picture.
TEST_F(VehicleViews, TheWreckCameraKeepsOutOfTheVehicleAndTheVehicleInThePicture) {
    for (const char* track : Tracks)
        for (const QvVehicleKind& kind : QvVehicleKinds) {
            SCOPED_TRACE(std::string(kind.name) + " on " + track);
            unload();
            world = new QvWorld();
            world->cameraWithoutPicture = true;
            RaceSetup setup;
            setup.track = track;
            setup.vehicle = kind.name;
            setup.opponents = 0;
            setup.computerDrivesPlayer = true;
            std::string error;
            ASSERT_TRUE(world->load(setup, &root, nullptr, nullptr, nullptr, error)) << error;
            engine::QvCameraController& cameras = *world->cameraController();
            QvVehicle& v = *world->playerVehicle();
            const engine::Camera& view = *cameras.camera;
            for (int n = 0; n < 30 * 6 && cameras.current != cameras.wreck; ++n)
                step();
            if (cameras.current != cameras.wreck) v.enterCrashState(QvVehicle::CrashWrecked);
            int shown = 0;
            for (int n = 0; n < 60; ++n) {
                step();
                if (cameras.current != cameras.wreck) continue;
                ++shown;
                EXPECT_GT(gapToBody(v, view.position), 0.0f)
                    << "frame " << n << ": the eye is in the vehicle";
                const auto& m = view.viewProjection.m;
                const Vec3& at = v.worldPosition;
                float clip[4];
                for (int i = 0; i < 4; ++i)
                    clip[i] = at.x * m[0][i] + at.y * m[1][i] + at.z * m[2][i] + m[3][i];
                EXPECT_TRUE(clip[3] > 0.0f && std::fabs(clip[0] / clip[3]) <= 1.0f &&
                            std::fabs(clip[1] / clip[3]) <= 1.0f)
                    << "frame " << n << ": the vehicle left the picture";
            }
            EXPECT_GT(shown, 10) << "the wreck camera was not shown";
        }
}

} // namespace
} // namespace game
