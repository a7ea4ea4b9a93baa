// The service's NAT-negotiation endpoint: pairs the two sides of one cookie and tells each
// the other's public address as the datagrams show it. Its table lives in this process only
// (a negotiation takes seconds): several instances of the service share their store, but each
// game's two sides must ask the same negotiation address.
//
// Bounded: a datagram that is not one whole request of this version is dropped unanswered;
// the table holds at most maxCookies cookies, each for expiryMs from its first request; a
// side's address is the one its first request came from (a later one from elsewhere is
// ignored); each side gets at most answersPerSide answers, and all answers together at most
// answersPerSecond.
//
// A host behind a router listens: it tells the endpoint its listed game's id every so often
// from its game socket, which keeps its router open to the endpoint. A joiner's call (a
// request that names the game) has the endpoint offer the cookie to that host, at most
// offersPerHost times a minute; the host then asks as side 1. At most maxHosts games are
// known, each for hostExpiryMs from its last word, at the address its first one came from.
#pragma once

#include "platform/net/udp_socket.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace service {

struct NatConfig {
    std::size_t maxCookies = 4096;
    std::int64_t expiryMs = 30000;
    int answersPerSide = 16;
    int answersPerSecond = 2000;
    std::size_t maxHosts = 4096;
    std::int64_t hostExpiryMs = 60000;
    int offersPerHost = 60;
};

struct NatReply {
    platform::SocketAddress to;
    std::vector<std::uint8_t> bytes;
};

class NatNegotiator {
public:
    explicit NatNegotiator(NatConfig config = {}) : config_(config) {}
    // One datagram from an address at a time in milliseconds: the answers to send. When both
    // sides of its cookie are known, both are answered (the other side may be waiting).
    std::vector<NatReply> handle(const std::uint8_t* data, std::size_t length,
                                 const platform::SocketAddress& from, std::int64_t nowMs);
    std::size_t cookies() const { return table_.size(); }
    std::size_t hosts() const { return hosts_.size(); }
    // Dropped datagrams, for the tests and the log.
    std::uint64_t malformed = 0, tableFull = 0, limited = 0;

private:
    struct Entry {
        std::int64_t created = 0;
        bool seen[2] = {false, false};
        platform::SocketAddress side[2];
        int answered[2] = {0, 0};
    };
    struct Host {
        platform::SocketAddress address;
        std::int64_t lastSeen = 0, windowStart = 0;
        int offers = 0;
    };
    void expire(std::int64_t nowMs);
    void listen(std::uint64_t gameId, const platform::SocketAddress& from, std::int64_t nowMs);
    void offer(std::uint64_t gameId, std::uint32_t cookie, std::int64_t nowMs, std::vector<NatReply>& out);
    std::unordered_map<std::uint64_t, Host> hosts_;
    bool takeToken(std::int64_t nowMs);
    NatConfig config_;
    std::unordered_map<std::uint32_t, Entry> table_;
    std::int64_t lastSweep_ = 0;
    double tokens_ = 0.0;
    std::int64_t lastRefill_ = -1;
};

// The endpoint's socket: one thread runs it (run, or step from a test).
class NatServer {
public:
    explicit NatServer(NatConfig config = {}) : negotiator_(config) {}
    // Binds (port 0: one the system picks); false with the reason.
    bool listen(std::uint32_t ip, std::uint16_t port, std::string* error);
    std::uint16_t port() const { return socket_.localPort(); }
    // Serves the datagrams waiting within the time-out.
    void step(int timeoutMs);
    void run();
    void stop() { stop_ = true; }
    NatNegotiator& negotiator() { return negotiator_; }
    // Milliseconds, steady; tests set their own.
    std::function<std::int64_t()> clock;

private:
    std::int64_t now() const;
    platform::UdpSocket socket_;
    NatNegotiator negotiator_;
    std::atomic<bool> stop_{false};
};

} // namespace service
