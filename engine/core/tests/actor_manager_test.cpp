#include "engine/core/actor_manager.h"

#include "engine/core/bit_field_registry.h"
#include "engine/core/tests/test_actors.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Actor;
using engine::ActorManager;
using engine::FltMax;
using engine::Vec3;
using testing_actors::FixedAttachment;
using testing_actors::TestActor;

class ActorManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::actorRegistry().clear();
        engine::interfaceRegistry().clear();
        // Kind bits in this order: Camera 1, Rider 2, Vehicle 4.
        for (const char* name : {"Camera", "Rider", "Vehicle"})
            engine::actorRegistry().getBit(name, true);
    }
    std::unique_ptr<ActorManager> manager = std::make_unique<ActorManager>(true);
};

TEST_F(ActorManagerTest, KeepsActorsOrderedByKindBit) {
    TestActor vehicle("Vehicle"), camera("Camera"), rider("Rider"), secondCamera("Camera");
    for (Actor* a : {static_cast<Actor*>(&vehicle), static_cast<Actor*>(&camera), static_cast<Actor*>(&rider),
                     static_cast<Actor*>(&secondCamera)})
        manager->addActor(a);
    manager->addActor(&rider); // once only
    EXPECT_EQ(manager->actors(), (std::vector<Actor*>{&camera, &secondCamera, &rider, &vehicle}));
    EXPECT_EQ(vehicle.manager, manager.get());

    EXPECT_EQ(manager->removeActor(&camera), 1);
    EXPECT_EQ(manager->removeActor(&camera), 0);
    EXPECT_EQ(camera.manager, nullptr);
    EXPECT_EQ(manager->actors(), (std::vector<Actor*>{&secondCamera, &rider, &vehicle}));
}

TEST_F(ActorManagerTest, DestroyedActorLeavesItsManager) {
    TestActor kept("Rider");
    manager->addActor(&kept);
    {
        TestActor gone("Camera");
        manager->addActor(&gone);
    }
    EXPECT_EQ(manager->actors(), (std::vector<Actor*>{&kept}));
}

TEST_F(ActorManagerTest, NearestQueries) {
    FixedAttachment atOrigin(Vec3{0, 0, 0, 1}), near(Vec3{3, 4, 0, 1}), nearToo(Vec3{0, 0, 5, 1}),
        far(Vec3{10, 0, 0, 1});
    TestActor onTop("Camera"), first("Rider"), tie("Vehicle"), distant("Camera"), loose("Camera"),
        off("Rider");
    onTop.setAttachment(&atOrigin);
    first.setAttachment(&near);
    tie.setAttachment(&nearToo);
    distant.setAttachment(&far);
    off.setAttachment(&atOrigin);
    off.enabled = 0;
    for (Actor* a : {static_cast<Actor*>(&onTop), static_cast<Actor*>(&first), static_cast<Actor*>(&tie),
                     static_cast<Actor*>(&distant), static_cast<Actor*>(&loose), static_cast<Actor*>(&off)})
        manager->addActor(a);
    const Vec3 origin{0, 0, 0, 1};
    const std::uint32_t cameras = 1, vehicles = 4, nothing = 0;

    const struct {
        const std::uint32_t* kinds; // null: any kind
        const Actor* excluded;
        const Actor* expected;
        float distance;
    } cases[] = {
        {nullptr, nullptr, &first, 5.0f}, // the actor on the spot never counts; ties keep the earlier
        {nullptr, &first, &tie, 5.0f},    // excluded
        {&cameras, nullptr, &distant, 10.0f}, {&vehicles, nullptr, &tie, 5.0f},
        {&nothing, nullptr, nullptr, FltMax},
    };
    for (const auto& c : cases) {
        float distance = -1.0f;
        Actor* found = c.kinds ? manager->findNearestOfKind(c.kinds, origin, &distance, c.excluded)
                               : manager->findNearest(origin, &distance, c.excluded);
        EXPECT_EQ(found, c.expected);
        EXPECT_FLOAT_EQ(distance, c.distance);
    }
    EXPECT_EQ(manager->findNearest(origin, nullptr, nullptr), &first);
    first.clearAttachment();
    EXPECT_EQ(manager->findNearest(origin, nullptr, nullptr), &tie);
}

TEST_F(ActorManagerTest, PassesReachEveryActorInOrder) {
    TestActor a("Vehicle"), b("Camera");
    manager->addActor(&a);
    manager->addActor(&b);
    manager->clearActorStates();
    EXPECT_EQ(a.cleared, 1);
    EXPECT_EQ(b.cleared, 1);

    TestActor camera("Camera", {}), vehicle("Vehicle", {"CameraInterface"});
    camera.want("CameraInterface");
    manager->connectActors(&camera, &vehicle);
    EXPECT_EQ(camera.bound.size(), 1u);
    EXPECT_EQ(vehicle.subscriptionCount(), 1u);
}

TEST_F(ActorManagerTest, DestructionEmptiesTheActorAndInterfaceRegistries) {
    TestActor survivor("Camera", {"CameraInterface"});
    manager->addActor(&survivor);
    manager.reset();
    EXPECT_EQ(survivor.manager, nullptr);
    EXPECT_EQ(engine::actorRegistry().size(), 0u);
    EXPECT_EQ(engine::interfaceRegistry().size(), 0u);
}

} // namespace
