// The game list's heartbeats over UDP against the real service on loopback, on SQLite and on
// PostgreSQL: a hosted game stays listed by its heartbeats alone and leaves the list once they
// stop, its keys follow a change through them, the connection takes over while the service
// does not answer, forged reports change nothing, and two instances on one store share the NAT
// negotiation's records.
#include "net/online/game_report.h"
#include "net/online/nat_negotiation.h"
#include "net/online/service_game.h"
#include "net/service/nat_server.h"
#include "net/service/service.h"
#include "net/service/tests/service_stores.h"
#include "net/session/tests/support/session_pair.h"

#include <gtest/gtest.h>

#include <functional>

namespace service {
namespace {

using online::Status;
using platform::LoopbackIPv4;
using platform::SocketAddress;

class OnlineReportsTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string why;
        auto db = testing::freshStore(GetParam(), folder_, &why);
        if (!db && GetParam() == "postgres") GTEST_SKIP() << why;
        ASSERT_TRUE(db) << why;
        ServiceConfig config;
        config.cost.log2N = 10;
        service_ = std::make_unique<Service>(std::move(db), config, [this] { return now_; });
        ASSERT_TRUE(service_->migrate(&why)) << why;
        nat_ = makeServer(why);
        ASSERT_TRUE(nat_) << why;
        look_ = testing::sameStore(GetParam(), folder_, &why);
        ASSERT_TRUE(look_) << why;
        hostSide_ = std::make_shared<testing::DirectService>(*service_, LoopbackIPv4);
        joinSide_ = std::make_shared<testing::DirectService>(*service_, LoopbackIPv4);
        for (auto& [side, name] : {std::pair{hostSide_, "hoster"}, std::pair{joinSide_, "joiner"}}) {
            Status made = Status::Unavailable, signedIn = Status::Unavailable;
            side->createAccount(name, "password1", [&](Status s) { made = s; });
            side->signIn(name, "password1", [&](Status s, online::SignedIn) { signedIn = s; });
            side->update();
            side->update();
            ASSERT_EQ(made, Status::Ok);
            ASSERT_EQ(signedIn, Status::Ok);
        }
    }

    // Another instance's endpoint on the same store, on the same clock.
    std::unique_ptr<NatServer> makeServer(std::string& why) {
        auto store = testing::sameStore(GetParam(), folder_, &why);
        if (!store) return nullptr;
        auto s = std::make_unique<NatServer>(NatConfig{}, std::move(store));
        s->clock = [this] { return now_ * 1000 + ms_; };
        if (!s->listen(LoopbackIPv4, 0, &why)) return nullptr;
        return s;
    }
    static net::NetworkAddress endpointOf(const NatServer& s) {
        return net::NetworkAddress::fromSocket({LoopbackIPv4, s.port()});
    }
    void advance(std::int64_t ms) {
        ms_ += ms;
        now_ += ms_ / 1000;
        ms_ %= 1000;
    }

    // A host on a session of the rig, reporting to the first instance.
    std::unique_ptr<online::ServiceNetworkHost> startHost() {
        auto host = std::make_unique<online::ServiceNetworkHost>(hostSide_);
        host->attachTo(&rig_.add(), nullptr);
        host->natService = endpointOf(*nat_);
        host->attributes().addString("hostname", "hoster", 1);
        host->attributes().addString("numplayers", "1", 1);
        EXPECT_TRUE(host->startHosting("hoster"));
        return host;
    }
    // Seconds of the host's frames, the service's clock with them.
    void run(online::ServiceNetworkHost& host, float seconds, bool serving = true) {
        for (float t = 0; t < seconds; t += 0.25f) {
            advance(250);
            rig_.frame();
            if (serving) nat_->step(0);
            rig_.frame();
            host.tick(0.25f);
        }
    }

    std::vector<online::GameListing> listing() {
        std::vector<online::GameListing> out;
        Status got = Status::Unavailable;
        joinSide_->searchGames(
            "", [&](Status s, std::vector<online::GameListing> l) { got = s, out = std::move(l); });
        joinSide_->update();
        EXPECT_EQ(got, Status::Ok);
        return out;
    }
    std::string keyOf(const char* key) {
        const auto l = listing();
        if (l.size() != 1) return "<" + std::to_string(l.size()) + " games>";
        const std::string* v = online::findField(l[0].keys, key);
        return v ? *v : "<none>";
    }
    // Where the negotiation offers the game's joiners to.
    SocketAddress offeredAt(std::int64_t game) {
        std::vector<SqlRow> rows;
        std::string why;
        EXPECT_TRUE(look_->exec("SELECT ip, port FROM nat_hosts WHERE game_id = CAST(? AS BIGINT)",
                                {std::to_string(game)}, &rows, &why))
            << why;
        if (rows.size() != 1 || !rows[0][0] || !rows[0][1]) return {};
        return {std::uint32_t(std::stoll(*rows[0][0])), std::uint16_t(std::stoi(*rows[0][1]))};
    }

    // A host's side on a socket of its own: the service's challenge to a heartbeat from it.
    static std::vector<std::uint8_t> challenge(platform::UdpSocket& s, NatServer& server,
                                               const online::GameReporter& r) {
        const auto beat = r.heartbeat();
        s.sendTo({LoopbackIPv4, server.port()}, beat.data(), beat.size());
        // The service answers within its step: the challenge waits once it returns.
        server.step(500);
        if (!s.waitReadable(100)) return {};
        std::vector<std::uint8_t> b(online::MaxReportBytes);
        SocketAddress from;
        const long got = s.receiveFrom(b.data(), b.size(), from);
        b.resize(got > 0 ? std::size_t(got) : 0);
        return b;
    }
    static std::vector<std::uint8_t> keysBody(const online::Fields& keys) {
        online::Message m;
        for (const auto& [k, v] : keys)
            m.fields.emplace_back("k_" + k, v);
        return online::encodeBody(m);
    }

    testing::TempFolder folder_;
    std::int64_t now_ = 1'000'000, ms_ = 0;
    std::unique_ptr<Service> service_;
    std::unique_ptr<NatServer> nat_;
    std::unique_ptr<SqlDatabase> look_;
    std::shared_ptr<testing::DirectService> hostSide_, joinSide_;
    net::testing::SessionRig rig_;
};

TEST_P(OnlineReportsTest, HeartbeatsAloneKeepTheGameListedAndItLeavesTheListWhenTheyStop) {
    auto host = startHost();
    run(*host, 1.0f);
    ASSERT_GT(host->gameId(), 0);
    ASSERT_TRUE(host->reporter().ready());
    EXPECT_TRUE(host->reportsAnswered());
    const std::uint64_t refreshes = host->refreshesSent;
    // Three of the list's minutes: the heartbeats keep it, the connection is not used again.
    run(*host, 180.0f);
    EXPECT_EQ(listing().size(), 1u);
    EXPECT_EQ(host->refreshesSent, refreshes);
    EXPECT_GE(nat_->reports().accepted, 9u);
    EXPECT_EQ(nat_->reports().forged, 0u);
    // The address the reports came from is where the negotiation offers joiners.
    EXPECT_EQ(offeredAt(host->gameId()), (SocketAddress{LoopbackIPv4, rig_.sessions[0]->localPort()}));
    // The host goes without a word after one more report: its game leaves the list after the
    // list's minute.
    const std::uint64_t accepted = nat_->reports().accepted;
    host->reportChange();
    run(*host, 0.5f);
    ASSERT_EQ(nat_->reports().accepted, accepted + 1);
    advance(59'000);
    EXPECT_EQ(listing().size(), 1u);
    advance(2'000);
    EXPECT_TRUE(listing().empty());
}

TEST_P(OnlineReportsTest, AChangeTravelsWithTheAnswerToItsHeartbeat) {
    auto host = startHost();
    run(*host, 1.0f);
    ASSERT_TRUE(host->reportsAnswered());
    const std::uint64_t refreshes = host->refreshesSent, beats = host->heartbeatsSent;
    ASSERT_TRUE(host->attributes().setString("numplayers", "3"));
    host->reportChange();
    EXPECT_EQ(host->heartbeatsSent, beats + 1); // at once, not at the next beat
    run(*host, 0.5f);
    EXPECT_EQ(keyOf("numplayers"), "3");
    EXPECT_EQ(keyOf("hostname"), "hoster");
    EXPECT_EQ(host->refreshesSent, refreshes);
}

TEST_P(OnlineReportsTest, TheConnectionKeepsTheGameListedWhileTheServiceDoesNotAnswer) {
    auto host = startHost();
    run(*host, 1.0f);
    ASSERT_TRUE(host->reportsAnswered());
    const std::uint64_t refreshes = host->refreshesSent;
    // The next beat goes unanswered: after its wait the game is refreshed over the connection,
    // and from then on at every beat.
    run(*host, online::ServiceNetworkHost::HeartbeatSeconds + online::ServiceNetworkHost::AnswerSeconds,
        false);
    EXPECT_FALSE(host->reportsAnswered());
    EXPECT_EQ(host->refreshesSent, refreshes + 1);
    run(*host, 120.0f, false);
    EXPECT_EQ(listing().size(), 1u);
    EXPECT_GE(host->refreshesSent, refreshes + 6);
    // Answered again: the heartbeats alone once more.
    run(*host, online::ServiceNetworkHost::HeartbeatSeconds + 1.0f);
    EXPECT_TRUE(host->reportsAnswered());
    const std::uint64_t after = host->refreshesSent;
    run(*host, 60.0f);
    EXPECT_EQ(host->refreshesSent, after);
    EXPECT_EQ(listing().size(), 1u);
}

TEST_P(OnlineReportsTest, ForgedReportsNeitherKeepNorMoveNorChangeTheGame) {
    auto host = startHost();
    run(*host, 1.0f);
    const std::int64_t id = host->gameId();
    const std::string secret = hostSide_->reportSecret(id);
    ASSERT_TRUE(online::validReportSecret(secret));
    const SocketAddress hostAt{LoopbackIPv4, rig_.sessions[0]->localPort()};
    ASSERT_EQ(offeredAt(id), hostAt);

    platform::UdpSocket mine, other;
    ASSERT_TRUE(mine.open(0, LoopbackIPv4));
    ASSERT_TRUE(other.open(0, LoopbackIPv4));
    const net::NetworkAddress endpoint = endpointOf(*nat_);
    online::GameReporter right, wrong, elsewhere;
    right.set(std::uint64_t(id), secret, endpoint);
    wrong.set(std::uint64_t(id), std::string(64, 'a'), endpoint);
    elsewhere.set(std::uint64_t(id) + 1, secret, endpoint);
    const auto forgedKeys = keysBody({{"hostname", "forged"}});

    // Each case makes its datagram first (a stale one waits while the host keeps its game),
    // then the service gets it.
    using Made = std::pair<platform::UdpSocket*, std::vector<std::uint8_t>>;
    struct Case {
        const char* what;
        std::function<Made()> make;
        std::uint64_t GameReports::*counter;
    };
    auto answerOf = [&](online::GameReporter& r, platform::UdpSocket& from,
                        const std::vector<std::uint8_t>& keys) {
        const auto c = challenge(from, *nat_, r);
        bool sent = false;
        return r.answer(c.data(), c.size(), endpoint, keys, sent);
    };
    auto deliver = [&](platform::UdpSocket& s, const std::vector<std::uint8_t>& b) {
        s.sendTo({LoopbackIPv4, nat_->port()}, b.data(), b.size());
        nat_->step(500);
    };
    const std::vector<Case> cases = {
        {"signed with another secret",
         [&] {
             return Made{&mine, answerOf(wrong, mine, forgedKeys)};
         },
         &GameReports::forged},
        {"the right answer sent again from another address",
         [&] {
             return Made{&other, answerOf(right, mine, forgedKeys)};
         },
         &GameReports::forged},
        {"a challenge two periods old",
         [&] {
             Made m{&mine, answerOf(right, mine, forgedKeys)};
             run(*host, 61.0f);
             return m;
         },
         &GameReports::forged},
        {"a changed key under the right MAC",
         [&] {
             Made m{&mine, answerOf(right, mine, forgedKeys)};
             m.second.back() ^= 1;
             return m;
         },
         &GameReports::forged},
        {"the right answer naming a game not listed",
         [&] {
             Made m{&mine, answerOf(right, mine, forgedKeys)};
             m.second[11] ^= 1;
             return m;
         },
         &GameReports::unknown},
        {"a heartbeat of a game not listed",
         [&] {
             return Made{&mine, elsewhere.heartbeat()};
         },
         &GameReports::unknown},
        {"the right MAC on keys the list refuses",
         [&] {
             return Made{&mine, answerOf(right, mine, keysBody({{"hostname", std::string(49, 'x')}}))};
         },
         &GameReports::malformed},
        {"a challenge sent back as a report",
         [&] {
             return Made{&mine, challenge(mine, *nat_, right)};
         },
         &GameReports::malformed},
    };
    for (const Case& k : cases) {
        const auto [socket, bytes] = k.make();
        ASSERT_FALSE(bytes.empty()) << k.what;
        const std::uint64_t before = nat_->reports().*k.counter, accepted = nat_->reports().accepted;
        deliver(*socket, bytes);
        EXPECT_EQ(nat_->reports().*k.counter, before + 1) << k.what;
        EXPECT_EQ(nat_->reports().accepted, accepted) << k.what;
        EXPECT_FALSE(socket->waitReadable(0)) << k.what << ": answered";
        EXPECT_EQ(keyOf("hostname"), "hoster") << k.what;
        EXPECT_EQ(offeredAt(id), hostAt) << k.what;
    }
    // The same answer with the secret is taken: the refusals were the checks'.
    deliver(mine, answerOf(right, mine, forgedKeys));
    EXPECT_EQ(keyOf("hostname"), "forged");
    EXPECT_EQ(offeredAt(id), (SocketAddress{LoopbackIPv4, mine.localPort()}));

    // Without its host, forged reports keep the game listed no longer than its minute.
    for (int i = 0; i < 7; ++i) {
        advance(10'000);
        deliver(mine, answerOf(wrong, mine, {}));
        deliver(other, answerOf(right, mine, {}));
    }
    EXPECT_TRUE(listing().empty());
}

TEST_P(OnlineReportsTest, EachGameHasASecretOfItsOwnThatEndsWithIt) {
    online::HostedGame g;
    g.port = 9000;
    std::int64_t a = 0, again = 0, b = 0;
    hostSide_->hostGame(g, [&](Status, std::int64_t id) { a = id; });
    hostSide_->update();
    const std::string secret = hostSide_->reportSecret(a);
    ASSERT_TRUE(online::validReportSecret(secret));
    g.gameId = a;
    hostSide_->hostGame(g, [&](Status, std::int64_t id) { again = id; });
    hostSide_->update();
    EXPECT_EQ(again, a);
    EXPECT_EQ(hostSide_->reportSecret(a), secret); // a refresh keeps it
    g.gameId = 0;
    joinSide_->hostGame(g, [&](Status, std::int64_t id) { b = id; });
    joinSide_->update();
    ASSERT_GT(b, a);
    EXPECT_TRUE(online::validReportSecret(joinSide_->reportSecret(b)));
    EXPECT_NE(joinSide_->reportSecret(b), secret);
    EXPECT_EQ(hostSide_->reportSecret(b), "");

    platform::UdpSocket s;
    ASSERT_TRUE(s.open(0, LoopbackIPv4));
    online::GameReporter r;
    r.set(std::uint64_t(a), secret, endpointOf(*nat_));
    EXPECT_FALSE(challenge(s, *nat_, r).empty());
    // Replaced by its account's next game, which SQLite may give the same id: the new game has
    // a secret of its own.
    const std::string replaced = joinSide_->reportSecret(b);
    std::int64_t next = 0;
    joinSide_->hostGame(g, [&](Status, std::int64_t id) { next = id; });
    joinSide_->update();
    ASSERT_GT(next, 0);
    EXPECT_TRUE(online::validReportSecret(joinSide_->reportSecret(next)));
    EXPECT_NE(joinSide_->reportSecret(next), replaced);
    EXPECT_NE(joinSide_->reportSecret(next), secret);
    // Stopped: its heartbeats are not answered.
    hostSide_->stopHosting(a, [](Status) {});
    hostSide_->update();
    r.set(std::uint64_t(a), secret, endpointOf(*nat_));
    const std::uint64_t unknown = nat_->reports().unknown;
    EXPECT_TRUE(challenge(s, *nat_, r).empty());
    EXPECT_EQ(nat_->reports().unknown, unknown + 1);
}

TEST_P(OnlineReportsTest, AnInstanceReadsABoundedNumberOfReportsASecond) {
    online::HostedGame g;
    g.port = 9000;
    std::int64_t id = 0;
    hostSide_->hostGame(g, [&](Status, std::int64_t got) { id = got; });
    hostSide_->update();
    ASSERT_GT(id, 0);
    std::string why;
    ReportConfig config;
    config.datagramsPerSecond = 3;
    GameReports reports(testing::sameStore(GetParam(), folder_, &why), config);
    online::GameReporter r;
    r.set(std::uint64_t(id), hostSide_->reportSecret(id), endpointOf(*nat_));
    const auto beat = r.heartbeat();
    const SocketAddress from{LoopbackIPv4, 40000};
    for (const std::int64_t second : {0, 1}) {
        int challenges = 0;
        for (int i = 0; i < 5; ++i)
            challenges += int(reports.handle(beat.data(), beat.size(), from, (now_ + second) * 1000).size());
        EXPECT_EQ(challenges, 3) << second;
    }
    EXPECT_EQ(reports.limited, 4u);
}

TEST_P(OnlineReportsTest, TwoInstancesOnOneStorePairANegotiationAndOfferAJoinersCall) {
    std::string why;
    auto second = makeServer(why);
    ASSERT_TRUE(second) << why;
    platform::UdpSocket a, b;
    ASSERT_TRUE(a.open(0, LoopbackIPv4));
    ASSERT_TRUE(b.open(0, LoopbackIPv4));
    auto via = [](platform::UdpSocket& s) {
        return [&s](const net::NetworkAddress& to, const std::uint8_t* data, std::size_t length) {
            return s.sendTo(to.toSocket(), data, length) == long(length);
        };
    };
    // Each side asks another instance.
    online::NatNegotiation sideA(4242, 0, endpointOf(*nat_), via(a)),
        sideB(4242, 1, endpointOf(*second), via(b));
    sideA.start();
    sideB.start();
    auto drain = [](platform::UdpSocket& s, online::NatNegotiation& n) {
        std::uint8_t buf[64];
        SocketAddress from;
        while (s.waitReadable(0)) {
            const long got = s.receiveFrom(buf, sizeof buf, from);
            if (got <= 0) break;
            n.onDatagram(buf, std::size_t(got), net::NetworkAddress::fromSocket(from));
        }
    };
    using State = online::NatNegotiation::State;
    for (int i = 0; i < 200 && !(sideA.state() == State::Done && sideB.state() == State::Done); ++i) {
        advance(50);
        nat_->step(5);
        second->step(5);
        drain(a, sideA);
        drain(b, sideB);
        sideA.tick(0.05f);
        sideB.tick(0.05f);
    }
    ASSERT_EQ(sideA.state(), State::Done);
    ASSERT_EQ(sideB.state(), State::Done);
    EXPECT_EQ(sideA.peer().toSocket(), (SocketAddress{LoopbackIPv4, b.localPort()}));
    EXPECT_EQ(sideB.peer().toSocket(), (SocketAddress{LoopbackIPv4, a.localPort()}));
    EXPECT_EQ(second->negotiator().cookies(), 1u);

    // A host that reports to one instance is offered a joiner's call to the other.
    online::HostedGame g;
    g.port = 9000;
    std::int64_t id = 0;
    hostSide_->hostGame(g, [&](Status, std::int64_t got) { id = got; });
    hostSide_->update();
    ASSERT_GT(id, 0);
    platform::UdpSocket hostSocket, joiner;
    ASSERT_TRUE(hostSocket.open(0, LoopbackIPv4));
    ASSERT_TRUE(joiner.open(0, LoopbackIPv4));
    online::GameReporter reporter;
    reporter.set(std::uint64_t(id), hostSide_->reportSecret(id), endpointOf(*nat_));
    ASSERT_TRUE(reporter.ready());
    const auto c = challenge(hostSocket, *nat_, reporter);
    bool sent = false;
    const auto answer = reporter.answer(c.data(), c.size(), endpointOf(*nat_), {}, sent);
    ASSERT_FALSE(answer.empty());
    hostSocket.sendTo({LoopbackIPv4, nat_->port()}, answer.data(), answer.size());
    nat_->step(500);
    ASSERT_EQ(nat_->reports().accepted, 1u);
    std::uint8_t call[online::NatCallSize];
    online::writeNatDatagram(call, {online::NatKind::Call, 777, 0, {}, false, std::uint64_t(id)});
    joiner.sendTo({LoopbackIPv4, second->port()}, call, sizeof call);
    second->step(500);
    ASSERT_TRUE(hostSocket.waitReadable(1000));
    std::uint8_t buf[64];
    SocketAddress from;
    const long got = hostSocket.receiveFrom(buf, sizeof buf, from);
    online::NatDatagram offer;
    ASSERT_TRUE(online::readNatDatagram(buf, std::size_t(got > 0 ? got : 0), offer));
    EXPECT_EQ(offer.kind, online::NatKind::Offer);
    EXPECT_EQ(offer.cookie, 777u);
    EXPECT_EQ(from.port, second->port());
}

INSTANTIATE_TEST_SUITE_P(Stores, OnlineReportsTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace service
