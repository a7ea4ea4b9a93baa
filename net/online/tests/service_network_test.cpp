#include "net/online/fake_online_service.h"
#include "net/online/service_network.h"

#include <gtest/gtest.h>

namespace online {
namespace {

struct ServerCodes : net::NetworkServerListener {
    std::vector<std::int32_t> codes;
    void onServerStatus(net::NetworkServer*, std::int32_t code) override { codes.push_back(code); }
};

TEST(ServiceNetworkServerTest, AvailabilityDecidesReadinessAndTheListenersCode) {
    struct Case {
        const char* what;
        std::shared_ptr<OnlineService> service;
        std::int32_t code;
        bool ready;
    };
    auto failing = std::make_shared<FakeOnlineService>();
    failing->scriptStatus(Op::Availability, Status::ServerError);
    const Case cases[] = {
        {"available", std::make_shared<FakeOnlineService>(), ServerAvailable, true},
        {"not reachable", std::shared_ptr<OnlineService>(makeNoOnlineService()), ServerUnavailable, false},
        {"failing", failing, ServerTemporarilyUnavailable, false},
    };
    for (const Case& c : cases) {
        ServiceNetworkServer server(c.service);
        ServerCodes codes;
        server.addListener(&codes);
        server.init(1);
        server.start();
        EXPECT_EQ(server.state(), ServiceNetworkServer::Checking) << c.what;
        server.start(); // a second start while checking asks nothing more
        server.tick(0.016f);
        EXPECT_EQ(codes.codes, std::vector<std::int32_t>{c.code}) << c.what;
        EXPECT_EQ(server.isReady(), c.ready) << c.what;
        server.removeListener(&codes);
    }
}

TEST(ServiceNetworkServerTest, WithoutTheOnlineCheckItIsReadyAtOnce) {
    auto fake = std::make_shared<FakeOnlineService>();
    ServiceNetworkServer server(fake);
    server.init(0);
    server.start();
    EXPECT_TRUE(server.isReady());
    EXPECT_TRUE(fake->requests.empty());
}

TEST(ServiceNetworkServerTest, AnAnswerAfterTheServerIsGoneIsDropped) {
    auto fake = std::make_shared<FakeOnlineService>();
    {
        ServiceNetworkServer server(fake);
        server.init(1);
        server.start();
    }
    fake->update(); // must not touch the destroyed server
    SUCCEED();
}

struct PresenceResults : net::NetworkPresenceListener {
    std::vector<std::pair<bool, std::int32_t>> connects, accounts;
    void onConnectResult(const char*, const net::AccountRecord*, std::int32_t status, bool failed,
                         const char*) override {
        connects.emplace_back(failed, status);
    }
    void onAccountResult(const char*, const net::AccountRecord*, std::int32_t status, bool failed,
                         const char*) override {
        accounts.emplace_back(failed, status);
    }
};

TEST(ServiceNetworkPresenceTest, SignInAndAccountResultsReachTheListeners) {
    net::NetworkPresence::clearRecords();
    auto fake = std::make_shared<FakeOnlineService>();
    Message ok;
    ok.set("profile", "42");
    ok.set("name", "rider_1");
    ok.set("token", std::string(64, 'b'));
    fake->script(Op::SignIn, ok);
    fake->scriptStatus(Op::CreateAccount, Status::Exists);
    ServiceNetworkPresence presence(fake);
    PresenceResults results;
    presence.addListener(&results);
    presence.createAccount("rider_1", "r@example.org", "password1");
    presence.login("rider_1", "r@example.org", "password1");
    presence.tick(0.016f);
    ASSERT_EQ(results.accounts.size(), 1u);
    EXPECT_TRUE(results.accounts[0].first);
    EXPECT_EQ(results.accounts[0].second, static_cast<std::int32_t>(Status::Exists));
    ASSERT_EQ(results.connects.size(), 1u);
    EXPECT_FALSE(results.connects[0].first);
    EXPECT_EQ(results.connects[0].second, 42);
    EXPECT_EQ(presence.loggedIn, 1);
    EXPECT_EQ(presence.signedIn().profileId, 42);

    // A wrong password fails the sign-in and drops its record.
    fake->scriptStatus(Op::SignIn, Status::Unauthorized);
    presence.logout();
    presence.login("rider_1", "r@example.org", "wrong-one");
    presence.tick(0.016f);
    ASSERT_EQ(results.connects.size(), 2u);
    EXPECT_TRUE(results.connects[1].first);
    EXPECT_EQ(results.connects[1].second, static_cast<std::int32_t>(Status::Unauthorized));
    EXPECT_EQ(presence.loggedIn, 0);
    presence.removeListener(&results);
    net::NetworkPresence::clearRecords();
}

} // namespace
} // namespace online
