#include "net/online/service_friends.h"

#include "net/online/service_game.h"

namespace online {

namespace {

// What the service keeps of a presence text: printable, at most its bound.
std::string presenceText(const std::string& text) {
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x7E && out.size() < 64)
            out.push_back(c);
    return out;
}

std::uint32_t flagsOf(std::int32_t status) {
    return status >= 0 && status <= 5 ? 2u << status : 2u;
}

} // namespace

ServiceNetworkFriends::~ServiceNetworkFriends() {
    *alive_ = false;
    publish(Offline, "");
}

void ServiceNetworkFriends::publish(std::int32_t status, const std::string& location) {
    service_->setPresence(status, presenceText(location), [](online::Status) {});
}

int ServiceNetworkFriends::openList(std::int32_t profileId) {
    NetworkFriends::openList(profileId);
    for (net::NetworkFriendsListener* l : std::vector<net::NetworkFriendsListener*>(listeners_))
        l->onListOpened(&rows_);
    refresh();
    return 1;
}

int ServiceNetworkFriends::closeList() {
    NetworkFriends::closeList();
    for (net::NetworkFriendsListener* l : std::vector<net::NetworkFriendsListener*>(listeners_))
        l->onListClosed();
    return 1;
}

void ServiceNetworkFriends::refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    sinceRefresh_ = 0.0f;
    service_->friends(
        [this, alive = std::weak_ptr<bool>(alive_)](online::Status s, std::vector<FriendEntry> list) {
            if (alive.expired()) return;
            refreshing_ = false;
            if (s != online::Status::Ok) return;
            std::vector<int> changed;
            std::vector<FriendRow> rows;
            for (const FriendEntry& e : list) {
                FriendRow r{e.name, flagsOf(e.status), e.status, e.text};
                const int at = findFriendByName(e.name);
                const int index = static_cast<int>(rows.size());
                if (at < 0 || rows_[static_cast<std::size_t>(at)].flags != r.flags ||
                    rows_[static_cast<std::size_t>(at)].location != r.location || at != index)
                    changed.push_back(index);
                rows.push_back(std::move(r));
            }
            rows_ = std::move(rows);
            if (!active) return;
            for (int index : changed)
                for (net::NetworkFriendsListener* l : std::vector<net::NetworkFriendsListener*>(listeners_))
                    l->onEntryChanged(index);
        });
}

int ServiceNetworkFriends::addFriendByName(const std::string& name) {
    if (findFriendByName(name) >= 0) return 7;
    service_->addFriend(name, [this, alive = std::weak_ptr<bool>(alive_)](online::Status s) {
        if (!alive.expired() && s == online::Status::Ok) refresh();
    });
    return 0;
}

int ServiceNetworkFriends::removeFriend(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return 0;
    service_->removeFriend(rows_[static_cast<std::size_t>(index)].name, [](online::Status) {});
    // The last entry takes the removed one's place.
    rows_[static_cast<std::size_t>(index)] = std::move(rows_.back());
    rows_.pop_back();
    return 1;
}

int ServiceNetworkFriends::findFriendByName(const std::string& name) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].name == name) return static_cast<int>(i);
    return -1;
}

std::string ServiceNetworkFriends::hostOf(int index) const {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return {};
    const std::string& location = rows_[static_cast<std::size_t>(index)].location;
    const auto colon = location.find(':');
    if (colon == std::string::npos || location.compare(0, colon, gameName_) != 0 || colon != gameName_.size())
        return {};
    return location.substr(colon + 1);
}

int ServiceNetworkFriends::joinFriendGame(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return 0;
    const std::uint32_t flags = rows_[static_cast<std::size_t>(index)].flags;
    if (flags != PlayingFlag && flags != HostingFlag) return 1;
    if (hostOf(index).empty()) return 0;
    for (net::NetworkFriendsListener* l : std::vector<net::NetworkFriendsListener*>(listeners_))
        l->onJoinFriend(index);
    return 1;
}

int ServiceNetworkFriends::setStatus(int kind, const char* text) {
    const std::string where = gameName_ + ":" + (text ? text : "");
    switch (kind) {
    case 8:
        publish(Playing, where);
        return 1;
    case 16:
        publish(Hosting, where);
        return 1;
    case 32:
        publish(Chatting, "");
        return 1;
    default:
        return 1;
    }
}

int ServiceNetworkFriends::setOnline(int) {
    publish(Online, gameName_ + ":");
    return 1;
}

int ServiceNetworkFriends::isInGame(int index) const {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return 0;
    return (rows_[static_cast<std::size_t>(index)].flags & (PlayingFlag | HostingFlag)) != 0;
}

int ServiceNetworkFriends::isInGameHostedBy(int index, const char* hostName) const {
    return isInGame(index) && hostName && *hostName && hostOf(index) == hostName;
}

int ServiceNetworkFriends::tick(float seconds) {
    service_->update();
    if (active && seconds > 0 && (sinceRefresh_ += seconds) >= RefreshSeconds) refresh();
    return NetworkFriends::tick(seconds);
}

} // namespace online
