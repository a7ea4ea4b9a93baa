// Hosting and joining through the service's game list, two sessions on loopback.
#include "net/modules/join_messages.h"
#include "net/online/game_filter.h"
#include "net/online/message_service.h"
#include "net/online/service_game.h"
#include "net/service/service.h"
#include "net/service/tests/service_stores.h"
#include "net/session/tests/support/session_pair.h"

#include <gtest/gtest.h>

namespace service {
namespace {

using testing::DirectService;

struct JoinResult : net::NetworkClientListener {
    int result = 99;
    void onJoinResult(int, int r, const char*, int) override { result = r; }
};

struct HostedJoin : ::testing::Test {
    std::int64_t now = 1'000'000;
    std::unique_ptr<Service> svc;
    net::testing::SessionRig rig;
    std::shared_ptr<DirectService> hostSide, joinSide;
    void SetUp() override {
        ServiceConfig config;
        config.cost.log2N = 10;
        svc = std::make_unique<Service>(openSqlite(":memory:", nullptr), config, [this] { return now; });
        ASSERT_TRUE(svc->migrate(nullptr));
        hostSide = std::make_shared<DirectService>(*svc, platform::LoopbackIPv4);
        joinSide = std::make_shared<DirectService>(*svc, platform::LoopbackIPv4);
        for (auto& [side, name] : {std::pair{hostSide, "hoster"}, std::pair{joinSide, "joiner"}}) {
            side->createAccount(name, "password1",
                                [](online::Status s) { EXPECT_EQ(s, online::Status::Ok); });
            side->signIn(name, "password1",
                         [](online::Status s, online::SignedIn) { EXPECT_EQ(s, online::Status::Ok); });
            side->update();
            side->update();
        }
    }
};

TEST_F(HostedJoin, AClientFindsTheHostedGameByFilterAndJoinsIt) {
    net::NetworkServer server;
    for (const char* key : {"gamename", "hostname", "maxplayers", "trackID"})
        server.declareAttribute(key);
    server.setStringAttribute("gamename", "qvfa05pc");
    server.setStringAttribute("hostname", "hoster");
    server.setIntAttribute("maxplayers", 6);
    server.setIntAttribute("trackID", 12);
    online::ServiceNetworkHost host(hostSide);
    host.attachTo(&rig.add(), &server);
    host.privateIp = platform::LoopbackIPv4;
    int registered = -1;
    host.onRegistered = [&](bool ok) { registered = ok; };
    ASSERT_TRUE(host.startHosting("hoster"));
    host.tick(0.033f);
    EXPECT_EQ(registered, 1);
    EXPECT_GT(host.gameId(), 0);

    online::ServiceNetworkClient client(joinSide);
    client.attachTo(&rig.add());
    client.ownPublicIp = platform::LoopbackIPv4;
    JoinResult result;
    client.addListener(&result);
    std::vector<int> found;
    int complete = 0;
    client.onGameFound = [&](int i) { found.push_back(i); };
    client.onSearchComplete = [&] { ++complete; };
    ASSERT_TRUE(client.search("maxplayers <= '6' and trackID = '7'"));
    client.tick(0.033f);
    EXPECT_EQ(complete, 1);
    EXPECT_TRUE(found.empty());
    ASSERT_TRUE(client.search(online::buildFilter({{"maxplayers", "6"}, {"trackID", "12"}})));
    client.tick(0.033f);
    ASSERT_EQ(found, std::vector<int>{0});
    net::NetworkGameAttributeList a;
    client.fillGameAttributes(0, a);
    ASSERT_TRUE(a.find("hostname"));
    EXPECT_STREQ(a.find("hostname")->value, "hoster");
    EXPECT_EQ(client.found()[0].port, rig.sessions[0]->localPort());

    EXPECT_FALSE(client.join(1, "joiner"));
    ASSERT_TRUE(client.join(0, "joiner"));
    for (int i = 0; i < 60 && result.result == 99; ++i) {
        rig.frame();
        host.tick(0.033f);
        client.tick(0.033f);
    }
    EXPECT_EQ(result.result, net::JoinAdmitted);
    EXPECT_EQ(client.joinState(), net::NetworkClient::Joined);
    client.removeListener(&result);
}

TEST_F(HostedJoin, TheHeartbeatKeepsTheGameListedAndStoppingRemovesIt) {
    online::ServiceNetworkHost host(hostSide);
    host.attachTo(&rig.add(), nullptr);
    host.attributes().addString("hostname", "hoster", 1);
    ASSERT_TRUE(host.startHosting("hoster"));
    host.tick(0.0f);
    const std::int64_t id = host.gameId();
    ASSERT_GT(id, 0);
    auto listed = [&] {
        std::size_t n = 99;
        joinSide->searchGames("", [&](online::Status, std::vector<online::GameListing> l) { n = l.size(); });
        joinSide->update();
        return n;
    };
    // Two minutes of frames: the heartbeats keep it listed past the list's minute.
    for (int i = 0; i < 120; ++i) {
        now += 1;
        host.tick(1.0f);
    }
    EXPECT_EQ(listed(), 1u);
    EXPECT_EQ(host.gameId(), id);
    // A game the list dropped (the host was away) registers again at the next beat.
    now += 120;
    EXPECT_EQ(listed(), 0u);
    host.tick(online::ServiceNetworkHost::HeartbeatSeconds);
    host.tick(0.0f);
    host.tick(0.0f);
    EXPECT_EQ(listed(), 1u);
    host.stopHosting();
    host.tick(0.0f);
    EXPECT_EQ(listed(), 0u);
}

} // namespace
} // namespace service
