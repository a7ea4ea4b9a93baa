#include "net/online/service_friends.h"

#include "net/online/fake_online_service.h"
#include "net/online/service_network.h"

#include <gtest/gtest.h>

namespace online {
namespace {

constexpr const char* Game = "qvfa05pc";

struct Heard : net::NetworkFriendsListener {
    int opened = 0, closed = 0;
    std::vector<int> changed, joined;
    void onListOpened(void*) override { ++opened; }
    void onListClosed() override { ++closed; }
    void onEntryChanged(int index) override { changed.push_back(index); }
    void onJoinFriend(int index) override { joined.push_back(index); }
};

Message friendsAnswer(const std::vector<FriendEntry>& list) {
    Message m;
    for (const FriendEntry& e : list)
        m.rows.push_back({{"name", e.name}, {"status", std::to_string(e.status)}, {"text", e.text}});
    return m;
}

std::vector<std::pair<std::string, std::string>> presences(const FakeOnlineService& fake) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Message& r : fake.requests)
        if (r.code == static_cast<std::uint16_t>(Op::SetPresence))
            out.emplace_back(r.get("status"), r.get("text"));
    return out;
}

TEST(ServiceFriendsTest, TheOpenListFollowsTheFriendsPresence) {
    auto fake = std::make_shared<FakeOnlineService>();
    fake->script(Op::Friends, friendsAnswer({{"ann", 1, ""}, {"bob", 2, "qvfa05pc:bob"}}));
    fake->script(Op::Friends, friendsAnswer({{"ann", 3, "qvfa05pc:ann"}, {"bob", 2, "qvfa05pc:bob"}}));
    ServiceNetworkFriends friends(fake, Game);
    Heard heard;
    friends.addListener(&heard);
    friends.openList(0);
    fake->update();
    EXPECT_EQ(heard.opened, 1);
    ASSERT_EQ(friends.rows().size(), 2u);
    EXPECT_EQ(friends.rows()[0].flags, 0x4u); // online
    EXPECT_EQ(friends.rows()[1].flags, 0x8u); // playing
    EXPECT_EQ(heard.changed, (std::vector<int>{0, 1}));
    heard.changed.clear();
    // Refreshed on the list's own clock: only what changed is told.
    friends.tick(ServiceNetworkFriends::RefreshSeconds / 2);
    fake->update();
    EXPECT_TRUE(heard.changed.empty());
    friends.tick(ServiceNetworkFriends::RefreshSeconds / 2);
    fake->update();
    EXPECT_EQ(heard.changed, std::vector<int>{0});
    EXPECT_EQ(friends.rows()[0].flags, 0x10u); // hosting now
    EXPECT_EQ(friends.addFriendByName("ann"), 7);
    friends.closeList();
    EXPECT_EQ(heard.closed, 1);
    const std::size_t asked = fake->requests.size();
    friends.tick(ServiceNetworkFriends::RefreshSeconds * 2);
    fake->update();
    EXPECT_EQ(fake->requests.size(), asked) << "a closed list asks nothing";
    friends.removeListener(&heard);
}

TEST(ServiceFriendsTest, OnlyAFriendInOurGameIsJoined) {
    struct Case {
        const char* what;
        FriendEntry entry;
        int result;
        bool joined, inGame;
        const char* host; // the host isInGameHostedBy answers yes for
    };
    const Case cases[] = {
        {"playing", {"ann", 2, "qvfa05pc:ann"}, 1, true, true, "ann"},
        {"hosting", {"ann", 3, "qvfa05pc:host1"}, 1, true, true, "host1"},
        {"online only", {"ann", 1, "qvfa05pc:"}, 1, false, false, ""},
        {"offline", {"ann", 0, ""}, 1, false, false, ""},
        {"chatting", {"ann", 4, "qvfa05pc:ann"}, 1, false, false, ""},
        {"another game", {"ann", 2, "othergame:ann"}, 0, false, true, ""},
        {"a longer game name", {"ann", 2, "qvfa05pcX:ann"}, 0, false, true, ""},
        {"no host", {"ann", 3, "qvfa05pc:"}, 0, false, true, ""},
        {"no colon", {"ann", 2, "qvfa05pc"}, 0, false, true, ""},
    };
    for (const Case& c : cases) {
        auto fake = std::make_shared<FakeOnlineService>();
        fake->script(Op::Friends, friendsAnswer({c.entry}));
        ServiceNetworkFriends friends(fake, Game);
        Heard heard;
        friends.addListener(&heard);
        friends.openList(0);
        fake->update();
        EXPECT_EQ(friends.joinFriendGame(0), c.result) << c.what;
        EXPECT_EQ(heard.joined, c.joined ? std::vector<int>{0} : std::vector<int>{}) << c.what;
        EXPECT_EQ(friends.isInGame(0), int(c.inGame)) << c.what;
        if (*c.host) {
            EXPECT_EQ(friends.isInGameHostedBy(0, c.host), 1) << c.what;
        }
        EXPECT_EQ(friends.isInGameHostedBy(0, "someone"), 0) << c.what;
        EXPECT_EQ(friends.isInGameHostedBy(0, ""), 0) << c.what;
        EXPECT_EQ(friends.joinFriendGame(1), 0) << c.what << ": no such friend";
        friends.removeListener(&heard);
    }
}

TEST(ServiceFriendsTest, TheStatusLineAndTheListsChangesReachTheService) {
    auto fake = std::make_shared<FakeOnlineService>();
    fake->script(Op::Friends, friendsAnswer({{"ann", 1, ""}, {"bob", 1, ""}, {"cid", 1, ""}}));
    {
        auto friends = ServiceOnlineServices(fake).createFriends();
        auto& f = static_cast<ServiceNetworkFriends&>(*friends);
        f.setOnline(0);
        f.setStatus(8, "ann");
        f.setStatus(16, std::string(100, 'h').c_str());
        f.setStatus(32, "ignored");
        f.setStatus(64, "nothing");
        f.setStatus(8, "a\x01\x7f"
                       "b");
        f.openList(0);
        fake->update();
        // Removing the second of three leaves the third in the second place.
        EXPECT_EQ(f.removeFriend(1), 1);
        ASSERT_EQ(f.rows().size(), 2u);
        EXPECT_EQ(f.rows()[1].name, "cid");
        EXPECT_EQ(f.removeFriend(5), 0);
        EXPECT_EQ(f.addFriendByName("dan"), 0);
        fake->update();
    }
    // The friends object gone: offline.
    const auto seen = presences(*fake);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"1", "qvfa05pc:"}, {"2", "qvfa05pc:ann"}, {"3", ("qvfa05pc:" + std::string(100, 'h')).substr(0, 64)},
        {"4", ""},          {"2", "qvfa05pc:ab"},  {"0", ""},
    };
    EXPECT_EQ(seen, expected);
    std::vector<std::string> changes;
    for (const Message& r : fake->requests)
        if (r.code == static_cast<std::uint16_t>(Op::RemoveFriend) ||
            r.code == static_cast<std::uint16_t>(Op::AddFriend))
            changes.push_back(r.get("name"));
    EXPECT_EQ(changes, (std::vector<std::string>{"bob", "dan"}));
    // The answer to the request made before the object went reaches nothing.
    fake->update();
}

} // namespace
} // namespace online
