#include "game/ui/pages/qv_pages_online_service.h"

#include "engine/core/flow_chart_engine.h"
#include "game/ui/pages/qv_pages_network_friends.h"
#include "game/ui/pages/tests/network_pages_fixture.h"
#include "net/online/fake_online_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace game {
namespace {

using online::Op;
using online::Status;

class Prompts : public TRCElementPromptInterface {
public:
    void show(std::int32_t kind, const TRCTextBinding*, const TRCTextBinding* message) override {
        if (kind != 0) shown.push_back(message ? message->identifier : std::string());
    }
    std::vector<std::string> shown;
};

class Listener : public engine::FlowChartDoneListener {
public:
    void onFlowChartDone(engine::FlowChart* chart) override { results.push_back(chart->result); }
    std::vector<std::int32_t> results;
};

// The login chart on the port service, over the online service's fake and the port's.
class PortOnline : public ::testing::Test {
protected:
    void SetUp() override {
        flow = engine::createFlowChartEngine();
        port.accountName = "rider";
        port.accountPassword = "secret";
        services.popup = &prompts;
        services.online = &online;
        services.showNameEntry = [] {};
        chart = std::make_unique<QvUINetworkLoginFlowChart>(services);
        chart->addDoneListener(&listener);
    }
    void TearDown() override {
        chart.reset();
        flow->release();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            flow->tick(1.0f / 60.0f);
    }
    // Logs in (or creates the account) and gives the first message that waits for an answer.
    std::string tryLogin(std::int32_t event) {
        chart->build();
        ticks(2);
        flow->sendEvent(event);
        ticks(20);
        return prompts.shown.empty() ? std::string() : prompts.shown.back();
    }
    // The service's answer to a sign-in that took.
    static online::Message signedIn() {
        online::Message answer;
        answer.set("profile", "7");
        answer.set("name", "rider");
        answer.set("token", std::string(64, 'a'));
        return answer;
    }
    std::vector<std::string> calls(const char* prefix) const {
        std::vector<std::string> kept;
        for (const std::string& call : port.calls)
            if (call.rfind(prefix, 0) == 0) kept.push_back(call);
        return kept;
    }

    engine::FlowChartEngine* flow = nullptr;
    online::FakeOnlineService service;
    testing::FakeNetPort port;
    QvPortOnlineService online{service, &port};
    Prompts prompts;
    QvFlowServices services;
    Listener listener;
    std::unique_ptr<QvUINetworkLoginFlowChart> chart;
};

// Every status of the service reads as an outcome the charts have a message for, with the
// online library's presence codes; an unknown name never tells itself apart from a wrong
// password.
TEST(PortOnlineOutcomes, EveryStatusHasItsMessage) {
    struct Case {
        bool creating;
        Status status;
        bool nameValid;
        const char* message;
    };
    const Case cases[] = {
        {false, Status::Unavailable, true, "STR_QV_SERVER_UNAVAILABLE"},
        {true, Status::Unavailable, true, "STR_QV_SERVER_UNAVAILABLE"},
        {false, Status::Unauthorized, true, "STR_QV_INVALID_PASSWORD"},
        {false, Status::BadRequest, true, "STR_QV_INVALID_PASSWORD"},
        {false, Status::BadRequest, false, "STR_GAMESPY_INVALID_NICK"},
        {true, Status::BadRequest, true, "STR_QV_INVALID_PASSWORD"},
        {true, Status::BadRequest, false, "STR_GAMESPY_INVALID_NICK"},
        {true, Status::Exists, true, "STR_GAMESPY_NICK_IN_USE"},
        {false, Status::NotFound, true, "STR_GAMESPY_BAD_PROFILE"},
        {false, Status::RateLimited, true, "STR_QV_SERVICE_NOT_AUTHORIZED"},
        {false, Status::ServerError, true, "STR_QV_CONNECTION_LOST"},
        // A status of a newer service.
        {false, static_cast<Status>(99), true, "STR_QV_CONNECTION_LOST"},
        {true, static_cast<Status>(0xFFFF), true, "STR_QV_CONNECTION_LOST"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(
            qvOnlineErrorOf(c.creating, QvPortOnlineService::resultOf(c.creating, c.status, c.nameValid))
                .message,
            c.message)
            << int(c.status) << (c.creating ? " creating" : "") << (c.nameValid ? "" : " bad name");
    EXPECT_EQ(QvPortOnlineService::resultOf(true, Status::Ok, true).outcome, QvOnlineOutcome::Success);
}

TEST_F(PortOnline, ALoginMakesTheServerListAndSignsInWithThePortsAccount) {
    service.script(Op::SignIn, signedIn());
    EXPECT_EQ(tryLogin(QvEventLogIn), "STR_QV_LOGIN_SUCCESS");
    EXPECT_TRUE(online.signedIn());
    EXPECT_EQ(calls("createServer"), std::vector<std::string>{"createServer 1"});
    ASSERT_FALSE(service.requests.empty());
    const online::Message& request = service.requests.back();
    EXPECT_EQ(request.code, static_cast<std::uint16_t>(Op::SignIn));
    EXPECT_EQ(request.get("name"), "rider");
    flow->sendEvent(TRCElementPrompt::EventFirst);
    ticks(2);
    EXPECT_EQ(listener.results, std::vector<std::int32_t>{QvResultDone});
}

// A wrong password tells so; given up, the online objects go in their order and the player
// is not signed in.
TEST_F(PortOnline, AFailedLoginTellsWhyAndTearsTheObjectsDown) {
    service.scriptStatus(Op::SignIn, Status::Unauthorized);
    EXPECT_EQ(tryLogin(QvEventLogIn), "STR_QV_INVALID_PASSWORD");
    EXPECT_FALSE(online.signedIn());
    flow->sendEvent(TRCElementPrompt::EventSecond);
    ticks(2);
    ASSERT_FALSE(listener.results.empty());
    EXPECT_NE(listener.results.back(), QvResultDone);
    const std::vector<std::string> order = {"destroyFriends", "statsLogout",     "stopSearch",
                                            "destroyServer",  "destroyPresence", "shutdownNetwork"};
    std::vector<std::string> seen;
    for (const std::string& call : port.calls)
        if (std::find(order.begin(), order.end(), call) != order.end()) seen.push_back(call);
    EXPECT_EQ(seen, order);
}

TEST_F(PortOnline, ANameInUseIsToldWhenCreating) {
    service.scriptStatus(Op::CreateAccount, Status::Exists);
    EXPECT_EQ(tryLogin(QvEventCreateAccount), "STR_GAMESPY_NICK_IN_USE");
    EXPECT_EQ(service.requests.back().code, static_cast<std::uint16_t>(Op::CreateAccount));
}

// A login given up before its answer: its late answer, a sign-in that took, neither signs the
// player in nor is taken for the next login's.
TEST_F(PortOnline, ALateAnswerOfALoginGivenUpIsNotTaken) {
    service.script(Op::SignIn, signedIn());
    service.scriptStatus(Op::SignIn, Status::Unauthorized);
    online.login();
    online.tearDown();
    online.login();
    std::optional<QvOnlineResult> answer;
    for (int i = 0; i < 5 && !answer; ++i)
        answer = online.poll();
    ASSERT_TRUE(answer);
    EXPECT_STREQ(qvOnlineErrorOf(false, *answer).message, "STR_QV_INVALID_PASSWORD");
    EXPECT_FALSE(online.signedIn());
    EXPECT_FALSE(online.poll()) << "one answer, once";
}

// The service's presence of a friend as the friend pages show it: its status line and the
// actions its menu offers (a host's game can be joined); a presence the service does not
// know, old or new, reads as offline.
TEST(PortOnlineFriends, APresenceShowsItsStatusAndOffersItsActions) {
    struct Case {
        std::int32_t status;
        const char* shown;
        int menuKind;
    };
    const Case cases[] = {
        {0, "STR_FRIEND_LIST_STATUS_OFFLINE", 3},  {1, "STR_FRIEND_LIST_STATUS_ONLINE", 4},
        {2, "STR_FRIEND_LIST_STATUS_PLAYING", 8},  {3, "STR_FRIEND_LIST_STATUS_PLAYING", 7},
        {4, "STR_FRIEND_LIST_STATUS_ONLINE", 4},   {5, "STR_FRIEND_LIST_STATUS_ONLINE", 4},
        {-1, "STR_FRIEND_LIST_STATUS_OFFLINE", 3}, {99, "STR_FRIEND_LIST_STATUS_OFFLINE", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const QvFriend f = QvPortOnlineService::friendOf({"ria", c.status, "kestrun:ria"});
        EXPECT_EQ(f.name, "ria");
        EXPECT_STREQ(qvFriendStatusText(f.flags), c.shown);
        EXPECT_EQ(qvFriendMenuKind(f.flags), c.menuKind);
    }
}

} // namespace
} // namespace game
