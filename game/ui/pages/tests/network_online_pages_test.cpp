// Two machines on loopback, each signed in to one service in this process, with its network
// manager in online mode, its port and its UI: the host's popup hosts and lists the game on the
// service, the client's game list finds it there, its join popup joins it at the address the
// list gives, and both lobbies show both players.
#include "game/ui/pages/qv_pages_network_game_list.h"
#include "game/ui/pages/tests/network_machines_fixture.h"
#include "net/online/service_network.h"
#include "net/service/tests/service_stores.h"

namespace game::testing {
namespace {

struct Machine : NetMachine {
    std::shared_ptr<service::testing::DirectService> online;
};

class OnlinePages : public NetMachinesTest<Machine> {
protected:
    // The machines' services answer from the store: they go before it.
    ~OnlinePages() override { machines.clear(); }
    void SetUp() override {
        service::ServiceConfig config;
        config.cost.log2N = 10;
        svc = std::make_unique<service::Service>(service::openSqlite(":memory:", nullptr), config);
        ASSERT_TRUE(svc->migrate(nullptr));
    }
    Machine& add(const std::string& name) {
        return addMachine(name, QvNetOnline, [&](Machine& m, net::NetworkSession& s) {
            m.online = std::make_shared<service::testing::DirectService>(*svc, platform::LoopbackIPv4);
            online::Status made = online::Status::ServerError, signedIn = online::Status::ServerError;
            m.online->createAccount(name, "password1", [&](online::Status st) { made = st; });
            m.online->signIn(name, "password1", [&](online::Status st, online::SignedIn) { signedIn = st; });
            m.online->update();
            m.online->update();
            EXPECT_EQ(made, online::Status::Ok);
            EXPECT_EQ(signedIn, online::Status::Ok);
            m.manager = std::make_unique<net::NetManager>(
                s, m.clock, std::make_unique<online::ServiceOnlineServices>(m.online));
            m.manager->init();
        });
    }

    std::unique_ptr<service::Service> svc;
};

TEST_F(OnlinePages, AGameIsHostedListedFoundAndJoinedThroughThePages) {
    Machine& host = add("hoster");
    Machine& guest = add("joiner");

    open(host, "Network Main");
    open(host, "Popup Network Host Game");
    run(1.0f);
    ASSERT_EQ(host.top(), "Network Lobby Host");

    open(guest, "Network Main");
    open(guest, "Network Game List");
    auto* games = dynamic_cast<QvPageNetGameList*>(guest.ui.findPage("Network Game List"));
    ASSERT_NE(games, nullptr);
    setQvNetPagePort(guest.port.get());
    if (games->searchFinished()) games->startSearch();
    run(1.0f);
    ASSERT_TRUE(games->searchFinished());
    ASSERT_EQ(games->entryCount(), 1);
    EXPECT_EQ(qvAttributeText(games->entry(0).attributes, "hostname"), "hoster");
    EXPECT_FALSE(games->entry(0).locked);

    setQvNetPagePort(guest.port.get());
    games->chooseNextPage();
    open(guest, "Popup Network Join Game");
    run(2.0f);
    ASSERT_EQ(guest.top(), "Network Lobby Client");
    run(1.0f);
    EXPECT_EQ(lobbyNames(host, "Network Lobby Host"), (std::vector<std::string>{"hoster", "joiner"}));
    EXPECT_EQ(lobbyNames(guest, "Network Lobby Client"), (std::vector<std::string>{"hoster", "joiner"}));

    // The list follows the lobby: two players now, as a third account's search shows.
    Machine& third = add("looker");
    std::string players;
    third.online->searchGames("", [&](online::Status, std::vector<online::GameListing> l) {
        for (const auto& [k, v] : l.empty() ? online::Fields{} : l[0].keys)
            if (k == "numplayers") players = v;
    });
    third.online->update();
    EXPECT_EQ(players, "2");
}

TEST_F(OnlinePages, AfterARaceBothComeBackToTheLobbyAndRaceAgainWithoutWhoLeft) {
    Machine& host = add("hoster");
    Machine& guest = add("joiner");
    rideAndCount(host, VehicleSandRail);
    rideAndCount(guest, VehicleMonsterTruck);
    open(host, "Network Main");
    open(host, "Popup Network Host Game");
    run(1.0f);
    ASSERT_EQ(host.top(), "Network Lobby Host");
    open(guest, "Network Main");
    open(guest, "Network Game List");
    auto* games = dynamic_cast<QvPageNetGameList*>(guest.ui.findPage("Network Game List"));
    ASSERT_NE(games, nullptr);
    setQvNetPagePort(guest.port.get());
    if (games->searchFinished()) games->startSearch();
    run(1.0f);
    ASSERT_EQ(games->entryCount(), 1);
    setQvNetPagePort(guest.port.get());
    games->chooseNextPage();
    open(guest, "Popup Network Join Game");
    run(3.0f);
    ASSERT_EQ(guest.top(), "Network Lobby Client");
    raceBackToTheLobbyAndAgain(host, guest, VehicleSandRail, VehicleMonsterTruck);
}

} // namespace
} // namespace game::testing
