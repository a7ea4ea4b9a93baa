#include "game/ui/pages/qv_pages_network_entry.h"
#include "game/ui/pages/qv_pages_network_friends.h"
#include "game/ui/pages/tests/network_pages_fixture.h"

#include <cstring>

namespace game::testing {
namespace {

using NetworkEntry = NetworkPagesTest;

TEST(NetworkRoute, EveryRouteContinuesAndGoesBackWhereItCameFrom) {
    struct Case {
        int route, mode;
        const char *next, *back;
        bool release;
    };
    const Case cases[] = {
        {0, QvNetLan, "Popup Network Join Game", "Lan Main", true},
        {0, QvNetOnline, "Popup Network Join Game", "Network Main", true},
        {1, QvNetLan, "Popup Network Join Game", "Network Game List", true},
        {2, QvNetLan, "Network Event Type", "Network Event Preferences LAN", false},
        {2, QvNetOnline, "Network Event Type", "Network Event Preferences", false},
        {3, QvNetLan, "Network Lobby Host", "Network Host Options", false},
        {4, QvNetOnline, "Network Lobby Client", "Network Client Options", false},
        {5, QvNetOnline, "Popup Network Join Game", "Network Main", true},
        {6, QvNetLan, "Popup Network Join Game", nullptr, false},
        {7, QvNetLan, nullptr, nullptr, false},
        {-1, QvNetLan, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        FakeNetPort port;
        port.networkMode = c.mode;
        const QvNetRouteStep step = qvNetRouteStep(c.route, port);
        SCOPED_TRACE(c.route);
        EXPECT_STREQ(step.next ? step.next : "", c.next ? c.next : "");
        EXPECT_STREQ(step.back ? step.back : "", c.back ? c.back : "");
        EXPECT_EQ(step.releaseClient, c.release);
    }
}

TEST_F(NetworkEntry, PlayerOptionsBackFromTheGameListReleasesTheClient) {
    port.networkMode = QvNetLan;
    port.networkRoute = QvRouteGameList;
    port.client = true;
    open("Network Player Options");
    auto* options = page<QvPageNetPlayerOptions>("Network Player Options");
    options->goBack();
    ui.tick(0);
    EXPECT_EQ(top(), "Network Game List");
    EXPECT_TRUE(port.called("destroyClient"));
}

TEST_F(NetworkEntry, PlayerOptionsBackFromDirectConnectKeepsThePreviousPageAndTheClient) {
    port.networkMode = QvNetLan;
    port.networkRoute = QvRouteDirectConnect;
    port.client = true;
    open("Network Session Name");
    auto* options = page<QvPageNetPlayerOptions>("Network Player Options");
    options->previousPage = "Network Session Name";
    options->chooseNextPage();
    EXPECT_EQ(options->nextPage, "Popup Network Join Game");
    open("Network Player Options");
    options->goBack();
    ui.tick(0);
    EXPECT_EQ(top(), "Network Session Name");
    EXPECT_TRUE(port.client);
}

TEST_F(NetworkEntry, LanWithAnEmptyAccountNameStartsTheStackAndNamesThePlayer) {
    auto* type = page<QvMultiplayerTypeSelection>("Multiplayer Type");
    port.accountName.clear();
    type->prepareFor("LAN", true);
    EXPECT_EQ(port.networkMode, QvNetLan);
    EXPECT_EQ(port.accountName, "Player");
    EXPECT_EQ(port.localPlayerName, "Player");
    EXPECT_EQ(port.calls, (std::vector<std::string>{"startNetworkStack 1", "createServer 2", "openSession"}));
    type->chooseFor("LAN");
    EXPECT_EQ(type->nextPage, "Lan Main");
}

TEST_F(NetworkEntry, ALongAccountNameIsCutToTheNameField) {
    port.accountName = std::string(40, 'k');
    page<QvMultiplayerTypeSelection>("Multiplayer Type")->prepareFor("LAN", true);
    EXPECT_EQ(port.localPlayerName.size(), QvNetPagePort::NameMax);
}

TEST_F(NetworkEntry, OnlineAndSplitScreenAndAnUnselectableItem) {
    auto* type = page<QvMultiplayerTypeSelection>("Multiplayer Type");
    type->prepareFor("Online", false);
    EXPECT_TRUE(port.calls.empty());
    type->prepareFor("Online", true);
    EXPECT_EQ(port.networkMode, QvNetOnline);
    EXPECT_EQ(port.calls, (std::vector<std::string>{"createServer 1", "startNetworkStack 2", "openSession"}));
    type->chooseFor("Online");
    EXPECT_EQ(type->nextPage, "Enter Name And Password");
    type->chooseFor("Split Screen");
    EXPECT_EQ(port.networkMode, QvNetSplitScreen);
    EXPECT_EQ(port.isNetworkHost, 1);
    EXPECT_EQ(type->nextPage, "Event Type");
}

TEST_F(NetworkEntry, TheLoginResultLeadsToTheHubOrBack) {
    auto* type = page<QvMultiplayerTypeSelection>("Multiplayer Type");
    port.networkMode = QvNetOnline;
    type->onLoginDone(0);
    ui.tick(0);
    EXPECT_EQ(top(), "Network Main");
    type->onLoginDone(2);
    ui.tick(0);
    EXPECT_EQ(top(), "Multiplayer Type");
    type->onLoginDone(7);
    ui.tick(0);
    EXPECT_EQ(top(), "Multiplayer Type");
}

TEST_F(NetworkEntry, TheHubsPrepareEachRoad) {
    port.networkMode = QvNetLan;
    port.localPlayerName = "Ria";
    auto* lan = page<QvPageLanMain>("Lan Main");
    port.criteria = {{"a", "1"}};
    port.vehicleMask = 5;
    lan->chooseFor("Quick Search");
    EXPECT_EQ(port.sessionName, "Ria");
    EXPECT_EQ(port.isNetworkHost, 0);
    EXPECT_EQ(port.vehicleMask, QvNetPagePort::ResetVehicleMask);
    EXPECT_EQ(lan->nextPage, "Popup Network Quick Search");
    lan->chooseFor("Search");
    EXPECT_EQ(port.sessionName, "");
    EXPECT_TRUE(port.criteria.empty());
    EXPECT_EQ(lan->nextPage, "Network Game List");
    lan->chooseFor("Host");
    EXPECT_EQ(port.isNetworkHost, 1);
    EXPECT_EQ(port.sessionName, "Ria");
    EXPECT_EQ(port.sessionPassword, -1);
    EXPECT_EQ(lan->nextPage, "Network Event Preferences LAN");
    lan->chooseFor("DirectConnect");
    EXPECT_EQ(lan->nextPage, "Network Session Name");
    lan->chooseFor("Username");
    EXPECT_EQ(lan->nextPage, "Name Or Password Keyboard");

    auto* online = page<QvPageNetMain>("Network Main");
    online->chooseFor("Host");
    EXPECT_EQ(online->nextPage, "Network Event Preferences");
    online->chooseFor("Search");
    EXPECT_EQ(online->nextPage, "Network Optimatch");
    online->chooseFor("Log Off");
    EXPECT_EQ(online->nextPage, "Popup Network Log Off");
    online->chooseFor("Scoreboards");
    EXPECT_EQ(online->nextPage, "Online Scoreboard");
}

TEST_F(NetworkEntry, BackLeavesNetworkPlayFromTheLanHubOnly) {
    port.networkMode = QvNetLan;
    open("Multiplayer Type");
    open("Lan Main");
    EXPECT_TRUE(port.called("keepOnline"));
    auto* lan = page<QvPageLanMain>("Lan Main");
    EXPECT_EQ(lan->allowBack, 1);
    lan->onBack(nullptr);
    ui.tick(0);
    EXPECT_TRUE(port.called("shutDownOnline"));
    EXPECT_EQ(top(), "Multiplayer Type");

    port.calls.clear();
    port.networkMode = QvNetOnline;
    open("Network Main");
    auto* online = page<QvPageNetMain>("Network Main");
    EXPECT_EQ(online->allowBack, 0);
    online->onBack(nullptr);
    ui.tick(0);
    EXPECT_FALSE(port.called("shutDownOnline"));
    EXPECT_EQ(top(), "Network Main");
}

TEST_F(NetworkEntry, ARequestAndAnInvitationShowBothMarksAndSlideOnce) {
    port.friends = true;
    port.invitationBits = (1u << 15) | (1u << 8);
    auto* online = page<QvPageNetMain>("Network Main");
    online->refreshInvitations();
    online->refreshInvitations();
    EXPECT_TRUE(online->requestShown);
    EXPECT_TRUE(online->inviteShown);
    EXPECT_EQ(online->menuOffset, QvPageNetMain::SlideUnits);
    port.invitationBits = 1u << 9;
    online->refreshInvitations();
    EXPECT_FALSE(online->requestShown);
    EXPECT_TRUE(online->inviteShown);
    port.invitationBits = 1u << 3; // no mark of its own
    online->refreshInvitations();
    EXPECT_EQ(online->menuOffset, 0.0f);
    port.friends = false;
    port.invitationBits = 1u << 15;
    online->refreshInvitations();
    EXPECT_FALSE(online->requestShown);
}

// A friend's invitation arriving on the online hub is asked about on a popup once the hub
// stands: Accept answers it and goes to the friend's game without asking its password, Decline
// answers it and stays; the same inviter is not asked again while its invitation waits, a
// new one is; bits without an inviter on the list, or a request alone, ask nothing.
TEST_F(NetworkEntry, AnInvitationArrivingOnTheHubIsAskedAboutAndAcceptLeadsToTheFriendsGame) {
    port.networkMode = QvNetOnline;
    port.friends = true;
    auto* online = page<QvPageNetMain>("Network Main");
    const auto arrive = [&](std::uint32_t bits, std::vector<QvFriend> friends) {
        port.invitationBits = bits;
        port.friendRecords = std::move(friends);
        port.send(QvNetEventInvitations);
        run(0.3f);
    };
    open("Network Main");
    run(0.5f);
    ASSERT_EQ(top(), "Network Main");
    struct Case {
        std::uint32_t bits;
        std::vector<QvFriend> friends;
        const char* asked; // the inviter asked about, empty none
    };
    const Case quiet[] = {
        {0x100, {{"listless", 0, {}}}, ""},          // no friend marked inviting
        {0x8000, {{"asker", 0x8000, {}}}, ""},       // a friend request only
        {0, {{"late", QvFriendInvitingUs, {}}}, ""}, // the bits say nothing waits
    };
    for (const Case& c : quiet) {
        arrive(c.bits, c.friends);
        EXPECT_EQ(top(), "Network Main");
        EXPECT_EQ(online->inviter, "");
    }

    struct Answer {
        int result;
        const char* call;
        const char* next;
    };
    for (const Answer& a :
         {Answer{QvPagePopup::ResultSecond, "friend 7 hoster", "Network Main"},
          Answer{QvPagePopup::ResultFirst, "friend 6 hoster", "Popup Network Friend Search"}}) {
        SCOPED_TRACE(a.call);
        port.calls.clear();
        arrive(0, {}); // the last one answered: none waits
        arrive(0x100, {{"other", 0, {}}, {"hoster", QvFriendInvitingUs, {}}});
        ASSERT_EQ(top(), "Popup");
        EXPECT_EQ(online->inviter, "hoster");
        online->onPopupResult(page<QvPagePopup>("Popup"), a.result);
        ui.tick(0);
        EXPECT_TRUE(port.called(a.call));
        EXPECT_EQ(top(), a.next);
    }
    EXPECT_EQ(port.selectedFriend, 1);
    EXPECT_EQ(port.joinUninvited, 0) << "an accepted invitation's password is not asked";

    // Back on the hub with the same invitation still listed: not asked again; a new inviter is.
    ui.popPage(0, 0, nullptr);
    open("Network Main");
    run(0.5f);
    arrive(0x100, {{"hoster", QvFriendInvitingUs, {}}});
    EXPECT_EQ(top(), "Network Main");
    arrive(0x100, {{"rival", QvFriendInvitingUs, {}}});
    EXPECT_EQ(top(), "Popup");
    EXPECT_EQ(online->inviter, "rival");
}

TEST_F(NetworkEntry, AMissingCustomTrackIsToldOnTheLanHubAndClearedByItsButton) {
    port.networkMode = QvNetLan;
    port.customTrackMissing = true;
    open("Lan Main");
    ui.tick(0);
    EXPECT_EQ(top(), "Popup");
    auto* popup = page<QvPagePopup>("Popup");
    popup->onAccept(nullptr);
    ui.tick(0);
    EXPECT_FALSE(port.customTrackMissing);
    EXPECT_EQ(top(), "Lan Main");
}

TEST(NetworkAttributes, NumbersAreReadWithinTheirFieldAndRefusedWhenNotWhole) {
    net::NetworkGameAttributeList list;
    list.addString("a", "42", 0);
    list.addString("b", "4x", 0);
    list.addString("c", "", 0);
    list.addString("d", "-1", 0);
    // A value that fills its field to the last byte, as a peer may send it.
    list.addString("e", "0", 0);
    std::memset(list.find("e")->value, '7', sizeof list.find("e")->value);
    EXPECT_EQ(qvAttributeNumber(list, "a", 9), 42);
    EXPECT_EQ(qvAttributeNumber(list, "b", 9), 9);
    EXPECT_EQ(qvAttributeNumber(list, "c", 9), 9);
    EXPECT_EQ(qvAttributeNumber(list, "d", 9), -1);
    EXPECT_EQ(qvAttributeNumber(list, "e", 9), 9); // out of range
    EXPECT_EQ(qvAttributeNumber(list, "missing", 9), 9);
    EXPECT_EQ(qvAttributeText(list, "e").size(), net::NetworkGameAttribute::TextSize);
}

} // namespace
} // namespace game::testing
