#include "net/service/nat_server.h"

#include "net/online/nat_negotiation.h"
#include "net/session/network_address.h"

#include <algorithm>
#include <chrono>

namespace service {

void NatNegotiator::expire(std::int64_t nowMs) {
    // At most once a second, so that a flood does not walk the table per datagram.
    if (nowMs - lastSweep_ < 1000 && table_.size() < config_.maxCookies) return;
    lastSweep_ = nowMs;
    std::erase_if(table_, [&](const auto& e) { return nowMs - e.second.created >= config_.expiryMs; });
    std::erase_if(hosts_, [&](const auto& h) { return nowMs - h.second.lastSeen >= config_.hostExpiryMs; });
}

void NatNegotiator::listen(std::uint64_t gameId, const platform::SocketAddress& from, std::int64_t nowMs) {
    auto it = hosts_.find(gameId);
    if (it != hosts_.end() && nowMs - it->second.lastSeen >= config_.hostExpiryMs) {
        hosts_.erase(it);
        it = hosts_.end();
    }
    if (it == hosts_.end()) {
        if (hosts_.size() >= config_.maxHosts) {
            ++tableFull;
            return;
        }
        it = hosts_.emplace(gameId, Host{from, nowMs, nowMs, 0}).first;
    }
    if (it->second.address == from) it->second.lastSeen = nowMs; // another address is not the host's
}

void NatNegotiator::offer(std::uint64_t gameId, std::uint32_t cookie, std::int64_t nowMs,
                          std::vector<NatReply>& out) {
    const auto it = hosts_.find(gameId);
    if (it == hosts_.end()) return;
    Host& h = it->second;
    if (nowMs - h.windowStart >= 60000) h.windowStart = nowMs, h.offers = 0;
    if (h.offers >= config_.offersPerHost || !takeToken(nowMs)) {
        ++limited;
        return;
    }
    ++h.offers;
    NatReply r;
    r.to = h.address;
    r.bytes.resize(online::NatOfferSize);
    online::writeNatDatagram(r.bytes.data(), {online::NatKind::Offer, cookie, 0, {}, false, 0});
    out.push_back(std::move(r));
}

bool NatNegotiator::takeToken(std::int64_t nowMs) {
    const double rate = config_.answersPerSecond;
    if (lastRefill_ < 0)
        tokens_ = rate;
    else
        tokens_ = std::min(rate, tokens_ + rate * double(nowMs - lastRefill_) / 1000.0);
    lastRefill_ = nowMs;
    if (tokens_ < 1.0) return false;
    tokens_ -= 1.0;
    return true;
}

std::vector<NatReply> NatNegotiator::handle(const std::uint8_t* data, std::size_t length,
                                            const platform::SocketAddress& from, std::int64_t nowMs) {
    online::NatDatagram d;
    if (!online::readNatDatagram(data, length, d) || from.ip == 0 || from.port == 0 ||
        !(d.kind == online::NatKind::Init || d.kind == online::NatKind::Call ||
          d.kind == online::NatKind::Listen)) {
        ++malformed;
        return {};
    }
    expire(nowMs);
    std::vector<NatReply> out;
    if (d.kind == online::NatKind::Listen) {
        listen(d.gameId, from, nowMs);
        return out;
    }
    auto it = table_.find(d.cookie);
    if (it != table_.end() && nowMs - it->second.created >= config_.expiryMs) {
        table_.erase(it);
        it = table_.end();
    }
    if (it == table_.end()) {
        if (table_.size() >= config_.maxCookies) {
            ++tableFull;
            return out;
        }
        it = table_.emplace(d.cookie, Entry{}).first;
        it->second.created = nowMs;
    }
    Entry& e = it->second;
    if (!e.seen[d.index]) {
        e.seen[d.index] = true;
        e.side[d.index] = from;
    } else if (!(e.side[d.index] == from)) {
        return out; // a second address for a side already known: not its own
    }
    // The host is offered the cookie until it has asked itself.
    if (d.kind == online::NatKind::Call && !e.seen[1]) offer(d.gameId, d.cookie, nowMs, out);
    if (!e.seen[1 - d.index]) return out;
    // The sender, and the other side once: it asked before this side came and waits.
    for (const int side : {int(d.index), 1 - int(d.index)}) {
        if (side != d.index && e.answered[side] > 0) continue;
        if (e.answered[side] >= config_.answersPerSide || !takeToken(nowMs)) {
            ++limited;
            continue;
        }
        ++e.answered[side];
        online::NatDatagram a;
        a.kind = online::NatKind::Answer;
        a.cookie = d.cookie;
        a.index = std::uint8_t(1 - side);
        a.peer.ip = net::toNetworkOrder(e.side[1 - side].ip);
        a.peer.port = e.side[1 - side].port;
        NatReply r;
        r.to = e.side[side];
        r.bytes.resize(online::NatAnswerSize);
        online::writeNatDatagram(r.bytes.data(), a);
        out.push_back(std::move(r));
    }
    return out;
}

bool NatServer::listen(std::uint32_t ip, std::uint16_t port, std::string* error) {
    if (socket_.open(port, ip)) return true;
    if (error) *error = "cannot bind the negotiation port";
    return false;
}

std::int64_t NatServer::now() const {
    if (clock) return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void NatServer::step(int timeoutMs) {
    if (!socket_.waitReadable(timeoutMs)) return;
    std::uint8_t buffer[64];
    // A bounded batch, so that stop() is seen under a flood.
    for (int i = 0; i < 256; ++i) {
        platform::SocketAddress from;
        const long got = socket_.receiveFrom(buffer, sizeof buffer, from);
        if (got <= 0) return;
        // A datagram cut off by the buffer is longer than any request: refused by its length.
        const std::size_t length = std::size_t(got) > sizeof buffer ? sizeof buffer + 1 : std::size_t(got);
        if (length > sizeof buffer) {
            ++negotiator_.malformed;
            continue;
        }
        for (const NatReply& r : negotiator_.handle(buffer, length, from, now()))
            socket_.sendTo(r.to, r.bytes.data(), r.bytes.size());
    }
}

void NatServer::run() {
    while (!stop_)
        step(100);
}

} // namespace service
