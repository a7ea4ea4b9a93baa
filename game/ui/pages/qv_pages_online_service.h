// The sign-in charts' online service in the game: the account calls go to the online service,
// whose answers read as the charts' outcomes, and the online objects (the server list, the
// friends, the presence, the statistics) are made and let go through the network manager's
// port.
#pragma once

#include "game/ui/flows/qv_ui_network_flow_charts.h"
#include "game/ui/pages/qv_pages_network_port.h"
#include "net/online/online_service.h"

#include <optional>
#include <string>

namespace game {

class QvNetPagePort;

class QvPortOnlineService : public QvOnlineService {
public:
    // The port may be missing (no network manager): the account calls still go to the service.
    QvPortOnlineService(online::OnlineService& service, QvNetPagePort* port)
        : service_(service), port_(port) {}

    // With the port's account name and password.
    void login() override;
    void createAccount() override;
    // Turns the service; the answer of the call started last, once.
    std::optional<QvOnlineResult> poll() override;
    bool shutDown() override;
    // Our service is on this machine: no cable to pull.
    bool cableConnected() const override { return true; }
    bool signedIn() const override { return signedIn_; }
    void setSignedIn(bool on) override { signedIn_ = on; }
    bool inLobby() const override { return false; }
    bool shutdownDeferred() const override { return false; }
    bool friendListOpen() const override;
    void closeFriendList() override;
    // Friends, statistics, the server list's search and the list, presence, then the network.
    void tearDown() override;
    void launchGame() override;

    // A status of the service as the charts' outcome of a login (creating false) or creation
    // under a name that is (or is not) a valid account name.
    static QvOnlineResult resultOf(bool creating, online::Status status, bool nameValid);
    // A friend of the service's list as the friend pages read it: its presence as the online,
    // playing and joinable bits (a status the service does not know reads as offline).
    static QvFriend friendOf(const online::FriendEntry& entry);
    // At most this many friends are listed; the rest are dropped.
    static constexpr std::size_t MaxFriends = 100;
    // The service's presence kinds the game sets: signed in, and hosting a game.
    static constexpr std::int32_t PresenceOnline = 1, PresenceHosting = 3;

private:
    void answer(bool creating, online::Status status);
    online::OnlineService& service_;
    QvNetPagePort* port_;
    std::optional<QvOnlineResult> answer_;
    std::string name_;
    bool signedIn_ = false;
    // Raised by each call, so that the answer of one given up is not taken for the next's.
    int call_ = 0;
};

} // namespace game
