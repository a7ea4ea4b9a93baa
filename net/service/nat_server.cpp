#include "net/service/nat_server.h"

#include "net/online/game_report.h"
#include "net/online/nat_negotiation.h"
#include "net/online/wire.h"
#include "net/service/service.h"
#include "net/service/sql.h"
#include "net/session/network_address.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace service {

namespace {

std::string num(std::int64_t v) {
    return std::to_string(v);
}

std::int64_t integer(const SqlValue& v) {
    return v ? online::parseInt(*v, INT64_MIN, INT64_MAX).value_or(0) : 0;
}

std::shared_ptr<SqlDatabase> ownStore(std::shared_ptr<SqlDatabase> given) {
    if (given) return given;
    std::shared_ptr<SqlDatabase> db = openSqlite(":memory:", nullptr);
    if (db) migrateStore(*db, nullptr);
    return db;
}

double refill(double tokens, std::int64_t& lastRefill, double rate, std::int64_t nowMs) {
    if (lastRefill < 0)
        tokens = rate;
    else
        tokens =
            std::min(rate, tokens + rate * double(std::max<std::int64_t>(0, nowMs - lastRefill)) / 1000.0);
    lastRefill = nowMs;
    return tokens;
}

} // namespace

NatNegotiator::NatNegotiator(NatConfig config, std::shared_ptr<SqlDatabase> store)
    : config_(config), store_(ownStore(std::move(store))) {}

bool NatNegotiator::exec(const std::string& sql, const std::vector<SqlValue>& params,
                         std::vector<SqlRow>* rows) const {
    std::string error;
    if (store_ && store_->exec(sql, params, rows, &error)) return true;
    ++failures_;
    return false;
}

std::size_t NatNegotiator::count(const char* table) const {
    std::vector<SqlRow> rows;
    if (!exec(std::string("SELECT COUNT(*) FROM ") + table, {}, &rows) || rows.size() != 1 || rows[0].empty())
        return 0;
    return std::size_t(std::max<std::int64_t>(0, integer(rows[0][0])));
}

std::size_t NatNegotiator::cookies() const {
    return count("nat_cookies");
}

std::size_t NatNegotiator::hosts() const {
    return count("nat_hosts");
}

void NatNegotiator::expire(std::int64_t nowMs) {
    // At most once a second, so that a flood does not sweep the tables per datagram.
    if (nowMs - lastSweep_ < 1000) return;
    lastSweep_ = nowMs;
    exec("DELETE FROM nat_cookies WHERE created <= CAST(? AS BIGINT)", {num(nowMs - config_.expiryMs)});
    exec("DELETE FROM nat_hosts WHERE last_seen <= CAST(? AS BIGINT)", {num(nowMs - config_.hostExpiryMs)});
}

bool NatNegotiator::readCookie(std::uint32_t cookie, Cookie& out, bool& found) {
    std::vector<SqlRow> rows;
    if (!exec("SELECT ip0, port0, ip1, port1, answered0, answered1 FROM nat_cookies WHERE cookie = CAST(? AS "
              "BIGINT)",
              {num(cookie)}, &rows))
        return false;
    found = rows.size() == 1 && rows[0].size() == 6;
    out = Cookie{};
    if (!found) return true;
    const SqlRow& r = rows[0];
    for (int s = 0; s < 2; ++s) {
        out.known[s] = r[std::size_t(2 * s)] && r[std::size_t(2 * s + 1)];
        out.side[s] = {std::uint32_t(integer(r[std::size_t(2 * s)])),
                       std::uint16_t(integer(r[std::size_t(2 * s + 1)]))};
        out.answered[s] = int(integer(r[std::size_t(4 + s)]));
    }
    return true;
}

void NatNegotiator::listen(std::uint64_t gameId, const platform::SocketAddress& from, std::int64_t nowMs) {
    const std::string id = num(std::int64_t(gameId & 0x7FFFFFFFFFFFFFFFull));
    exec("DELETE FROM nat_hosts WHERE game_id = CAST(? AS BIGINT) AND last_seen <= CAST(? AS BIGINT)",
         {id, num(nowMs - config_.hostExpiryMs)});
    std::vector<SqlRow> rows;
    if (!exec("SELECT ip FROM nat_hosts WHERE game_id = CAST(? AS BIGINT)", {id}, &rows)) return;
    // A game the service gave a report secret is placed by its signed reports alone: an unsigned
    // listen naming it from anywhere would have its joiners' calls offered there.
    std::vector<SqlRow> signedGame;
    if (rows.empty() &&
        (!exec("SELECT 1 FROM game_reports WHERE game_id = CAST(? AS BIGINT)", {id}, &signedGame) ||
         !signedGame.empty()))
        return;
    if (rows.empty()) {
        if (count("nat_hosts") >= config_.maxHosts) {
            ++tableFull;
            return;
        }
        exec("INSERT INTO nat_hosts (game_id, ip, port, last_seen, window_start, offers) VALUES (CAST(? AS "
             "BIGINT), CAST(? AS BIGINT), CAST(? AS INTEGER), CAST(? AS BIGINT), CAST(? AS BIGINT), 0) ON "
             "CONFLICT (game_id) DO NOTHING",
             {id, num(from.ip), num(from.port), num(nowMs), num(nowMs)});
    }
    // Another address is not the host's.
    exec("UPDATE nat_hosts SET last_seen = CAST(? AS BIGINT) WHERE game_id = CAST(? AS BIGINT) AND ip = "
         "CAST(? "
         "AS BIGINT) AND port = CAST(? AS INTEGER)",
         {num(nowMs), id, num(from.ip), num(from.port)});
}

void NatNegotiator::reported(std::uint64_t gameId, const platform::SocketAddress& from, std::int64_t nowMs) {
    exec("INSERT INTO nat_hosts (game_id, ip, port, last_seen, window_start, offers) VALUES (CAST(? AS "
         "BIGINT), "
         "CAST(? AS BIGINT), CAST(? AS INTEGER), CAST(? AS BIGINT), CAST(? AS BIGINT), 0) ON CONFLICT "
         "(game_id) "
         "DO UPDATE SET ip = excluded.ip, port = excluded.port, last_seen = excluded.last_seen",
         {num(std::int64_t(gameId & 0x7FFFFFFFFFFFFFFFull)), num(from.ip), num(from.port), num(nowMs),
          num(nowMs)});
}

void NatNegotiator::offer(std::uint64_t gameId, std::uint32_t cookie, std::int64_t nowMs,
                          std::vector<NatReply>& out) {
    const std::string id = num(std::int64_t(gameId & 0x7FFFFFFFFFFFFFFFull));
    const std::string windowEnd = num(nowMs - 60000);
    std::vector<SqlRow> rows;
    if (!exec("SELECT window_start, offers FROM nat_hosts WHERE game_id = CAST(? AS BIGINT)", {id}, &rows) ||
        rows.size() != 1 || rows[0].size() != 2)
        return;
    const int offers = integer(rows[0][0]) <= nowMs - 60000 ? 0 : int(integer(rows[0][1]));
    if (offers >= config_.offersPerHost || !takeToken(nowMs)) {
        ++limited;
        return;
    }
    // One statement, so that instances sharing the store never offer more between them.
    if (!exec("UPDATE nat_hosts SET offers = CASE WHEN window_start <= CAST(? AS BIGINT) THEN 1 ELSE offers "
              "+ 1 "
              "END, window_start = CASE WHEN window_start <= CAST(? AS BIGINT) THEN CAST(? AS BIGINT) ELSE "
              "window_start END WHERE game_id = CAST(? AS BIGINT) AND (window_start <= CAST(? AS BIGINT) OR "
              "offers < CAST(? AS INTEGER)) RETURNING ip, port",
              {windowEnd, windowEnd, num(nowMs), id, windowEnd, num(config_.offersPerHost)}, &rows) ||
        rows.size() != 1 || rows[0].size() != 2) {
        ++limited;
        return;
    }
    NatReply r;
    r.to = {std::uint32_t(integer(rows[0][0])), std::uint16_t(integer(rows[0][1]))};
    r.bytes.resize(online::NatOfferSize);
    online::writeNatDatagram(r.bytes.data(), {online::NatKind::Offer, cookie, 0, {}, false, 0});
    out.push_back(std::move(r));
}

bool NatNegotiator::takeToken(std::int64_t nowMs) {
    tokens_ = refill(tokens_, lastRefill_, config_.answersPerSecond, nowMs);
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
    const std::uint64_t failedBefore = failures_;
    std::vector<NatReply> out = [&] {
        std::vector<NatReply> replies;
        expire(nowMs);
        if (d.kind == online::NatKind::Listen) {
            listen(d.gameId, from, nowMs);
            return replies;
        }
        const std::string cookie = num(d.cookie);
        exec("DELETE FROM nat_cookies WHERE cookie = CAST(? AS BIGINT) AND created <= CAST(? AS BIGINT)",
             {cookie, num(nowMs - config_.expiryMs)});
        Cookie c;
        bool found = false;
        if (!readCookie(d.cookie, c, found)) return replies;
        if (!found) {
            if (count("nat_cookies") >= config_.maxCookies) {
                // A full table is swept at once: its oldest may have expired within the second.
                lastSweep_ = nowMs - 1000;
                expire(nowMs);
                if (count("nat_cookies") >= config_.maxCookies) {
                    ++tableFull;
                    return replies;
                }
            }
            exec("INSERT INTO nat_cookies (cookie, created, answered0, answered1) VALUES (CAST(? AS BIGINT), "
                 "CAST(? AS BIGINT), 0, 0) ON CONFLICT (cookie) DO NOTHING",
                 {cookie, num(nowMs)});
        }
        const std::string side = d.index ? "1" : "0", other = d.index ? "0" : "1";
        if (!found || !c.known[d.index]) {
            // The first address for a side is its own; another instance may have taken it first.
            exec("UPDATE nat_cookies SET ip" + side + " = CAST(? AS BIGINT), port" + side +
                     " = CAST(? AS INTEGER) WHERE cookie = CAST(? AS BIGINT) AND port" + side + " IS NULL",
                 {num(from.ip), num(from.port), cookie});
            if (!readCookie(d.cookie, c, found) || !found) return replies;
        }
        if (!(c.side[d.index] == from)) return replies; // a second address for a known side: not its own
        // The host is offered the cookie until it has asked itself.
        if (d.kind == online::NatKind::Call && !c.known[1]) offer(d.gameId, d.cookie, nowMs, replies);
        const int o = 1 - int(d.index);
        if (!c.known[o]) return replies;
        // The sender, and the other side once: it asked before this side came and waits.
        for (const int s : {int(d.index), o}) {
            if (s == o && c.answered[s] > 0) continue;
            if (c.answered[s] >= config_.answersPerSide || !takeToken(nowMs)) {
                ++limited;
                continue;
            }
            const std::string col = "answered" + std::to_string(s);
            const std::string bound = s == o ? "1" : num(config_.answersPerSide);
            std::vector<SqlRow> rows;
            if (!exec("UPDATE nat_cookies SET " + col + " = " + col +
                          " + 1 WHERE cookie = CAST(? AS BIGINT) AND " + col +
                          " < CAST(? AS INTEGER) RETURNING " + col,
                      {cookie, bound}, &rows) ||
                rows.empty()) {
                ++limited;
                continue;
            }
            online::NatDatagram a;
            a.kind = online::NatKind::Answer;
            a.cookie = d.cookie;
            a.index = std::uint8_t(1 - s);
            a.peer.ip = net::toNetworkOrder(c.side[1 - s].ip);
            a.peer.port = c.side[1 - s].port;
            NatReply r;
            r.to = c.side[s];
            r.bytes.resize(online::NatAnswerSize);
            online::writeNatDatagram(r.bytes.data(), a);
            replies.push_back(std::move(r));
        }
        return replies;
    }();
    if (failures_ != failedBefore) ++storeFailed;
    return out;
}

std::string GameReports::secretOf(std::uint64_t gameId, std::int64_t nowSeconds) {
    if (!store_ || gameId > std::uint64_t(INT64_MAX)) return {};
    std::vector<SqlRow> rows;
    std::string error;
    if (!store_->exec(
            "SELECT r.secret FROM game_reports r JOIN games g ON g.id = r.game_id WHERE r.game_id = "
            "CAST(? AS BIGINT) AND g.expires >= CAST(? AS BIGINT)",
            {num(std::int64_t(gameId)), num(nowSeconds)}, &rows, &error)) {
        ++storeFailed;
        return {};
    }
    if (rows.size() != 1 || rows[0].size() != 1 || !rows[0][0] || !online::validReportSecret(*rows[0][0]))
        return {};
    return *rows[0][0];
}

std::array<std::uint8_t, 16> GameReports::challengeFor(const std::string& secret, std::uint64_t gameId,
                                                       const platform::SocketAddress& from,
                                                       std::int64_t period) const {
    // Bound to the game, the address and the period, so that any instance checks it without
    // keeping it, and a response cannot be replayed from elsewhere or much later.
    std::uint8_t in[32] = {'c', 'h', 'a', 'l', 'l', 'e', 'n', 'g', 'e'};
    for (int i = 0; i < 8; ++i) {
        in[10 + i] = std::uint8_t(gameId >> (8 * i));
        in[18 + i] = std::uint8_t(std::uint64_t(period) >> (8 * i));
    }
    for (int i = 0; i < 4; ++i)
        in[26 + i] = std::uint8_t(from.ip >> (8 * i));
    in[30] = std::uint8_t(from.port);
    in[31] = std::uint8_t(from.port >> 8);
    std::uint8_t mac[32] = {};
    unsigned int n = 0;
    HMAC(EVP_sha256(), secret.data(), int(secret.size()), in, sizeof in, mac, &n);
    std::array<std::uint8_t, 16> out{};
    std::memcpy(out.data(), mac, out.size());
    return out;
}

std::vector<NatReply> GameReports::handle(const std::uint8_t* data, std::size_t length,
                                          const platform::SocketAddress& from, std::int64_t nowMs,
                                          NatNegotiator* negotiator) {
    online::ReportDatagram d;
    if (!online::readReport(data, length, d) || d.kind == online::ReportKind::Challenge || from.ip == 0 ||
        from.port == 0) {
        ++malformed;
        return {};
    }
    tokens_ = refill(tokens_, lastRefill_, config_.datagramsPerSecond, nowMs);
    if (tokens_ < 1.0) {
        ++limited;
        return {};
    }
    tokens_ -= 1.0;
    const std::int64_t nowSeconds = nowMs / 1000;
    const std::int64_t period = nowSeconds / std::max<std::int64_t>(1, config_.challengeSeconds);
    const std::string secret = secretOf(d.gameId, nowSeconds);
    if (secret.empty()) {
        ++unknown;
        return {};
    }
    if (d.kind == online::ReportKind::Heartbeat) {
        online::ReportDatagram c;
        c.kind = online::ReportKind::Challenge;
        c.gameId = d.gameId;
        c.challenge = challengeFor(secret, d.gameId, from, period);
        return {NatReply{from, online::writeReport(c)}};
    }
    // Both periods are compared, whichever matches, so that the time taken tells nothing.
    const auto now = challengeFor(secret, d.gameId, from, period);
    const auto before = challengeFor(secret, d.gameId, from, period - 1);
    const bool fresh = online::sameBytes(now.data(), d.challenge.data(), now.size());
    const bool recent = online::sameBytes(before.data(), d.challenge.data(), before.size());
    const auto mac = online::reportMac(secret, data, length);
    const bool signedRight = online::sameBytes(mac.data(), d.mac.data(), mac.size());
    if (!(fresh || recent) || !signedRight) {
        ++forged;
        return {};
    }
    online::Message keys;
    if (!d.keys.empty()) {
        online::Message body;
        if (!online::decodeBody(d.keys.data(), d.keys.size(), body) || !body.rows.empty() ||
            !hostKeys(body.fields, keys) || keys.fields.size() != body.fields.size()) {
            ++malformed;
            return {};
        }
    }
    std::string error;
    const std::string id = num(std::int64_t(d.gameId)), expires = num(nowSeconds + config_.gameSeconds);
    const bool stored =
        d.keys.empty()
            ? store_->exec("UPDATE games SET expires = CAST(? AS BIGINT) WHERE id = CAST(? AS BIGINT)",
                           {expires, id}, nullptr, &error)
            : store_->exec(
                  "UPDATE games SET expires = CAST(? AS BIGINT), keys = ? WHERE id = CAST(? AS BIGINT)",
                  {expires, gameKeysText(keys), id}, nullptr, &error);
    if (!stored) {
        ++storeFailed;
        return {};
    }
    if (negotiator) negotiator->reported(d.gameId, from, nowMs);
    ++accepted;
    return {};
}

NatServer::NatServer(NatConfig config, std::shared_ptr<SqlDatabase> store, ReportConfig reports)
    : store_(ownStore(std::move(store))), negotiator_(config, store_), reports_(store_, reports) {}

bool NatServer::listen(std::uint32_t ip, std::uint16_t port, std::string* error) {
    if (socket_.open(port, ip)) return true;
    if (error) *error = "cannot bind the negotiation port";
    return false;
}

std::int64_t NatServer::now() const {
    if (clock) return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void NatServer::step(int timeoutMs) {
    if (!socket_.waitReadable(timeoutMs)) return;
    std::uint8_t buffer[online::MaxReportBytes + 1];
    // A bounded batch, so that stop() is seen under a flood.
    for (int i = 0; i < 256; ++i) {
        platform::SocketAddress from;
        const long got = socket_.receiveFrom(buffer, sizeof buffer, from);
        if (got <= 0) return;
        // A datagram cut off by the buffer is longer than any of either kind: refused by its length.
        const std::size_t length = std::min(std::size_t(got), sizeof buffer);
        const std::vector<NatReply> replies = buffer[0] == online::ReportMagic
                                                  ? reports_.handle(buffer, length, from, now(), &negotiator_)
                                                  : negotiator_.handle(buffer, length, from, now());
        for (const NatReply& r : replies)
            socket_.sendTo(r.to, r.bytes.data(), r.bytes.size());
    }
}

void NatServer::run() {
    while (!stop_)
        step(100);
}

} // namespace service
