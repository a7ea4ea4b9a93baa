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
        // A mark exactly when there is an icon; requests and invitations received look alike.
        EXPECT_EQ(qvFriendIconColor(c.flags) != 0, *c.icon != 0);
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

// The pages past the popup: the lists, their menus and the closing popup.
class FriendPages : public NetworkPagesTest {
protected:
    void SetUp() override {
        NetworkPagesTest::SetUp();
        port.networkMode = QvNetOnline;
        port.friends = true;
        open("Network Main");
    }
    // The popup's line answered as its listeners would hear it.
    void answer(int line) {
        auto* popup = page<QvPagePopup>("Popup");
        ASSERT_NE(popup, nullptr);
        const auto listeners = popup->listeners();
        const int result = popup->resultOf(line);
        for (QvPopupListener* l : listeners)
            l->onPopupResult(popup, result);
        ui.tick(0);
    }
    QvPageNetFriendMenu* menuOf(const char* name) {
        for (std::size_t i = 0; i < port.friendRecords.size(); ++i)
            if (port.friendRecords[i].name == name) port.selectedFriend = int(i);
        open("Network Friend Menu");
        return page<QvPageNetFriendMenu>("Network Friend Menu");
    }
    // The closing popup's wait and the manager's word that the list is closed.
    void closeList() {
        run(0.6f);
        EXPECT_TRUE(port.called("closeFriendList"));
        port.send(QvNetEventFriendListClosed);
        ui.tick(0);
    }
};

TEST_F(FriendPages, TheMenuOffersWhatTheFlagsAndTheSessionAllow) {
    struct Case {
        std::uint32_t flags;
        bool hosting;
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {0, false, {"Remove Friend"}},
        {0x4, true, {"Invite", "Remove Friend"}},
        {0x8000, false, {"Accept Request", "Decline Request"}},
        // A request each way: only the own can be withdrawn.
        {0x8000 | 0x10000, false, {"Cancel Request"}},
        {0x400 | 0x4, false, {"Remove Friend", "Cancel Invite"}},
        // Invited and inviting: the own invitation is withdrawn rather than sent again.
        {0x300 | 0x400, true, {"Remove Friend", "Accept Invite", "Decline Invite", "Cancel Invite"}},
        {0x100, true, {"Remove Friend", "Accept Invite", "Decline Invite", "Invite"}},
        {0x80 | 0x8, false, {"Join", "Remove Friend"}},
        {0x400000, true, {"Join", "Invite", "Remove Friend"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        port.host = c.hosting;
        port.friendRecords = {{"Kel", c.flags, "Kestrun"}};
        EXPECT_EQ(menuOf("Kel")->offered, c.offered);
        ui.popPage(0, 0, nullptr);
        ui.tick(0);
    }
}

TEST_F(FriendPages, RemovingFriendsGoesBackToTheListUntilNoneIsLeft) {
    port.friendListKind = 1;
    port.friendRecords = {{"Kel", 0x4, "Kestrun"}, {"Ria", 0, ""}};
    open("Network Friend List");
    auto* list = page<QvPageNetFriendList>("Network Friend List");
    EXPECT_EQ(list->rows(), 2);
    // The first friend's details: online in our game.
    EXPECT_EQ(list->statusShown, "STR_FRIEND_LIST_STATUS_ONLINE");
    EXPECT_TRUE(list->gameShown);
    list->onAccept(nullptr);
    ui.tick(0);
    EXPECT_EQ(top(), "Network Friend Menu");
    EXPECT_EQ(port.selectedFriend, 0);

    auto* menu = page<QvPageNetFriendMenu>("Network Friend Menu");
    menu->chooseItem("Remove Friend");
    menu->goToNextPage();
    ui.tick(0);
    ASSERT_EQ(top(), "Popup");
    EXPECT_EQ(page<QvPagePopup>("Popup")->selectedLine(), 1); // "no" first
    answer(1);
    EXPECT_EQ(top(), "Network Friend Menu");
    EXPECT_EQ(port.friendRecords.size(), 2u);
    menu->chooseItem("Remove Friend");
    menu->goToNextPage();
    ui.tick(0);
    answer(0);
    EXPECT_TRUE(port.called("friend 0 Kel"));
    EXPECT_EQ(top(), "Network Friend List");
    EXPECT_EQ(list->rows(), 1);
    EXPECT_EQ(list->statusShown, "STR_FRIEND_LIST_STATUS_OFFLINE");
    EXPECT_FALSE(list->gameShown);

    // The last one: no friends are left, said, and the list closes back to the hub.
    menu = menuOf("Ria");
    menu->chooseItem("Remove Friend");
    menu->goToNextPage();
    ui.tick(0);
    answer(0);
    EXPECT_TRUE(port.called("friend 0 Ria"));
    ASSERT_EQ(top(), "Popup");
    EXPECT_EQ(port.friendListKind, 0);
    answer(0);
    EXPECT_EQ(top(), "Popup Network Close Friend List");
    closeList();
    EXPECT_EQ(top(), "Network Main");
    EXPECT_EQ(stack(), (std::vector<std::string>{"Start", "Network Main"}));
}

TEST_F(FriendPages, AFriendTheServiceTakesOffClosesItsMenu) {
    port.friendRecords = {{"Kel", 0x4, ""}, {"Ria", 0x4, ""}};
    auto* menu = menuOf("Ria");
    // Another friend changed: the menu stays on Ria, found again by her name.
    port.friendRecords.erase(port.friendRecords.begin());
    port.send(QvNetEventFriendChanged);
    EXPECT_EQ(menu->closing, 0);
    EXPECT_EQ(port.selectedFriend, 0);
    port.friendRecords.clear();
    port.send(QvNetEventFriendChanged);
    EXPECT_EQ(menu->closing, 2);
    ui.tick(0.1f);
    ui.tick(0);
    EXPECT_EQ(top(), "Popup"); // STR_NO_FRIENDS
}

TEST_F(FriendPages, JoiningAFriendSearchesForItsGameOrAsksToEndTheOwn) {
    port.friendListKind = 1;
    port.friendRecords = {{"Kel", 0x80 | 0x8, "Kestrun"}};
    auto* menu = menuOf("Kel");
    menu->chooseItem("Join");
    EXPECT_EQ(menu->nextPage, "Popup Network Friend Search");
    EXPECT_EQ(port.friendListKind, 0);
    EXPECT_EQ(port.joinUninvited, 1);

    port.host = true;
    menu->chooseItem("Join");
    menu->goToNextPage();
    ui.tick(0);
    ASSERT_EQ(top(), "Popup");
    answer(0); // "STR_CONTINUE"
    EXPECT_EQ(top(), "Popup Network Host Delete");
}

TEST_F(FriendPages, TheClosingPopupReturnsWhereThePlayerCameFrom) {
    struct Case {
        bool host, client;
        const char* page;
    };
    for (const Case& c : {Case{false, false, "Network Main"}, Case{true, false, "Network Host Options"},
                          Case{false, true, "Network Client Options"}}) {
        SCOPED_TRACE(c.page);
        port.host = c.host;
        port.client = c.client;
        open("Popup Network Close Friend List");
        closeList();
        EXPECT_EQ(top(), c.page);
    }
}

TEST_F(FriendPages, APlayerMetIsAddedAsAFriendOrBannedByTheHost) {
    port.localPlayerSlot = 0;
    open("Network Player List");
    auto* list = page<QvPageNetPlayerList>("Network Player List");
    EXPECT_TRUE(list->players().empty());
    list->onAccept(nullptr); // nothing to choose: the list stays
    ui.tick(0);
    EXPECT_EQ(top(), "Network Player List");

    port.players[0] = {"Me"};
    port.players[2] = {"Ria"};
    port.players[4] = {"Kel"};
    port.friendRecords = {{"Kel", 0x4, ""}};
    port.send(19);
    ASSERT_EQ(list->players().size(), 2u); // the local player is not listed
    EXPECT_EQ(list->players()[0].name, "Ria");

    struct Case {
        const char* player;
        bool host;
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {"Ria", false, {"Add Friend"}},
        {"Ria", true, {"Ban Player", "Add Friend"}},
        {"Kel", false, {}},
        {"Kel", true, {"Ban Player"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.player + std::string(c.host ? " host" : ""));
        port.host = c.host;
        port.selectedPlayer = c.player;
        open("Network Player Menu");
        auto* menu = page<QvPageNetPlayerMenu>("Network Player Menu");
        EXPECT_EQ(menu->offered, c.offered);
        EXPECT_EQ(menu->statusShown, std::string(c.player) == "Kel" ? "STR_PLAYER_LIST_STATUS_FRIEND" : "");
        ui.popPage(0, 0, nullptr);
        ui.tick(0);
    }

    port.host = false;
    list->onAccept(nullptr);
    ui.tick(0);
    ASSERT_EQ(top(), "Network Player Menu");
    EXPECT_EQ(port.selectedPlayer, "Ria");
    auto* menu = page<QvPageNetPlayerMenu>("Network Player Menu");
    menu->chooseItem("Ban Player"); // not offered to a client
    EXPECT_TRUE(menu->nextPage.empty());
    menu->chooseItem("Add Friend");
    menu->goToNextPage();
    ui.tick(0);
    ASSERT_EQ(top(), "Popup");
    answer(0);
    EXPECT_TRUE(port.called("requestFriend Ria"));
    EXPECT_FALSE(port.called("ban Ria"));
    EXPECT_EQ(top(), "Network Player List");

    list->goBack();
    ui.tick(0);
    EXPECT_EQ(top(), "Popup Network Close Friend List");
}

} // namespace
} // namespace game::testing
