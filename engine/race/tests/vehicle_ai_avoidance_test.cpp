#include "engine/race/vehicle_ai_class.h"

#include "ai_test_vehicle.h"
#include "engine/core/math/matrix4.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/world/vegetation_instance.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace engine {
namespace {

using test::AITestVehicle;

// A wall across z = zPlane from x0 to x1, 0 to 4 feet high, facing both ways.
std::unique_ptr<VelmiranCollisionObject> wall(float x0, float x1, float zPlane) {
    const Vec3 vertices[4] = {{x0, 0, zPlane, 1}, {x1, 0, zPlane, 1}, {x0, 4, zPlane, 1}, {x1, 4, zPlane, 1}};
    const std::uint16_t triangles[12] = {0, 2, 1, 1, 2, 3, 0, 1, 2, 1, 3, 2};
    auto mesh = std::make_unique<VelmiranCollisionObject>();
    EXPECT_EQ(mesh->buildFromTriangles(vertices, triangles, 4, 4), 1);
    mesh->setTransform(&IdentityMatrix4);
    return mesh;
}

class TestPlant : public VegetationInstance {
public:
    TestPlant(float x, float z, CollisionObject* partIn = nullptr) : foot{x, 0, z, 1}, part(partIn) {}
    Vec3 instancePosition() const override { return foot; }
    float instanceRadius() const override { return 1.0f; }
    int getCollisionObjectCount() const override { return part != nullptr ? 1 : 0; }
    CollisionObject* getCollisionObject(int) const override { return part; }

    Vec3 foot;
    CollisionObject* part;
};

class VehicleAIAvoidanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::seedRandom(99);
        driver.attach(&vehicle, AIFlagAvoidObstacles, 1u << 4);
        vehicle.drive = false;
        vehicle.velocity = Vec3{0, 0, 30, 0};
        driver.nearCollisionRange = 13.0f;
        vehicle.readState();
    }
    // Avoidance for the straight-on direction at 30 ft/s.
    void avoid() {
        direction = Vec3{0, 0, 1, 0};
        speed = 30.0f;
        driver.avoidObstacles(driver.position, direction, direction, speed, speed);
    }

    AITestVehicle vehicle;
    VehicleAIClass driver;
    Vec3 direction;
    float speed = 0;
};

TEST_F(VehicleAIAvoidanceTest, TheFanSpreadsElevenRaysOverAQuarterTurn) {
    avoid();
    ASSERT_EQ(driver.fanRayCount(), 11);
    EXPECT_EQ(driver.rayDirection(5).x, 0.0f);
    EXPECT_EQ(driver.rayDirection(5).z, 1.0f);
    for (int i = 0; i < 11; ++i) {
        const float a = static_cast<float>(i - 5) * Pi / 22.0f;
        EXPECT_NEAR(driver.rayDirection(i).x, std::sin(a), 1e-3f) << i;
        EXPECT_NEAR(driver.rayDirection(i).z, std::cos(a), 1e-3f) << i;
    }
}

TEST_F(VehicleAIAvoidanceTest, WithEveryRayFreeTheCentreRayKeepsTheWay) {
    avoid();
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(driver.rayAllowedSpeed(i), 30.0f);
    EXPECT_NEAR(direction.x, 0.0f, 1e-6f);
    EXPECT_NEAR(direction.z, 1.0f, 1e-6f);
    EXPECT_EQ(speed, 30.0f);
    EXPECT_TRUE(vehicle.blocks.empty());
    EXPECT_EQ(vehicle.searches, 1);
    EXPECT_EQ(vehicle.searchEnds, 1);
}

TEST_F(VehicleAIAvoidanceTest, AnObstacleOnRayThreeBlocksItsNeighboursAndTheCentreWins) {
    // Ray 3 points 2 pi / 22 to the left; at 30 feet it is near x = -8.45.
    auto obstacle = wall(-9.45f, -7.45f, 28.8f);
    vehicle.nearby.push_back(obstacle.get());
    driver.flags |= AIFlagBlockedResponse;
    avoid();
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(driver.rayAllowedSpeed(i), (i >= 2 && i <= 4) ? 0.0f : 30.0f) << i;
    EXPECT_NEAR(direction.z, 1.0f, 1e-6f);
    EXPECT_EQ(speed, 30.0f);
    EXPECT_EQ(driver.flags & AIFlagBlockedResponse, 0u);
}

TEST_F(VehicleAIAvoidanceTest, AnObstacleAheadTurnsTheWayToTheLowestOfTheBestFreeRays) {
    // Hit by the centre ray only: rays 4 to 6 go; rays 3 and 7 score alike and the lower
    // index wins.
    auto obstacle = wall(-1.0f, 1.0f, 30.0f);
    vehicle.nearby.push_back(obstacle.get());
    driver.lateralDamping = 0.0f;
    avoid();
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(driver.rayAllowedSpeed(i), (i >= 4 && i <= 6) ? 0.0f : 30.0f) << i;
    EXPECT_EQ(driver.rayDirection(3).x, -driver.rayDirection(7).x);
    EXPECT_NEAR(direction.x, driver.rayDirection(3).x, 1e-5f);
    EXPECT_NEAR(direction.z, driver.rayDirection(3).z, 1e-5f);
    EXPECT_EQ(speed, 30.0f);
}

TEST_F(VehicleAIAvoidanceTest, IgnoredAndDisabledObjectsAndThePathSkipTheScan) {
    auto obstacle = wall(-1.0f, 1.0f, 30.0f);
    vehicle.nearby.push_back(obstacle.get());
    obstacle->typeBits = collisionTypeRegistry().getTypeBit("AI_IGNORE");
    avoid();
    EXPECT_EQ(driver.rayAllowedSpeed(5), 30.0f);

    obstacle->typeBits = 0;
    obstacle->deactivate();
    avoid();
    EXPECT_EQ(driver.rayAllowedSpeed(5), 30.0f);

    obstacle->activate();
    driver.flags |= AIFlagOnPath | AIFlagOnPathSkipObjects;
    avoid();
    EXPECT_EQ(driver.rayAllowedSpeed(5), 30.0f);
    EXPECT_EQ(vehicle.searches, 2);
    // 0x80 alone skips collision objects too.
    driver.flags &= ~AIFlagOnPath;
    avoid();
    EXPECT_EQ(driver.rayAllowedSpeed(5), 30.0f);
    // Nothing skipped: blocked.
    driver.flags &= ~AIFlagOnPathSkipObjects;
    avoid();
    EXPECT_EQ(driver.rayAllowedSpeed(5), 0.0f);
}

TEST_F(VehicleAIAvoidanceTest, PlantsNearARayBlockItUnlessSoftOrOnTheTrack) {
    // A plant 50 feet ahead, 10 feet right of the centre ray: within 13 feet of rays 5 and 6.
    TestPlant plant(10.0f, 50.0f);
    vehicle.nearby.push_back(&plant);
    avoid();
    for (int i = 0; i < 11; ++i) {
        const Vec3& d = driver.rayDirection(i);
        const float t = 10.0f * d.x + 50.0f * d.z;
        const float dx = 10.0f - t * d.x, dz = 50.0f - t * d.z;
        const bool near = t > 0 && t <= 100 && dx * dx + dz * dz < 169.0f;
        EXPECT_EQ(driver.rayAllowedSpeed(i), near ? 0.0f : 30.0f) << i;
    }
    EXPECT_EQ(driver.rayAllowedSpeed(5), 0.0f);
    EXPECT_EQ(driver.rayAllowedSpeed(0), 30.0f);

    // Only while both track bits are clear.
    driver.flags |= AIFlagOnPath;
    avoid();
    EXPECT_EQ(driver.rayAllowedSpeed(5), 30.0f);
    driver.flags &= ~AIFlagOnPath;

    VelmiranCollisionObject leaves;
    leaves.typeBits = collisionTypeRegistry().getTypeBit("SOFTFOLIAGE");
    TestPlant soft(10.0f, 50.0f, &leaves);
    vehicle.nearby = {&soft};
    avoid();
    EXPECT_EQ(driver.rayAllowedSpeed(5), 30.0f);

    // Behind the vehicle, or beyond the rays' length, a plant is no obstacle.
    TestPlant behind(0.0f, -5.0f), beyond(0.0f, 101.0f);
    vehicle.nearby = {&behind, &beyond};
    avoid();
    EXPECT_EQ(driver.rayAllowedSpeed(5), 30.0f);
}

TEST_F(VehicleAIAvoidanceTest, SteepClimbsAreRefusedOnlyAtLowSpeed) {
    // The ground rises 1 in 1 to the left (negative x), flat to the right.
    vehicle.ground = [](float x, float) { return x < 0 ? -x : 0.0f; };
    driver.flags |= AIFlagRefuseSteepClimbs;
    vehicle.readState();
    avoid();
    for (int i = 0; i < 11; ++i) {
        const float rise = -20.0f * driver.rayDirection(i).x;
        const bool steep = rise / 20.0f >= 0.5f;
        EXPECT_EQ(driver.rayAllowedSpeed(i), steep ? 0.0f : 30.0f) << i;
        EXPECT_NEAR(driver.rayGroundHeight(i), rise > 0 ? rise : 0.0f, 1e-4f) << i;
    }
    EXPECT_EQ(driver.rayAllowedSpeed(0), 0.0f);
    // At the climbing speed every slope is taken.
    vehicle.velocity = Vec3{0, 0, 45, 0};
    vehicle.readState();
    avoid();
    EXPECT_EQ(driver.rayAllowedSpeed(0), 30.0f);
}

TEST_F(VehicleAIAvoidanceTest, WhenEveryRayIsBlockedTheVehicleDecides) {
    auto obstacle = wall(-200.0f, 200.0f, 20.0f);
    vehicle.nearby.push_back(obstacle.get());
    TestPlant plant(0.0f, 10.0f);
    vehicle.nearby.push_back(&plant);
    driver.flags |= AIFlagRefuseSteepClimbs;
    vehicle.ground = [](float, float z) { return z > 0 ? z : 0.0f; };
    vehicle.velocity = Vec3{0, 0, 10, 0};
    vehicle.readState();
    avoid();
    ASSERT_EQ(vehicle.blocks.size(), 1u);
    EXPECT_EQ(vehicle.blocks[0], AIBlockObject | AIBlockVegetation | AIBlockSteepClimb);
    // The direction and speed are the vehicle's to change.
    EXPECT_EQ(direction.z, 1.0f);
    EXPECT_EQ(speed, 30.0f);
    EXPECT_NE(driver.flags & AIFlagBlockedResponse, 0u);
}

TEST_F(VehicleAIAvoidanceTest, NothingHappensWithoutSpeedOrInterface) {
    direction = Vec3{0, 0, 1, 0};
    speed = 0.0f;
    driver.avoidObstacles(driver.position, direction, direction, speed, speed);
    EXPECT_EQ(vehicle.searches, 0);
    EXPECT_EQ(driver.fanRayCount(), 0);
}

TEST_F(VehicleAIAvoidanceTest, TheSidewaysPartIsCappedAndTheDriftDamped) {
    // Heading +z, but wanting +x: the whole of the chosen way is sideways.
    driver.lateralMargin = 5.0f;
    driver.lateralDamping = 0.0f;
    vehicle.velocity = Vec3{0, 0, 30, 0};
    vehicle.readState();
    direction = Vec3{1, 0, 0, 0};
    speed = 30.0f;
    driver.avoidObstacles(driver.position, direction, direction, speed, speed);
    // Sideways speed relative to the wanted way is 30 (the whole velocity), so the cap is 35
    // and the 30 of the chosen ray passes: the way stays +x.
    EXPECT_NEAR(direction.x, 1.0f, 1e-5f);
    // Moving along x and wanting 1 rad right of the heading: the drift across the wanted way
    // is 30 cos 1, and the 30 sin 1 sideways of the ray is cut to that plus the margin.
    vehicle.velocity = Vec3{30, 0, 0, 0};
    vehicle.readState();
    direction = Vec3{std::sin(1.0f), 0, std::cos(1.0f), 0};
    speed = 30.0f;
    driver.avoidObstacles(driver.position, direction, direction, speed, speed);
    const float f = 30.0f * std::cos(1.0f);
    const float cap = f + 5.0f;
    EXPECT_NEAR(direction.x, cap / std::sqrt(cap * cap + f * f), 1e-3f);
    // Damping takes off the drift across the chosen ray.
    driver.lateralDamping = 2.0f;
    vehicle.velocity = Vec3{10, 0, 30, 0};
    vehicle.readState();
    avoid();
    const float speedNow = std::sqrt(1000.0f);
    const float x = -10.0f * 2.0f / speedNow;
    const float z = 30.0f;
    EXPECT_NEAR(direction.x, x / std::sqrt(x * x + z * z), 1e-4f);
}

} // namespace
} // namespace engine
