// One side's NAT negotiation against a scripted service and peer: the datagrams' round trip
// and their refusals, the answer taken only from the service, a punch taken from whatever
// port the peer's router picked, and the bounded tries of both phases.
#include "net/online/nat_negotiation.h"

#include <gtest/gtest.h>

#include <vector>

namespace online {
namespace {

net::NetworkAddress at(std::uint32_t ip, std::uint16_t port) {
    return net::NetworkAddress::fromSocket({ip, port});
}

const net::NetworkAddress Service = at(0x0A000009u, 7002), Peer = at(0xC6336402u, 51000);

struct Sent {
    net::NetworkAddress to;
    NatDatagram d;
};

struct Side {
    std::vector<Sent> sent;
    NatNegotiation n;
    explicit Side(std::uint8_t index = 0)
        : n(4242, index, Service,
            [this](const net::NetworkAddress& to, const std::uint8_t* b, std::size_t len) {
                Sent s{to, {}};
                EXPECT_TRUE(readNatDatagram(b, len, s.d));
                sent.push_back(s);
                return true;
            }) {}
    void give(const NatDatagram& d, const net::NetworkAddress& from) {
        std::uint8_t b[32];
        const std::size_t len = writeNatDatagram(b, d);
        n.onDatagram(b, len, from);
    }
    void answer(std::uint32_t cookie = 4242, net::NetworkAddress from = Service) {
        give({NatKind::Answer, cookie, std::uint8_t(1 - n.index()), Peer, false}, from);
    }
    void punch(bool heard, net::NetworkAddress from = Peer) {
        give({NatKind::Punch, 4242, std::uint8_t(1 - n.index()), {}, heard}, from);
    }
};

TEST(NatDatagrams, EachKindReadsBackAndDamageIsRefused) {
    for (const NatDatagram& d :
         {NatDatagram{NatKind::Init, 0xDEADBEEFu, 1, {}, false},
          NatDatagram{NatKind::Answer, 7, 0, Peer, false}, NatDatagram{NatKind::Punch, 9, 1, {}, true},
          NatDatagram{NatKind::Call, 8, 0, {}, false, 0x0102030405060708u},
          NatDatagram{NatKind::Offer, 10, 0, {}, false}}) {
        std::uint8_t b[32];
        const std::size_t len = writeNatDatagram(b, d);
        EXPECT_NE(len, 12u); // never the transport's header length
        NatDatagram got;
        ASSERT_TRUE(readNatDatagram(b, len, got));
        EXPECT_EQ(got.kind, d.kind);
        EXPECT_EQ(got.cookie, d.cookie);
        EXPECT_EQ(got.index, d.index);
        EXPECT_EQ(got.peer, d.kind == NatKind::Answer ? d.peer : net::NetworkAddress{});
        EXPECT_EQ(got.heard, d.heard);
        EXPECT_EQ(got.gameId, d.gameId);
        EXPECT_FALSE(readNatDatagram(b, len - 1, got));
        for (const std::size_t at : {std::size_t(0), std::size_t(6), std::size_t(7), std::size_t(12)}) {
            std::uint8_t bad[32];
            std::copy(b, b + len, bad);
            bad[at] = 0xEE;
            EXPECT_FALSE(readNatDatagram(bad, len, got)) << at;
        }
    }
    std::uint8_t b[32];
    writeNatDatagram(b, {NatKind::Answer, 7, 0, at(0x0A000001u, 0), false});
    NatDatagram got;
    EXPECT_FALSE(readNatDatagram(b, NatAnswerSize, got)); // port 0
    writeNatDatagram(b, {NatKind::Punch, 7, 0, {}, true});
    b[13] = 2;
    EXPECT_FALSE(readNatDatagram(b, NatPunchSize, got));
    EXPECT_FALSE(readNatDatagram(nullptr, 13, got));
    // A listen carries only the game, which is never 0.
    writeNatDatagram(b, {NatKind::Listen, 0, 0, {}, false, 99});
    ASSERT_TRUE(readNatDatagram(b, NatListenSize, got));
    EXPECT_EQ(got.gameId, 99u);
    writeNatDatagram(b, {NatKind::Listen, 0, 0, {}, false, 0});
    EXPECT_FALSE(readNatDatagram(b, NatListenSize, got));
    EXPECT_FALSE(readNatDatagram(b, NatListenSize - 1, got));
}

TEST(NatNegotiationSide, AsksThenPunchesTheAddressThePeersDatagramsComeFrom) {
    Side s;
    s.n.start();
    ASSERT_EQ(s.sent.size(), 1u);
    EXPECT_EQ(s.sent[0].to, Service);
    EXPECT_EQ(s.sent[0].d.kind, NatKind::Init);
    // Answers of another cookie, from anyone but the service, or naming this side are ignored.
    s.answer(1);
    s.answer(4242, at(0x0A000099u, 7002));
    s.give({NatKind::Answer, 4242, s.n.index(), Peer, false}, Service);
    EXPECT_EQ(s.n.state(), NatNegotiation::State::Asking);
    s.answer();
    ASSERT_EQ(s.n.state(), NatNegotiation::State::Punching);
    EXPECT_EQ(s.sent.back().to, Peer);
    EXPECT_EQ(s.sent.back().d.kind, NatKind::Punch);
    EXPECT_FALSE(s.sent.back().d.heard);
    // A punch from another machine is not the peer's; one from the peer's router at another
    // port is, and that port is used from now on.
    s.punch(false, at(0x0A0000AAu, 51000));
    EXPECT_EQ(s.n.peer(), Peer);
    const net::NetworkAddress moved = at(Peer.hostIp(), 62000);
    s.punch(false, moved);
    EXPECT_EQ(s.n.peer(), moved);
    EXPECT_EQ(s.sent.back().to, moved);
    EXPECT_TRUE(s.sent.back().d.heard);
    EXPECT_EQ(s.n.state(), NatNegotiation::State::Punching);
    s.punch(true, moved);
    EXPECT_EQ(s.n.state(), NatNegotiation::State::Done);
}

TEST(NatNegotiationSide, AJoinersRequestsCallTheHostsGame) {
    std::vector<NatDatagram> sent;
    NatNegotiation n(
        3, 0, Service,
        [&](const net::NetworkAddress&, const std::uint8_t* b, std::size_t len) {
            NatDatagram d;
            EXPECT_TRUE(readNatDatagram(b, len, d));
            sent.push_back(d);
            return true;
        },
        77);
    n.start();
    n.tick(NatNegotiation::AskSeconds);
    ASSERT_EQ(sent.size(), 2u);
    for (const NatDatagram& d : sent) {
        EXPECT_EQ(d.kind, NatKind::Call);
        EXPECT_EQ(d.gameId, 77u);
    }
}

TEST(NatNegotiationSide, HearingThePeerEndsAfterAFewPunchesEvenIfItNeverSaysSo) {
    Side s(1);
    s.n.start();
    s.answer();
    s.punch(false);
    const std::size_t before = s.sent.size();
    for (int i = 0; i < 40 && s.n.state() == NatNegotiation::State::Punching; ++i)
        s.n.tick(NatNegotiation::PunchSeconds);
    EXPECT_EQ(s.n.state(), NatNegotiation::State::Done);
    EXPECT_LE(s.sent.size() - before, std::size_t(NatNegotiation::PunchesAfterHeard));
}

TEST(NatNegotiationSide, EachPhaseGivesUpAfterItsTries) {
    Side asking;
    asking.n.start();
    for (int i = 0; i < 100; ++i)
        asking.n.tick(NatNegotiation::AskSeconds);
    EXPECT_EQ(asking.n.state(), NatNegotiation::State::Failed);
    EXPECT_EQ(asking.sent.size(), std::size_t(NatNegotiation::AskTries));

    Side punching;
    punching.n.start();
    punching.answer();
    for (int i = 0; i < 100; ++i)
        punching.n.tick(NatNegotiation::PunchSeconds);
    EXPECT_EQ(punching.n.state(), NatNegotiation::State::Failed);
    EXPECT_EQ(punching.sent.size(), std::size_t(1 + NatNegotiation::PunchTries));
    // A late answer or punch changes nothing.
    punching.punch(true);
    EXPECT_EQ(punching.n.state(), NatNegotiation::State::Failed);
}

} // namespace
} // namespace online
