#include "net/online/message_service.h"

#include "net/online/game_filter.h"
#include "net/online/game_report.h"
#include "platform/net/udp_socket.h"

#include <cctype>

namespace online {

bool validAccountName(const std::string& name) {
    if (name.size() < 3 || name.size() > MaxNameBytes) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

namespace {

constexpr std::int64_t MaxId = INT64_MAX;

bool readIp(const Fields& f, const char* key, std::uint32_t& out) {
    const std::string* v = findField(f, key);
    if (!v) return false;
    if (v->empty()) {
        out = 0;
        return true;
    }
    out = platform::parseIPv4(v->c_str());
    return out != 0;
}

} // namespace

bool readSignedIn(const Message& a, SignedIn& out) {
    auto id = parseInt(a.get("profile"), 1, MaxId);
    const std::string name = a.get("name"), token = a.get("token");
    std::uint32_t seen = 0;
    if (!id || !validAccountName(name) || token.size() != 64 ||
        (a.find("address") && !readIp(a.fields, "address", seen)))
        return false;
    out = SignedIn{*id, name, token, seen};
    return true;
}

bool readListings(const Message& a, std::vector<GameListing>& out) {
    out.clear();
    for (const Fields& row : a.rows) {
        GameListing g;
        const std::string* host = findField(row, "host");
        auto id = parseInt(findField(row, "game") ? *findField(row, "game") : "", 1, MaxId);
        auto port = parseInt(findField(row, "port") ? *findField(row, "port") : "", 1, 65535);
        if (!host || !validAccountName(*host) || !id || !port || !readIp(row, "public", g.publicIp) ||
            !readIp(row, "private", g.privateIp))
            return false;
        g.gameId = *id;
        g.hostName = *host;
        g.port = static_cast<std::uint16_t>(*port);
        for (const auto& [k, v] : row)
            if (k.rfind("k_", 0) == 0) g.keys.emplace_back(k.substr(2), v);
        out.push_back(std::move(g));
    }
    return true;
}

bool readLeaderboard(const Message& a, std::vector<LeaderboardRow>& out) {
    out.clear();
    std::int32_t last = 0;
    for (const Fields& row : a.rows) {
        const std::string* name = findField(row, "name");
        const std::string* rank = findField(row, "rank");
        const std::string* best = findField(row, "best");
        auto r = parseInt(rank ? *rank : "", 1, MaxRows);
        auto b = parseInt(best ? *best : "", 0, MaxId);
        if (!name || !validAccountName(*name) || !r || !b || *r < last) return false;
        last = static_cast<std::int32_t>(*r);
        out.push_back(LeaderboardRow{last, *name, *b});
    }
    return true;
}

bool readPlayerStats(const Message& a, PlayerStats& out) {
    auto races = parseInt(a.get("races"), 0, MaxId), wins = parseInt(a.get("wins"), 0, MaxId),
         holes = parseInt(a.get("holeshots"), 0, MaxId);
    if (!races || !wins || !holes || *wins > *races || *holes > *races) return false;
    out = PlayerStats{*races, *wins, *holes};
    return true;
}

bool readInvitations(const Message& a, std::vector<Invitation>& out) {
    out.clear();
    for (const Fields& row : a.rows) {
        const std::string* name = findField(row, "name");
        const std::string* text = findField(row, "text");
        const std::string* sent = findField(row, "sent");
        if (!name || !validAccountName(*name) || !text || text->empty() || text->size() > 64 || !sent ||
            (*sent != "0" && *sent != "1"))
            return false;
        out.push_back(Invitation{*name, *text, *sent == "1"});
    }
    return true;
}

bool readFriends(const Message& a, std::vector<FriendEntry>& out) {
    out.clear();
    for (const Fields& row : a.rows) {
        const std::string* name = findField(row, "name");
        const std::string* status = findField(row, "status");
        const std::string* text = findField(row, "text");
        auto s = parseInt(status ? *status : "", 0, 255);
        if (!name || !validAccountName(*name) || !s) return false;
        out.push_back(FriendEntry{*name, static_cast<std::int32_t>(*s), text ? *text : std::string()});
    }
    return true;
}

JoinAddress joinAddress(const GameListing& game, std::uint32_t ownPublicIp) {
    if (game.privateIp != 0 && game.publicIp == ownPublicIp) return JoinAddress{game.privateIp, game.port};
    return JoinAddress{game.publicIp, game.port};
}

bool friendGameFilter(const std::string& location, const std::string& gameId, std::string& filter) {
    const auto colon = location.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == location.size()) return false;
    if (location.compare(0, colon, gameId) != 0) return false;
    filter = buildFilter({{"hostname", location.substr(colon + 1)}});
    return filter.size() <= MaxFilterBytes;
}

void MessageService::update() {
    pump();
    // Completions queued by completions wait for the next update.
    std::deque<std::function<void()>> now;
    now.swap(due_);
    for (auto& f : now)
        f();
}

void MessageService::call(Message request, std::function<void(const Message&)> onOk,
                          std::function<void(Status)> onFail) {
    if (!token_.empty() && !request.find("token")) request.set("token", token_);
    send(request, [onOk = std::move(onOk), onFail = std::move(onFail)](const Message& a) {
        if (a.code == static_cast<std::uint16_t>(Status::Ok))
            onOk(a);
        else if (a.code <= static_cast<std::uint16_t>(Status::ServerError))
            onFail(static_cast<Status>(a.code));
        else
            onFail(Status::ServerError);
    });
}

void MessageService::simple(Message request, Done<> done) {
    call(
        std::move(request), [done](const Message&) { done(Status::Ok); }, [done](Status s) { done(s); });
}

namespace {
Message req(Op op) {
    Message m;
    m.code = static_cast<std::uint16_t>(op);
    return m;
}
} // namespace

void MessageService::checkAvailability(Done<> done) {
    simple(req(Op::Availability), std::move(done));
}

void MessageService::createAccount(const std::string& name, const std::string& password, Done<> done) {
    if (!validAccountName(name) || password.size() < MinPasswordBytes || password.size() > MaxPasswordBytes) {
        defer([done] { done(Status::BadRequest); });
        return;
    }
    Message m = req(Op::CreateAccount);
    m.set("name", name);
    m.set("password", password);
    simple(std::move(m), std::move(done));
}

void MessageService::signIn(const std::string& name, const std::string& password, Done<SignedIn> done) {
    if (!validAccountName(name) || password.size() > MaxPasswordBytes) {
        defer([done] { done(Status::BadRequest, SignedIn{}); });
        return;
    }
    Message m = req(Op::SignIn);
    m.set("name", name);
    m.set("password", password);
    signInCall(std::move(m), std::move(done));
}

void MessageService::resume(const std::string& token, Done<SignedIn> done) {
    Message m = req(Op::SignIn);
    m.set("token", token);
    signInCall(std::move(m), std::move(done));
}

void MessageService::signInCall(Message request, Done<SignedIn> done) {
    call(
        std::move(request),
        [this, done](const Message& a) {
            SignedIn s;
            if (!readSignedIn(a, s)) return done(Status::ServerError, SignedIn{});
            token_ = s.token;
            publicIp_ = s.publicIp;
            done(Status::Ok, s);
        },
        [done](Status s) { done(s, SignedIn{}); });
}

void MessageService::signOut(Done<> done) {
    Message m = req(Op::SignOut);
    simple(std::move(m), std::move(done));
    token_.clear();
    publicIp_ = 0;
}

void MessageService::hostGame(const HostedGame& game, Done<std::int64_t> done) {
    Message m = req(Op::HostGame);
    if (game.gameId) m.set("game", std::to_string(game.gameId));
    m.set("private", game.privateIp ? platform::formatIPv4(game.privateIp) : std::string());
    m.set("port", std::to_string(game.port));
    for (const auto& [k, v] : game.keys)
        m.set("k_" + k, v);
    call(
        std::move(m),
        [this, done](const Message& a) {
            auto id = parseInt(a.get("game"), 1, MaxId);
            if (!id) return done(Status::ServerError, 0);
            // A secret that is not one is none: the game is then kept listed over this connection.
            const std::string secret = a.get("report");
            reportGame_ = *id;
            reportSecret_ = validReportSecret(secret) ? secret : std::string();
            done(Status::Ok, *id);
        },
        [done](Status s) { done(s, 0); });
}

void MessageService::stopHosting(std::int64_t gameId, Done<> done) {
    Message m = req(Op::StopHosting);
    m.set("game", std::to_string(gameId));
    simple(std::move(m), std::move(done));
}

void MessageService::searchGames(const std::string& filter, Done<std::vector<GameListing>> done) {
    Message m = req(Op::SearchGames);
    m.set("filter", filter);
    call(
        std::move(m),
        [done](const Message& a) {
            std::vector<GameListing> list;
            if (!readListings(a, list)) return done(Status::ServerError, {});
            done(Status::Ok, std::move(list));
        },
        [done](Status s) { done(s, {}); });
}

void MessageService::reportRace(const RaceReport& r, Done<> done) {
    Message m = req(Op::ReportRace);
    m.set("report", std::to_string(r.reportId & 0x7FFFFFFFFFFFFFFFull));
    m.set("track", r.trackId);
    m.set("time", std::to_string(r.timeMs));
    m.set("position", std::to_string(r.position));
    m.set("holeshot", r.holeShot ? "1" : "0");
    simple(std::move(m), std::move(done));
}

void MessageService::leaderboard(const std::string& trackId, int count,
                                 Done<std::vector<LeaderboardRow>> done) {
    Message m = req(Op::Leaderboard);
    m.set("track", trackId);
    m.set("count", std::to_string(count < 1 ? 1 : (count > MaxLeaderboardRows ? MaxLeaderboardRows : count)));
    call(
        std::move(m),
        [done](const Message& a) {
            std::vector<LeaderboardRow> rows;
            if (!readLeaderboard(a, rows)) return done(Status::ServerError, {});
            done(Status::Ok, std::move(rows));
        },
        [done](Status s) { done(s, {}); });
}

void MessageService::playerStats(const std::string& name, Done<PlayerStats> done) {
    Message m = req(Op::PlayerStats);
    m.set("name", name);
    call(
        std::move(m),
        [done](const Message& a) {
            PlayerStats s;
            if (!readPlayerStats(a, s)) return done(Status::ServerError, PlayerStats{});
            done(Status::Ok, s);
        },
        [done](Status s) { done(s, PlayerStats{}); });
}

void MessageService::setPresence(std::int32_t status, const std::string& text, Done<> done) {
    Message m = req(Op::SetPresence);
    m.set("status", std::to_string(status));
    m.set("text", text);
    simple(std::move(m), std::move(done));
}

void MessageService::friends(Done<std::vector<FriendEntry>> done) {
    call(
        req(Op::Friends),
        [done](const Message& a) {
            std::vector<FriendEntry> list;
            if (!readFriends(a, list)) return done(Status::ServerError, {});
            done(Status::Ok, std::move(list));
        },
        [done](Status s) { done(s, {}); });
}

void MessageService::addFriend(const std::string& name, Done<> done) {
    Message m = req(Op::AddFriend);
    m.set("name", name);
    simple(std::move(m), std::move(done));
}

void MessageService::removeFriend(const std::string& name, Done<> done) {
    Message m = req(Op::RemoveFriend);
    m.set("name", name);
    simple(std::move(m), std::move(done));
}

void MessageService::invite(const std::string& name, const std::string& text, Done<> done) {
    Message m = req(Op::Invite);
    m.set("name", name);
    m.set("text", text);
    simple(std::move(m), std::move(done));
}

void MessageService::invitations(Done<std::vector<Invitation>> done) {
    call(
        req(Op::Invitations),
        [done](const Message& a) {
            std::vector<Invitation> list;
            if (!readInvitations(a, list)) return done(Status::ServerError, {});
            done(Status::Ok, std::move(list));
        },
        [done](Status s) { done(s, {}); });
}

void MessageService::answerInvitation(const std::string& name, Done<> done) {
    Message m = req(Op::AnswerInvitation);
    m.set("name", name);
    simple(std::move(m), std::move(done));
}

void MessageService::httpGet(const std::string& path, Done<std::string> done) {
    Message m = req(Op::HttpGet);
    m.set("path", path);
    call(
        std::move(m), [done](const Message& a) { done(Status::Ok, a.get("body")); },
        [done](Status s) { done(s, std::string()); });
}

void MessageService::httpPost(const std::string& path, const std::string& body, Done<> done) {
    Message m = req(Op::HttpPost);
    m.set("path", path);
    m.set("body", body);
    simple(std::move(m), std::move(done));
}

namespace {

class NoOnlineService final : public MessageService {
protected:
    void send(const Message&, Answer onAnswer) override {
        defer([onAnswer] {
            Message a;
            a.code = static_cast<std::uint16_t>(Status::Unavailable);
            onAnswer(a);
        });
    }
};

} // namespace

std::unique_ptr<OnlineService> makeNoOnlineService() {
    return std::make_unique<NoOnlineService>();
}

} // namespace online
