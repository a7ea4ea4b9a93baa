// What the game asks of an online service: its availability, accounts and sign-in, the game
// list (a host registers and refreshes its game, a browser searches with a filter), race
// reports, leaderboards and a player's figures, presence and friends, and small HTTP-like
// files. Three implementations: none (every answer "unavailable"), the client of our service
// (ServiceClient) and a scriptable fake for tests (FakeOnlineService).
//
// Every call is asynchronous: its completion runs inside a later update() on the caller's
// thread, never inside the call itself. Completions of one service run in call order.
#pragma once

#include "net/online/wire.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace online {

struct SignedIn {
    std::int64_t profileId = 0;
    std::string name;
    std::string token;          // the session; kept by the game only when the player asks to be remembered
    std::uint32_t publicIp = 0; // this machine's address as the service saw it (host order)
};

struct HostedGame {
    std::int64_t gameId = 0;     // 0 registers a new game; the id the service gave refreshes it
    std::uint32_t privateIp = 0; // host order
    std::uint16_t port = 0;
    Fields keys; // the declared keys and their values (hostname, maxplayers, ...)
};

struct GameListing {
    std::int64_t gameId = 0;
    std::string hostName;                      // the hosting account
    std::uint32_t publicIp = 0, privateIp = 0; // host order; public as the service saw the host
    std::uint16_t port = 0;
    Fields keys;
};

struct RaceReport {
    std::uint64_t reportId = 0; // chosen by the game, unique per account: a repeat is taken once
    std::string trackId;
    std::int64_t timeMs = 0;
    std::int32_t position = 0; // 1 = first
    bool holeShot = false;
};

struct LeaderboardRow {
    std::int32_t rank = 0;
    std::string name;
    std::int64_t bestMs = 0;
};

struct PlayerStats {
    std::int64_t races = 0, wins = 0, holeShots = 0;
};

struct FriendEntry {
    std::string name;
    std::int32_t status = 0; // 0 offline, then the game's presence kinds
    std::string text;        // the location or status text, shown only
};

// An invitation to join a game: from a friend (sent false) or to one (sent true); text
// locates the game as a presence does.
struct Invitation {
    std::string name, text;
    bool sent = false;
};

template <class... T> using Done = std::function<void(Status, T...)>;

class OnlineService {
public:
    virtual ~OnlineService() = default;
    virtual void checkAvailability(Done<> done) = 0;
    virtual void createAccount(const std::string& name, const std::string& password, Done<> done) = 0;
    virtual void signIn(const std::string& name, const std::string& password, Done<SignedIn> done) = 0;
    virtual void resume(const std::string& token, Done<SignedIn> done) = 0;
    virtual void signOut(Done<> done) = 0;
    virtual void hostGame(const HostedGame& game, Done<std::int64_t> done) = 0;
    virtual void stopHosting(std::int64_t gameId, Done<> done) = 0;
    virtual void searchGames(const std::string& filter, Done<std::vector<GameListing>> done) = 0;
    virtual void reportRace(const RaceReport& report, Done<> done) = 0;
    virtual void leaderboard(const std::string& trackId, int count,
                             Done<std::vector<LeaderboardRow>> done) = 0;
    virtual void playerStats(const std::string& name, Done<PlayerStats> done) = 0;
    virtual void setPresence(std::int32_t status, const std::string& text, Done<> done) = 0;
    virtual void friends(Done<std::vector<FriendEntry>> done) = 0;
    virtual void addFriend(const std::string& name, Done<> done) = 0;
    virtual void removeFriend(const std::string& name, Done<> done) = 0;
    virtual void invite(const std::string& name, const std::string& text, Done<> done) = 0;
    virtual void invitations(Done<std::vector<Invitation>> done) = 0;
    // Accepted, declined or cancelled: the invitation between the account and name goes.
    virtual void answerInvitation(const std::string& name, Done<> done) = 0;
    virtual void httpGet(const std::string& path, Done<std::string> done) = 0;
    virtual void httpPost(const std::string& path, const std::string& body, Done<> done) = 0;
    // Runs the completions that are due.
    virtual void update() = 0;
    // This machine's address as the service saw it at the last sign-in (host order); 0 when
    // not signed in.
    virtual std::uint32_t publicIp() const { return 0; }
    // The service's NAT-negotiation endpoint (IPv4 and port, host order): its own address at
    // the port after its own. 0 when there is no service.
    virtual std::pair<std::uint32_t, std::uint16_t> natEndpoint() const { return {0, 0}; }
    // The report secret the service gave with its last answer to hostGame for the game ("" for
    // none): it signs the game's heartbeats at the same endpoint (game_report.h).
    virtual std::string reportSecret(std::int64_t /*gameId*/) const { return {}; }
};

// The service when none is configured or it cannot be reached.
std::unique_ptr<OnlineService> makeNoOnlineService();
// The service the game's setting names ("IPv4:port"); none for "" or a text that is not an
// address.
std::unique_ptr<OnlineService> makeOnlineService(const std::string& address);

// Where a joiner connects to a listed game: its private address when both machines are
// behind the same public address, else its public one (the same port either way).
struct JoinAddress {
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
};
JoinAddress joinAddress(const GameListing& game, std::uint32_t ownPublicIp);

// The filter that finds a friend's game from the friend's location text, "<game id>:<host
// name>": false when the text has no host name or names another game.
bool friendGameFilter(const std::string& location, const std::string& gameId, std::string& filter);

// Bounds the game keeps on what it sends.
inline constexpr std::size_t MaxNameBytes = 24, MinPasswordBytes = 6, MaxPasswordBytes = 128;
inline constexpr int MaxLeaderboardRows = 100;
// Names: 3 to 24 letters, digits, '_' or '-'.
bool validAccountName(const std::string& name);

} // namespace online
