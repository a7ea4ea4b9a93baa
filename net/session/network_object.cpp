#include "net/session/network_object.h"

#include "net/session/network_session.h"

#include <algorithm>

namespace net {

bool NetworkObject::addTimedEntry(std::int32_t key, float interval, std::int32_t value) {
    if (findTimedEntry(key)) return false;
    entries_.push_back({key, interval, clock + interval, value});
    return true;
}

bool NetworkObject::removeTimedEntry(std::int32_t key) {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [key](const TimedEntry& e) { return e.key == key; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
}

NetworkObject::TimedEntry* NetworkObject::findTimedEntry(std::int32_t key) {
    for (TimedEntry& e : entries_)
        if (e.key == key) return &e;
    return nullptr;
}

void NetworkObject::setFlags(std::uint32_t bits) {
    const std::uint32_t kept = SendHeld | SendEachFlush | ReceivesMessages;
    flags = (bits & ~kept) | (flags & kept);
}

void NetworkObject::update(float dt) {
    clock += dt;
    flags &= ~(SendDue | DueKeys);
    for (TimedEntry& e : entries_) {
        if (e.nextDue > clock) continue;
        flags |= (std::uint32_t(e.key) & DueKeys) | SendDue;
        // Once a frame at most: a long frame does not make it due twice, and a late entry
        // does not fall further behind.
        e.nextDue += e.interval;
        if (e.nextDue <= clock) e.nextDue = clock + e.interval;
    }
    if ((flags & SendDue) && !(flags & SendHeld)) send(sendValue);
}

bool NetworkObject::sendMessage(NetworkSession* session, const void* payload, std::size_t length,
                                bool useFlags, std::uint32_t sendFlags) {
    if (!session || typeNumber < 2 || typeNumber > 127) return false;
    return session->queueMessage(std::uint8_t(typeNumber), payload, length,
                                 useFlags ? sendFlags : defaultSendFlags);
}

} // namespace net
