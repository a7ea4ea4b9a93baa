#include "net/online/sign_in_elements.h"

#include "engine/core/flow_chart_engine.h"
#include "net/online/fake_online_service.h"
#include "net/online/service_network.h"

#include <gtest/gtest.h>

#include <memory>

namespace online {
namespace {

// A successor that stays current once it is reached.
struct Stop : game::TRCFlowElement {
    engine::FlowElement* run() override { return nullptr; }
};

// Runs an element as its chart's engine does and turns the service until it stops waiting.
struct Drive {
    engine::FlowChartEngine engine{true};
    void start(engine::FlowElement& e) {
        e.engine = &engine;
        engine.setCurrent(&e);
        engine.tick(0);
    }
    void settle(OnlineService& service) {
        for (int i = 0; i < 8; ++i) {
            service.update();
            engine.tick(0);
        }
    }
};

// A game list that reports whatever code it is told to.
struct CodeServer : net::NetworkServer {
    std::int32_t code = 0;
    void start() override { notifyListeners(code); }
    bool isReady() const override { return false; }
};

class AccountElementTest : public ::testing::Test {
protected:
    void TearDown() override { net::NetworkPresence::clearRecords(); }
    // Every outcome and every listed server code has a successor of its own.
    void wire(AccountElement& e) {
        for (int o = 0; o <= static_cast<int>(AccountOutcome::NickInUse); ++o)
            e.setOutcome(static_cast<AccountOutcome>(o), &outcomes_[static_cast<std::size_t>(o)]);
        for (std::int32_t code : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 17})
            e.setServerCode(code, &codes_[static_cast<std::size_t>(code)]);
    }
    engine::FlowElement* outcome(AccountOutcome o) { return &outcomes_[static_cast<std::size_t>(o)]; }
    engine::FlowElement* code(std::int32_t c) { return &codes_[static_cast<std::size_t>(c)]; }

    Stop outcomes_[16];
    Stop codes_[18];
};

TEST_F(AccountElementTest, EachAnswerOfTheServiceLeadsToItsOwnSuccessor) {
    struct Case {
        const char* what;
        bool creating;
        std::string name;
        Status availability, first, second; // first: the creation or sign-in; second: a new account's sign-in
        bool reachable;
        AccountOutcome outcome; // Wait: a server code's successor
        std::int32_t serverCode;
    };
    const Case cases[] = {
        {"signed in", false, "rider", Status::Ok, Status::Ok, Status::Ok, true, AccountOutcome::SignedIn, 0},
        {"wrong password", false, "rider", Status::Ok, Status::Unauthorized, Status::Ok, true,
         AccountOutcome::BadPassword, 0},
        {"bad name", false, "x", Status::Ok, Status::BadRequest, Status::Ok, true, AccountOutcome::BadNick,
         0},
        {"held back", false, "rider", Status::Ok, Status::RateLimited, Status::Ok, true,
         AccountOutcome::AuthenticationFailed, 0},
        {"failing service", false, "rider", Status::ServerError, Status::Ok, Status::Ok, true,
         AccountOutcome::Wait, 3},
        {"no service", false, "rider", Status::Ok, Status::Ok, Status::Ok, false, AccountOutcome::Wait, 17},
        {"created and signed in", true, "rider", Status::Ok, Status::Ok, Status::Ok, true,
         AccountOutcome::SignedIn, 0},
        {"name taken", true, "rider", Status::Ok, Status::Exists, Status::Ok, true, AccountOutcome::NickInUse,
         0},
        {"bad new name", true, "x", Status::Ok, Status::BadRequest, Status::Ok, true, AccountOutcome::BadNick,
         0},
        {"bad new password", true, "rider", Status::Ok, Status::BadRequest, Status::Ok, true,
         AccountOutcome::BadPassword, 0},
        {"too many new accounts", true, "rider", Status::Ok, Status::RateLimited, Status::Ok, true,
         AccountOutcome::AuthenticationFailed, 0},
        {"made but not signed in", true, "rider", Status::Ok, Status::Ok, Status::ServerError, true,
         AccountOutcome::ConnectionFailed, 0},
        {"no service to create on", true, "rider", Status::Ok, Status::Ok, Status::Ok, false,
         AccountOutcome::Wait, 17},
    };
    for (const Case& c : cases) {
        auto fake = std::make_shared<FakeOnlineService>();
        fake->scriptStatus(Op::Availability, c.availability);
        // A sign-in's success carries the session.
        auto answer = [](Op op, Status s) {
            Message m;
            m.code = static_cast<std::uint16_t>(s);
            if (op == Op::SignIn && s == Status::Ok) {
                m.set("profile", "7");
                m.set("name", "rider");
                m.set("token", std::string(64, 'a'));
            }
            return m;
        };
        fake->script(c.creating ? Op::CreateAccount : Op::SignIn,
                     answer(c.creating ? Op::CreateAccount : Op::SignIn, c.first));
        if (c.creating) fake->script(Op::SignIn, answer(Op::SignIn, c.second));
        std::shared_ptr<OnlineService> service = c.reachable
                                                     ? std::shared_ptr<OnlineService>(fake)
                                                     : std::shared_ptr<OnlineService>(makeNoOnlineService());
        ServiceNetworkServer server(service);
        std::unique_ptr<ServiceNetworkPresence> presence;
        OnlineAccount account{c.name, "rider@example.org", "a password"};
        AccountElement e(
            c.creating, &server,
            [&] {
                presence = std::make_unique<ServiceNetworkPresence>(service);
                return presence.get();
            },
            &account);
        wire(e);
        Drive drive;
        drive.start(e);
        EXPECT_EQ(drive.engine.current(), &e) << c.what << ": waits for the service";
        drive.settle(*service);
        engine::FlowElement* expected =
            c.outcome == AccountOutcome::Wait ? code(c.serverCode) : outcome(c.outcome);
        EXPECT_EQ(drive.engine.current(), expected) << c.what;
        if (c.outcome == AccountOutcome::SignedIn) {
            ASSERT_TRUE(presence) << c.what;
            EXPECT_EQ(presence->loggedIn, 1) << c.what << ": the player is signed in";
        }
        // A creation asks for no sign-in until the account is made.
        int signIns = 0;
        for (const Message& r : fake->requests)
            signIns += r.code == static_cast<std::uint16_t>(Op::SignIn);
        const bool made = c.reachable && c.availability == Status::Ok && c.first == Status::Ok;
        EXPECT_EQ(signIns, c.creating
                               ? int(made)
                               : int(c.reachable && c.availability == Status::Ok && validAccountName(c.name)))
            << c.what;
        net::NetworkPresence::clearRecords();
    }
}

TEST_F(AccountElementTest, CodesWithoutASuccessorNeverLeaveTheChartWaiting) {
    // An unlisted server code: the creation goes to the general error, the sign-in to the
    // unavailable service's successor.
    for (bool creating : {true, false}) {
        CodeServer server;
        server.code = 99;
        OnlineAccount account{"rider", "", "a password"};
        AccountElement e(
            creating, &server, [] { return nullptr; }, &account);
        wire(e);
        Drive drive;
        drive.start(e);
        EXPECT_EQ(drive.engine.current(), creating ? outcome(AccountOutcome::GeneralError) : code(17))
            << creating;
    }
    // A presence outcome the chart set no successor for goes to the general error; so does
    // a presence that cannot be made.
    auto fake = std::make_shared<FakeOnlineService>();
    fake->scriptStatus(Op::SignIn, Status::Unauthorized);
    ServiceNetworkServer server(fake);
    ServiceNetworkPresence presence(fake);
    OnlineAccount account{"rider", "", "a password"};
    AccountElement e(
        false, &server, [&] { return &presence; }, &account);
    Stop general;
    e.setOutcome(AccountOutcome::GeneralError, &general);
    Drive drive;
    drive.start(e);
    drive.settle(*fake);
    EXPECT_EQ(drive.engine.current(), &general);

    CodeServer ready;
    AccountElement none(
        false, &ready, [] { return nullptr; }, &account);
    none.setOutcome(AccountOutcome::GeneralError, &general);
    Drive second;
    second.start(none);
    EXPECT_EQ(second.engine.current(), &general);
}

TEST(SignInElements, TheLanSignInTheFriendListAndTheLaunchDoTheirSteps) {
    net::NetworkSession session;
    net::NetworkGlobalTime clock;
    net::NetManager manager(session, clock);
    Stop after, open, closed;

    // The LAN sign-in: the entered name, cut to the account's length, becomes the online name.
    std::string entered(40, 'n'), onlineName;
    LoginToGameElement login(&manager, &entered, &onlineName);
    login.success = &after;
    EXPECT_EQ(login.run(), &after);
    EXPECT_EQ(onlineName, std::string(OnlineAccount::MaxName, 'n'));
    ASSERT_NE(manager.server(), nullptr);
    EXPECT_EQ(manager.server()->value(), 0); // no online check

    // The friend list closes only on the manager's word that it has.
    bool isOpen = true;
    FriendListIsOpenElement question([&] { return isOpen; });
    question.firstOption = &open;
    question.secondOption = &closed;
    EXPECT_EQ(question.run(), &open);
    isOpen = false;
    EXPECT_EQ(question.run(), &closed);
    int closeAsked = 0;
    FriendListCloseElement close(&manager, [&] { ++closeAsked; });
    close.next = &after;
    Drive drive;
    drive.start(close);
    EXPECT_EQ(closeAsked, 1);
    for (std::int32_t event : {0, 6, 20, 22, 29}) {
        manager.notify(event, nullptr);
        drive.engine.tick(0);
        EXPECT_EQ(drive.engine.current(), &close) << event;
    }
    manager.notify(FriendListCloseElement::ListClosed, nullptr);
    drive.engine.tick(0);
    EXPECT_EQ(drive.engine.current(), &after);

    // The launch, from the front end and from a race.
    for (bool inRace : {false, true}) {
        std::vector<std::string> steps;
        std::int32_t state = -1;
        LaunchGameElement launch(&manager, {[&] { steps.push_back("flow off"); },
                                            [&] { steps.push_back("latency off"); }, [&] { return inRace; },
                                            [&](std::int32_t s) { state = s; }});
        launch.next = &after;
        EXPECT_EQ(launch.run(), &after);
        EXPECT_EQ(steps, (std::vector<std::string>{"flow off", "latency off"}));
        EXPECT_EQ(manager.getLocalPlayerValue(), LaunchGameElement::Launching);
        EXPECT_EQ(state,
                  inRace ? LaunchGameElement::RaceLaunchState : LaunchGameElement::FrontEndLaunchState);
    }
}

TEST(SignInElements, TheNetworkStartsBeforeTheGameListOrSaysItFailed) {
    struct Case {
        const char* what;
        bool running, starts;
        bool listMade, failureShown;
    };
    const Case cases[] = {
        {"running", true, false, true, false},
        {"started", false, true, true, false},
        {"not started", false, false, false, true},
    };
    for (const Case& c : cases) {
        net::NetworkSession session;
        net::NetworkGlobalTime clock;
        net::NetManager manager(session, clock);
        bool shown = false, stopped = false;
        NetworkLoginElement e(&manager, {[&] { return c.running; },
                                         [&](net::NetworkStack::Callbacks* l) {
                                             EXPECT_NE(l, nullptr);
                                             return c.starts;
                                         },
                                         [&] { shown = true; }, [&] { stopped = true; }});
        Stop ok, failed;
        e.success = &ok;
        e.failure = &failed;
        EXPECT_EQ(e.run(), nullptr) << c.what << ": the chart waits for the result";
        EXPECT_EQ(manager.server() != nullptr, c.listMade) << c.what;
        if (manager.server()) {
            EXPECT_EQ(manager.server()->value(), 1) << c.what;
        }
        EXPECT_EQ(shown, c.failureShown) << c.what;
        EXPECT_EQ(stopped, c.failureShown) << c.what;
        EXPECT_EQ(e.handleEvent(NetworkLoginElement::Failed), &failed) << c.what;
        for (std::int32_t v : {0, 1, 6, 8, -1})
            EXPECT_EQ(e.handleEvent(v), &ok) << c.what << " " << v;
    }
}

} // namespace
} // namespace online
