// The network manager's online paths on the service: a host's game listed and kept up to date
// as its attributes change, a client that finds it in the list, reads its attributes, joins it
// at the address the list gives and prepares the host's race.
#include "net/manager/net_manager.h"
#include "net/online/service_game.h"
#include "net/online/service_network.h"
#include "net/service/service.h"
#include "net/service/tests/service_stores.h"
#include "net/session/tests/support/session_pair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace service {
namespace {

using testing::DirectService;

struct Machine : net::NetManagerListener {
    std::shared_ptr<DirectService> online;
    net::NetworkGlobalTime clock;
    std::unique_ptr<net::NetManager> manager;
    std::vector<int> events;
    std::vector<std::int32_t> foundTotals;
    int launched = 0;
    net::PreparedRace race;
    void onNetEvent(std::int32_t code, const void* data) override {
        events.push_back(code);
        if (code == net::EventGameFound) foundTotals.push_back(static_cast<const std::int32_t*>(data)[1]);
    }
    bool saw(int code) const { return std::find(events.begin(), events.end(), code) != events.end(); }
};

struct OnlineLobby : ::testing::Test {
    std::int64_t now = 1'000'000;
    std::unique_ptr<Service> svc;
    net::testing::SessionRig rig;
    std::vector<std::unique_ptr<Machine>> machines;

    void SetUp() override {
        ServiceConfig config;
        config.cost.log2N = 10;
        svc = std::make_unique<Service>(openSqlite(":memory:", nullptr), config, [this] { return now; });
        ASSERT_TRUE(svc->migrate(nullptr));
    }
    Machine& add(const std::string& name) {
        machines.push_back(std::make_unique<Machine>());
        Machine& m = *machines.back();
        m.online = std::make_shared<DirectService>(*svc, platform::LoopbackIPv4);
        m.online->createAccount(name, "password1",
                                [](online::Status s) { EXPECT_EQ(s, online::Status::Ok); });
        m.online->signIn(name, "password1",
                         [](online::Status s, online::SignedIn) { EXPECT_EQ(s, online::Status::Ok); });
        m.online->update();
        m.online->update();
        net::NetworkSession& s = rig.add();
        m.clock.init(&s);
        m.manager = std::make_unique<net::NetManager>(
            s, m.clock, std::make_unique<online::ServiceOnlineServices>(m.online));
        m.manager->init();
        m.manager->networkMode = net::NetworkSession::ModeOnline;
        m.manager->localName = name;
        m.manager->addListener(&m);
        m.manager->launchRace = [&m](const net::PreparedRace& r) {
            ++m.launched;
            m.race = r;
        };
        return m;
    }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 30.0f) {
            rig.frame();
            for (auto& m : machines)
                m->manager->update(1.0f / 30.0f);
        }
    }
    // What the service lists of the game's key, as another account searching it sees it.
    std::string listed(const std::string& key) {
        std::string value = "(not listed)";
        machines.back()->online->searchGames("", [&](online::Status, std::vector<online::GameListing> l) {
            for (const online::GameListing& g : l)
                for (const auto& [k, v] : g.keys)
                    if (k == key) value = v;
        });
        machines.back()->online->update();
        return value;
    }
    Machine& hostArena() {
        Machine& h = add("hoster");
        h.manager->setup.trackId = 1;
        h.manager->setup.laps = 2;
        EXPECT_TRUE(h.manager->startHosting());
        run(0.1f);
        return h;
    }
};

TEST_F(OnlineLobby, AClientFindsTheListedGameJoinsItAndBothPrepareTheSameRace) {
    Machine& h = hostArena();
    Machine& c = add("joiner");
    net::NetManager& client = *c.manager;
    ASSERT_TRUE(client.createClient());
    ASSERT_TRUE(client.joinServer({0, 0}));
    EXPECT_TRUE(client.searching());
    run(0.1f);
    EXPECT_FALSE(client.searching());
    ASSERT_EQ(client.foundCount(), 1);
    EXPECT_EQ(c.foundTotals, std::vector<std::int32_t>{1});
    EXPECT_TRUE(c.saw(net::EventSearchComplete));
    // The listing's attributes are the host's published ones, and reading them sets the
    // session and the race the host offers.
    net::NetworkGameAttributeList a;
    client.foundAttributes(0, a);
    ASSERT_TRUE(a.find("hostname"));
    EXPECT_STREQ(a.find("hostname")->value, "hoster");
    EXPECT_STREQ(a.find("password")->value, "0");
    client.readServerAttributes(0);
    EXPECT_EQ(client.hostName, "hoster");
    EXPECT_EQ(client.setup.trackId, 1);
    EXPECT_EQ(client.setup.laps, 2);

    EXPECT_FALSE(client.joinServerByIndex(1)) << "no such listed game";
    ASSERT_TRUE(client.joinServerByIndex(0));
    run(1.5f);
    EXPECT_EQ(client.localSlot(), 1);
    EXPECT_EQ(h.manager->countPlayers(), 2);
    EXPECT_EQ(h.manager->getSlot(1)->kind, net::LobbySlot::Full);
    h.manager->startGame();
    run(0.5f);
    for (const Machine* m : {&h, &c}) {
        ASSERT_EQ(m->launched, 1);
        EXPECT_EQ(m->race.setup, h.manager->setup);
        ASSERT_EQ(m->race.participants.size(), 2u);
        EXPECT_STREQ(m->race.participants[1].name, "joiner");
    }
}

// A game with a password lists its flag and a salt, never the password; the host admits only
// a joiner whose answer is the password's, and refuses a wrong or missing one.
TEST_F(OnlineLobby, TheHostChecksThePasswordAndTheListHoldsOnlyItsFlag) {
    Machine& h = add("hoster");
    h.manager->password = "1234";
    ASSERT_TRUE(h.manager->startHosting());
    run(0.1f);
    struct Case {
        const char* password;
        bool admitted;
    };
    int n = 0;
    for (const Case& c : {Case{"4321", false}, Case{"", false}, Case{"1234", true}}) {
        SCOPED_TRACE(c.password);
        Machine& m = add("joiner" + std::to_string(n++));
        net::NetManager& client = *m.manager;
        ASSERT_TRUE(client.createClient());
        ASSERT_TRUE(client.joinServer({0, 0}));
        run(0.1f);
        ASSERT_EQ(client.foundCount(), 1);
        net::NetworkGameAttributeList a;
        client.foundAttributes(0, a);
        EXPECT_STREQ(a.find("password")->value, "1");
        for (std::size_t i = 0; i < a.count(); ++i)
            EXPECT_EQ(std::strstr(a.at(i).value, "1234"), nullptr) << a.at(i).name;
        client.password = c.password;
        client.readServerAttributes(0);
        ASSERT_TRUE(client.joinServerByIndex(0));
        run(1.5f);
        EXPECT_EQ(client.localSlot() >= 1, c.admitted);
    }
    const auto* host = dynamic_cast<online::ServiceNetworkHost*>(h.manager->gameModule());
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->wrongPasswords, 2u);
    EXPECT_EQ(h.manager->countPlayers(), 2);
}

TEST_F(OnlineLobby, TheListFollowsTheHostsAttributesAndForgetsTheGameWhenHostingStops) {
    Machine& h = hostArena();
    add("watcher");
    EXPECT_EQ(listed("trackID"), "1");
    EXPECT_EQ(listed("numplayers"), "1");
    // Published again: the service has the change at once, not at the next heartbeat.
    h.manager->setup.trackId = 0;
    h.manager->publishGameAttributes();
    run(0.1f);
    EXPECT_EQ(listed("trackID"), "0");
    h.manager->stopHosting();
    run(0.1f);
    EXPECT_EQ(listed("trackID"), "(not listed)");
}

TEST_F(OnlineLobby, AStoppedSearchTellsNothingAndWithoutAClientNothingIsFound) {
    hostArena();
    Machine& c = add("joiner");
    net::NetManager& client = *c.manager;
    EXPECT_FALSE(client.joinServer({0, 0})) << "no client made";
    EXPECT_EQ(client.foundCount(), 0);
    EXPECT_FALSE(client.joinServerByIndex(0));
    ASSERT_TRUE(client.createClient());
    ASSERT_TRUE(client.joinServer({0, 0}));
    client.stopServerSearch();
    EXPECT_FALSE(client.searching());
    run(0.2f);
    EXPECT_FALSE(c.saw(net::EventGameFound));
    EXPECT_EQ(client.foundCount(), 0);
    // A search stopped and asked again at once: only the second is told, once.
    ASSERT_TRUE(client.joinServer({0, 0}));
    client.stopServerSearch();
    ASSERT_TRUE(client.joinServer({0, 0}));
    run(0.1f);
    EXPECT_EQ(client.foundCount(), 1);
    EXPECT_EQ(c.foundTotals, std::vector<std::int32_t>{1});
    EXPECT_EQ(std::count(c.events.begin(), c.events.end(), net::EventSearchComplete), 1);
}

} // namespace
} // namespace service
