#include "engine/anim/physics_character.h"

#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_force.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/collision_query.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/particle_collision_constraint.h"
#include "engine/physics/particle_constraint.h"
#include "engine/physics/physics_file_writer.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/rigid_body_pin_constraint.h"
#include "engine/physics/tests/physics_world_support.h"
#include "engine/world/velmiran_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::ParamSectionSource;
using engine::PhysicsCharacter;
using engine::RagdollFileSource;
using engine::Vec3;
using engine::VelmiranObject;
using physics_world::v;

ParamSectionSource rigidPart(const char* name, float mass) {
    ParamSectionSource s;
    s.set("Type", std::string("RigidBody")).set("Name", std::string(name)).set("DefaultCG", 0);
    s.set("CG", v(0, -1, 0))
        .set("Mass", mass)
        .set("Inertia", v(1, 1, 1))
        .set("AngularRateDamping", v(1, 1, 1));
    return s;
}

// A leg hanging from a hip pinned in the air, kept above the ground.
RagdollFileSource leg() {
    RagdollFileSource f;
    f.simulationRate = 120.0f;
    f.parts = {rigidPart("Thigh", 2.0f), rigidPart("Shin", 1.5f), rigidPart("Foot", 0.5f)};
    ParamSectionSource hipKnee, kneeAnkle, hold, ground;
    hipKnee.set("Type", std::string("PinToPart")).set("Part1", 1).set("Part2", 2).set("ConstrainAngles", 1);
    hipKnee.set("MinAngles", v(-90, 0, 0)).set("MaxAngles", v(10, 0, 0));
    kneeAnkle.set("Type", std::string("pintopart")).set("Part1", 2).set("Part2", 3);
    hold.set("Type", std::string("PinToVector")).set("Part", 1).set("PinPosition", v(0, 10, 0));
    ground.set("Type", std::string("Terrain")).set("Restitution", 0.0f).set("Friction", 1.0f);
    ParamSectionSource strange, badPart;
    strange.set("Type", std::string("Rope"));
    badPart.set("Type", std::string("PinToVector")).set("Part", 9);
    f.constraints = {hipKnee, kneeAnkle, hold, ground, strange, badPart};
    return f;
}

std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

struct Ragdoll : ::testing::Test {
    void SetUp() override {
        engine::buildMathTables();
        const char* names[] = {"Root", "Thigh", "Shin", "Foot"};
        for (const char* n : names) {
            nodes.push_back(new VelmiranObject(true));
            nodes.back()->setName(n);
        }
        for (int i = 1; i < 4; ++i)
            nodes[i - 1]->addChild(nodes[i]);
        pose();
    }
    // The leg hanging straight down from 10 ft, as it starts.
    void pose() {
        for (int i = 0; i < 4; ++i) {
            engine::Matrix4 m = engine::IdentityMatrix4;
            m.m[3][1] = i == 0 ? 10.0f : (i > 1 ? -2.0f : 0.0f);
            nodes[static_cast<std::size_t>(i)]->setLocalMatrix(m);
        }
    }
    void TearDown() override {
        for (int i = 3; i >= 1; --i)
            nodes[i - 1]->removeChild(nodes[i]);
        for (VelmiranObject* n : nodes)
            n->release();
    }
    std::vector<VelmiranObject*> nodes;
    physics_world::World world;
};

TEST_F(Ragdoll, FileBuildsPartsAndConstraints) {
    world.addFiles({{"leg.phy", bytes(engine::writeRagdollFile(leg()))}});
    PhysicsCharacter c;
    ASSERT_EQ(c.setup(nodes[0], "leg.phy", &world.terrain, 0, nullptr, nullptr), 1);
    ASSERT_EQ(c.partCount(), 3);
    engine::ParticleSystem& s = *c.particleSystem();
    EXPECT_EQ(s.particleCount(), 3);
    EXPECT_EQ(s.substepCount(1.0f / 30.0f), 5);
    const float masses[] = {2.0f, 1.5f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.part(i).particle, s.particle(i));
        EXPECT_EQ(c.part(i).node, nodes[static_cast<std::size_t>(i + 1)]);
        EXPECT_EQ(c.part(i).boneIndex, static_cast<std::uint32_t>(i + 1));
        EXPECT_EQ(c.part(i).particle->mass, masses[i]);
    }
    // Unknown types and constraints naming missing parts build nothing.
    ASSERT_EQ(s.constraintCount(), 4);
    EXPECT_EQ(s.constraint(0)->kind, engine::ConstraintRigidBodyPin);
    EXPECT_EQ(s.constraint(1)->kind, engine::ConstraintRigidBodyPin);
    EXPECT_EQ(s.constraint(2)->kind, engine::ConstraintPin);
    EXPECT_EQ(s.constraint(3)->kind, engine::ConstraintTerrain);
    auto* knee = static_cast<engine::RigidBodyPinConstraint*>(s.constraint(0));
    EXPECT_EQ(knee->bodyA, c.part(0).particle);
    EXPECT_EQ(knee->bodyB, c.part(1).particle);
    // The joint sits at the shin node's origin: (0, -2, 0) from the thigh node, CG (0, -1, 0).
    EXPECT_NEAR(knee->pinA.y, -1.0f, 1e-6f);
    EXPECT_NEAR(knee->pinB.y, 1.0f, 1e-6f);
    EXPECT_EQ(knee->constrainAngles, 1);
    EXPECT_EQ(s.forceCount(), 1); // the character's own gravity
}

TEST_F(Ragdoll, CollisionForcesAndConstraintsJoinTheirParts) {
    RagdollFileSource f = leg();
    ParamSectionSource bump, contact, missing;
    bump.set("Type", std::string("Collision")).set("Part", 2).set("Spring", 300.0f).set("Friction", 0.6f);
    contact.set("Type", std::string("collision")).set("Part", 3).set("Restitution", 0.2f);
    contact.set("Friction", 0.5f).set("RotationScale", 0.25f);
    missing.set("Type", std::string("Collision")).set("Part", 7);
    f.forces = {bump, missing};
    f.constraints.push_back(contact);
    world.addFiles({{"leg.phy", bytes(engine::writeRagdollFile(f))}});
    PhysicsCharacter c;
    ASSERT_EQ(c.setup(nodes[0], "leg.phy", &world.terrain, 0, nullptr, world.zone), 1);
    engine::ParticleSystem& s = *c.particleSystem();

    ASSERT_EQ(s.forceCount(), 2); // gravity and the one force naming a real part
    auto* force = dynamic_cast<engine::CollisionForce*>(s.force(1));
    ASSERT_NE(force, nullptr);
    EXPECT_EQ(force->particle, c.part(1).particle);
    ASSERT_NE(force->model, nullptr);
    EXPECT_FLOAT_EQ(force->model->stiffness, 300.0f);
    EXPECT_FLOAT_EQ(force->model->friction, 0.6f);

    ASSERT_EQ(s.constraintCount(), 5);
    auto* constraint = static_cast<engine::ParticleCollisionConstraint*>(s.constraint(4));
    ASSERT_EQ(constraint->kind, engine::ConstraintCollision);
    EXPECT_FLOAT_EQ(constraint->restitution, 0.2f);
    EXPECT_FLOAT_EQ(constraint->friction, 0.5f);
    EXPECT_FLOAT_EQ(constraint->unpenetrationScale, 1.0f);
    EXPECT_FLOAT_EQ(constraint->rotationScale, 0.25f);
}

TEST_F(Ragdoll, PartsLandOnStaticSceneryThroughTheNeighboursGatheredEachStep) {
    // The leg, free, with every part colliding, over a floor 20 ft across at y = 2 and the
    // ground far below.
    RagdollFileSource f = leg();
    f.constraints.resize(2);
    for (int part = 1; part <= 3; ++part) {
        ParamSectionSource contact;
        contact.set("Type", std::string("Collision")).set("Part", part);
        f.constraints.push_back(contact);
    }
    world.addFiles({{"freeleg.phy", bytes(engine::writeRagdollFile(f))}});
    world.terrain.height = -50.0f;
    auto floor = physics_world::sceneryMesh({v(-10, 2, -10), v(-10, 2, 10), v(10, 2, -10), v(10, 2, 10)},
                                            {0, 1, 2, 2, 1, 3}, "STATICOBJECT");
    floor->addToSearchNode(world.zone, engine::SearchStatic, false);

    // Dropped, and thrown down at 40 ft/s: the neighbours gathered at a step reach where the
    // parts go in it.
    for (const float speed : {0.0f, 40.0f}) {
        SCOPED_TRACE(testing::Message() << "thrown at " << speed << " ft/s");
        pose();
        PhysicsCharacter thrown;
        ASSERT_EQ(thrown.setup(nodes[0], "freeleg.phy", &world.terrain, 0, nullptr, world.zone), 1);
        thrown.snapRequest = 1;
        thrown.tick(1.0f / 30.0f);
        for (int i = 0; i < thrown.partCount(); ++i)
            thrown.part(i).particle->velocity = v(0, -speed, 0);
        for (int i = 0; i < 90; ++i)
            thrown.tick(1.0f / 30.0f);
        for (int i = 0; i < thrown.partCount(); ++i)
            EXPECT_GT(thrown.part(i).particle->position.y, 2.0f) << "part " << i << " above the floor";
        EXPECT_NEAR(thrown.part(2).particle->position.y, 3.0f, 0.3f) << "the foot rests on it";
    }
    PhysicsCharacter c;
    ASSERT_EQ(c.setup(nodes[0], "freeleg.phy", &world.terrain, 0, nullptr, world.zone), 1);
    c.snapRequest = 1;
    c.tick(1.0f / 30.0f);
    c.tick(1.0f / 30.0f);
    engine::ParticleSystem& s = *c.particleSystem();
    auto& lowest = static_cast<engine::ParticleCollisionConstraint&>(*s.constraint(4));
    const engine::CollisionQuery* gathered = lowest.neighbours();
    ASSERT_NE(gathered, nullptr) << "the solves test the step's gathered neighbours";
    bool floorThere = false;
    for (int i = 0; i < gathered->hitCount(); ++i)
        floorThere =
            floorThere || gathered->hit(i).entry == static_cast<engine::SearchableObject*>(floor.get());
    EXPECT_TRUE(floorThere);
}

// The zone's moving objects come from a plain list, every one of them, whatever lies near:
// hundreds of them far away (riders' parts, toys) take no room from the one under the leg.
TEST_F(Ragdoll, PartsLandOnAMovingFloorAmongHundredsOfMovingObjectsFarAway) {
    RagdollFileSource f = leg();
    f.constraints.resize(2);
    for (int part = 1; part <= 3; ++part) {
        ParamSectionSource contact;
        contact.set("Type", std::string("Collision")).set("Part", part);
        f.constraints.push_back(contact);
    }
    world.addFiles({{"freeleg.phy", bytes(engine::writeRagdollFile(f))}});
    world.terrain.height = -50.0f;
    std::vector<engine::SphereCollisionObject*> far;
    for (int i = 0; i < 400; ++i) {
        auto* sphere = new engine::SphereCollisionObject(true);
        sphere->createEmptyResult(engine::CollisionObject::FlagDetects |
                                  engine::CollisionObject::FlagCollidable);
        sphere->setSphere(engine::ZeroPoint, 0.2f, nullptr);
        sphere->setOwnerAndType(nullptr, engine::collisionTypeRegistry().getTypeBit("PHYSICSBODY"));
        const Vec3 at = v(100.0f, -40.0f, -100.0f + 0.5f * static_cast<float>(i));
        sphere->moveSphere(&at, nullptr);
        sphere->updateTransform();
        sphere->addToSearchNode(world.zone, engine::SearchDynamic, true);
        far.push_back(sphere);
    }
    auto floor = physics_world::sceneryMesh({v(-10, 2, -10), v(-10, 2, 10), v(10, 2, -10), v(10, 2, 10)},
                                            {0, 1, 2, 2, 1, 3}, "PHYSICSOBJECT");
    floor->addToSearchNode(world.zone, engine::SearchDynamic, false);
    PhysicsCharacter c;
    ASSERT_EQ(c.setup(nodes[0], "freeleg.phy", &world.terrain, 0, nullptr, world.zone), 1);
    c.snapRequest = 1;
    c.tick(1.0f / 30.0f);
    for (int i = 0; i < 90; ++i)
        c.tick(1.0f / 30.0f);
    EXPECT_NEAR(c.part(2).particle->position.y, 3.0f, 0.3f) << "the foot rests on the floor";
    for (engine::SphereCollisionObject* sphere : far)
        sphere->release();
}

TEST_F(Ragdoll, APartOfAnotherTypeRefusesTheFile) {
    RagdollFileSource f = leg();
    f.parts[1].keys[0].second = "Spring";
    world.addFiles({{"bad.phy", bytes(engine::writeRagdollFile(f))}});
    PhysicsCharacter c;
    EXPECT_EQ(c.setup(nodes[0], "bad.phy", &world.terrain, 0, nullptr, nullptr), 0);
    EXPECT_EQ(c.partCount(), 0);
    EXPECT_EQ(c.particleSystem()->particleCount(), 0);
    c.tick(1.0f / 30.0f); // an empty system steps without effect
}

// A rate or a pass count past the bounds of a step's work refuses the file, as the 92-byte
// rider with a rate of 444,444,120 a second did.
TEST_F(Ragdoll, RatesAndPassesPastTheirBoundsRefuseTheFile) {
    const struct {
        const char* what;
        float rate;
        int iterations;
        int loaded;
    } cases[] = {
        {"the bounds", 1000.0f, 64, 1},      {"a huge rate", 444444120.0f, 1, 0},
        {"a rate past 1000", 1001.0f, 1, 0}, {"a negative rate", -5.0f, 1, 0},
        {"65 passes", 120.0f, 65, 0},        {"negative passes", 120.0f, -1, 0},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RagdollFileSource f = leg();
        f.simulationRate = c.rate;
        f.iterations = c.iterations;
        const std::string name = "rate" + std::to_string(++round) + ".phy";
        world.addFiles({{name, bytes(engine::writeRagdollFile(f))}});
        PhysicsCharacter ch;
        EXPECT_EQ(ch.setup(nodes[0], name.c_str(), &world.terrain, 0, nullptr, nullptr), c.loaded);
        EXPECT_EQ(ch.partCount(), c.loaded ? 3 : 0);
        ch.tick(1.0f / 30.0f);
    }
}

TEST_F(Ragdoll, MissingFileGivesNoParts) {
    nodes[0]->setName("Rider.xsm");
    PhysicsCharacter c;
    EXPECT_EQ(c.setup(nodes[0], nullptr, &world.terrain, 0, nullptr, nullptr), 1);
    EXPECT_EQ(c.physicsFileName, "Rider.phy");
    EXPECT_EQ(c.partCount(), 0);
}

TEST_F(Ragdoll, GravityAndTheStepDriveTheNodes) {
    world.addFiles({{"leg.phy", bytes(engine::writeRagdollFile(leg()))}});
    PhysicsCharacter c;
    ASSERT_EQ(c.setup(nodes[0], "leg.phy", &world.terrain, 0, nullptr, nullptr), 1);
    c.part(0).particle->force = v(0, 0, 0);
    c.applyForces(1.0f / 120.0f);
    EXPECT_NEAR(c.part(0).particle->force.y, -64.4f, 1e-4f);

    // Snap the ragdoll onto the pose, then let it fall for a while: the free foot drops,
    // the pinned thigh stays, and the nodes follow their particles.
    c.snapRequest = 1;
    c.tick(1.0f / 30.0f);
    EXPECT_EQ(c.snapRequest, 0);
    EXPECT_EQ(c.characterFlags & (PhysicsCharacter::FlagAnimationPose), PhysicsCharacter::FlagAnimationPose);
    EXPECT_NEAR(c.part(2).particle->position.y, 10 - 4 - 1, 1e-4f);
    EXPECT_EQ(c.part(2).particle->velocity.y, 0.0f);
    for (int i = 0; i < 10; ++i)
        c.tick(1.0f / 30.0f);
    EXPECT_EQ(c.characterFlags & PhysicsCharacter::FlagAnimationPose, 0);
    Vec3 foot;
    nodes[3]->getPositionRelativeTo(nullptr, foot);
    const engine::PhysicsRigidBodyParticle& p = *c.part(2).particle;
    Vec3 offset;
    engine::rotateByQuaternion(offset, p.orientation, p.centerOfGravity);
    EXPECT_NEAR(foot.y, p.position.y - offset.y, 1e-3f);
    EXPECT_GT(c.part(0).particle->position.y, 8.0f);

    // Physics switched off: the ragdoll freezes.
    c.physicsEnabled = 0;
    const Vec3 frozen = c.part(2).particle->position;
    c.tick(1.0f / 30.0f);
    EXPECT_EQ(c.part(2).particle->position.y, frozen.y);
}

} // namespace
