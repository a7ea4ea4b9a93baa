#include "net/online/account_outcomes.h"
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
    EXPECT_EQ(results.accounts[0].second, PresenceError::NewUniqueNickInUse);
    EXPECT_EQ(presenceOutcome(true, true, results.accounts[0].second), AccountOutcome::NickInUse);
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
    EXPECT_EQ(results.connects[1].second, PresenceError::BadPassword);
    EXPECT_EQ(presenceOutcome(false, true, results.connects[1].second), AccountOutcome::BadPassword);
    EXPECT_EQ(presence.loggedIn, 0);
    presence.removeListener(&results);
    net::NetworkPresence::clearRecords();
}

TEST(AccountOutcomeTest, ServerCodesTakeTheirSuccessorsAndUnlistedOnesNeverHang) {
    for (bool creating : {false, true}) {
        std::int32_t successor = -1;
        EXPECT_EQ(serverStatusOutcome(creating, 0, successor), AccountOutcome::Wait);
        for (std::int32_t code : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 17}) {
            EXPECT_EQ(serverStatusOutcome(creating, code, successor), AccountOutcome::ServerStatus) << code;
            EXPECT_EQ(successor, code);
        }
        for (std::int32_t code : {5, 14, 16, 18, -1, 1000}) {
            const AccountOutcome o = serverStatusOutcome(creating, code, successor);
            if (creating) {
                EXPECT_EQ(o, AccountOutcome::GeneralError) << code;
            } else {
                EXPECT_EQ(o, AccountOutcome::ServerStatus) << code;
                EXPECT_EQ(successor, 17) << code;
            }
        }
    }
}

TEST(AccountOutcomeTest, PresenceCodesTakeTheFlowsSuccessors) {
    struct Case {
        bool creating;
        std::int32_t code;
        AccountOutcome want;
    };
    const Case cases[] = {
        {false, 257, AccountOutcome::TimedOut},
        {false, 258, AccountOutcome::BadNick},
        {false, 265, AccountOutcome::BadNick},
        {false, 259, AccountOutcome::BadEmail},
        {false, 260, AccountOutcome::BadPassword},
        {false, 261, AccountOutcome::BadProfile},
        {false, 262, AccountOutcome::ProfileDeleted},
        {false, 263, AccountOutcome::ConnectionFailed},
        {false, 264, AccountOutcome::AuthenticationFailed},
        {false, 999, AccountOutcome::GeneralError},
        {true, 260, AccountOutcome::BadPassword},
        {true, 514, AccountOutcome::BadPassword},
        {true, 263, AccountOutcome::ConnectionFailed},
        {true, 264, AccountOutcome::AuthenticationFailed},
        {true, 513, AccountOutcome::BadNick},
        {true, 515, AccountOutcome::BadNick},
        {true, 516, AccountOutcome::NickInUse},
        {true, 258, AccountOutcome::GeneralError},
    };
    for (const Case& c : cases)
        EXPECT_EQ(presenceOutcome(c.creating, true, c.code), c.want) << c.creating << " " << c.code;
    EXPECT_EQ(presenceOutcome(true, false, 12345), AccountOutcome::SignedIn);
    // Every answer of the service maps to a code the flow tells apart, never to its general error.
    for (bool creating : {false, true})
        for (Status s : {Status::Unavailable, Status::BadRequest, Status::Unauthorized, Status::Exists,
                         Status::NotFound, Status::RateLimited, Status::ServerError})
            for (bool nameValid : {false, true})
                EXPECT_NE(presenceOutcome(creating, true, presenceErrorCode(creating, s, nameValid)),
                          AccountOutcome::GeneralError)
                    << creating << " " << static_cast<int>(s);
}

} // namespace
} // namespace online
