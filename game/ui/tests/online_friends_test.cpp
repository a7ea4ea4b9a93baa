// The game's network against the real service on loopback, over TLS with its certificate
// pinned: signed in from the sign-in charts' service, a player met in a game is asked to be a
// friend as the player menu's Add Friend asks (the port's friend request), the service takes it,
// and the friend list the game reloads shows the new friend; a name the service does not know
// is refused and the list stays as it was.
#include "game/ui/flows/qv_ui_network_flow_charts.h"
#include "game/ui/pages/qv_pages_network_friends.h"
#include "game/ui/pages/qv_pages_network_port.h"
#include "game/ui/qv_game_network.h"
#include "net/online/tls.h"
#include "net/service/service.h"
#include "net/service/tcp_server.h"
#include "platform/net/udp_socket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <thread>
#include <unistd.h>

namespace game {
namespace {

struct ServiceOnLoopback {
    std::string folder = ::testing::TempDir() + "online-friends-" + std::to_string(::getpid());
    std::unique_ptr<service::Service> svc;
    std::unique_ptr<online::TlsContext> tls;
    std::unique_ptr<service::TcpServer> server;
    std::atomic<bool> stop{false};
    std::thread serving;
    std::string fingerprint, why;

    bool start() {
        std::filesystem::create_directories(folder);
        service::ServiceConfig config;
        config.cost.log2N = 10;
        svc = std::make_unique<service::Service>(service::openSqlite(":memory:", &why), config);
        if (!svc->migrate(&why)) return false;
        const std::string cert = folder + "/service.crt", key = folder + "/service.key";
        if (!online::makeSelfSignedCertificate(cert, key, {platform::LoopbackIPv4}, why)) return false;
        fingerprint = online::certificateFingerprint(cert);
        tls = online::TlsContext::forService(cert, key, why);
        if (!tls) return false;
        server = std::make_unique<service::TcpServer>(*svc);
        server->useTls(tls.get());
        if (!server->listen(platform::LoopbackIPv4, 0, &why)) return false;
        serving = std::thread([this] {
            while (!stop)
                server->step(5);
        });
        return true;
    }
    ~ServiceOnLoopback() {
        stop = true;
        if (serving.joinable()) serving.join();
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    online::OnlineSettings settings() const {
        return {"127.0.0.1:" + std::to_string(server->port()), "", fingerprint};
    }
};

TEST(OnlineFriends, APlayerMetIsAddedOnTheServiceAndTheReloadedListShowsIt) {
    ServiceOnLoopback service;
    ASSERT_TRUE(service.start()) << service.why;
    QvGameNetwork network(service.settings());
    ASSERT_NE(network.online(), nullptr);
    ASSERT_NE(network.signIn(), nullptr);
    QvNetPagePort& port = network.port();
    // Polls the game's network until the condition holds, for at most ten seconds.
    const auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            network.turn(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    // The friend-to-be has an account of its own.
    bool made = false;
    network.online()->createAccount("kel_ash", "friend42",
                                    [&](online::Status s) { made = s == online::Status::Ok; });
    ASSERT_TRUE(until([&] { return made; }));

    port.accountName = "rider7";
    port.accountPassword = "secret42";
    QvOnlineService& signIn = *network.signIn();
    std::optional<QvOnlineResult> answer;
    signIn.createAccount();
    ASSERT_TRUE(until([&] {
        if (!answer) answer = signIn.poll();
        return answer.has_value();
    }));
    ASSERT_EQ(answer->outcome, QvOnlineOutcome::Success);

    port.createFriends();
    struct Heard : net::NetManagerListener {
        int lists = 0;
        void onNetEvent(std::int32_t code, const void*) override {
            lists += code == QvNetEventFriendListReceived;
        }
    } heard;
    port.addListener(&heard);
    port.requestFriendList();
    ASSERT_TRUE(until([&] { return heard.lists == 1; }));
    EXPECT_TRUE(port.friendList().empty());

    ASSERT_TRUE(port.requestFriend("kel_ash"));
    ASSERT_TRUE(until([&] { return heard.lists == 2; })) << "a friend taken reloads the list";
    ASSERT_EQ(port.friendList().size(), 1u);
    EXPECT_EQ(port.friendList()[0].name, "kel_ash");
    EXPECT_EQ(port.friendIndex("kel_ash"), 0) << "the player menu no longer offers Add Friend";

    // A name nobody has: refused, and nothing is reloaded. The service answers in order: the
    // figures asked after it come once the refusal has.
    ASSERT_TRUE(port.requestFriend("nobody_here"));
    bool after = false;
    network.online()->playerStats("rider7", [&](online::Status, online::PlayerStats) { after = true; });
    ASSERT_TRUE(until([&] { return after; }));
    network.turn(1.0f / 60);
    EXPECT_EQ(heard.lists, 2);
    EXPECT_EQ(port.friendList().size(), 1u);
    EXPECT_FALSE(port.requestFriend("")) << "no name, nothing asked";
    port.removeListener(&heard);
}

// A friend who hosts online is seen hosting, and its game is found by the host name its
// presence gives; a friend who hosts nothing has no game to find.
TEST(OnlineFriends, AFriendsHostedGameIsFoundByItsPresence) {
    ServiceOnLoopback service;
    ASSERT_TRUE(service.start()) << service.why;
    QvGameNetwork hostSide(service.settings()), guestSide(service.settings());
    const auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            hostSide.turn(1.0f / 60);
            guestSide.turn(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    const auto signUp = [&](QvGameNetwork& n, const char* name) {
        n.port().accountName = name;
        n.port().accountPassword = "secret42";
        n.port().localPlayerName = name;
        std::optional<QvOnlineResult> answer;
        n.signIn()->createAccount();
        return until([&] {
                   if (!answer) answer = n.signIn()->poll();
                   return answer.has_value();
               }) &&
               answer->outcome == QvOnlineOutcome::Success;
    };
    ASSERT_TRUE(signUp(hostSide, "hoster"));
    ASSERT_TRUE(signUp(guestSide, "joiner"));

    struct Heard : net::NetManagerListener {
        int lists = 0, found = 0, complete = 0;
        void onNetEvent(std::int32_t code, const void*) override {
            lists += code == QvNetEventFriendListReceived;
            found += code == net::EventGameFound;
            complete += code == net::EventSearchComplete;
        }
    } heard;
    QvNetPagePort& guest = guestSide.port();
    guest.addListener(&heard);
    guest.networkMode = QvNetOnline;
    guest.createServer(QvNetOnline);
    guest.startNetworkStack(2);
    guest.createFriends();
    ASSERT_TRUE(guest.requestFriend("hoster"));
    ASSERT_TRUE(until([&] { return heard.lists == 1; }));
    ASSERT_EQ(guest.friendList().size(), 1u);
    EXPECT_FALSE(guest.friendList()[0].flags & QvFriendJoinable) << "signed in, hosting nothing";
    guest.selectedFriend = 0;
    guest.createClient();
    EXPECT_FALSE(guest.searchFriendGame()) << "no game to look for";

    QvNetPagePort& host = hostSide.port();
    host.networkMode = QvNetOnline;
    host.createServer(QvNetOnline);
    host.startNetworkStack(2);
    ASSERT_TRUE(host.startHosting());
    guest.requestFriendList();
    ASSERT_TRUE(until([&] { return heard.lists == 2; }));
    ASSERT_EQ(guest.friendList().size(), 1u);
    EXPECT_TRUE(guest.friendList()[0].flags & QvFriendJoinable);
    ASSERT_TRUE(guest.searchFriendGame());
    ASSERT_TRUE(until([&] { return heard.complete == 1; }));
    EXPECT_EQ(heard.found, 1);
    const net::NetworkGameAttributeList* game = guest.serverAttributes(0);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(qvAttributeText(*game, "hostname"), "hoster");

    // Hosting stopped, the friend is seen signed in again, hosting nothing.
    host.stopHosting();
    guest.requestFriendList();
    ASSERT_TRUE(until([&] { return heard.lists == 3; }));
    EXPECT_FALSE(guest.friendList()[0].flags & QvFriendJoinable);
    guest.removeListener(&heard);
}

// A host invites a friend to its game: the friend's list marks the inviter (added for it) and
// the hub's mark lights, the host's marks the friend invited; the invitation locates the game,
// which the friend finds by it; declined, it goes on both sides; sent again, the friend's poll
// sees it without asking for the list.
TEST(OnlineFriends, AnInvitationToAHostedGameReachesTheFriendWhoFindsTheGameOrDeclines) {
    ServiceOnLoopback service;
    ASSERT_TRUE(service.start()) << service.why;
    QvGameNetwork hostSide(service.settings()), guestSide(service.settings());
    const auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            hostSide.turn(1.0f / 60);
            guestSide.turn(1.0f / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    };
    const auto signUp = [&](QvGameNetwork& n, const char* name) {
        n.port().accountName = name;
        n.port().accountPassword = "secret42";
        n.port().localPlayerName = name;
        std::optional<QvOnlineResult> answer;
        n.signIn()->createAccount();
        return until([&] {
                   if (!answer) answer = n.signIn()->poll();
                   return answer.has_value();
               }) &&
               answer->outcome == QvOnlineOutcome::Success;
    };
    QvNetPagePort& host = hostSide.port();
    QvNetPagePort& guest = guestSide.port();
    EXPECT_FALSE(host.friendAction(QvFriendAction::Invite, "joiner")) << "not signed in";
    ASSERT_TRUE(signUp(hostSide, "hoster"));
    ASSERT_TRUE(signUp(guestSide, "joiner"));
    struct Heard : net::NetManagerListener {
        int lists = 0, invitations = 0, complete = 0, found = 0;
        void onNetEvent(std::int32_t code, const void*) override {
            lists += code == QvNetEventFriendListReceived;
            invitations += code == QvNetEventInvitations;
            complete += code == net::EventSearchComplete;
            found += code == net::EventGameFound;
        }
    } atHost, atGuest;
    host.addListener(&atHost);
    guest.addListener(&atGuest);
    for (QvNetPagePort* p : {&host, &guest}) {
        p->networkMode = QvNetOnline;
        p->createServer(QvNetOnline);
        p->startNetworkStack(2);
        p->createFriends();
    }
    ASSERT_TRUE(host.requestFriend("joiner"));
    ASSERT_TRUE(until([&] { return atHost.lists == 1; }));
    ASSERT_TRUE(host.startHosting());
    ASSERT_TRUE(host.friendAction(QvFriendAction::Invite, "joiner"));
    ASSERT_TRUE(until([&] {
        return atHost.invitations == 0 && !host.friendList().empty() &&
               (host.friendList()[0].flags & QvFriendInvitedByUs);
    }));
    EXPECT_EQ(host.pendingInvitationBits(), 0u) << "an invitation sent is none to answer";

    guest.requestFriendList();
    ASSERT_TRUE(until([&] { return atGuest.lists == 1; }));
    ASSERT_EQ(guest.friendList().size(), 1u) << "the inviter, though not on the guest's list";
    EXPECT_EQ(guest.friendList()[0].name, "hoster");
    EXPECT_EQ(guest.friendList()[0].flags & QvFriendInvitingUs, std::uint32_t(QvFriendInvitingUs));
    EXPECT_NE(guest.pendingInvitationBits() & 0x100u, 0u);
    EXPECT_EQ(atGuest.invitations, 1);
    guest.selectedFriend = 0;
    guest.createClient();
    ASSERT_TRUE(guest.searchFriendGame());
    ASSERT_TRUE(until([&] { return atGuest.complete == 1; }));
    EXPECT_EQ(atGuest.found, 1);
    const net::NetworkGameAttributeList* game = guest.serverAttributes(0);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(qvAttributeText(*game, "hostname"), "hoster");

    ASSERT_TRUE(guest.friendAction(QvFriendAction::DeclineInvite, "hoster"));
    ASSERT_TRUE(until([&] { return atGuest.invitations == 2; }));
    EXPECT_EQ(guest.pendingInvitationBits(), 0u);
    EXPECT_FALSE(guest.friendList()[0].flags & QvFriendInvitingUs);
    host.requestFriendList();
    ASSERT_TRUE(until([&] { return atHost.lists == 2; }));
    EXPECT_FALSE(host.friendList()[0].flags & QvFriendInvitedByUs) << "declined: gone for the host too";

    // Sent again: the guest's poll finds it, steps of no length or not a number on the way.
    ASSERT_TRUE(host.friendAction(QvFriendAction::Invite, "joiner"));
    ASSERT_TRUE(until([&] { return host.friendList()[0].flags & QvFriendInvitedByUs; }));
    for (const float step :
         {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        guestSide.turn(step);
    guestSide.turn(10.0f);
    ASSERT_TRUE(until([&] { return atGuest.invitations >= 3; }));
    EXPECT_NE(guest.pendingInvitationBits() & 0x100u, 0u);
    host.removeListener(&atHost);
    guest.removeListener(&atGuest);
}

} // namespace
} // namespace game
