// What the tests of whole games through the network pages share: machines on loopback, each
// with its network manager, its port and its UI, running their frames side by side.
#pragma once

#include "game/shell/network/qv_network_record.h"
#include "game/ui/pages/qv_pages_network_attributes.h"
#include "game/ui/pages/qv_pages_network_game_list.h"
#include "game/ui/pages/qv_pages_network_lobby.h"
#include "game/ui/pages/qv_pages_network_manager_port.h"
#include "game/ui/pages/tests/network_pages_fixture.h"
#include "net/session/tests/support/session_pair.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game::testing {

struct NetMachine {
    net::NetworkGlobalTime clock;
    std::unique_ptr<net::NetManager> manager;
    std::unique_ptr<QvNetManagerPagePort> port;
    QvUIManager ui;
    std::string top() const {
        const engine::UIPage* p = ui.getTopPage(0);
        return p ? std::string(p->name()) : std::string();
    }
};

template <class Machine> class NetMachinesTest : public ::testing::Test {
protected:
    // A machine on a session of its own: `start` makes its manager on the session and the
    // machine's clock and starts it; then its chat, its port in `mode` under `name`, the pages
    // and its server.
    Machine& addMachine(const std::string& name, int mode,
                        const std::function<void(Machine&, net::NetworkSession&)>& start) {
        machines.push_back(std::make_unique<Machine>());
        Machine& m = *machines.back();
        net::NetworkSession& s = rig.add();
        m.clock.init(&s);
        start(m, s);
        m.manager->createChat();
        m.port = std::make_unique<QvNetManagerPagePort>(*m.manager);
        m.port->networkMode = mode;
        m.port->accountName = name;
        m.port->takeLocalName();
        m.port->resetVehicleMask();
        m.port->trackName = [](std::int32_t) { return std::string("Dunes"); };
        setQvNetPagePort(m.port.get());
        loadNetworkPages(m.ui);
        m.port->createServer(mode);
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
    // The host's game opened from the page on top: its lobby, or the failure's page.
    std::string hostGame(Machine& host) {
        open(host, "Popup Network Host Game");
        run(1.0f);
        return host.top();
    }
    // The game list searched anew from the network's main page and the machines run meanwhile.
    QvPageNetGameList* searchFrom(Machine& guest, const char* mainPage, float seconds) {
        open(guest, mainPage);
        open(guest, "Network Game List");
        auto* games = dynamic_cast<QvPageNetGameList*>(guest.ui.findPage("Network Game List"));
        if (!games) return nullptr;
        setQvNetPagePort(guest.port.get());
        if (games->searchFinished()) games->startSearch();
        run(seconds);
        return games;
    }
    // The names a lobby page of the machine shows, top down.
    std::vector<std::string> lobbyNames(Machine& m, const char* page) {
        auto* lobby = dynamic_cast<QvPageNetLobby*>(m.ui.findPage(page));
        if (!lobby) {
            ADD_FAILURE() << page << " is not a lobby";
            return {};
        }
        std::vector<std::string> names;
        for (int i = 0; i < QvNetPagePort::LobbySlots; ++i)
            if (!lobby->row(i).name.empty()) names.push_back(lobby->row(i).name);
        return names;
    }
    // Where the machine stands: in a session or not, and as its host, a client (joined, or only
    // searching) or neither.
    static std::string standing(const Machine& m) {
        const QvNetPagePort& p = *m.port;
        return std::string(p.inSession() ? "in, " : "out, ") + (p.hostExists()     ? "host"
                                                                : p.clientExists() ? "client"
                                                                                   : "none");
    }
    // The friend list closed from the front end: the page the machine goes back to, the
    // host's or the client's options in a session, the network's main page outside one.
    std::string afterTheFriendList(Machine& m) {
        open(m, "Popup Network Close Friend List");
        auto* popup =
            dynamic_cast<net::NetManagerListener*>(m.ui.findPage("Popup Network Close Friend List"));
        if (!popup) {
            ADD_FAILURE() << "no closing popup";
            return {};
        }
        for (int i = 0; i < 20; ++i)
            turn(m, 0.05f);
        popup->onNetEvent(QvNetEventFriendListClosed, nullptr);
        m.ui.tick(0);
        const std::string shown = m.top();
        m.ui.popPage(0, 0, nullptr);
        m.ui.tick(0);
        return shown;
    }
    // Each machine's rider races the vehicle type given (its records tell it), and the game
    // offers the types of our content; the launches each machine's manager tells are kept.
    void rideAndCount(Machine& m, int vehicleType) {
        m.manager->buildLocalRecord = [vehicleType](std::uint8_t* r) {
            writeRecordVehicle(r, NetworkRecordSize, vehicleType, 0);
        };
        m.manager->buildLocalShortRecord = [vehicleType](std::uint8_t* r) {
            writeRecordVehicle(r, ShortRecordSize, vehicleType, 0);
        };
        m.port->offeredVehicles = qvOfferedVehicles();
        m.manager->launchRace = [this, &m](const net::PreparedRace& r) { launches[&m].push_back(r); };
    }
    // Both in their lobbies with both riders: each lobby shows each rider's vehicle and the
    // game's cars; the host launches, both race, both come back to the lobby, the host
    // launches again; the guest leaves, is gone from the host's lobby, and the host's next race
    // is its own alone.
    void raceBackToTheLobbyAndAgain(Machine& host, Machine& guest, int hostVehicle, int guestVehicle) {
        const std::vector<std::string> both{host.port->localPlayerName, guest.port->localPlayerName};
        for (Machine* m : {&host, &guest}) {
            SCOPED_TRACE(m == &host ? "host" : "guest");
            QvLobbyPlayer p;
            ASSERT_TRUE(m->port->lobbyPlayer(0, p));
            EXPECT_EQ(p.vehicleType, hostVehicle);
            ASSERT_TRUE(m->port->lobbyPlayer(1, p));
            EXPECT_EQ(p.vehicleType, guestVehicle);
            EXPECT_EQ(m->port->lobbyGame().vehicleMask & 0x1FFF, 0x1F0) << "the five cars alone";
        }
        // Every vehicle of ours against the host's game: the guest's lobby warns of the aircraft
        // alone (its showing checks the guest's own record, as the others see it).
        auto* guestLobby = dynamic_cast<QvPageNetLobby*>(guest.ui.findPage("Network Lobby Client"));
        ASSERT_NE(guestLobby, nullptr);
        setQvNetPagePort(guest.port.get());
        for (const QvVehicleKind& kind : QvVehicleKinds) {
            rideAndCount(guest, kind.type);
            guestLobby->beginShow();
            EXPECT_EQ(guestLobby->mismatchTimer > 0.0f, kind.flies) << kind.name;
        }
        rideAndCount(guest, guestVehicle);
        guestLobby->beginShow();
        EXPECT_EQ(guestLobby->mismatchTimer, 0.0f);
        auto lobbyOf = [&](Machine& m) {
            return &m == &host ? "Network Lobby Host" : "Network Lobby Client";
        };
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            setQvNetPagePort(host.port.get());
            host.port->launchRace();
            run(2.0f);
            for (Machine* m : {&host, &guest}) {
                ASSERT_EQ(launches[m].size(), std::size_t(round)) << (m == &host ? "host" : "guest");
                const net::PreparedRace& r = launches[m].back();
                ASSERT_EQ(r.participants.size(), 2u);
                std::int32_t type = -1, bikeClass = -1;
                ASSERT_TRUE(readRecordVehicle(r.participants[1].record.data(),
                                              r.participants[1].record.size(), type, bikeClass));
                EXPECT_EQ(type, guestVehicle);
                EXPECT_EQ(r.participants[m == &host ? 0 : 1].kind, net::RaceParticipant::Local);
            }
            // The race is over: the front end opens on each machine's lobby of the same game.
            for (Machine* m : {&host, &guest})
                open(*m, lobbyOf(*m));
            run(1.0f);
            for (Machine* m : {&host, &guest}) {
                setQvNetPagePort(m->port.get());
                EXPECT_EQ(m->top(), lobbyOf(*m));
                EXPECT_EQ(lobbyNames(*m, lobbyOf(*m)), both);
                EXPECT_EQ(m->port->localStatus(), 0) << "ready again";
                EXPECT_TRUE(m->port->inSession()) << "the front end opens on the lobby of a game still on";
            }
        }
        setQvNetPagePort(guest.port.get());
        guest.manager->destroyClient();
        EXPECT_FALSE(guest.port->inSession());
        // The session's events reach the pages under the last machine's port: the host's rows
        // are read again under its own.
        const auto hostNames = [&] {
            setQvNetPagePort(host.port.get());
            if (auto* lobby = dynamic_cast<QvPageNetLobby*>(host.ui.findPage("Network Lobby Host")))
                lobby->refreshPlayers();
            return lobbyNames(host, "Network Lobby Host");
        };
        for (int i = 0; i < 30 && hostNames().size() > 1; ++i)
            run(1.0f);
        EXPECT_EQ(hostNames(), std::vector<std::string>{both[0]});
        setQvNetPagePort(host.port.get());
        host.port->launchRace();
        run(1.0f);
        ASSERT_EQ(launches[&host].size(), 3u);
        EXPECT_EQ(launches[&host].back().participants.size(), 1u);
        EXPECT_EQ(launches[&guest].size(), 2u);
    }
    void TearDown() override { setQvNetPagePort(nullptr); }
    std::map<Machine*, std::vector<net::PreparedRace>> launches;

    net::testing::SessionRig rig;
    std::vector<std::unique_ptr<Machine>> machines;
};

} // namespace game::testing
