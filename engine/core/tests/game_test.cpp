#include "engine/core/game.h"

#include "engine/core/game_object.h"
#include "platform/os/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

constexpr std::int64_t Frequency = 30000; // 1000 counts per 1/30 s step

class TestGame : public Game {
public:
    explicit TestGame(FrameClock& clock) : Game(clock) {}
    int changeDisplayMode(void*) override { return 1; }

    std::uint32_t now = 100000;
    std::vector<std::uint32_t> sleeps;
    int renders = 0;
    int controlUpdates = 0;
    bool background = false;
    bool deviceUsable = true;

protected:
    std::uint32_t systemTime() const override { return now; }
    void idle(std::uint32_t milliseconds) override { sleeps.push_back(milliseconds); }
    void updateControls(float) override { ++controlUpdates; }
    bool runInBackground() const override { return background; }
    bool restoreLostDevice() override { return deviceUsable; }
    int present() override {
        ++renders;
        return 1;
    }
};

class Ticker : public GameObject {
public:
    int ticks = 0;
    int answer = 1;
    int tick(float seconds) override {
        ++ticks;
        GameObject::tick(seconds);
        return answer;
    }
};

struct Phases {
    std::vector<std::int32_t> seen;
    static void record(std::int32_t phase, float, void* context) {
        static_cast<Phases*>(context)->seen.push_back(phase);
    }
};

class GameShell : public testing::Test {
protected:
    void SetUp() override {
        clock_.setCounter([this] { return counter_; }, Frequency);
        std::string error;
        ASSERT_EQ(game_.init(error, nullptr, 0), 1);
        ticker_ = static_cast<Ticker*>(game_.root()->addChild(new Ticker, EventAll));
        platform::suppressStickyKeys();
    }
    void TearDown() override {
        game_.shutdown();
        platform::restoreSystemKeys();
    }
    // Advances real time by the given counts (and the system clock with it).
    void advance(std::int64_t counts) {
        counter_ += counts;
        game_.now += static_cast<std::uint32_t>(counts / 30);
    }

    std::int64_t counter_ = 1'000'000;
    FrameClock clock_{30.0f, 30.0f};
    TestGame game_{clock_};
    Ticker* ticker_ = nullptr;
};

TEST_F(GameShell, TurnsSleepThenStepThenRenderOnce) {
    EXPECT_EQ(Game::instance(), &game_);
    game_.runFrame();
    EXPECT_EQ(game_.sleeps, std::vector<std::uint32_t>{34}); // a whole step away
    advance(1010);
    game_.runFrame();
    EXPECT_EQ(ticker_->ticks, 1);
    EXPECT_EQ(game_.frameCounter(), 1u);
    EXPECT_FLOAT_EQ(game_.stepLength(), 1.0f / 30);
    EXPECT_FLOAT_EQ(game_.inverseStepLength(), 30.0f);
    game_.runFrame();
    EXPECT_EQ(game_.renders, 1);
    game_.runFrame();
    EXPECT_EQ(game_.renders, 1);
    EXPECT_EQ(game_.sleeps.size(), 2u);
}

TEST_F(GameShell, IdleTurnsSleepByForegroundAndBackgroundSetting) {
    // In the foreground until the next step is due (here a whole step of 33.3 ms away).
    const struct {
        bool foreground;
        bool background;
        std::uint32_t sleep;
    } cases[] = {{true, false, 34}, {true, true, 34}, {false, true, 33}, {false, false, 100}};
    for (const auto& c : cases) {
        if (c.foreground) {
            platform::suppressStickyKeys();
        } else {
            platform::restoreSystemKeys();
        }
        game_.background = c.background;
        game_.sleeps.clear();
        game_.runFrame();
        ASSERT_EQ(game_.sleeps.size(), 1u);
        EXPECT_EQ(game_.sleeps[0], c.sleep) << c.foreground << c.background;
    }
}

TEST_F(GameShell, ForegroundIdleWaitsUntilTheNextStepIsDue) {
    advance(1000); // a step, then its frame
    game_.runFrame();
    game_.runFrame();
    ASSERT_EQ(ticker_->ticks, 1);
    ASSERT_EQ(game_.renders, 1);
    const struct {
        std::int64_t counts; // more time gone by
        std::uint32_t sleep;
    } cases[] = {{0, 34}, {400, 20}, {300, 10}, {200, 4}};
    for (const auto& c : cases) {
        advance(c.counts);
        game_.sleeps.clear();
        game_.runFrame();
        ASSERT_EQ(game_.sleeps.size(), 1u) << c.counts;
        EXPECT_NEAR(game_.sleeps[0], c.sleep, 1) << c.counts;
    }
    advance(200); // past due: the next turn steps
    game_.runFrame();
    EXPECT_EQ(ticker_->ticks, 2);
}

TEST_F(GameShell, PauseKeepsControlsAndFirstPhaseButStopsTheTree) {
    Phases phases;
    game_.addTimeCallback(Phases::record, &phases);
    game_.addTimeCallback(Phases::record, &phases); // already registered
    advance(1010);
    game_.runFrame();
    EXPECT_EQ(phases.seen, (std::vector<std::int32_t>{PhaseBeforeStep, PhaseAfterStep}));

    game_.setPaused(true);
    EXPECT_TRUE(ticker_->isPaused());
    phases.seen.clear();
    advance(1000);
    game_.runFrame();
    EXPECT_EQ(phases.seen, std::vector<std::int32_t>{PhaseBeforeStep});
    EXPECT_EQ(ticker_->ticks, 1);
    EXPECT_EQ(game_.frameCounter(), 1u);
    EXPECT_EQ(game_.controlUpdates, 2);

    game_.setPaused(false);
    game_.removeTimeCallback(Phases::record, &phases);
    phases.seen.clear();
    advance(1000);
    game_.runFrame();
    EXPECT_TRUE(phases.seen.empty());
    EXPECT_EQ(ticker_->ticks, 2);
}

TEST_F(GameShell, LongFrameIsMeasuredAsOneTwentyFifth) {
    advance(1010);
    game_.runFrame();
    game_.now += 250; // the step took a quarter second of system time
    advance(1000);
    game_.runFrame();
    EXPECT_FLOAT_EQ(game_.measuredFrameTime(), 0.04f);
    const std::uint32_t clockBefore = game_.stepClock();
    game_.now += 50;
    advance(1000);
    game_.runFrame();
    EXPECT_NEAR(game_.measuredFrameTime(), 0.083f, 0.001f);
    EXPECT_EQ(game_.stepClock() - clockBefore, 83u);
}

TEST_F(GameShell, DeactivatedGamePausesTheClockUnlessItRunsInBackground) {
    game_.onAppActivate(); // the first activation after start-up
    advance(1010);
    game_.runFrame();
    game_.onAppDeactivate();
    platform::restoreSystemKeys();
    advance(3 * Frequency);
    game_.sleeps.clear();
    game_.runFrame();
    EXPECT_EQ(game_.sleeps, std::vector<std::uint32_t>{100});
    EXPECT_EQ(ticker_->ticks, 1);
    game_.onAppActivate();
    game_.runFrame(); // no catch-up: the turn renders
    EXPECT_EQ(ticker_->ticks, 1);
    EXPECT_EQ(game_.renders, 1);

    // Running in the background: steps go on, but render turns draw nothing.
    game_.background = true;
    game_.onAppDeactivate();
    advance(1000);
    game_.runFrame();
    EXPECT_EQ(ticker_->ticks, 2);
    game_.runFrame();
    EXPECT_EQ(game_.renders, 1);
}

TEST_F(GameShell, UnusableDeviceSkipsDrawingAndChildAnswersDoNotEndTheGame) {
    game_.deviceUsable = false;
    advance(1010);
    ASSERT_EQ(game_.runFrame(), 1);
    game_.runFrame();
    EXPECT_EQ(game_.renders, 0);
    EXPECT_EQ(game_.render(), 0);

    ticker_->answer = 0;
    advance(1000);
    EXPECT_EQ(game_.runFrame(), 1); // a child's answer does not end the game
    EXPECT_EQ(ticker_->ticks, 2);
}

TEST_F(GameShell, KeysAndEventsReachTheTreeUnlessPaused) {
    class Keys : public GameObject {
    public:
        int keyDown(const InputEvent& event, const ControlState*) override { return event.code == 7 ? 5 : 0; }
    };
    game_.engineRoot()->addChild(new Keys, EventKeyDown);
    InputEvent seven, eight;
    seven.code = 7;
    eight.code = 8;
    EXPECT_EQ(game_.keyDown(seven, nullptr), 1);
    EXPECT_EQ(game_.keyDown(eight, nullptr), 0);
    game_.setPaused(true);
    EXPECT_EQ(game_.keyDown(eight, nullptr), 1);
    std::string text;
    EXPECT_EQ(game_.getString("STR_ANY", text), 0);
    EXPECT_EQ(text, "No Strings Available");
}

TEST(GameShutdown, ReleasesTheWholeTree) {
    FrameClock clock(30.0f, 30.0f);
    TestGame game(clock);
    std::string error;
    ASSERT_EQ(game.init(error, nullptr, 0), 1);
    static int destroyed = 0;
    struct Counted : GameObject {
        ~Counted() override { ++destroyed; }
    };
    game.engineRoot()->addChild(new Counted, EventAll)->addChild(new Counted, EventAll);
    game.root()->addChild(new Counted, EventTick);
    EXPECT_EQ(game.shutdown(), 1);
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(game.root(), nullptr);
}

} // namespace
} // namespace engine

#include "engine/core/hi_res_meter.h"
#include "engine/core/material_property_manager.h"

namespace engine {
namespace {

TEST(HiResMeter, CalibratesCyclesToMilliseconds) {
    HiResMeter meter;
    ASSERT_TRUE(meter.available());
    EXPECT_EQ(meter.index(), -1);
    // Any processor of this century: between 100 MHz and 10 GHz.
    EXPECT_GT(meter.millisecondsPerCycle(), 1e-7f);
    EXPECT_LT(meter.millisecondsPerCycle(), 1e-5f);
}

TEST(MaterialPropertyManager, DominantLayerIsTheHeaviestWithTiesGoingLow) {
    const struct {
        float weights[4];
        int dominant;
    } cases[] = {
        {{0.1f, 0.7f, 0.2f, 0.0f}, 1},  {{0.5f, 0.5f, 0.0f, 0.0f}, 0}, {{-1.0f, 0.0f, 0.0f, 0.0f}, 0},
        {{-1.0f, 0.0f, 0.2f, 0.2f}, 2}, {{0.0f, 0.0f, 0.0f, 0.9f}, 3},
    };
    for (const auto& c : cases) {
        MaterialPropertyRecord record{};
        for (int i = 0; i < 4; ++i) {
            record.weights[i] = c.weights[i];
            record.layerBytes[i] = static_cast<std::uint8_t>(10 + i);
        }
        MaterialPropertyManager manager;
        manager.set(record);
        EXPECT_EQ(manager.dominantLayer(), c.dominant);
        EXPECT_EQ(manager.dominantByte(), 10 + c.dominant);
    }
    MaterialPropertyManager manager;
    MaterialPropertyRecord record{};
    record.layerBytes[2] = 9;
    manager.set(record);
    std::uint8_t third = 0;
    manager.getLayerBytes(nullptr, nullptr, &third, nullptr);
    EXPECT_EQ(third, 9);
}

} // namespace
} // namespace engine

#include "engine/core/data/data_access.h"
#include "engine/core/data/param_file.h"

namespace engine {
namespace {

TEST(GameSettings, GeneralSectionSetsTheEngineSwitches) {
    const struct {
        const char* text;
        int mode;
        bool vibrate, collisionMessages, force;
    } cases[] = {
        {"[General]\n", 2, true, false, false},
        {"[General]\nVSync=30hz\nVibrateControllers=F\nOutputCMTCollisionMessages=ON\n", 1, false, true,
         false},
        {"[General]\nVSync=off\nForceMin30Hz=Y\nResourceFileOverride=T\n", 0, true, false, true},
        {"[Other]\nVSync=30Hz\n", 0, true, false, false},
    };
    for (const auto& c : cases) {
        FrameClock clock(30.0f, 30.0f);
        TestGame game(clock);
        ParamFile file;
        ASSERT_TRUE(file.loadText(c.text));
        EXPECT_EQ(game.readSettings(file), c.mode) << c.text;
        EXPECT_EQ((game.gameFlags & Game::GameFlagVibrate) != 0, c.vibrate) << c.text;
        EXPECT_EQ((game.gameFlags & Game::GameFlagCollisionMessages) != 0, c.collisionMessages) << c.text;
        EXPECT_EQ(game.forceMinimum30Hz, c.force) << c.text;
        // The game's file system is the current one; the override follows the switch.
        ASSERT_NE(DataAccess::current(), nullptr);
        EXPECT_EQ((DataAccess::current()->flags() & DataAccess::Override) != 0, c.force) << c.text;
    }
}

} // namespace
} // namespace engine
