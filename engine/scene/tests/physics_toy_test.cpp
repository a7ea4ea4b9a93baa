#include "engine/scene/physics_toy.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_object.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/renderable_object.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/tests/scene_world_support.h"
#include "engine/scene/toy_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using engine::ParamFile;
using engine::PhysicsManager;
using engine::PhysicsToy;
using engine::PhysicsToyEnableTriggerAction;
using engine::ToyManager;
using engine::TriggerAction;
using engine::Vec3;

constexpr float Step = 1.0f / 30.0f;

// The geometry of a 2 by 1 by 4 ft crate, whose ray set the world holds as well.
std::vector<std::uint8_t> crateGeometry() {
    engine::GeometryFileSource f;
    f.nodes[0].name = "Crate";
    f.nodes[0].halfExtent = Vec3{1.0f, 0.5f, 2.0f, 1.0f};
    f.nodes[0].radius = 2.3f;
    f.materials = {"Wood"};
    f.levels = {engine::GeometryLevelSource{0.0f, {engine::GeometrySurfaceSource{}}}};
    return engine::writeGeometryFile(f);
}

// A level with flat ground, one zone and a toy manager; toys come from toy-file texts.
struct PhysicsToys : ::testing::Test {
    void SetUp() override {
        engine::buildMathTables();
        world.addFiles({{"Col\\cratem.col", physics_world::boxRaySet(1.0f, 0.5f, 2.0f)},
                        {"crate.dxg", crateGeometry()}});
        scene.terrain = &world.terrain;
        scene.addZone(world.zone, world.zone);
    }
    void load(const std::string& text) {
        ASSERT_EQ(file.loadText(text), 1);
        toys.loadToys(&file);
    }
    PhysicsToy* toy(int i) { return dynamic_cast<PhysicsToy*>(toys.toy(i)); }
    static Vec3 nodePosition(PhysicsToy* t) {
        Vec3 p;
        t->body->sceneNode()->getPositionRelativeTo(nullptr, p);
        return p;
    }
    std::unique_ptr<TriggerAction> action(const char* keys) {
        ParamFile actionFile;
        EXPECT_EQ(actionFile.loadText(std::string("[A]\nActionType = EnablePhysicsToy\n") + keys), 1);
        actionFile.selectSection("A");
        std::unique_ptr<TriggerAction> made = toys.createTriggerAction(&actionFile);
        EXPECT_NE(dynamic_cast<PhysicsToyEnableTriggerAction*>(made.get()), nullptr);
        if (made) made->resolveReferences(nullptr);
        return made;
    }

    scene_world::World world;
    engine::BasicScene scene;
    ToyManager toys;
    ParamFile file;
};

const char* const TwoCrates =
    "[PhysicsToys]\nNumberOfPhysicsToys = 2\n"
    "[PhysicsToy1]\nName = CrateA\nSLT = crate\nPosition = 0, 5, 0\nWeight = 386.4\n"
    "[PhysicsToy2]\nName = CrateB\nSLT = crate\nPosition = 20, 8, 0\nWeight = 386.4\n";

TEST_F(PhysicsToys, EachToyStepsInItsOwnManager) {
    load(TwoCrates);
    ASSERT_EQ(toys.toyCount(), 2);
    PhysicsToy* a = toy(0);
    PhysicsToy* b = toy(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a->body, nullptr);
    ASSERT_NE(b->body, nullptr);
    ASSERT_NE(a->manager, b->manager);
    for (PhysicsToy* t : {a, b}) {
        EXPECT_EQ(t->parent(), &toys);
        EXPECT_EQ(t->body->parent(), t);
        EXPECT_EQ(t->body->eventMask(), engine::EventTick);
        EXPECT_EQ(t->manager->parent(), &scene);
        EXPECT_EQ(t->manager->eventMask(), engine::EventAll);
        ASSERT_EQ(t->manager->particleSystem.particleCount(), 1);
        EXPECT_EQ(t->manager->particleSystem.particle(0), t->body->body());
        EXPECT_EQ(t->body->sceneNode(), t->getObject(0));
        EXPECT_NEAR(t->body->body()->mass, 12.0f, 1e-4f) << "the body read the toy's section";
        EXPECT_EQ(t->body->body()->enabled, 0) << "bodies start asleep";
    }
    EXPECT_NEAR(nodePosition(b).x, 20.0f, 1e-4f);

    // Only A is woken: stepping the scene moves A through its manager and leaves B.
    a->body->activate();
    for (int i = 0; i < 10; ++i)
        scene.tick(Step);
    EXPECT_LT(nodePosition(a).y, 4.5f);
    EXPECT_NEAR(nodePosition(b).y, 8.0f, 1e-4f);
    b->body->activate();
    const float aHeight = nodePosition(a).y;
    b->manager->tick(Step);
    EXPECT_EQ(nodePosition(a).y, aHeight) << "B's manager does not step A";
    EXPECT_LT(nodePosition(b).y, 8.0f);
}

TEST_F(PhysicsToys, CentreOfGravityIsSetWithoutMovingTheNode) {
    load("[PhysicsToys]\nNumberOfPhysicsToys = 1\n"
         "[PhysicsToy1]\nName = Tall\nSLT = crate\nPosition = 3, 5, -2\nYaw = 90\nCG = 0, 1, 0\n");
    PhysicsToy* t = toy(0);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->body, nullptr);
    const engine::PhysicsRigidBodyParticle& p = *t->body->body();
    EXPECT_EQ(p.centerOfGravity.y, 1.0f);
    const Vec3 node = nodePosition(t);
    EXPECT_NEAR(node.x, 3.0f, 1e-4f);
    EXPECT_NEAR(node.y, 5.0f, 1e-4f);
    EXPECT_NEAR(node.z, -2.0f, 1e-4f);
    EXPECT_NEAR(p.position.x, 3.0f, 1e-4f);
    EXPECT_NEAR(p.position.y, 6.0f, 1e-4f) << "one foot above the node origin";
    EXPECT_NEAR(p.position.z, -2.0f, 1e-4f);
}

TEST_F(PhysicsToys, CountsOfZeroOrLessLoadNothing) {
    for (const char* count : {"0", "-1"}) {
        load(std::string("[PhysicsToys]\nNumberOfPhysicsToys = ") + count +
             "\n[PhysicsToy1]\nName = A\nSLT = crate\n");
        EXPECT_EQ(toys.toyCount(), 0) << count;
    }
    EXPECT_EQ(scene.firstChild(), nullptr) << "no manager was made";
}

TEST_F(PhysicsToys, ToyWithoutItsWorldObjectKeepsNoBody) {
    load("[PhysicsToys]\nNumberOfPhysicsToys = 2\n"
         "[PhysicsToy1]\nName = Ghost\nSLT = nowhere\n"
         "[PhysicsToy2]\nName = Crate\nSLT = crate\n");
    ASSERT_EQ(toys.toyCount(), 2);
    PhysicsToy* ghost = toy(0);
    EXPECT_EQ(ghost->getObject(0), nullptr);
    EXPECT_EQ(ghost->body, nullptr);
    EXPECT_EQ(ghost->firstChild(), nullptr);
    EXPECT_EQ(ghost->manager->particleSystem.particleCount(), 0);
    EXPECT_NE(toy(1)->body, nullptr) << "the next toy still loads";

    file.selectSection("PhysicsToy1");
    auto* again = new PhysicsToy(true);
    EXPECT_EQ(again->load(&file), nullptr);
    again->release();
}

TEST_F(PhysicsToys, EnableActionSwitchesTheBodyParticle) {
    load(TwoCrates);
    PhysicsToy* b = toy(1);
    std::unique_ptr<TriggerAction> on = action("ToyName = crateb\n");
    std::unique_ptr<TriggerAction> off = action("ToyName = CrateB\nEnabled = 0\n");
    EXPECT_EQ(static_cast<PhysicsToyEnableTriggerAction&>(*on).toy.get(), b);
    on->execute(nullptr, nullptr, 1);
    EXPECT_EQ(b->body->body()->enabled, 1);
    EXPECT_EQ(toy(0)->body->body()->enabled, 0);
    EXPECT_EQ(b->manager->modelCount(), 0) << "the body's registration is left alone";
    EXPECT_TRUE(b->manager->particleSystem.activeParticles().empty());
    off->execute(nullptr, nullptr, 0);
    EXPECT_EQ(b->body->body()->enabled, 0);
    // The toy goes before the trigger fires again: the actions forget it.
    b->release();
    EXPECT_EQ(static_cast<PhysicsToyEnableTriggerAction&>(*on).toy.get(), nullptr);
    on->execute(nullptr, nullptr, 1);
}

TEST_F(PhysicsToys, UnresolvedEnableActionDoesNothing) {
    load(std::string(TwoCrates) + "[MatrixToys]\nNumberOfMatrixToys = 1\n[MatrixToy1]\nName = Sign\n");
    ASSERT_EQ(toys.toyCount(), 3);
    for (const char* keys : {"ToyName = NoSuchToy\n", "ToyName = Sign\n", ""}) {
        std::unique_ptr<TriggerAction> a = action(keys);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(static_cast<PhysicsToyEnableTriggerAction&>(*a).toy.get(), nullptr) << keys;
        a->execute(nullptr, nullptr, 1);
    }
    EXPECT_EQ(toy(1)->body->body()->enabled, 0);
}

TEST_F(PhysicsToys, BodiesGoBeforeTheirManagersWhateverGoesFirst) {
    auto level = std::make_unique<engine::BasicScene>();
    level->terrain = &world.terrain;
    level->addZone(world.zone, world.zone);
    load(TwoCrates);
    PhysicsToy* a = toy(0);
    PhysicsToy* b = toy(1);
    ASSERT_EQ(a->manager->parent(), level.get());
    a->body->activate();
    level.reset(); // the managers leave the scene but live on with their toys
    EXPECT_EQ(a->manager->parent(), nullptr);
    a->manager->tick(Step);
    a->release();                               // children first, then the toy
    delete static_cast<engine::GameObject*>(b); // the toy first, then its children
    EXPECT_EQ(toys.toyCount(), 0);
}

} // namespace
