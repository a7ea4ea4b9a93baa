#include "engine/physics/particle_plane_collision.h"

#include "engine/core/tests/math_test_support.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/render/generic_particle_emitter.h"
#include "engine/render/tests/particle_test_support.h"
#include "engine/world/quad_tree.h"
#include "engine/world/search_list.h"
#include "engine/world/search_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace engine;
using engine::test::v;
using particle_test::Files;
using particle_test::Held;

struct Counter : CollisionListener {
    void collided(CollisionObject*, CollisionObject*) override {}
    void hit(CollisionObject* self, CollisionObject* other) override {
        ++hits;
        lastSelf = self;
        lastOther = other;
    }
    int hits = 0;
    CollisionObject* lastSelf = nullptr;
    CollisionObject* lastOther = nullptr;
};

// Sparks shot along +x at 10 ft a second, living a second.
std::string sparks(const std::vector<std::pair<std::string, std::string>>& more = {}) {
    std::vector<std::pair<std::string, std::string>> values = {
        {"MinParticlesPerFrame", "3"},  {"MaximumEmitRate", "0"},        {"UseViewDependentCull", "0"},
        {"Velocity", "10, 0, 0"},       {"MinimumLife", "1000"},         {"MaximumLife", "1000"},
        {"UseCollisionDetection", "1"}, {"CollisionSearchRadius", "20"}, {"MaxSearchObjects", "4"}};
    values.insert(values.end(), more.begin(), more.end());
    return writeEmitterParameterFile(ParticleEmitterKind::Generic, values);
}

struct PlaneWorld : ::testing::Test {
    PlaneWorld()
        : world(Files{
              {"sparks.txt", sparks()},
              {"far.txt", sparks({{"UseCollisionLODDistance", "1"}, {"CollisionLODDistance", "50"}})}}) {
        previous = setParticleCollisionMaker(nullptr);
        installParticlePlaneCollision();
        node = new SearchNode(true);
        auto* tree = new QuadTree(v(-100, 0, -100), v(100, 0, 100), 16.0f);
        node->setStaticSearchMethod(tree);
        tree->release();
        auto* list = new SearchList(16);
        node->setDynamicSearchMethod(list);
        list->release();
        // A wall across x = 5, 10 ft square.
        CollisionPlaneSource source;
        source.halfExtents = v(5, 5, 5);
        source.planes.push_back({v(5, 0, 0), v(5, 0, 10), v(5, 10, 0), v(5, 10, 10)});
        wall.reset(static_cast<CollisionFinitePlane*>(
            createCollisionObjectFromMemory(writeCollisionPlanes(source, 2, false), nullptr, "wall", 7)));
        wall->setTransform(nullptr);
        wall->addToSearchNode(node, SearchStatic, false);
        wall->addListener(&listener);
        world.environment.collisionNode = node;
    }
    ~PlaneWorld() override {
        wall.reset();
        node->release();
        setParticleCollisionMaker(previous);
    }
    Held<GenericParticleEmitter> emitter(const char* name) {
        Held<GenericParticleEmitter> e(new GenericParticleEmitter(true));
        e->init(world.manager, name, nullptr, nullptr, 0, -1, 1, 1, nullptr, 0);
        const Vec3 at{0, 5, 5, 1};
        e->setPosition(&at);
        e->setPosition(&at);
        e->start();
        return e;
    }

    particle_test::World world;
    ParticleCollisionMaker previous = nullptr;
    SearchNode* node = nullptr;
    Held<CollisionFinitePlane> wall;
    Counter listener;
};

TEST_F(PlaneWorld, NewParticlesKnowWhenTheyWillMeetTheNearestPlane) {
    auto e = emitter("sparks.txt");
    auto* collision = dynamic_cast<ParticlePlaneCollision*>(e->collision());
    ASSERT_NE(collision, nullptr);
    // The shapes are the emitter's children.
    EXPECT_EQ(collision->sphere()->parent(), e.get());
    EXPECT_EQ(collision->ray()->parent(), e.get());
    e->tick(0.1f);
    e->tick(0.1f);
    EXPECT_EQ(collision->planeCount(), 1);
    ASSERT_EQ(world.manager->liveCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const Particle* p = world.manager->liveParticle(i);
        // 5 ft of the 10 it would travel in its life.
        EXPECT_NEAR(p->contactTime, 500.0f, 1e-2f);
        EXPECT_EQ(std::abs(p->contactNormal[0]), 32000);
        EXPECT_EQ(p->contactNormal[1], 0);
    }
    EXPECT_EQ(listener.hits, 3);
    EXPECT_EQ(listener.lastSelf, wall.get());
    EXPECT_EQ(listener.lastOther, collision->ray());

    // Sparks flying away never meet it.
    const Vec3 away{20, 5, 5, 1};
    e->setPosition(&away);
    e->setPosition(&away);
    e->tick(0.1f);
    EXPECT_NEAR(world.manager->liveParticle(3)->contactTime, 2000.0f, 1e-3f);
    EXPECT_EQ(listener.hits, 3);
}

TEST_F(PlaneWorld, BeyondTheLodDistanceNoContactIsPredicted) {
    auto e = emitter("far.txt");
    world.environment.hasCamera = true;
    world.environment.cameraPosition = Vec3{0, 5, 100, 1};
    e->tick(0.1f);
    e->tick(0.1f);
    EXPECT_EQ(e->collisionState, CollisionNone);
    EXPECT_EQ(listener.hits, 0);
    // Near a camera again: the file's mode again.
    world.environment.cameraPosition = Vec3{0, 5, 20, 1};
    e->tick(0.1f);
    EXPECT_EQ(e->collisionState, CollisionSimple);
    EXPECT_EQ(listener.hits, 3);
}

TEST_F(PlaneWorld, TheShapesGoWithTheEmitterHoweverItGoes) {
    // Released through the tree: its children go first.
    emitter("sparks.txt");
    // Destroyed while still holding its children.
    auto* plain = new GenericParticleEmitter(true);
    plain->init(world.manager, "sparks.txt", nullptr, nullptr, 0, -1, 1, 1, nullptr, 0);
    delete plain;
    // A reload makes new shapes in place of the old.
    auto e = emitter("sparks.txt");
    e->reload();
    int children = 0;
    for (GameObject* c = e->firstChild(); c; c = c->nextSibling())
        ++children;
    EXPECT_EQ(children, 2);
}

TEST_F(PlaneWorld, WithoutAMakerEmittersPredictNothing) {
    setParticleCollisionMaker(nullptr);
    auto e = emitter("sparks.txt");
    EXPECT_EQ(e->collision(), nullptr);
    e->tick(0.1f);
    e->tick(0.1f);
    ASSERT_EQ(world.manager->liveCount(), 3);
    EXPECT_EQ(listener.hits, 0);
}

} // namespace
