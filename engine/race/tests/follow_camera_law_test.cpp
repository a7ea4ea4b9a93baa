// The two chase laws step by step: the game's follow camera (body point, level heading,
// prediction, look-ahead, swing, filters) and the race camera (travel direction, airborne
// filters, the pitch stabiliser, reversing and looking back).
#include "engine/race/game/qv_follow_camera.h"
#include "engine/race/player.h"
#include "engine/race/race_camera.h"

#include "engine/core/game.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/race/tests/camera_test_support.h"
#include "engine/render/camera.h"
#include "engine/world/quad_tree.h"
#include "engine/world/search_node.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using test::chasePreset;

float horizontal(const Vec3& a, const Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// A chase camera of one preset over flat ground at height 0, following the vehicle.
template <class Law> class ChaseLaw : public testing::Test {
protected:
    void SetUp() override {
        view.setScreen(4.0f / 3.0f, 640, 480);
        view.setClipPlanes(1.0f, 2000.0f);
        law.setCamera(&view);
        law.init(Vec3{0, 0, 0, 1}, nullptr, 0.55f, nullptr, FltMax, 0.6f, 2.0f, nullptr, 0, &ground);
        usePreset(chasePreset("Chase"));
        const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
        law.bindInterface(bit, vehicle.queryInterface(bit));
        law.activateBehavior(0);
    }
    void usePreset(const FollowPreset& p) {
        law.growPresets(1);
        law.preset(0) = p;
        law.selectPreset(0);
    }

    test::TestGround ground;
    Camera view{false};
    Law law;
    test::FollowedVehicle vehicle;
};

using FollowLaw = ChaseLaw<QvFollowCamera>;
using RaceLaw = ChaseLaw<RaceCamera>;

TEST_F(FollowLaw, WithoutPresetsOrATargetTheCameraStaysWhereItIs) {
    QvFollowCamera empty;
    empty.setCamera(&view);
    empty.init(Vec3{0, 0, 0, 1}, nullptr, 0.55f, "Cam\\FC_None.ini", FltMax, 0.6f, 2.0f, nullptr, 0, nullptr);
    const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
    empty.bindInterface(bit, vehicle.queryInterface(bit));
    vehicle.place(Vec3{10, 0, 10, 1}, Vec3{0, 0, 1, 0}, 30);
    const Vec3 before = view.position;
    EXPECT_EQ(empty.tick(1.0f / 30), 1);
    EXPECT_EQ(view.position.x, before.x);
    EXPECT_EQ(view.position.z, before.z);
    law.unbindAll();
    law.tick(1.0f / 30);
    EXPECT_EQ(view.position.z, before.z);
}

TEST_F(FollowLaw, StandingStillTheCameraSitsBehindAndLooksAtTheRaisedBodyPoint) {
    vehicle.place(Vec3{0, 1, 0, 1}, Vec3{0, 0, 1, 0}, 0);
    law.tick(1.0f / 30);
    // 20 ft out at a pitch of 0.2 rad, straight behind.
    EXPECT_NEAR(view.position.z, -20 * std::cos(0.2f), 1e-2f);
    EXPECT_NEAR(view.position.y, 1 + 20 * std::sin(0.2f), 1e-2f);
    EXPECT_NEAR(view.position.x, 0, 1e-3f);
    const Vec3 toLook{0 - view.position.x, 1 + 3 - view.position.y, 0 - view.position.z, 0};
    const float l = length3(toLook);
    EXPECT_NEAR(view.forward.y, toLook.y / l, 1e-3f);
    EXPECT_NEAR(view.forward.z, toLook.z / l, 1e-3f);
}

TEST_F(FollowLaw, ReversingStopsThePredictionAndSlidesTheCameraAlongTheMotion) {
    vehicle.place(Vec3{0, 1, 0, 1}, Vec3{0, 0, 1, 0}, 0);
    law.tick(1.0f / 30);
    const Vec3 still = view.position;
    vehicle.camera.velocity = Vec3{0, 0, -10, 0};
    vehicle.camera.speed = 10;
    law.tick(0.1f);
    EXPECT_NEAR(view.position.z, still.z - 10 * 0.1f * 10, 1e-3f);
    // A look-back view does not take reversing as stopping: it predicts along the motion.
    FollowPreset back = chasePreset("Back");
    back.isLookBackCam = 1;
    usePreset(back);
    law.tick(0.1f);
    EXPECT_NEAR(view.position.z, still.z - 10 * 0.1f, 1e-3f);
}

TEST_F(FollowLaw, AStraightDropKeepsTheHeadingOnTheVehiclesForward) {
    vehicle.place(Vec3{0, 40, 0, 1}, Vec3{1, 0, 0, 0}, 30);
    vehicle.camera.velocity = Vec3{0, -30, 0, 0};
    vehicle.camera.airborne = 1;
    law.tick(1.0f / 30);
    EXPECT_LT(view.position.x, -15.0f) << "behind the vehicle's forward";
    EXPECT_NEAR(view.position.z, 0.0f, 1e-3f);
    // A real jump: the heading follows the velocity.
    vehicle.camera.velocity = Vec3{0, -10, 30, 0};
    vehicle.camera.speed = std::hypot(10.0f, 30.0f);
    law.tick(1.0f / 30);
    EXPECT_LT(view.position.z, -15.0f);
}

TEST_F(FollowLaw, AFastFallShortensTheLookAhead) {
    law.distance = 20;
    law.yaw = Pi;
    const Vec3 F{0, 10, 0, 1}, H{0, 0, 1, 0};
    const Vec3 gentle = law.lookTarget(F, H, Vec3{0, -8, 0, 0}, 30, 0.75f, 0);
    const Vec3 falling = law.lookTarget(F, H, Vec3{0, -30, 0, 0}, 30, 0.75f, 0);
    ASSERT_GT(horizontal(gentle, F), 0.1f);
    EXPECT_NEAR(horizontal(falling, F) / horizontal(gentle, F), 0.4444444f, 1e-5f);
    // Views from less than 60 degrees off the front do not look ahead.
    law.yaw = 0.8f;
    EXPECT_FLOAT_EQ(horizontal(law.lookTarget(F, H, Vec3{0, -8, 0, 0}, 30, 0.75f, 0), F), 0.0f);
}

TEST_F(FollowLaw, ALongStepPredictsAtMostAFifthOfASecond) {
    const auto placeAfter = [this](float dt) {
        vehicle.place(Vec3{0, 1, 0, 1}, Vec3{0, 0, 1, 0}, 30);
        law.cut = 1;
        law.tick(dt);
        return view.position;
    };
    const Vec3 half = placeAfter(0.5f), fifth = placeAfter(0.2f), tenth = placeAfter(0.1f);
    EXPECT_NEAR(half.z, fifth.z, 1e-4f);
    EXPECT_NEAR(fifth.z - tenth.z, 30 * 0.1f, 1e-3f);
}

TEST_F(FollowLaw, AFrozenWorldIsFollowedWithoutPrediction) {
    struct Shell : Game {
        int changeDisplayMode(void*) override { return 1; }
    } game;
    vehicle.place(Vec3{0, 1, 0, 1}, Vec3{0, 0, 1, 0}, 30);
    law.tick(0.1f);
    const float moving = view.position.z;
    game.setPaused(true);
    law.tick(0.1f);
    EXPECT_NEAR(moving - view.position.z, 30 * 0.1f, 1e-3f);
}

TEST_F(FollowLaw, TheTurnSwingsViewsFromBehindButNotFromTheSide) {
    vehicle.place(Vec3{0, 1, 0, 1}, Vec3{0, 0, 1, 0}, 30);
    vehicle.camera.angularVelocity = Vec3{0, 1, 0, 0};
    const float turn = 75.0f / 100.0f * 1.0f * -0.21f; // ratio x turn rate x -0.21
    law.tick(1.0f / 30);
    EXPECT_NEAR(law.yaw, wrapFollowAngle(Pi - turn), 1e-5f);
    FollowPreset side = chasePreset("Side");
    side.angleY = HalfPi;
    usePreset(side);
    law.tick(1.0f / 30);
    EXPECT_FLOAT_EQ(law.yaw, HalfPi);
}

TEST_F(FollowLaw, FrontViewsSmoothUpToFourTimesFasterAtSpeed) {
    FollowPreset front = chasePreset("Front");
    front.angleY = 0.8f;
    front.filterThisPreset = 1;
    usePreset(front);
    vehicle.place(Vec3{0, 1, 0, 1}, Vec3{0, 0, 1, 0}, 40);
    law.tick(1.0f / 30); // the cut snaps
    law.tick(1.0f / 30);
    EXPECT_FLOAT_EQ(law.lookFilter->x().timeConstant(), 0.2f * 0.25f);
    EXPECT_FLOAT_EQ(law.positionFilter->y().timeConstant(), 0.3f * 0.25f);
    FollowPreset behind = chasePreset("Behind");
    behind.filterThisPreset = 1;
    usePreset(behind);
    law.tick(1.0f / 30);
    EXPECT_FLOAT_EQ(law.lookFilter->x().timeConstant(), 0.2f);
}

TEST_F(FollowLaw, TheCameraEndsEveryStepAboveTheGround) {
    ground.height = [](float x, float) { return x < -5 ? 15.0f : 0.0f; }; // a bank behind
    FollowPreset low = chasePreset("Low");
    low.angleX = 0.0f;
    low.filterThisPreset = 1;
    usePreset(low);
    vehicle.place(Vec3{0, 1, 0, 1}, Vec3{1, 0, 0, 0}, 20);
    for (int i = 0; i < 10; ++i) {
        law.tick(1.0f / 30);
        EXPECT_GE(view.position.y, 15.0f + 2.0f - 1e-3f);
    }
    EXPECT_EQ(law.heldAtMinimumHeight, 1) << "the raw pose sat at the clearance";
}

// Two cameras follow the same drive, one of them with a slow position filter that lets the vehicle run
// up on it when it stops: where nothing holds a camera, its look target does not depend on how near the
// filter has it.
TEST(FollowLook, TheLookTargetDoesNotDependOnHowNearTheFilterHoldsTheCamera) {
    test::TestGround ground;
    test::FollowedVehicle vehicle;
    Camera views[2] = {Camera{false}, Camera{false}};
    QvFollowCamera cameras[2];
    const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
    for (int i = 0; i < 2; ++i) {
        views[i].setScreen(4.0f / 3.0f, 640, 480);
        views[i].setClipPlanes(1.0f, 2000.0f);
        cameras[i].setCamera(&views[i]);
        cameras[i].init(Vec3{0, 0, 0, 1}, nullptr, 0.55f, nullptr, FltMax, 0.6f, 2.0f, nullptr, 0, &ground);
        FollowPreset p = chasePreset("Chase");
        p.filterThisPreset = 1;
        p.lookFilters = Vec3{0.2f, 0.2f, 0.2f, 0};
        p.positionFilters = i == 0 ? Vec3{0.05f, 0.05f, 0.05f, 0} : Vec3{1.5f, 1.5f, 1.5f, 0};
        cameras[i].growPresets(1);
        cameras[i].preset(0) = p;
        cameras[i].selectPreset(0);
        cameras[i].bindInterface(bit, vehicle.queryInterface(bit));
        cameras[i].activateBehavior(0);
    }
    float nearest = 1e9f;
    float z = 0;
    for (int step = 0; step < 90; ++step) {
        // 40 ft/s for a second and a half, then standing.
        const float speed = step < 45 ? 40.0f : 0.0f;
        z += speed / 30;
        vehicle.place(Vec3{0, 1, z, 1}, Vec3{0, 0, 1, 0}, speed);
        for (QvFollowCamera& c : cameras)
            c.tick(1.0f / 30);
        const Vec3& slow = views[1].position;
        nearest = std::min(nearest, std::hypot(slow.x, slow.y - 1, slow.z - z));
        ASSERT_NEAR(cameras[1].lookPoint().x, cameras[0].lookPoint().x, 1e-3f) << "step " << step;
        ASSERT_NEAR(cameras[1].lookPoint().y, cameras[0].lookPoint().y, 1e-3f) << "step " << step;
        ASSERT_NEAR(cameras[1].lookPoint().z, cameras[0].lookPoint().z, 1e-3f) << "step " << step;
    }
    EXPECT_LT(nearest, cameras[1].distance - 1.0f) << "the slow camera was never held near";
}

// A wall 40 ft wide and 20 high across z = -10, facing the vehicle at the origin, of the
// collision types given, in a zone of its own.
class WallBehind : public testing::Test {
protected:
    void SetUp() override {
        zone = new SearchNode(true);
        auto* tree = new QuadTree(Vec3{-100, 0, -100, 1}, Vec3{100, 0, 100, 1}, 8.0f);
        zone->setStaticSearchMethod(tree);
        zone->setDynamicSearchMethod(tree);
        tree->release();
        const Vec3 corners[4] = {{-20, 0, -10, 1}, {20, 0, -10, 1}, {-20, 20, -10, 1}, {20, 20, -10, 1}};
        const std::uint16_t triangles[6] = {0, 1, 2, 2, 1, 3};
        ASSERT_EQ(wall.buildFromTriangles(corners, triangles, 2, 4), 1);
        wall.setTransform(&IdentityMatrix4);
        view.setScreen(4.0f / 3.0f, 640, 480);
        view.setClipPlanes(1.0f, 2000.0f);
        chase.setCamera(&view);
        chase.init(Vec3{0, 0, 0, 1}, zone, 0.55f, nullptr, FltMax, 0.6f, 2.0f, nullptr, 1, nullptr);
        // Steeply down on the vehicle, looking well ahead of it.
        FollowPreset steep = chasePreset("Steep");
        steep.angleX = 0.5f;
        steep.lookAheadDistance = 6.0f;
        chase.growPresets(1);
        chase.preset(0) = steep;
        chase.selectPreset(0);
        const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
        chase.bindInterface(bit, vehicle.queryInterface(bit));
        chase.activateBehavior(0);
        vehicle.place(Vec3{0, 1, 0, 1}, Vec3{0, 0, 1, 0}, 30);
    }
    void TearDown() override {
        chase.deactivateBehavior();
        wall.removeFromSearch();
        zone->release();
    }
    void build(const char* type) {
        wall.typeBits = collisionTypeRegistry().getTypeBit(type);
        wall.addToSearchNode(zone, SearchStatic, false);
    }
    // Where the vehicle's body point shows on the screen, -1 to 1 across and up.
    std::pair<float, float> onScreen() const {
        const auto& m = view.viewProjection.m;
        const Vec3 p = vehicle.camera.position;
        float c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = p.x * m[0][i] + p.y * m[1][i] + p.z * m[2][i] + m[3][i];
        return {c[0] / c[3], c[1] / c[3]};
    }

    SearchNode* zone = nullptr;
    VelmiranCollisionObject wall;
    Camera view{false};
    QvFollowCamera chase;
    test::FollowedVehicle vehicle;
};

TEST_F(WallBehind, AWallMarkedForCamerasHoldsTheCameraInFrontOfItWithTheVehicleInView) {
    build("CAMERACOLLISION");
    chase.tick(1.0f / 30);
    view.tick(1.0f / 30);
    EXPECT_EQ(chase.rayHit, 1);
    EXPECT_NEAR(view.position.z, -10.0f + 4.0f, 1e-3f) << "twice the clearance off the wall";
    const auto [x, y] = onScreen();
    EXPECT_LT(std::fabs(x), 0.1f);
    EXPECT_LT(std::fabs(y), 0.9f) << "the look came in with the camera";
}

TEST_F(WallBehind, OtherModelsDoNotStopTheRay) {
    build("STATICOBJECT");
    chase.tick(1.0f / 30);
    EXPECT_EQ(chase.rayHit, 0);
    EXPECT_LT(view.position.z, -15.0f);
}

// A floor that is a model marked for cameras (a stadium's), 200 ft across at height 0, with no terrain:
// the player holding the camera down.
class ModelFloor : public testing::Test {
protected:
    void SetUp() override {
        zone = new SearchNode(true);
        auto* tree = new QuadTree(Vec3{-100, 0, -100, 1}, Vec3{100, 0, 100, 1}, 8.0f);
        zone->setStaticSearchMethod(tree);
        zone->setDynamicSearchMethod(tree);
        tree->release();
        const Vec3 corners[4] = {{-100, 0, -100, 1}, {100, 0, -100, 1}, {-100, 0, 100, 1}, {100, 0, 100, 1}};
        const std::uint16_t triangles[6] = {0, 2, 1, 1, 2, 3};
        ASSERT_EQ(floor.buildFromTriangles(corners, triangles, 2, 4), 1);
        floor.setTransform(&IdentityMatrix4);
        floor.typeBits = collisionTypeRegistry().getTypeBit("CAMERACOLLISION");
        floor.addToSearchNode(zone, SearchStatic, false);
        view.setScreen(4.0f / 3.0f, 640, 480);
        view.setClipPlanes(1.0f, 2000.0f);
        chase.setCamera(&view);
        chase.init(Vec3{0, 0, 0, 1}, zone, 0.55f, nullptr, FltMax, 0.6f, 2.0f, nullptr, 1, nullptr);
        FollowPreset behind = chasePreset("Behind");
        behind.angleX = 0.2f;
        chase.growPresets(1);
        chase.preset(0) = behind;
        chase.selectPreset(0);
        const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
        chase.bindInterface(bit, vehicle.queryInterface(bit));
        chase.activateBehavior(0);
    }
    void TearDown() override {
        chase.deactivateBehavior();
        floor.removeFromSearch();
        zone->release();
    }

    SearchNode* zone = nullptr;
    VelmiranCollisionObject floor;
    Camera view{false};
    QvFollowCamera chase;
    test::FollowedVehicle vehicle;
};

TEST_F(ModelFloor, HoldingTheCameraDownStopsAtTheFloorStandingOrDriving) {
    for (const float speed : {0.0f, 40.0f}) {
        SCOPED_TRACE(speed);
        chase.pitchOffset = 0.0f;
        chase.activateBehavior(0);
        vehicle.place(Vec3{0, 1, 0, 1}, Vec3{0, 0, 1, 0}, speed);
        PlayerInput down;
        down.axis[3] = 1.0f;
        float lowest = 1.0f;
        for (int i = 0; i < 90; ++i) {
            chase.applyControls(down);
            chase.tick(1.0f / 30);
            lowest = std::min(lowest, chase.pitch);
            ASSERT_GT(view.position.y, 0.0f) << "step " << i << ": under the floor";
        }
        EXPECT_EQ(chase.heldAtMinimumHeight, 1) << "the floor holds the camera";
        EXPECT_GT(lowest, -0.3f) << "the view went on down past the floor";
        EXPECT_GT(horizontal(view.position, vehicle.camera.position), 6.0f) << "the eye came onto the car";
    }
}

TEST(RaceCameraStabilizer, SmallSlopesOfTheNoseAreIgnored) {
    RaceCamera camera;
    struct Case {
        float noseY, kept;
    };
    const Case cases[] = {{0.1f, 0.0f}, {0.25f, 0.1f}, {-0.25f, -0.067f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        test::FollowedVehicle vehicle;
        vehicle.camera.forward = Vec3{0, c.noseY, 1, 0};
        EXPECT_NEAR(RaceCamera::rawDirection(vehicle.camera).y, c.kept, 1e-6f) << c.noseY;
    }
    EXPECT_FLOAT_EQ(RaceCamera::stabilizerThreshold, 0.15f);
}

TEST_F(RaceLaw, ATakeOffSwapsTheFilterConstantsInTheSameStep) {
    RaceCamera::targetLookAirborneFilter = Vec3{0.5f, 0.9f, 0.5f, 1};
    law.airbornePositionY = 0.7f;
    law.airborneLookY = 0.8f;
    law.normalPositionY = 0.3f;
    law.normalLookY = 0.3f;
    vehicle.place(Vec3{0, 5, 0, 1}, Vec3{0, 0, 1, 0}, 40);
    vehicle.camera.velocity = Vec3{0, 10, 40, 0};
    vehicle.camera.airborne = 1;
    law.tick(1.0f / 30);
    EXPECT_EQ(law.airborneState, 1);
    EXPECT_FLOAT_EQ(law.lookDirectionFilter->y().timeConstant(), 0.9f);
    EXPECT_FLOAT_EQ(law.positionFilter->y().timeConstant(), 0.7f);
    EXPECT_FLOAT_EQ(law.lookFilter->y().timeConstant(), 0.8f);
    EXPECT_FLOAT_EQ(law.lookFilter->x().timeConstant(), 0.2f) << "only the height's";
    vehicle.camera.airborne = 0;
    law.tick(1.0f / 30);
    EXPECT_EQ(law.airborneState, 0);
    EXPECT_FLOAT_EQ(law.lookDirectionFilter->y().timeConstant(), 0.38f);
    EXPECT_FLOAT_EQ(law.positionFilter->y().timeConstant(), 0.3f);
}

TEST_F(RaceLaw, ReversingFastPullsTheCameraBackUpTo2Point3Times) {
    struct Case {
        float speed, factor;
    };
    for (const Case c : {Case{70, 2.3f}, Case{200, 2.3f}, Case{0.1f, 1.0f}}) {
        vehicle.place(Vec3{0, 1, 0, 1}, Vec3{0, 0, 1, 0}, -c.speed);
        law.cut = 1;
        law.tick(1.0f / 30);
        law.tick(1.0f / 30);
        EXPECT_NEAR(law.distance, 20.0f * c.factor, 1e-3f) << c.speed;
    }
}

TEST_F(RaceLaw, ALookBackViewSitsAheadAndLooksBehind) {
    FollowPreset back = chasePreset("Back");
    back.isLookBackCam = 1;
    back.angleY = 1.0f; // ignored: the view is fixed
    back.angleX = 0.0f;
    back.lookAheadDistance = 12.0f;
    usePreset(back);
    vehicle.place(Vec3{0, 1, 0, 1}, Vec3{0, 0, 1, 0}, 30);
    law.tick(1.0f / 30);
    EXPECT_NEAR(view.position.z, 20.0f, 1e-2f);
    EXPECT_NEAR(view.position.x, 0.0f, 1e-2f);
    EXPECT_NEAR(law.lookTargetNow.z, -12.0f, 1e-2f);
    EXPECT_NEAR(law.lookTargetNow.y, 4.0f, 1e-2f);
}

class RaceCameraFiles : public testing::Test {
protected:
    void SetUp() override {
        FollowPresetLayout l;
        FollowPreset p = chasePreset("Race");
        p.positionFilters = Vec3{0.2f, 0.45f, 0.2f, 1};
        p.lookFilters = Vec3{0.2f, 0.35f, 0.2f, 1};
        l.presets = {p};
        RaceCameraGeneral general;
        general.positionAirborneY = 1.25f;
        general.airborneFilter = Vec3{0.4f, 0.6f, 0.4f, 1};
        general.stabilizerThreshold = 0.05f;
        files.add("Cam\\RC_General.ini", test::presetFileText({l}, &general));
        files.add("Cam\\RC_Plain.ini", test::presetFileText({l}));
        files.add("Cam\\RC_NoViews.ini", "[General]\nY_Look_AirborneFilter = 2\n");
        files.serve();
    }
    test::CameraFiles files;
    test::DisplayShape shape{1};
};

TEST_F(RaceCameraFiles, TheGeneralSectionSetsTheAirborneFiltersAndEveryRaceCameraSharesIt) {
    RaceCamera camera;
    ASSERT_EQ(camera.init(Vec3{0, 0, 0, 1}, nullptr, 0.55f, "Cam\\RC_General.ini", FltMax, 0.6f, 2, nullptr,
                          0, nullptr),
              1);
    EXPECT_FLOAT_EQ(camera.normalPositionY, 0.45f);
    EXPECT_FLOAT_EQ(camera.airbornePositionY, 1.25f);
    EXPECT_FLOAT_EQ(camera.normalLookY, 0.35f);
    EXPECT_FLOAT_EQ(camera.airborneLookY, 0.35f) << "a key the section lacks keeps the ground's";
    EXPECT_FLOAT_EQ(RaceCamera::stabilizerThreshold, 0.05f);
    EXPECT_FLOAT_EQ(RaceCamera::targetLookAirborneFilter.y, 0.6f);
    EXPECT_FLOAT_EQ(RaceCamera::targetLookNormalFilter.y, 0.38f);
    // A file without the section leaves the shared settings; the air then filters as the ground.
    RaceCamera::stabilizerThreshold = 0.07f;
    RaceCamera plain;
    EXPECT_FLOAT_EQ(RaceCamera::stabilizerThreshold, 0.15f) << "a new race camera resets them";
    RaceCamera::stabilizerThreshold = 0.07f;
    ASSERT_EQ(plain.init(Vec3{0, 0, 0, 1}, nullptr, 0.55f, "Cam\\RC_Plain.ini", FltMax, 0.6f, 2, nullptr, 0,
                         nullptr),
              1);
    EXPECT_FLOAT_EQ(RaceCamera::stabilizerThreshold, 0.07f);
    EXPECT_FLOAT_EQ(plain.airbornePositionY, plain.normalPositionY);
    // A copy takes the presets and the ground's constants, not the source's airborne ones.
    RaceCamera copy;
    ASSERT_EQ(copy.init(Vec3{0, 0, 0, 1}, nullptr, 0.55f, "Cam\\RC_Plain.ini", FltMax, 0.6f, 2, &camera, 0,
                        nullptr),
              1);
    EXPECT_EQ(copy.presetCount(), 1);
    EXPECT_FLOAT_EQ(copy.airbornePositionY, 0.45f);
}

TEST_F(RaceCameraFiles, AFileWithoutViewsOpensAndLeavesTheTable) {
    RaceCamera camera;
    ASSERT_EQ(camera.init(Vec3{0, 0, 0, 1}, nullptr, 0.55f, "Cam\\RC_Plain.ini", FltMax, 0.6f, 2, nullptr, 0,
                          nullptr),
              1);
    EXPECT_EQ(camera.loadPresets("Cam\\RC_NoViews.ini", nullptr), 1);
    EXPECT_EQ(camera.presetCount(), 1);
    EXPECT_STREQ(camera.preset(0).name, "Race");
    EXPECT_FLOAT_EQ(camera.airborneLookY, 2.0f);
    EXPECT_EQ(camera.loadPresets("Cam\\RC_Missing.ini", nullptr), 0);
}

} // namespace
} // namespace engine
