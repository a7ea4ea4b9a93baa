#include "net/transport/transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using net::SocketAddress;
using net::Transport;
using platform::LoopbackIPv4;

// Records what a transport hands its owner and answers requests as told.
struct Owner : net::TransportCallbacks {
    Transport* transport = nullptr;
    int session = 0;
    bool acceptRequests = true;
    std::vector<std::string> log;
    std::vector<std::vector<std::uint8_t>> data;
    std::vector<int> connectStatus;
    std::vector<SocketAddress> natFrom;

    void onData(void*, int, const std::uint8_t* d, std::size_t n) override { data.emplace_back(d, d + n); }
    void onConnectResult(void*, int c, bool accepted) override {
        connectStatus.push_back(transport->lastConnectStatus());
        log.push_back("result " + std::to_string(c) + (accepted ? " yes" : " no"));
    }
    void onConnectionLost(void*, int c) override { log.push_back("lost " + std::to_string(c)); }
    void onConnectRequest(void*, int c, const SocketAddress&, std::uint16_t cookie) override {
        log.push_back("request " + std::to_string(c) + " cookie " + std::to_string(cookie));
        transport->accept(session, c, acceptRequests);
    }
    void onDeliveryFailed(void*, int c) override { log.push_back("failed " + std::to_string(c)); }
    void onNatDatagram(void*, const SocketAddress& from, const std::uint8_t*, std::size_t n) override {
        natFrom.push_back(from);
        log.push_back("nat " + std::to_string(n));
    }
    void onQueryDatagram(void*, const SocketAddress&, const std::uint8_t*, std::size_t n) override {
        log.push_back("query " + std::to_string(n));
    }
    bool saw(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
};

std::vector<std::uint8_t> bytes(int n, std::uint8_t fill) {
    return std::vector<std::uint8_t>(std::size_t(n), fill);
}

// Two transports on loopback with one fake clock; the test turns them.
struct Pair : ::testing::Test {
    std::uint32_t clock = 100000;
    Transport a{[this] { return clock; }};
    Transport b{[this] { return clock; }};
    Owner ownerA, ownerB;
    int sa = -1, sb = -1;

    void SetUp() override { open(1, 1); }
    // The filters capture the test's locals, which go before the transports do.
    void TearDown() override {
        a.setSendFilter({});
        b.setSendFilter({});
    }
    void open(std::int32_t uidA, std::int32_t uidB) {
        ownerA.transport = &a;
        ownerB.transport = &b;
        ASSERT_EQ(a.startup(&ownerA, false), 1);
        ASSERT_EQ(b.startup(&ownerB, false), 1);
        sa = a.open(0, &ownerA, uidA, LoopbackIPv4);
        sb = b.open(0, &ownerB, uidB, LoopbackIPv4);
        ASSERT_EQ(sa, 0);
        ASSERT_EQ(sb, 0);
    }
    SocketAddress addressB() const { return {LoopbackIPv4, b.localPort(sb)}; }
    SocketAddress addressA() const { return {LoopbackIPv4, a.localPort(sa)}; }
    // Milliseconds of processor turns, the owners draining their events every turn.
    void run(std::uint32_t ms) {
        for (std::uint32_t t = 0; t < ms; t += Transport::TurnMs) {
            clock += Transport::TurnMs;
            for (int i = 0; i < 4; ++i) {
                a.turn();
                b.turn();
            }
            a.dispatchEvents();
            b.dispatchEvents();
        }
    }
    int connect() {
        const int c = a.connect(sa, addressB(), 7);
        run(100);
        return c;
    }
};

TEST_F(Pair, TheHandshakeConnectsBothSidesAndCarriesTheCookie) {
    const int c = connect();
    ASSERT_EQ(c, 0);
    EXPECT_TRUE(a.connected(sa, c));
    EXPECT_TRUE(b.connected(sb, 0));
    EXPECT_TRUE(ownerB.saw("request 0 cookie 7"));
    EXPECT_TRUE(ownerA.saw("result 0 yes"));
    EXPECT_EQ(ownerA.connectStatus, std::vector<int>{1});
    EXPECT_EQ(a.lastConnectStatus(), 1);
    // A second connect to the same peer sends nothing.
    const auto requests = a.sentOfType(net::ConnectRequest);
    EXPECT_EQ(a.connect(sa, addressB(), 7), -1);
    EXPECT_EQ(a.sentOfType(net::ConnectRequest), requests);
}

TEST_F(Pair, ADeniedConnectIsToldFromSilence) {
    ownerB.acceptRequests = false;
    connect();
    EXPECT_TRUE(ownerA.saw("result 0 no"));
    EXPECT_EQ(ownerA.connectStatus, std::vector<int>{-1});
    EXPECT_EQ(a.connectionCount(sa), 0);
    EXPECT_EQ(b.connectionCount(sb), 0);
}

TEST_F(Pair, ReliableDataArrivesOnceAndInOrderBothWays) {
    const int c = connect();
    for (int i = 0; i < 20; ++i) {
        const auto m = bytes(1 + i, std::uint8_t(i));
        ASSERT_EQ(a.send(sa, c, m.data(), m.size(), Transport::SendReliable, 1000), 1);
        ASSERT_EQ(b.send(sb, 0, m.data(), m.size(), Transport::SendReliable, 1000), 1);
        run(33);
    }
    run(2000);
    ASSERT_EQ(ownerB.data.size(), 20u);
    ASSERT_EQ(ownerA.data.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(ownerB.data[i], bytes(1 + i, std::uint8_t(i)));
        EXPECT_EQ(ownerA.data[i], bytes(1 + i, std::uint8_t(i)));
    }
    EXPECT_EQ(a.resendCount(sa, c), 0u); // all acknowledged
    EXPECT_FALSE(ownerA.saw("failed 0"));
}

TEST_F(Pair, TheAcknowledgementWaitsASecondAndCoversEverythingSinceTheLast) {
    const int c = connect();
    run(1100); // past the handshake's acknowledgement
    const auto acks = b.sentOfType(net::Acknowledgement);
    const auto bytesBefore = a.sentBytes();
    std::uint32_t quiet = 0;
    for (int i = 0; i < 5; ++i) {
        const auto m = bytes(10, 1);
        a.send(sa, c, m.data(), m.size(), Transport::SendReliable, 5000);
    }
    while (b.sentOfType(net::Acknowledgement) == acks && quiet < 3000) {
        run(33);
        quiet += 33;
    }
    EXPECT_EQ(b.sentOfType(net::Acknowledgement), acks + 1); // one for all five
    EXPECT_GT(quiet, 0u);
    EXPECT_LE(quiet, net::Transport::AckDelayMs + 2 * Transport::TurnMs);
    run(100);
    EXPECT_EQ(a.resendCount(sa, c), 0u);
    // Resent while the acknowledgement was delayed: about every 233 ms.
    EXPECT_GE(a.sentOfType(net::Data), 5u + 5u * 3u);
    // Every datagram counts, resends with it: ten bytes and the header each.
    EXPECT_GE(a.sentBytes() - bytesBefore, (5u + 5u * 3u) * (10u + net::HeaderSize));
}

TEST_F(Pair, AnUnansweredConnectFailsAfterItsBudget) {
    // B's session has another UID: it ignores the request.
    Transport other{[this] { return clock; }};
    Owner o;
    o.transport = &other;
    other.startup(&o, false);
    const int so = other.open(0, &o, 99, LoopbackIPv4);
    ASSERT_EQ(a.connect(sa, {LoopbackIPv4, other.localPort(so)}, 1), 0);
    std::uint32_t elapsed = 0;
    while (ownerA.connectStatus.empty() && elapsed < 5000) {
        clock += 33;
        elapsed += 33;
        a.turn();
        other.turn();
        a.dispatchEvents();
        other.dispatchEvents();
    }
    EXPECT_TRUE(o.log.empty());
    EXPECT_EQ(ownerA.connectStatus, std::vector<int>{0});
    EXPECT_GE(elapsed, 1000u);
    EXPECT_LE(elapsed, 1500u);
    EXPECT_EQ(a.connectionCount(sa), 0);
    EXPECT_GE(a.sentOfType(net::ConnectRequest), 5u);
}

TEST_F(Pair, ASilentPeerGetsFourHeartbeatsAndIsLostAfterAboutTwentyFiveSeconds) {
    const int c = connect();
    run(1200);
    // B stops answering (its machine froze): A hears nothing more.
    std::uint32_t elapsed = 0;
    std::vector<std::uint32_t> beats;
    auto sent = a.sentOfType(net::Heartbeat);
    while (!ownerA.saw("lost 0") && elapsed < 40000) {
        clock += 33;
        elapsed += 33;
        a.turn();
        a.dispatchEvents();
        if (a.sentOfType(net::Heartbeat) != sent) {
            beats.push_back(elapsed);
            sent = a.sentOfType(net::Heartbeat);
        }
    }
    ASSERT_EQ(beats.size(), 4u);
    for (std::size_t i = 1; i < beats.size(); ++i)
        EXPECT_NEAR(double(beats[i] - beats[i - 1]), 5000.0, 70.0);
    EXPECT_NEAR(double(elapsed), 25000.0 - 1200.0, 1300.0);
    EXPECT_FALSE(a.inUse(sa, c));
}

TEST_F(Pair, HeartbeatsKeepAQuietButLivePeer) {
    connect();
    run(60000);
    EXPECT_TRUE(a.connected(sa, 0));
    EXPECT_TRUE(b.connected(sb, 0));
    EXPECT_GT(a.sentOfType(net::Heartbeat) + b.sentOfType(net::Heartbeat), 5u);
}

TEST_F(Pair, LostAcknowledgementsMakeDuplicatesThatAreDroppedAndReAcknowledged) {
    const int c = connect();
    run(1200);
    int dropAcks = 1;
    b.setSendFilter([&](int, const SocketAddress&, const std::uint8_t* d, std::size_t) {
        return !(dropAcks && d[0] == net::Acknowledgement);
    });
    const auto m = bytes(50, 9);
    a.send(sa, c, m.data(), m.size(), Transport::SendReliable, 3000);
    run(700);
    dropAcks = 0;
    run(2000);
    EXPECT_EQ(ownerB.data.size(), 1u);
    EXPECT_EQ(a.resendCount(sa, c), 0u);
    EXPECT_FALSE(ownerA.saw("failed 0"));
}

TEST_F(Pair, DataGivenUpClosesTheConnectionOnBothSides) {
    const int c = connect();
    run(1200);
    a.setSendFilter(
        [](int, const SocketAddress&, const std::uint8_t* d, std::size_t) { return d[0] != net::Data; });
    const auto m = bytes(50, 9);
    a.send(sa, c, m.data(), m.size(), Transport::SendReliable, 1000);
    run(2000);
    EXPECT_TRUE(ownerA.saw("failed 0"));
    EXPECT_TRUE(ownerA.saw("lost 0"));
    EXPECT_TRUE(ownerB.saw("lost 0")); // told by the disconnect datagram
    EXPECT_TRUE(ownerB.data.empty());
}

// Datagrams written by hand into B, from an address A never uses.
struct Crafted : Pair {
    SocketAddress fake{0x7F000002u, 4000};
    std::vector<std::uint32_t> acks;
    void SetUp() override {
        Pair::SetUp();
        b.setSendFilter([this](int, const SocketAddress&, const std::uint8_t* d, std::size_t n) {
            net::DatagramHeader h;
            if (net::readHeader(d, n, h) && h.type == net::Acknowledgement)
                acks.push_back(h.sequenceWord >> 2);
            return false;
        });
        inject({net::ConnectRequest, 0, 3, 1, 0});
        b.dispatchEvents();
        ASSERT_TRUE(b.connected(sb, 0));
    }
    void inject(const net::DatagramHeader& h, std::vector<std::uint8_t> payload = {}) {
        std::vector<std::uint8_t> d(net::HeaderSize);
        net::writeHeader(d.data(), h);
        d.insert(d.end(), payload.begin(), payload.end());
        b.inject(sb, d.data(), d.size(), fake);
    }
    void data(std::int32_t seq) {
        inject({net::Data, 0, 0, 1, std::uint32_t(seq) << 2 | 1}, {std::uint8_t(seq)});
    }
    void ackTurn() {
        clock += 1100;
        b.turn();
        b.dispatchEvents();
    }
};

TEST_F(Crafted, DataAheadOfAGapWaitsAndTheAcknowledgementJumpsWhenItCloses) {
    data(1);
    data(2);
    data(3);
    ackTurn();
    data(5);
    data(6);
    ackTurn();
    EXPECT_EQ(acks, (std::vector<std::uint32_t>{3, 3}));
    data(4);
    ackTurn();
    EXPECT_EQ(acks.back(), 6u);
    std::vector<std::vector<std::uint8_t>> want;
    for (int i = 1; i <= 6; ++i)
        want.push_back({std::uint8_t(i)});
    EXPECT_EQ(ownerB.data, want);
}

TEST_F(Crafted, AFullEventQueueLosesNoReliableData) {
    for (int i = 1; i <= 40; ++i)
        data(i);
    EXPECT_EQ(b.pendingEvents(), Transport::QueueSize);
    ackTurn();
    EXPECT_EQ(acks, std::vector<std::uint32_t>{16}); // only what was handed over
    for (int round = 0; round < 3; ++round) {
        for (int i = 17; i <= 40; ++i)
            data(i); // the sender's resends
        ackTurn();
    }
    ASSERT_EQ(ownerB.data.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(ownerB.data[i][0], i + 1);
    EXPECT_EQ(acks.back(), 40u);
}

TEST_F(Crafted, ForeignAndMalformedDatagramsChangeNothing) {
    const std::vector<std::vector<std::uint8_t>> junk = {{},
                                                         {9},
                                                         {9, 0, 0, 0, 1, 0, 0, 0},
                                                         {7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
                                                         {8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}};
    for (const auto& d : junk)
        b.inject(sb, d.data(), d.size(), fake);
    inject({net::Data, 0, 0, 2, 1u << 2 | 1}, {1});     // another session's UID
    inject({net::Data, 0, 0, 1, 1u << 2 | 1 | 2}, {1}); // group data
    inject({net::Disconnect, 0, 0, 2, 0});              // a foreign disconnect
    inject({net::ConnectRequest, 0, 3, 2, 0});          // a foreign request
    b.inject(sb, std::vector<std::uint8_t>(13, 9).data(), 13, {0x7F000003u, 5});
    b.dispatchEvents();
    EXPECT_TRUE(ownerB.data.empty());
    EXPECT_TRUE(b.connected(sb, 0));
    EXPECT_EQ(b.connectionCount(sb), 1);
}

TEST_F(Crafted, NatAndQueryDatagramsGoToTheirOwnCallbacks) {
    const std::uint8_t nat[] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2, 1, 2, 3};
    const std::uint8_t query[] = {0xFE, 0xFD, 0, 1};
    const std::uint8_t twelve[12] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2};
    b.inject(sb, nat, sizeof nat, {0x7F000009u, 77});
    b.inject(sb, query, sizeof query, fake);
    b.inject(sb, twelve, sizeof twelve, fake); // twelve bytes is a header, never NAT
    b.dispatchEvents();
    EXPECT_TRUE(ownerB.saw("nat 9"));
    EXPECT_TRUE(ownerB.saw("query 4"));
    EXPECT_FALSE(ownerB.saw("nat 12"));
    EXPECT_EQ(ownerB.natFrom.at(0), (SocketAddress{0x7F000009u, 77}));
    EXPECT_TRUE(ownerB.data.empty());
    // Anyone may send them: between two dispatches only a queue's worth is kept.
    for (int i = 0; i < 100; ++i)
        b.inject(sb, nat, sizeof nat, {0x7F000009u, 77});
    EXPECT_EQ(b.pendingEvents(), Transport::QueueSize);
}

TEST_F(Crafted, OnlyNatDatagramsGoOutOutsideAConnection) {
    std::vector<std::size_t> sent;
    b.setSendFilter([&](int, const SocketAddress&, const std::uint8_t*, std::size_t n) {
        sent.push_back(n);
        return false;
    });
    const std::uint8_t nat[] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2, 1, 2, 3};
    const std::uint8_t twelve[12] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2};
    std::uint8_t header[12] = {};
    net::writeHeader(header, {net::Disconnect, 0, 0, 1, 0});
    const std::uint8_t other[9] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB3};
    EXPECT_EQ(b.sendNat(sb, fake, nat, sizeof nat), long(sizeof nat));
    EXPECT_EQ(b.sendNat(sb, fake, twelve, sizeof twelve), -1); // a transport header's length
    EXPECT_EQ(b.sendNat(sb, fake, header, sizeof header), -1);
    EXPECT_EQ(b.sendNat(sb, fake, other, sizeof other), -1);
    EXPECT_EQ(b.sendNat(sb, fake, nat, 5), -1);
    EXPECT_EQ(b.sendNat(1 - sb, fake, nat, sizeof nat), -1); // a closed session
    EXPECT_EQ(sent, std::vector<std::size_t>{sizeof nat});
}

TEST_F(Crafted, OnlyReportDatagramsGoOutAsQueriesAndAReportToASessionIsNothing) {
    std::vector<std::size_t> sent;
    b.setSendFilter([&](int, const SocketAddress&, const std::uint8_t*, std::size_t n) {
        sent.push_back(n);
        return false;
    });
    std::uint8_t report[28] = {0xFE, 0xFC, 1, 1, 5};
    std::uint8_t twelve[12] = {0xFE, 0xFC, 1, 1};
    std::uint8_t header[12] = {};
    net::writeHeader(header, {net::Disconnect, 0, 0, 1, 0});
    const std::uint8_t nat[] = {0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2, 1, 2, 3};
    std::vector<std::uint8_t> huge(net::DatagramSize + 1, 0xFE);
    EXPECT_EQ(b.sendQuery(sb, fake, report, sizeof report), long(sizeof report));
    EXPECT_EQ(b.sendQuery(sb, fake, twelve, sizeof twelve), -1); // a transport header's length
    EXPECT_EQ(b.sendQuery(sb, fake, header, sizeof header), -1);
    EXPECT_EQ(b.sendQuery(sb, fake, nat, sizeof nat), -1);
    EXPECT_EQ(b.sendQuery(sb, fake, report, 1), -1);
    EXPECT_EQ(b.sendQuery(sb, fake, huge.data(), huge.size()), -1);
    EXPECT_EQ(b.sendQuery(1 - sb, fake, report, sizeof report), -1); // a closed session
    EXPECT_EQ(sent, std::vector<std::size_t>{sizeof report});
    // A host's report sent to a game's session: neither a query nor data of a connection.
    b.inject(sb, report, sizeof report, fake);
    b.dispatchEvents();
    EXPECT_FALSE(ownerB.saw("query 28"));
    EXPECT_TRUE(ownerB.data.empty());
}

TEST_F(Crafted, ARepeatedRequestGetsTheSameReplyAndAPendingOneWaitsForTheOwner) {
    ownerB.acceptRequests = false;
    std::vector<std::uint32_t> replies;
    b.setSendFilter([&](int, const SocketAddress&, const std::uint8_t* d, std::size_t n) {
        net::DatagramHeader h;
        if (net::readHeader(d, n, h) && h.type == net::ConnectReply) replies.push_back(h.sequenceWord >> 2);
        return false;
    });
    inject({net::ConnectRequest, 0, 3, 1, 0}); // already connected: the reply again
    EXPECT_EQ(replies, std::vector<std::uint32_t>{0});
    SocketAddress second{0x7F000002u, 4001};
    std::vector<std::uint8_t> req(net::HeaderSize);
    net::writeHeader(req.data(), {net::ConnectRequest, 0, 4, 1, 0});
    b.inject(sb, req.data(), req.size(), second);
    b.inject(sb, req.data(), req.size(), second); // repeated before the owner answered
    EXPECT_EQ(replies.size(), 1u);
    b.dispatchEvents();
    EXPECT_EQ(replies.size(), 2u); // the owner's denial, once
    EXPECT_EQ(b.connectionCount(sb), 1);
}

TEST_F(Pair, TheSixteenthSlotIsLeftForARemoteRequest) {
    for (int i = 0; i < 15; ++i)
        ASSERT_EQ(a.connect(sa, {0x7F000002u, std::uint16_t(5000 + i)}, 1), i);
    EXPECT_EQ(a.connect(sa, {0x7F000002u, 6000}, 1), -1);
    std::vector<std::uint8_t> req(net::HeaderSize);
    net::writeHeader(req.data(), {net::ConnectRequest, 0, 4, 1, 0});
    a.inject(sa, req.data(), req.size(), {0x7F000003u, 1});
    EXPECT_EQ(a.connectionCount(sa), 16);
    a.inject(sa, req.data(), req.size(), {0x7F000003u, 2});
    EXPECT_EQ(a.connectionCount(sa), 16);
}

TEST_F(Pair, BadArgumentsAreRefused) {
    const int c = connect();
    const auto m = bytes(int(net::MaxPayload) + 1, 1);
    struct Case {
        const char* what;
        int result;
    };
    const Case cases[] = {
        {"session 2", a.send(2, c, m.data(), 10, 0, 0)},
        {"session -1", a.send(-1, c, m.data(), 10, 0, 0)},
        {"connection 16", a.send(sa, 16, m.data(), 10, 0, 0)},
        {"connection -2", a.send(sa, -2, m.data(), 10, 0, 0)},
        {"too long", a.send(sa, c, m.data(), m.size(), 0, 0)},
        {"group data", a.send(sa, c, m.data(), 10, Transport::SendGroup, 0)},
        {"not connected", a.send(sa, 5, m.data(), 10, 0, 0)},
        {"disconnect 16", a.disconnect(sa, 16)},
        {"disconnect free", a.disconnect(sa, 5)},
        {"close 2", a.close(2)},
        {"close 1 (not open)", a.close(1)},
        {"uid closed", a.setUID(1, 3)},
        {"accept connected", a.accept(sa, c, true)},
        {"open without owner", a.open(0, nullptr, 1, LoopbackIPv4)},
        {"open used port", a.open(a.localPort(sa), &ownerA, 1, LoopbackIPv4)},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.result, -1) << k.what;
    EXPECT_EQ(a.send(sa, c, m.data(), net::MaxPayload, 0, 0), 1);
    run(100);
    EXPECT_EQ(ownerB.data.at(0).size(), net::MaxPayload);
}

TEST_F(Pair, ADatagramLongerThanTheBufferIsDropped) {
    connect();
    platform::UdpSocket raw;
    ASSERT_TRUE(raw.open(0, LoopbackIPv4));
    std::vector<std::uint8_t> d(net::DatagramSize + 1, 0);
    net::writeHeader(d.data(), {net::Data, 0, 0, 1, 0});
    raw.sendTo(addressB(), d.data(), d.size());
    run(100);
    EXPECT_TRUE(ownerB.data.empty());
}

TEST_F(Pair, SequenceNumbersWrapAround) {
    EXPECT_EQ(net::sequenceDistance(0, std::int32_t(net::SequenceModulus - 1)), 1);
    EXPECT_EQ(net::sequenceDistance(std::int32_t(net::SequenceModulus - 1), 0), -1);
    EXPECT_EQ(net::sequenceDistance(5, 3), 2);
    EXPECT_EQ(net::sequenceDistance(3, 5), -2);
}

// Loss on the link both ways: every message arrives once and in order.
TEST_F(Pair, EveryReliableMessageArrivesOnceInOrderThroughTwentyPercentLoss) {
    const int c = connect();
    std::mt19937 random(77);
    auto lossy = [&](int, const SocketAddress&, const std::uint8_t*, std::size_t) {
        return std::uniform_int_distribution<int>(0, 99)(random) >= 20;
    };
    a.setSendFilter(lossy);
    b.setSendFilter(lossy);
    constexpr int Count = 600;
    for (int i = 0; i < Count; ++i) {
        std::uint8_t m[4];
        std::memcpy(m, &i, 4);
        ASSERT_EQ(a.send(sa, c, m, 4, Transport::SendReliable, 5000), 1);
        if (i % 3 == 0) run(33);
    }
    run(10000);
    EXPECT_EQ(ownerA.log, std::vector<std::string>{"result 0 yes"});
    ASSERT_EQ(ownerB.data.size(), std::size_t(Count));
    for (int i = 0; i < Count; ++i) {
        int got = -1;
        std::memcpy(&got, ownerB.data[i].data(), 4);
        ASSERT_EQ(got, i);
    }
    EXPECT_FALSE(ownerA.saw("failed 0"));
}

// The processor threads on their own, with the system's clock: the owners only dispatch.
TEST(TransportThread, TwoPeersExchangeDataAndShutDownJoined) {
    Owner oa, ob;
    auto t1 = std::make_unique<Transport>();
    auto t2 = std::make_unique<Transport>();
    oa.transport = t1.get();
    ob.transport = t2.get();
    ASSERT_EQ(t1->startup(&oa), 1);
    ASSERT_EQ(t2->startup(&ob), 1);
    const int s1 = t1->open(0, &oa, 5, LoopbackIPv4);
    const int s2 = t2->open(0, &ob, 5, LoopbackIPv4);
    const int c = t1->connect(s1, {LoopbackIPv4, t2->localPort(s2)}, 2);
    ASSERT_EQ(c, 0);
    auto until = [&](auto done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            t1->dispatchEvents();
            t2->dispatchEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    ASSERT_TRUE(until([&] { return t1->connected(s1, c); }));
    for (int i = 0; i < 100; ++i) {
        std::uint8_t m = std::uint8_t(i);
        t1->send(s1, c, &m, 1, Transport::SendReliable, 5000);
        if (i % 10 == 0) t1->dispatchEvents();
    }
    ASSERT_TRUE(until([&] { return ob.data.size() >= 100; }));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(ob.data[i][0], i);
    EXPECT_EQ(t1->shutdown(), 1);
    EXPECT_FALSE(t1->started());
    t2.reset(); // the destructor shuts down too
    EXPECT_EQ(t1->connectionCount(s1), 0);
}

} // namespace
