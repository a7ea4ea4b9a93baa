// The pages' port over the game's network manager. It listens to the manager once and hands
// its events on to the pages, leaving out the games found that do not meet the search
// criteria (a LAN search asks everybody; the criteria are kept here).
#pragma once

#include "game/ui/pages/qv_pages_network_port.h"

#include <functional>
#include <map>
#include <memory>

namespace game {

class QvNetManagerPagePort : public QvNetPagePort, private net::NetManagerListener {
public:
    explicit QvNetManagerPagePort(net::NetManager& manager);
    ~QvNetManagerPagePort() override;
    QvNetManagerPagePort(const QvNetManagerPagePort&) = delete;
    QvNetManagerPagePort& operator=(const QvNetManagerPagePort&) = delete;

    void addListener(net::NetManagerListener* listener) override;
    void removeListener(net::NetManagerListener* listener) override;
    void startNetworkStack(int) override {}
    std::string filterWords(const std::string& text) const override;
    void createServer(int mode) override;
    void openSession() override {}
    void shutDownOnline(bool keep) override { manager_.shutDownOnline(keep); }
    void shutdownNetwork() override {}
    bool startHosting() override;
    void stopHosting() override { manager_.stopHosting(); }
    void destroyHost() override { manager_.destroyHost(); }
    // The LAN's or the online service's host and client alike.
    bool hostExists() const override { return manager_.lanHost() || manager_.onlineHost(); }
    void publishGameAttributes() override;
    bool clientExists() const override { return manager_.lanClient() || manager_.onlineClient(); }
    bool createClient() override { return manager_.createClient(); }
    void destroyClient() override;
    bool joinSelectedServer() override;
    bool searchServers(bool firstMatch, std::uint32_t address) override;
    void stopServerSearch() override { manager_.stopServerSearch(); }
    const net::NetworkGameAttributeList* serverAttributes(int index) const override;
    void readServerAttributes(int index) override { manager_.readServerAttributes(index); }
    bool lobbyPlayer(int slot, QvLobbyPlayer& out) const override;
    // The game's rows of everybody met in it: those in it first, then those who left it, in
    // the order they left; this machine's own player is not among them.
    std::vector<QvSessionPlayer> sessionPlayers() const override;
    int localStatus() const override { return manager_.localStatus(); }
    // A game module with this machine's player in it: a client still searching is in none.
    bool inSession() const override { return manager_.gameModule() && manager_.localSlot() >= 0; }
    void sendLocalStatus(int status) override;
    void setInLobby(bool) override {}
    QvLobbyGame lobbyGame() const override;
    // The vehicle the local record tells the others (the base's without a record of the game's).
    int localVehicleType() const override;
    int localBikeClass() const override;
    void launchRace() override { manager_.startGame(); }
    std::vector<QvChatEntry> chatHistory() const override;
    bool sendChatLine(const std::string& text) override { return manager_.sendChatLine(text); }

    // Where a LAN search is sent (the discovery port of the hosts).
    std::uint16_t discoveryPort = 0;
    // The track's name in this machine's catalogue (a peer's name is never used).
    std::function<std::string(std::int32_t trackId)> trackName;

protected:
    // An event of this port's own (the friend list's) handed to the pages like the manager's.
    void tell(std::int32_t code, const void* data) { onNetEvent(code, data); }

private:
    void onNetEvent(std::int32_t code, const void* data) override;
    bool meetsCriteria(const net::NetworkGameAttributeList& list) const;

    net::NetManager& manager_;
    std::vector<net::NetManagerListener*> listeners_;
    mutable std::map<int, std::unique_ptr<net::NetworkGameAttributeList>> found_;
};

} // namespace game
