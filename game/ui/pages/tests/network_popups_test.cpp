#include "game/ui/pages/qv_pages_network_popups.h"
#include "game/ui/pages/tests/network_pages_fixture.h"

namespace game::testing {
namespace {

class NetworkPopups : public NetworkPagesTest {
protected:
    void SetUp() override {
        NetworkPagesTest::SetUp();
        port.networkMode = QvNetLan;
        port.localPlayerName = "Ria";
    }
    QvNetWaitPopup* popup(const char* name) { return page<QvNetWaitPopup>(name); }
    // Answers with the popup's line: its default by the accept input, another (the test has
    // no list to move on) by the line's result.
    void choose(QvNetWaitPopup* p, int line) {
        if (line == p->selectedLine())
            p->onAccept(nullptr);
        else
            p->onPopupResult(p, p->resultOf(line));
        ui.tick(0);
    }
};

TEST_F(NetworkPopups, HostingStartsOnlyAfterTheMessageShowedAndLeadsToTheLobby) {
    open("Popup Network Host Game");
    auto* host = popup("Popup Network Host Game");
    EXPECT_EQ(host->messageId, "STR_PLEASE_WAIT");
    EXPECT_EQ(host->buttonCount(), 0);
    EXPECT_EQ(host->inputEnabled, 0);
    run(0.4f);
    EXPECT_FALSE(port.called("startHosting"));
    run(0.2f);
    EXPECT_TRUE(port.called("startHosting"));
    ASSERT_TRUE(host->listening());
    port.sendInt(net::EventHostingStarted, 1);
    ui.tick(0);
    EXPECT_EQ(top(), "Network Lobby Host");
    EXPECT_FALSE(host->listening());
    EXPECT_EQ(std::count(port.listeners.begin(), port.listeners.end(), host), 0);
}

TEST_F(NetworkPopups, AFailedHostStartReleasesTheHostAndReturnsToTheHub) {
    open("Popup Network Host Game");
    auto* host = popup("Popup Network Host Game");
    run(0.6f);
    port.sendInt(net::EventHostingStarted, 0);
    EXPECT_TRUE(port.called("destroyHost"));
    EXPECT_EQ(host->titleId, "STR_WARNING");
    EXPECT_EQ(host->messageId, "STR_FAILED_TO_HOST_GAME");
    EXPECT_EQ(host->buttonCount(), 1);
    EXPECT_EQ(host->inputEnabled, 1);
    choose(host, 0);
    EXPECT_EQ(top(), "Lan Main");
}

// A popup that leaves for a page lower on the stack goes back down to it; one that is not
// there is pushed. Either way no page is on the stack twice.
TEST_F(NetworkPopups, LeavingForAPageBelowGoesBackToItInsteadOfPushingItAgain) {
    struct Case {
        std::vector<const char*> below;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {{"Multiplayer Type", "Lan Main", "Network Host Options"}, {"Multiplayer Type", "Lan Main"}},
        {{"Multiplayer Type", "Lan Main"}, {"Multiplayer Type", "Lan Main"}},
        {{"Network Host Options"}, {"Network Host Options", "Lan Main"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.below.size());
        ui.popAllPages(0, 0);
        ui.tick(0);
        for (const char* name : c.below)
            open(name);
        open("Popup Network Host Game");
        run(0.6f);
        port.sendInt(net::EventHostingStarted, 0);
        choose(popup("Popup Network Host Game"), 0);
        run(0.2f);
        EXPECT_EQ(stack(), c.after);
    }
}

// The friend list received while the interface has no page for it: the popup goes and the hub
// beneath takes its keys again.
TEST(NetworkPopupsWithoutTheirPage, AListTheInterfaceLacksLeavesTheHubTakingItsKeys) {
    FakeNetPort port;
    setQvNetPagePort(&port);
    QvUIManager ui;
    ui.init(1);
    ui.uiMode = QvUIModeFrontEnd;
    engine::ParamFile cfg;
    cfg.loadText("[Start]\nlayer = x\n[Network Main]\nlayer = x\n[Popup]\nlayer = x\n"
                 "[Popup Network Get Friend List]\nlayer = x\n");
    ui.loadPages(cfg);
    ui.pushPage("Start", 0);
    ui.pushPage("Network Main", 0);
    ui.tick(0);
    auto* hub = dynamic_cast<QvPage*>(ui.findPage("Network Main"));
    ASSERT_TRUE(hub);
    hub->inputEnabled = 0;
    port.friendListKind = 1;
    port.friendRecords = {{"ria", 0x4, ""}};
    ui.pushPage("Popup Network Get Friend List", 0);
    for (int i = 0; i < 8; ++i)
        ui.tick(0.1f);
    ASSERT_TRUE(port.called("requestFriendList"));
    port.send(QvNetEventFriendListReceived);
    ui.tick(0);
    const engine::UIPage* top = ui.getTopPage(0);
    EXPECT_EQ(top ? top->name() : std::string(), "Network Main");
    EXPECT_EQ(ui.getPageStack(0)->count(), 2);
    EXPECT_EQ(hub->inputEnabled, 1);
    setQvNetPagePort(nullptr);
}

TEST_F(NetworkPopups, RiderNamesAskForTheHostingAgain) {
    open("Popup Network Host Game");
    run(0.6f);
    port.sendInt(QvNetEventShowRiderNames, 3);
    EXPECT_EQ(port.showRiderNames, 3);
    EXPECT_FALSE(popup("Popup Network Host Game")->listening());
    run(0.6f);
    EXPECT_EQ(std::count(port.calls.begin(), port.calls.end(), "startHosting"), 2);
}

TEST_F(NetworkPopups, AWaitWithoutAnswerEndsInItsFailureMessage) {
    struct Case {
        const char* page;
        const char* message;
    };
    const Case cases[] = {
        {"Popup Network Host Game", "STR_FAILED_TO_HOST_GAME"},
        {"Popup Network Join Game", "STR_FAILED_GAME_SESSION_JOIN"},
        {"Popup Network Quick Search", "STR_NO_QUICK_SEARCH_GAME"},
        {"Popup Network Friend Search", "STR_FRIEND_GAME_NOT_FOUND"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        open(c.page);
        auto* p = popup(c.page);
        run(0.6f);
        EXPECT_TRUE(p->listening());
        run(QvNetWaitPopup::AnswerTimeOut - 1.0f);
        EXPECT_EQ(p->buttonCount(), 0);
        run(1.1f);
        EXPECT_EQ(p->messageId, c.message);
        EXPECT_GT(p->buttonCount(), 0);
        EXPECT_EQ(p->inputEnabled, 1);
        EXPECT_FALSE(p->listening());
        EXPECT_EQ(std::count(port.listeners.begin(), port.listeners.end(), p), 0);
        ui.popPage(0, 0, nullptr);
        ui.tick(0);
    }
}

TEST_F(NetworkPopups, ClosingASessionWaitsForTwoSecondsAndTheHostsStop) {
    open("Network Lobby Host");
    open("Popup Network Host Close Session");
    auto* close = popup("Popup Network Host Close Session");
    EXPECT_EQ(close->messageId, "STR_QUESTION_QUIT_SESSION");
    EXPECT_EQ(close->resultOf(0), 12);
    EXPECT_EQ(close->resultOf(1), 0);
    choose(close, 0);
    EXPECT_TRUE(port.called("stopHosting"));
    EXPECT_EQ(close->messageId, "STR_HOST_CLOSE_SESSION");
    run(0.5f);
    port.send(net::EventHostingStopped);
    run(1.4f);
    EXPECT_EQ(top(), "Popup Network Host Close Session");
    EXPECT_FALSE(port.called("destroyHost"));
    run(0.2f);
    EXPECT_TRUE(port.called("destroyHost"));
    EXPECT_EQ(top(), "Lan Main");
}

TEST_F(NetworkPopups, ClosingASessionWithoutTheStopStaysUntilTheTimeOut) {
    open("Popup Network Host Close Session");
    choose(popup("Popup Network Host Close Session"), 0);
    run(5.0f);
    EXPECT_EQ(top(), "Popup Network Host Close Session");
    run(QvNetWaitPopup::AnswerTimeOut);
    EXPECT_TRUE(port.called("destroyHost"));
    EXPECT_EQ(top(), "Lan Main");
}

TEST_F(NetworkPopups, NotClosingReturnsToTheLobby) {
    open("Popup Network Host Close Session");
    choose(popup("Popup Network Host Close Session"), 1);
    EXPECT_EQ(top(), "Network Lobby Host");
    EXPECT_FALSE(port.called("stopHosting"));
}

TEST_F(NetworkPopups, AHostLeavingForAFriendsGameStopsFirst) {
    port.networkMode = QvNetOnline;
    open("Popup Network Host Delete");
    run(1.9f);
    EXPECT_FALSE(port.called("stopHosting"));
    run(0.2f);
    EXPECT_TRUE(port.called("stopHosting"));
    port.send(net::EventHostingStopped);
    ui.tick(0);
    ui.tick(0);
    EXPECT_TRUE(port.called("destroyHost"));
    EXPECT_EQ(top(), "Popup Network Friend Search");
}

TEST_F(NetworkPopups, EveryJoinCodeHasItsMessage) {
    EXPECT_STREQ(qvJoinFailureMessage(-5), "STR_FAILED_GAME_SESSION_JOIN_EXIST");
    EXPECT_STREQ(qvJoinFailureMessage(-4), "STR_FAILED_GAME_SESSION_JOIN_BANNED");
    EXPECT_STREQ(qvJoinFailureMessage(-1), "STR_FAILED_GAME_SESSION_JOIN_PLAYERS");
    for (int code : {-3, -2, 1, 99, -100})
        EXPECT_STREQ(qvJoinFailureMessage(code), "STR_FAILED_GAME_SESSION_JOIN");
}

TEST_F(NetworkPopups, AJoinLeadsToTheClientLobbyOrShowsWhyNot) {
    port.selectedServer = 3;
    open("Popup Network Join Game");
    auto* join = popup("Popup Network Join Game");
    join->onAccept(nullptr); // a wait message takes no input
    run(0.6f);
    EXPECT_TRUE(port.called("join 3"));
    port.sendInt(net::EventJoinResult, -4);
    EXPECT_EQ(join->messageId, "STR_FAILED_GAME_SESSION_JOIN_BANNED");
    choose(join, 0);
    EXPECT_EQ(top(), "Network Game List");

    open("Popup Network Join Game");
    run(0.6f);
    port.sendInt(net::EventJoinResult, 0);
    ui.tick(0);
    EXPECT_EQ(top(), "Network Lobby Client");
}

TEST_F(NetworkPopups, AJoinThatCannotBeAskedFailsAtOnce) {
    port.joinAccepted = false;
    open("Popup Network Join Game");
    auto* join = popup("Popup Network Join Game");
    run(0.6f);
    EXPECT_FALSE(join->listening());
    EXPECT_EQ(join->messageId, "STR_FAILED_GAME_SESSION_JOIN");
}

TEST_F(NetworkPopups, TheQuickSearchAsksForPublicGamesAndTakesTheFirst) {
    open("Lan Main");
    open("Popup Network Quick Search");
    run(0.6f);
    EXPECT_TRUE(port.client);
    EXPECT_EQ(port.criteria,
              (std::vector<std::pair<std::string, std::string>>{{"password", "-1"}, {"sessiontype", "0"}}));
    EXPECT_TRUE(port.called("search 1 0"));
    // A server the client does not hold is no answer.
    port.sendInt(net::EventGameFound, 7);
    port.send(net::EventGameFound, nullptr);
    EXPECT_EQ(top(), "Popup Network Quick Search");
    port.addServer(2, {{"hostname", "Kel"}});
    port.sendInt(net::EventGameFound, 2);
    ui.tick(0);
    EXPECT_EQ(port.networkRoute, QvRouteQuickSearch);
    EXPECT_EQ(port.selectedServer, 2);
    EXPECT_TRUE(port.called("read 2"));
    EXPECT_EQ(top(), "Network Player Options");
}

TEST_F(NetworkPopups, NoQuickGameOffersToHostEvenOnLan) {
    open("Lan Main");
    open("Popup Network Quick Search");
    auto* quick = popup("Popup Network Quick Search");
    run(0.6f);
    port.sessionName.clear();
    port.send(net::EventSearchComplete);
    EXPECT_EQ(quick->messageId, "STR_NO_QUICK_SEARCH_GAME");
    EXPECT_EQ(quick->resultOf(0), QvPagePopupNetQuickMatch::ResultCreate);
    choose(quick, 0);
    EXPECT_FALSE(port.client);
    EXPECT_EQ(port.sessionName, "Ria");
    EXPECT_EQ(top(), "Network Event Preferences");
}

TEST_F(NetworkPopups, ADirectAddressThatWouldBroadcastIsRefused) {
    const std::uint32_t refused[] = {0u, 0xFFFFFFFFu, 0xE0000001u, 0x00010203u, 0xF0000000u};
    for (std::uint32_t address : refused) {
        SCOPED_TRACE(address);
        port.calls.clear();
        port.directAddress = address;
        open("Popup Network Direct IP");
        auto* direct = popup("Popup Network Direct IP");
        run(0.6f);
        EXPECT_EQ(direct->messageId, "STR_INVALID_DIRECT_ADDRESS");
        EXPECT_EQ(port.calls, std::vector<std::string>{});
        ui.popPage(0, 0, nullptr);
        ui.tick(0);
    }
    port.directAddress = 0x7F000001u;
    open("Popup Network Direct IP");
    run(0.6f);
    EXPECT_TRUE(port.called("search 1 " + std::to_string(0x7F000001u)));
}

TEST_F(NetworkPopups, AFriendsGameAsksForItsPasswordUnlessInvited) {
    port.networkMode = QvNetOnline;
    port.addServer(4, {{"password", "1"}});
    port.addServer(5, {{"password", "-1"}});
    open("Popup Network Friend Search");
    auto* friendSearch = popup("Popup Network Friend Search");
    run(0.6f);
    EXPECT_TRUE(port.called("searchFriendGame"));
    port.sendInt(net::EventGameFound, 4);
    EXPECT_EQ(friendSearch->messageId, "STR_SESSION_PASSWORD_REQUIRED");
    EXPECT_EQ(port.sessionPassword, -1);
    EXPECT_EQ(port.networkRoute, QvRouteFriendSearch);
    choose(friendSearch, 0);
    EXPECT_EQ(top(), "Network Session Password Join");

    port.joinUninvited = 0;
    open("Popup Network Friend Search");
    run(0.6f);
    port.sendInt(net::EventGameFound, 4);
    ui.tick(0);
    EXPECT_EQ(top(), "Network Player Options");
}

TEST_F(NetworkPopups, AnOpenFriendListIsClosedBeforeTheSearch) {
    port.networkMode = QvNetOnline;
    port.friends = port.friendListIsOpen = true;
    open("Popup Network Friend Search");
    run(0.6f);
    EXPECT_TRUE(port.called("closeFriendList"));
    EXPECT_FALSE(port.called("searchFriendGame"));
    port.send(QvNetEventFriendListClosed);
    run(0.6f);
    EXPECT_TRUE(port.called("searchFriendGame"));
    port.send(net::EventSearchComplete);
    EXPECT_TRUE(port.called("clearSelectedFriend"));
    choose(popup("Popup Network Friend Search"), 0);
    EXPECT_EQ(top(), "Network Main");
}

TEST_F(NetworkPopups, LoggingOffTearsDownInOrderAndTellsTheRealResult) {
    for (bool confirmed : {true, false}) {
        SCOPED_TRACE(confirmed);
        port.networkMode = QvNetOnline;
        port.logoutConfirmed = confirmed;
        port.calls.clear();
        ui.popAllPages(0, 0);
        ui.tick(0);
        open("Multiplayer Type");
        open("Network Main");
        // As when it led on: its keys went with it.
        page<QvPage>("Multiplayer Type")->inputEnabled = 0;
        open("Popup Network Log Off");
        auto* off = page<QvPagePopupNetSignOff>("Popup Network Log Off");
        EXPECT_EQ(off->messageId, "STR_LOG_OFF_QUESTION");
        choose(off, 0);
        EXPECT_EQ(off->messageId, "STR_LOGGING_OFF");
        const std::vector<std::string> order{"destroyClient", "statsLogout",     "destroyFriends",
                                             "destroyServer", "destroyPresence", "shutdownNetwork"};
        std::vector<std::string> seen;
        for (const std::string& c : port.calls)
            if (std::find(order.begin(), order.end(), c) != order.end()) seen.push_back(c);
        EXPECT_EQ(seen, order);
        run(1.9f);
        EXPECT_FALSE(off->loggedOff);
        run(0.2f);
        EXPECT_TRUE(off->loggedOff);
        EXPECT_EQ(off->messageId, confirmed ? "STR_QV_LOGOUT_SUCCESSFUL" : "STR_QV_LOGOUT_FAILED");
        choose(off, 0);
        run(0.2f);
        EXPECT_EQ(stack(), std::vector<std::string>{"Multiplayer Type"});
        EXPECT_EQ(page<QvPage>("Multiplayer Type")->inputEnabled, 1);
    }
}

// No goes on to the feedback page at once; Yes waits, input off, for both the players' records
// (event 25) and half a second, in either order, and for records that never come no longer
// than the answers' time-out.
TEST_F(NetworkPopups, LeavingFeedbackGoesOnOnceTheRecordsCameAndTheWaitIsOver) {
    struct Case {
        int line;      // 0 Yes, 1 No
        float eventAt; // seconds after the answer; < 0: never
        float stillAt; // still waiting then...
        float goneBy;  // ...and gone by then
    };
    for (const Case& c :
         {Case{1, -1.0f, -1.0f, 0.0f}, Case{0, 0.1f, 0.4f, 0.7f}, Case{0, 2.0f, 1.9f, 2.2f},
          Case{0, -1.0f, QvNetWaitPopup::AnswerTimeOut, QvNetWaitPopup::AnswerTimeOut + 1.0f}}) {
        SCOPED_TRACE(::testing::Message() << c.line << " " << c.eventAt);
        ui.popAllPages(0, 0);
        ui.tick(0);
        open("Network Main");
        open(QvPagePopupNetLeaveFeedback::PageName);
        auto* ask = page<QvPagePopupNetLeaveFeedback>(QvPagePopupNetLeaveFeedback::PageName);
        EXPECT_EQ(ask->titleId, "STR_WARNING");
        EXPECT_EQ(ask->messageId, "STR_QUESTION_LEAVE_FEEDBACK");
        EXPECT_EQ(ask->selectedLine(), 1) << "No is the default";
        choose(ask, c.line);
        if (c.line == 0) {
            EXPECT_EQ(ask->messageId, "STR_PLEASE_WAIT");
            EXPECT_EQ(ask->inputEnabled, 0);
        }
        bool told = false;
        for (float t = 0.0f; t < c.goneBy; t += 0.05f) {
            if (!told && c.eventAt >= 0.0f && t >= c.eventAt) {
                port.sendInt(QvPagePopupNetLeaveFeedback::EventFeedbackReady, 0);
                told = true;
            }
            ui.tick(0.05f);
            if (t + 0.05f <= c.stillAt) {
                ASSERT_EQ(top(), QvPagePopupNetLeaveFeedback::PageName) << t;
            }
        }
        ui.tick(0);
        EXPECT_EQ(stack(),
                  (std::vector<std::string>{"Network Main", QvPagePopupNetLeaveFeedback::FeedbackPage}));
    }
}

TEST_F(NetworkPopups, NotLoggingOffLeavesTheNetworkAlone) {
    port.networkMode = QvNetOnline;
    open("Network Main");
    port.calls.clear();
    open("Popup Network Log Off");
    auto* off = popup("Popup Network Log Off");
    off->previousPage = "Network Main";
    choose(off, 1);
    for (const char* teardown :
         {"destroyClient", "statsLogout", "destroyFriends", "destroyServer", "shutdownNetwork"})
        EXPECT_FALSE(port.called(teardown)) << teardown;
    EXPECT_EQ(top(), "Network Main");
}

} // namespace
} // namespace game::testing
