#include "net/modules/game_session_link.h"
#include "net/session/tests/support/session_pair.h"

#include <gtest/gtest.h>

namespace {

using namespace net;
using net::testing::SessionRig;

struct GameListener : game::NetworkSessionCallbacks {
    std::vector<std::vector<std::uint8_t>> messages;
    std::vector<std::string> events;
    std::int32_t onMessage(game::QvActivitySession*, const std::uint8_t* m, std::size_t size,
                           std::int32_t) override {
        messages.emplace_back(m, m + size);
        return 1;
    }
    std::int32_t onRawData(game::QvActivitySession*, const void*, std::size_t n, std::int32_t) override {
        events.push_back("raw " + std::to_string(n));
        return 1;
    }
    std::int32_t onConnectionLost(game::QvActivitySession*, std::int32_t c) override {
        events.push_back("lost " + std::to_string(c));
        return 0;
    }
};

TEST(GameSessionLink, TheRacesMessagesCrossARealSessionAsTheGameWritesThem) {
    SessionRig rig;
    NetworkSession& a = rig.add();
    NetworkSession& b = rig.add();
    NetworkGlobalTime clockA, clockB;
    clockA.init(&a);
    clockB.init(&b);
    GameSessionLink linkA(a, clockA), linkB(b, clockB);
    GameListener heard;
    linkB.addCallbacks(&heard);
    const int c = a.connect(SessionRig::addressOf(b), 1);
    rig.run(100);
    ASSERT_EQ(linkA.connectionCount(), 1);
    const std::uint8_t ready[] = {game::QvNetworkedActivity::MsgReady, 3, 7, 8, 9};
    linkA.send(ready, sizeof ready, true);
    const std::uint8_t cut[] = {game::QvNetworkedActivity::MsgReady, 9, 1};
    linkA.send(cut, sizeof cut, false);
    EXPECT_EQ(linkA.refusedSends, 1u);
    linkA.sendRaw(reinterpret_cast<const std::uint8_t*>("xyz"), 3, true);
    rig.frame();
    ASSERT_EQ(heard.messages.size(), 1u);
    EXPECT_EQ(heard.messages[0], std::vector<std::uint8_t>(ready, ready + sizeof ready));
    EXPECT_EQ(heard.events, std::vector<std::string>{"raw 3"});
    a.disconnect(c);
    rig.frame();
    EXPECT_EQ(heard.events.back(), "lost 0");
    // The host's clock is the race's.
    clockA.tick(1.5f);
    EXPECT_FLOAT_EQ(linkA.globalTime(), 1.5f);
    EXPECT_TRUE(linkA.isHost());
    EXPECT_TRUE(linkA.clockSynchronised());
    clockB.setServerConnection(0);
    EXPECT_FALSE(linkB.clockSynchronised());
    linkB.removeCallbacks(&heard);
}

} // namespace
