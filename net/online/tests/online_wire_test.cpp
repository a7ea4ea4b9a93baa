#include "net/online/fake_online_service.h"
#include "net/online/game_filter.h"
#include "net/online/message_service.h"
#include "net/online/wire.h"

#include <gtest/gtest.h>

namespace online {
namespace {

Message sample() {
    Message m;
    m.code = 12;
    m.set("filter", "maxplayers <= '6'");
    m.set("empty", "");
    m.rows.push_back({{"a", "1"}, {"b", std::string("\0\xff", 2)}});
    m.rows.push_back({});
    return m;
}

TEST(OnlineWire, MessagesRoundTripThroughFrames) {
    const Message m = sample();
    const auto frame = encodeFrame(m);
    ASSERT_GT(frame.size(), FrameHeaderBytes);
    bool tooLarge = true;
    auto n = frameBodyLength(frame.data(), frame.size(), tooLarge);
    ASSERT_TRUE(n);
    EXPECT_FALSE(tooLarge);
    EXPECT_EQ(*n, frame.size() - FrameHeaderBytes);
    Message back;
    ASSERT_TRUE(decodeBody(frame.data() + FrameHeaderBytes, *n, back));
    EXPECT_EQ(back.code, m.code);
    EXPECT_EQ(back.fields, m.fields);
    EXPECT_EQ(back.rows, m.rows);
}

TEST(OnlineWire, ReadersRefuseBrokenBodies) {
    const auto body = encodeBody(sample());
    // Every cut of a valid body is refused, and so is a byte more.
    for (std::size_t cut = 0; cut < body.size(); ++cut) {
        Message m;
        EXPECT_FALSE(decodeBody(body.data(), cut, m)) << cut;
    }
    auto longer = body;
    longer.push_back(0);
    Message m;
    EXPECT_FALSE(decodeBody(longer.data(), longer.size(), m));

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"a repeated key", {1, 0, 2, 0, 1, 'a', 0, 0, 1, 'a', 0, 0, 0, 0}},
        {"a key with a space", {1, 0, 1, 0, 1, ' ', 0, 0, 0, 0}},
        {"an empty key", {1, 0, 1, 0, 0, 0, 0, 0, 0}},
        {"too many fields", {1, 0, 65, 0}},
        {"too many rows", {1, 0, 0, 0, 0xF5, 0x01}},
        {"a value above its bound", {1, 0, 1, 0, 1, 'a', 0x01, 0x10}},
    };
    for (const Case& c : cases) {
        Message out;
        EXPECT_FALSE(decodeBody(c.bytes.data(), c.bytes.size(), out)) << c.what;
    }
    // A frame header above the bound is refused before its body is read.
    const std::uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0x7F};
    bool tooLarge = false;
    EXPECT_EQ(frameBodyLength(huge, 4, tooLarge), std::optional<std::size_t>(0));
    EXPECT_TRUE(tooLarge);
    EXPECT_FALSE(frameBodyLength(huge, 3, tooLarge));
}

TEST(OnlineWire, WritersKeepTheBounds) {
    Message m;
    m.set("v", std::string(MaxValueBytes + 1, 'x'));
    EXPECT_TRUE(encodeFrame(m).empty());
    Message k;
    k.set(std::string(MaxKeyBytes + 1, 'k'), "");
    EXPECT_TRUE(encodeFrame(k).empty());
    Message rows;
    rows.rows.resize(MaxRows + 1);
    EXPECT_TRUE(encodeFrame(rows).empty());
}

TEST(OnlineWire, IntegersAreWholeAndInRange) {
    EXPECT_EQ(parseInt("12", 0, 20), 12);
    EXPECT_EQ(parseInt("-3", -5, 5), -3);
    for (const char* bad : {"", " 1", "1 ", "1x", "0x10", "21", "99999999999999999999999", "+1"})
        EXPECT_FALSE(parseInt(bad, 0, 20)) << bad;
}

TEST(GameFilterTest, TheSearchBuildsAndTheServiceParsesTheSameFilter) {
    const std::string text = buildFilter({{"maxplayers", "6"}, {"trackID", "12"}});
    EXPECT_EQ(text, "maxplayers <= '6' and trackID = '12'");
    GameFilter f;
    ASSERT_TRUE(parseFilter(text, f));
    ASSERT_EQ(f.clauses.size(), 2u);
    EXPECT_TRUE(f.matches({{"maxplayers", "6"}, {"trackid", "12"}}));
    EXPECT_TRUE(f.matches({{"MAXPLAYERS", "4"}, {"trackID", "12"}}));
    EXPECT_FALSE(f.matches({{"maxplayers", "10"}, {"trackID", "12"}})); // 10 > 6 as numbers, not texts
    EXPECT_FALSE(f.matches({{"maxplayers", "6"}}));                     // a missing key never matches
}

TEST(GameFilterTest, AQuoteInAValueCannotChangeTheFilter) {
    // A friend's host name as the location text gives it.
    const std::string name = "x' or hostname != '";
    const std::string text = buildFilter({{"hostname", name}});
    GameFilter f;
    ASSERT_TRUE(parseFilter(text, f));
    ASSERT_EQ(f.clauses.size(), 1u);
    EXPECT_EQ(f.clauses[0].value, name);
    EXPECT_FALSE(f.matches({{"hostname", "someone"}}));
    EXPECT_TRUE(f.matches({{"hostname", name}}));
}

TEST(GameFilterTest, ParserRefusesWhatIsNotAFilter) {
    GameFilter f;
    EXPECT_TRUE(parseFilter("", f));
    EXPECT_TRUE(parseFilter("   ", f));
    EXPECT_TRUE(f.clauses.empty());
    EXPECT_TRUE(parseFilter("numplayers>=2 AND gametype<>'race'", f));
    EXPECT_EQ(f.clauses.size(), 2u);
    std::string many;
    for (int i = 0; i <= static_cast<int>(MaxFilterClauses); ++i)
        many += (i ? " and " : "") + std::string("a = 1");
    for (const std::string& bad :
         {std::string("hostname"), std::string("hostname ="), std::string("= 'x'"), std::string("a = 'open"),
          std::string("a = 1 or b = 2"), std::string("a = 1 and"), std::string("a == 1"),
          std::string("a = -"), std::string("1a = 1"), std::string("a = 1; drop table games"), many,
          "a = '" + std::string(MaxFilterBytes, 'x') + "'"}) {
        std::string why;
        EXPECT_FALSE(parseFilter(bad, f, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
        EXPECT_TRUE(f.clauses.empty());
    }
}

TEST(JoinTest, AJoinerBehindTheHostsRouterUsesThePrivateAddress) {
    GameListing g;
    g.publicIp = 0x01020304u;
    g.privateIp = 0xC0A80105u;
    g.port = 11000;
    struct Case {
        const char* what;
        std::uint32_t own, privateIp, want;
    };
    const Case cases[] = {
        {"same public address", 0x01020304u, 0xC0A80105u, 0xC0A80105u},
        {"another public address", 0x05060708u, 0xC0A80105u, 0x01020304u},
        {"same public address, no private one", 0x01020304u, 0, 0x01020304u},
    };
    for (const Case& c : cases) {
        g.privateIp = c.privateIp;
        const JoinAddress a = joinAddress(g, c.own);
        EXPECT_EQ(a.ip, c.want) << c.what;
        EXPECT_EQ(a.port, 11000) << c.what;
    }
}

TEST(JoinTest, AFriendsLocationFindsOnlyThisGamesHost) {
    std::string filter;
    EXPECT_TRUE(friendGameFilter("qvfa05pc:rider_1", "qvfa05pc", filter));
    EXPECT_EQ(filter, "hostname = 'rider_1'");
    EXPECT_TRUE(friendGameFilter("qvfa05pc:o'brien", "qvfa05pc", filter));
    GameFilter f;
    ASSERT_TRUE(parseFilter(filter, f));
    EXPECT_EQ(f.clauses.at(0).value, "o'brien");
    for (const char* bad : {"othergame:rider_1", "qvfa05pc:", ":rider_1", "qvfa05pc", "", "qvfa05p:rider_1"})
        EXPECT_FALSE(friendGameFilter(bad, "qvfa05pc", filter)) << bad;
}

// Runs the service's completions until the flag is set (the fake answers at the next update).
template <class F> void drain(OnlineService& s, F&& done) {
    for (int i = 0; i < 10 && !done(); ++i)
        s.update();
}

TEST(OnlineServiceTest, NoServiceAnswersUnavailableAndNeverInsideTheCall) {
    auto none = makeNoOnlineService();
    int calls = 0;
    Status got = Status::Ok;
    none->checkAvailability([&](Status s) {
        ++calls;
        got = s;
    });
    none->searchGames("", [&](Status s, std::vector<GameListing> list) {
        ++calls;
        EXPECT_EQ(s, Status::Unavailable);
        EXPECT_TRUE(list.empty());
    });
    EXPECT_EQ(calls, 0);
    none->update();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(got, Status::Unavailable);
}

TEST(OnlineServiceTest, SignInKeepsTheTokenAndSendsIt) {
    FakeOnlineService fake;
    Message ok;
    ok.set("profile", "7");
    ok.set("name", "rider_1");
    ok.set("token", std::string(64, 'a'));
    fake.script(Op::SignIn, ok);
    SignedIn who;
    bool done = false;
    fake.signIn("rider_1", "secret-pass", [&](Status s, SignedIn in) {
        EXPECT_EQ(s, Status::Ok);
        who = in;
        done = true;
    });
    drain(fake, [&] { return done; });
    EXPECT_EQ(who.profileId, 7);
    EXPECT_EQ(fake.token(), std::string(64, 'a'));
    fake.setPresence(1, "qvfa05pc:rider_1", [](Status) {});
    ASSERT_EQ(fake.requests.size(), 2u);
    EXPECT_EQ(fake.requests[1].get("token"), std::string(64, 'a'));
    // Bad names never leave the game.
    Status bad = Status::Ok;
    fake.signIn("a b", "x", [&](Status s, SignedIn) { bad = s; });
    fake.update();
    EXPECT_EQ(bad, Status::BadRequest);
    EXPECT_EQ(fake.requests.size(), 2u);
}

TEST(OnlineServiceTest, AnswersThatBreakTheirBoundsAreServerErrors) {
    struct Case {
        const char* what;
        Op op;
        Fields fields;
        std::vector<Fields> rows;
    };
    const Case cases[] = {
        {"sign-in without a token", Op::SignIn, {{"profile", "1"}, {"name", "abc"}}, {}},
        {"sign-in with profile 0",
         Op::SignIn,
         {{"profile", "0"}, {"name", "abc"}, {"token", std::string(64, 'a')}},
         {}},
        {"a listing on port 0",
         Op::SearchGames,
         {},
         {{{"game", "1"}, {"host", "abc"}, {"public", "1.2.3.4"}, {"private", ""}, {"port", "0"}}}},
        {"a listing with a bad address",
         Op::SearchGames,
         {},
         {{{"game", "1"}, {"host", "abc"}, {"public", "1.2.3"}, {"private", ""}, {"port", "5"}}}},
        {"ranks out of order",
         Op::Leaderboard,
         {},
         {{{"rank", "2"}, {"name", "abc"}, {"best", "5"}}, {{"rank", "1"}, {"name", "abd"}, {"best", "6"}}}},
        {"more wins than races", Op::PlayerStats, {{"races", "1"}, {"wins", "2"}, {"holeshots", "0"}}, {}},
        {"a friend with a bad name", Op::Friends, {}, {{{"name", "a'b"}, {"status", "1"}}}},
    };
    for (const Case& c : cases) {
        FakeOnlineService fake;
        Message a;
        a.fields = c.fields;
        a.rows = c.rows;
        fake.script(c.op, a);
        Status got = Status::Ok;
        switch (c.op) {
        case Op::SignIn:
            fake.signIn("abc", "password", [&](Status s, SignedIn) { got = s; });
            break;
        case Op::SearchGames:
            fake.searchGames("", [&](Status s, std::vector<GameListing>) { got = s; });
            break;
        case Op::Leaderboard:
            fake.leaderboard("t1", 10, [&](Status s, std::vector<LeaderboardRow>) { got = s; });
            break;
        case Op::PlayerStats:
            fake.playerStats("abc", [&](Status s, PlayerStats) { got = s; });
            break;
        default:
            fake.friends([&](Status s, std::vector<FriendEntry>) { got = s; });
            break;
        }
        fake.update();
        EXPECT_EQ(got, Status::ServerError) << c.what;
    }
}

} // namespace
} // namespace online
