#include "engine/physics/physics_object.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/renderable_object.h"
#include "engine/world/velmiran_object.h"
#include "physics_world_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::PhysicsManager;
using engine::PhysicsObject;
using engine::Vec3;
using engine::VelmiranObject;
using physics_world::v;

constexpr float Step = 1.0f / 30.0f;

// A crate of 386.4 lb (12 slugs), 2 by 1 by 4 ft, whose ray set reaches its corners.
struct Crate : ::testing::Test {
    void SetUp() override {
        engine::buildMathTables();
        world.addFiles({{"Col\\cratem.col", physics_world::boxRaySet(1.0f, 0.5f, 2.0f)}});
        manager = std::make_unique<PhysicsManager>(true, 32, 32);
        manager->particleSystem.simulationRate = 115.0f;
        node = new VelmiranObject(true);
        node->setOwnBounds(v(0, 0, 0), v(1.0f, 0.5f, 2.0f), 2.3f);
        node->setLocalPosition(0, 5, 0);
        body = std::make_unique<PhysicsObject>(true);
        ASSERT_EQ(body->createWithObject(node, &world.terrain, 0, "crate.xsm", nullptr, world.zone,
                                         manager.get(), nullptr, nullptr),
                  body.get());
    }
    void TearDown() override {
        body.reset();
        node->release();
        manager.reset();
    }
    void read(const char* text) {
        engine::ParamFile file;
        ASSERT_EQ(file.loadText(text), 1);
        ASSERT_EQ(file.selectSection("Crate"), 1);
        body->readParameters(&file);
    }
    float nodeHeight() {
        Vec3 p;
        node->getPositionRelativeTo(nullptr, p);
        return p.y;
    }

    physics_world::World world;
    std::unique_ptr<PhysicsManager> manager;
    VelmiranObject* node = nullptr;
    std::unique_ptr<PhysicsObject> body;
};

TEST_F(Crate, WeightAndBoxGiveMassAndInertia) {
    read("[Crate]\nWeight = 386.4\n");
    const engine::PhysicsRigidBodyParticle& p = *body->body();
    EXPECT_NEAR(p.mass, 12.0f, 1e-4f);
    EXPECT_NEAR(p.inertia.x, 34.0f, 1e-3f);
    EXPECT_NEAR(p.inertia.y, 40.0f, 1e-3f);
    EXPECT_NEAR(p.inertia.z, 10.0f, 1e-3f);
    EXPECT_NEAR(body->parameters().weightForce.y, -386.4f, 1e-3f);
    EXPECT_NEAR(body->collisionModel()->collisionMass, 12.0f, 1e-4f);
    // The ray set came from "crate" + "m.col" and sizes the contact list.
    ASSERT_NE(body->mesh(), nullptr);
    EXPECT_EQ(body->collisionModel()->contactCapacity(), 8);
    EXPECT_EQ(body->flags & PhysicsObject::FlagCollision, PhysicsObject::FlagCollision);
}

TEST_F(Crate, FallsSettlesRestsAndIsResetAfterResetTime) {
    read("[Crate]\nWeight = 386.4\nResetTime = 1.0\n");
    EXPECT_EQ(manager->particleSystem.substepCount(Step), 4);
    body->activate();
    ASSERT_EQ(body->body()->enabled, 1);
    EXPECT_EQ(manager->modelCount(), 1);
    EXPECT_EQ(manager->disableListenerCount(), 1);

    float lowest = nodeHeight();
    int steps = 0;
    while (body->body()->enabled && steps < 300) {
        manager->tick(Step);
        lowest = std::min(lowest, nodeHeight());
        ++steps;
    }
    // It fell onto the ground, came to rest on its springs and was switched off.
    ASSERT_EQ(body->body()->enabled, 0) << "still moving after " << steps << " steps";
    EXPECT_GT(steps, 10);
    EXPECT_LT(lowest, 0.5f);
    EXPECT_NEAR(nodeHeight(), 0.5f, 0.1f);
    EXPECT_LT(engine::length3(body->body()->velocity), 0.3f);
    EXPECT_EQ(manager->modelCount(), 0); // a resting body leaves the contact loop
    EXPECT_GE(body->restTimer, 0.0f);

    // ResetTime later it is back at its start, and the listener is dropped.
    const float rested = nodeHeight();
    for (int i = 0; i < 25; ++i)
        manager->tick(Step);
    EXPECT_EQ(nodeHeight(), rested);
    for (int i = 0; i < 10; ++i)
        manager->tick(Step);
    EXPECT_NEAR(nodeHeight(), 5.0f, 1e-4f);
    EXPECT_EQ(manager->disableListenerCount(), 0);
    EXPECT_EQ(body->body()->enabled, 0);
}

TEST_F(Crate, NegativeResetTimeLeavesTheRestedBodyWhereItIs) {
    read("[Crate]\nWeight = 386.4\nResetTime = -1\n");
    body->activate();
    for (int i = 0; i < 300 && body->body()->enabled; ++i)
        manager->tick(Step);
    ASSERT_EQ(body->body()->enabled, 0);
    EXPECT_EQ(manager->disableListenerCount(), 0);
    const float rested = nodeHeight();
    for (int i = 0; i < 200; ++i)
        manager->tick(Step);
    EXPECT_EQ(nodeHeight(), rested);
}

TEST_F(Crate, LeavingTheTerrainResetsInTheSameStep) {
    read("[Crate]\nWeight = 386.4\n");
    body->placeAt(v(126.5f, 5, 0), v(0, 0, 1), v(0, 1, 0));
    body->setStartPose(v(0, 5, 0), v(0, 0, 1), v(0, 1, 0));
    body->activate();
    body->body()->velocity = v(120, 0, 0);
    manager->tick(Step);
    Vec3 p;
    node->getPositionRelativeTo(nullptr, p);
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, 5.0f, 1e-4f);
    EXPECT_EQ(body->body()->enabled, 0);
}

TEST_F(Crate, RestThresholdsAreStrict) {
    read("[Crate]\nWeight = 386.4\n");
    engine::PhysicsRigidBodyParticle& p = *body->body();
    struct Case {
        float speed, rate;
        bool rest;
    } cases[] = {{0.29f, 0.1f, true}, {0.3f, 0.0f, false}, {0.0f, 0.3f, false}, {0.0f, 0.0f, true}};
    for (const Case& c : cases) {
        p.velocity = v(c.speed, 0, 0);
        p.angularVelocity = v(0, c.rate, 0);
        EXPECT_EQ(body->isAtRest(), c.rest) << c.speed << " " << c.rate;
    }
    // A body that was just enabled is never at rest before its first force step.
    body->activate();
    p.velocity = v(0, 0, 0);
    p.angularVelocity = v(0, 0, 0);
    EXPECT_FALSE(body->isAtRest());
}

TEST_F(Crate, WithoutCollisionFilesTheBodyHasNoCollision) {
    auto bare = std::make_unique<PhysicsObject>(true);
    auto* n = new VelmiranObject(true);
    ASSERT_NE(bare->createWithObject(n, &world.terrain, 0, "missing", nullptr, world.zone, manager.get(),
                                     nullptr, nullptr),
              nullptr);
    EXPECT_EQ(bare->mesh(), nullptr);
    EXPECT_EQ(bare->flags & PhysicsObject::FlagCollision, 0);
    bare.reset();
    n->release();
}

TEST_F(Crate, BodiesOfOneSlotShareTheirRecord) {
    engine::PhysicsParameterSlot slot;
    auto a = std::make_unique<PhysicsObject>(true);
    auto b = std::make_unique<PhysicsObject>(true);
    auto* na = new VelmiranObject(true);
    auto* nb = new VelmiranObject(true);
    a->createWithObject(na, &world.terrain, 0, "a", nullptr, nullptr, manager.get(), &slot, nullptr);
    b->createWithObject(nb, &world.terrain, 0, "b", nullptr, nullptr, manager.get(), &slot, nullptr);
    EXPECT_EQ(&a->parameters(), &b->parameters());
    EXPECT_STREQ(a->getName(), "b"); // the name lives in the shared record
    a.reset();
    b.reset();
    na->release();
    nb->release();
}

// A crate model whose root sits at (3, 1, 2) in its file.
std::vector<std::uint8_t> crateModel() {
    engine::GeometryFileSource model;
    model.nodes[0].name = "crate";
    model.nodes[0].local.m[3][0] = 3.0f;
    model.nodes[0].local.m[3][1] = 1.0f;
    model.nodes[0].local.m[3][2] = 2.0f;
    model.nodes[0].halfExtent = v(1.0f, 0.5f, 2.0f);
    model.materials = {"wood"};
    model.levels = {engine::GeometryLevelSource{0.0f, {engine::GeometrySurfaceSource{}}}};
    return engine::writeGeometryFile(model);
}

// Renderables made as a loader that marks shadow receivers would leave them.
engine::RenderableObject* makeReceiver(bool active) {
    auto* r = new engine::RenderableObject(active);
    r->modeFlags |= engine::RenderableObject::ModeShadowReceiver;
    return r;
}

TEST_F(Crate, CreateLoadsItsModelAndStartsAtThePose) {
    world.addFiles({{"crate.dxg", crateModel()}});
    const auto previous = engine::setRenderableObjectMaker(&makeReceiver);
    struct Case {
        Vec3 position, forward;
        Vec3 start;
    } cases[] = {
        {v(4, 6, -2), v(1, 0, 0), v(4, 6, -2)},
        // The zero vector: the model's own translation, which the node then gives up.
        {v(0, 0, 0), v(0, 0, 1), v(3, 1, 2)},
    };
    for (const Case& c : cases) {
        auto made = std::make_unique<PhysicsObject>(true);
        ASSERT_EQ(made->create(c.position, c.forward, v(0, 1, 0), &world.terrain, 0, "crate", nullptr,
                               world.zone, 0, manager.get(), nullptr, nullptr),
                  made.get());
        auto* model = dynamic_cast<engine::RenderableObject*>(made->sceneNode());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->parent(), nullptr); // placed as a root of its own
        EXPECT_EQ(static_cast<engine::GameObject*>(model)->parent(), made.get());
        EXPECT_EQ(model->modeFlags & engine::RenderableObject::ModeShadowReceiver, 0);
        EXPECT_EQ(made->startPosition.x, c.start.x);
        EXPECT_EQ(made->startPosition.y, c.start.y);
        EXPECT_EQ(made->startPosition.z, c.start.z);
        Vec3 at;
        model->getPositionRelativeTo(nullptr, at);
        EXPECT_NEAR(at.x, c.start.x, 1e-5f);
        EXPECT_NEAR(at.y, c.start.y, 1e-5f);
        EXPECT_NEAR(at.z, c.start.z, 1e-5f);
        const engine::Matrix4& pose = model->worldMatrix();
        EXPECT_NEAR(pose.m[2][0], c.forward.x, 1e-5f);
        EXPECT_NEAR(pose.m[2][2], c.forward.z, 1e-5f);
        EXPECT_NEAR(made->body()->position.x, c.start.x, 1e-5f);
        // The collision files follow the model's name, the inertia its bounds.
        EXPECT_NE(made->mesh(), nullptr);
        engine::ParamFile file;
        ASSERT_EQ(file.loadText("[Crate]\nWeight = 386.4\n"), 1);
        ASSERT_EQ(file.selectSection("Crate"), 1);
        made->readParameters(&file);
        EXPECT_NEAR(made->body()->inertia.x, 34.0f, 1e-3f);
        EXPECT_NEAR(made->body()->inertia.z, 10.0f, 1e-3f);
    }
    engine::setRenderableObjectMaker(previous);
}

TEST_F(Crate, CreateWithoutItsModelFailsCleanly) {
    auto made = std::make_unique<PhysicsObject>(true);
    EXPECT_EQ(made->create(v(1, 2, 3), v(0, 0, 1), v(0, 1, 0), &world.terrain, 0, "nothing", nullptr,
                           world.zone, 0, manager.get(), nullptr, nullptr),
              nullptr);
    EXPECT_EQ(made->sceneNode(), nullptr);
    EXPECT_EQ(made->body(), nullptr);
    EXPECT_EQ(made->firstChild(), nullptr);
    EXPECT_EQ(manager->particleSystem.particleCount(), 1); // only the fixture's crate
}

} // namespace

namespace {

// A body with its planes as well as its rays ends cleanly both ways it can go: released
// through the object tree (its children first, the planes among them) or deleted.
TEST(BodyWithPlanes, GoesCleanlyReleasedOrDeleted) {
    engine::buildMathTables();
    physics_world::World world;
    engine::CollisionPlaneSource planes;
    planes.halfExtents = v(1, 0.5f, 2);
    planes.planes.push_back({v(-1, 0.5f, -2), v(1, 0.5f, -2), v(-1, 0.5f, 2), v(1, 0.5f, 2)});
    world.addFiles({{"Col\\panelm.col", physics_world::boxRaySet(1.0f, 0.5f, 2.0f)},
                    {"Col\\panelf.col", engine::writeCollisionPlanes(planes, 2, false)}});
    PhysicsManager manager(true, 8, 8);
    for (const bool released : {true, false}) {
        auto* node = new VelmiranObject(true);
        node->setOwnBounds(v(0, 0, 0), v(1.0f, 0.5f, 2.0f), 2.3f);
        auto* body = new PhysicsObject(true);
        ASSERT_EQ(body->createWithObject(node, &world.terrain, 0, "panel", nullptr, world.zone, &manager,
                                         nullptr, nullptr),
                  body);
        ASSERT_NE(body->plane(), nullptr);
        EXPECT_EQ(body->firstChild(), body->plane());
        if (released)
            body->release();
        else
            delete body;
        node->release();
    }
}

} // namespace
