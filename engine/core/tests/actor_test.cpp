#include "engine/core/actor.h"

#include "engine/core/bit_field_registry.h"
#include "engine/core/tests/test_actors.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Actor;
using engine::RecordChannelDescriptor;
using testing_actors::TestActor;

class ActorTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::actorRegistry().clear();
        engine::interfaceRegistry().clear();
    }
    std::uint32_t bitOf(const char* interfaceName) {
        return engine::interfaceRegistry().getBit(interfaceName, false);
    }
};

TEST_F(ActorTest, NameGivesTheKindBitAndInterfacesTheirMask) {
    TestActor camera("Camera", {}, 10);
    TestActor vehicle("Vehicle", {"CameraInterface", "FirstPersonCameraInterface"});
    TestActor secondCamera("Camera");
    EXPECT_EQ(camera.kindBit, 1u);
    EXPECT_EQ(vehicle.kindBit, 2u);
    EXPECT_EQ(secondCamera.kindBit, 1u);
    EXPECT_EQ(camera.priority, 10);
    EXPECT_EQ(camera.enabled, 1);
    EXPECT_EQ(vehicle.interfaceMask, bitOf("CameraInterface") | bitOf("FirstPersonCameraInterface"));
    EXPECT_EQ(camera.interfaceMask, 0u);
}

TEST_F(ActorTest, ConnectingBindsWantedInterfacesBothWays) {
    TestActor camera("Camera", {"ViewInterface"});
    TestActor vehicle("Vehicle", {"CameraInterface"});
    camera.want("CameraInterface");
    vehicle.want("ViewInterface");
    vehicle.want("MissingInterface");
    camera.connectTo(&vehicle);

    ASSERT_EQ(camera.bound.size(), 1u);
    EXPECT_EQ(camera.bound[0].first, bitOf("CameraInterface"));
    EXPECT_EQ(camera.bound[0].second, vehicle.queryInterface(bitOf("CameraInterface")));
    ASSERT_EQ(vehicle.bound.size(), 1u);
    EXPECT_EQ(vehicle.bound[0].first, bitOf("ViewInterface"));
    ASSERT_EQ(vehicle.subscriptionCount(), 1u);
    EXPECT_EQ(vehicle.subscriber(0), &camera);
    EXPECT_EQ(vehicle.subscribedMask, bitOf("CameraInterface"));
    EXPECT_EQ(camera.subscribedMask, bitOf("ViewInterface"));
}

TEST_F(ActorTest, PlainActorsBindNothing) {
    TestActor a("A"), b("B");
    a.connectTo(&b);
    a.connectTo(nullptr);
    EXPECT_TRUE(a.bound.empty());
    EXPECT_TRUE(b.bound.empty());
    EXPECT_EQ(a.subscriptionCount() + b.subscriptionCount(), 0u);
}

TEST_F(ActorTest, SubscriptionRecordsAreUniquePerBitAndSubscriber) {
    TestActor giver("Giver"), taker("Taker"), other("Other");
    giver.subscribe(1, &taker);
    giver.subscribe(1, &taker);
    giver.subscribe(2, &taker);
    giver.subscribe(1, &other);
    EXPECT_EQ(giver.subscriptionCount(), 3u);
    EXPECT_EQ(giver.subscribedMask, 3u);

    giver.unsubscribe(1);
    EXPECT_EQ(giver.subscribedMask, 2u) << "the bit goes although another record still holds it";
    EXPECT_EQ(taker.unbound, (std::vector<std::uint32_t>{1}));
    EXPECT_TRUE(other.unbound.empty());
    ASSERT_EQ(giver.subscriptionCount(), 2u);
    EXPECT_EQ(giver.subscriptionBit(0), 2u);
    EXPECT_EQ(giver.subscriber(1), &other);

    giver.unsubscribeAll();
    EXPECT_EQ(giver.subscribedMask, 0u);
    EXPECT_EQ(giver.subscriptionCount(), 0u);
    EXPECT_EQ(taker.unbound, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(other.unbound, (std::vector<std::uint32_t>{1}));
}

TEST_F(ActorTest, DestroyedGiverWithdrawsAndDestroyedSubscriberIsForgotten) {
    TestActor taker("Taker");
    {
        TestActor giver("Giver");
        giver.subscribe(4, &taker);
    }
    EXPECT_EQ(taker.unbound, (std::vector<std::uint32_t>{4}));

    TestActor giver("Giver");
    {
        auto shortLived = std::make_unique<TestActor>("Taker");
        giver.subscribe(8, shortLived.get());
        giver.subscribe(8, &taker);
    }
    ASSERT_EQ(giver.subscriptionCount(), 1u);
    EXPECT_EQ(giver.subscriber(0), &taker);
    giver.unsubscribeAll(); // must not reach the destroyed subscriber
    EXPECT_EQ(taker.unbound, (std::vector<std::uint32_t>{4, 8}));
}

struct CountingListener : engine::ActorListener {
    void onActorNotify(Actor* actor) override { seen.push_back(actor); }
    std::vector<Actor*> seen;
};

TEST_F(ActorTest, ListenersAreAddedOnceAndNotifiedInOrder) {
    TestActor actor("Actor");
    CountingListener first, second;
    EXPECT_EQ(actor.addListener(&first), 1);
    EXPECT_EQ(actor.addListener(&second), 1);
    EXPECT_EQ(actor.addListener(&first), 0);
    actor.activities.push_back(nullptr);
    actor.notifyListeners();
    EXPECT_TRUE(actor.activities.empty());
    EXPECT_EQ(first.seen, (std::vector<Actor*>{&actor}));
    EXPECT_EQ(second.seen, (std::vector<Actor*>{&actor}));
}

class RecordingActor : public Actor {
public:
    explicit RecordingActor(std::vector<std::int32_t> kinds)
        : Actor("Recorder", 0), kinds_(std::move(kinds)) {}
    std::int32_t getRecordChannelCount() override { return static_cast<std::int32_t>(kinds_.size()); }
    void getRecordChannels(RecordChannelDescriptor* out) override {
        for (std::size_t i = 0; i < kinds_.size(); ++i)
            out[i].kind = kinds_[i];
    }

private:
    std::vector<std::int32_t> kinds_;
};

TEST_F(ActorTest, RecordedChannelsByDescriptorKind) {
    const struct {
        std::vector<std::int32_t> kinds;
        std::int32_t channels;
    } cases[] = {
        {{}, 0}, {{0, 1, 2}, 3}, {{3}, 3}, {{4}, 4}, {{3, 4, 0}, 8}, {{5, -1, 2}, 1},
    };
    for (const auto& c : cases) {
        RecordingActor actor(c.kinds);
        EXPECT_EQ(engine::countRecordedChannels(actor), c.channels) << c.kinds.size() << " descriptors";
    }
    TestActor plain("Plain");
    EXPECT_EQ(engine::countRecordedChannels(plain), 0);
}

} // namespace
