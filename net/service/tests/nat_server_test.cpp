// The negotiation endpoint's pairing: both sides of a cookie told each other's address, one
// side alone answered nothing until its cookie expires, damaged requests refused, and the
// table's and the answers' bounds.
#include "net/online/nat_negotiation.h"
#include "net/service/nat_server.h"
#include "net/service/service.h"
#include "net/service/sql.h"
#include "net/session/network_address.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace service {
namespace {

using platform::SocketAddress;

std::vector<std::uint8_t> init(std::uint32_t cookie, std::uint8_t index) {
    std::vector<std::uint8_t> b(online::NatInitSize);
    online::writeNatDatagram(b.data(), {online::NatKind::Init, cookie, index, {}, false});
    return b;
}

std::vector<NatReply> send(NatNegotiator& n, const std::vector<std::uint8_t>& b, const SocketAddress& from,
                           std::int64_t t) {
    return n.handle(b.data(), b.size(), from, t);
}

// The answer to one side: the other's index and address.
void expectAnswer(const NatReply& r, const SocketAddress& to, std::uint32_t cookie,
                  const SocketAddress& peer) {
    EXPECT_EQ(r.to, to);
    online::NatDatagram d;
    ASSERT_TRUE(online::readNatDatagram(r.bytes.data(), r.bytes.size(), d));
    EXPECT_EQ(d.kind, online::NatKind::Answer);
    EXPECT_EQ(d.cookie, cookie);
    EXPECT_EQ(d.peer.hostIp(), peer.ip);
    EXPECT_EQ(d.peer.port, peer.port);
}

const SocketAddress A{0xC0000201u, 40000}, B{0xC6336402u, 51000};

TEST(NatPairing, BothSidesLearnEachOthersAddressAndARepeatIsAnsweredAgain) {
    NatNegotiator n;
    EXPECT_TRUE(send(n, init(77, 0), A, 0).empty()); // the peer has not asked yet
    const auto both = send(n, init(77, 1), B, 100);
    ASSERT_EQ(both.size(), 2u);
    expectAnswer(both[0], B, 77, A);
    expectAnswer(both[1], A, 77, B);
    // A side whose answer was lost asks again and gets it; the other is not answered twice.
    const auto again = send(n, init(77, 0), A, 600);
    ASSERT_EQ(again.size(), 1u);
    expectAnswer(again[0], A, 77, B);
    // Another address claiming a side already known is not believed.
    EXPECT_TRUE(send(n, init(77, 0), SocketAddress{0x0A000001u, 1234}, 700).empty());
    EXPECT_EQ(n.cookies(), 1u);
}

TEST(NatPairing, ASideAloneExpiresAndItsCookieStartsAfresh) {
    NatConfig c;
    c.expiryMs = 1000;
    NatNegotiator n(c);
    EXPECT_TRUE(send(n, init(5, 0), A, 0).empty());
    EXPECT_EQ(n.cookies(), 1u);
    // After the expiry the first side is forgotten: the second waits alone.
    EXPECT_TRUE(send(n, init(5, 1), B, 1500).empty());
    EXPECT_EQ(n.cookies(), 1u);
    // Now a side 0 from another address pairs with it.
    const SocketAddress other{0x0A000005u, 999};
    const auto both = send(n, init(5, 0), other, 1600);
    ASSERT_EQ(both.size(), 2u);
    expectAnswer(both[0], other, 5, B);
    // An untouched cookie goes at the sweep, without a request of its own.
    send(n, init(6, 0), A, 1700);
    send(n, init(7, 0), A, 4000);
    EXPECT_EQ(n.cookies(), 1u);
}

TEST(NatPairing, DamagedRequestsAreRefusedUnanswered) {
    NatNegotiator n;
    send(n, init(9, 1), B, 0);
    const std::vector<std::uint8_t> good = init(9, 0);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    auto with = [&](std::size_t at, std::uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    cases.push_back({"wrong magic", with(0, 0xFE)});
    cases.push_back({"last magic byte", with(5, 0)});
    cases.push_back({"wrong version", with(6, 2)});
    cases.push_back({"unknown kind", with(7, 9)});
    cases.push_back({"an answer, not a request", with(7, 2)});
    cases.push_back({"a punch, not a request", with(7, 3)});
    cases.push_back({"index 2", with(12, 2)});
    cases.push_back({"one byte short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)});
    auto longer = good;
    longer.push_back(0);
    cases.push_back({"one byte long", longer});
    cases.push_back(
        {"the transport's header length", std::vector<std::uint8_t>(good.begin(), good.begin() + 12)});
    cases.push_back({"empty", {}});
    for (const Case& k : cases) {
        const std::uint64_t before = n.malformed;
        EXPECT_TRUE(send(n, k.bytes, A, 10).empty()) << k.what;
        EXPECT_EQ(n.malformed, before + 1) << k.what;
    }
    EXPECT_TRUE(n.handle(nullptr, 13, A, 10).empty());
    EXPECT_TRUE(send(n, good, SocketAddress{0, 0}, 10).empty()); // no sender to answer
    // The good one still pairs.
    EXPECT_EQ(send(n, good, A, 20).size(), 2u);
}

TEST(NatPairing, AFullTableRefusesNewCookiesUntilOnesExpire) {
    NatConfig c;
    c.maxCookies = 3;
    c.expiryMs = 1000;
    NatNegotiator n(c);
    for (std::uint32_t k = 1; k <= 3; ++k)
        send(n, init(k, 0), A, 0);
    EXPECT_TRUE(send(n, init(4, 0), A, 10).empty());
    EXPECT_EQ(n.tableFull, 1u);
    EXPECT_EQ(n.cookies(), 3u);
    // The cookies in it still pair.
    EXPECT_EQ(send(n, init(2, 1), B, 20).size(), 2u);
    // Once they expire there is room again.
    send(n, init(4, 0), A, 1200);
    EXPECT_EQ(n.tableFull, 1u);
    EXPECT_EQ(n.cookies(), 1u);
}

TEST(NatPairing, AnswersAreBoundedPerSideAndInAll) {
    NatConfig c;
    c.answersPerSide = 3;
    NatNegotiator n(c);
    send(n, init(1, 0), A, 0);
    send(n, init(1, 1), B, 0); // one answer each
    int answered = 0;
    for (int i = 0; i < 10; ++i)
        answered += int(send(n, init(1, 1), B, 10 + i).size());
    EXPECT_EQ(answered, 2); // up to three for B in all
    EXPECT_GT(n.limited, 0u);

    NatConfig slow;
    slow.answersPerSecond = 4;
    NatNegotiator m(slow);
    int sent = 0;
    for (std::uint32_t k = 1; k <= 10; ++k) {
        send(m, init(k, 0), A, 0);
        sent += int(send(m, init(k, 1), B, 0).size());
    }
    EXPECT_EQ(sent, 4);
    // The rate fills again with time.
    send(m, init(50, 0), A, 1000);
    EXPECT_EQ(send(m, init(50, 1), B, 1000).size(), 2u);
}

std::vector<std::uint8_t> datagram(const online::NatDatagram& d) {
    std::vector<std::uint8_t> b(32);
    b.resize(online::writeNatDatagram(b.data(), d));
    return b;
}

TEST(NatPairing, AJoinersCallIsOfferedToTheListeningHostWhichThenPairs) {
    NatConfig c;
    c.offersPerHost = 2;
    c.hostExpiryMs = 1000;
    NatNegotiator n(c);
    const SocketAddress host{0xC0000299u, 23000};
    auto listen = [](std::uint64_t game) {
        return datagram({online::NatKind::Listen, 0, 0, {}, false, game});
    };
    auto call = [](std::uint32_t cookie, std::uint64_t game) {
        return datagram({online::NatKind::Call, cookie, 0, {}, false, game});
    };
    EXPECT_TRUE(send(n, listen(5), host, 0).empty());
    EXPECT_EQ(n.hosts(), 1u);
    // A game nobody listens for is offered to no one; the call still waits as side 0.
    EXPECT_TRUE(send(n, call(10, 6), A, 10).empty());
    const auto offered = send(n, call(11, 5), A, 20);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].to, host);
    online::NatDatagram d;
    ASSERT_TRUE(online::readNatDatagram(offered[0].bytes.data(), offered[0].bytes.size(), d));
    EXPECT_EQ(d.kind, online::NatKind::Offer);
    EXPECT_EQ(d.cookie, 11u);
    // The host asks as side 1: both answered, and the joiner's next call offers no more.
    const auto both = send(n, init(11, 1), host, 30);
    ASSERT_EQ(both.size(), 2u);
    expectAnswer(both[0], host, 11, A);
    expectAnswer(both[1], A, 11, host);
    EXPECT_EQ(send(n, call(11, 5), A, 40).size(), 1u); // its answer again, no offer
    // Offers to one host are bounded a minute; another address is not the host.
    send(n, call(12, 5), A, 50);
    EXPECT_TRUE(send(n, call(13, 5), A, 60).empty());
    EXPECT_GT(n.limited, 0u);
    send(n, listen(5), B, 70);
    EXPECT_EQ(n.hosts(), 1u);
    // A host that stops listening is forgotten.
    send(n, listen(7), host, 1500);
    EXPECT_EQ(n.hosts(), 1u);
    EXPECT_TRUE(send(n, call(14, 5), A, 1600).empty());
    // A call naming game 0 or side 1 is damaged.
    auto bad = call(15, 5);
    bad[12] = 1;
    EXPECT_TRUE(send(n, bad, A, 1700).empty());
    EXPECT_TRUE(send(n, datagram({online::NatKind::Listen, 0, 0, {}, false, 1}), A, 1700).empty() &&
                online::readNatDatagram(listen(1).data(), online::NatListenSize, d));
    std::vector<std::uint8_t> zero = listen(1);
    std::fill(zero.begin() + 8, zero.end(), 0);
    const std::uint64_t before = n.malformed;
    send(n, zero, A, 1800);
    send(n, bad, A, 1800);
    EXPECT_EQ(n.malformed, before + 2);
}

// A game the service hosted has a report secret: only its signed reports place its host, so a
// listen naming it, from the host's address or another, offers its joiners' calls to nobody.
TEST(NatPairing, AnUnsignedListenNeverPlacesAGameThatHasAReportSecret) {
    std::shared_ptr<SqlDatabase> store = openSqlite(":memory:", nullptr);
    ASSERT_TRUE(store && migrateStore(*store, nullptr));
    std::string why;
    ASSERT_TRUE(
        store->exec("INSERT INTO game_reports (game_id, secret) VALUES (5, 'abc')", {}, nullptr, &why))
        << why;
    NatNegotiator n(NatConfig{}, store);
    const SocketAddress host{0xC0000299u, 23000};
    const auto listen = datagram({online::NatKind::Listen, 0, 0, {}, false, 5});
    const auto call = [](std::uint32_t cookie) {
        return datagram({online::NatKind::Call, cookie, 0, {}, false, 5});
    };
    for (const SocketAddress& from : {B, host})
        EXPECT_TRUE(send(n, listen, from, 0).empty());
    EXPECT_EQ(n.hosts(), 0u);
    EXPECT_TRUE(send(n, call(21), A, 10).empty());
    // The signed report places it; a listen from another address then moves nothing.
    n.reported(5, host, 20);
    send(n, listen, B, 30);
    const auto offered = send(n, call(22), A, 40);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].to, host);
}

TEST(NatPairing, TheServerAnswersOverUdp) {
    NatServer server;
    std::string why;
    ASSERT_TRUE(server.listen(platform::LoopbackIPv4, 0, &why)) << why;
    platform::UdpSocket a, b;
    ASSERT_TRUE(a.open(0, platform::LoopbackIPv4));
    ASSERT_TRUE(b.open(0, platform::LoopbackIPv4));
    const SocketAddress to{platform::LoopbackIPv4, server.port()};
    const auto ia = init(1234, 0), ib = init(1234, 1);
    a.sendTo(to, ia.data(), ia.size());
    server.step(200);
    // A datagram too long for any request is dropped, not cut to a request's size.
    std::vector<std::uint8_t> huge(200, 0);
    std::memcpy(huge.data(), ib.data(), ib.size());
    b.sendTo(to, huge.data(), huge.size());
    server.step(200);
    EXPECT_EQ(server.negotiator().malformed, 1u);
    b.sendTo(to, ib.data(), ib.size());
    server.step(200);
    for (platform::UdpSocket* s : {&a, &b}) {
        ASSERT_TRUE(s->waitReadable(1000));
        std::uint8_t buf[64];
        SocketAddress from;
        const long got = s->receiveFrom(buf, sizeof buf, from);
        online::NatDatagram d;
        ASSERT_TRUE(online::readNatDatagram(buf, std::size_t(got), d));
        EXPECT_EQ(d.peer.port, (s == &a ? b : a).localPort());
        EXPECT_EQ(from, to);
    }
}

} // namespace
} // namespace service
