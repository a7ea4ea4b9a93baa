#include "game/ui/flows/qv_ui_network_flow_charts.h"

#include "engine/core/flow_chart_engine.h"
#include "game/ui/core/qv_page.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace game {
namespace {

// Answers each login or creation with the next scripted result, a few polls later.
class FakeOnline : public QvOnlineService {
public:
    void login() override { start("login"); }
    void createAccount() override { start("create"); }
    std::optional<QvOnlineResult> poll() override {
        if (!running || --wait > 0) return std::nullopt;
        running = false;
        QvOnlineResult answer = script.empty() ? QvOnlineResult{} : script.front();
        if (!script.empty()) script.pop_front();
        return answer;
    }
    bool shutDown() override {
        calls.push_back("shutdown");
        return shutDownWorks;
    }
    bool cableConnected() const override { return cable; }
    bool signedIn() const override { return signedInFlag; }
    void setSignedIn(bool on) override { signedInFlag = on; }
    bool inLobby() const override { return lobby; }
    bool shutdownDeferred() const override { return false; }
    bool friendListOpen() const override { return friendsOpen; }
    void closeFriendList() override { calls.push_back("close friends"); }
    void tearDown() override { calls.push_back("tear down"); }
    void launchGame() override { calls.push_back("launch"); }

    void start(const char* what) {
        calls.push_back(what);
        running = true;
        wait = 3;
    }
    std::deque<QvOnlineResult> script;
    std::vector<std::string> calls;
    bool running = false;
    int wait = 0;
    bool shutDownWorks = true, cable = true, signedInFlag = true, lobby = false, friendsOpen = false;
};

class FakePopup : public TRCElementPromptInterface {
public:
    void show(std::int32_t kind, const TRCTextBinding*, const TRCTextBinding* message) override {
        kinds.push_back(kind);
        messages.push_back(message ? message->identifier : std::string());
    }
    std::vector<std::int32_t> kinds;
    std::vector<std::string> messages;
};

class Listener : public engine::FlowChartDoneListener {
public:
    void onFlowChartDone(engine::FlowChart* chart) override { results.push_back(chart->result); }
    std::vector<std::int32_t> results;
};

class NetworkFlows : public ::testing::Test {
protected:
    void SetUp() override {
        flow = engine::createFlowChartEngine();
        services.popup = &popup;
        services.online = &online;
        services.showNameEntry = [this] { ++entries; };
        services.closePopup = [this] { ++closed; };
        services.popTopPage = [this] { ++popped; };
        services.inRace = [this] { return inRace; };
        services.racePaused = [this] { return paused; };
        services.pauseRace = [this] { paused = true; };
        services.leaveOnline = [this](bool forced) { left.push_back(forced); };
    }
    void TearDown() override { flow->release(); }
    void ticks(int n = 20) {
        for (int i = 0; i < n; ++i)
            flow->tick(1.0f / 60.0f);
    }
    // Ticks until a prompt that waits for an answer shows the message.
    bool waitFor(const std::string& message) {
        for (int i = 0; i < 200; ++i) {
            auto* prompt = dynamic_cast<TRCElementPrompt*>(flow->current());
            if (prompt && prompt->kind != 0 && !popup.messages.empty() && popup.messages.back() == message)
                return true;
            flow->tick(1.0f / 60.0f);
        }
        return false;
    }
    void send(std::int32_t event) {
        flow->sendEvent(event);
        ticks(1);
    }

    engine::FlowChartEngine* flow = nullptr;
    FakeOnline online;
    FakePopup popup;
    QvFlowServices services;
    Listener listener;
    int entries = 0, closed = 0, popped = 0;
    bool inRace = false, paused = false;
    std::vector<bool> left;
};

TEST(OnlineErrors, TheTableGivesEachOutcomeItsMessage) {
    using O = QvOnlineOutcome;
    struct Case {
        bool create;
        QvOnlineResult result;
        const char* message;
        std::int32_t kind;
    };
    const Case cases[] = {
        {false, {O::NoMemory, 0}, "STR_CLIENT_ERROR_NOMEMORY", 5},
        {false, {O::InvalidParameters, 0}, "STR_CLIENT_ERROR_INVALIDPARAMETERS", 5},
        {false, {O::NetworkError, 0}, "STR_CLIENT_ERROR_NETWORK", 5},
        {true, {O::ServerError, 0}, "STR_CLIENT_ERROR_SERVER", 5},
        {false, {O::BadPassword, 0}, "STR_QV_INVALID_PASSWORD", 5},
        {false, {O::UserNotFound, 0}, "STR_QV_INVALID_USER", 5},
        {true, {O::UserNameInUse, 0}, "STR_QV_USERNAME_ALREADY_IN_USE", 5},
        {false, {O::AccountNeedsManagement, 0}, "STR_QV_ACCOUNT_REQUIRES_MANAGEMENT", 5},
        {false, {O::ServerTooBusy, 0}, "STR_QV_SERVER_TOO_BUSY", 5},
        {false, {O::ServerUnavailable, 0}, "STR_QV_SERVER_UNAVAILABLE", 5},
        {false, {O::NotAuthorised, 0}, "STR_QV_SERVICE_NOT_AUTHORIZED", 5},
        {false, {O::TemporarilyUnavailable, 0}, "STR_QV_SERVICE_TEMPORARILY_UNAVAILABLE", 5},
        {false, {O::UpdateRequired, 0}, "STR_QV_UPDATE_REQUIRED", 5},
        {false, {O::UserHasMessage, 0}, "STR_QV_USER_HAS_MESSAGE", 5},
        {false, {O::ConnectionLost, 0}, "STR_QV_CONNECTION_LOST", 3},
        {false, {O::ErrorCode, 260}, "STR_QV_INVALID_PASSWORD", 5},
        {true, {O::ErrorCode, 260}, "STR_QV_INVALID_PASSWORD", 5},
        {true, {O::ErrorCode, 514}, "STR_QV_INVALID_PASSWORD", 5},
        {false, {O::ErrorCode, 514}, "STR_QV_UNKNOWN_ERROR", 5},
        {false, {O::ErrorCode, 264}, "STR_QV_SERVICE_NOT_AUTHORIZED", 5},
        {true, {O::ErrorCode, 263}, "STR_QV_CONNECTION_LOST", 3},
        {false, {O::ErrorCode, 259}, "STR_GAMESPY_BAD_EMAIL", 5},
        {true, {O::ErrorCode, 259}, "STR_QV_UNKNOWN_ERROR", 5},
        {false, {O::ErrorCode, 261}, "STR_GAMESPY_BAD_PROFILE", 5},
        {false, {O::ErrorCode, 257}, "STR_GAMESPY_LOGIN_TIMEOUT", 5},
        {false, {O::ErrorCode, 262}, "STR_GAMESPY_PROFILE_DELETED", 5},
        {false, {O::ErrorCode, 258}, "STR_GAMESPY_INVALID_NICK", 5},
        {false, {O::ErrorCode, 265}, "STR_GAMESPY_INVALID_NICK", 5},
        {true, {O::ErrorCode, 513}, "STR_GAMESPY_INVALID_NICK", 5},
        {true, {O::ErrorCode, 515}, "STR_GAMESPY_INVALID_NICK", 5},
        {false, {O::ErrorCode, 513}, "STR_QV_UNKNOWN_ERROR", 5},
        {true, {O::ErrorCode, 516}, "STR_GAMESPY_NICK_IN_USE", 5},
        {false, {O::ErrorCode, 516}, "STR_QV_UNKNOWN_ERROR", 5},
        {false, {O::ErrorCode, 0}, "STR_QV_UNKNOWN_ERROR", 5},
        {false, {O::ErrorCode, -1}, "STR_QV_UNKNOWN_ERROR", 5},
        {false, {static_cast<O>(999), 0}, "STR_QV_UNKNOWN_ERROR", 5},
        {true, {static_cast<O>(-3), 0}, "STR_QV_UNKNOWN_ERROR", 5},
    };
    for (const Case& c : cases) {
        const QvOnlineError error = qvOnlineErrorOf(c.create, c.result);
        EXPECT_STREQ(error.message, c.message) << int(c.result.outcome) << " " << c.result.errorCode;
        EXPECT_EQ(error.kind, c.kind) << c.message;
    }
}

TEST_F(NetworkFlows, LoginErrorsRetryOrCancel) {
    QvUINetworkLoginFlowChart chart(services);
    chart.addDoneListener(&listener);
    online.script = {{QvOnlineOutcome::ErrorCode, 263},
                     {QvOnlineOutcome::ErrorCode, 9999},
                     {QvOnlineOutcome::BadPassword, 0},
                     {QvOnlineOutcome::Success, 0}};
    chart.build();
    ticks(2);
    EXPECT_EQ(entries, 1);
    send(QvEventLogIn);
    ASSERT_TRUE(waitFor("STR_QV_CONNECTION_LOST"));
    EXPECT_EQ(popup.kinds.back(), 3);
    send(TRCElementPrompt::EventFirst); // "STR_OK": back to the entry
    EXPECT_EQ(entries, 2);
    send(QvEventLogIn);
    // An unlisted code: the general error, not a hang.
    ASSERT_TRUE(waitFor("STR_QV_UNKNOWN_ERROR"));
    send(TRCElementPrompt::EventFirst);
    send(QvEventCreateAccount);
    ASSERT_TRUE(waitFor("STR_QV_INVALID_PASSWORD"));
    send(TRCElementPrompt::EventFirst);
    send(QvEventLogIn);
    ASSERT_TRUE(waitFor("STR_QV_LOGIN_SUCCESS"));
    send(TRCElementPrompt::EventFirst);
    ASSERT_EQ(listener.results, std::vector<std::int32_t>{QvResultDone});
    EXPECT_EQ(std::count(online.calls.begin(), online.calls.end(), "tear down"), 0);
}

TEST_F(NetworkFlows, CancelledOrFailedLoginsTearTheOnlineObjectsDown) {
    QvUINetworkLoginFlowChart chart(services);
    chart.addDoneListener(&listener);
    chart.build();
    ticks(2);
    send(0); // anything else cancels
    ASSERT_EQ(listener.results, std::vector<std::int32_t>{QvResultDeclined});
    EXPECT_EQ(online.calls, std::vector<std::string>{"tear down"});
    online.script = {{QvOnlineOutcome::ServerTooBusy, 0}};
    chart.build();
    ticks(2);
    send(QvEventLogIn);
    ASSERT_TRUE(waitFor("STR_QV_SERVER_TOO_BUSY"));
    send(TRCElementPrompt::EventSecond);
    EXPECT_EQ(listener.results.back(), QvResultFailed);
    EXPECT_EQ(online.calls.back(), "tear down");
}

TEST_F(NetworkFlows, TheOfflineServiceFindsTheServerUnavailable) {
    QvOfflineService offline;
    services.online = &offline;
    QvUINetworkLoginFlowChart chart(services);
    chart.addDoneListener(&listener);
    chart.build();
    ticks(2);
    send(QvEventLogIn);
    EXPECT_TRUE(waitFor("STR_QV_SERVER_UNAVAILABLE"));
}

TEST_F(NetworkFlows, SignOutDefaultsToNo) {
    QvUISignOutFlowChart chart(services);
    chart.addDoneListener(&listener);
    chart.build();
    ticks(2);
    ASSERT_EQ(popup.kinds.back(), 6); // "STR_NO" preselected
    send(TRCElementPrompt::EventSecond);
    EXPECT_EQ(listener.results, std::vector<std::int32_t>{QvResultDeclined});
    EXPECT_TRUE(online.signedInFlag);
    EXPECT_TRUE(online.calls.empty());
    chart.build();
    ticks(2);
    send(TRCElementPrompt::EventFirst);
    EXPECT_EQ(listener.results.back(), QvResultDone);
    EXPECT_FALSE(online.signedInFlag);
    EXPECT_EQ(popped, 1);
    // A failed shutdown: result 1, still signed in.
    online.signedInFlag = true;
    online.shutDownWorks = false;
    chart.build();
    ticks(2);
    send(TRCElementPrompt::EventFirst);
    EXPECT_EQ(listener.results.back(), QvResultFailed);
    EXPECT_TRUE(online.signedInFlag);
}

TEST_F(NetworkFlows, ForcedSignOutInARacePausesFirstAndTellsAfterTheShutdown) {
    inRace = true;
    online.lobby = true;
    QvUIForcedSignOutFlowChart chart(services);
    chart.addDoneListener(&listener);
    flow->pushPending(&chart);
    ASSERT_TRUE(waitFor("STR_QV_FORCED_LOGOUT"));
    EXPECT_TRUE(paused);
    EXPECT_TRUE(chart.promptShown);
    EXPECT_EQ(online.calls, std::vector<std::string>{"shutdown"});
    send(TRCElementPrompt::EventFirst);
    EXPECT_EQ(listener.results, std::vector<std::int32_t>{QvResultDone});
    EXPECT_EQ(left, std::vector<bool>{true});
}

TEST_F(NetworkFlows, LosingTheCableQuietlyShutsDown) {
    QvUIForcedSignOutFlowChart chart(services, true);
    chart.addDoneListener(&listener);
    flow->pushPending(&chart);
    ticks(3);
    EXPECT_FALSE(chart.promptShown);
    EXPECT_TRUE(popup.messages.empty());
    EXPECT_EQ(online.calls, std::vector<std::string>{"shutdown"});
    EXPECT_EQ(listener.results.size(), 1u);
    EXPECT_EQ(left, std::vector<bool>{false});
    // In a lobby the warning comes first.
    online.lobby = true;
    flow->pushPending(&chart);
    ASSERT_TRUE(waitFor("STR_XBOX_LIVE_DISCONNECT"));
    EXPECT_EQ(online.calls.size(), 1u);
    send(TRCElementPrompt::EventFirst);
    EXPECT_EQ(online.calls.size(), 2u);
}

TEST_F(NetworkFlows, TheHostLeavesWhileTheFriendListIsOpen) {
    inRace = true;
    online.friendsOpen = true;
    QvFlowChartHostDisconnect chart(services);
    chart.addDoneListener(&listener);
    flow->pushPending(&chart);
    ticks(10);
    EXPECT_TRUE(paused);
    EXPECT_EQ(popup.messages.back(), "STR_PLEASE_WAIT");
    // Still waiting for the list to close.
    EXPECT_EQ(std::count(popup.messages.begin(), popup.messages.end(), "STR_HOST_DISCONNECTED"), 0);
    online.friendsOpen = false;
    ASSERT_TRUE(waitFor("STR_HOST_DISCONNECTED"));
    send(TRCElementPrompt::EventFirst);
    EXPECT_EQ(listener.results.size(), 1u);
    EXPECT_EQ(closed, 0);
    QvFlowChartHostDisconnect banned(services, true);
    EXPECT_EQ(banned.chartId, QvChartClientBanned);
    banned.addDoneListener(&listener);
    banned.build();
    ASSERT_TRUE(waitFor("STR_PLAYER_BANNED"));
    send(TRCElementPrompt::EventFirst);
    EXPECT_EQ(closed, 1);
}

TEST_F(NetworkFlows, AControllerPluggedInAgainEndsWithoutAPopup) {
    bool connected = true;
    bool panel = true;
    int panelShown = 0;
    std::vector<bool> checks;
    services.controllerConnected = [&](int) { return connected; };
    services.activeController = [] { return 1; };
    services.signInPanelShowing = [&] { return panel; };
    services.showSignInPanel = [&] { ++panelShown; };
    services.setControllerCheck = [&](bool on) { checks.push_back(on); };
    int activePlayer = 1;
    services.activePlayer = &activePlayer;
    QvUIControllerUnpluggedFlowChart chart(services);
    chart.addDoneListener(&listener);
    flow->pushPending(&chart);
    ticks(3);
    EXPECT_EQ(listener.results, std::vector<std::int32_t>{1});
    EXPECT_TRUE(popup.messages.empty());
    connected = false;
    qvUIInputLatches().listenToUser1 = 7;
    flow->pushPending(&chart);
    ASSERT_TRUE(waitFor("STR_CONTROLLER_UNPLUGGED"));
    // The second pad's user is the active one: the prompt does not listen to the first.
    EXPECT_EQ(qvUIInputLatches().listenToUser1, 0);
    // A race's pause meanwhile makes the first player the active one: given back after.
    activePlayer = 0;
    send(TRCElementPrompt::EventFirst);
    EXPECT_EQ(listener.results.back(), 0);
    EXPECT_EQ(activePlayer, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(panelShown, 2);
    EXPECT_EQ(qvUIInputLatches().listenToUser1, 7);
    qvUIInputLatches().listenToUser1 = 1;
    EXPECT_EQ(checks, (std::vector<bool>{false, true, false, true}));
}

TEST_F(NetworkFlows, ChartIdsTellTheChartsApart) {
    EXPECT_EQ(QvUINetworkLoginFlowChart(services).chartId, 0);
    EXPECT_EQ(QvFlowChartLaunchGame(services).chartId, 5);
    EXPECT_EQ(QvUISignOutFlowChart(services).chartId, 8);
    EXPECT_EQ(QvUIForcedSignOutFlowChart(services).chartId, 9);
    EXPECT_EQ(QvUISaveProfileFlowChart(services).chartId, 10);
    EXPECT_EQ(QvUILoadProfileChart(services).chartId, 12);
    EXPECT_EQ(QvUIDeleteProfileFlowChart(services).chartId, 14);
    EXPECT_EQ(QvUISaveGhostFlowChart(services).chartId, 15);
    EXPECT_EQ(QvUILoadGhostFlowChart(services).chartId, 16);
    EXPECT_EQ(QvUIDeleteGhostFlowChart(services).chartId, 17);
    EXPECT_EQ(QvInitialStartupFlowChart(services).chartId, 7);
    EXPECT_EQ(QvInitialStartupFlowChart(services).offer().load().chartId, 13);
}

TEST_F(NetworkFlows, LaunchClosesTheFriendListFirst) {
    online.friendsOpen = true;
    QvFlowChartLaunchGame chart(services);
    chart.build();
    ticks(10);
    EXPECT_EQ(online.calls, std::vector<std::string>{"close friends"});
    online.friendsOpen = false;
    ticks(3);
    EXPECT_EQ(online.calls.back(), "launch");
}

} // namespace
} // namespace game
