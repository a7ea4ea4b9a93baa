#include "net/modules/game_session_link.h"

#include "game/shell/world/qv_player.h"

#include <algorithm>
#include <cstring>

namespace net {

GameSessionLink::GameSessionLink(NetworkSession& session, NetworkGlobalTime& clock)
    : session_(session), clock_(clock) {
    session_.addCallbacks(this);
}

GameSessionLink::~GameSessionLink() {
    session_.removeCallbacks(this);
}

void GameSessionLink::send(const std::uint8_t* message, std::size_t size, bool reliable) {
    if (!message || size < 2 || message[1] > size - 2 ||
        !session_.queueMessage(message[0], message + 2, message[1], reliable ? NetworkSession::Reliable : 0u))
        ++refusedSends;
}

void GameSessionLink::sendRaw(const std::uint8_t* data, std::size_t size, bool reliable) {
    session_.sendRawBroadcast(data, size, NetworkSession::Raw | (reliable ? NetworkSession::Reliable : 0u));
}

void GameSessionLink::setPlayerMachine(const engine::PlayerBase* player, std::int32_t connection,
                                       std::int32_t index) {
    machines_[player] = {connection, index};
}

void GameSessionLink::setSlotMachine(int slot, std::int32_t connection, std::int32_t index) {
    if (slot >= 0 && slot < GridSlots) slotMachines_[slot] = {connection, index};
}

const std::pair<std::int32_t, std::int32_t>*
GameSessionLink::machineOf(const engine::PlayerBase* player) const {
    auto it = machines_.find(player);
    if (it != machines_.end()) return &it->second;
    const auto* p = dynamic_cast<const game::QvPlayer*>(player);
    return p && p->slot >= 0 && p->slot < GridSlots ? &slotMachines_[p->slot] : nullptr;
}

std::int32_t GameSessionLink::connectionOf(const engine::PlayerBase* player) const {
    const auto* m = machineOf(player);
    return m ? m->first : -1;
}

std::int32_t GameSessionLink::indexOnMachine(const engine::PlayerBase* player) const {
    const auto* m = machineOf(player);
    return m ? m->second : 0;
}

void GameSessionLink::addCallbacks(game::NetworkSessionCallbacks* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void GameSessionLink::removeCallbacks(game::NetworkSessionCallbacks* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

int GameSessionLink::onMessage(NetworkSession*, const Message& m, int connection) {
    message_[0] = m.type;
    message_[1] = m.length;
    if (m.length) std::memcpy(message_ + 2, m.payload, m.length);
    for (game::NetworkSessionCallbacks* l : std::vector<game::NetworkSessionCallbacks*>(listeners_))
        if (l->onMessage(this, message_, std::size_t(m.length) + 2, connection)) return 1;
    return 0;
}

int GameSessionLink::onRawData(NetworkSession*, const std::uint8_t* data, std::size_t length,
                               int connection) {
    for (game::NetworkSessionCallbacks* l : std::vector<game::NetworkSessionCallbacks*>(listeners_))
        if (l->onRawData(this, data, length, connection)) return 1;
    return 0;
}

void GameSessionLink::onConnectionLost(NetworkSession*, int connection) {
    for (game::NetworkSessionCallbacks* l : std::vector<game::NetworkSessionCallbacks*>(listeners_))
        l->onConnectionLost(this, connection);
}

int GameSessionLink::onLatency(NetworkSession*, int connection, float milliseconds) {
    for (game::NetworkSessionCallbacks* l : std::vector<game::NetworkSessionCallbacks*>(listeners_))
        l->onLatency(this, connection, milliseconds);
    return 0;
}

void GameSessionLink::onPacketSent(NetworkSession*, int connection, const std::uint8_t* data,
                                   std::size_t length, bool reliable) {
    for (game::NetworkSessionCallbacks* l : std::vector<game::NetworkSessionCallbacks*>(listeners_))
        l->onSent(this, connection, data, length, reliable);
}

} // namespace net
