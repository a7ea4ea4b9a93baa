#include "engine/physics/particle_collision_constraint.h"

#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/collision_query.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/physics/particle_system.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/terrain_collision_grid.h"
#include "engine/world/quad_tree.h"
#include "engine/world/search_list.h"
#include "engine/world/search_node.h"
#include "engine/world/velmiran_object.h"
#include "physics_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using engine::ParticleCollisionConstraint;
using engine::PhysicsParticle;
using engine::PhysicsRigidBodyParticle;
using engine::Vec3;
using physics_test::expectNear;

constexpr float h = 1.0f / 60.0f;

struct GroundCase {
    const char* name;
    float height;      // of the part's centre
    float normalSpeed; // of the part, up positive
    float restitution;
    float expectedHeight;
    float expectedSpeed;
};

class ParticleCollisionGround : public ::testing::TestWithParam<GroundCase> {};

// Flat ground at y = 0 and a part of radius 0.5 sliding at 2 ft/s along x.
TEST_P(ParticleCollisionGround, PushesOutAlongTheNormalAndRestitutesApproachOnly) {
    const GroundCase& c = GetParam();
    physics_test::PlaneTerrain ground(0.0f);
    PhysicsParticle part;
    part.setRadius(0.5f);
    part.position = Vec3{1.0f, c.height, 1.0f, 1.0f};
    part.velocity = Vec3{2.0f, c.normalSpeed, 0.0f, 1.0f};
    ParticleCollisionConstraint constraint;
    constraint.attach(&ground, &part, nullptr);
    constraint.restitution = c.restitution;
    constraint.friction = 0.5f;
    constraint.solve(h, 1);
    EXPECT_NEAR(part.position.y, c.expectedHeight, 1e-6f);
    EXPECT_NEAR(part.velocity.y, c.expectedSpeed, 1e-6f);
    const bool touched = c.height < 0.5f;
    EXPECT_NEAR(part.velocity.x, touched ? 1.0f : 2.0f, 1e-6f);
    EXPECT_EQ(constraint.terrainContact, touched ? 1 : 0);
    EXPECT_EQ(constraint.contact, touched ? 1 : 0);
    EXPECT_EQ(constraint.terrainMaterial, 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParticleCollisionGround,
                         ::testing::Values(GroundCase{"resting", 0.4f, 0.0f, 0.0f, 0.5f, 0.0f},
                                           GroundCase{"bounce", 0.3f, -3.0f, 0.5f, 0.5f, 1.5f},
                                           GroundCase{"leavingFast", 0.3f, 6.0f, 0.5f, 0.5f, 6.0f},
                                           // Leaving more slowly than 5 ft/s must not be turned back
                                           // into the ground.
                                           GroundCase{"leavingSlowly", 0.3f, 3.0f, 0.5f, 0.5f, 3.0f},
                                           GroundCase{"above", 0.5f, -3.0f, 0.5f, 0.5f, -3.0f}),
                         [](const ::testing::TestParamInfo<GroundCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ParticleCollisionConstraint, PartOutsideTheTerrainGetsNoTerrainTest) {
    physics_test::PlaneTerrain ground(0.0f, 0.0f, 0.0f, 10.0f);
    PhysicsParticle part;
    part.setRadius(0.5f);
    part.position = Vec3{10.0f, -2.0f, 0.0f, 1.0f}; // on the boundary: not strictly inside
    ParticleCollisionConstraint constraint;
    constraint.attach(&ground, &part, nullptr);
    constraint.solve(h, 1);
    EXPECT_EQ(ground.queries, 0);
    EXPECT_FLOAT_EQ(part.position.y, -2.0f);
    EXPECT_EQ(constraint.contact, 0);
}

TEST(ParticleCollisionConstraint, ContactFlagsAccumulateUntilCleared) {
    physics_test::PlaneTerrain ground(0.0f);
    PhysicsParticle part;
    part.setRadius(0.5f);
    part.position = Vec3{0.0f, 0.2f, 0.0f, 1.0f};
    ParticleCollisionConstraint constraint;
    constraint.attach(&ground, &part, nullptr);
    constraint.solve(h, 1);
    part.position.y = 3.0f;
    constraint.solve(h, 0);
    EXPECT_EQ(constraint.contact, 1);
    EXPECT_EQ(constraint.terrainContact, 1);
    constraint.clearContacts();
    EXPECT_EQ(constraint.contact, 0);
    EXPECT_EQ(constraint.terrainContact, 0);
    EXPECT_EQ(constraint.objectContact, 0);
}

TEST(ParticleCollisionConstraint, RigidPartTakesTheCorrectionAsImpulsesAtItsLever) {
    physics_test::PlaneTerrain ground(0.0f);
    PhysicsRigidBodyParticle part;
    part.setRadius(0.5f);
    part.setMass(2.0f);
    part.setInertia(engine::ZeroPoint); // no turning: the whole push moves the centre
    part.position = Vec3{0.0f, 0.2f, 0.0f, 1.0f};
    part.velocity = Vec3{0.0f, -4.0f, 0.0f, 1.0f};
    ParticleCollisionConstraint constraint;
    constraint.attach(&ground, &part, nullptr);
    ASSERT_EQ(constraint.body, &part);
    constraint.solve(h, 1);
    EXPECT_NEAR(part.position.y, 0.5f, 1e-5f);
    EXPECT_NEAR(part.velocity.y, 0.0f, 1e-5f);
    expectNear(constraint.velocityChange, Vec3{0.0f, 4.0f, 0.0f, 1.0f}, 1e-5f);

    // With inertia the push at the lever below the centre also turns nothing: the
    // lever is along the normal. A part that cannot move at all gets no
    // correction.
    PhysicsRigidBodyParticle fixed;
    fixed.setRadius(0.5f);
    fixed.inverseMass = 0.0f;
    fixed.setInertia(engine::ZeroPoint);
    fixed.position = Vec3{0.0f, 0.2f, 0.0f, 1.0f};
    fixed.velocity = Vec3{0.0f, -4.0f, 0.0f, 1.0f};
    ParticleCollisionConstraint still;
    still.attach(&ground, &fixed, nullptr);
    still.solve(h, 1);
    expectNear(fixed.position, Vec3{0.0f, 0.2f, 0.0f, 1.0f}, 0.0f);
    expectNear(fixed.velocity, Vec3{0.0f, -4.0f, 0.0f, 1.0f}, 0.0f);
    EXPECT_TRUE(physics_test::isFinite(fixed.orientation));
}

TEST(ParticleCollisionConstraint, RayCoversTheDistanceBehindAFastPart) {
    PhysicsParticle part;
    part.setRadius(0.5f);
    part.position = Vec3{0.0f, 10.0f, 0.0f, 1.0f};
    part.velocity = Vec3{200.0f, 0.0f, 0.0f, 1.0f};
    ParticleCollisionConstraint constraint;
    constraint.attach(nullptr, &part, nullptr);
    constraint.solve(h, 1);
    ASSERT_NE(constraint.ray(), nullptr);
    // From 6.7 ft behind the part up to it.
    const float length = 200.0f * h * 2.0f;
    EXPECT_NEAR(constraint.ray()->boundRadius, 0.5f * length, 1e-3f);
    expectNear(constraint.ray()->boundCentre, Vec3{-0.5f * length, 10.0f, 0.0f, 1.0f}, 1e-3f);
    EXPECT_EQ(constraint.contact, 0);
}

// A zone of static scenery the parts collide with.
class SceneContact : public ::testing::Test {
protected:
    void SetUp() override {
        node = new engine::SearchNode(true);
        auto* tree = new engine::QuadTree(Vec3{-100, -100, -100, 1}, Vec3{100, 100, 100, 1}, 4.0f);
        node->setStaticSearchMethod(tree);
        tree->release();
        auto* list = new engine::SearchList(16);
        node->setDynamicSearchMethod(list);
        list->release();
    }
    void TearDown() override {
        scenery.clear();
        node->release();
    }
    engine::CollisionObject* add(const std::vector<std::uint8_t>& file) {
        scenery.emplace_back(engine::createCollisionObjectFromMemory(file, nullptr, "scenery.col", 7));
        engine::CollisionObject* object = scenery.back().get();
        object->typeBits = engine::collisionTypeRegistry().getTypeBit("STATICOBJECT");
        object->setTransform(nullptr);
        object->addToSearchNode(node, engine::SearchStatic, false);
        return object;
    }
    engine::CollisionObject* floorMesh() {
        engine::CollisionMeshSource mesh;
        mesh.positions = {Vec3{0, 0, 0, 1}, Vec3{0, 0, 10, 1}, Vec3{10, 0, 0, 1}, Vec3{10, 0, 10, 1}};
        mesh.faces = {{0, Vec3{0, 1, 0, 0}, {0, 1, 2}}, {0, Vec3{0, 1, 0, 0}, {2, 1, 3}}};
        engine::CollisionFileNode root = engine::fitCollisionNode(mesh.positions.data(), 4);
        root.left = engine::LeafReference | 0;
        root.right = engine::LeafReference | 1;
        mesh.nodes = {root};
        return add(engine::writeCollisionMesh(mesh, 2, false));
    }
    engine::CollisionObject* wall() {
        engine::CollisionPlaneSource source;
        source.halfExtents = Vec3{5, 5, 5, 1};
        // Wound so that its normal faces -x.
        source.planes.push_back({Vec3{5, 0, 0, 1}, Vec3{5, 0, 10, 1}, Vec3{5, 10, 0, 1}, Vec3{5, 10, 10, 1}});
        return add(engine::writeCollisionPlanes(source, 2, false));
    }
    engine::SearchNode* node = nullptr;
    std::vector<std::unique_ptr<engine::CollisionObject>> scenery;
};

// The sphere's contacts come from a query here: the flat terrain grid it names.
TEST_F(SceneContact, SphereContactPushesThePartOutAndTakesItsVelocity) {
    std::vector<float> heights(17 * 17, 0.0f);
    engine::VelmiranTerrainCollisionGrid grid;
    ASSERT_EQ(grid.loadFromMemory(engine::writeTerrainGrid(
                                      engine::buildTerrainGridFromHeights(heights, 17, 17, 8.0f, 8, 16, 16)),
                                  Vec3{0, 0, 0, 1}),
              1);
    engine::CollisionQuery query;
    ASSERT_EQ(query.allocate(8, 10.0f, 1.0f), 1);
    query.terrainGrid = &grid;

    PhysicsParticle part;
    part.setRadius(0.5f);
    part.position = Vec3{20.0f, 0.3f, 20.0f, 1.0f};
    part.velocity = Vec3{1.0f, -3.0f, 0.0f, 1.0f};
    ParticleCollisionConstraint constraint;
    constraint.attach(nullptr, &part, node);
    constraint.query = &query;
    constraint.friction = 1.0f;
    constraint.solve(h, 1);
    EXPECT_EQ(constraint.objectContact, 1);
    EXPECT_EQ(constraint.contact, 1);
    EXPECT_EQ(constraint.terrainContact,
              0); // the grid is an object here, not the height field
    expectNear(constraint.contactNormal, Vec3{0.0f, 1.0f, 0.0f, 1.0f}, 1e-5f);
    EXPECT_NEAR(part.position.y, 0.5f, 1e-4f);
    expectNear(part.velocity, Vec3{1.0f, 0.0f, 0.0f, 1.0f}, 1e-4f);

    // Clear of the ground: nothing.
    constraint.clearContacts();
    part.position.y = 2.0f;
    constraint.solve(h, 1);
    EXPECT_EQ(constraint.contact, 0);
}

// A floor carried by an animation: the part lands on it and, with full grip (friction 0),
// takes the floor's own velocity.
TEST_F(SceneContact, PartTakesTheVelocityOfAnAnimatedSurface) {
    engine::CollisionObject* ground = floorMesh();
    auto* node = new engine::VelmiranObject(true);
    auto* carrier = new engine::PhysicsAnimatedBody(true);
    carrier->setNode(node);
    carrier->tick(1.0f / 30.0f);
    node->setLocalPosition(2.0f, 0.0f, 0.0f); // 2 ft in one step: 60 ft/s along x
    carrier->tick(1.0f / 30.0f);
    ground->body = carrier;

    PhysicsParticle part;
    part.setRadius(0.5f);
    part.position = Vec3{4.0f, 0.3f, 6.0f, 1.0f};
    part.velocity = Vec3{0.0f, -3.0f, 0.0f, 1.0f};
    ParticleCollisionConstraint constraint;
    constraint.attach(nullptr, &part, this->node);
    constraint.friction = 0.0f;
    constraint.solve(h, 1);
    EXPECT_EQ(constraint.objectContact, 1);
    EXPECT_EQ(constraint.lastContactObject, ground);
    EXPECT_NEAR(part.position.y, 0.5f, 1e-4f);
    expectNear(part.velocity, Vec3{60.0f, 0.0f, 0.0f, 1.0f}, 1e-2f);

    ground->body = nullptr;
    carrier->release();
    node->release();
}

// The floor of a collision model moving at 10 ft/s along z: with full grip the part moves
// with it.
TEST_F(SceneContact, PartTakesTheVelocityOfACollisionModelsBody) {
    engine::CollisionObject* ground = floorMesh();
    engine::PhysicsRigidBodyParticle carrier;
    carrier.velocity = Vec3{0.0f, 0.0f, 10.0f, 1.0f};
    engine::CollisionModel model(true);
    model.particle = &carrier;
    ground->model = &model;

    PhysicsParticle part;
    part.setRadius(0.5f);
    part.position = Vec3{4.0f, 0.3f, 6.0f, 1.0f};
    part.velocity = Vec3{0.0f, -3.0f, 0.0f, 1.0f};
    ParticleCollisionConstraint constraint;
    constraint.attach(nullptr, &part, this->node);
    constraint.friction = 0.0f;
    constraint.solve(h, 1);
    EXPECT_EQ(constraint.lastContactObject, ground);
    expectNear(part.velocity, Vec3{0.0f, 0.0f, 10.0f, 1.0f}, 1e-3f);
    ground->model = nullptr;
}

TEST_F(SceneContact, RayCatchesAFastPartThatPassedThroughAThinWall) {
    wall();
    PhysicsParticle part;
    part.setRadius(0.5f);
    part.position = Vec3{6.0f, 5.0f, 5.0f, 1.0f}; // already 1 ft beyond the wall
    part.velocity = Vec3{200.0f, 0.0f, 0.0f, 1.0f};
    ParticleCollisionConstraint constraint;
    constraint.attach(nullptr, &part, node);
    constraint.solve(h, 1);
    EXPECT_EQ(constraint.objectContact, 1);
    EXPECT_EQ(constraint.applyToParticle, 1);
    expectNear(constraint.contactPoint, Vec3{5.0f, 5.0f, 5.0f, 1.0f}, 1e-4f);
    // Put back on the near side one radius off the wall, its approach stopped.
    expectNear(part.position, Vec3{4.5f, 5.0f, 5.0f, 1.0f}, 1e-4f);
    expectNear(part.velocity, Vec3{0.0f, 0.0f, 0.0f, 1.0f}, 1e-3f);

    // With the ray check off the part stays where it is.
    ParticleCollisionConstraint unchecked;
    PhysicsParticle other;
    other.setRadius(0.5f);
    other.position = Vec3{6.0f, 5.0f, 5.0f, 1.0f};
    other.velocity = Vec3{200.0f, 0.0f, 0.0f, 1.0f};
    unchecked.attach(nullptr, &other, node);
    unchecked.rayCheck = 0;
    unchecked.solve(h, 1);
    EXPECT_EQ(unchecked.contact, 0);
    EXPECT_FLOAT_EQ(other.position.x, 6.0f);
}

// A part falling or thrown at 60 ft/s onto the thin one-sided floor, stepped as the
// simulation steps it. A damped part moves farther in a sub-step than its velocity left at
// the end of it tells, and a small one does not touch the floor on either side of it: only
// the path it took finds the floor.
TEST_F(SceneContact, AFastPartDoesNotPassThroughAThinOneSidedFloor) {
    floorMesh();
    const struct {
        const char* what;
        Vec3 start;
        Vec3 velocity;
        float radius, damping;
    } cases[] = {
        {"falling", Vec3{5.0f, 3.0f, 5.0f, 1.0f}, Vec3{0.0f, -60.0f, 0.0f, 1.0f}, 0.25f, 1.0f},
        {"falling, damped", Vec3{5.0f, 0.35f, 5.0f, 1.0f}, Vec3{0.0f, -60.0f, 0.0f, 1.0f}, 0.1f, 0.3f},
        {"thrown, damped", Vec3{2.0f, 0.3f, 5.0f, 1.0f}, Vec3{30.0f, -52.0f, 0.0f, 1.0f}, 0.1f, 0.3f},
        {"thrown, rigid, damped", Vec3{2.0f, 0.3f, 5.0f, 1.0f}, Vec3{30.0f, -52.0f, 0.0f, 1.0f}, 0.1f, 0.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::ParticleSystem system(nullptr, 1, 1, 1, 1, 1, 1, 1, 1);
        const bool rigid = std::string(c.what).find("rigid") != std::string::npos;
        PhysicsParticle* part = rigid ? new PhysicsRigidBodyParticle : new PhysicsParticle;
        part->setRadius(c.radius);
        part->setVelocityDamping(Vec3{c.damping, c.damping, c.damping, 1.0f});
        part->position = part->previousPosition = c.start;
        part->velocity = c.velocity;
        system.addParticle(part);
        auto* constraint = new ParticleCollisionConstraint;
        constraint->attach(nullptr, part, node);
        system.addConstraint(constraint);
        float lowest = part->position.y;
        for (int step = 0; step < 10; ++step) {
            constraint->gatherNeighbours();
            system.step(1.0f / 60.0f);
            constraint->forgetNeighbours();
            lowest = std::fmin(lowest, part->position.y);
        }
        EXPECT_GT(lowest, 0.0f);
        EXPECT_EQ(constraint->objectContact, 1);
    }
}

} // namespace
