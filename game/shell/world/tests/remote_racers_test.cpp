#include "game/shell/world/remote_racers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace game {
namespace {

VehicleNetworkState at(float x, float vx, float yaw = 0.0f) {
    VehicleNetworkState s;
    s.position = engine::Vec3{x, 2.0f, -x, 1.0f};
    s.orientation = engine::Quaternion{0.0f, std::sin(yaw / 2.0f), 0.0f, std::cos(yaw / 2.0f)};
    s.velocity = engine::Vec3{vx, 0.0f, -vx, 0.0f};
    return s;
}

// Between two states the racer moves on a straight line and turns the short way; before the
// first it waits there, past the last it goes on along its velocity for a second at most.
TEST(RemoteRacers, BetweenStatesTheRacerMovesAndTurnsSmoothlyAndPastThemItCarriesOnAWhile) {
    RemoteRacers racers;
    VehicleNetworkState out;
    EXPECT_FALSE(racers.stateAt(3, 1.0f, out)) << "nothing heard";
    ASSERT_TRUE(racers.add(3, 1.0f, at(10.0f, 20.0f, 0.0f)));
    ASSERT_TRUE(racers.add(3, 1.1f, at(12.0f, 20.0f, 0.5f)));
    ASSERT_TRUE(racers.add(3, 1.3f, at(16.0f, 20.0f, 1.0f)));
    struct Case {
        float time;
        float x;
        float yaw;
    };
    const Case cases[] = {
        {0.5f, 10.0f, 0.0f},   // before the first state: there
        {1.05f, 11.0f, 0.25f}, // half-way between the first two
        {1.2f, 14.0f, 0.75f},  // half-way across a lost state's gap
        {1.3f, 16.0f, 1.0f},   // on the newest
        {1.8f, 26.0f, 1.0f},   // half a second on along its velocity
        {2.3f, 36.0f, 1.0f},   // a second on: as far as it goes
        {9.0f, 36.0f, 1.0f},   // and waits there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        ASSERT_TRUE(racers.stateAt(3, c.time, out));
        EXPECT_NEAR(out.position.x, c.x, 1e-3f);
        EXPECT_NEAR(out.position.z, -c.x, 1e-3f);
        EXPECT_EQ(out.position.y, 2.0f);
        EXPECT_NEAR(2.0f * std::atan2(out.orientation.y, out.orientation.w), c.yaw, 2e-3f);
    }
    // Shown a little behind the race's own time.
    ASSERT_TRUE(racers.shownAt(3, 1.05f + RemoteRacers::Delay, out));
    EXPECT_NEAR(out.position.x, 11.0f, 1e-3f);
    EXPECT_FALSE(racers.stateAt(2, 1.0f, out)) << "another slot heard nothing";
    racers.clear();
    EXPECT_FALSE(racers.stateAt(3, 1.0f, out)) << "a new race";
}

TEST(RemoteRacers, StatesOutOfOrderDamagedOrOfNoSlotAreNotKept) {
    RemoteRacers racers;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(racers.add(0, 2.0f, at(5.0f, 1.0f)));
    VehicleNetworkState tooLong = at(1.0f, 1.0f);
    tooLong.orientation = engine::Quaternion{3.0f, 0.0f, 0.0f, 0.0f};
    VehicleNetworkState none = at(1.0f, 1.0f);
    none.orientation = engine::Quaternion{0.0f, 0.0f, 0.0f, 0.0f};
    struct Case {
        const char* what;
        int slot;
        float time;
        VehicleNetworkState state;
    };
    const Case refused[] = {
        {"older than the newest", 0, 1.5f, at(1.0f, 1.0f)},
        {"as old as the newest", 0, 2.0f, at(1.0f, 1.0f)},
        {"slot -1", -1, 3.0f, at(1.0f, 1.0f)},
        {"slot 6", 6, 3.0f, at(1.0f, 1.0f)},
        {"time not a number", 0, nan, at(1.0f, 1.0f)},
        {"position not a number", 0, 3.0f, at(nan, 1.0f)},
        {"infinite velocity", 0, 3.0f, at(1.0f, inf)},
        {"an orientation of no length", 0, 3.0f, none},
        {"an orientation far from unit", 0, 3.0f, tooLong},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(racers.add(c.slot, c.time, c.state));
    }
    EXPECT_EQ(racers.heard(0), 1u);
    VehicleNetworkState out;
    ASSERT_TRUE(racers.stateAt(0, 2.0f, out));
    EXPECT_EQ(out.position.x, 5.0f) << "the kept state stands";
    // The newest states only, however long the race.
    for (int i = 1; i <= 100; ++i)
        ASSERT_TRUE(racers.add(0, 2.0f + 0.1f * float(i), at(float(i), 1.0f)));
    EXPECT_EQ(racers.heard(0), RemoteRacers::Kept);
}

} // namespace
} // namespace game
