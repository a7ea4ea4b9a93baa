#include "net/service/service.h"

#include "net/online/game_filter.h"
#include "net/online/online_service.h"
#include "platform/net/udp_socket.h"

#include <chrono>

namespace service {

using online::Message;
using online::Op;
using online::Status;

namespace {

std::int64_t wallSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Message answer(Status s) {
    Message m;
    m.code = static_cast<std::uint16_t>(s);
    return m;
}

std::string num(std::int64_t v) {
    return std::to_string(v);
}

bool validTrack(const std::string& t) {
    if (t.empty() || t.size() > 32) return false;
    for (char c : t)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-'))
            return false;
    return true;
}

bool validPath(const std::string& p) {
    if (p.empty() || p.size() > MaxPathBytes || p.find("..") != std::string::npos || p[0] == '/')
        return false;
    for (char c : p)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.' || c == '/'))
            return false;
    return true;
}

bool printable(const std::string& t) {
    for (char c : t)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
    return true;
}

std::string toHex(const std::vector<std::uint8_t>& b) {
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (std::uint8_t v : b) {
        s.push_back(d[v >> 4]);
        s.push_back(d[v & 15]);
    }
    return s;
}

bool fromHex(const std::string& s, std::vector<std::uint8_t>& out) {
    if (s.size() % 2) return false;
    out.clear();
    auto v = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
    };
    for (std::size_t i = 0; i < s.size(); i += 2) {
        const int a = v(s[i]), b = v(s[i + 1]);
        if (a < 0 || b < 0) return false;
        out.push_back(static_cast<std::uint8_t>(a * 16 + b));
    }
    return true;
}

const char* const SqliteSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, pass TEXT NOT "
    "NULL, "
    "created BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS games (id INTEGER PRIMARY KEY, account_id BIGINT NOT NULL, public_ip TEXT "
    "NOT NULL, "
    "private_ip TEXT NOT NULL, port INTEGER NOT NULL, keys TEXT NOT NULL, expires BIGINT NOT NULL)",
};
const char* const PostgresSchema[] = {
    "CREATE TABLE IF NOT EXISTS accounts (id BIGSERIAL PRIMARY KEY, name TEXT NOT NULL UNIQUE, pass TEXT NOT "
    "NULL, "
    "created BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS games (id BIGSERIAL PRIMARY KEY, account_id BIGINT NOT NULL, public_ip TEXT "
    "NOT NULL, "
    "private_ip TEXT NOT NULL, port INTEGER NOT NULL, keys TEXT NOT NULL, expires BIGINT NOT NULL)",
};
const char* const SharedSchema[] = {
    "CREATE TABLE IF NOT EXISTS sessions (token_hash TEXT PRIMARY KEY, account_id BIGINT NOT NULL, expires "
    "BIGINT "
    "NOT NULL)",
    "CREATE TABLE IF NOT EXISTS login_failures (name TEXT PRIMARY KEY, since BIGINT NOT NULL, count INTEGER "
    "NOT NULL)",
    "CREATE TABLE IF NOT EXISTS account_creations (ip BIGINT PRIMARY KEY, since BIGINT NOT NULL, count "
    "INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS races (account_id BIGINT NOT NULL, report_id BIGINT NOT NULL, track TEXT NOT "
    "NULL, "
    "time_ms BIGINT NOT NULL, position INTEGER NOT NULL, holeshot INTEGER NOT NULL, reported BIGINT NOT "
    "NULL, "
    "PRIMARY KEY (account_id, report_id))",
    "CREATE INDEX IF NOT EXISTS races_track ON races (track, time_ms)",
    "CREATE TABLE IF NOT EXISTS presence (account_id BIGINT PRIMARY KEY, status INTEGER NOT NULL, text TEXT "
    "NOT NULL, "
    "updated BIGINT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS friends (account_id BIGINT NOT NULL, friend_id BIGINT NOT NULL, "
    "PRIMARY KEY (account_id, friend_id))",
    "CREATE TABLE IF NOT EXISTS invitations (account_id BIGINT NOT NULL, friend_id BIGINT NOT NULL, "
    "text TEXT NOT NULL, created BIGINT NOT NULL, PRIMARY KEY (account_id, friend_id))",
    "CREATE TABLE IF NOT EXISTS files (path TEXT PRIMARY KEY, body TEXT NOT NULL, account_id BIGINT NOT "
    "NULL, "
    "updated BIGINT NOT NULL)",
    // A hosted game's report secret, for its heartbeats over UDP.
    "CREATE TABLE IF NOT EXISTS game_reports (game_id BIGINT PRIMARY KEY, secret TEXT NOT NULL)",
    // The NAT negotiation's pending cookies and the hosts that wait for offers, shared by the
    // instances on one store (times in milliseconds).
    "CREATE TABLE IF NOT EXISTS nat_cookies (cookie BIGINT PRIMARY KEY, created BIGINT NOT NULL, ip0 BIGINT, "
    "port0 INTEGER, ip1 BIGINT, port1 INTEGER, answered0 INTEGER NOT NULL, answered1 INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS nat_cookies_created ON nat_cookies (created)",
    "CREATE TABLE IF NOT EXISTS nat_hosts (game_id BIGINT PRIMARY KEY, ip BIGINT NOT NULL, port INTEGER NOT "
    "NULL, last_seen BIGINT NOT NULL, window_start BIGINT NOT NULL, offers INTEGER NOT NULL)",
};

} // namespace

bool hostKeys(const online::Fields& fields, Message& keys) {
    keys = Message{};
    for (const auto& [k, v] : fields) {
        if (k.rfind("k_", 0) != 0) continue;
        if (k.size() < 3 || v.size() > MaxHostValueBytes || !printable(v) ||
            keys.fields.size() == MaxHostKeys)
            return false;
        keys.fields.emplace_back(k, v);
    }
    return true;
}

std::string gameKeysText(const Message& keys) {
    return toHex(online::encodeBody(keys));
}

Service::Service(std::unique_ptr<SqlDatabase> db, ServiceConfig config, Clock clock)
    : db_(std::move(db)), config_(config), clock_(clock ? std::move(clock) : Clock(wallSeconds)) {}

bool migrateStore(SqlDatabase& db, std::string* error) {
    const bool pg = db.dialect() == SqlDatabase::Postgres;
    for (const char* s : pg ? PostgresSchema : SqliteSchema)
        if (!db.exec(s, {}, nullptr, error)) return false;
    for (const char* s : SharedSchema)
        if (!db.exec(s, {}, nullptr, error)) return false;
    return true;
}

bool Service::migrate(std::string* error) {
    return migrateStore(*db_, error);
}

bool Service::exec(const std::string& sql, const std::vector<SqlValue>& params, std::vector<SqlRow>* rows) {
    std::string error;
    if (db_->exec(sql, params, rows, &error)) return true;
    storeFailed_ = true;
    return false;
}

std::int64_t Service::account(const Message& r) {
    const std::string token = r.get("token");
    if (token.size() != 64) return 0;
    std::vector<SqlRow> rows;
    if (!exec("SELECT account_id FROM sessions WHERE token_hash = ? AND expires > CAST(? AS BIGINT)",
              {sha256Hex(token), num(clock_())}, &rows) ||
        rows.size() != 1 || !rows[0][0])
        return 0;
    return online::parseInt(*rows[0][0], 1, INT64_MAX).value_or(0);
}

Status Service::accountNamed(const Message& r, std::string* id) {
    const std::string name = r.get("name");
    if (!online::validAccountName(name)) return Status::BadRequest;
    std::vector<SqlRow> rows;
    if (!exec("SELECT id FROM accounts WHERE name = ?", {name}, &rows)) return Status::ServerError;
    if (rows.size() != 1 || !rows[0][0]) return Status::NotFound;
    *id = *rows[0][0];
    return Status::Ok;
}

Message Service::handle(const Message& request, std::uint32_t peerIp) {
    storeFailed_ = false;
    Message a = handleOp(request, peerIp);
    // A store that failed half-way answers as a failure, never as a success.
    if (storeFailed_) return answer(Status::ServerError);
    return a;
}

Message Service::handleOp(const Message& r, std::uint32_t peerIp) {
    const std::int64_t now = clock_();
    switch (static_cast<Op>(r.code)) {
    case Op::Availability:
        return answer(Status::Ok);

    case Op::CreateAccount: {
        const std::string name = r.get("name"), password = r.get("password");
        if (!online::validAccountName(name) || password.size() < online::MinPasswordBytes ||
            password.size() > online::MaxPasswordBytes)
            return answer(Status::BadRequest);
        std::vector<SqlRow> rows;
        if (!exec("SELECT id FROM accounts WHERE name = ?", {name}, &rows))
            return answer(Status::ServerError);
        if (!rows.empty()) return answer(Status::Exists);
        // Counted before the slow hash, in one statement, so that instances sharing the store
        // never let more through between them.
        const std::string windowStart = num(now - config_.accountWindowSeconds);
        if (!exec("INSERT INTO account_creations (ip, since, count) VALUES (CAST(? AS BIGINT), "
                  "CAST(? AS BIGINT), 1) ON CONFLICT (ip) DO UPDATE SET "
                  "count = CASE WHEN account_creations.since <= CAST(? AS BIGINT) THEN 1 ELSE "
                  "account_creations.count + 1 END, "
                  "since = CASE WHEN account_creations.since <= CAST(? AS BIGINT) THEN CAST(? AS BIGINT) "
                  "ELSE account_creations.since END RETURNING count",
                  {num(peerIp), num(now), windowStart, windowStart, num(now)}, &rows) ||
            rows.size() != 1 || !rows[0][0])
            return answer(Status::ServerError);
        if (online::parseInt(*rows[0][0], 0, INT32_MAX).value_or(INT32_MAX) > config_.accountsPerAddress)
            return answer(Status::RateLimited);
        const std::string hash = hashPassword(password, config_.cost);
        if (hash.empty()) return answer(Status::ServerError);
        if (!exec("INSERT INTO accounts (name, pass, created) VALUES (?, ?, CAST(? AS BIGINT)) "
                  "ON CONFLICT (name) DO NOTHING RETURNING id",
                  {name, hash, num(now)}, &rows))
            return answer(Status::ServerError);
        return answer(rows.empty() ? Status::Exists : Status::Ok);
    }

    case Op::SignIn: {
        std::int64_t id = 0;
        std::string name;
        if (r.find("password")) {
            name = r.get("name");
            const std::string password = r.get("password");
            if (!online::validAccountName(name) || password.size() > online::MaxPasswordBytes)
                return answer(Status::BadRequest);
            std::vector<SqlRow> rows;
            if (!exec("SELECT since, count FROM login_failures WHERE name = ?", {name}, &rows))
                return answer(Status::ServerError);
            if (!rows.empty() && rows[0][0] && rows[0][1]) {
                const auto since = online::parseInt(*rows[0][0], INT64_MIN, INT64_MAX).value_or(0);
                const auto count = online::parseInt(*rows[0][1], 0, INT32_MAX).value_or(0);
                if (now - since < config_.signInWindowSeconds && count >= config_.signInFailures)
                    return answer(Status::RateLimited);
            }
            if (!exec("SELECT id, pass FROM accounts WHERE name = ?", {name}, &rows))
                return answer(Status::ServerError);
            if (rows.size() != 1 || !rows[0][0] || !rows[0][1] || !verifyPassword(password, *rows[0][1])) {
                const std::string windowStart = num(now - config_.signInWindowSeconds);
                exec("INSERT INTO login_failures (name, since, count) VALUES (?, CAST(? AS BIGINT), 1) "
                     "ON CONFLICT (name) DO UPDATE SET "
                     "count = CASE WHEN login_failures.since <= CAST(? AS BIGINT) THEN 1 ELSE "
                     "login_failures.count + 1 END, "
                     "since = CASE WHEN login_failures.since <= CAST(? AS BIGINT) THEN CAST(? AS BIGINT) "
                     "ELSE login_failures.since END",
                     {name, num(now), windowStart, windowStart, num(now)});
                return answer(Status::Unauthorized);
            }
            id = online::parseInt(*rows[0][0], 1, INT64_MAX).value_or(0);
            exec("DELETE FROM login_failures WHERE name = ?", {name});
        } else {
            id = account(r);
            if (!id) return answer(Status::Unauthorized);
            std::vector<SqlRow> rows;
            if (!exec("SELECT name FROM accounts WHERE id = CAST(? AS BIGINT)", {num(id)}, &rows) ||
                rows.size() != 1 || !rows[0][0])
                return answer(Status::Unauthorized);
            name = *rows[0][0];
            // A resumed session is replaced by a new one.
            exec("DELETE FROM sessions WHERE token_hash = ?", {sha256Hex(r.get("token"))});
        }
        if (!id) return answer(Status::ServerError);
        const std::string token = randomToken();
        if (token.empty()) return answer(Status::ServerError);
        exec("DELETE FROM sessions WHERE expires <= CAST(? AS BIGINT)", {num(now)});
        if (!exec("INSERT INTO sessions (token_hash, account_id, expires) VALUES (?, CAST(? AS BIGINT), "
                  "CAST(? AS BIGINT))",
                  {sha256Hex(token), num(id), num(now + config_.sessionSeconds)}))
            return answer(Status::ServerError);
        exec("INSERT INTO presence (account_id, status, text, updated) VALUES (CAST(? AS BIGINT), 1, '', "
             "CAST(? AS BIGINT)) "
             "ON CONFLICT (account_id) DO UPDATE SET status = 1, text = '', updated = excluded.updated",
             {num(id), num(now)});
        Message a = answer(Status::Ok);
        a.set("profile", num(id));
        a.set("name", name);
        a.set("token", token);
        a.set("address", platform::formatIPv4(peerIp));
        return a;
    }

    default:
        break;
    }

    // Everything below needs a session.
    const std::int64_t me = account(r);
    if (storeFailed_) return answer(Status::ServerError);
    if (!me) return answer(Status::Unauthorized);
    const std::string meText = num(me);

    switch (static_cast<Op>(r.code)) {
    case Op::SignOut:
        exec("DELETE FROM sessions WHERE token_hash = ?", {sha256Hex(r.get("token"))});
        exec("DELETE FROM games WHERE account_id = CAST(? AS BIGINT)", {meText});
        exec("DELETE FROM game_reports WHERE game_id NOT IN (SELECT id FROM games)", {});
        exec("UPDATE presence SET status = 0, text = '' WHERE account_id = CAST(? AS BIGINT)", {meText});
        return answer(Status::Ok);

    case Op::HostGame: {
        const auto port = online::parseInt(r.get("port"), 1, 65535);
        const std::string priv = r.get("private");
        if (!port || (!priv.empty() && platform::parseIPv4(priv.c_str()) == 0))
            return answer(Status::BadRequest);
        Message keys;
        if (!hostKeys(r.fields, keys)) return answer(Status::BadRequest);
        const std::string keyText = gameKeysText(keys);
        const std::string expires = num(now + config_.gameSeconds);
        const std::string pub = platform::formatIPv4(peerIp);
        exec("DELETE FROM games WHERE expires < CAST(? AS BIGINT)", {num(now)});
        exec("DELETE FROM game_reports WHERE game_id NOT IN (SELECT id FROM games)", {});
        std::vector<SqlRow> rows;
        if (const std::string* game = r.find("game")) {
            const auto id = online::parseInt(*game, 1, INT64_MAX);
            if (!id) return answer(Status::BadRequest);
            if (!exec("UPDATE games SET public_ip = ?, private_ip = ?, port = CAST(? AS INTEGER), keys = ?, "
                      "expires = CAST(? AS BIGINT) WHERE id = CAST(? AS BIGINT) AND account_id = CAST(? AS "
                      "BIGINT) "
                      "RETURNING id",
                      {pub, priv, num(*port), keyText, expires, num(*id), meText}, &rows))
                return answer(Status::ServerError);
            if (rows.empty()) return answer(Status::NotFound);
        } else {
            // One hosted game an account: a new one replaces the old.
            exec("DELETE FROM games WHERE account_id = CAST(? AS BIGINT)", {meText});
            if (!exec("INSERT INTO games (account_id, public_ip, private_ip, port, keys, expires) VALUES "
                      "(CAST(? AS BIGINT), ?, ?, CAST(? AS INTEGER), ?, CAST(? AS BIGINT)) RETURNING id",
                      {meText, pub, priv, num(*port), keyText, expires}, &rows) ||
                rows.size() != 1 || !rows[0][0])
                return answer(Status::ServerError);
        }
        const std::string id = *rows[0][0];
        // The game's report secret: drawn once, told to its host with every answer. A new game
        // may have the id of one gone before it (SQLite reuses them): nothing of that one stays.
        if (!r.find("game")) {
            exec("DELETE FROM game_reports WHERE game_id = CAST(? AS BIGINT)", {id});
            exec("DELETE FROM nat_hosts WHERE game_id = CAST(? AS BIGINT)", {id});
        }
        std::string secret = randomToken();
        if (secret.empty()) return answer(Status::ServerError);
        exec("INSERT INTO game_reports (game_id, secret) VALUES (CAST(? AS BIGINT), ?) ON CONFLICT (game_id) "
             "DO NOTHING",
             {id, secret});
        if (!exec("SELECT secret FROM game_reports WHERE game_id = CAST(? AS BIGINT)", {id}, &rows) ||
            rows.size() != 1 || !rows[0][0])
            return answer(Status::ServerError);
        Message a = answer(Status::Ok);
        a.set("game", id);
        a.set("report", *rows[0][0]);
        return a;
    }

    case Op::StopHosting: {
        const auto id = online::parseInt(r.get("game"), 1, INT64_MAX);
        if (!id) return answer(Status::BadRequest);
        std::vector<SqlRow> rows;
        exec("DELETE FROM games WHERE id = CAST(? AS BIGINT) AND account_id = CAST(? AS BIGINT) RETURNING id",
             {num(*id), meText}, &rows);
        if (!rows.empty()) exec("DELETE FROM game_reports WHERE game_id = CAST(? AS BIGINT)", {num(*id)});
        return answer(rows.empty() ? Status::NotFound : Status::Ok);
    }

    case Op::SearchGames: {
        online::GameFilter filter;
        if (!online::parseFilter(r.get("filter"), filter)) return answer(Status::BadRequest);
        std::vector<SqlRow> rows;
        if (!exec("SELECT g.id, a.name, g.public_ip, g.private_ip, g.port, g.keys FROM games g JOIN accounts "
                  "a ON "
                  "a.id = g.account_id WHERE g.expires >= CAST(? AS BIGINT) ORDER BY g.id LIMIT 2000",
                  {num(now)}, &rows))
            return answer(Status::ServerError);
        Message a = answer(Status::Ok);
        for (const SqlRow& row : rows) {
            if (a.rows.size() == MaxSearchRows) break;
            if (row.size() != 6 || !row[0] || !row[1] || !row[2] || !row[3] || !row[4] || !row[5]) continue;
            std::vector<std::uint8_t> bytes;
            Message keys;
            if (!fromHex(*row[5], bytes) || !online::decodeBody(bytes.data(), bytes.size(), keys)) continue;
            online::Fields plain;
            for (const auto& [k, v] : keys.fields)
                plain.emplace_back(k.substr(2), v);
            if (!filter.matches(plain)) continue;
            online::Fields out{{"game", *row[0]},
                               {"host", *row[1]},
                               {"public", *row[2]},
                               {"private", *row[3]},
                               {"port", *row[4]}};
            for (auto& f : keys.fields)
                out.push_back(std::move(f));
            a.rows.push_back(std::move(out));
        }
        return a;
    }

    case Op::ReportRace: {
        const auto report = online::parseInt(r.get("report"), 0, INT64_MAX);
        const auto time = online::parseInt(r.get("time"), 1, 24LL * 3600 * 1000);
        const auto position = online::parseInt(r.get("position"), 1, 6);
        const auto hole = online::parseInt(r.get("holeshot"), 0, 1);
        const std::string track = r.get("track");
        if (!report || !time || !position || !hole || !validTrack(track)) return answer(Status::BadRequest);
        // A report sent again (an answer lost on the way) is taken once.
        if (!exec("INSERT INTO races (account_id, report_id, track, time_ms, position, holeshot, reported) "
                  "VALUES "
                  "(CAST(? AS BIGINT), CAST(? AS BIGINT), ?, CAST(? AS BIGINT), CAST(? AS INTEGER), "
                  "CAST(? AS INTEGER), CAST(? AS BIGINT)) ON CONFLICT (account_id, report_id) DO NOTHING",
                  {meText, num(*report), track, num(*time), num(*position), num(*hole), num(now)}))
            return answer(Status::ServerError);
        return answer(Status::Ok);
    }

    case Op::Leaderboard: {
        const std::string track = r.get("track");
        const auto count = online::parseInt(r.get("count"), 1, online::MaxLeaderboardRows);
        if (!validTrack(track) || !count) return answer(Status::BadRequest);
        std::vector<SqlRow> rows;
        if (!exec("SELECT a.name, MIN(r.time_ms) AS best FROM races r JOIN accounts a ON a.id = r.account_id "
                  "WHERE r.track = ? GROUP BY a.name ORDER BY best, a.name LIMIT CAST(? AS INTEGER)",
                  {track, num(*count)}, &rows))
            return answer(Status::ServerError);
        Message a = answer(Status::Ok);
        std::string lastBest;
        int rank = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!rows[i][0] || !rows[i][1]) continue;
            // Equal times share a rank.
            if (*rows[i][1] != lastBest) rank = static_cast<int>(i) + 1;
            lastBest = *rows[i][1];
            a.rows.push_back({{"rank", num(rank)}, {"name", *rows[i][0]}, {"best", *rows[i][1]}});
        }
        return a;
    }

    case Op::PlayerStats: {
        const std::string name = r.get("name");
        if (!online::validAccountName(name)) return answer(Status::BadRequest);
        std::vector<SqlRow> rows;
        if (!exec("SELECT COUNT(r.report_id), COALESCE(SUM(CASE WHEN r.position = 1 THEN 1 ELSE 0 END), 0), "
                  "COALESCE(SUM(r.holeshot), 0) FROM accounts a LEFT JOIN races r ON r.account_id = a.id "
                  "WHERE a.name = ? GROUP BY a.id",
                  {name}, &rows))
            return answer(Status::ServerError);
        if (rows.size() != 1 || !rows[0][0] || !rows[0][1] || !rows[0][2]) return answer(Status::NotFound);
        Message a = answer(Status::Ok);
        a.set("races", *rows[0][0]);
        a.set("wins", *rows[0][1]);
        a.set("holeshots", *rows[0][2]);
        return a;
    }

    case Op::SetPresence: {
        const auto status = online::parseInt(r.get("status"), 0, 255);
        const std::string text = r.get("text");
        if (!status || text.size() > MaxPresenceTextBytes || !printable(text))
            return answer(Status::BadRequest);
        exec("INSERT INTO presence (account_id, status, text, updated) VALUES (CAST(? AS BIGINT), CAST(? AS "
             "INTEGER), "
             "?, CAST(? AS BIGINT)) ON CONFLICT (account_id) DO UPDATE SET status = excluded.status, "
             "text = excluded.text, updated = excluded.updated",
             {meText, num(*status), text, num(now)});
        return answer(Status::Ok);
    }

    case Op::Friends: {
        std::vector<SqlRow> rows;
        if (!exec("SELECT a.name, CASE WHEN p.updated >= CAST(? AS BIGINT) THEN p.status ELSE 0 END, "
                  "CASE WHEN p.updated >= CAST(? AS BIGINT) THEN p.text ELSE '' END FROM friends f "
                  "JOIN accounts a ON a.id = f.friend_id LEFT JOIN presence p ON p.account_id = f.friend_id "
                  "WHERE f.account_id = CAST(? AS BIGINT) ORDER BY a.name LIMIT 200",
                  {num(now - config_.presenceSeconds), num(now - config_.presenceSeconds), meText}, &rows))
            return answer(Status::ServerError);
        Message a = answer(Status::Ok);
        for (const SqlRow& row : rows)
            if (row[0])
                a.rows.push_back(
                    {{"name", *row[0]}, {"status", row[1] ? *row[1] : "0"}, {"text", row[2] ? *row[2] : ""}});
        return a;
    }

    case Op::AddFriend:
    case Op::RemoveFriend: {
        std::string friendId;
        if (const Status s = accountNamed(r, &friendId); s != Status::Ok) return answer(s);
        if (friendId == meText) return answer(Status::BadRequest);
        if (static_cast<Op>(r.code) == Op::AddFriend)
            exec("INSERT INTO friends (account_id, friend_id) VALUES (CAST(? AS BIGINT), CAST(? AS BIGINT)) "
                 "ON CONFLICT (account_id, friend_id) DO NOTHING",
                 {meText, friendId});
        else
            exec("DELETE FROM friends WHERE account_id = CAST(? AS BIGINT) AND friend_id = CAST(? AS BIGINT)",
                 {meText, friendId});
        return answer(Status::Ok);
    }

    case Op::Invite: {
        // Only a friend is invited, to the game the text locates (as the presence gives it).
        const std::string name = r.get("name"), text = r.get("text");
        if (!online::validAccountName(name) || text.empty() || text.size() > MaxPresenceTextBytes ||
            !printable(text))
            return answer(Status::BadRequest);
        std::vector<SqlRow> rows;
        if (!exec("SELECT f.friend_id FROM friends f JOIN accounts a ON a.id = f.friend_id "
                  "WHERE f.account_id = CAST(? AS BIGINT) AND a.name = ?",
                  {meText, name}, &rows))
            return answer(Status::ServerError);
        if (rows.size() != 1 || !rows[0][0]) return answer(Status::NotFound);
        if (!exec(
                "INSERT INTO invitations (account_id, friend_id, text, created) VALUES (CAST(? AS BIGINT), "
                "CAST(? AS BIGINT), ?, CAST(? AS BIGINT)) ON CONFLICT (account_id, friend_id) DO UPDATE SET "
                "text = excluded.text, created = excluded.created",
                {meText, *rows[0][0], text, num(now)}))
            return answer(Status::ServerError);
        return answer(Status::Ok);
    }

    case Op::Invitations: {
        // Those sent to the account first; an invitation lasts as long as a presence.
        std::vector<SqlRow> rows;
        const std::string fresh = num(now - config_.presenceSeconds);
        if (!exec(
                "SELECT a.name, i.text, 0 FROM invitations i JOIN accounts a ON a.id = i.account_id "
                "WHERE i.friend_id = CAST(? AS BIGINT) AND i.created >= CAST(? AS BIGINT) "
                "UNION ALL SELECT a.name, i.text, 1 FROM invitations i JOIN accounts a ON a.id = i.friend_id "
                "WHERE i.account_id = CAST(? AS BIGINT) AND i.created >= CAST(? AS BIGINT) "
                "ORDER BY 3, 1 LIMIT 200",
                {meText, fresh, meText, fresh}, &rows))
            return answer(Status::ServerError);
        Message a = answer(Status::Ok);
        for (const SqlRow& row : rows)
            if (row[0] && row[1] && row[2])
                a.rows.push_back({{"name", *row[0]}, {"text", *row[1]}, {"sent", *row[2]}});
        return a;
    }

    case Op::AnswerInvitation: {
        std::string otherId;
        if (const Status s = accountNamed(r, &otherId); s != Status::Ok) return answer(s);
        if (!exec("DELETE FROM invitations WHERE (account_id = CAST(? AS BIGINT) AND friend_id = CAST(? AS "
                  "BIGINT)) OR (account_id = CAST(? AS BIGINT) AND friend_id = CAST(? AS BIGINT))",
                  {meText, otherId, otherId, meText}))
            return answer(Status::ServerError);
        return answer(Status::Ok);
    }

    case Op::HttpGet: {
        const std::string path = r.get("path");
        if (!validPath(path)) return answer(Status::BadRequest);
        std::vector<SqlRow> rows;
        if (!exec("SELECT body FROM files WHERE path = ?", {path}, &rows)) return answer(Status::ServerError);
        if (rows.size() != 1 || !rows[0][0]) return answer(Status::NotFound);
        Message a = answer(Status::Ok);
        a.set("body", *rows[0][0]);
        return a;
    }

    case Op::HttpPost: {
        const std::string path = r.get("path"), body = r.get("body");
        if (!validPath(path) || body.size() > MaxFileBytes) return answer(Status::BadRequest);
        // A player writes only below a folder of the player's own.
        if (path.rfind("u/" + meText + "/", 0) != 0) return answer(Status::Unauthorized);
        exec("INSERT INTO files (path, body, account_id, updated) VALUES (?, ?, CAST(? AS BIGINT), CAST(? AS "
             "BIGINT)) "
             "ON CONFLICT (path) DO UPDATE SET body = excluded.body, account_id = excluded.account_id, "
             "updated = excluded.updated",
             {path, body, meText, num(now)});
        return answer(Status::Ok);
    }

    default:
        return answer(Status::BadRequest);
    }
}

} // namespace service
