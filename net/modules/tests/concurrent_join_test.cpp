// Players that connect to the host at the same moment, before any of them is admitted.
#include "net/modules/network_game.h"
#include "net/session/tests/support/session_pair.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace net;
using net::testing::SessionRig;

struct Heard : NetworkClientListener {
    int all = 0;
    int result = 99;
    void onJoinResult(int, int r, const char*, int) override { result = r; }
    void onAllPlayersConnected() override { ++all; }
};

TEST(ConcurrentJoins, FivePlayersConnectingAtOnceAllJoinAndMeetEachOther) {
    SessionRig rig;
    NetworkHost host;
    host.attach(&rig.add());
    ASSERT_TRUE(host.startHosting("Host"));
    std::vector<std::unique_ptr<NetworkClient>> clients;
    std::vector<std::unique_ptr<Heard>> heard;
    for (int i = 0; i < 5; ++i) {
        clients.push_back(std::make_unique<NetworkClient>());
        heard.push_back(std::make_unique<Heard>());
        clients.back()->attach(&rig.add());
        clients.back()->addListener(heard.back().get());
        // Each session's own address and port, as a LAN stack gives them.
        NetworkSession& s = *rig.sessions.back();
        s.localAddress = s.publicAddress = SessionRig::addressOf(s);
        ASSERT_TRUE(
            clients.back()->join(SessionRig::addressOf(*host.session()), ("P" + std::to_string(i)).c_str()));
    }
    // All connect before the first is admitted: none may wait for a player it is never told of.
    for (int frame = 0; frame < 90; ++frame) {
        rig.frame();
        host.tick(1.0f / 30.0f);
        for (auto& c : clients)
            c->tick(1.0f / 30.0f);
    }
    for (std::size_t i = 0; i < clients.size(); ++i) {
        EXPECT_EQ(heard[i]->result, JoinAdmitted) << i;
        EXPECT_EQ(clients[i]->joinState(), NetworkClient::Joined) << i;
        EXPECT_EQ(heard[i]->all, 1) << i;
        EXPECT_EQ(clients[i]->session()->connectionCount(), 5) << i;
    }
    EXPECT_EQ(host.occupiedCount(), 6);
}

} // namespace
