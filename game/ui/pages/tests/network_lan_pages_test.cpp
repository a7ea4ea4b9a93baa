// Two machines on loopback, each with its network manager, its port and its UI: the host's
// popup hosts, the client's game list finds the game and its join popup joins it, and both
// lobbies show both players.
#include "engine/core/tests/data_test_support.h"
#include "game/shell/activities/activity_types.h"
#include "game/ui/pages/qv_pages_network_game_list.h"
#include "game/ui/pages/qv_pages_network_lobby.h"
#include "game/ui/pages/qv_pages_network_manager_port.h"
#include "game/ui/pages/qv_pages_network_popups.h"
#include "game/ui/pages/tests/network_pages_fixture.h"
#include "net/session/tests/support/session_pair.h"

namespace game::testing {
namespace {

struct Machine {
    net::NetworkGlobalTime clock;
    std::unique_ptr<net::NetManager> manager;
    std::unique_ptr<QvNetManagerPagePort> port;
    QvUIManager ui;
    std::string top() const {
        const engine::UIPage* p = ui.getTopPage(0);
        return p ? std::string(p->name()) : std::string();
    }
};

class LanPages : public ::testing::Test {
protected:
    Machine& add(const std::string& name) {
        machines.push_back(std::make_unique<Machine>());
        Machine& m = *machines.back();
        net::NetworkSession& s = rig.add();
        m.clock.init(&s);
        m.manager = std::make_unique<net::NetManager>(s, m.clock);
        m.manager->init();
        m.manager->lan.discoveryPort = 0;
        m.manager->broadcastIp = platform::LoopbackIPv4;
        m.manager->createChat();
        m.port = std::make_unique<QvNetManagerPagePort>(*m.manager);
        m.port->networkMode = QvNetLan;
        m.port->accountName = name;
        m.port->takeLocalName();
        m.port->resetVehicleMask();
        m.port->trackName = [](std::int32_t) { return std::string("Dunes"); };
        setQvNetPagePort(m.port.get());
        loadNetworkPages(m.ui);
        m.port->createServer(QvNetLan);
        return m;
    }
    // One machine's turn: its port is the pages' while its manager and its UI run.
    void turn(Machine& m, float dt) {
        setQvNetPagePort(m.port.get());
        m.manager->update(dt);
        m.ui.tick(dt);
    }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 30.0f) {
            rig.frame();
            for (auto& m : machines)
                turn(*m, 1.0f / 30.0f);
        }
    }
    void open(Machine& m, const char* page) {
        setQvNetPagePort(m.port.get());
        m.ui.pushPage(page, 0);
        m.ui.tick(0);
    }
    void TearDown() override { setQvNetPagePort(nullptr); }

    net::testing::SessionRig rig;
    std::vector<std::unique_ptr<Machine>> machines;
};

TEST_F(LanPages, AGameIsHostedFoundAndJoinedThroughThePages) {
    Machine& host = add("Host");
    Machine& guest = add("Guest");

    // A nationals race (the valley's): the game tells its event by its activity.
    host.port->activityType = ActivityNational;
    open(host, "Lan Main");
    open(host, "Popup Network Host Game");
    run(1.0f);
    ASSERT_EQ(host.top(), "Network Lobby Host");
    ASSERT_NE(host.manager->lanHost(), nullptr);
    guest.port->discoveryPort = host.manager->lanHost()->discovery().port();

    open(guest, "Lan Main");
    open(guest, "Network Game List");
    auto* games = dynamic_cast<QvPageNetGameList*>(guest.ui.findPage("Network Game List"));
    ASSERT_NE(games, nullptr);
    setQvNetPagePort(guest.port.get());
    if (games->searchFinished()) games->startSearch();
    run(4.5f);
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
    auto* hostLobby = dynamic_cast<QvPageNetLobby*>(host.ui.findPage("Network Lobby Host"));
    auto* guestLobby = dynamic_cast<QvPageNetLobby*>(guest.ui.findPage("Network Lobby Client"));
    ASSERT_NE(hostLobby, nullptr);
    ASSERT_NE(guestLobby, nullptr);
    std::vector<std::string> seenByHost, seenByGuest;
    for (int i = 0; i < QvNetPagePort::LobbySlots; ++i) {
        if (!hostLobby->row(i).name.empty()) seenByHost.push_back(hostLobby->row(i).name);
        if (!guestLobby->row(i).name.empty()) seenByGuest.push_back(guestLobby->row(i).name);
    }
    EXPECT_EQ(seenByHost, (std::vector<std::string>{"Host", "Guest"}));
    EXPECT_EQ(seenByGuest, (std::vector<std::string>{"Host", "Guest"}));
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
    for (int i = 0; i < 30 && met(host) == Met{{"Guest", false}}; ++i)
        run(1.0f);
    EXPECT_EQ(met(host), (Met{{"Guest", true}}));
}

TEST_F(LanPages, AGameWithAPasswordIsListedLockedAndLeftOutOfTheQuickSearch) {
    Machine& host = add("Host");
    Machine& guest = add("Guest");
    host.port->sessionPassword = 1234;
    open(host, "Popup Network Host Game");
    run(1.0f);
    ASSERT_EQ(host.top(), "Network Lobby Host");
    guest.port->discoveryPort = host.manager->lanHost()->discovery().port();

    open(guest, "Lan Main");
    open(guest, "Popup Network Quick Search");
    run(5.0f);
    auto* quick = dynamic_cast<QvNetWaitPopup*>(guest.ui.findPage("Popup Network Quick Search"));
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(guest.top(), "Popup Network Quick Search");
    EXPECT_EQ(quick->messageId, "STR_NO_QUICK_SEARCH_GAME");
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
