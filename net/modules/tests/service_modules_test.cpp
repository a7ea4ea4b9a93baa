#include "net/modules/service_modules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace net;

class Presence : public ::testing::Test {
protected:
    void SetUp() override { NetworkPresence::clearRecords(); }
    void TearDown() override { NetworkPresence::clearRecords(); }
    NetworkPresence presence;
};

TEST_F(Presence, LoggingInTwiceWithTheSameAccountReusesItsRecord) {
    presence.login("rider", "r@example.org", "pw");
    presence.logout();
    presence.login("rider", "r@example.org", "pw");
    EXPECT_EQ(NetworkPresence::records().size(), 1u);
    EXPECT_EQ(NetworkPresence::currentIndex(), 0);
    EXPECT_STREQ(presence.currentPassword(), "pw");
    presence.login("rider", "r@example.org", "other"); // one field differs: a new record
    EXPECT_EQ(NetworkPresence::records().size(), 2u);
    EXPECT_EQ(NetworkPresence::currentIndex(), 1);
}

TEST_F(Presence, AFailedLoginDropsTheRecordAndTellsTheListeners) {
    struct Heard : NetworkPresenceListener {
        std::vector<bool> failed;
        void onConnectResult(const char*, const AccountRecord*, std::int32_t, bool f, const char*) override {
            failed.push_back(f);
        }
    } heard;
    presence.addListener(&heard);
    presence.login("a", "b", "c");
    presence.loginResult(true, 5, "refused");
    EXPECT_EQ(presence.loggedIn, 0);
    EXPECT_TRUE(NetworkPresence::records().empty());
    EXPECT_EQ(presence.currentPassword(), nullptr);
    presence.newProfile("n"); // no current record: empty e-mail and password
    EXPECT_STREQ(NetworkPresence::records()[0].email, "");
    presence.login("a", "b", "c");
    presence.loginResult(false, 7, "");
    EXPECT_EQ(NetworkPresence::records()[1].status, 7);
    presence.dropRecordWithStatus(7);
    EXPECT_EQ(NetworkPresence::currentIndex(), -1);
    EXPECT_EQ(presence.pendingRecord, 0); // the record before the dropped one keeps its index
    EXPECT_EQ(heard.failed, (std::vector<bool>{true, false}));
}

TEST_F(Presence, LongFieldsAreCutToTheirRecord) {
    const std::string longNick(100, 'n');
    presence.addAndLogin(longNick.c_str(), "e", "p");
    EXPECT_EQ(std::strlen(NetworkPresence::records()[0].nick), 30u);
}

TEST(NetworkStats, ASetBeyondTheCapacityIsRefusedAndLeavesTheTable) {
    NetworkStats stats;
    stats.initStats(2, 0, nullptr, 0);
    EXPECT_TRUE(stats.setStat(1, 10, 0));
    EXPECT_TRUE(stats.setStat(2, 20, 0));
    EXPECT_FALSE(stats.setStat(3, 30, 0));
    EXPECT_TRUE(stats.setStat(2, 21, 1)); // an existing key still changes
    std::int32_t v = 0, e = 0;
    EXPECT_FALSE(stats.getStat(3, &v, &e));
    ASSERT_TRUE(stats.getStat(2, &v, &e));
    EXPECT_EQ(v, 21);
    EXPECT_EQ(e, 1);
    EXPECT_EQ(stats.stats().size(), 2u);
    NetworkStats none;
    none.initStats(-4, 0, nullptr, 0);
    EXPECT_FALSE(none.setStat(1, 1, 1));
}

TEST(NetworkFriends, TheTitleIsCutToTheBufferAndTheBaseClearsItsInviteBits) {
    NetworkFriends friends;
    char shortBuffer[6];
    friends.getGameTitle(shortBuffer, sizeof shortBuffer);
    EXPECT_STREQ(shortBuffer, "Kestr");
    char whole[64];
    friends.getGameTitle(whole, sizeof whole);
    EXPECT_STREQ(whole, "Kestrun Farrowind");
    friends.getGameTitle(nullptr, 0);

    struct Heard : NetworkFriendsListener {
        std::vector<std::uint32_t> bits;
        void onInvitationsChanged(std::uint32_t b) override { bits.push_back(b); }
    } heard;
    friends.addListener(&heard);
    friends.addListener(&heard);
    friends.pendingInvites = 0x100 | 0x200 | 0x8000 | 0x1;
    friends.answerInvitation(0, true);
    EXPECT_EQ(friends.pendingInvites, 0x8001u);
    friends.answerFriendRequest(0, false);
    EXPECT_EQ(friends.pendingInvites, 0x1u);
    friends.clearInvites();
    EXPECT_EQ(heard.bits, (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(friends.findFriend(3), -1);
}

TEST(NetworkServer, AttributesAreDeclaredEmptyAndListenersHearInOrder) {
    NetworkServer server;
    server.init(9);
    EXPECT_EQ(server.active(), 1);
    server.start();
    EXPECT_EQ(server.active(), 0);
    ASSERT_TRUE(server.declareAttribute("numlaps"));
    EXPECT_STREQ(server.findAttribute("NUMLAPS")->value, "");
    EXPECT_TRUE(server.setIntAttribute("numlaps", 3));
    EXPECT_STREQ(server.attributeAt(0).value, "3");
    EXPECT_FALSE(server.setStringAttribute("absent", "x"));

    struct Heard : NetworkServerListener {
        std::vector<int>* order;
        int id;
        void onServerStatus(NetworkServer*, std::int32_t code) override { order->push_back(id * 10 + code); }
    };
    std::vector<int> order;
    Heard a, b, c;
    a.order = b.order = c.order = &order;
    a.id = 1, b.id = 2, c.id = 3;
    server.addListener(&a);
    server.addListener(&b);
    server.addListener(&c);
    server.removeListener(&a);
    server.notifyListeners(1);
    EXPECT_EQ(order, (std::vector<int>{21, 31}));
    EXPECT_EQ(server.rows[0].slot, -1);
}

} // namespace
