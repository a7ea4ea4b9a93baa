#include "engine/core/virtual_network.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using engine::VirtualNetwork;
using engine::VNConnectMessages;
using engine::VNMessage;
using engine::VNObject;

struct Received {
    const VNObject* receiver;
    const VNObject* sender;
    std::int32_t kind;
};

// Records every delivery in one shared log; an optional action runs inside delivery.
class Probe : public VNObject {
public:
    Probe(std::vector<Received>& log, std::uint32_t group = 0) : VNObject(group), log_(log) {}
    std::int32_t onMessage(VNObject* sender, const VNMessage& message) override {
        log_.push_back({this, sender, message.kind});
        lastValue = message.value;
        lastType = message.type;
        lastData = message.data;
        if (onReceive) onReceive(message);
        return 1;
    }
    std::function<void(const VNMessage&)> onReceive;
    std::int32_t lastValue = 0;
    std::int32_t lastType = 0;
    void* lastData = nullptr;

private:
    std::vector<Received>& log_;
};

class BusTest : public ::testing::Test {
protected:
    std::size_t countFor(const VNObject& receiver) const {
        std::size_t n = 0;
        for (const Received& r : log)
            n += r.receiver == &receiver;
        return n;
    }
    std::int32_t send(VNObject& sender, std::int32_t kind = 1) {
        return bus.send(&sender, kind, 2, nullptr, 3);
    }

    VirtualNetwork bus{true};
    std::vector<Received> log;
};

TEST_F(BusTest, MessageReachesConnectedReceiversOnce) {
    Probe sender(log), a(log), b(log);
    int payload = 0;
    EXPECT_EQ(bus.connect(&a, &sender, VNConnectMessages), 1);
    EXPECT_EQ(bus.connect(&a, &sender, VNConnectMessages), 1);
    EXPECT_EQ(bus.connect(&b, &sender, VNConnectMessages), 1);
    EXPECT_EQ(bus.connect(&b, &a, 0), 1) << "other connection types connect no messages";
    EXPECT_EQ(bus.connect(nullptr, &sender, VNConnectMessages), 0);
    EXPECT_EQ(bus.send(&sender, 7, 11, &payload, 13), 1);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].receiver, &a);
    EXPECT_EQ(log[0].sender, &sender);
    EXPECT_EQ(log[0].kind, 7);
    EXPECT_EQ(a.lastType, 11);
    EXPECT_EQ(a.lastValue, 13);
    EXPECT_EQ(a.lastData, &payload);
    EXPECT_EQ(log[1].receiver, &b);
    send(a);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(BusTest, NobodyListeningStillSucceeds) {
    Probe lonely(log, 0x1);
    EXPECT_EQ(send(lonely), 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(BusTest, ObjectMadeWithoutABusCannotSend) {
    ASSERT_EQ(VirtualNetwork::instance(), &bus);
    // A second bus replaces the first as the process-wide one while it lives.
    {
        VirtualNetwork other(true);
        EXPECT_EQ(VirtualNetwork::instance(), &other);
    }
    EXPECT_EQ(VirtualNetwork::instance(), nullptr);
    Probe early(log, 0x1);
    VirtualNetwork late(true);
    EXPECT_EQ(late.send(&early, 1, 0, nullptr, 0), 0);
    EXPECT_EQ(late.nodeCount(), 0u);
}

TEST_F(BusTest, GroupListenersHearMatchingGroupsRegisteredBeforeAndAfter) {
    Probe before(log, 0x20);
    Probe listener(log);
    EXPECT_EQ(bus.subscribeMask(&listener, 0x20, VNConnectMessages), 1);
    Probe matching(log, 0x24), other(log, 0x04);
    send(before);
    send(matching);
    send(other);
    EXPECT_EQ(countFor(listener), 2u);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].sender, &before);
    EXPECT_EQ(log[1].sender, &matching);

    EXPECT_EQ(bus.unsubscribeMask(&listener, 0x20), 1);
    send(before);
    send(matching);
    EXPECT_EQ(countFor(listener), 2u);
    Probe afterwards(log, 0x20);
    send(afterwards);
    EXPECT_EQ(countFor(listener), 2u) << "the listen mask was dropped too";
}

TEST_F(BusTest, DisconnectSilencesTheObjectAsReceiverOnly) {
    Probe sender(log), quiet(log), downstream(log);
    bus.connect(&quiet, &sender, VNConnectMessages);
    bus.connect(&downstream, &quiet, VNConnectMessages);
    EXPECT_EQ(bus.disconnect(&quiet), 1);
    send(sender);
    EXPECT_EQ(countFor(quiet), 0u);
    send(quiet);
    EXPECT_EQ(countFor(downstream), 1u);
}

TEST_F(BusTest, DisconnectPairCutsBothDirections) {
    Probe a(log), b(log);
    bus.connect(&a, &b, VNConnectMessages);
    bus.connect(&b, &a, VNConnectMessages);
    EXPECT_EQ(bus.disconnectPair(&a, &b), 1);
    send(a);
    send(b);
    EXPECT_TRUE(log.empty());
}

TEST_F(BusTest, DestroyedObjectLeavesEveryReceiverArray) {
    Probe a(log), b(log);
    const std::size_t nodesBefore = bus.nodeCount();
    {
        Probe gone(log, 0x1);
        bus.connect(&gone, &a, VNConnectMessages);
        bus.connect(&gone, &b, VNConnectMessages);
        bus.connect(&a, &gone, VNConnectMessages);
        EXPECT_EQ(bus.nodeCount(), nodesBefore + 1);
    }
    EXPECT_EQ(bus.nodeCount(), nodesBefore);
    send(a);
    send(b);
    EXPECT_TRUE(log.empty());
}

TEST_F(BusTest, ObjectWhoseIdChangedStillLeavesTheBus) {
    Probe sender(log);
    {
        Probe renamed(log);
        bus.connect(&renamed, &sender, VNConnectMessages);
        renamed.id = 5; // its node was made under id 0
    }
    send(sender);
    EXPECT_TRUE(log.empty());
}

TEST_F(BusTest, ReceiverDisconnectingItselfAndAnotherDuringDelivery) {
    Probe sender(log), first(log), second(log), third(log);
    for (Probe* p : {&first, &second, &third})
        bus.connect(p, &sender, VNConnectMessages);
    first.onReceive = [&](const VNMessage&) {
        bus.disconnectPair(&first, &sender);
        bus.disconnectPair(&third, &sender);
    };
    send(sender);
    // Everyone connected when the send began hears it exactly once.
    EXPECT_EQ(countFor(first), 1u);
    EXPECT_EQ(countFor(second), 1u);
    EXPECT_EQ(countFor(third), 1u);
    log.clear();
    send(sender);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].receiver, &second);
}

TEST_F(BusTest, ReceiverDestroyingAnotherDuringDelivery) {
    Probe sender(log), killer(log);
    auto victim = std::make_unique<Probe>(log);
    auto bystander = std::make_unique<Probe>(log);
    bus.connect(&killer, &sender, VNConnectMessages);
    bus.connect(victim.get(), &sender, VNConnectMessages);
    bus.connect(bystander.get(), &sender, VNConnectMessages);
    killer.onReceive = [&](const VNMessage&) { victim.reset(); };
    send(sender);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].receiver, &killer);
    EXPECT_EQ(log[1].receiver, bystander.get());
}

TEST_F(BusTest, ReceiverConnectedDuringDeliveryWaitsForTheNextMessage) {
    Probe sender(log), recruiter(log), recruit(log);
    bus.connect(&recruiter, &sender, VNConnectMessages);
    recruiter.onReceive = [&](const VNMessage&) { bus.connect(&recruit, &sender, VNConnectMessages); };
    send(sender);
    EXPECT_EQ(countFor(recruit), 0u);
    send(sender);
    EXPECT_EQ(countFor(recruit), 1u);
    EXPECT_EQ(countFor(recruiter), 2u);
}

TEST_F(BusTest, NestedSendsArriveBeforeTheOuterSendReturns) {
    Probe sender(log), relay(log), end(log), last(log);
    bus.connect(&relay, &sender, VNConnectMessages);
    bus.connect(&last, &sender, VNConnectMessages);
    bus.connect(&end, &relay, VNConnectMessages);
    relay.onReceive = [&](const VNMessage& m) {
        if (m.kind == 1) bus.send(&relay, 2, 0, nullptr, 0);
    };
    send(sender, 1);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].receiver, &relay);
    EXPECT_EQ(log[1].receiver, &end);
    EXPECT_EQ(log[1].kind, 2);
    EXPECT_EQ(log[2].receiver, &last);
}

TEST_F(BusTest, SenderDestroyedDuringDeliveryEndsIt) {
    auto sender = std::make_unique<Probe>(log);
    Probe killer(log), after(log);
    bus.connect(&killer, sender.get(), VNConnectMessages);
    bus.connect(&after, sender.get(), VNConnectMessages);
    killer.onReceive = [&](const VNMessage&) { sender.reset(); };
    bus.send(sender.get(), 1, 0, nullptr, 0);
    EXPECT_EQ(countFor(killer), 1u);
    EXPECT_EQ(countFor(after), 0u) << "the sender it would be told about is gone";
}

} // namespace
