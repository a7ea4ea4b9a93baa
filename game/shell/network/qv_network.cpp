#include "game/shell/network/qv_network.h"

#include "game/shell/world/qv_player.h"

#include <algorithm>
#include <cstring>

namespace game {

namespace {

XboxNetworkStack*& stackSlot() {
    static XboxNetworkStack* stack = nullptr;
    return stack;
}

NetworkSession*& sessionSlot() {
    static NetworkSession* session = nullptr;
    return session;
}

NetworkGlobalTime*& clockSlot() {
    static NetworkGlobalTime* clock = nullptr;
    return clock;
}

QvNetManager*& managerSlot() {
    static QvNetManager* manager = nullptr;
    return manager;
}

} // namespace

XboxNetworkStack* XboxNetworkStack::current() {
    return stackSlot();
}

void XboxNetworkStack::setCurrent(XboxNetworkStack* stack) {
    stackSlot() = stack;
}

NetworkSession::NetworkSession(bool active) : GameObject(active) {
    sessionSlot() = this;
}

NetworkSession::~NetworkSession() {
    if (sessionSlot() == this) sessionSlot() = nullptr;
}

NetworkSession* NetworkSession::current() {
    return sessionSlot();
}

void NetworkSession::init(std::int32_t messageTypes, std::int32_t) {
    messageTypes_ = std::max(messageTypes, 0);
}

void NetworkSession::close() {
    stopServiceThread();
    listeners_.clear();
}

void NetworkSession::addCallbacks(NetworkSessionCallbacks* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void NetworkSession::removeCallbacks(NetworkSessionCallbacks* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

bool NetworkSession::queueMessage(const Message& message, std::uint32_t flags) {
    if (message.type >= messageTypes_ || (message.length && !message.data)) return false;
    ++queued_;
    if (flags & Reliable) ++reliable_;
    return true;
}

bool NetworkSession::sendRawBroadcast(const std::uint8_t* data, std::size_t length, std::uint32_t flags) {
    if (!(flags & RawBroadcast) || !data || length == 0 || length + 1 > MaxDatagram) return false;
    ++raw_;
    if (flags & Reliable) ++reliable_;
    return true;
}

NetworkGlobalTime::NetworkGlobalTime(bool active) : GameObject(active) {
    clockSlot() = this;
}

NetworkGlobalTime::~NetworkGlobalTime() {
    if (clockSlot() == this) clockSlot() = nullptr;
}

NetworkGlobalTime* NetworkGlobalTime::current() {
    return clockSlot();
}

void NetworkGlobalTime::reset() {
    if (master_ < 0) return;
    synchronised_ = false;
    offset_ = 0.0f;
}

void QvSessionLink::send(const std::uint8_t* message, std::size_t size, bool reliable) {
    // A message is its type byte, its length byte and what the length says.
    if (!message || size < 2 || message[1] > size - 2) return;
    session_.queueMessage({message[0], message[1], message + 2}, reliable ? NetworkSession::Reliable : 0u);
}

void QvSessionLink::sendRaw(const std::uint8_t* data, std::size_t size, bool reliable) {
    session_.sendRawBroadcast(data, size,
                              NetworkSession::RawBroadcast | (reliable ? NetworkSession::Reliable : 0u));
}

std::int32_t QvSessionLink::indexOnMachine(const engine::PlayerBase* player) const {
    const auto* p = dynamic_cast<const QvPlayer*>(player);
    return p ? p->slot : -1;
}

QvNetManager* QvNetManager::current() {
    return managerSlot();
}

void QvNetManager::setCurrent(QvNetManager* manager) {
    managerSlot() = manager;
}

bool QvNetManager::sendRecord(std::uint8_t type, const std::uint8_t* record, std::size_t size,
                              std::size_t expected) {
    if (!session_ || !record || size != expected || expected > 255) return false;
    return session_->queueMessage({type, static_cast<std::uint8_t>(expected), record},
                                  NetworkSession::Reliable);
}

bool QvNetManager::sendFullParticipant(const std::uint8_t* record, std::size_t size) {
    return sendRecord(MsgFullParticipant, record, size, FullRecordSize);
}

bool QvNetManager::sendShortParticipant(const std::uint8_t* record, std::size_t size, bool update) {
    return sendRecord(update ? MsgShortParticipantUpdate : MsgShortParticipant, record, size,
                      ShortRecordSize);
}

void QvNetManager::shutDownNetworkElement(bool hosting) {
    updateInviteIcons(1);
    if (hosting) {
        stopHosting();
        destroyHost();
    } else {
        destroyClient();
    }
    statsLogout();
    destroyFriends();
    if (onlineServer) resetServer();
    destroyServer();
}

std::size_t QvGameStats::saveSize() const {
    std::size_t size = HeaderSize;
    for (const auto& track : tracks_)
        size += sizeof(std::int32_t) + track.size() * RecordSize;
    return size;
}

std::size_t QvGameStats::save(std::uint8_t* out, std::size_t size) const {
    const std::size_t needed = saveSize();
    if (!out || size < needed) return 0;
    std::memcpy(out, header, HeaderSize);
    std::size_t at = HeaderSize;
    for (const auto& track : tracks_) {
        const auto count = static_cast<std::int32_t>(track.size());
        std::memcpy(out + at, &count, sizeof count);
        at += sizeof count;
        for (const auto& record : track) {
            std::memset(out + at, 0, RecordSize);
            std::memcpy(out + at, record.data(), std::min(record.size(), RecordSize));
            at += RecordSize;
        }
    }
    return at;
}

std::size_t QvGameStats::load(const std::uint8_t* data, std::size_t size) {
    if (!data || size == 0 || size < HeaderSize) return 0;
    std::size_t at = HeaderSize;
    std::vector<std::vector<std::vector<std::uint8_t>>> tracks(tracks_.size());
    for (auto& track : tracks) {
        std::int32_t count = 0;
        if (size - at < sizeof count) return 0;
        std::memcpy(&count, data + at, sizeof count);
        at += sizeof count;
        if (count < 0 || count > MaxRecordsPerTrack ||
            static_cast<std::size_t>(count) > (size - at) / RecordSize)
            return 0;
        for (std::int32_t i = 0; i < count; ++i) {
            track.emplace_back(data + at, data + at + RecordSize);
            at += RecordSize;
        }
    }
    std::memcpy(header, data, HeaderSize);
    tracks_ = std::move(tracks);
    return at;
}

} // namespace game
