// The thrill camera: where it stands for a vehicle on the ground and in the air, its zoom as
// the vehicle rushes away, its height settling, and the ray that keeps the spot off walls.
#include "engine/race/game/qv_thrill_camera.h"

#include "engine/core/bit_field_registry.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/race/tests/camera_test_support.h"
#include "engine/render/camera.h"
#include "engine/world/quad_tree.h"
#include "engine/world/search_node.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

constexpr float Step = 1.0f / 30;

class Thrill : public testing::Test {
protected:
    void SetUp() override {
        view.setScreen(4.0f / 3.0f, 640, 480);
        view.setClipPlanes(1.0f, 2000.0f);
        thrill.setCamera(&view);
        thrill.init(75.0f, 18.0f, 200.0f, 20.0f, 5.0f, FltMax, nullptr, nullptr);
        bind(vehicle);
    }
    void bind(test::FollowedVehicle& v) {
        thrill.unbindAll();
        const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
        thrill.bindInterface(bit, v.queryInterface(bit));
    }
    void expectAt(const Vec3& p, float x, float y, float z, float tolerance = 1e-4f) {
        EXPECT_NEAR(p.x, x, tolerance);
        EXPECT_NEAR(p.y, y, tolerance);
        EXPECT_NEAR(p.z, z, tolerance);
    }

    Camera view{false};
    QvThrillCamera thrill;
    test::FollowedVehicle vehicle;
};

TEST_F(Thrill, OnTheGroundTheSpotIsAheadAndToTheRightHalfWayDown) {
    vehicle.place(Vec3{0, 0, 0, 1}, Vec3{0, 0, 1, 0}, 40);
    thrill.activateBehavior(0);
    thrill.tick(Step);
    // 1.5 s ahead, back 0.2 s, 0.45 s of travel aside; 5 ft clearance and a foot more.
    expectAt(thrill.desiredPosition, 18, 6, 52);
    expectAt(view.position, 18, 6, 52);
    // Looking at the raised body.
    Vec3 toVehicle{0 - 18.0f, 3 - 6.0f, 0 - 52.0f, 0};
    normalize3(toVehicle, toVehicle);
    EXPECT_NEAR(dot3(view.forward, toVehicle), 1.0f, 1e-5f);
    EXPECT_EQ(thrill.cut, 0) << "the view always blends in";

    // A slow vehicle is placed as if it went 30 ft/s.
    vehicle.place(Vec3{0, 0, 0, 1}, Vec3{0, 0, 1, 0}, 20);
    thrill.activateBehavior(0);
    thrill.tick(Step);
    expectAt(thrill.desiredPosition, 13.5f, 6, 39);
}

TEST_F(Thrill, TheSpotIsChosenOnceEachTimeTheViewIsSwitchedOn) {
    vehicle.place(Vec3{0, 0, 0, 1}, Vec3{0, 0, 1, 0}, 40);
    thrill.activateBehavior(1);
    thrill.tick(Step);
    const Vec3 spot = view.position;
    vehicle.place(Vec3{0, 0, 30, 1}, Vec3{1, 0, 0, 0}, 40);
    thrill.tick(Step);
    expectAt(view.position, spot.x, spot.y, spot.z);
    thrill.deactivateBehavior();
    thrill.activateBehavior(1);
    thrill.tick(Step);
    expectAt(view.position, 0 + 1.5f * 40 - 0.2f * 40, 6, 30 - 18);
}

TEST_F(Thrill, AJumpIsWatchedFromBesideItsFlight) {
    test::TestGround ground;
    thrill.init(75.0f, 18.0f, 200.0f, 20.0f, 5.0f, FltMax, nullptr, &ground);
    vehicle.place(Vec3{0, 30, 20, 1}, Vec3{0, 0, 1, 0}, 50);
    vehicle.camera.airborne = 1;
    vehicle.camera.takeoffPosition = Vec3{0, 10, 0, 1};
    vehicle.camera.takeoffVelocity = Vec3{0, 20, 50, 0};
    thrill.activateBehavior(1);
    thrill.tick(Step);
    const float t = 20 * 0.0310559f * 1.5f;
    EXPECT_NEAR(t, 0.931677f, 1e-5f);
    // Above the ground's 6 ft: the take-off height raised by the climb, less a foot.
    const float h = 10 + t * 20 * 0.1f;
    EXPECT_NEAR(h, 11.863354f, 1e-4f);
    expectAt(thrill.desiredPosition, 22.5f, h - 1, t * 50 - 10, 1e-3f);
}

TEST_F(Thrill, TheViewNarrowsAsTheVehicleRushesAway) {
    vehicle.place(Vec3{0, 0, 0, 1}, Vec3{0, 0, 1, 0}, 40);
    thrill.activateBehavior(1);
    thrill.tick(Step);
    const Vec3 spot = view.position;
    const struct {
        float away, fov;
        int beyond;
    } cases[] = {{10, 75, 0}, {20, 75, 0}, {150, 33.833333f, 0}, {250, 18, 1}, {100, 49.666667f, 1}};
    for (const auto& c : cases) {
        vehicle.place(Vec3{spot.x - c.away, 0, spot.z, 1}, Vec3{0, 0, 1, 0}, 40);
        thrill.tick(Step);
        EXPECT_NEAR(thrill.fov, c.fov, 1e-3f) << c.away;
        EXPECT_NEAR(view.fieldOfView, c.fov, 1e-3f) << c.away;
        EXPECT_EQ(thrill.beyondRange, c.beyond) << "once at the narrowest view, until switched off";
    }
    thrill.deactivateBehavior();
    EXPECT_EQ(thrill.beyondRange, 0);
}

TEST_F(Thrill, OverGroundTheSpotKeepsItsClearanceAndTheHeightSettles) {
    // A bank rising to the right of the track: 20 ft high from x = 10 on.
    test::TestGround ground([](float x, float) { return x > 10 ? 20.0f : 0.0f; });
    thrill.init(75.0f, 18.0f, 200.0f, 20.0f, 5.0f, FltMax, nullptr, &ground);
    vehicle.place(Vec3{0, 0, 0, 1}, Vec3{0, 0, 1, 0}, 40);
    thrill.activateBehavior(1);
    thrill.tick(Step);
    EXPECT_NEAR(thrill.desiredPosition.y, 20 + 5 + 1, 1e-4f) << "above the bank, not half-way into it";
    EXPECT_NEAR(view.position.y, 26, 1e-4f) << "the height filter starts where the spot is";
}

TEST(ThrillBinding, OnlyRecordsWithTheTakeOffCapabilityAreFollowed) {
    QvThrillCamera thrill;
    EXPECT_EQ(thrill.requiredCapabilities, 0x18Bu);
    test::FollowedVehicle rider(1), vehicle;
    vehicle.camera.cameraOffset = Vec3{0, 4.5f, -3, 0};
    const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
    std::uint32_t wanted = 0;
    ASSERT_EQ(thrill.getInterfaceMask(0, &wanted), 1);
    EXPECT_EQ(wanted, bit);
    thrill.bindInterface(bit, rider.queryInterface(bit));
    EXPECT_EQ(thrill.target, nullptr);
    thrill.bindInterface(bit, vehicle.queryInterface(bit));
    EXPECT_EQ(thrill.target, &vehicle.camera);
    EXPECT_EQ(thrill.lookHeight, 4.5f) << "the look height is the record's camera offset";
    thrill.unbindInterface(bit);
    EXPECT_EQ(thrill.target, nullptr);
}

// A wall across z = 40, ahead of a vehicle at the origin, in a zone of its own.
TEST(ThrillWall, AWallMarkedForCamerasMovesTheSpotOneClearanceOffIt) {
    auto* zone = new SearchNode(true);
    auto* tree = new QuadTree(Vec3{-200, 0, -200, 1}, Vec3{200, 0, 200, 1}, 8.0f);
    zone->setStaticSearchMethod(tree);
    zone->setDynamicSearchMethod(tree);
    tree->release();
    VelmiranCollisionObject wall;
    const Vec3 corners[4] = {{-50, -10, 40, 1}, {50, -10, 40, 1}, {-50, 40, 40, 1}, {50, 40, 40, 1}};
    // Facing the vehicle.
    const std::uint16_t triangles[6] = {0, 2, 1, 2, 3, 1};
    ASSERT_EQ(wall.buildFromTriangles(corners, triangles, 2, 4), 1);
    wall.setTransform(&IdentityMatrix4);
    wall.typeBits = collisionTypeRegistry().getTypeBit("CAMERACOLLISION");
    wall.addToSearchNode(zone, SearchStatic, false);
    {
        Camera view(false);
        view.setScreen(4.0f / 3.0f, 640, 480);
        view.setClipPlanes(1.0f, 2000.0f);
        QvThrillCamera thrill;
        thrill.setCamera(&view);
        thrill.init(75.0f, 18.0f, 200.0f, 20.0f, 5.0f, FltMax, zone, nullptr);
        ASSERT_NE(thrill.ray, nullptr);
        test::FollowedVehicle vehicle;
        const std::uint32_t bit = interfaceRegistry().getBit("CameraInterface", true);
        thrill.bindInterface(bit, vehicle.queryInterface(bit));
        vehicle.place(Vec3{0, 0, 0, 1}, Vec3{0, 0, 1, 0}, 40);
        const Vec3 standing{18, 2, 0, 1};
        view.setPose(&standing, nullptr, nullptr, nullptr, nullptr);
        thrill.activateBehavior(1);
        thrill.tick(Step);
        EXPECT_EQ(thrill.rayHit, 1);
        EXPECT_NEAR(thrill.desiredPosition.z, 40 - 5, 0.05f) << "one clearance in front of the wall";
        EXPECT_EQ(thrill.ray->registration(), nullptr) << "the ray is used once per placement";
        thrill.deactivateBehavior();
    }
    wall.removeFromSearch();
    zone->release();
}

} // namespace
} // namespace engine
