#include "engine/race/player.h"

#include "engine/core/activity.h"
#include "engine/core/actor.h"
#include "engine/core/bit_field_registry.h"
#include "engine/core/player_manager.h"
#include "engine/core/tests/test_actors.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Actor;
using engine::Player;
using testing_actors::TestActor;

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::actorRegistry().clear();
        engine::interfaceRegistry().clear();
    }
    std::uint32_t bitOf(const char* name) { return engine::interfaceRegistry().getBit(name, true); }

    Player player;
};

TEST_F(PlayerTest, ReceiversAreOrderedByPriorityThenArrival) {
    TestActor first("Camera", {}, 10), low("Rider", {}, 5), second("Vehicle", {}, 10);
    EXPECT_EQ(player.addInputReceiver(&first), 1);
    EXPECT_EQ(player.addInputReceiver(&low), 1);
    EXPECT_EQ(player.addInputReceiver(&second), 1);
    EXPECT_EQ(player.addInputReceiver(&first), 0);
    EXPECT_EQ(player.addInputReceiver(&low), 0);
    EXPECT_EQ(player.inputReceivers(), (std::vector<Actor*>{&low, &first, &second}));
    EXPECT_EQ(first.player, &player);
    EXPECT_EQ(player.getFirstInputReceiver(), &low);
    EXPECT_EQ(player.findInputReceiver(second.kindBit), &second);
    EXPECT_EQ(player.findInputReceiver(0x80000000u), nullptr);
}

TEST_F(PlayerTest, RemovedReceiverIsUnwired) {
    TestActor camera("Camera", {}, 10), vehicle("Vehicle", {"CameraInterface"}, 0);
    camera.want("CameraInterface");
    player.addInputReceiver(&vehicle);
    player.addInputReceiver(&camera);
    player.connectReceivers();
    ASSERT_EQ(vehicle.subscriptionCount(), 1u);

    player.removeInputReceiver(&vehicle);
    player.removeInputReceiver(nullptr);
    EXPECT_EQ(player.inputReceivers(), (std::vector<Actor*>{&camera}));
    EXPECT_EQ(vehicle.player, nullptr);
    EXPECT_EQ(vehicle.subscriptionCount(), 0u);
    EXPECT_EQ(camera.unbound, (std::vector<std::uint32_t>{bitOf("CameraInterface")}));
}

TEST_F(PlayerTest, ConnectingBindsEveryOfferInTurn) {
    TestActor behaviour("Camera", {}, 10), vehicle("Vehicle", {"CameraInterface"}, 0),
        rider("Rider", {"CameraInterface"}, 2);
    behaviour.want("CameraInterface");
    for (Actor* a :
         {static_cast<Actor*>(&behaviour), static_cast<Actor*>(&vehicle), static_cast<Actor*>(&rider)})
        player.addInputReceiver(a);
    player.connectReceivers();
    const std::uint32_t bit = bitOf("CameraInterface");
    ASSERT_EQ(behaviour.bound.size(), 2u);
    EXPECT_EQ(behaviour.bound[0].second, vehicle.queryInterface(bit));
    EXPECT_EQ(behaviour.bound[1].second, rider.queryInterface(bit)) << "the last offer is the one kept";
    EXPECT_EQ(player.queryReceiverInterface(bit), vehicle.queryInterface(bit));
}

TEST_F(PlayerTest, ResetRebuildsReceiversFromListeners) {
    TestActor vehicle("Vehicle", {}, 1), rider("Rider", {}, 0), stray("Camera", {}, 0);
    player.addListener(&vehicle);
    player.addListener(&rider);
    player.addListener(&vehicle);
    player.addInputReceiver(&stray);
    EXPECT_EQ(player.findListener(rider.kindBit), &rider);

    engine::PlayerManager* manager = new engine::PlayerManager(true);
    Player* managed = new Player(true);
    managed->addListener(&vehicle);
    manager->addPlayer(managed, 0);
    manager->rebindAllInputs();
    EXPECT_EQ(managed->inputReceivers(), (std::vector<Actor*>{&vehicle}));
    manager->release();

    player.resetInputReceivers();
    EXPECT_EQ(player.inputReceivers(), (std::vector<Actor*>{&rider, &vehicle}));
    EXPECT_EQ(stray.player, nullptr);

    player.setReceiversEnabled(nullptr, 0);
    EXPECT_EQ(rider.enabled, 0);
    EXPECT_EQ(vehicle.enabled, 0);
    player.setReceiversEnabled(&rider, 1);
    EXPECT_EQ(rider.enabled, 1);
}

TEST_F(PlayerTest, DestroyedActorLeavesBothLists) {
    TestActor kept("Rider");
    {
        TestActor gone("Vehicle");
        player.addListener(&gone);
        player.addInputReceiver(&gone);
        player.addInputReceiver(&kept);
    }
    EXPECT_EQ(player.inputReceivers(), (std::vector<Actor*>{&kept}));
    EXPECT_TRUE(player.listeners().empty());
}

TEST_F(PlayerTest, DestroyedPlayerIsForgottenByItsActors) {
    TestActor vehicle("Vehicle");
    {
        Player shortLived;
        shortLived.addInputReceiver(&vehicle);
        EXPECT_EQ(vehicle.player, &shortLived);
    }
    EXPECT_EQ(vehicle.player, nullptr);
}

} // namespace
