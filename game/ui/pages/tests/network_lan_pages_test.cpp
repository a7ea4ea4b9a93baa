// Two machines on loopback, each with its network manager, its port and its UI: the host's
// popup hosts, the client's game list finds the game and its join popup joins it, and both
// lobbies show both players.
#include "engine/core/tests/data_test_support.h"
#include "game/shell/activities/activity_types.h"
#include "game/ui/pages/qv_pages_network_account.h"
#include "game/ui/pages/qv_pages_network_game_list.h"
#include "game/ui/pages/qv_pages_network_lobby.h"
#include "game/ui/pages/qv_pages_network_popups.h"
#include "game/ui/pages/tests/network_machines_fixture.h"
#include "net/lan/lan_play.h"
#include "platform/net/udp_socket.h"

namespace game::testing {
namespace {

using Machine = NetMachine;

class LanPages : public NetMachinesTest<Machine> {
protected:
    Machine& add(const std::string& name) {
        return addMachine(name, QvNetLan, [](Machine& m, net::NetworkSession& s) {
            m.manager = std::make_unique<net::NetManager>(s, m.clock);
            m.manager->init();
            m.manager->lan.discoveryPort = 0;
            m.manager->broadcastIp = platform::LoopbackIPv4;
        });
    }
};

TEST_F(LanPages, AGameIsHostedFoundAndJoinedThroughThePages) {
    Machine& host = add("Host");
    Machine& guest = add("Guest");

    // A nationals race (the valley's): the game tells its event by its activity.
    host.port->activityType = ActivityNational;
    open(host, "Lan Main");
    EXPECT_EQ(standing(host), "out, none");
    EXPECT_EQ(afterTheFriendList(host), "Lan Main");
    ASSERT_EQ(hostGame(host), "Network Lobby Host");
    EXPECT_EQ(standing(host), "in, host");
    ASSERT_NE(host.manager->lanHost(), nullptr);
    guest.port->discoveryPort = host.manager->lanHost()->discovery().port();

    QvPageNetGameList* games = searchFrom(guest, "Lan Main", 4.5f);
    ASSERT_NE(games, nullptr);
    EXPECT_EQ(standing(guest), "out, client") << "a search joins nothing";
    ASSERT_EQ(games->entryCount(), 1);
    EXPECT_EQ(qvAttributeText(games->entry(0).attributes, "hostname"), "Host");
    EXPECT_FALSE(games->entry(0).locked);
    EXPECT_EQ(qvAttributeNumber(games->entry(0).attributes, "eventtype", -1), int(EventNationals));

    setQvNetPagePort(guest.port.get());
    games->chooseNextPage();
    EXPECT_EQ(games->nextPage, "Network Player Options");
    open(guest, "Popup Network Join Game");
    run(2.0f);
    ASSERT_EQ(guest.top(), "Network Lobby Client");

    run(1.0f);
    EXPECT_EQ(lobbyNames(host, "Network Lobby Host"), (std::vector<std::string>{"Host", "Guest"}));
    EXPECT_EQ(lobbyNames(guest, "Network Lobby Client"), (std::vector<std::string>{"Host", "Guest"}));
    EXPECT_EQ(standing(guest), "in, client");
    EXPECT_EQ(afterTheFriendList(host), "Network Host Options");
    EXPECT_EQ(afterTheFriendList(guest), "Network Client Options");
    // Both lobbies name the event the host chose, not the first of the table.
    for (Machine* m : {&host, &guest}) {
        const std::vector<QvLobbyLine> lines = qvLobbyLines(m->port->lobbyGame());
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1].textId, "STR_EVENT_NATIONALS") << (m == &host ? "host" : "guest");
    }

    // The players met: each sees the other, in the game; once the guest leaves, the host still
    // lists it, as one who left (the player list's history).
    auto met = [](const Machine& m) {
        std::vector<std::pair<std::string, bool>> out;
        for (const QvSessionPlayer& p : m.port->sessionPlayers())
            out.emplace_back(p.name, p.left);
        return out;
    };
    using Met = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(met(host), (Met{{"Guest", false}}));
    EXPECT_EQ(met(guest), (Met{{"Host", false}}));
    // The host hears it when the connection goes, within the session's time-out.
    guest.manager->destroyClient();
    EXPECT_EQ(standing(guest), "out, none");
    for (int i = 0; i < 30 && met(host) == Met{{"Guest", false}}; ++i)
        run(1.0f);
    EXPECT_EQ(met(host), (Met{{"Guest", true}}));
}

TEST_F(LanPages, AfterARaceBothComeBackToTheLobbyAndRaceAgainWithoutWhoLeft) {
    Machine& host = add("Host");
    Machine& guest = add("Guest");
    rideAndCount(host, VehicleBaja);
    rideAndCount(guest, VehicleGolfCart);
    open(host, "Lan Main");
    ASSERT_EQ(hostGame(host), "Network Lobby Host");
    guest.port->discoveryPort = host.manager->lanHost()->discovery().port();
    QvPageNetGameList* games = searchFrom(guest, "Lan Main", 4.5f);
    ASSERT_NE(games, nullptr);
    ASSERT_EQ(games->entryCount(), 1) << "the host's cars are the guest's to race";
    setQvNetPagePort(guest.port.get());
    games->chooseNextPage();
    open(guest, "Popup Network Join Game");
    run(3.0f);
    ASSERT_EQ(guest.top(), "Network Lobby Client");
    raceBackToTheLobbyAndAgain(host, guest, VehicleBaja, VehicleGolfCart);
}

TEST_F(LanPages, AGameWithAPasswordIsListedLockedAndLeftOutOfTheQuickSearch) {
    Machine& host = add("Host");
    Machine& guest = add("Guest");
    host.port->sessionPassword = 1234;
    ASSERT_EQ(hostGame(host), "Network Lobby Host");
    guest.port->discoveryPort = host.manager->lanHost()->discovery().port();

    open(guest, "Lan Main");
    open(guest, "Popup Network Quick Search");
    run(5.0f);
    auto* quick = dynamic_cast<QvNetWaitPopup*>(guest.ui.findPage("Popup Network Quick Search"));
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(guest.top(), "Popup Network Quick Search");
    EXPECT_EQ(quick->messageId, "STR_NO_QUICK_SEARCH_GAME");
}

// Direct Connect: the host's address typed on the keyboard finds its game there (a search sent
// only to that machine: the guest's own discovery socket is elsewhere) and the join follows
// to the lobby. The address alone asks at the discovery port, as the game does for a host on
// the usual one; this machine's network address (that of its interface, not the loopback)
// finds the host too, its answer coming from there. A port nobody answers on finds nothing
// and says so.
TEST_F(LanPages, ATypedAddressAndPortFindTheHostAndTheJoinFollows) {
    Machine& host = add("Host");
    Machine& guest = add("Guest");
    ASSERT_EQ(hostGame(host), "Network Lobby Host");
    const std::uint16_t hostPort = host.manager->lanHost()->discovery().port();
    // The guest's discovery port is the host's, as on two machines of one network.
    guest.port->discoveryPort = hostPort;
    auto* keys = dynamic_cast<QvNetSessionNameKeyboard*>(guest.ui.findPage("Network Session Name"));
    ASSERT_NE(keys, nullptr);

    const std::string at = ":" + std::to_string(hostPort);
    // A port next to the host's that nothing holds.
    const std::string none = ":" + std::to_string(hostPort == 65535 ? hostPort - 1 : hostPort + 1);
    net::LanInterface lan;
    const bool hasLan = net::chooseLanInterface("", lan);
    struct Case {
        std::string typed;
        const char* reached;
    };
    std::vector<Case> cases{{"127.0.0.1" + none, "Popup Network Direct IP"},
                            {"127.0.0.1", "Network Player Options"}};
    if (hasLan) {
        cases.push_back({platform::formatIPv4(lan.ip), "Network Player Options"});
        cases.push_back({platform::formatIPv4(lan.ip) + none, "Popup Network Direct IP"});
    }
    // The last is the one joined.
    cases.push_back({"127.0.0.1" + at, "Network Player Options"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        open(guest, "Lan Main");
        open(guest, "Network Session Name");
        setQvNetPagePort(guest.port.get());
        keys->acceptText(c.typed);
        EXPECT_EQ(keys->refusal, "");
        run(5.0f);
        ASSERT_EQ(guest.top(), c.reached);
        if (std::string(c.reached) == "Popup Network Direct IP") {
            EXPECT_EQ(dynamic_cast<QvNetWaitPopup*>(guest.ui.findPage(c.reached))->messageId,
                      "STR_NO_QUICK_SEARCH_GAME");
            guest.ui.popPage(0, 0, nullptr);
        }
    }
    open(guest, "Popup Network Join Game");
    run(2.0f);
    ASSERT_EQ(guest.top(), "Network Lobby Client");
    run(1.0f);
    EXPECT_EQ(lobbyNames(host, "Network Lobby Host"), (std::vector<std::string>{"Host", "Guest"}));
}

// The manager's word list reaches the names the pages take: a listed word masks the name, a
// damaged list is refused and masks nothing, like a missing one.
TEST_F(LanPages, TypedNamesGoThroughTheManagersWordList) {
    struct Case {
        const char* list;
        bool loaded;
        const char* typed;
        const char* taken;
    } cases[] = {
        {"[Words]\nWord = Grot\n", true, "grot", "AAAA"},
        {"[Words]\nWord = Grot\n", true, "Mr Grot", "AAAAAAA"},
        {"[Words]\nWord = Grot\n", true, "Grotto", "Grotto"},
        {"[Words]\nWord = Grot\n", true, "", ""},
        {"[Words]\n", true, "grot", "grot"},
        {"Word = Grot\n", false, "grot", "grot"},
        {nullptr, true, "grot", "grot"},
    };
    Machine& m = add("Host");
    for (const Case& c : cases) {
        engine::test::FileSystemFixture files;
        engine::PakWriter pak;
        if (c.list) pak.add("data\\UI\\DirtyWords.txt", engine::test::bytesOf(c.list));
        files.addPak(pak);
        EXPECT_EQ(m.manager->loadDirtyWords(), c.loaded) << c.typed;
        EXPECT_EQ(m.port->filterWords(c.typed), c.taken) << c.typed;
    }
}

} // namespace
} // namespace game::testing
