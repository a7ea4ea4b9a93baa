// The balloons: one force worked out per tick in turn, the wind, the altitude band, the
// radius round the level's middle, the distance kept between balloons and the ground clamp,
// every limit scaled by the collision force strength.
#include "engine/core/data/param_file.h"
#include "engine/physics/physics_object.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/tests/physics_world_support.h"
#include "engine/world/velmiran_object.h"
#include "game/vehicles/balloon_physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace game {
namespace {

using engine::Vec3;

constexpr float Ground = 10.0f;

class Balloons : public ::testing::Test {
protected:
    void SetUp() override { engine::buildMathTables(); }
    void TearDown() override {
        if (group) group->release();
        for (engine::VelmiranObject* n : nodes)
            n->release();
    }
    // A group of balloons at the points, with the keys given after the body's.
    void make(const std::vector<Vec3>& points, const std::string& keys) {
        group = new BalloonPhysics(true);
        ASSERT_EQ(group->create(static_cast<int>(points.size()), "Balloon", &world.terrain, world.zone,
                                world.zone, nullptr),
                  1);
        group->setSimulationRate(60.0f);
        engine::ParamFile file;
        ASSERT_NE(file.loadText("[PhysicsPart1]\nWeight = 400\nGravityScale = 0\n" + keys), 0);
        for (const Vec3& p : points) {
            auto* node = new engine::VelmiranObject(true);
            node->setName(("Balloon" + std::to_string(nodes.size())).c_str());
            node->setOwnBounds(Vec3{0, 0, 0, 1}, Vec3{5, 6, 5, 1}, 9.0f);
            node->setLocalPosition(p);
            nodes.push_back(node);
            file.selectSection("PhysicsPart1");
            ASSERT_EQ(group->addBalloon(node, file), 1);
        }
    }
    Vec3 force(int i) const { return group->balloon(i).force; }

    physics_world::World world{Ground, 129};
    BalloonPhysics* group = nullptr;
    std::vector<engine::VelmiranObject*> nodes;
};

TEST_F(Balloons, WithNBalloonsEachForceIsWorkedOutEveryNTicks) {
    make({{0, 80, 0, 1}, {60, 80, 0, 1}, {0, 80, 60, 1}},
         "WindStrength = 50, 20, 50\nWindIntensity = 0.7, 0.5, 0.9\nMaxWorldCenterDistance = 1000\n"
         "MaxAltitude = 1000\n");
    std::vector<int> changed;
    for (int tick = 0; tick < 7; ++tick) {
        const Vec3 before[3] = {force(0), force(1), force(2)};
        group->tick(0.1f);
        for (int i = 0; i < 3; ++i) {
            const Vec3 f = force(i);
            if (f.x != before[i].x || f.y != before[i].y || f.z != before[i].z) changed.push_back(i);
        }
        EXPECT_EQ(group->nextBalloon, (tick + 1) % 3);
    }
    EXPECT_EQ(changed, (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    EXPECT_NEAR(group->windTime, 0.7f, 1e-5f);
}

TEST_F(Balloons, OneBalloonIsWorkedOutEveryTickAndDriftsOnItsWind) {
    make({{0, 80, 0, 1}},
         "WindStrength = 200, 0, 200\nWindIntensity = 0.5, 0.5, 0.5\nMaxWorldCenterDistance = 1000\n"
         "MaxAltitude = 1000\n");
    const Vec3 start = group->balloon(0).body->body()->position;
    for (int tick = 0; tick < 60; ++tick) {
        const Vec3 before = force(0);
        group->tick(0.05f);
        if (tick > 0) {
            EXPECT_NE(force(0).x, before.x) << tick;
        }
    }
    const Vec3 now = group->balloon(0).body->body()->position;
    EXPECT_GT(std::fabs(now.x - start.x) + std::fabs(now.z - start.z), 0.1f);
    EXPECT_NEAR(now.y, start.y, 1e-4f) << "no vertical wind, no weight";
    // Its scene object follows the body.
    EXPECT_NEAR(nodes[0]->getLocalPosition().x, now.x, 1e-4f);
}

TEST_F(Balloons, WithoutWindOnlyTheLimitsAndTheOthersPush) {
    const float k = 3.0f;
    make({{0, Ground + 20, 0, 1}, {5, Ground + 20, 0, 1}, {300, Ground + 120, 0, 1}, {0, Ground + 50, 0, 1}},
         "MinBalloonCollisionDistance = 12\nMaxWorldCenterDistance = 200\nMinAltitude = 30\nMaxAltitude = "
         "100\n"
         "CollisionForceStrength = 3\n");
    for (int i = 0; i < 4; ++i)
        group->computeForce(i);
    // Too low by 10 and 7 ft from its neighbour: lifted, and pushed away from it along x.
    EXPECT_NEAR(force(0).y, 10.0f * k, 1e-4f);
    EXPECT_NEAR(force(0).x, -(12.0f - 5.0f) * k, 1e-4f);
    EXPECT_NEAR(force(1).x, (12.0f - 5.0f) * k, 1e-4f);
    // Too high by 20 and 100 ft too far out: pushed down and back in.
    EXPECT_NEAR(force(2).y, -20.0f * k, 1e-4f);
    EXPECT_NEAR(force(2).x, -100.0f * k, 1e-3f);
    // In the band and alone: nothing.
    EXPECT_EQ(force(3).x, 0.0f);
    EXPECT_EQ(force(3).y, 0.0f);
    EXPECT_EQ(force(3).z, 0.0f);
}

TEST_F(Balloons, ExactlyAtAnAltitudeLimitNoVerticalForce) {
    make({{0, Ground + 30, 0, 1}, {100, Ground + 100, 0, 1}},
         "MaxWorldCenterDistance = 1000\nMinAltitude = 30\nMaxAltitude = 100\nCollisionForceStrength = 5\n");
    group->computeForce(0);
    group->computeForce(1);
    EXPECT_EQ(force(0).y, 0.0f);
    EXPECT_EQ(force(1).y, 0.0f);
}

TEST_F(Balloons, AtZeroStrengthTheLimitsDoNothingButTheGroundHolds) {
    make({{0, Ground + 5, 0, 1}, {3, Ground + 500, 0, 1}},
         "MinBalloonCollisionDistance = 1000\nMinAltitude = 30\nMaxAltitude = 100\nCollisionForceStrength = "
         "0\n");
    group->computeForce(0);
    group->computeForce(1);
    EXPECT_EQ(force(0).y, 0.0f);
    EXPECT_EQ(force(1).y, 0.0f);
    EXPECT_EQ(force(0).x, 0.0f);
    // Below the ground it is put back on it, its motion into the ground taken away.
    engine::PhysicsRigidBodyParticle& body = *group->balloon(0).body->body();
    body.position.y = Ground - 4.0f;
    body.velocity = Vec3{2, -6, 1, 0};
    group->computeForce(0);
    EXPECT_EQ(body.position.y, Ground);
    EXPECT_EQ(body.velocity.y, 0.0f);
    EXPECT_EQ(body.velocity.x, 2.0f);
}

// Every key a balloon file gives the group, at values a damaged file may hold: each ends
// within its range (one that is no number keeps the value before it), and the balloons stay
// in the world however long they fly.
TEST_F(Balloons, HostileValuesInTheFileEndInRangeAndTheBalloonsStayFinite) {
    struct Key {
        const char* name;
        bool vector;
        float low, high;
        float (*value)(const BalloonPhysics&);
    };
    const Key keys[] = {
        {"WindStrength", true, -BalloonPhysics::MaxWindStrength, BalloonPhysics::MaxWindStrength,
         [](const BalloonPhysics& g) { return g.windStrength.x; }},
        {"WindIntensity", true, -BalloonPhysics::MaxWindIntensity, BalloonPhysics::MaxWindIntensity,
         [](const BalloonPhysics& g) { return g.windIntensity.y; }},
        {"MinBalloonCollisionDistance", false, 0.0f, BalloonPhysics::MaxDistance,
         [](const BalloonPhysics& g) { return g.minBalloonCollisionDistance; }},
        {"MaxWorldCenterDistance", false, 0.0f, BalloonPhysics::MaxDistance,
         [](const BalloonPhysics& g) { return g.maxWorldCenterDistance; }},
        {"MinAltitude", false, -BalloonPhysics::MaxDistance, BalloonPhysics::MaxDistance,
         [](const BalloonPhysics& g) { return g.minAltitude; }},
        {"MaxAltitude", false, -BalloonPhysics::MaxDistance, BalloonPhysics::MaxDistance,
         [](const BalloonPhysics& g) { return g.maxAltitude; }},
        {"CollisionForceStrength", false, 0.0f, BalloonPhysics::MaxForceStrength,
         [](const BalloonPhysics& g) { return g.collisionForceStrength; }},
    };
    const char* values[] = {"nan", "inf", "-inf", "1e39", "3e38", "-3e38", "0", "-1", "1e-30"};
    for (const Key& key : keys)
        for (const char* value : values) {
            SCOPED_TRACE(std::string(key.name) + " = " + value);
            const std::string v(value);
            std::string keysText = "WindStrength = 50, 20, 50\nWindIntensity = 0.7, 0.5, 0.9\n"
                                   "MinBalloonCollisionDistance = 40\nMaxWorldCenterDistance = 100\n"
                                   "MinAltitude = 30\nMaxAltitude = 100\nCollisionForceStrength = 3\n";
            keysText += std::string(key.name) + " = " + (key.vector ? v + ", " + v + ", " + v : v) + "\n";
            make({{0, Ground + 40, 0, 1}, {20, Ground + 60, 0, 1}, {300, Ground + 500, 80, 1}}, keysText);
            const float got = key.value(*group);
            EXPECT_TRUE(std::isfinite(got));
            EXPECT_GE(got, key.low);
            EXPECT_LE(got, key.high);
            for (int tick = 0; tick < 600; ++tick)
                group->tick(1.0f / 30.0f);
            for (int i = 0; i < group->balloonCount(); ++i) {
                const Vec3 p = group->balloon(i).body->body()->position;
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
            }
            TearDown();
            group = nullptr;
            nodes.clear();
        }
}

TEST_F(Balloons, ASimulationRateBeyondThePhysicsBoundIsRefused) {
    make({{0, 80, 0, 1}}, "");
    for (float hz : {std::nanf(""), INFINITY, -1.0f, 1001.0f, 1e9f}) {
        EXPECT_FALSE(group->setSimulationRate(hz)) << hz;
        EXPECT_EQ(group->particleSystem().simulationRate, 60.0f);
    }
    for (float hz : {0.0f, 120.0f, 1000.0f}) {
        EXPECT_TRUE(group->setSimulationRate(hz)) << hz;
        EXPECT_EQ(group->particleSystem().simulationRate, hz);
    }
}

} // namespace
} // namespace game
