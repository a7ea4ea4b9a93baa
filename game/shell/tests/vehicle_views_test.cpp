// The player's views of the content's own vehicles on both tracks, headless: the
// helmet camera's eye is in the driver's helmet and looks ahead.
#include "engine/anim/motocross_rider.h"
#include "engine/core/math/math_random.h"
#include "engine/core/math/matrix4.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "engine/race/game/qv_camera_controller.h"
#include "engine/race/game/qv_first_person_camera.h"
#include "engine/race/simple_follow_camera.h"
#include "engine/render/camera.h"
#include "engine/world/velmiran_object.h"
#include "game/shell/qv_world.h"
#include "game/vehicles/qv_vehicle.h"
#include "game/vehicles/qv_vehicle_car.h"
#include "platform/os/random.h"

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

// The point in the vehicle's model frame.
Vec3 inModel(const QvVehicle& v, const Vec3& p) {
    const Vec3 d{p.x - v.worldPosition.x, p.y - v.worldPosition.y, p.z - v.worldPosition.z, 0};
    const auto& m = v.modelMatrix.m;
    return Vec3{d.x * m[0][0] + d.y * m[0][1] + d.z * m[0][2], d.x * m[1][0] + d.y * m[1][1] + d.z * m[1][2],
                d.x * m[2][0] + d.y * m[2][1] + d.z * m[2][2], 1};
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
        std::string error;
        const bool ok = world->load(setup, &root, nullptr, nullptr, nullptr, error);
        EXPECT_TRUE(ok) << error;
        return ok && world->cameraController();
    }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += Step)
            root.tick(Step);
    }

    engine::test::FileSystemFixture files;
    engine::VirtualNetwork bus{true};
    engine::GameObject root{true};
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

} // namespace
} // namespace game
