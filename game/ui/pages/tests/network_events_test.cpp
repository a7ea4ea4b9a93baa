#include "game/ui/pages/qv_pages_network_events.h"
#include "game/ui/pages/tests/network_pages_fixture.h"

namespace game::testing {
namespace {

TEST(NetworkEventOptions, EachActivityTypeOffersItsOptionsAndKeepsItsValues) {
    struct Case {
        int type;
        bool laps, duration, difficulty;
        int savedLaps;
        float savedSeconds;
        int savedDifficulty;
    };
    const Case cases[] = {
        {0, true, false, false, 4, 0.0f, 0},    {5, false, false, false, 1, 0.0f, 0}, // hill climb: 1 lap
        {9, false, false, false, 0, 0.0f, 0},                                         // machine challenge: 0
        {13, false, true, false, 0, 180.0f, 0}, {16, false, true, true, 0, 180.0f, 7},
        {17, false, false, false, 0, 0.0f, 0},  {12, false, false, false, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QvNetEventOptionRows rows = qvNetEventOptionRows(c.type);
        EXPECT_EQ(rows.lapsSelectable, c.laps);
        EXPECT_EQ(rows.durationSelectable, c.duration);
        EXPECT_EQ(rows.difficultySelectable, c.difficulty);
        const QvNetEventValues v = qvNetEventValues(c.type, 4, 3, 7);
        EXPECT_EQ(v.laps, c.savedLaps);
        EXPECT_EQ(v.durationSeconds, c.savedSeconds);
        EXPECT_EQ(v.difficulty, c.savedDifficulty);
    }
    EXPECT_EQ(qvNetEventOptionRows(5).fixedLaps, 1);
    EXPECT_EQ(qvNetEventValues(0, 500, 0, 0).laps, 99);
    EXPECT_EQ(qvNetEventValues(16, 0, -4, 1000).durationSeconds, 0.0f);
    EXPECT_EQ(qvNetEventValues(16, 0, 1, 1000).difficulty, 100);
}

// The kind chosen sets an activity of that kind where the port has none of it, and keeps one
// it has: the race the host publishes then has the laps the options took, not none.
TEST(NetworkEventType, TheKindChosenGivesTheEventAnActivityOfThatKind) {
    struct Case {
        int type;
        const char* item;
        int taken;
    };
    const Case cases[] = {
        {-1, "Network Racing Selection", 1},
        {-1, "Network Freestyle Selection", 17},
        {3, "Network Racing Selection", 3},
        {14, "Network Freestyle Selection", 14},
        {17, "Network Racing Selection", 1},
        {0, "Network Freestyle Selection", 17},
        {-1, "Custom Tracks", 1},
        {99, "Network Racing Selection", 1},
        {-1, "Something Else", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.item);
        FakeNetPort port;
        port.activityType = c.type;
        qvTakeNetEventKind(port, c.item);
        EXPECT_EQ(port.activityType, c.taken);
    }
    FakeNetPort port;
    qvTakeNetEventKind(port, "Network Racing Selection");
    EXPECT_EQ(qvNetEventValues(port.activityType, 3, 5, 50).laps, 3);
}

using NetworkEvents = NetworkPagesTest;

TEST_F(NetworkEvents, ARaceOfOneLapIsRaisedToTwoAndContinueHostsOrPublishes) {
    port.activityType = 0;
    auto* options = page<QvPageNetEventOptions>("Network Event Options");
    ASSERT_NE(options, nullptr);
    options->laps = 1;
    open("Network Event Options");
    EXPECT_EQ(options->laps, 2);
    options->saveValues();
    EXPECT_EQ(port.laps, 2);
    options->chooseFor("Continue");
    EXPECT_EQ(options->nextPage, "Popup Network Host Game");
    port.host = true;
    options->chooseFor("Continue");
    EXPECT_EQ(options->nextPage, "Network Lobby Host");
    EXPECT_TRUE(port.called("publish"));
}

} // namespace
} // namespace game::testing
