// The service's UDP endpoint: the NAT negotiation and the game list's reports on one socket.
//
// The negotiation pairs the two sides of one cookie and tells each the other's public address
// as the datagrams show it. Its pending cookies and its listening hosts live in the store, so
// that instances of the service on one PostgreSQL pair a negotiation whose sides asked
// different ones.
//
// Bounded: a datagram that is not one whole request of this version is dropped unanswered;
// the table holds at most maxCookies cookies, each for expiryMs from its first request; a
// side's address is the one its first request came from (a later one from elsewhere is
// ignored); each side gets at most answersPerSide answers, and all answers of one instance
// together at most answersPerSecond.
//
// A host behind a router listens: it tells the endpoint its listed game's id every so often
// from its game socket, which keeps its router open to the endpoint. A joiner's call (a
// request that names the game) has the endpoint offer the cookie to that host, at most
// offersPerHost times a minute; the host then asks as side 1. At most maxHosts games are
// known, each for hostExpiryMs from its last word, at the address its first one came from,
// or the one its last report came from (a report proves the game's secret).
#pragma once

#include "platform/net/udp_socket.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

class SqlDatabase;

class NatNegotiator {
public:
    // Without a store, one of its own in memory (for a single instance and the tests).
    explicit NatNegotiator(NatConfig config = {}, std::shared_ptr<SqlDatabase> store = nullptr);
    // One datagram from an address at a time in milliseconds (the wall clock's, which all
    // instances share): the answers to send. When both sides of its cookie are known, both
    // are answered (the other side may be waiting).
    std::vector<NatReply> handle(const std::uint8_t* data, std::size_t length,
                                 const platform::SocketAddress& from, std::int64_t nowMs);
    // A report proved this game's host at the address: offers go there.
    void reported(std::uint64_t gameId, const platform::SocketAddress& from, std::int64_t nowMs);
    std::size_t cookies() const;
    std::size_t hosts() const;
    // Dropped datagrams, for the tests and the log.
    std::uint64_t malformed = 0, tableFull = 0, limited = 0, storeFailed = 0;

private:
    struct Cookie {
        bool known[2] = {false, false};
        platform::SocketAddress side[2];
        int answered[2] = {0, 0};
    };
    bool exec(const std::string& sql, const std::vector<std::optional<std::string>>& params,
              std::vector<std::vector<std::optional<std::string>>>* rows = nullptr) const;
    bool readCookie(std::uint32_t cookie, Cookie& out, bool& found);
    std::size_t count(const char* table) const;
    void expire(std::int64_t nowMs);
    void listen(std::uint64_t gameId, const platform::SocketAddress& from, std::int64_t nowMs);
    void offer(std::uint64_t gameId, std::uint32_t cookie, std::int64_t nowMs, std::vector<NatReply>& out);
    bool takeToken(std::int64_t nowMs);
    NatConfig config_;
    std::shared_ptr<SqlDatabase> store_;
    std::int64_t lastSweep_ = 0;
    double tokens_ = 0.0;
    std::int64_t lastRefill_ = -1;
    mutable std::uint64_t failures_ = 0;
};

// The game list's reports (net/online/game_report.h): a heartbeat of a listed game is
// answered with a challenge bound to the game, the address it came from and the time; a
// response with that challenge and the game's MAC refreshes the game's expiry (and its keys
// when it carries them) and tells the negotiation where the host is. Anything else is
// dropped unanswered: an unknown or expired game, a forged MAC, a challenge of another
// address or older than two of its periods.
struct ReportConfig {
    std::int64_t gameSeconds = 60;      // as the service's: a refreshed game stays this long
    std::int64_t challengeSeconds = 30; // a challenge holds for this period and the next
    // Reports one instance reads a second, before it asks the store anything; the rest are
    // dropped.
    int datagramsPerSecond = 4000;
};

class GameReports {
public:
    GameReports(std::shared_ptr<SqlDatabase> store, ReportConfig config = {})
        : store_(std::move(store)), config_(config) {}
    std::vector<NatReply> handle(const std::uint8_t* data, std::size_t length,
                                 const platform::SocketAddress& from, std::int64_t nowMs,
                                 NatNegotiator* negotiator = nullptr);
    std::uint64_t malformed = 0, unknown = 0, forged = 0, limited = 0, accepted = 0, storeFailed = 0;

private:
    std::string secretOf(std::uint64_t gameId, std::int64_t nowSeconds);
    std::array<std::uint8_t, 16> challengeFor(const std::string& secret, std::uint64_t gameId,
                                              const platform::SocketAddress& from, std::int64_t period) const;
    std::shared_ptr<SqlDatabase> store_;
    ReportConfig config_;
    double tokens_ = 0.0;
    std::int64_t lastRefill_ = -1;
};

// The endpoint's socket: one thread runs it (run, or step from a test).
class NatServer {
public:
    // Without a store, one of its own in memory.
    explicit NatServer(NatConfig config = {}, std::shared_ptr<SqlDatabase> store = nullptr,
                       ReportConfig reports = {});
    // Binds (port 0: one the system picks); false with the reason.
    bool listen(std::uint32_t ip, std::uint16_t port, std::string* error);
    std::uint16_t port() const { return socket_.localPort(); }
    // Serves the datagrams waiting within the time-out.
    void step(int timeoutMs);
    void run();
    void stop() { stop_ = true; }
    NatNegotiator& negotiator() { return negotiator_; }
    GameReports& reports() { return reports_; }
    // Milliseconds of the wall clock; tests set their own.
    std::function<std::int64_t()> clock;

private:
    std::int64_t now() const;
    platform::UdpSocket socket_;
    std::shared_ptr<SqlDatabase> store_;
    NatNegotiator negotiator_;
    GameReports reports_;
    std::atomic<bool> stop_{false};
};

} // namespace service
