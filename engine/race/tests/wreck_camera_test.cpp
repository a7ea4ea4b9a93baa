// The wreck camera: who leads the group and how many may join, the spread and the fit of
// the distance, the group's centre, the eased angles, the field-of-view limits, the ground
// and ceiling rule, and the hand-over the game's controller starts it with.
#include "engine/race/game/qv_wreck_camera.h"

#include "engine/core/bit_field_registry.h"
#include "engine/race/tests/camera_test_support.h"
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace engine {
namespace {

constexpr float Step = 1.0f / 30;

// The game's settings, as its camera controller gives them.
void initAsTheGame(QvWreckCamera& wreck, TerrainSurface* ground, float ceiling = FltMax) {
    wreck.init(0.77f, 1.5707961f, 0.13962632f, 35.0f, 65.0f, 20.0f, 100.0f, 20.0f, 82.0f, 0.63f, 0.33f, 65.0f,
               45.0f, nullptr, 0.0f, 0.75f, 0.55f, 5.0f, ceiling, ground);
}

class Wreck : public testing::Test {
protected:
    void SetUp() override {
        view.setScreen(4.0f / 3.0f, 640, 480);
        view.setClipPlanes(1.0f, 2000.0f);
        wreck.setCamera(&view);
        initAsTheGame(wreck, &ground);
        rider.camera.kind = CameraInterface::KindRider;
    }
    void join(test::FollowedVehicle& member) {
        const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
        wreck.bindInterface(bit, member.queryInterface(bit));
    }

    test::TestGround ground;
    Camera view{false};
    QvWreckCamera wreck;
    test::FollowedVehicle vehicle, rider{1};
};

TEST_F(Wreck, TheRiderLeadsAndAnEleventhMemberIsRefused) {
    join(vehicle);
    join(rider);
    ASSERT_EQ(wreck.memberCount(), 2);
    EXPECT_EQ(wreck.members[0], &rider.camera) << "bound second, the rider leads";
    EXPECT_EQ(wreck.members[1], &vehicle.camera);
    EXPECT_EQ(wreck.countedMembers, 2);
    join(vehicle);
    EXPECT_EQ(wreck.memberCount(), 2) << "a record bound again is not a second member";

    std::vector<std::unique_ptr<test::FollowedVehicle>> crowd;
    for (int i = 0; i < 9; ++i) {
        crowd.push_back(std::make_unique<test::FollowedVehicle>());
        crowd.back()->place(Vec3{float(i) * 3, 0, 0, 1}, Vec3{0, 0, 1, 0}, 0);
        join(*crowd.back());
    }
    EXPECT_EQ(wreck.memberCount(), SimpleWreckCamera::MaxMembers) << "the separation table holds ten";
    wreck.updateSeparation();
    EXPECT_GT(wreck.spread(), 0.0f);
    wreck.unbindAll();
    EXPECT_EQ(wreck.memberCount(), 0);
    EXPECT_EQ(wreck.countedMembers, 0);
}

TEST_F(Wreck, ASingleMemberIsFittedByFivePercentOfTheGapAStep) {
    join(rider);
    EXPECT_FLOAT_EQ(wreck.spread(), 30.0f) << "one member counts as 1.5 times the nearest distance";
    wreck.baseFov = 80;
    wreck.fovOffset = 0;
    wreck.distanceOffset = 0;
    wreck.inTransition = 0;
    wreck.transitionBlend = 0;
    // 30 ft to fill 60 degrees: 25.98 ft away, 5.98 more than the 20 held.
    EXPECT_NEAR(wreck.distanceStep(30, 0, 0), 0.299f, 5e-4f);
    wreck.updateFraming();
    EXPECT_NEAR(wreck.distanceOffset, 0.299f, 5e-4f);
    EXPECT_EQ(wreck.fovOffset, 0.0f) << "no growth, no zoom";
    // A group flying apart is followed by its growth alone.
    EXPECT_FLOAT_EQ(wreck.distanceStep(30, 2.0f, 0), 0.2f);
}

TEST_F(Wreck, AVehicleSlidingTooFarLeavesTheCentreToTheRider) {
    rider.place(Vec3{0, 0, 0, 1}, Vec3{0, 0, 1, 0}, 0);
    vehicle.place(Vec3{70, 0, 0, 1}, Vec3{0, 0, 1, 0}, 0);
    join(rider);
    join(vehicle);
    wreck.updateSeparation();
    Vec3 C, V;
    wreck.groupCentre(Step, C, V);
    EXPECT_EQ(wreck.countedMembers, 1) << "70 ft is past the 65 ft the group holds";
    EXPECT_NEAR(C.x, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(wreck.spread(), 30.0f) << "so the next framing takes the single member's spread";

    // Nearer, the vehicle pulls the centre by its share and its place in the list.
    vehicle.place(Vec3{26, 0, 0, 1}, Vec3{0, 0, 1, 0}, 0);
    wreck.updateSeparation();
    wreck.groupCentre(Step, C, V);
    EXPECT_EQ(wreck.countedMembers, 2);
    const float f = 1 - 26.0f / 65.0f;
    EXPECT_NEAR(C.x, (0 + 26 * f * (1 - 1.0f / 3)) / 2, 1e-4f);
}

TEST_F(Wreck, ARiderWithoutItsOwnVelocityMovesByItsPlaces) {
    test::FollowedVehicle walker(1);
    walker.camera.kind = CameraInterface::KindRider;
    walker.place(Vec3{0, 0, 0, 1}, Vec3{0, 0, 1, 0}, 0);
    join(walker);
    walker.camera.position = Vec3{0, 0, 3, 1};
    Vec3 C, V;
    wreck.groupCentre(0.5f, C, V);
    EXPECT_NEAR(V.z, 6.0f, 1e-5f) << "3 ft in half a second";
    wreck.groupCentre(0.5f, C, V);
    EXPECT_NEAR(V.z, 0.0f, 1e-5f) << "standing since";
}

TEST_F(Wreck, AGroupStandingStillIsSeenAlongTheRidersForwardFromEasedAngles) {
    rider.place(Vec3{0, 0, 0, 1}, Vec3{1, 0, 0, 0}, 0);
    join(rider);
    const Vec3 start{0, 10, -40, 1};
    view.setPose(&start, nullptr, nullptr, nullptr, nullptr);
    wreck.activateBehavior(0);
    wreck.tick(Step);
    EXPECT_EQ(wreck.lastMotion.x, 1.0f) << "never moved: the rider's forward";
    EXPECT_NEAR(wreck.yaw, 1.5707961f * 0.05f, 1e-6f);
    EXPECT_NEAR(wreck.pitch, 0.13962632f * 0.05f, 1e-6f);
    for (int n = 0; n < 300; ++n)
        wreck.tick(Step);
    EXPECT_NEAR(wreck.yaw, 1.5707961f, 1e-3f);
    EXPECT_NEAR(wreck.pitch, 0.13962632f, 1e-3f);
    // A quarter turn from behind the heading: beside the rider, a little above it, looking at it.
    EXPECT_GT(view.position.y, 1.0f);
    const Vec3 toRider{-view.position.x, -view.position.y, -view.position.z, 0};
    Vec3 unit;
    normalize3(unit, toRider);
    EXPECT_NEAR(dot3(view.forward, unit), 1.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(view.position.z), length3(toRider) * std::cos(0.13962632f), 1.0f);
}

TEST_F(Wreck, TheFieldOfViewKeepsInItsRange) {
    wreck.baseFov = 80;
    wreck.fovOffset = 10;
    EXPECT_EQ(wreck.getFieldOfView(), 82.0f);
    EXPECT_EQ(wreck.fovOffset, 62.0f) << "the range's width, so the next step starts from 142";
    wreck.fovOffset = -70;
    EXPECT_EQ(wreck.getFieldOfView(), 20.0f);
    EXPECT_EQ(wreck.fovOffset, 0.0f);
}

TEST(WreckGround, TheCameraIsLiftedToItsClearanceAndCappedByTheCeiling) {
    test::TestGround ground([](float, float) { return 10.0f; });
    QvWreckCamera wreck;
    initAsTheGame(wreck, &ground, 200.0f);
    Camera view(false);
    view.setClipPlanes(1.0f, 2000.0f);
    wreck.setCamera(&view);
    Vec3 p{0, 8, 0, 1};
    EXPECT_EQ(wreck.constrainPosition(p, p, 1, 0), 1);
    EXPECT_EQ(p.y, 15.0f) << "5 ft above the ground";
    p = Vec3{0, 8, 0, 1};
    EXPECT_EQ(wreck.constrainPosition(p, p, 0, 0), 0);
    EXPECT_EQ(p.y, 8.0f);
    p = Vec3{0, 500, 0, 1};
    wreck.constrainPosition(p, p, 1, 0);
    EXPECT_EQ(p.y, 200.0f);
    view.setClipPlanes(2.0f, 2000.0f);
    p = Vec3{0, 8, 0, 1};
    wreck.constrainPosition(p, p, 1, 0);
    EXPECT_EQ(p.y, 16.0f) << "three near planes when that is more";

    // The group's centre never lies below the ground.
    test::FollowedVehicle rider;
    rider.place(Vec3{0, 4, 0, 1}, Vec3{0, 0, 1, 0}, 0);
    const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
    wreck.bindInterface(bit, rider.queryInterface(bit));
    Vec3 C, V;
    wreck.groupCentre(Step, C, V);
    EXPECT_EQ(C.y, 10.0f);
}

TEST(WreckDisplay, AWideDisplayHoldsTheGroupCloser) {
    for (std::int32_t aspect : {1, 2}) {
        test::DisplayShape shape(aspect);
        QvWreckCamera wreck;
        initAsTheGame(wreck, nullptr);
        EXPECT_EQ(wreck.maxSeparation, aspect == 2 ? 45.0f : 65.0f);
        EXPECT_EQ(wreck.heightParameter(), aspect == 2 ? 0.55f : 0.75f);
        EXPECT_NEAR(wreck.lookFilters[1].timeConstant(), 0.63f * wreck.heightParameter(), 1e-6f);
        EXPECT_EQ(wreck.transitionTime, 0.001f) << "a hand-over lasts at least a millisecond";
    }
}

TEST_F(Wreck, AHandOverStartsFromTheControllersLookAndTheCamerasView) {
    rider.place(Vec3{0, 0, 0, 1}, Vec3{0, 0, 1, 0}, 30);
    join(rider);
    const Vec3 at{0, 8, -25, 1};
    view.setPose(&at, nullptr, nullptr, nullptr, nullptr);
    view.setFieldOfView(60);
    const Vec3 look{0, 3, 10, 1}, positionTimes{0.28f, 0.28f, 0.28f, 1}, lookTimes{0.3f, 0.225f, 0.3f, 1};
    wreck.startWreckView(look, at, positionTimes, lookTimes);
    wreck.activateBehavior(1);
    EXPECT_EQ(wreck.baseFov, 60.0f) << "the view of the camera shown before";
    EXPECT_EQ(wreck.lookFilters[2].value(), 10.0f);
    EXPECT_EQ(wreck.lookFilters[1].timeConstant(), 0.225f);
    EXPECT_EQ(wreck.positionFilters[2].value(), -25.0f);
    EXPECT_EQ(wreck.inTransition, 1);
    EXPECT_NEAR(wreck.distance, length3(Vec3{0, 8, -25, 0}), 1e-4f);
    wreck.tick(Step);
    EXPECT_EQ(wreck.inTransition, 0) << "the game's hand-over ends in its first step";
    EXPECT_EQ(wreck.cut, 0) << "blended, not cut";
    wreck.deactivateBehavior();
    EXPECT_EQ(wreck.startLook.z, 0.0f) << "the handed look is used once";

    // A cut starts at the narrowest view and snaps the filters to the framing.
    wreck.activateBehavior(0);
    EXPECT_EQ(wreck.baseFov, 20.0f);
    wreck.tick(Step);
    EXPECT_EQ(wreck.cut, 0);
    EXPECT_NEAR(view.position.x, wreck.positionFilters[0].value(), 1e-5f);
}

// Whether the point is inside the camera's picture.
bool inPicture(const Camera& view, const Vec3& p) {
    const auto& m = view.viewProjection.m;
    float c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = p.x * m[0][i] + p.y * m[1][i] + p.z * m[2][i] + m[3][i];
    return c[3] > 0.0f && std::fabs(c[0] / c[3]) <= 1.0f && std::fabs(c[1] / c[3]) <= 1.0f;
}

// A vehicle alone (an aircraft, whose pilot stays aboard) wrecks at speed with the chase camera close
// behind it looking far ahead, and bounces back toward the camera or stops dead: from the hand-over on,
// the eye keeps out of the vehicle and the vehicle stays in the picture.
TEST_F(Wreck, TheEyeKeepsOutOfTheVehicleAndTheVehicleInThePictureFromTheHandOver) {
    struct Case {
        const char* name;
        float backSpeed;
        // How far the body reaches from the vehicle's place (a long tail beyond the framing).
        float reach;
    };
    for (const Case& c : {Case{"bouncing back", 35.0f, 0.0f}, Case{"stopping dead", 0.0f, 0.0f},
                          Case{"a long body bouncing back", 35.0f, 30.0f}}) {
        SCOPED_TRACE(c.name);
        QvWreckCamera camera;
        camera.setCamera(&view);
        initAsTheGame(camera, &ground);
        test::FollowedVehicle plane;
        plane.place(Vec3{0, 4, 0, 1}, Vec3{0, 0, 1, 0}, 90);
        plane.camera.reach = c.reach;
        const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
        camera.bindInterface(bit, plane.queryInterface(bit));
        const Vec3 at{0, 9, -16, 1};
        view.setPose(&at, nullptr, nullptr, nullptr, nullptr);
        view.setFieldOfView(75);
        const Vec3 look{0, 6, 60, 1}, positionTimes{0.28f, 0.28f, 0.28f, 1}, lookTimes{0.3f, 0.3f, 0.3f, 1};
        camera.startWreckView(look, at, positionTimes, lookTimes);
        camera.activateBehavior(1);
        float z = 0;
        for (int i = 0; i < 90; ++i) {
            const float speed = i < 20 ? c.backSpeed : 0.0f;
            z -= speed * Step;
            plane.place(Vec3{0, 4, z, 1}, Vec3{0, 0, 1, 0}, -speed);
            plane.camera.speed = speed;
            camera.tick(Step);
            view.tick(Step);
            const Vec3 d{view.position.x, view.position.y - 4, view.position.z - z, 0};
            ASSERT_GT(length3(d), std::max(10.0f, c.reach)) << "step " << i << ": the eye is in the vehicle";
            ASSERT_TRUE(inPicture(view, plane.camera.position))
                << "step " << i << ": the vehicle left the picture";
        }
    }
}

TEST_F(Wreck, AMemberWhoseActorGoesTakesTheGroupWithIt) {
    join(vehicle);
    {
        test::FollowedVehicle gone(1);
        gone.camera.kind = CameraInterface::KindRider;
        const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
        wreck.bindInterface(bit, gone.queryInterface(bit));
        gone.subscribe(bit, &wreck);
        ASSERT_EQ(wreck.memberCount(), 2);
    }
    EXPECT_EQ(wreck.memberCount(), 0) << "nothing is left to read of the record that went";
    wreck.activateBehavior(0);
    EXPECT_EQ(wreck.tick(Step), 1);
}

TEST(WreckAlone, WithoutMembersTheCameraStaysWhereItIs) {
    Camera view(false);
    QvWreckCamera wreck;
    initAsTheGame(wreck, nullptr);
    wreck.setCamera(&view);
    const Vec3 at{5, 6, 7, 1};
    view.setPose(&at, nullptr, nullptr, nullptr, nullptr);
    wreck.activateBehavior(1);
    EXPECT_EQ(wreck.tick(Step), 1);
    EXPECT_EQ(view.position.x, 5.0f);
}

} // namespace
} // namespace engine
