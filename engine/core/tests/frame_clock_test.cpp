#include "engine/core/frame_clock.h"

#include <gtest/gtest.h>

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
