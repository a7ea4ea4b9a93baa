#include "engine/physics/physics_collection.h"

#include "engine/core/math/trig_tables.h"
#include "engine/physics/physics_file_writer.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_object.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/rigid_body_pin_constraint.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/renderable_object.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/tests/scene_world_support.h"
#include "engine/world/velmiran_object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::BasicScene;
using engine::CollectionFileSource;
using engine::ParamSectionSource;
using engine::PhysicsCollection;
using engine::PhysicsObject;
using engine::VelmiranObject;
using physics_world::v;

ParamSectionSource rigid(const char* name, float weight, float resetTime) {
    ParamSectionSource s;
    s.set("Type", std::string("RigidBody")).set("Name", std::string(name)).set("Weight", weight);
    s.set("ResetTime", resetTime);
    return s;
}

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

struct Collections : ::testing::Test {
    void SetUp() override {
        engine::buildMathTables();
        manager = std::make_unique<engine::PhysicsManager>(true, 32, 32);
        scene.terrain = &world.terrain;

        CollectionFileSource gate;
        gate.resetTime = 3.0f;
        gate.simulationHz = 115.0f;
        gate.parts = {rigid("Post", 100.0f, 2.0f), rigid("Door", 50.0f, 7.0f)};
        ParamSectionSource hinge, spring, glue, loose;
        hinge.set("Type", std::string("PinToBody"))
            .set("Name1", std::string("Post"))
            .set("Name2", std::string("Door"));
        hinge.set("BodyPinPosition1", v(0.5f, 0, 0))
            .set("DisablePartCollision", 1)
            .set("MaxAngles", v(0, 90, 0));
        spring.set("Type", std::string("BodyTorsionSpring")).set("Name", std::string("Door"));
        spring.set("Spring", v(0, 4, 0)).set("Damping", v(0, 1, 0));
        glue.set("Type", std::string("Glue"));
        loose.set("Type", std::string("PinToBody"))
            .set("Name1", std::string("Post"))
            .set("Name2", std::string("Latch"));
        gate.constraints = {hinge, spring, glue, loose};

        CollectionFileSource barrel;
        barrel.parts = {rigid("Barrel", 80.0f, -1.0f)};
        world.addFiles({{"gate.pco", bytes(engine::writeCollectionFile(gate))},
                        {"barrel.pco", bytes(engine::writeCollectionFile(barrel))}});
    }
    void TearDown() override {
        collections.clear();
        for (VelmiranObject* n : nodes)
            n->release();
        manager.reset();
    }
    VelmiranObject* model(const char* nodeName, const char* instance) {
        auto* n = new VelmiranObject(true);
        n->setName(nodeName);
        nodes.push_back(n);
        scene.staticModels.push_back(BasicScene::StaticModel{n, instance, 0});
        return n;
    }
    PhysicsCollection& collection(const char* file, const char* node = nullptr) {
        collections.push_back(std::make_unique<PhysicsCollection>());
        collections.back()->setup(file, node, manager.get(), &scene);
        return *collections.back();
    }

    scene_world::World world;
    BasicScene scene;
    std::unique_ptr<engine::PhysicsManager> manager;
    std::vector<VelmiranObject*> nodes;
    std::vector<std::unique_ptr<PhysicsCollection>> collections;
};

TEST_F(Collections, FileBuildsPartsJointsAndSprings) {
    model("Post", "Post01");
    model("Door", "Door02"); // not the suffix of the first part's instance
    model("Door", "Door01");
    PhysicsCollection& gate = collection("gate.pco");
    EXPECT_EQ(gate.canLoad(nullptr), 1);
    ASSERT_EQ(gate.load(nullptr), 1);
    // The door is looked up as "Door" + "01"; the other free door gets a part as well.
    ASSERT_EQ(gate.partCount(), 3);
    EXPECT_EQ(gate.part(1)->sceneNode(), nodes[2]);
    EXPECT_EQ(gate.part(2)->sceneNode(), nodes[1]);
    for (const auto& m : scene.staticModels)
        EXPECT_EQ(m.used, 1);
    EXPECT_EQ(gate.system.simulationRate, 115.0f);
    EXPECT_EQ(gate.resetTime, 3.0f);
    EXPECT_EQ(gate.system.particleCount(), 3);
    // Each part's own callback force, then the door's torsion spring.
    EXPECT_EQ(gate.system.forceCount(), 4);
    // The hinge; the unknown type and the pin to a missing part build nothing.
    ASSERT_EQ(gate.system.constraintCount(), 1);
    auto* hinge = static_cast<engine::RigidBodyPinConstraint*>(gate.system.constraint(0));
    EXPECT_EQ(hinge->bodyA, gate.part(0)->body());
    EXPECT_EQ(hinge->bodyB, gate.part(1)->body());
    EXPECT_EQ(hinge->pinA.x, 0.5f);
    EXPECT_EQ(hinge->id, 1);
    EXPECT_EQ(gate.hasJoints, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(gate.part(i)->flags & PhysicsObject::FlagRegisterRestListener, 0);
    // Each part keeps its own record.
    EXPECT_STREQ(gate.part(0)->getName(), "Post");
    EXPECT_STREQ(gate.part(1)->getName(), "Door");
    EXPECT_EQ(gate.part(0)->parameters().resetTime, 2.0f);
    EXPECT_EQ(gate.part(1)->parameters().resetTime, 7.0f);
    EXPECT_NEAR(gate.part(1)->body()->mass, 50.0f / 32.2f, 1e-4f);
    EXPECT_EQ(gate.findPart("door"), gate.part(1));
}

TEST_F(Collections, ASingleStaticModelGetsItsPart) {
    model("Barrel", "Barrel");
    PhysicsCollection& c = collection("barrel.pco");
    ASSERT_EQ(c.load(nullptr), 1);
    EXPECT_EQ(c.partCount(), 1);
    EXPECT_EQ(scene.staticModels[0].used, 1);
    // Further free models of the same name get parts of their own in one load.
    model("Barrel", "Barrel2");
    model("Barrel", "Barrel3");
    PhysicsCollection& more = collection("barrel.pco");
    ASSERT_EQ(more.load(nullptr), 1);
    EXPECT_EQ(more.partCount(), 2);
    // Nothing free is left.
    PhysicsCollection& none = collection("barrel.pco");
    EXPECT_EQ(none.canLoad(nullptr), 0);
    EXPECT_EQ(none.load(nullptr), 0);
}

TEST_F(Collections, AOnePartCollectionGathersNodesOfItsName) {
    auto* a1 = model("Barrel", "A1");
    auto* a2 = model("Barrel", "A2");
    auto* other = model("Crate", "C1");
    PhysicsCollection& c = collection("barrel.pco", "Barrel");
    ASSERT_EQ(c.load(a1), 1);
    EXPECT_EQ(c.singlePart, 1);
    EXPECT_EQ(c.load(a2), 1);
    EXPECT_EQ(c.partCount(), 2);
    EXPECT_EQ(c.canLoad(other), 0);
    EXPECT_EQ(c.load(other), 0);
    EXPECT_EQ(c.partCount(), 2);
}

TEST_F(Collections, MissingFilesLoadNothing) {
    model("Post", "Post01");
    PhysicsCollection& c = collection("nothing.pco");
    EXPECT_EQ(c.canLoad(nullptr), 0);
    EXPECT_EQ(c.load(nullptr), 0);
    EXPECT_EQ(c.partCount(), 0);
}

// A count beyond any real collection refuses the file rather than search it for one
// number at a time: the largest counts would otherwise keep the load busy for an hour.
// So does a rate or a pass count that would make one step take minutes.
TEST_F(Collections, CountsPastTheLimitRefuseTheFile) {
    struct Case {
        const char* what;
        const char* counts;
        int loaded;
    } cases[] = {
        {"counts within the limit", "NumberOfPhysicsParts = 4096\nNumberOfConstraints = 4096\n", 1},
        // A rate or pass count past the bounds of a step's work refuses it too.
        {"rate and passes at their bounds",
         "NumberOfPhysicsParts = 1\nSimulationHz = 1000\nNumberOfIterations = 64\n", 1},
        {"a huge rate", "NumberOfPhysicsParts = 1\nSimulationHz = 444444120\n", 0},
        {"a negative rate", "NumberOfPhysicsParts = 1\nSimulationHz = -1\n", 0},
        {"65 passes", "NumberOfPhysicsParts = 1\nNumberOfIterations = 65\n", 0},
        {"the largest pass count", "NumberOfPhysicsParts = 1\nNumberOfIterations = 2147483647\n", 0},
        {"part count past the limit", "NumberOfPhysicsParts = 4097\n", 0},
        {"constraint count past the limit", "NumberOfPhysicsParts = 1\nNumberOfConstraints = 4097\n", 0},
        {"largest part count", "NumberOfPhysicsParts = 2147483647\n", 0},
        {"largest constraint count", "NumberOfPhysicsParts = 1\nNumberOfConstraints = 2147483647\n", 0},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "counts" + std::to_string(++round) + ".pco";
        world.addFiles({{name, bytes(std::string("[PhysicsParts]\n") + c.counts +
                                     "[PhysicsPart1]\nType = RigidBody\nName = Barrel\nWeight = 80\n")}});
        model("Barrel", "Barrel");
        PhysicsCollection& collection = this->collection(name.c_str());
        // Stop before the largest counts when the limit is gone: they would not return.
        ASSERT_EQ(collection.load(nullptr), c.loaded);
        ASSERT_EQ(collection.partCount(), c.loaded);
    }
}

TEST_F(Collections, JointedPartsWakeTogetherAndRestTogether) {
    model("Post", "Post01");
    model("Door", "Door01");
    PhysicsCollection& gate = collection("gate.pco");
    ASSERT_EQ(gate.load(nullptr), 1);
    EXPECT_FALSE(gate.ticking());
    gate.hit(nullptr, nullptr);
    EXPECT_TRUE(gate.ticking());
    EXPECT_EQ(manager->disableListenerCount(), 1);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(gate.part(i)->body()->enabled, 1);
    // Both at rest after a step: disabled together, then reset 3 s later.
    for (int i = 0; i < 2; ++i)
        gate.part(i)->flags2 &= static_cast<std::uint8_t>(~PhysicsObject::Flag2JustEnabled);
    EXPECT_EQ(gate.restTick(1.0f / 30.0f), 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(gate.part(i)->body()->enabled, 0);
    EXPECT_EQ(gate.timer, 3.0f);
    EXPECT_EQ(gate.restTick(2.0f), 0);
    EXPECT_EQ(gate.restTick(1.5f), 1);
    EXPECT_FALSE(gate.ticking());
}

TEST_F(Collections, CreatedPartsLoadTheirModelAtAPoseInTheFoundNodesFrame) {
    CollectionFileSource crane, ghost;
    ParamSectionSource hook = rigid("Crane", 100.0f, -1.0f);
    hook.set("Create", 1).set("Position", v(0, 1, 2)).set("Look", v(1, 0, 0)).set("Up", v(0, 1, 0));
    crane.parts = {hook};
    ParamSectionSource missing = rigid("Ghost", 100.0f, -1.0f);
    missing.set("Create", 1);
    ghost.parts = {missing};
    engine::GeometryFileSource jib;
    jib.nodes[0].name = "jib";
    jib.materials = {"steel"};
    world.addFiles({{"crane.pco", bytes(engine::writeCollectionFile(crane))},
                    {"ghost.pco", bytes(engine::writeCollectionFile(ghost))},
                    {"crane.dxg", engine::writeGeometryFile(jib)}});
    // The found node: local x along world -z, z along world x, at (10, 0, 5).
    engine::Matrix4 frame = engine::IdentityMatrix4;
    frame.m[0][0] = 0.0f;
    frame.m[0][2] = -1.0f;
    frame.m[2][0] = 1.0f;
    frame.m[2][2] = 0.0f;
    frame.m[3][0] = 10.0f;
    frame.m[3][2] = 5.0f;
    for (const bool givenNode : {true, false}) {
        SCOPED_TRACE(givenNode);
        for (auto& m : scene.staticModels)
            m.used = 1; // the models of the round before
        VelmiranObject* found = model("Crane", "Crane01");
        found->setLocalMatrix(frame);
        // With a node the collection names the model; without, the found node does.
        PhysicsCollection& c = givenNode ? collection("crane.pco", "Crane") : collection("crane.pco");
        ASSERT_EQ(c.load(givenNode ? found : nullptr), 1);
        ASSERT_EQ(c.partCount(), 1);
        PhysicsObject* part = c.part(0);
        auto* made = dynamic_cast<engine::RenderableObject*>(part->sceneNode());
        ASSERT_NE(made, nullptr);
        EXPECT_NE(part->sceneNode(), found);
        EXPECT_STREQ(made->getName(), "jib");
        EXPECT_STREQ(part->getName(), "Crane");
        EXPECT_NEAR(part->body()->mass, 100.0f / 32.2f, 1e-5f);
        engine::Vec3 at;
        made->getPositionRelativeTo(nullptr, at);
        EXPECT_NEAR(at.x, 12.0f, 1e-5f);
        EXPECT_NEAR(at.y, 1.0f, 1e-5f);
        EXPECT_NEAR(at.z, 5.0f, 1e-5f);
        const engine::Matrix4& pose = made->worldMatrix();
        EXPECT_NEAR(pose.m[2][0], 0.0f, 1e-5f);
        EXPECT_NEAR(pose.m[2][2], -1.0f, 1e-5f);
        EXPECT_NEAR(pose.m[1][1], 1.0f, 1e-5f);
    }
    // A created part whose model is missing builds nothing.
    model("Ghost", "Ghost01");
    PhysicsCollection& none = collection("ghost.pco");
    EXPECT_EQ(none.load(nullptr), 0);
    EXPECT_EQ(none.partCount(), 0);
}

} // namespace
