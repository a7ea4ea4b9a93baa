// The helmet camera: which layout a screen uses, the look into turns, the level horizon,
// the look-around that wraps, the eye kept above the ground, and its preset file.
#include "engine/race/first_person_camera.h"
#include "engine/race/game/qv_first_person_camera.h"
#include "engine/race/game/qv_first_person_preset_file.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/geometry.h"
#include "engine/race/tests/camera_test_support.h"
#include "engine/render/camera.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// Presets whose layouts differ by their field of view: layout i has 60 + i.
QvFirstPersonPresets layoutPresets() {
    QvFirstPersonPresets presets;
    for (int i = 0; i < FirstPersonCamera::LayoutCount; ++i) {
        presets.layouts[i].fov = 60.0f + float(i);
        presets.layouts[i].offsetFromBodyPoint = Vec3{0, 0.5f + float(i), 0.2f, 1};
        presets.layouts[i].lookFilter = Vec3{0.1f, 0.2f, 0.1f, 1};
        presets.swings[i].lookSwing = 1.0f + float(i);
        presets.swings[i].objectRollScale = 0.5f;
    }
    return presets;
}

class HelmetCamera : public testing::Test {
protected:
    void SetUp() override {
        files.add("Cam\\FPPreset.ini", writeFirstPersonPresetFile(layoutPresets()));
        QvFirstPersonPresets noGeneral = layoutPresets();
        noGeneral.general.reset();
        files.add("Cam\\FPNoGeneral.ini", writeFirstPersonPresetFile(noGeneral));
        files.add("Cam\\FPDamaged.ini", "[2hPlayer]\nFOV = inf\n[General]\n");
        files.serve();
        view.setClipPlanes(1.0f, 1000.0f);
        helmet.setCamera(&view);
        ASSERT_EQ(helmet.setup(&ground, Vec3{0, 0, 0, 1}, 0, "Cam\\FPPreset.ini", 100.0f, 0.2f, nullptr), 1);
        const std::uint32_t bit = interfaceRegistry().getBit("FirstPersonCameraInterface", true);
        helmet.bindInterface(bit, vehicle.queryInterface(bit));
        ASSERT_EQ(helmet.interface, &vehicle.firstPerson);
        eye().eyePositionA = Vec3{0, 5, 0, 1};
    }
    FirstPersonCameraInterface& eye() { return vehicle.firstPerson; }

    test::CameraFiles files;
    test::TestGround ground;
    Camera view{false};
    QvFirstPersonCamera helmet;
    test::FollowedVehicle vehicle;
};

TEST_F(HelmetCamera, TheScreenShapeAndTheSplitChooseTheLayout) {
    struct Case {
        std::int32_t aspectKind, split;
        int layout;
    };
    const Case cases[] = {{1, 0, 0}, {1, 1, 1}, {1, 2, 2}, {1, 3, 3}, {0, 5, 3},
                          {2, 0, 4}, {2, 1, 4}, {2, 2, 5}, {2, 3, 5}};
    for (const Case& c : cases) {
        test::DisplayShape shape(c.aspectKind);
        EXPECT_EQ(FirstPersonCamera::layoutIndex(c.split), c.layout) << c.aspectKind << "/" << c.split;
        helmet.setLayout(c.split, nullptr, 1);
        EXPECT_FLOAT_EQ(helmet.fieldOfView, 60.0f + float(c.layout));
        EXPECT_FLOAT_EQ(helmet.lookSwing, 1.0f + float(c.layout));
        EXPECT_FLOAT_EQ(eye().eyeOffset.y, 0.5f + float(c.layout)) << "the eye offset goes to the vehicle";
    }
    // A 16:9 screen split top and bottom uses the wide single layout, not "2hPlayer".
    test::DisplayShape wide(2);
    helmet.setLayout(1, nullptr, 1);
    EXPECT_FLOAT_EQ(helmet.fieldOfView, 64.0f);
}

TEST_F(HelmetCamera, AnotherPlayersCameraSharesTheFileAlreadyRead) {
    QvFirstPersonCamera second;
    second.setCamera(&view);
    ASSERT_EQ(second.setup(&ground, Vec3{0, 0, 0, 1}, 1, "Cam\\Nowhere.ini", 100.0f, 0.2f, &helmet), 1);
    test::DisplayShape shape(1);
    second.setLayout(1, &helmet, 1);
    EXPECT_FLOAT_EQ(second.fieldOfView, 61.0f);
    EXPECT_FLOAT_EQ(second.lookSwing, 2.0f);
}

TEST_F(HelmetCamera, WithoutAGeneralSectionTheLayoutsStillHaveSwingsOfOne) {
    QvFirstPersonCamera plain;
    plain.setCamera(&view);
    EXPECT_EQ(plain.setup(&ground, Vec3{0, 0, 0, 1}, 0, "Cam\\FPNoGeneral.ini", 100.0f, 0.2f, nullptr), 0);
    EXPECT_EQ(plain.layoutCount, FirstPersonCamera::LayoutCount) << "the base layouts are read";
    test::DisplayShape shape(1);
    plain.setLayout(2, nullptr, 1);
    EXPECT_FLOAT_EQ(plain.fieldOfView, 62.0f);
    EXPECT_FLOAT_EQ(plain.lookSwing, 1.0f);
    EXPECT_FLOAT_EQ(plain.objectRollScale, 1.0f);
    // A damaged file is refused whole: the layouts stay as they were.
    EXPECT_EQ(helmet.loadPresets("Cam\\FPDamaged.ini"), 0);
    EXPECT_FLOAT_EQ(helmet.layouts[1].fov, 61.0f);
    EXPECT_EQ(helmet.loadPresets(""), 0);
    EXPECT_EQ(helmet.loadPresets("Cam\\Nowhere.ini"), 0);
}

TEST_F(HelmetCamera, TheBaseCameraLooksAtMostThirtyDegreesIntoATurn) {
    FirstPersonCamera base;
    base.setCamera(&view);
    base.setup(Vec3{0, 0, 0, 1}, 80.0f, 0.2f, 0, nullptr, nullptr);
    const std::uint32_t bit = interfaceRegistry().getBit("FirstPersonCameraInterface", true);
    base.bindInterface(bit, vehicle.queryInterface(bit));
    for (float steering : {3.0f, 2.0f, 1.0f}) {
        eye().steering = steering;
        base.cut = 1;
        base.tick(1.0f / 30);
        const float turned = std::atan2(view.forward.x, view.forward.z);
        const float expected = steering >= 2 ? 0.5235987f : 0.5235987f * steering / 2; // to the right
        EXPECT_NEAR(turned, expected, 2e-3f) << steering;
    }
}

// The view is the pictures' own: the shake of the eye draws from the camera's generator and
// leaves the race's where it was.
TEST_F(HelmetCamera, TheShakeLeavesTheRacesGeneratorAlone) {
    FirstPersonCamera base;
    base.setCamera(&view);
    base.setup(Vec3{0, 0, 0, 1}, 80.0f, 0.2f, 0, nullptr, nullptr);
    const std::uint32_t bit = interfaceRegistry().getBit("FirstPersonCameraInterface", true);
    base.bindInterface(bit, vehicle.queryInterface(bit));
    base.shakeMagnitude = 0.5f;
    base.shakePercentage = 1.0f;
    platform::seedRandom(22);
    const int expected = platform::random15();
    platform::seedRandom(22);
    const Vec3 still = view.position;
    for (int i = 0; i < 5; ++i)
        base.tick(1.0f / 30);
    EXPECT_NE(view.position.x, still.x) << "it shook";
    EXPECT_EQ(platform::random15(), expected);
}

TEST_F(HelmetCamera, AYawPastPiIsWrappedBeforeTheLookTurns) {
    test::DisplayShape shape(1);
    helmet.setLayout(0, nullptr, 1); // look swing 1
    helmet.activateBehavior(0);
    eye().steering = 40.0f; // target 4.4 rad
    helmet.tick(1.0f / 30);
    EXPECT_NEAR(helmet.yaw, 4.4f - TwoPi, 1e-4f);
    // The look is fixed to forward on a cut and under the special flag.
    EXPECT_NEAR(view.forward.z, 1.0f, 1e-5f);
    helmet.tick(1.0f / 30);
    EXPECT_LT(view.forward.z, 0.99f) << "then it turns";
    eye().special = 1;
    helmet.tick(1.0f / 30);
    EXPECT_NEAR(view.forward.z, 1.0f, 1e-5f);
}

TEST_F(HelmetCamera, TheHorizonShowsTheLayoutsShareOfTheVehiclesRoll) {
    test::DisplayShape shape(1);
    helmet.setLayout(0, nullptr, 1); // roll scale 0.5
    eye().rollAngle = 0.5f;
    helmet.activateBehavior(0);
    for (int i = 0; i < 200; ++i)
        helmet.tick(1.0f / 30);
    // The up vector leans by half the vehicle's roll, the other way round.
    EXPECT_NEAR(std::atan2(view.up.x, view.up.y), 0.25f, 2e-3f);
    EXPECT_FLOAT_EQ(view.roll, 0.0f);
    eye().rollAngle = FirstPersonCameraInterface::NoRoll;
    helmet.tick(1.0f / 30);
    EXPECT_NEAR(view.up.x, 0.0f, 1e-5f);
}

TEST_F(HelmetCamera, TheEyeIsKeptAboveTheGround) {
    ground.height = [](float, float) { return 2.0f; };
    helmet.activateBehavior(0);
    helmet.tick(1.0f / 30);
    EXPECT_FLOAT_EQ(view.position.y, 5.0f) << "above the clearance of 2.1: unchanged";
    eye().eyePositionA.y = 2.5f;
    helmet.tick(1.0f / 30);
    EXPECT_FLOAT_EQ(view.position.y, 4.1f);
    view.setClipPlanes(0.5f, 1000.0f); // the clearance is at least 1.5
    helmet.tick(1.0f / 30);
    EXPECT_FLOAT_EQ(view.position.y, 3.5f);
}

TEST_F(HelmetCamera, TheVehicleIsToldWhenTheViewGoesIntoAndOutOfFirstPerson) {
    view.roll = 0.3f;
    helmet.activateBehavior(0);
    EXPECT_TRUE(helmet.isActive());
    EXPECT_EQ(eye().firstPersonActive, 1);
    helmet.deactivateBehavior();
    EXPECT_FALSE(helmet.isActive());
    EXPECT_EQ(eye().firstPersonActive, 0);
    EXPECT_EQ(vehicle.firstPerson.told, (std::vector<std::int32_t>{1, 0}));
    EXPECT_FLOAT_EQ(view.roll, 0.0f);
    // A cut snaps the look filter to the look of the next step.
    helmet.activateBehavior(0);
    eye().eyeForwardA = Vec3{1, 0, 0, 0};
    helmet.tick(1.0f / 30);
    EXPECT_NEAR(view.forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(helmet.lookFilter->value().x, 1.0f, 1e-5f);
}

} // namespace
} // namespace engine
