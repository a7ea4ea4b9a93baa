#include "game/ui/pages/qv_pages_network_port.h"

#include <charconv>
#include <cstring>

namespace game {

namespace {
QvNetPagePort* thePort = nullptr;
}

QvNetPagePort* qvNetPagePort() {
    return thePort;
}

void setQvNetPagePort(QvNetPagePort* port) {
    thePort = port;
}

bool QvNetPagePort::addCriterion(const std::string& name, const std::string& value) {
    if (criteria.size() >= MaxCriteria) return false;
    criteria.emplace_back(name, value);
    return true;
}

void QvNetPagePort::takeLocalName() {
    if (accountName.empty()) accountName = DefaultName;
    if (accountName.size() > NameMax) accountName.resize(NameMax);
    localPlayerName = accountName;
}

std::vector<QvSessionPlayer> QvNetPagePort::sessionPlayers() const {
    std::vector<QvSessionPlayer> players;
    for (int slot = 0; slot < LobbySlots; ++slot) {
        QvLobbyPlayer p;
        if (slot != localPlayerSlot && lobbyPlayer(slot, p) && !p.name.empty())
            players.push_back({p.name, false});
    }
    return players;
}

int QvNetPagePort::friendIndex(const std::string& name) const {
    const std::vector<QvFriend> friends = friendList();
    for (std::size_t i = 0; i < friends.size(); ++i)
        if (friends[i].name == name) return int(i);
    return -1;
}

const char* qvNetworkMainPage(const QvNetPagePort& port) {
    return port.networkMode == QvNetLan ? "Lan Main" : "Network Main";
}

std::int32_t qvAttributeNumber(const net::NetworkGameAttributeList& list, const char* name,
                               std::int32_t fallback) {
    const net::NetworkGameAttribute* a = list.find(name);
    if (!a) return fallback;
    // The value is read within its field: a peer's value need not hold a terminator.
    const std::size_t length = strnlen(a->value, sizeof a->value);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(a->value, a->value + length, value);
    if (error != std::errc() || end != a->value + length || length == 0) return fallback;
    return value;
}

bool qvHasPassword(const net::NetworkGameAttributeList& list) {
    return qvAttributeNumber(list, "password", -1) > 0;
}

std::string qvAttributeText(const net::NetworkGameAttributeList& list, const char* name) {
    const net::NetworkGameAttribute* a = list.find(name);
    if (!a) return {};
    return std::string(a->value, strnlen(a->value, sizeof a->value));
}

} // namespace game
