// A body's node moved by something other than its physics is swept from where it was
// to where it is; a surface on the way stops it 1 ft in front.
#include "engine/physics/physics_object.h"

#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/physics/physics_manager.h"
#include "engine/world/velmiran_object.h"
#include "physics_world_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using engine::PhysicsManager;
using engine::PhysicsObject;
using engine::Vec3;
using engine::VelmiranCollisionObject;
using engine::VelmiranObject;
using physics_world::v;

// A wall across x = at, 10 ft high and 10 ft wide, facing -x.
std::unique_ptr<VelmiranCollisionObject> wallAt(float at) {
    return physics_world::sceneryMesh({v(at, 0, -5), v(at, 10, -5), v(at, 0, 5), v(at, 10, 5)},
                                      {0, 2, 1, 1, 2, 3});
}

struct Sweep : ::testing::Test {
    void SetUp() override {
        engine::buildMathTables();
        world.addFiles({{"Col\\crate2m.col", physics_world::boxRaySet(1.0f, 0.5f, 2.0f)}});
        manager = std::make_unique<PhysicsManager>(true, 32, 32);
    }
    void TearDown() override {
        for (auto& body : bodies)
            body.reset();
        for (VelmiranObject* n : nodes)
            n->release();
        manager.reset();
    }
    PhysicsObject* makeBody(const char* name) {
        auto* n = new VelmiranObject(true);
        n->setOwnBounds(v(0, 0, 0), v(1.0f, 0.5f, 2.0f), 2.3f);
        n->setLocalPosition(0, 5, 0);
        nodes.push_back(n);
        bodies.push_back(std::make_unique<PhysicsObject>(true));
        EXPECT_NE(bodies.back()->createWithObject(n, &world.terrain, 0, name, nullptr, world.zone,
                                                  manager.get(), nullptr, nullptr),
                  nullptr);
        return bodies.back().get();
    }
    // Moves the node as an animation would, and gathers around it as a frame's prepare pass does.
    void moveNode(PhysicsObject& body, float x, float y, float z) {
        body.sceneNode()->setLocalPosition(x, y, z);
        body.updateCollisionSearch();
    }
    static Vec3 nodeAt(PhysicsObject& body) {
        Vec3 p;
        body.sceneNode()->getPositionRelativeTo(nullptr, p);
        return p;
    }

    physics_world::World world;
    std::unique_ptr<PhysicsManager> manager;
    std::vector<VelmiranObject*> nodes;
    std::vector<std::unique_ptr<PhysicsObject>> bodies;
};

void expectAt(const Vec3& p, float x, float y, float z, const char* what) {
    EXPECT_NEAR(p.x, x, 1e-4f) << what;
    EXPECT_NEAR(p.y, y, 1e-4f) << what;
    EXPECT_NEAR(p.z, z, 1e-4f) << what;
}

TEST_F(Sweep, ANodeMovedThroughWallsStopsAFootBeforeTheNearest) {
    // Either wall may come first from the search: the nearest hit counts, not the first or last.
    for (bool farFirst : {true, false}) {
        SCOPED_TRACE(farFirst ? "far wall registered first" : "near wall registered first");
        auto far = wallAt(6.0f), near = wallAt(4.0f);
        (farFirst ? far : near)->addToSearchNode(world.zone, engine::SearchStatic, false);
        (farFirst ? near : far)->addToSearchNode(world.zone, engine::SearchStatic, false);
        PhysicsObject& body = *makeBody("crate2.xsm");
        ASSERT_NE(body.highSpeedRay(), nullptr);

        // The first call only takes the position it starts from.
        body.sweepNodeMotion();
        expectAt(body.previousNodePosition, 0, 5, 0, "first call");
        expectAt(nodeAt(body), 0, 5, 0, "first call");

        moveNode(body, 8, 5, 0);
        body.sweepNodeMotion();
        expectAt(body.hitNormal, -1, 0, 0, "normal of the near wall");
        expectAt(nodeAt(body), 3, 5, 0, "node in front of the near wall");
        expectAt(body.previousNodePosition, 3, 5, 0, "sweep goes on from there");
        expectAt(body.nodePosition, 8, 5, 0, "where the node had been moved");

        // Nothing in the way: the node stays and the sweep follows it.
        moveNode(body, 1, 6, 2);
        body.sweepNodeMotion();
        expectAt(nodeAt(body), 1, 6, 2, "free move");
        expectAt(body.previousNodePosition, 1, 6, 2, "free move");
        expectAt(body.hitNormal, -1, 0, 0, "the last hit's normal is kept");
    }
}

TEST_F(Sweep, ABodyWithoutRaysIsNotSwept) {
    auto wall = wallAt(4.0f);
    wall->addToSearchNode(world.zone, engine::SearchStatic, false);
    PhysicsObject& bare = *makeBody("nofile.xsm");
    ASSERT_EQ(bare.highSpeedRay(), nullptr);
    bare.sweepNodeMotion();
    moveNode(bare, 8, 5, 0);
    bare.sweepNodeMotion();
    expectAt(nodeAt(bare), 8, 5, 0, "not swept");
    expectAt(bare.previousNodePosition, 0, 0, 0, "untouched");
}

} // namespace
