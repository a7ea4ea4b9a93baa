// The follow cameras' presets: which sections a display reads, how the table fills, how
// presets are picked and cycled, what the player's offsets do, and the binding and the
// wall and ground rule that both laws share.
#include "engine/race/game/qv_follow_camera.h"
#include "engine/race/simple_follow_camera.h"

#include "engine/core/data/param_file.h"
#include "engine/pc/control_interface.h"
#include "engine/race/player.h"
#include "engine/race/tests/camera_test_support.h"
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using test::chasePreset;
using test::presetFileText;

FollowPresetLayout layout(const char* aspect, const char* split, std::vector<FollowPreset> presets) {
    FollowPresetLayout l;
    l.aspect = aspect;
    l.split = split;
    l.presets = std::move(presets);
    return l;
}

class FollowPresets : public testing::Test {
protected:
    void SetUp() override {
        files.add("Cam\\FC_Shapes.ini",
                  presetFileText({layout("4x3", "1p", {chasePreset("Near"), chasePreset("Far", 35)}),
                                  layout("4x3", "2ph", {chasePreset("Split")}),
                                  layout("16x9", "2pv", {chasePreset("Wide")})}));
        files.add("Cam\\FC_WideOnly.ini", presetFileText({layout("16x9", "1p", {chasePreset("Wide")})}));
        std::string gap = presetFileText({layout("4x3", "1p", {chasePreset("One"), chasePreset("Two")})});
        gap += "[4x3/1p/4]\nName = Four\n";
        files.add("Cam\\FC_Gap.ini", gap);
        files.add("Cam\\FC_Partial.ini", "[4x3/1p/1]\nFOV = 60\n[4x3/1p/2]\nAngleY = 90\n");
        files.add("Cam\\FC_Damaged.ini", "[4x3/1p/1]\nName = Broken\nFollowingDistance = nan\n");
        files.serve();
    }
    test::CameraFiles files;
    QvFollowCamera camera;
};

TEST_F(FollowPresets, TheDisplayAndTheSplitChooseTheSectionsAndEveryShapeFallsBackToFourByThree) {
    struct Case {
        std::int32_t aspectKind, split;
        const char* file;
        std::int32_t loaded;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {1, 0, "Cam\\FC_Shapes.ini", 1, {"Near", "Far"}},
        {2, 0, "Cam\\FC_Shapes.ini", 1, {"Near", "Far"}}, // 16:9 without its own full-screen views
        {2, 1, "Cam\\FC_Shapes.ini", 1, {"Split"}},
        {2, 2, "Cam\\FC_Shapes.ini", 1, {"Wide"}},
        {0, 1, "Cam\\FC_Shapes.ini", 1, {"Split"}},
        {1, 3, "Cam\\FC_Shapes.ini", 0, {}},   // no four-view sections at all
        {1, 0, "Cam\\FC_WideOnly.ini", 0, {}}, // a file without 4x3 sections fails
        {2, 0, "Cam\\FC_WideOnly.ini", 1, {"Wide"}},
        {1, 0, "Cam\\FC_Missing.ini", 0, {}},
        {1, 0, "Cam\\FC_Gap.ini", 1, {"One", "Two"}}, // sections 1, 2 and 4: counting stops at the gap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.aspectKind) + "/" +
                     std::to_string(c.split));
        test::DisplayShape shape(c.aspectKind);
        QvFollowCamera fresh;
        fresh.setSplitMode(c.split);
        EXPECT_EQ(fresh.loadPresets(c.file, nullptr), c.loaded);
        ASSERT_EQ(fresh.presetCount(), std::int32_t(c.names.size()));
        for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_STREQ(fresh.preset(std::int32_t(i)).name, c.names[i].c_str());
        EXPECT_EQ(fresh.presetFileName, c.loaded ? c.file : "");
    }
}

TEST_F(FollowPresets, KeysKeepWhatTheTableHeldAndAnglesTurnToRadians) {
    test::DisplayShape shape(1);
    ASSERT_EQ(camera.loadPresets("Cam\\FC_Shapes.ini", nullptr), 1);
    EXPECT_NEAR(camera.preset(0).angleY, 3.1415927f, 1e-5f);
    // A second file fills the same table: what its sections lack stays.
    ASSERT_EQ(camera.loadPresets("Cam\\FC_Partial.ini", nullptr), 1);
    EXPECT_FLOAT_EQ(camera.preset(0).fov, 60.0f);
    EXPECT_NEAR(camera.preset(0).angleY, 3.1415927f, 1e-5f);
    EXPECT_FLOAT_EQ(camera.preset(1).angleY, 90.0f * 0.01745329f);
    EXPECT_FLOAT_EQ(camera.preset(1).followingDistance, 35.0f);
    EXPECT_STREQ(camera.preset(0).name, "4x3/1p/1") << "a missing Name is the section's";
    // A fresh table starts at zero.
    QvFollowCamera fresh;
    ASSERT_EQ(fresh.loadPresets("Cam\\FC_Partial.ini", nullptr), 1);
    EXPECT_FLOAT_EQ(fresh.preset(0).angleY, 0.0f);
    EXPECT_FLOAT_EQ(fresh.preset(1).followingDistance, 0.0f);
}

TEST_F(FollowPresets, ADamagedFileLeavesTheTableAsItWas) {
    test::DisplayShape shape(1);
    ASSERT_EQ(camera.loadPresets("Cam\\FC_Shapes.ini", nullptr), 1);
    EXPECT_EQ(camera.loadPresets("Cam\\FC_Damaged.ini", nullptr), 0);
    ASSERT_EQ(camera.presetCount(), 2);
    EXPECT_STREQ(camera.preset(0).name, "Near");
    EXPECT_EQ(camera.presetFileName, "Cam\\FC_Shapes.ini");
    EXPECT_EQ(camera.selectPreset(0), 0);
    QvFollowCamera none;
    EXPECT_EQ(none.selectPreset(0), -1);
}

// Numbers far outside what a camera can show refuse the file as numbers that are not finite
// do, naming the section and the key; the edges of the ranges are taken.
TEST(FollowPresetFile, NumbersOutsideTheirRangesAreRefused) {
    const struct Case {
        const char* key;
        const char* value;
        const char* reason; // empty: taken
    } cases[] = {
        {"MinFollowingDistance", "1e38", "MinFollowingDistance 1e+38 is outside 0 to 5000"},
        {"MaxFollowingDistance", "5001", "MaxFollowingDistance 5001 is outside 0 to 5000"},
        {"FollowingDistance", "-1", "FollowingDistance -1 is outside 0 to 5000"},
        {"OffsetFromBodyPoint", "0, 1e38, 0", "OffsetFromBodyPoint 1e+38 is outside -1000 to 1000"},
        {"LookAheadDistance", "1e38", "LookAheadDistance 1e+38 is outside -1000 to 1000"},
        {"LookAheadDistance", "-3e38", "LookAheadDistance -3e+38 is outside -1000 to 1000"},
        {"MinFOV", "1e38", "MinFOV 1e+38 is outside 0 to 179"},
        {"FOV", "180", "FOV 180 is outside 0 to 179"},
        {"AngleY", "1e30", "AngleY 1e+30 is outside -360 to 360"},
        {"LookFilters", "61, 0.3, 0.2", "LookFilters 61 is outside -60 to 60"},
        {"Swing", "101", "Swing 101 is outside -100 to 100"},
        {"FollowingDistance", "5000", ""},
        {"MinFOV", "179", ""},
        {"AngleY", "-360", ""},
        {"AngleX", "360", ""},
        {"OffsetFromBodyPoint", "-1000, 1000, 0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        std::string text = test::presetFileText({layout("4x3", "1p", {test::chasePreset("Near")})});
        text += std::string("[4x3/1p/2]\n") + c.key + " = " + c.value + "\n";
        ParamFile file;
        ASSERT_EQ(file.loadText(text), 1);
        std::vector<FollowPresetLayout> layouts;
        std::string error;
        const int read = readFollowPresetFile(file, layouts, nullptr, &error);
        if (*c.reason == '\0') {
            EXPECT_EQ(read, 1) << error;
        } else {
            EXPECT_EQ(read, 0);
            EXPECT_EQ(error, std::string("section 4x3/1p/2: ") + c.reason);
        }
    }
}

TEST(FollowPresetFile, EveryLayoutAndTheGeneralSectionReadBackAsWritten) {
    FollowPreset odd = chasePreset("Look Back");
    odd.isLookBackCam = 1;
    odd.cycleThruThisPreset = 0;
    odd.offsetFromBodyPoint = Vec3{0.5f, 2.5f, -1.0f, 0};
    odd.lowSpeedAngleXVelCutoff = 12.5f;
    const std::vector<FollowPresetLayout> layouts = {layout("4x3", "1p", {chasePreset("Near"), odd}),
                                                     layout("16x9", "4p", {chasePreset("Quarter")})};
    RaceCameraGeneral general;
    general.lookAirborneY = 0.75f;
    general.normalFilter = Vec3{0.1f, 0.2f, 0.3f, 1};
    general.renderDebugGraphics = 1;
    std::string text, error;
    ASSERT_TRUE(writeFollowPresetFile(layouts, &general, text, &error)) << error;
    ParamFile file;
    ASSERT_NE(file.loadText(text), 0);
    std::vector<FollowPresetLayout> read;
    RaceCameraGeneral readGeneral;
    ASSERT_EQ(readFollowPresetFile(file, read, &readGeneral, &error), 1) << error;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].aspect, "16x9");
    EXPECT_EQ(read[1].split, "4p");
    const FollowPreset& back = read[0].presets[1];
    EXPECT_STREQ(back.name, "Look Back");
    EXPECT_EQ(back.isLookBackCam, 1);
    EXPECT_EQ(back.cycleThruThisPreset, 0);
    EXPECT_FLOAT_EQ(back.offsetFromBodyPoint.z, -1.0f);
    EXPECT_NEAR(back.angleY, odd.angleY, 1e-6f);
    EXPECT_FLOAT_EQ(back.lowSpeedAngleXVelCutoff, 12.5f);
    EXPECT_FLOAT_EQ(*readGeneral.lookAirborneY, 0.75f);
    EXPECT_FLOAT_EQ(readGeneral.normalFilter->z, 0.3f);
    EXPECT_FALSE(readGeneral.positionAirborneY.has_value());
    EXPECT_EQ(*readGeneral.renderDebugGraphics, 1);
    // What no reader could take back is refused.
    EXPECT_FALSE(writeFollowPresetFile({layout("5x4", "1p", {})}, nullptr, text, &error));
    EXPECT_FALSE(
        writeFollowPresetFile({layout("4x3", "1p", {chasePreset("Say \"cheese\"")})}, nullptr, text, &error));
}

class PresetTable : public testing::Test {
protected:
    // Presets 0 (cycling), 1 (a look-back view outside the cycle), 2 (cycling).
    void SetUp() override {
        FollowPreset back = chasePreset("Back");
        back.cycleThruThisPreset = 0;
        back.isLookBackCam = 1;
        camera.growPresets(3);
        camera.preset(0) = chasePreset("Near");
        camera.preset(1) = back;
        camera.preset(2) = chasePreset("Far");
        camera.selectPreset(0);
    }
    QvFollowCamera camera;
};

TEST_F(PresetTable, CyclingSkipsPresetsOutsideTheCycleAndWraps) {
    std::vector<std::int32_t> shown;
    for (int i = 0; i < 3; ++i) {
        camera.nextPreset();
        shown.push_back(camera.currentPreset);
    }
    EXPECT_EQ(shown, (std::vector<std::int32_t>{2, 0, 2}));
    camera.selectPreset(0);
    camera.previousPreset();
    EXPECT_EQ(camera.currentPreset, 2);
    // Out of range selects preset 0 and reports the one before.
    EXPECT_EQ(camera.selectPreset(7), 2);
    EXPECT_EQ(camera.currentPreset, 0);
    // No preset cycles: nothing changes.
    camera.preset(0).cycleThruThisPreset = camera.preset(2).cycleThruThisPreset = 0;
    camera.selectPreset(2);
    EXPECT_EQ(camera.nextPreset(), -1);
    EXPECT_EQ(camera.currentPreset, 2);
    // One preset: always preset 0.
    camera.growPresets(1);
    camera.nextPreset();
    EXPECT_EQ(camera.currentPreset, 0);
}

TEST_F(PresetTable, OffsetsClearBetweenCycledViewsAndComeBackFromALookBack) {
    camera.distanceOffset = 4;
    camera.yawOffset = 0.3f;
    camera.pitchOffset = -0.1f;
    camera.fovOffset = 5;
    camera.selectPreset(1); // look back: the offsets are put aside
    camera.distanceOffset = 9;
    camera.selectPreset(0); // and come back exactly
    EXPECT_FLOAT_EQ(camera.distanceOffset, 4);
    EXPECT_FLOAT_EQ(camera.yawOffset, 0.3f);
    EXPECT_FLOAT_EQ(camera.pitchOffset, -0.1f);
    EXPECT_FLOAT_EQ(camera.fovOffset, 5);
    camera.selectPreset(2); // from one cycled view to another
    EXPECT_FLOAT_EQ(camera.distanceOffset, 0);
    EXPECT_FLOAT_EQ(camera.yawOffset, 0);
}

TEST_F(PresetTable, TheFieldOfViewOffsetIsCutBackAtTheLimits) {
    camera.fovOffset = 40; // 75 + 40 passes the maximum 100
    EXPECT_FLOAT_EQ(camera.getFieldOfView(), 100.0f);
    EXPECT_FLOAT_EQ(camera.fovOffset, 25.0f);
    camera.fovOffset = -50;
    EXPECT_FLOAT_EQ(camera.getFieldOfView(), 40.0f);
    EXPECT_FLOAT_EQ(camera.fovOffset, -35.0f);
}

TEST_F(PresetTable, TheStickOrbitsAndZoomsAndCannotPushTheCameraIntoTheGround) {
    pc::ControlInterface controls;
    ASSERT_EQ(controls.init(), 1);
    controls.actionMap()->setBinding(SimpleFollowCamera::ActionZoom, 5, 0, InputKindController, -1);
    controls.actionMap()->setBinding(SimpleFollowCamera::ActionFieldOfView, 6, 0, InputKindController, -1);
    camera.controls = &controls;
    ControlState states[36] = {};
    PlayerInput input;
    input.controls = states;
    input.axis[2] = 1.0f;  // right
    input.axis[3] = -1.0f; // towards a lower camera
    camera.applyControls(input);
    EXPECT_FLOAT_EQ(camera.yawOffset, -0.05f);
    EXPECT_FLOAT_EQ(camera.pitchOffset, 0.05f);
    camera.heldAtMinimumHeight = 1;
    input.axis[3] = 1.0f;
    camera.applyControls(input);
    EXPECT_FLOAT_EQ(camera.pitchOffset, 0.05f) << "no further down at the lowest clearance";
    input.axis[3] = -1.0f;
    camera.applyControls(input);
    EXPECT_FLOAT_EQ(camera.pitchOffset, 0.1f) << "upwards still works";
    // Zoom while its button is held; the field-of-view button does nothing on these cameras.
    states[5].value = 1;
    states[6].value = 1;
    camera.applyControls(input);
    EXPECT_FLOAT_EQ(camera.distanceOffset, -0.3f);
    EXPECT_FLOAT_EQ(camera.fovOffset, 0.0f);
    EXPECT_FLOAT_EQ(camera.pitchOffset, 0.1f);
}

TEST(FollowCameraBinding, OnlyARecordWithEveryRequiredCapabilityIsFollowed) {
    QvFollowCamera camera;
    test::FollowedVehicle rider(1), car;
    const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
    std::uint32_t asked = 0;
    ASSERT_EQ(camera.getInterfaceMask(0, &asked), 1);
    EXPECT_EQ(asked, bit);
    EXPECT_EQ(camera.getInterfaceMask(1, &asked), 0);
    camera.bindInterface(bit, rider.queryInterface(bit));
    EXPECT_EQ(camera.target, nullptr);
    camera.bindInterface(bit, car.queryInterface(bit));
    EXPECT_EQ(camera.target, &car.camera);
    EXPECT_FLOAT_EQ(camera.referenceSpeed, 117.3328f);
    // A bound camera keeps its target until it is unbound.
    test::FollowedVehicle other;
    camera.bindInterface(bit, other.queryInterface(bit));
    EXPECT_EQ(camera.target, &car.camera);
    camera.unbindInterface(bit);
    EXPECT_EQ(camera.target, nullptr);
}

TEST(FollowCameraConstraint, TheCameraIsLiftedToItsClearanceOrRefusedAndCappedAtTheCeiling) {
    test::TestGround ground([](float, float) { return 10.0f; });
    Camera view(false);
    QvFollowCamera camera;
    camera.setCamera(&view);
    camera.init(Vec3{0, 0, 0, 1}, nullptr, 0.55f, nullptr, 30.0f, 0.6f, 2.0f, nullptr, 0, &ground);
    Vec3 p{0, 11.5f, 0, 1};
    EXPECT_EQ(camera.constrainPosition(p, Vec3{0, 12, 5, 1}, 1, 1), 1);
    EXPECT_FLOAT_EQ(p.y, 12.0f);
    EXPECT_EQ(camera.heldAtMinimumHeight, 1);
    p = Vec3{0, 11.5f, 0, 1};
    EXPECT_EQ(camera.constrainPosition(p, Vec3{0, 12, 5, 1}, 0, 0), 0);
    EXPECT_FLOAT_EQ(p.y, 11.5f);
    p = Vec3{0, 50, 0, 1};
    EXPECT_EQ(camera.constrainPosition(p, Vec3{0, 12, 5, 1}, 1, 1), 1);
    EXPECT_FLOAT_EQ(p.y, 30.0f);
    EXPECT_EQ(camera.heldAtMinimumHeight, 0);
    // A larger near plane raises the clearance: twice the near plane.
    view.setClipPlanes(3.0f, 1000.0f);
    p = Vec3{0, 11.5f, 0, 1};
    camera.constrainPosition(p, Vec3{0, 12, 5, 1}, 1, 0);
    EXPECT_FLOAT_EQ(p.y, 16.0f);
}

} // namespace
} // namespace engine
