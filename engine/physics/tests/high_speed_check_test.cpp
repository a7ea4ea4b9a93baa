// A body with the high-speed check does not tunnel through a static object: its ray from
// where it was to where it is finds the surface it passed, puts it back in front and stops
// its motion into that surface. Bodies moving with the surface are left alone.
#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_object.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/world/velmiran_object.h"
#include "physics_world_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using engine::PhysicsManager;
using engine::PhysicsObject;
using engine::Vec3;
using engine::VelmiranCollisionObject;
using engine::VelmiranObject;
using physics_world::v;

constexpr float Step = 1.0f / 30.0f;

// A closed box from lo to hi, every face turned outwards.
std::unique_ptr<VelmiranCollisionObject> boxMesh(const Vec3& lo, const Vec3& hi) {
    std::vector<Vec3> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(v((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z));
    const Vec3 centre = v((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
    const std::uint16_t quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                       {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    std::vector<std::uint16_t> triangles;
    for (const auto& q : quads) {
        for (int half = 0; half < 2; ++half) {
            std::uint16_t t[3] = {q[0], q[half + 1], q[half + 2]};
            Vec3 e1, e2, n, out;
            engine::sub3(e1, corners[t[1]], corners[t[0]]);
            engine::sub3(e2, corners[t[2]], corners[t[0]]);
            engine::cross3(n, e1, e2);
            engine::sub3(out, corners[t[0]], centre);
            if (engine::dot3(n, out) < 0) std::swap(t[1], t[2]);
            triangles.insert(triangles.end(), t, t + 3);
        }
    }
    return physics_world::sceneryMesh(corners, triangles);
}

// A 2 by 1 by 4 ft crate over a 20 ft wide box 3 ft high, far above the ground.
struct CrateOverBox : ::testing::Test {
    void SetUp() override {
        engine::buildMathTables();
        world.addFiles({{"Col\\crate3m.col", physics_world::boxRaySet(1.0f, 0.5f, 2.0f)}});
        manager = std::make_unique<PhysicsManager>(true, 32, 32);
        manager->particleSystem.simulationRate = 115.0f;
        box = boxMesh(v(-10, 0, -10), v(10, 3, 10));
        box->addToSearchNode(world.zone, engine::SearchStatic, false);
    }
    void TearDown() override {
        crate.reset();
        if (node) node->release();
        manager.reset();
    }
    // The crate at height y moving straight down, with the check on or off.
    void makeCrate(float y, float speed, bool check) {
        node = new VelmiranObject(true);
        node->setOwnBounds(v(0, 0, 0), v(1.0f, 0.5f, 2.0f), 2.3f);
        node->setLocalPosition(0, y, 0);
        crate = std::make_unique<PhysicsObject>(true);
        ASSERT_NE(crate->createWithObject(node, &world.terrain, 0, "crate3.xsm", nullptr, world.zone,
                                          manager.get(), nullptr, nullptr),
                  nullptr);
        engine::ParamFile file;
        ASSERT_EQ(file.loadText(std::string("[Crate]\nWeight = 386.4\nSpeedThreshold = 0\n"
                                            "ResetOffEdgeOfWorld = 0\nHighSpeedMinCollisionAngle = 0.5\n"
                                            "CheckForHighSpeedCollisions = ") +
                                (check ? "1" : "0") + "\n"),
                  1);
        file.selectSection("Crate");
        crate->readParameters(&file);
        crate->activate();
        crate->body()->velocity = v(0, -speed, 0);
    }
    float height() const { return crate->body()->position.y; }

    physics_world::World world{-200.0f};
    std::unique_ptr<PhysicsManager> manager;
    std::unique_ptr<VelmiranCollisionObject> box;
    VelmiranObject* node = nullptr;
    std::unique_ptr<PhysicsObject> crate;
};

// Dropped from 12 ft at a speed, with the check on or off.
struct HighSpeed : CrateOverBox, ::testing::WithParamInterface<std::tuple<float, bool>> {
    void SetUp() override {
        CrateOverBox::SetUp();
        makeCrate(12.0f, std::get<0>(GetParam()), std::get<1>(GetParam()));
    }
};

TEST_P(HighSpeed, ACrateDoesNotPassThroughAStaticBox) {
    float lowest = height();
    for (int step = 0; step < 90; ++step) {
        manager->tick(Step);
        lowest = std::fmin(lowest, height());
    }
    if (!std::get<1>(GetParam())) {
        EXPECT_LT(height(), -10.0f) << "without the check the crate tunnels";
        return;
    }
    // It may be inside the box for the step before the check sees it, never below it.
    EXPECT_GT(lowest, 0.0f);
    EXPECT_NEAR(height(), 3.5f, 0.3f) << "it comes to rest on top";
    EXPECT_LT(std::fabs(crate->body()->velocity.y), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(SpeedsAndSwitch, HighSpeed,
                         ::testing::Combine(::testing::Values(60.0f, 150.0f), ::testing::Bool()));

TEST_F(CrateOverBox, ABoxMovedByAnAnimatedBodyAlongWithTheCrateLeavesItAlone) {
    // The crate has just entered the box's top at 60 ft/s; the box's animated owner moves
    // down at 60 ft/s too, or up.
    const struct {
        const char* what;
        float boxSpeed;
        bool corrected;
    } cases[] = {
        {"no owner", 0.0f, true}, {"moving with it", -60.0f, false}, {"moving against it", 60.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* boxNode = new VelmiranObject(true);
        engine::PhysicsAnimatedBody owner(true);
        owner.bodyKind = engine::BodyAnimated;
        owner.setNode(boxNode);
        owner.tick(Step);
        boxNode->setLocalPosition(0, c.boxSpeed * Step, 0);
        owner.tick(Step);
        box->body = c.boxSpeed != 0.0f ? &owner : nullptr;
        makeCrate(2.0f, 60.0f, true);
        crate->collisionModel()->checkHighSpeedCollision(Step);
        if (c.corrected) {
            EXPECT_NEAR(height(), 5.0f, 1e-3f) << "2 ft above the top";
            EXPECT_EQ(crate->body()->velocity.y, 0.0f);
        } else {
            EXPECT_EQ(height(), 2.0f);
            EXPECT_EQ(crate->body()->velocity.y, -60.0f);
        }
        box->body = nullptr;
        crate.reset();
        node->release();
        node = nullptr;
        boxNode->release();
    }
}

} // namespace
