// The friend list on the online service: the player's friends with their presence, refreshed
// while the list is open, the player's own status line (online, playing, hosting, chatting,
// offline when the list goes), adding and removing friends by name, and joining the game a
// friend plays or hosts. A friend's location is "<game name>:<host name>"; only our game's
// is joined.
#pragma once

#include "net/modules/service_modules.h"
#include "net/online/online_service.h"

#include <memory>
#include <string>
#include <vector>

namespace online {

struct FriendRow {
    std::string name;
    std::uint32_t flags =
        0; // 2 << status: 0x2 offline, 0x4 online, 0x8 playing, 0x10 hosting, 0x20 chatting, 0x40 away
    std::int32_t status = 0;
    std::string location;
};

class ServiceNetworkFriends final : public net::NetworkFriends {
public:
    static constexpr float RefreshSeconds = 10.0f;
    // The status numbers of the presence.
    enum Status : std::int32_t { Offline = 0, Online = 1, Playing = 2, Hosting = 3, Chatting = 4, Away = 5 };
    static constexpr std::uint32_t PlayingFlag = 0x8, HostingFlag = 0x10;

    explicit ServiceNetworkFriends(std::shared_ptr<OnlineService> service, std::string gameName)
        : service_(std::move(service)), gameName_(std::move(gameName)) {}
    ~ServiceNetworkFriends() override;

    int openList(std::int32_t profileId) override;
    int closeList() override;
    // 7 when already a friend, 0 when asked; the list shows it once the service answers.
    int addFriendByName(const std::string& name);
    int removeFriend(int index) override;
    int deleteFriend(int index) override { return removeFriend(index); }
    int findFriendByName(const std::string& name) const;
    // Only a friend that plays or hosts (and nothing else) in our game is joined: its
    // listeners get onJoinFriend; 0 for a location that names no host of our game.
    int joinFriendGame(int index) override;
    // 8 playing, 16 hosting (the location "<game name>:<text>"), 32 chatting; other kinds
    // change nothing.
    int setStatus(int kind, const char* text) override;
    int setOnline(int ignored) override;
    int isInGameHostedBy(int index, const char* hostName) const override;
    int isInGame(int index) const override;
    int tick(float seconds) override;

    const std::vector<FriendRow>& rows() const { return rows_; }
    // The host a friend's location names, "" when it is not our game's.
    std::string hostOf(int index) const;

private:
    void refresh();
    void publish(std::int32_t status, const std::string& location);
    std::shared_ptr<OnlineService> service_;
    std::string gameName_;
    std::vector<FriendRow> rows_;
    float sinceRefresh_ = 0.0f;
    bool refreshing_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace online
