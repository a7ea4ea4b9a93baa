// Two machines on loopback, each signed in to one service in this process, with its network
// manager in online mode, its port and its UI: the host's popup hosts and lists the game on the
// service, the client's game list finds it there, its join popup joins it at the address the
// list gives, and both lobbies show both players.
#include "game/ui/pages/qv_pages_network_account.h"
#include "game/ui/pages/qv_pages_network_attributes.h"
#include "game/ui/pages/qv_pages_network_chat.h"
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
    EXPECT_EQ(standing(host), "out, none");
    EXPECT_EQ(afterTheFriendList(host), "Network Main");
    ASSERT_EQ(hostGame(host), "Network Lobby Host");
    EXPECT_EQ(standing(host), "in, host");

    QvPageNetGameList* games = searchFrom(guest, "Network Main", 1.0f);
    ASSERT_NE(games, nullptr);
    ASSERT_TRUE(games->searchFinished());
    EXPECT_EQ(standing(guest), "out, client") << "a search joins nothing";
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
    EXPECT_EQ(standing(guest), "in, client");
    EXPECT_EQ(afterTheFriendList(host), "Network Host Options");
    EXPECT_EQ(afterTheFriendList(guest), "Network Client Options");

    // The list follows the lobby: two players now, as a third account's search shows.
    Machine& third = add("looker");
    std::string players;
    third.online->searchGames("", [&](online::Status, std::vector<online::GameListing> l) {
        for (const auto& [k, v] : l.empty() ? online::Fields{} : l[0].keys)
            if (k == "numplayers") players = v;
    });
    third.online->update();
    EXPECT_EQ(players, "2");
    setQvNetPagePort(guest.port.get());
    guest.manager->destroyClient();
    EXPECT_EQ(standing(guest), "out, none");
}

// The search's own choices against the service's list: two games hosted, one with a search id
// typed on its host's keyboard and allowing bikes and ATVs only, the other all vehicles. The id
// typed on the searcher's keyboard finds its game alone; without an id, the preferred vehicles
// with the cars left out find the bikes' game alone; with the cars back, both.
TEST_F(OnlinePages, TheSearchIdAndThePreferredVehiclesChooseTheGamesListed) {
    Machine& bikes = add("bikes");
    Machine& all = add("allcomers");
    struct Host {
        Machine* m;
        int choice;
        const char* searchId;
    };
    for (const Host& h : {Host{&bikes, 1, "4242"}, Host{&all, 2, ""}}) {
        open(*h.m, "Network Main");
        open(*h.m, "Network Session Name");
        auto* id = dynamic_cast<QvNetSessionNameKeyboard*>(h.m->ui.findPage("Network Session Name"));
        ASSERT_NE(id, nullptr);
        ASSERT_TRUE(id->acceptText(h.searchId));
        h.m->port->allVehicles = h.choice;
        h.m->port->vehicleMask = qvVehicleMaskOfChoice(h.choice);
        open(*h.m, "Popup Network Host Game");
        run(1.0f);
        ASSERT_EQ(h.m->top(), "Network Lobby Host");
    }
    EXPECT_EQ(bikes.port->gameSearchId, 4242);
    EXPECT_EQ(all.port->gameSearchId, -1);

    Machine& guest = add("looker");
    auto* search = dynamic_cast<QvPageNetOptimatch*>(guest.ui.findPage("Network Optimatch"));
    auto* id = dynamic_cast<QvNetSessionNameKeyboard*>(guest.ui.findPage("Network Session Name"));
    auto* filter = dynamic_cast<QvPreferredVehiclePage*>(guest.ui.findPage("Network Vehicle Filter Search"));
    auto* games = dynamic_cast<QvPageNetGameList*>(guest.ui.findPage("Network Game List"));
    ASSERT_TRUE(search && id && filter && games);
    const auto listed = [&] {
        setQvNetPagePort(guest.port.get());
        search->saveCriteria();
        open(guest, "Network Game List");
        if (games->searchFinished()) games->startSearch();
        run(1.0f);
        EXPECT_TRUE(games->searchFinished());
        std::vector<std::string> hosts;
        for (int i = 0; i < games->entryCount(); ++i)
            hosts.push_back(qvAttributeText(games->entry(i).attributes, "hostname"));
        std::sort(hosts.begin(), hosts.end());
        guest.ui.popPage(0, 0, nullptr);
        guest.ui.tick(0);
        return hosts;
    };
    using Hosts = std::vector<std::string>;
    guest.port->resetVehicleMask();
    open(guest, "Network Optimatch");
    EXPECT_EQ(listed(), (Hosts{"allcomers", "bikes"})) << "no choice: every game";

    open(guest, "Network Session Name");
    setQvNetPagePort(guest.port.get());
    EXPECT_FALSE(id->acceptText("42x"));
    EXPECT_EQ(id->refusal, "STR_SEARCH_ID_NOT_A_NUMBER");
    EXPECT_EQ(guest.port->gameSearchId, -1);
    EXPECT_TRUE(id->acceptText("4242"));
    EXPECT_EQ(listed(), (Hosts{"bikes"}));
    guest.port->gameSearchId = 9999;
    EXPECT_EQ(listed(), Hosts{}) << "an id no game has";
    guest.port->gameSearchId = -1;

    // The searcher's filter: ten rows; the five cars' rows flipped off, then on again.
    open(guest, "Network Vehicle Filter Search");
    setQvNetPagePort(guest.port.get());
    ASSERT_EQ(filter->rows.size(), 10u);
    for (int row = 5; row < 10; ++row)
        filter->toggleRow(row);
    ASSERT_TRUE(filter->acceptMask());
    filter->saveSettings();
    EXPECT_EQ(listed(), (Hosts{"bikes"}));
    for (int row = 5; row < 10; ++row)
        filter->toggleRow(row);
    filter->saveSettings();
    EXPECT_EQ(listed(), (Hosts{"allcomers", "bikes"}));
}

TEST_F(OnlinePages, AfterARaceBothComeBackToTheLobbyAndRaceAgainWithoutWhoLeft) {
    Machine& host = add("hoster");
    Machine& guest = add("joiner");
    rideAndCount(host, VehicleSandRail);
    rideAndCount(guest, VehicleMonsterTruck);
    open(host, "Network Main");
    ASSERT_EQ(hostGame(host), "Network Lobby Host");
    QvPageNetGameList* games = searchFrom(guest, "Network Main", 1.0f);
    ASSERT_NE(games, nullptr);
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
