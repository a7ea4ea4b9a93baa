#include "game/ui/pages/qv_pages_network_friends.h"
#include "game/ui/pages/tests/network_pages_fixture.h"

namespace game::testing {
namespace {

TEST(FriendFlags, TheFirstFlagThatAppliesChoosesIconTextAndMenu) {
    struct Case {
        std::uint32_t flags;
        const char *icon, *text;
        int kind;
    };
    const Case cases[] = {
        {0, "", "STR_FRIEND_LIST_STATUS_OFFLINE", 3},
        {0x4, "ui\\tex\\online_FriendOnline", "STR_FRIEND_LIST_STATUS_ONLINE", 4},
        {0x8 | 0x4, "ui\\tex\\online_FriendOnline", "STR_FRIEND_LIST_STATUS_PLAYING", 8},
        {0x80 | 0x8, "ui\\tex\\online_FriendOnline", "STR_FRIEND_LIST_STATUS_PLAYING", 7},
        {0x400000, "", "STR_FRIEND_LIST_STATUS_OFFLINE", 7},
        {0x100, "ui\\tex\\online_GameInviteReceived", "STR_FRIEND_LIST_STATUS_INVITING", 6},
        {0x400 | 0x4, "ui\\tex\\online_GameInviteSent", "STR_FRIEND_LIST_STATUS_INVITED", 5},
        {0x10000, "ui\\tex\\online_FriendInviteSent", "STR_FRIEND_LIST_STATUS_REQUESTED", 2},
        {0x8000 | 0x300, "ui\\tex\\online_GameInviteReceived", "STR_FRIEND_LIST_STATUS_INVITING", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_STREQ(qvFriendIcon(c.flags), c.icon);
        EXPECT_STREQ(qvFriendStatusText(c.flags), c.text);
        EXPECT_EQ(qvFriendMenuKind(c.flags), c.kind);
    }
}

class FriendListPopup : public NetworkPagesTest {
protected:
    void SetUp() override {
        NetworkPagesTest::SetUp();
        port.networkMode = QvNetOnline;
        open("Network Main");
        popup = page<QvNetWaitPopup>("Popup Network Get Friend List");
        ASSERT_NE(popup, nullptr);
        popup->previousPage = "Network Main";
    }
    QvNetWaitPopup* popup = nullptr;
};

TEST_F(FriendListPopup, TheListAskedForLeadsToTheFriendsOrThePlayers) {
    port.friendListKind = 1;
    port.friendRecords = {{"Kel", 0x4, ""}};
    open("Popup Network Get Friend List");
    EXPECT_TRUE(port.friends);
    run(0.6f);
    EXPECT_TRUE(port.called("requestFriendList"));
    port.send(QvNetEventFriendListReceived);
    ui.tick(0);
    EXPECT_EQ(top(), "Network Friend List");

    port.friendListKind = 0;
    open("Popup Network Get Friend List");
    run(0.6f);
    port.send(QvNetEventFriendListReceived);
    ui.tick(0);
    EXPECT_EQ(top(), "Network Player List");
}

TEST_F(FriendListPopup, NoFriendsIsToldAndTheListThatNeverComesTimesOut) {
    port.friendListKind = 1;
    open("Popup Network Get Friend List");
    run(0.6f);
    port.send(QvNetEventFriendListReceived);
    EXPECT_EQ(popup->messageId, "STR_NO_FRIENDS");
    EXPECT_EQ(port.friendListKind, 0);
    popup->onAccept(nullptr);
    ui.tick(0);
    EXPECT_EQ(top(), "Network Main");

    open("Popup Network Get Friend List");
    run(0.6f + QvNetWaitPopup::AnswerTimeOut + 0.2f);
    EXPECT_EQ(popup->messageId, "STR_FRIEND_LIST_NOT_RECEIVED");
    EXPECT_EQ(popup->inputEnabled, 1);
}

} // namespace
} // namespace game::testing
