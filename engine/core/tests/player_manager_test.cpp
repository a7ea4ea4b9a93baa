#include "engine/core/player_manager.h"

#include "engine/core/tests/test_actors.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::PlayerBase;
using engine::PlayerManager;
using engine::Vec3;
using testing_actors::FixedAttachment;
using testing_actors::TestActor;
using testing_actors::TestPlayer;

class PlayerManagerTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerBase::resetPlayerCounter(); }
    void TearDown() override { manager->release(); }
    // Players belong to the tree once added; the test makes them on the heap.
    TestPlayer* make(std::int32_t type) { return new TestPlayer(type, &destroyed); }

    PlayerManager* manager = new PlayerManager(true);
    int destroyed = 0;
};

TEST_F(PlayerManagerTest, GroupsPlayersByTypeInJoiningOrder) {
    TestPlayer* a = make(1);
    TestPlayer* b = make(2);
    TestPlayer* c = make(1);
    for (PlayerBase* p : {a, b, c})
        manager->addPlayer(p, engine::EventTick);
    manager->addPlayer(a, engine::EventTick); // once only

    EXPECT_EQ(manager->players(), (std::vector<PlayerBase*>{a, b, c}));
    ASSERT_EQ(manager->groupCount(), 2u);
    ASSERT_NE(manager->getGroup(1), nullptr);
    EXPECT_EQ(*manager->getGroup(1), (PlayerManager::Group{a, c}));
    EXPECT_EQ(*manager->getGroup(2), (PlayerManager::Group{b}));
    EXPECT_EQ(manager->getGroup(3), nullptr);

    const struct {
        std::int32_t group, index;
        PlayerBase* expected;
    } members[] = {{1, 0, a}, {1, 1, c}, {1, 2, nullptr}, {1, -1, nullptr}, {2, 0, b}, {4, 0, nullptr}};
    for (const auto& m : members)
        EXPECT_EQ(manager->getGroupMember(m.group, m.index), m.expected);

    EXPECT_EQ(a->manager(), manager);
    EXPECT_EQ(a->parent(), manager);
    EXPECT_EQ(a->eventMask(), engine::EventTick);
    EXPECT_EQ(c->previousSibling(), b);
}

TEST_F(PlayerManagerTest, NumbersPlayersAndRestartsTheCounterWhenAllGo) {
    TestPlayer* a = make(0);
    TestPlayer* b = make(0);
    EXPECT_EQ(a->playerId(), 0);
    EXPECT_EQ(b->playerId(), 1);
    manager->addPlayer(a, 0);
    manager->addPlayer(b, 0);
    EXPECT_EQ(manager->findPlayer(1), b);
    EXPECT_EQ(manager->findPlayer(2), nullptr);

    manager->removeAllPlayers();
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(manager->players().empty());
    EXPECT_EQ(manager->groupCount(), 0u);
    EXPECT_EQ(manager->firstChild(), nullptr);
    EXPECT_EQ(PlayerBase::playerCounter(), 0);
    TestPlayer* next = make(0);
    EXPECT_EQ(next->playerId(), 0);
    manager->addPlayer(next, 0);
}

TEST_F(PlayerManagerTest, NearestPlayerByItsInputActors) {
    FixedAttachment far(Vec3{10, 0, 0, 1}), near(Vec3{0, 2, 0, 1}), alsoNear(Vec3{0, -2, 0, 1});
    TestActor vehicleA("Vehicle"), riderA("Rider"), vehicleB("Vehicle"), vehicleC("Vehicle"), loose("Camera");
    vehicleA.setAttachment(&far);
    riderA.setAttachment(&near);
    vehicleB.setAttachment(&alsoNear);
    TestPlayer* a = make(1);
    TestPlayer* b = make(1);
    TestPlayer* c = make(1);
    a->addInput(&vehicleA);
    a->addInput(&riderA);
    b->addInput(&vehicleB);
    c->addInput(&loose);
    const Vec3 origin{0, 0, 0, 1};
    EXPECT_EQ(manager->findNearestPlayer(origin), nullptr) << "no players yet";
    manager->addPlayer(c, 0);
    EXPECT_EQ(manager->findNearestPlayer(origin), nullptr) << "no input actor is attached";
    manager->addPlayer(a, 0);
    manager->addPlayer(b, 0);
    EXPECT_EQ(manager->findNearestPlayer(origin), a) << "an equally near later actor does not win";
    EXPECT_EQ(manager->findNearestPlayer(Vec3{0, -1, 0, 1}), b);
}

TEST_F(PlayerManagerTest, RebindsEveryPlayer) {
    TestPlayer* a = make(0);
    TestPlayer* b = make(1);
    manager->addPlayer(a, 0);
    manager->addPlayer(b, 0);
    manager->rebindAllInputs();
    EXPECT_EQ(a->rebinds, 1);
    EXPECT_EQ(b->rebinds, 1);
}

TEST_F(PlayerManagerTest, PlayerReleasedElsewhereLeavesTheManager) {
    TestPlayer* a = make(1);
    TestPlayer* b = make(2);
    manager->addPlayer(a, 0);
    manager->addPlayer(b, 0);
    b->release();
    EXPECT_EQ(manager->players(), (std::vector<PlayerBase*>{a}));
    EXPECT_EQ(manager->getGroup(2), nullptr);
    EXPECT_EQ(manager->groupCount(), 1u);
    manager->removeAllPlayers();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(PlayerManagerTest, RemovingAllUnlinksAPlayerHeldElsewhere) {
    TestPlayer* kept = make(1);
    manager->addPlayer(kept, engine::EventTick);
    manager->addPlayer(make(1), engine::EventTick);
    kept->addRef(); // another holder, a camera say
    manager->removeAllPlayers();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(kept->parent(), nullptr);
    EXPECT_EQ(manager->firstChild(), nullptr);
    manager->tick(0.1f);
    EXPECT_EQ(kept->ticks, 0);
    // The manager going does not take the other holder's reference.
    manager->release();
    manager = new PlayerManager(true);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(kept->release(), 0);
    EXPECT_EQ(destroyed, 2);
}

TEST_F(PlayerManagerTest, DestroyingTheManagerTakesThePlayersWithTheTree) {
    manager->addPlayer(make(0), 0);
    manager->addPlayer(make(0), 0);
    manager->release();
    manager = new PlayerManager(true);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(PlayerBase::playerCounter(), 0);
}

} // namespace
