// What the network pages' tests share: a port that records the requests and answers with the
// events a test sends, and a UI manager holding every page of the network roads.
#pragma once

#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/ui/ui_page.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/pages/qv_pages_network_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game::testing {

class FakeNetPort : public QvNetPagePort {
public:
    void addListener(net::NetManagerListener* l) override {
        if (std::find(listeners.begin(), listeners.end(), l) == listeners.end()) listeners.push_back(l);
    }
    void removeListener(net::NetManagerListener* l) override {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), l), listeners.end());
    }
    // Every listener still registered hears the event (one may leave during its call).
    void send(std::int32_t code, const void* data = nullptr) {
        const auto copy = listeners;
        for (net::NetManagerListener* l : copy)
            if (std::find(listeners.begin(), listeners.end(), l) != listeners.end())
                l->onNetEvent(code, data);
    }
    void sendInt(std::int32_t code, std::int32_t value) { send(code, &value); }

    void startNetworkStack(int kind) override {
        calls.push_back("startNetworkStack " + std::to_string(kind));
    }
    void createServer(int mode) override { calls.push_back("createServer " + std::to_string(mode)); }
    void openSession() override { calls.push_back("openSession"); }
    void shutDownOnline(bool keep) override { calls.push_back(keep ? "keepOnline" : "shutDownOnline"); }
    void shutdownNetwork() override { calls.push_back("shutdownNetwork"); }
    bool startHosting() override {
        calls.push_back("startHosting");
        return hostingAccepted;
    }
    void stopHosting() override { calls.push_back("stopHosting"); }
    void destroyHost() override { calls.push_back("destroyHost"); }
    bool clientExists() const override { return client; }
    bool createClient() override {
        calls.push_back("createClient");
        client = true;
        return true;
    }
    void destroyClient() override {
        calls.push_back("destroyClient");
        client = false;
    }
    bool joinSelectedServer() override {
        calls.push_back("join " + std::to_string(selectedServer));
        return joinAccepted;
    }
    bool searchServers(bool firstMatch, std::uint32_t address) override {
        calls.push_back("search " + std::to_string(firstMatch) + " " + std::to_string(address));
        return true;
    }
    void stopServerSearch() override { calls.push_back("stopSearch"); }
    const net::NetworkGameAttributeList* serverAttributes(int index) const override {
        const auto found = servers.find(index);
        return found == servers.end() ? nullptr : found->second.get();
    }
    void readServerAttributes(int index) override { calls.push_back("read " + std::to_string(index)); }
    bool friendsExist() const override { return friends; }
    void createFriends() override {
        calls.push_back("createFriends");
        friends = true;
    }
    void destroyFriends() override { calls.push_back("destroyFriends"); }
    std::uint32_t pendingInvitationBits() const override { return invitationBits; }
    bool friendListOpen() const override { return friendListIsOpen; }
    void closeFriendList() override { calls.push_back("closeFriendList"); }
    bool searchFriendGame() override {
        calls.push_back("searchFriendGame");
        return true;
    }
    void clearSelectedFriend() override { calls.push_back("clearSelectedFriend"); }
    void statsLogin() override { calls.push_back("statsLogin"); }
    void requestFriendList() override { calls.push_back("requestFriendList"); }
    std::vector<QvFriend> friendList() const override { return friendRecords; }
    // Remove takes the friend off the list at once, as the service's answer would.
    bool friendAction(QvFriendAction action, const std::string& name) override {
        calls.push_back("friend " + std::to_string(int(action)) + " " + name);
        if (action == QvFriendAction::Remove)
            friendRecords.erase(std::remove_if(friendRecords.begin(), friendRecords.end(),
                                               [&](const QvFriend& f) { return f.name == name; }),
                                friendRecords.end());
        return true;
    }
    bool requestFriend(const std::string& name) override {
        calls.push_back("requestFriend " + name);
        return true;
    }
    bool banPlayer(const std::string& name) override {
        calls.push_back("ban " + name);
        return true;
    }
    bool statsLogout() override {
        calls.push_back("statsLogout");
        return logoutConfirmed;
    }
    void destroyServer() override { calls.push_back("destroyServer"); }
    void destroyPresence() override { calls.push_back("destroyPresence"); }

    bool lobbyPlayer(int slot, QvLobbyPlayer& out) const override {
        const auto found = players.find(slot);
        if (found == players.end()) return false;
        out = found->second;
        return true;
    }
    int localStatus() const override { return status; }
    void sendLocalStatus(int s) override {
        status = s;
        calls.push_back("status " + std::to_string(s));
    }
    void setInLobby(bool on) override { inLobby = on; }
    QvLobbyGame lobbyGame() const override { return game; }
    int localVehicleType() const override { return vehicleType; }
    int localBikeClass() const override { return bikeClass; }
    bool lastChatMessage(std::string& text, int& slot) const override {
        if (chat.empty()) return false;
        text = chat;
        slot = chatSlot;
        return true;
    }
    void launchRace() override { calls.push_back("launchRace"); }
    bool hostExists() const override { return host; }
    void publishGameAttributes() override { calls.push_back("publish"); }
    std::vector<QvChatEntry> chatHistory() const override { return history; }
    bool sendChatLine(const std::string& text) override {
        history.push_back({0, localPlayerName + ": " + text});
        return true;
    }

    // A found server: its attributes by name and value.
    net::NetworkGameAttributeList& addServer(int index,
                                             const std::vector<std::pair<const char*, const char*>>& values) {
        auto list = std::make_unique<net::NetworkGameAttributeList>();
        for (const auto& [name, value] : values)
            list->addString(name, value, 0);
        auto& kept = *list;
        servers[index] = std::move(list);
        return kept;
    }
    bool called(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    std::vector<net::NetManagerListener*> listeners;
    std::vector<std::string> calls;
    std::map<int, std::unique_ptr<net::NetworkGameAttributeList>> servers;
    bool hostingAccepted = true, joinAccepted = true, client = false, friends = false,
         friendListIsOpen = false;
    bool logoutConfirmed = true;
    std::uint32_t invitationBits = 0;
    std::map<int, QvLobbyPlayer> players;
    int status = 1;
    bool inLobby = false;
    QvLobbyGame game;
    int vehicleType = 0, bikeClass = 1;
    std::string chat;
    int chatSlot = 0;
    std::vector<QvChatEntry> history;
    bool host = false;
    std::vector<QvFriend> friendRecords;
};

inline std::vector<const char*> networkPageNames() {
    return {"Popup",
            "Multiplayer Type",
            "Main Menu",
            "Event Type",
            "Enter Name And Password",
            "Network Main",
            "Lan Main",
            "Network Player Options",
            "Popup Network Host Game",
            "Popup Network Host Close Session",
            "Popup Network Host Delete",
            "Popup Network Join Game",
            "Popup Network Quick Search",
            "Popup Network Direct IP",
            "Popup Network Friend Search",
            "Popup Network Log Off",
            "Popup Network Leave Feedback",
            "Network Leave Feedback",
            "Network Lobby Host",
            "Network Lobby Client",
            "Network Game List",
            "Network Event Preferences",
            "Network Event Preferences LAN",
            "Network Event Type",
            "Network Host Options",
            "Network Client Options",
            "Network Session Name",
            "Network Session Password Join",
            "Name Or Password Keyboard",
            "Network Optimatch",
            "Online Scoreboard",
            "Race Time Ranking Page",
            "Network Vehicle Filter",
            "Network Vehicle Filter Search",
            "Network Session Password",
            "Network Chat",
            "Network Event Options",
            "Popup Network Get Friend List",
            "Network Friend List",
            "Network Friend Menu",
            "Network Player List",
            "Network Player Menu",
            "Popup Network Close Friend List",
            "Net EULA",
            "Network Choose Account"};
}

// The pages of the network roads loaded into a front-end UI, "Start" beneath them.
inline void loadNetworkPages(QvUIManager& ui) {
    ui.init(1);
    ui.uiMode = QvUIModeFrontEnd;
    std::string text = "[Start]\nlayer = x\n";
    for (const char* name : networkPageNames())
        text += std::string("[") + name + "]\nlayer = x\n";
    engine::ParamFile cfg;
    cfg.loadText(text);
    ui.loadPages(cfg);
    ui.pushPage("Start", 0);
    ui.tick(0);
}

class NetworkPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setQvNetPagePort(&port);
        loadNetworkPages(ui);
    }
    void TearDown() override { setQvNetPagePort(nullptr); }

    // The content's text tables loaded into the UI from the files given; the table of that
    // name, or null with the failure told.
    engine::Localization* contentTable(engine::test::FileSystemFixture& files, const char* name) {
        if (files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak") < 0) {
            ADD_FAILURE() << "build the content first: FrontEnd.pak";
            return nullptr;
        }
        if (ui.loadTextTables("Loc\\frontend.lst", 0) <= 0) {
            ADD_FAILURE() << "no text tables in FrontEnd.pak";
            return nullptr;
        }
        engine::Localization* table = ui.findTextTable(name);
        if (!table) ADD_FAILURE() << "no text table " << name;
        return table;
    }

    template <class T> T* page(const char* name) {
        auto* p = dynamic_cast<T*>(ui.findPage(name));
        if (!p) ADD_FAILURE() << name << " is not its class";
        return p;
    }
    std::string top() const {
        const engine::UIPage* p = ui.getTopPage(0);
        return p ? std::string(p->name()) : std::string();
    }
    // The names on the first stack, from the bottom up.
    std::vector<std::string> stack() const {
        std::vector<std::string> names;
        if (const engine::UIPageStack* s = ui.getPageStack(0))
            for (int i = s->count(); i-- > 0;)
                names.emplace_back(s->pageAt(i)->name());
        return names;
    }
    // Pushes a page and lets it show.
    void open(const char* name) {
        ui.pushPage(name, 0);
        ui.tick(0);
    }
    // Runs the frames of the given time in steps of 0.1 s.
    void run(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.1f)
            ui.tick(0.1f);
    }

    FakeNetPort port;
    QvUIManager ui;
};

} // namespace game::testing
