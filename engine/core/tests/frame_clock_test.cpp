#include "engine/core/frame_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace engine {
namespace {

// 30000 counts a second: one 1/30 s step is 1000 counts. Readings land a little past
// each boundary so float rounding never decides a case.
constexpr std::int64_t Frequency = 30000;
constexpr float Step = 1.0f / 30.0f;

struct FakeCounter {
    std::int64_t now = 5'000'000;
    void attach(FrameClock& clock) {
        clock.setCounter([this] { return now; }, Frequency);
    }
};

struct Turn {
    std::int64_t advance; // counts before the reading
    float expected;       // Step, -1 (render) or 0 (idle)
};

struct ClockCase {
    const char* name;
    std::vector<Turn> turns;
};

void PrintTo(const ClockCase& c, std::ostream* out) {
    *out << c.name;
}

class FrameClockTurns : public testing::TestWithParam<ClockCase> {};

TEST_P(FrameClockTurns, AnswersEachReading) {
    FrameClock clock(30.0f, 30.0f);
    FakeCounter counter;
    counter.attach(clock);
    clock.reset();
    int turn = 0;
    for (const Turn& t : GetParam().turns) {
        counter.now += t.advance;
        EXPECT_FLOAT_EQ(clock.tick(), t.expected) << "turn " << turn;
        ++turn;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FrameClock, FrameClockTurns,
    testing::Values(
        // Rendered-since-step starts set: no render before the first step.
        ClockCase{"firstStepIsDueAfterOneStep", {{0, 0}, {500, 0}, {510, Step}, {0, -1}, {0, 0}, {300, 0}}},
        ClockCase{"oneStepPerStepLength",
                  {{1010, Step}, {0, -1}, {1000, Step}, {0, -1}, {1000, Step}, {1, -1}}},
        ClockCase{"lateReadingStillStepsOnce", {{1010, Step}, {1500, Step}, {0, -1}, {0, 0}, {600, Step}}},
        // Across the wrap of the second counter the rhythm holds.
        ClockCase{"secondWrap",
                  {{29010, Step}, {0, Step}, {0, Step},    {0, Step}, {0, Step}, {0, Step}, {0, Step},
                   {0, Step},     {0, Step}, {0, Step},    {0, Step}, {0, Step}, {0, Step}, {0, Step},
                   {0, Step},     {0, Step}, {0, Step},    {0, Step}, {0, Step}, {0, Step}, {0, Step},
                   {0, Step},     {0, Step}, {0, Step},    {0, Step}, {0, Step}, {0, Step}, {0, Step},
                   {0, Step},     {0, -1},   {1000, Step}, {0, -1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A 30-per-second clock on the fake counter, just reset.
class FrameClockTest : public testing::Test {
protected:
    void SetUp() override {
        counter.attach(clock);
        clock.reset();
    }
    FrameClock clock{30.0f, 30.0f};
    FakeCounter counter;
};

TEST_F(FrameClockTest, StallIsCaughtUpWithBackToBackSteps) {
    counter.now += 1010;
    ASSERT_FLOAT_EQ(clock.tick(), Step);
    ASSERT_FLOAT_EQ(clock.tick(), -1);
    counter.now += 2 * Frequency; // a two-second stall
    int steps = 0;
    float answer;
    while ((answer = clock.tick()) > 0) {
        EXPECT_FLOAT_EQ(answer, Step);
        ++steps;
        ASSERT_LT(steps, 100);
    }
    EXPECT_EQ(steps, 60);
    EXPECT_FLOAT_EQ(answer, -1);
    EXPECT_FLOAT_EQ(clock.tick(), 0);
}

// The game's clock catches up a few steps a frame at most: after a stall, and on a machine
// whose every step takes longer than a step, the picture keeps coming and the owed time goes
// (the race runs slower rather than jumping).
TEST(FrameClockCatchUp, TheGameClockCatchesUpAFewStepsAFrameAtMost) {
    EXPECT_EQ(frameClock().catchUpLimit(), GameCatchUpLimit);
    EXPECT_GT(GameCatchUpLimit, 1);
    struct Case {
        const char* name;
        std::int64_t stall;       // counts before the turns
        std::int64_t costPerStep; // counts each step takes to run
    };
    const Case cases[] = {
        {"a two-second stall", 2 * Frequency, 0},
        {"a six-second stop", 6 * Frequency, 0},
        {"steps a half slower than real time", 0, 1500},
        {"steps ten times slower than real time", 0, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameClock clock(30.0f, 30.0f);
        clock.setCatchUpLimit(GameCatchUpLimit);
        FakeCounter counter;
        counter.attach(clock);
        clock.reset();
        counter.now += 1010 + c.stall;
        int steps = 0, renders = 0, inARow = 0, longestRun = 0;
        // Three seconds of the machine's time, a turn at a time.
        const std::int64_t end = counter.now + 3 * Frequency;
        while (counter.now < end) {
            const float answer = clock.tick();
            if (answer > 0) {
                EXPECT_FLOAT_EQ(answer, Step);
                ++steps;
                longestRun = std::max(longestRun, ++inARow);
                counter.now += c.costPerStep;
            } else if (answer < 0) {
                ++renders;
                inARow = 0;
            } else {
                counter.now += 10;
            }
        }
        EXPECT_LE(longestRun, GameCatchUpLimit);
        // At most a step in real time (and the limit's steps at the stall) went by per step.
        EXPECT_LE(steps, 90 + GameCatchUpLimit + 1);
        EXPECT_GE(renders, steps / (GameCatchUpLimit + 1));
        EXPECT_GT(renders, 0);
    }
}

TEST_F(FrameClockTest, AStallCaughtUpToTheLimitLetsTheRestGo) {
    clock.setCatchUpLimit(4);
    counter.now += 1010;
    ASSERT_FLOAT_EQ(clock.tick(), Step);
    ASSERT_FLOAT_EQ(clock.tick(), -1);
    counter.now += 2 * Frequency;
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(clock.tick(), Step) << i;
    EXPECT_FLOAT_EQ(clock.tick(), -1);
    EXPECT_FLOAT_EQ(clock.tick(), 0);
    // The next step is a step after the render, not at once.
    counter.now += 990;
    EXPECT_FLOAT_EQ(clock.tick(), 0);
    counter.now += 20;
    EXPECT_FLOAT_EQ(clock.tick(), Step);
    EXPECT_FLOAT_EQ(clock.tick(), -1);
}

TEST_F(FrameClockTest, PausedTimeIsNotCaughtUp) {
    counter.now += 1010;
    ASSERT_FLOAT_EQ(clock.tick(), Step);
    clock.pause();
    clock.pause(); // a second pause keeps the first mark
    counter.now += 3 * Frequency;
    EXPECT_FLOAT_EQ(clock.tick(), 0);
    EXPECT_TRUE(clock.paused());
    clock.resume();
    EXPECT_FALSE(clock.paused());
    EXPECT_FLOAT_EQ(clock.tick(), -1);
    EXPECT_FLOAT_EQ(clock.tick(), 0);
    counter.now += 1000;
    EXPECT_FLOAT_EQ(clock.tick(), Step);
    EXPECT_FLOAT_EQ(clock.tick(), -1);
}

TEST(FrameClock, ShortMaximumStepGivesPartialSteps) {
    // A minimum rate above the step rate caps a step at the shorter length.
    FrameClock clock(60.0f, 30.0f);
    FakeCounter counter;
    counter.attach(clock);
    clock.reset();
    counter.now += 600; // 0.02 s: past 1/60 s, short of 1/30 s
    EXPECT_NEAR(clock.tick(), 0.02f, 1e-6f);
    EXPECT_FLOAT_EQ(clock.tick(), -1);
}

TEST_F(FrameClockTest, CountsStepsAndRendersPerSecond) {
    for (int i = 0; i < 30; ++i) {
        counter.now += 1000 + (i == 0 ? 10 : 0);
        clock.tick();
        clock.tick();
    }
    counter.now += 1000;
    clock.tick();
    EXPECT_EQ(clock.stepsLastSecond(), 29u);
    EXPECT_EQ(clock.rendersLastSecond(), 29u);
}

} // namespace
} // namespace engine
