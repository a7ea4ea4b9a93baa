#include "net/online/game_filter.h"
#include "net/online/game_stats.h"
#include "net/online/message_service.h"
#include "net/online/online_settings.h"
#include "net/online/race_reporter.h"
#include "net/online/service_client.h"
#include "net/online/service_http.h"
#include "net/online/tls.h"
#include "net/service/password.h"
#include "net/service/service.h"
#include "net/service/tcp_server.h"
#include "net/service/tests/service_stores.h"
#include "net/session/network_session.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace service {
namespace {

using online::Message;
using online::Op;
using online::Status;

constexpr std::uint32_t HostIp = 0x7F000001u, OtherIp = 0x7F000002u;

class ServiceTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        std::string why;
        auto db = testing::freshStore(GetParam(), folder_, &why);
        if (!db && GetParam() == "postgres") GTEST_SKIP() << why;
        ASSERT_TRUE(db) << why;
        ServiceConfig config;
        config.cost.log2N = 10;
        service_ = std::make_unique<Service>(std::move(db), config, [this] { return now_; });
        ASSERT_TRUE(service_->migrate(&why)) << why;
        ASSERT_TRUE(service_->migrate(&why)) << "a second migration of the same store: " << why;
    }

    Message call(Op op, online::Fields fields, std::uint32_t peer = HostIp) {
        Message m;
        m.code = static_cast<std::uint16_t>(op);
        m.fields = std::move(fields);
        return service_->handle(m, peer);
    }
    static Status status(const Message& m) { return static_cast<Status>(m.code); }
    // A new account, signed in: its token.
    std::string signedIn(const std::string& name) {
        EXPECT_EQ(status(call(Op::CreateAccount, {{"name", name}, {"password", "pass-" + name}})),
                  Status::Ok);
        Message a = call(Op::SignIn, {{"name", name}, {"password", "pass-" + name}});
        EXPECT_EQ(status(a), Status::Ok);
        return a.get("token");
    }
    std::vector<online::GameListing> search(const std::string& token, const std::string& filter) {
        Message a = call(Op::SearchGames, {{"token", token}, {"filter", filter}});
        EXPECT_EQ(status(a), Status::Ok);
        std::vector<online::GameListing> list;
        EXPECT_TRUE(online::readListings(a, list));
        return list;
    }

    testing::TempFolder folder_;
    std::int64_t now_ = 1'000'000;
    std::unique_ptr<Service> service_;
};

TEST_P(ServiceTest, AccountsSignInWithTheirPasswordOnly) {
    EXPECT_EQ(status(call(Op::CreateAccount, {{"name", "rider"}, {"password", "correct horse"}})),
              Status::Ok);
    EXPECT_EQ(status(call(Op::CreateAccount, {{"name", "rider"}, {"password", "another one"}})),
              Status::Exists);
    for (const auto& [name, password] : std::vector<std::pair<std::string, std::string>>{
             {"ri", "correct horse"},
             {"rider'; --", "correct horse"},
             {"rider2", "short"},
             {"rider3", std::string(online::MaxPasswordBytes + 1, 'p')}})
        EXPECT_EQ(status(call(Op::CreateAccount, {{"name", name}, {"password", password}})),
                  Status::BadRequest)
            << name;

    Message ok = call(Op::SignIn, {{"name", "rider"}, {"password", "correct horse"}});
    ASSERT_EQ(status(ok), Status::Ok);
    online::SignedIn who;
    ASSERT_TRUE(online::readSignedIn(ok, who));
    EXPECT_EQ(who.name, "rider");
    EXPECT_EQ(who.publicIp, HostIp); // as the service saw the connection
    EXPECT_EQ(status(call(Op::SignIn, {{"name", "rider"}, {"password", "correct horsE"}})),
              Status::Unauthorized);
    EXPECT_EQ(status(call(Op::SignIn, {{"name", "nobody"}, {"password", "correct horse"}})),
              Status::Unauthorized);

    // The session resumes from its token alone, which is then replaced.
    Message resumed = call(Op::SignIn, {{"token", who.token}});
    ASSERT_EQ(status(resumed), Status::Ok);
    EXPECT_NE(resumed.get("token"), who.token);
    EXPECT_EQ(status(call(Op::SignIn, {{"token", who.token}})), Status::Unauthorized);
    EXPECT_EQ(status(call(Op::Friends, {{"token", who.token}})), Status::Unauthorized);
    EXPECT_EQ(status(call(Op::Friends, {{"token", resumed.get("token")}})), Status::Ok);
    EXPECT_EQ(status(call(Op::SignOut, {{"token", resumed.get("token")}})), Status::Ok);
    EXPECT_EQ(status(call(Op::Friends, {{"token", resumed.get("token")}})), Status::Unauthorized);
    EXPECT_EQ(status(call(Op::Friends, {})), Status::Unauthorized);
}

TEST_P(ServiceTest, RepeatedFailedSignInsAreRefusedForAWhile) {
    signedIn("target");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(status(call(Op::SignIn, {{"name", "target"}, {"password", "guess" + std::to_string(i)}})),
                  Status::Unauthorized);
    // Even the right password waits for the window to end.
    EXPECT_EQ(status(call(Op::SignIn, {{"name", "target"}, {"password", "pass-target"}})),
              Status::RateLimited);
    now_ += 61;
    EXPECT_EQ(status(call(Op::SignIn, {{"name", "target"}, {"password", "pass-target"}})), Status::Ok);
    // A success clears the count.
    for (int i = 0; i < 4; ++i)
        call(Op::SignIn, {{"name", "target"}, {"password", "nope"}});
    EXPECT_EQ(status(call(Op::SignIn, {{"name", "target"}, {"password", "pass-target"}})), Status::Ok);
}

TEST_P(ServiceTest, AccountCreationsFromOneAddressAreLimitedForAWhileOnEveryInstance) {
    std::string why;
    ServiceConfig config;
    config.cost.log2N = 10;
    Service second(testing::sameStore(GetParam(), folder_, &why), config, [this] { return now_; });
    auto create = [&](Service& s, const std::string& name, std::uint32_t peer) {
        Message m;
        m.code = static_cast<std::uint16_t>(Op::CreateAccount);
        m.set("name", name);
        m.set("password", "pass-" + name);
        return status(s.handle(m, peer));
    };
    // The two instances share one count per address.
    for (int i = 0; i < config.accountsPerAddress; ++i)
        EXPECT_EQ(create(i % 2 ? second : *service_, "maker" + std::to_string(i), HostIp), Status::Ok) << i;
    EXPECT_EQ(create(*service_, "late", HostIp), Status::RateLimited);
    EXPECT_EQ(create(second, "late", HostIp), Status::RateLimited);
    // A name already taken costs nothing; another address has a count of its own.
    for (int i = 0; i < 2 * config.accountsPerAddress; ++i)
        EXPECT_EQ(create(*service_, "maker0", OtherIp), Status::Exists);
    EXPECT_EQ(create(*service_, "other", OtherIp), Status::Ok);
    // A refused creation took no name, and the window's end lets the address create again.
    now_ += config.accountWindowSeconds - 1;
    EXPECT_EQ(create(*service_, "late", HostIp), Status::RateLimited);
    now_ += 1;
    EXPECT_EQ(create(second, "late", HostIp), Status::Ok);
}

TEST_P(ServiceTest, HostedGamesAreListedByFilterAndLeaveWhenNotRefreshed) {
    const std::string host = signedIn("host_a"), other = signedIn("host_b"), browser = signedIn("browser");
    Message a = call(Op::HostGame, {{"token", host},
                                    {"private", "192.168.1.5"},
                                    {"port", "1000"},
                                    {"k_hostname", "host_a"},
                                    {"k_maxplayers", "6"},
                                    {"k_trackID", "12"}});
    ASSERT_EQ(status(a), Status::Ok);
    const std::string gameA = a.get("game");
    ASSERT_EQ(status(call(Op::HostGame,
                          {{"token", other},
                           {"private", ""},
                           {"port", "1001"},
                           {"k_hostname", "host_b"},
                           {"k_maxplayers", "10"},
                           {"k_trackID", "12"}},
                          OtherIp)),
              Status::Ok);

    EXPECT_EQ(search(browser, "").size(), 2u);
    auto list = search(browser, online::buildFilter({{"maxplayers", "6"}, {"trackID", "12"}}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].hostName, "host_a");
    EXPECT_EQ(list[0].publicIp, HostIp); // as the service saw the host
    EXPECT_EQ(list[0].privateIp, 0xC0A80105u);
    EXPECT_EQ(list[0].port, 1000);
    EXPECT_EQ(*online::findField(list[0].keys, "trackID"), "12");
    EXPECT_EQ(search(browser, "hostname = 'host_b'").size(), 1u);
    EXPECT_EQ(status(call(Op::SearchGames, {{"token", browser}, {"filter", "hostname = 'x' or 1=1"}})),
              Status::BadRequest);

    // Only the refreshed game stays past its time.
    now_ += 50;
    ASSERT_EQ(status(call(Op::HostGame, {{"token", host},
                                         {"game", gameA},
                                         {"private", "192.168.1.5"},
                                         {"port", "1000"},
                                         {"k_hostname", "host_a"}})),
              Status::Ok);
    now_ += 20;
    list = search(browser, "");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].hostName, "host_a");
    // Another account can neither refresh nor stop it.
    EXPECT_EQ(status(call(Op::HostGame, {{"token", other}, {"game", gameA}, {"private", ""}, {"port", "9"}})),
              Status::NotFound);
    EXPECT_EQ(status(call(Op::StopHosting, {{"token", other}, {"game", gameA}})), Status::NotFound);
    EXPECT_EQ(status(call(Op::StopHosting, {{"token", host}, {"game", gameA}})), Status::Ok);
    EXPECT_TRUE(search(browser, "").empty());
}

TEST_P(ServiceTest, HostedGamesRefuseKeysOutOfBounds) {
    const std::string host = signedIn("host_a");
    struct Case {
        const char* what;
        online::Fields fields;
    };
    const Case cases[] = {
        {"no port", {{"private", ""}}},
        {"port 0", {{"private", ""}, {"port", "0"}}},
        {"a bad private address", {{"private", "10.0.0"}, {"port", "5"}}},
        {"a long value",
         {{"private", ""}, {"port", "5"}, {"k_hostname", std::string(MaxHostValueBytes + 1, 'x')}}},
        {"an unprintable value", {{"private", ""}, {"port", "5"}, {"k_hostname", "a\nb"}}},
        {"an empty key name", {{"private", ""}, {"port", "5"}, {"k_", "a"}}},
    };
    for (const Case& c : cases) {
        online::Fields f = c.fields;
        f.emplace_back("token", host);
        EXPECT_EQ(status(call(Op::HostGame, f)), Status::BadRequest) << c.what;
    }
    online::Fields many{{"token", host}, {"private", ""}, {"port", "5"}};
    for (std::size_t i = 0; i <= MaxHostKeys; ++i)
        many.emplace_back("k_" + std::to_string(i), "v");
    EXPECT_EQ(status(call(Op::HostGame, many)), Status::BadRequest);
}

TEST_P(ServiceTest, RaceReportsMakeStatisticsAndLeaderboardsOnce) {
    const std::string a = signedIn("alpha"), b = signedIn("bravo"), c = signedIn("charlie");
    auto report = [&](const std::string& token, int id, const char* track, int ms, int pos, int hole) {
        return status(call(Op::ReportRace, {{"token", token},
                                            {"report", std::to_string(id)},
                                            {"track", track},
                                            {"time", std::to_string(ms)},
                                            {"position", std::to_string(pos)},
                                            {"holeshot", std::to_string(hole)}}));
    };
    EXPECT_EQ(report(a, 1, "t12", 61000, 1, 1), Status::Ok);
    EXPECT_EQ(report(a, 1, "t12", 61000, 1, 1), Status::Ok); // sent again: taken once
    EXPECT_EQ(report(a, 2, "t12", 65000, 2, 0), Status::Ok);
    EXPECT_EQ(report(b, 1, "t12", 62000, 2, 0), Status::Ok);
    EXPECT_EQ(report(c, 1, "t12", 62000, 3, 0), Status::Ok);
    EXPECT_EQ(report(c, 2, "t7", 30000, 1, 0), Status::Ok);
    for (auto bad :
         {report(a, 3, "t 12", 1, 1, 0), report(a, 3, "t12", 0, 1, 0), report(a, 3, "t12", 1, 7, 0),
          report(a, 3, "t12", 1, 1, 2), report(a, -1, "t12", 1, 1, 0)})
        EXPECT_EQ(bad, Status::BadRequest);

    Message board = call(Op::Leaderboard, {{"token", a}, {"track", "t12"}, {"count", "10"}});
    std::vector<online::LeaderboardRow> rows;
    ASSERT_TRUE(online::readLeaderboard(board, rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "alpha");
    EXPECT_EQ(rows[0].bestMs, 61000);
    // Equal best times share their rank.
    EXPECT_EQ(rows[1].rank, 2);
    EXPECT_EQ(rows[2].rank, 2);
    board = call(Op::Leaderboard, {{"token", a}, {"track", "t12"}, {"count", "1"}});
    ASSERT_TRUE(online::readLeaderboard(board, rows));
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_EQ(status(call(Op::Leaderboard, {{"token", a}, {"track", "t12"}, {"count", "101"}})),
              Status::BadRequest);

    online::PlayerStats stats;
    ASSERT_TRUE(online::readPlayerStats(call(Op::PlayerStats, {{"token", b}, {"name", "alpha"}}), stats));
    EXPECT_EQ(stats.races, 2);
    EXPECT_EQ(stats.wins, 1);
    EXPECT_EQ(stats.holeShots, 1);
    signedIn("delta");
    ASSERT_TRUE(online::readPlayerStats(call(Op::PlayerStats, {{"token", b}, {"name", "delta"}}), stats));
    EXPECT_EQ(stats.races, 0);
    EXPECT_EQ(status(call(Op::PlayerStats, {{"token", b}, {"name", "nobody"}})), Status::NotFound);
}

TEST_P(ServiceTest, AnOnlineRacesStatisticsReachTheLeaderboardOnceThoughAnAnswerIsLost) {
    auto game = std::make_shared<testing::DirectService>(*service_, HostIp);
    bool done = false;
    game->createAccount("racer", "password1", [&](Status) { done = true; });
    game->update();
    game->signIn("racer", "password1", [&](Status s, online::SignedIn) { EXPECT_EQ(s, Status::Ok); });
    game->update();
    ASSERT_TRUE(done);

    online::GameStats stats;
    online::RaceStart race;
    race.trackId = "valley";
    race.activityType = 0;
    race.networkMode = 1;
    stats.raceStarted(race);
    stats.registerParticipant(0, "racer", true, {});
    stats.registerParticipant(1, "rival", false, {});
    stats.holeShot(0, 1);
    std::vector<online::ParticipantResult> results(2);
    results[0].slot = 0, results[0].place = 2, results[0].raceTime = 201.25f, results[0].laps = 5;
    results[1].slot = 1, results[1].place = 1, results[1].raceTime = 199.0f, results[1].laps = 5;
    stats.accumulateRace(results, true);
    const std::optional<online::RaceReport> report =
        stats.raceLeft(results, online::RaceReporter::newReportId());
    ASSERT_TRUE(report);

    online::RaceReporter reporter(game);
    game->loseNextAnswerOf(Op::ReportRace);
    reporter.submit(*report);
    reporter.tick(0);
    EXPECT_EQ(reporter.waiting(), 1u) << "the answer was lost: the report waits";
    reporter.tick(online::RaceReporter::RetrySeconds);
    reporter.tick(0);
    EXPECT_EQ(reporter.delivered(), 1u);
    EXPECT_EQ(reporter.waiting(), 0u);

    std::vector<online::LeaderboardRow> board;
    game->leaderboard("valley", 10, [&](Status s, std::vector<online::LeaderboardRow> rows) {
        EXPECT_EQ(s, Status::Ok);
        board = std::move(rows);
    });
    online::PlayerStats figures;
    game->playerStats("racer", [&](Status s, online::PlayerStats p) {
        EXPECT_EQ(s, Status::Ok);
        figures = p;
    });
    game->update();
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].name, "racer");
    EXPECT_EQ(board[0].bestMs, 201250);
    EXPECT_EQ(board[0].rank, 1);
    EXPECT_EQ(figures.races, 1) << "sent twice, stored once";
    EXPECT_EQ(figures.wins, 0);
    EXPECT_EQ(figures.holeShots, 1);
    EXPECT_EQ(stats.career().racesCompleted, 1);
    EXPECT_EQ(stats.career().holeShotWins, 1);
}

TEST_P(ServiceTest, TwoInstancesOnOneStoreTakeEveryReportOnce) {
    std::string why;
    ServiceConfig config;
    config.cost.log2N = 10;
    Service second(testing::sameStore(GetParam(), folder_, &why), config, [this] { return now_; });
    const std::string a = signedIn("alpha");
    // A session made by one instance is good at the other.
    Message list = second.handle(
        [&] {
            Message m;
            m.code = static_cast<std::uint16_t>(Op::Friends);
            m.set("token", a);
            return m;
        }(),
        HostIp);
    ASSERT_EQ(status(list), Status::Ok);
    // Reports sent to both, each one again to the other (an answer lost, the game retrying
    // at the other address).
    for (int id = 1; id <= 40; ++id) {
        Message m;
        m.code = static_cast<std::uint16_t>(Op::ReportRace);
        m.fields = {{"token", a},      {"report", std::to_string(id)},
                    {"track", "t1"},   {"time", "60000"},
                    {"position", "2"}, {"holeshot", id % 4 == 0 ? "1" : "0"}};
        Service& first = id % 2 ? *service_ : second;
        Service& other = id % 2 ? second : *service_;
        ASSERT_EQ(status(first.handle(m, HostIp)), Status::Ok);
        ASSERT_EQ(status(other.handle(m, HostIp)), Status::Ok);
    }
    online::PlayerStats stats;
    ASSERT_TRUE(online::readPlayerStats(call(Op::PlayerStats, {{"token", a}, {"name", "alpha"}}), stats));
    EXPECT_EQ(stats.races, 40);
    EXPECT_EQ(stats.holeShots, 10);
    EXPECT_EQ(stats.wins, 0);
}

TEST_P(ServiceTest, FriendsSeePresenceUntilItGoesStale) {
    const std::string a = signedIn("alpha"), b = signedIn("bravo");
    EXPECT_EQ(status(call(Op::AddFriend, {{"token", a}, {"name", "bravo"}})), Status::Ok);
    EXPECT_EQ(status(call(Op::AddFriend, {{"token", a}, {"name", "bravo"}})), Status::Ok);
    EXPECT_EQ(status(call(Op::AddFriend, {{"token", a}, {"name", "alpha"}})), Status::BadRequest);
    EXPECT_EQ(status(call(Op::AddFriend, {{"token", a}, {"name", "nobody"}})), Status::NotFound);
    // A location text with a quote is kept as it stands: it is only ever shown or quoted.
    EXPECT_EQ(status(call(Op::SetPresence, {{"token", b}, {"status", "3"}, {"text", "qvfa05pc:o'brien"}})),
              Status::Ok);
    EXPECT_EQ(status(call(Op::SetPresence, {{"token", b}, {"status", "3"}, {"text", std::string(65, 'x')}})),
              Status::BadRequest);
    std::vector<online::FriendEntry> list;
    ASSERT_TRUE(online::readFriends(call(Op::Friends, {{"token", a}}), list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "bravo");
    EXPECT_EQ(list[0].status, 3);
    EXPECT_EQ(list[0].text, "qvfa05pc:o'brien");
    now_ += 301;
    ASSERT_TRUE(online::readFriends(call(Op::Friends, {{"token", a}}), list));
    EXPECT_EQ(list[0].status, 0);
    EXPECT_EQ(status(call(Op::RemoveFriend, {{"token", a}, {"name", "bravo"}})), Status::Ok);
    ASSERT_TRUE(online::readFriends(call(Op::Friends, {{"token", a}}), list));
    EXPECT_TRUE(list.empty());
}

// A host invites a friend to its game: the friend's invitations hold it (the host's its own
// sent), until answered from either side or stale; only a friend is invited, with a location.
TEST_P(ServiceTest, AnInvitationReachesTheFriendUntilAnsweredOrStale) {
    const std::string a = signedIn("alpha"), b = signedIn("bravo"), c = signedIn("charlie");
    EXPECT_EQ(status(call(Op::AddFriend, {{"token", a}, {"name", "bravo"}})), Status::Ok);
    const auto invitations = [&](const std::string& token) {
        std::vector<online::Invitation> list;
        EXPECT_TRUE(online::readInvitations(call(Op::Invitations, {{"token", token}}), list));
        std::vector<std::string> seen;
        for (const online::Invitation& i : list)
            seen.push_back((i.sent ? "to " : "from ") + i.name + " " + i.text);
        return seen;
    };
    struct Refused {
        online::Fields fields;
        Status why;
    };
    for (const Refused& r :
         {Refused{{{"token", a}, {"name", "charlie"}, {"text", "qvfa05pc:alpha"}},
                  Status::NotFound}, // not a friend
          Refused{{{"token", a}, {"name", "nobody"}, {"text", "qvfa05pc:alpha"}}, Status::NotFound},
          Refused{{{"token", a}, {"name", "bravo"}}, Status::BadRequest},
          Refused{{{"token", a}, {"name", "bravo"}, {"text", std::string(65, 'x')}}, Status::BadRequest},
          Refused{{{"token", a}, {"name", "bravo"}, {"text", "qv\n"}}, Status::BadRequest},
          Refused{{{"token", a}, {"name", "b'; DROP TABLE invitations; --"}, {"text", "x"}},
                  Status::BadRequest},
          Refused{{{"name", "bravo"}, {"text", "qvfa05pc:alpha"}}, Status::Unauthorized}}) {
        SCOPED_TRACE(r.fields.size());
        EXPECT_EQ(status(call(Op::Invite, r.fields)), r.why);
    }
    EXPECT_TRUE(invitations(b).empty());
    EXPECT_EQ(status(call(Op::Invite, {{"token", a}, {"name", "bravo"}, {"text", "qvfa05pc:alpha"}})),
              Status::Ok);
    EXPECT_EQ(invitations(b), (std::vector<std::string>{"from alpha qvfa05pc:alpha"}));
    EXPECT_EQ(invitations(a), (std::vector<std::string>{"to bravo qvfa05pc:alpha"}));
    EXPECT_TRUE(invitations(c).empty());
    // Declined (or accepted) by the friend: gone on both sides.
    EXPECT_EQ(status(call(Op::AnswerInvitation, {{"token", b}, {"name", "alpha"}})), Status::Ok);
    EXPECT_TRUE(invitations(a).empty());
    EXPECT_TRUE(invitations(b).empty());
    // Sent again, cancelled by the host; once more, left until it is as stale as a presence.
    EXPECT_EQ(status(call(Op::Invite, {{"token", a}, {"name", "bravo"}, {"text", "qvfa05pc:alpha"}})),
              Status::Ok);
    EXPECT_EQ(status(call(Op::AnswerInvitation, {{"token", a}, {"name", "bravo"}})), Status::Ok);
    EXPECT_TRUE(invitations(b).empty());
    EXPECT_EQ(status(call(Op::Invite, {{"token", a}, {"name", "bravo"}, {"text", "qvfa05pc:alpha"}})),
              Status::Ok);
    now_ += 301;
    EXPECT_TRUE(invitations(b).empty());
    EXPECT_EQ(status(call(Op::AnswerInvitation, {{"token", b}, {"name", "nobody"}})), Status::NotFound);
}

TEST_P(ServiceTest, FilesAreWrittenOnlyInTheirOwnersFolder) {
    const std::string a = signedIn("alpha");
    Message who = call(Op::SignIn, {{"name", "alpha"}, {"password", "pass-alpha"}});
    const std::string mine = "u/" + who.get("profile") + "/ghost.bin";
    EXPECT_EQ(status(call(Op::HttpPost, {{"token", a}, {"path", mine}, {"body", "data"}})), Status::Ok);
    EXPECT_EQ(status(call(Op::HttpPost, {{"token", a}, {"path", "rankings/t12"}, {"body", "x"}})),
              Status::Unauthorized);
    for (const char* bad : {"../etc/passwd", "/abs", "a b", ""})
        EXPECT_EQ(status(call(Op::HttpGet, {{"token", a}, {"path", bad}})), Status::BadRequest) << bad;
    Message got = call(Op::HttpGet, {{"token", a}, {"path", mine}});
    EXPECT_EQ(status(got), Status::Ok);
    EXPECT_EQ(got.get("body"), "data");
    EXPECT_EQ(status(call(Op::HttpGet, {{"token", a}, {"path", "u/none"}})), Status::NotFound);
}

// The game's web requests on the file store: each ends once, with its value, unless cancelled.
TEST_P(ServiceTest, TheGamesWebRequestsReadAndWriteTheFileStore) {
    auto game = std::make_shared<testing::DirectService>(*service_, HostIp);
    game->createAccount("webber", "password1", [](Status) {});
    online::SignedIn who;
    game->signIn("webber", "password1", [&](Status, online::SignedIn w) { who = w; });
    game->update();
    game->update();
    ASSERT_GT(who.profileId, 0);
    const std::string mine = "/u/" + std::to_string(who.profileId) + "/ghost.txt";

    struct Heard : online::HttpListener {
        std::vector<std::tuple<std::int32_t, std::string, std::int32_t>> done;
        void onComplete(std::int32_t result, const std::uint8_t* data, std::size_t size,
                        std::int32_t value) override {
            done.emplace_back(result, std::string(reinterpret_cast<const char*>(data), size), value);
        }
    } heard;
    online::ServiceNetworkModuleHTTP http(game);
    const std::int32_t posted = http.postWithValue(mine.c_str(), "lap 41.5", &heard, 7);
    EXPECT_EQ(http.requestState(posted), online::ServiceNetworkModuleHTTP::Waiting);
    const std::int32_t refused = http.postWithValue("rankings/t12", "x", &heard, 8);
    const std::int32_t read = http.getWithValue(mine.c_str(), &heard, 9);
    const std::int32_t missing = http.get("u/none", &heard);
    const std::int32_t dropped = http.get(mine.c_str(), &heard);
    EXPECT_EQ(http.cancel(dropped), 1);
    EXPECT_EQ(http.cancel(dropped), 0);
    EXPECT_EQ(http.get("", &heard), 0) << "no address";
    http.tick(0.0f);
    http.tick(0.0f);
    using Done = std::tuple<std::int32_t, std::string, std::int32_t>;
    EXPECT_EQ(heard.done, (std::vector<Done>{{0, "", 7},
                                             {static_cast<std::int32_t>(Status::Unauthorized), "", 8},
                                             {0, "lap 41.5", 9},
                                             {static_cast<std::int32_t>(Status::NotFound), "", 0}}));
    for (std::int32_t id : {posted, refused, read, missing, dropped})
        EXPECT_EQ(http.requestState(id), online::ServiceNetworkModuleHTTP::Unknown) << id;
    EXPECT_TRUE(http.requests.empty());
}

TEST_P(ServiceTest, PasswordsAreStoredOnlyAsSaltedHashes) {
    signedIn("alpha");
    signedIn("bravo");
    if (GetParam() != "sqlite") GTEST_SKIP() << "the file is read on SQLite";
    service_.reset();
    std::ifstream in(folder_.path() + "/service.db", std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::ifstream wal(folder_.path() + "/service.db-wal", std::ios::binary);
    all << wal.rdbuf();
    EXPECT_EQ(all.str().find("pass-alpha"), std::string::npos);
    EXPECT_EQ(all.str().find("pass-bravo"), std::string::npos);
}

// The game's client against the real service over loopback.
TEST_P(ServiceTest, TheClientSignsInHostsAndFindsTheGameOverLoopback) {
    // Under TLS, as the program serves: a certificate made now, pinned by the game.
    const std::string cert = folder_.path() + "/service.crt", key = folder_.path() + "/service.key";
    std::string why;
    ASSERT_TRUE(online::makeSelfSignedCertificate(cert, key, {HostIp}, why)) << why;
    auto tls = online::TlsContext::forService(cert, key, why);
    ASSERT_TRUE(tls) << why;
    TcpServer server(*service_);
    server.useTls(tls.get());
    ASSERT_TRUE(server.listen(HostIp, 0, &why)) << why;
    std::atomic<bool> stop{false};
    std::thread t([&] {
        while (!stop)
            server.step(20);
    });
    online::OnlineSettings settings;
    settings.service = "127.0.0.1:" + std::to_string(server.port());
    settings.fingerprint = online::certificateFingerprint(cert);
    auto hostService = online::makeOnlineService(settings),
         browserService = online::makeOnlineService(settings);
    online::OnlineService &host = *hostService, &browser = *browserService;
    auto wait = [](online::OnlineService& s, const bool& done) {
        for (int i = 0; i < 2000 && !done; ++i) {
            s.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done;
    };
    bool done = false;
    Status got = Status::ServerError;
    host.checkAvailability([&](Status s) { got = s, done = true; });
    ASSERT_TRUE(wait(host, done));
    EXPECT_EQ(got, Status::Ok);
    for (online::OnlineService* c : {&host, &browser}) {
        const std::string name = c == &host ? "hoster" : "joiner";
        done = false;
        c->createAccount(name, "password1", [&](Status s) { got = s, done = true; });
        ASSERT_TRUE(wait(*c, done));
        EXPECT_EQ(got, Status::Ok);
        done = false;
        c->signIn(name, "password1", [&](Status s, online::SignedIn) { got = s, done = true; });
        ASSERT_TRUE(wait(*c, done));
        ASSERT_EQ(got, Status::Ok);
    }
    done = false;
    std::int64_t gameId = 0;
    online::HostedGame g;
    g.port = 1000;
    g.keys = {{"hostname", "hoster"}, {"maxplayers", "6"}};
    host.hostGame(g, [&](Status s, std::int64_t id) { got = s, gameId = id, done = true; });
    ASSERT_TRUE(wait(host, done));
    ASSERT_EQ(got, Status::Ok);
    EXPECT_GT(gameId, 0);
    done = false;
    std::vector<online::GameListing> list;
    browser.searchGames("maxplayers <= '6'", [&](Status s, std::vector<online::GameListing> l) {
        got = s, list = std::move(l), done = true;
    });
    ASSERT_TRUE(wait(browser, done));
    ASSERT_EQ(got, Status::Ok);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].gameId, gameId);
    EXPECT_EQ(list[0].publicIp, HostIp);
    EXPECT_EQ(list[0].port, 1000);
    // The client keeps the address the service saw, where joiners behind the same router
    // are told apart from the others.
    EXPECT_EQ(host.publicIp(), HostIp);
    stop = true;
    t.join();
}

INSTANTIATE_TEST_SUITE_P(Stores, ServiceTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

// A TLS service on 127.0.0.1 and a plain one, and the games that reach them with the settings
// of each case: only a game whose check the service's certificate passes gets an answer.
TEST(ServiceTlsTest, TheGameTalksOnlyToTheServiceItWasToldToTrust) {
    testing::TempFolder folder;
    std::string why;
    auto db = testing::freshStore("sqlite", folder, &why);
    ASSERT_TRUE(db) << why;
    ServiceConfig config;
    config.cost.log2N = 10;
    Service service(std::move(db), config);
    ASSERT_TRUE(service.migrate(&why)) << why;
    const std::string cert = folder.path() + "/service.crt", key = folder.path() + "/service.key";
    const std::string otherCert = folder.path() + "/other.crt", otherKey = folder.path() + "/other.key";
    ASSERT_TRUE(online::makeSelfSignedCertificate(cert, key, {HostIp}, why)) << why;
    ASSERT_TRUE(online::makeSelfSignedCertificate(otherCert, otherKey, {HostIp}, why)) << why;
    const std::string pin = online::certificateFingerprint(cert);
    ASSERT_EQ(pin.size(), 64u);
    EXPECT_NE(pin, online::certificateFingerprint(otherCert)) << "every certificate made is its own";
    EXPECT_EQ(online::certificateFingerprint(folder.path() + "/none.crt"), "");
    auto tls = online::TlsContext::forService(cert, key, why);
    ASSERT_TRUE(tls) << why;
    EXPECT_FALSE(online::TlsContext::forService(cert, otherKey, why))
        << "a key that is not the certificate's";
    EXPECT_FALSE(online::TlsContext::forService(folder.path() + "/none.crt", key, why));

    // A certificate that names another address: signed by itself, trusted, and still refused.
    const std::string namedCert = folder.path() + "/named.crt", namedKey = folder.path() + "/named.key";
    ASSERT_TRUE(online::makeSelfSignedCertificate(namedCert, namedKey, {0x7F000009u}, why)) << why;
    auto namedTls = online::TlsContext::forService(namedCert, namedKey, why);
    ASSERT_TRUE(namedTls) << why;
    TcpServer secure(service), plain(service), named(service);
    secure.useTls(tls.get());
    named.useTls(namedTls.get());
    ASSERT_TRUE(secure.listen(HostIp, 0, &why)) << why;
    ASSERT_TRUE(plain.listen(HostIp, 0, &why)) << why;
    ASSERT_TRUE(named.listen(HostIp, 0, &why)) << why;
    std::atomic<bool> stop{false};
    std::thread t([&] {
        while (!stop) {
            secure.step(5);
            plain.step(5);
            named.step(5);
        }
    });
    const std::string at = ":" + std::to_string(secure.port());
    std::string colons;
    for (std::size_t i = 0; i < pin.size(); i += 2)
        colons += (i ? ":" : "") + pin.substr(i, 2);
    std::string upper = colons;
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    struct Case {
        const char* what;
        online::OnlineSettings settings;
        Status expected;
    };
    const Case cases[] = {
        {"pinned", {"127.0.0.1" + at, "", pin}, Status::Ok},
        {"pinned with colons, upper case", {"127.0.0.1" + at, "", upper}, Status::Ok},
        {"signed by the CA file", {"127.0.0.1" + at, cert, ""}, Status::Ok},
        {"another certificate pinned",
         {"127.0.0.1" + at, "", online::certificateFingerprint(otherCert)},
         Status::Unavailable},
        {"another CA", {"127.0.0.1" + at, otherCert, ""}, Status::Unavailable},
        {"an address the certificate does not name",
         {"127.0.0.1:" + std::to_string(named.port()), namedCert, ""},
         Status::Unavailable},
        {"the same, pinned",
         {"127.0.0.1:" + std::to_string(named.port()), "", online::certificateFingerprint(namedCert)},
         Status::Ok},
        {"the system's authorities only", {"127.0.0.1" + at, "", ""}, Status::Unavailable},
        {"a service without TLS",
         {"127.0.0.1:" + std::to_string(plain.port()), "", pin},
         Status::Unavailable},
        {"no address", {"", "", pin}, Status::Unavailable},
        {"a CA file that is not there",
         {"127.0.0.1" + at, folder.path() + "/none.pem", ""},
         Status::Unavailable},
    };
    for (const Case& c : cases) {
        auto game = online::makeOnlineService(c.settings);
        bool done = false;
        Status got = Status::ServerError;
        game->checkAvailability([&](Status s) { got = s, done = true; });
        for (int i = 0; i < 5000 && !done; ++i) {
            game->update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(done) << c.what;
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // A plain game at the TLS service is refused too, and the service goes on serving.
    online::ServiceClient bare(HostIp, secure.port(), nullptr);
    bool done = false;
    Status got = Status::Ok;
    bare.checkAvailability([&](Status s) { got = s, done = true; });
    for (int i = 0; i < 5000 && !done; ++i) {
        bare.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(done);
    EXPECT_NE(got, Status::Ok);
    auto game = online::makeOnlineService({"127.0.0.1" + at, "", pin});
    done = false;
    game->checkAvailability([&](Status s) { got = s, done = true; });
    for (int i = 0; i < 5000 && !done; ++i) {
        game->update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(got, Status::Ok);
    stop = true;
    t.join();
}

TEST(ServiceTlsTest, AConnectionThatNeverFinishesItsHandshakeIsClosedOnTheServersClock) {
    testing::TempFolder folder;
    std::string why;
    auto db = testing::freshStore("sqlite", folder, &why);
    ASSERT_TRUE(db) << why;
    ServiceConfig config;
    config.cost.log2N = 10;
    Service service(std::move(db), config);
    ASSERT_TRUE(service.migrate(&why)) << why;
    const std::string cert = folder.path() + "/service.crt", key = folder.path() + "/service.key";
    ASSERT_TRUE(online::makeSelfSignedCertificate(cert, key, {HostIp}, why)) << why;
    auto tls = online::TlsContext::forService(cert, key, why);
    ASSERT_TRUE(tls) << why;
    std::int64_t now = 1000;
    TcpServer server(service);
    server.clock = [&] { return now; };
    server.useTls(tls.get());
    ASSERT_TRUE(server.listen(HostIp, 0, &why)) << why;

    // One that says nothing, and one that trickles bytes that never make a handshake.
    auto connect = [&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(server.port());
        a.sin_addr.s_addr = htonl(HostIp);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        return fd;
    };
    const int silent = connect(), trickle = connect();
    // A game that finished its handshake and then waits is kept.
    online::ServiceClient game(HostIp, server.port(),
                               online::TlsContext::forClient("", online::certificateFingerprint(cert), why));
    auto ask = [&] {
        bool done = false;
        Status got = Status::ServerError;
        game.checkAvailability([&](Status s) { got = s, done = true; });
        for (int i = 0; i < 2000 && !done; ++i) {
            server.step(1);
            game.update();
        }
        return got;
    };
    ASSERT_EQ(ask(), Status::Ok);
    auto open = [](int fd) {
        char b;
        const ssize_t n = ::recv(fd, &b, 1, MSG_DONTWAIT);
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    };
    // A handshake record's header, then its body a byte a second.
    ::send(trickle, "\x16\x03\x01\x01\x00", 5, MSG_NOSIGNAL);
    for (int s = 0; s < server.handshakeSeconds + 5; ++s) {
        now += 1;
        ::send(trickle, "\x01", 1, MSG_NOSIGNAL);
        for (int i = 0; i < 5; ++i)
            server.step(1);
        if (s < server.handshakeSeconds) {
            EXPECT_TRUE(open(silent)) << s;
            EXPECT_TRUE(open(trickle)) << s;
        }
    }
    EXPECT_FALSE(open(silent));
    EXPECT_FALSE(open(trickle));
    EXPECT_EQ(ask(), Status::Ok) << "the game's connection, well past the handshake's time";
    ::close(silent);
    ::close(trickle);
}

TEST(ServiceClientTest, NoServiceAtTheAddressAnswersUnavailable) {
    // A port nothing listens on: bound and closed at once.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(HostIp);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    const std::uint16_t port = ntohs(a.sin_port);
    ::close(fd);
    online::ServiceClient client(HostIp, port, nullptr);
    bool done = false;
    Status got = Status::Ok;
    client.checkAvailability([&](Status s) { got = s, done = true; });
    for (int i = 0; i < 1000 && !done; ++i) {
        client.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(got, Status::Unavailable);
}

TEST(ServiceClientTest, AServiceThatNeverAnswersTimesOutOnTheClientsClock) {
    // A listener that accepts and never answers.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(HostIp);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(fd, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    // Plain, and under TLS, whose handshake then never ends.
    std::string why;
    std::shared_ptr<const online::TlsContext> pinned =
        online::TlsContext::forClient("", std::string(64, 'a'), why);
    ASSERT_TRUE(pinned) << why;
    for (const auto& tls : {std::shared_ptr<const online::TlsContext>(), pinned}) {
        std::int64_t now = 0;
        online::ServiceClient client(HostIp, ntohs(a.sin_port), tls, [&] { return now; });
        client.timeoutMs = 1000;
        bool done = false;
        Status got = Status::Ok;
        client.checkAvailability([&](Status s) { got = s, done = true; });
        for (int i = 0; i < 20; ++i)
            client.update();
        EXPECT_FALSE(done) << (tls ? "TLS" : "plain");
        now = 1001;
        client.update();
        client.update();
        ASSERT_TRUE(done) << (tls ? "TLS" : "plain");
        EXPECT_EQ(got, Status::Unavailable);
    }
    ::close(fd);
}

TEST(PasswordTest, HashesAreSaltedAndVerifiedOnlyWhole) {
    const ScryptCost cost{10, 8, 1};
    const std::string h1 = hashPassword("secret", cost), h2 = hashPassword("secret", cost);
    ASSERT_FALSE(h1.empty());
    EXPECT_NE(h1, h2); // salted
    EXPECT_EQ(h1.find("secret"), std::string::npos);
    EXPECT_TRUE(verifyPassword("secret", h1));
    EXPECT_TRUE(verifyPassword("secret", h2));
    EXPECT_FALSE(verifyPassword("Secret", h1));
    EXPECT_FALSE(verifyPassword("", h1));
    for (const std::string& bad : {std::string(), std::string("secret"), h1.substr(0, h1.size() - 2),
                                   "scrypt$40$8$1$" + h1.substr(h1.find('$', 12) + 1), h1 + "$x"})
        EXPECT_FALSE(verifyPassword("secret", bad)) << bad;
    EXPECT_TRUE(hashPassword("secret", ScryptCost{30, 8, 1}).empty());
    EXPECT_EQ(randomToken().size(), 64u);
    EXPECT_NE(randomToken(), randomToken());
}

} // namespace
} // namespace service
