#include "net/session/global_time.h"

#include <cmath>
#include <cstring>

namespace net {

namespace {

std::uint32_t clockWord(double ms) {
    return std::uint32_t(std::int64_t(std::floor(ms)));
}

} // namespace

NetworkGlobalTime::~NetworkGlobalTime() {
    if (session_) session_->removeCallbacks(this);
}

NetworkModule* NetworkGlobalTime::init(NetworkSession* session) {
    if (session_) session_->removeCallbacks(this);
    if (session) session->addCallbacks(this);
    return NetworkModule::init(session);
}

void NetworkGlobalTime::resetSync() {
    if (serverConnection_ != -1) synced_ = false;
    offsetSeconds = 0.0;
}

void NetworkGlobalTime::setServerConnection(int connection) {
    serverConnection_ = connection;
    requestTimer = 0.0f;
}

void NetworkGlobalTime::send(int connection, const std::array<std::uint32_t, 6>& words) {
    if (!session_) return;
    std::uint8_t bytes[TimeMessageSize];
    for (int i = 0; i < 6; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = std::uint8_t(words[i] >> (8 * b));
    session_->flushToConnection(connection, GameMessage, bytes, sizeof bytes);
}

int NetworkGlobalTime::tick(float seconds) {
    if (std::isfinite(seconds) && seconds > 0.0f) localClockMs += double(seconds) * 1000.0;
    if (state_ == 2) {
        for (Pending& p : pending_) {
            if (!p.pending) continue;
            p.words[3] = clockWord(localClockMs);
            send(p.connection, p.words);
            p.pending = false;
            ++repliesSent;
        }
        state_ = 0;
    } else if (serverConnection_ != -1) {
        requestTimer -= seconds;
        if (requestTimer < 0.0f) {
            const std::array<std::uint32_t, 6> words = {
                TimeMessage, clockWord(localClockMs), 0, 0, 0, 0x40u + std::uint32_t(requestCounter)};
            requestCounter = requestCounter >= 15 ? 1 : requestCounter + 1;
            requestTimer = synced_ ? RequestInterval : UnansweredRetry;
            state_ = 1;
            send(serverConnection_, words);
        }
    }
    return NetworkModule::tick(seconds);
}

int NetworkGlobalTime::onMessage(NetworkSession*, const Message& m, int connection) {
    const std::uint32_t id = m.gameId();
    if (id < TimeMessage || id > TimeMessageLast) return 0;
    if (m.length != TimeMessageSize) return 1; // ours, but damaged
    std::array<std::uint32_t, 6> w{};
    for (int i = 0; i < 6; ++i)
        std::memcpy(&w[i], m.payload + 4 * i, 4);
    const std::uint32_t kind = w[5] & 0xF0;
    if (kind == 0x40) {
        Pending* entry = nullptr;
        for (Pending& p : pending_)
            if (p.connection == connection) entry = &p;
        if (!entry) {
            pending_.push_back({});
            entry = &pending_.back();
        }
        entry->words = w;
        entry->words[5] = (w[5] & ~0xFFu) | 0x80u;
        entry->words[2] = clockWord(localClockMs);
        entry->connection = connection;
        entry->pending = true;
        state_ = 2;
    } else if (kind == 0x80 && serverConnection_ != -1 && connection == serverConnection_) {
        // Only the host's clock counts: a reply from anyone else is not taken.
        const double t1 = w[1], t2 = w[2], t3 = w[3];
        const double t4 = std::floor(localClockMs);
        offsetSeconds = ((t2 - t1) + (t3 - t4)) * 0.0005;
        synced_ = true;
        state_ = 0;
        // Answered: the next question a minute from now.
        requestTimer = RequestInterval;
    }
    return 1;
}

} // namespace net
