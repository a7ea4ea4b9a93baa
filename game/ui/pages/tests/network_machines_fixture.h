// What the tests of whole games through the network pages share: machines on loopback, each
// with its network manager, its port and its UI, running their frames side by side.
#pragma once

#include "game/ui/pages/qv_pages_network_lobby.h"
#include "game/ui/pages/qv_pages_network_manager_port.h"
#include "game/ui/pages/tests/network_pages_fixture.h"
#include "net/session/tests/support/session_pair.h"

#include <functional>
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
    void TearDown() override { setQvNetPagePort(nullptr); }

    net::testing::SessionRig rig;
    std::vector<std::unique_ptr<Machine>> machines;
};

} // namespace game::testing
