#include "engine/core/flow_chart.h"

#include "engine/core/flow_chart_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::FlowChart;
using engine::FlowChartDoneListener;
using engine::FlowChartEngine;
using engine::FlowElement;
using engine::FlowElementSetResult;

// An element that logs its runs and updates and answers events from a table.
class Step : public FlowElement {
public:
    Step(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    FlowElement* run() override {
        log_.push_back(name_);
        return runResult;
    }
    FlowElement* handleEvent(std::int32_t event) override {
        return event == acceptedEvent ? onEvent : nullptr;
    }
    std::int32_t update(float) override {
        ++updates;
        return 1;
    }
    FlowElement* runResult = nullptr;
    FlowElement* onEvent = nullptr;
    std::int32_t acceptedEvent = 1;
    int updates = 0;

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// A chart whose build is given by the test: a waiting step, an optional result, done.
class TestChart : public FlowChart {
public:
    TestChart(std::vector<std::string>& log, std::string name, std::int32_t resultValue = -1)
        : log_(log), name_(std::move(name)), resultValue_(resultValue) {}
    void build() override {
        log_.push_back(name_ + ".build");
        wait = makeElement<Step>(log_, name_ + ".wait");
        wait->interruptible = waitInterruptible;
        FlowElement* last = doneElement();
        if (resultValue_ >= 0) {
            auto* set = makeElement<FlowElementSetResult>(this, resultValue_);
            set->setNext(doneElement());
            last = set;
        }
        wait->onEvent = last;
        start(wait);
    }
    void onSuspend(FlowChart*) override { log_.push_back(name_ + ".suspend"); }
    void onResume() override { log_.push_back(name_ + ".resume"); }

    Step* wait = nullptr;
    std::int32_t waitInterruptible = 0;

private:
    std::vector<std::string>& log_;
    std::string name_;
    std::int32_t resultValue_;
};

struct DoneRecorder : FlowChartDoneListener {
    void onFlowChartDone(FlowChart* chart) override {
        charts.push_back(chart);
        results.push_back(chart->result);
        if (then) then(chart);
    }
    std::vector<FlowChart*> charts;
    std::vector<std::int32_t> results;
    std::function<void(FlowChart*)> then;
};

class FlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(FlowChartEngine::instance(), nullptr);
        flow = engine::createFlowChartEngine();
        ASSERT_EQ(engine::createFlowChartEngine(), flow);
    }
    void TearDown() override { flow->release(); }
    void tick(int times = 1) {
        for (int i = 0; i < times; ++i)
            flow->tick(1.0f / 60.0f);
    }

    FlowChartEngine* flow = nullptr;
    std::vector<std::string> log;
};

TEST_F(FlowTest, ChartRunsToItsDoneElementAndTellsItsListeners) {
    DoneRecorder done;
    TestChart chart(log, "a", 3);
    chart.addDoneListener(&done);
    flow->pushPending(&chart);
    tick();
    EXPECT_EQ(log, (std::vector<std::string>{"a.build", "a.wait"}));
    EXPECT_EQ(flow->current(), chart.wait);
    EXPECT_EQ(flow->registeredCount(), 1u);
    EXPECT_EQ(chart.elementCount(), 2u);

    EXPECT_EQ(flow->sendEvent(7), 0) << "an unanswered event changes nothing";
    EXPECT_EQ(flow->nextElement(), nullptr);
    EXPECT_EQ(flow->sendEvent(1), 1);
    tick();
    EXPECT_EQ(done.charts, (std::vector<FlowChart*>{&chart}));
    EXPECT_EQ(done.results, (std::vector<std::int32_t>{3}));
    EXPECT_EQ(flow->current(), nullptr);
    EXPECT_EQ(flow->registeredCount(), 0u);
    EXPECT_EQ(chart.elementCount(), 0u);
}

TEST_F(FlowTest, WaitingElementIsUpdatedEveryTick) {
    TestChart chart(log, "a");
    flow->setCurrent(&chart);
    tick(4);
    ASSERT_NE(chart.wait, nullptr);
    // The first tick updated the chart itself, then ran into the waiting step.
    EXPECT_EQ(chart.wait->updates, 3);
    EXPECT_EQ(flow->current(), chart.wait);
    EXPECT_EQ(flow->sendEvent(1), 1);
    tick();
    EXPECT_EQ(flow->current(), nullptr);
}

TEST_F(FlowTest, PendingChartWaitsForAnInterruptibleElement) {
    TestChart running(log, "run");
    TestChart urgent(log, "urgent");
    flow->pushPending(&running);
    tick();
    flow->pushPending(&urgent);
    tick(2);
    EXPECT_EQ(flow->current(), running.wait) << "not interruptible: the pending chart waits";
    EXPECT_EQ(flow->pendingCount(), 1u);

    running.wait->interruptible = 1;
    tick();
    EXPECT_EQ(flow->current(), urgent.wait);
    EXPECT_EQ(flow->suspendedCount(), 1u);
    EXPECT_EQ(log.back(), "urgent.wait");
    EXPECT_NE(std::find(log.begin(), log.end(), "run.suspend"), log.end());

    flow->sendEvent(1);
    tick(); // urgent ends, nothing current
    EXPECT_EQ(flow->current(), nullptr);
    tick(); // the interrupted element comes back
    EXPECT_EQ(flow->current(), running.wait);
    // Made current again, so it runs again after its chart hears of the resumption.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "run.resume");
    EXPECT_EQ(log.back(), "run.wait");
    EXPECT_EQ(flow->suspendedCount(), 0u);
}

TEST_F(FlowTest, LastPushedPendingChartStartsFirst) {
    TestChart first(log, "first"), second(log, "second");
    first.waitInterruptible = 1;
    flow->pushPending(&first);
    flow->pushPending(&second);
    tick();
    EXPECT_EQ(flow->current(), second.wait);
    second.wait->interruptible = 1;
    tick();
    EXPECT_EQ(flow->current(), first.wait);
    EXPECT_EQ(flow->suspendedCount(), 1u);
}

TEST_F(FlowTest, HeldEngineDoesNothing) {
    TestChart chart(log, "a");
    flow->setHeld(5);
    flow->pushPending(&chart);
    tick(3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(flow->setCurrent(&chart), 0);
    EXPECT_EQ(flow->current(), nullptr);
    flow->setHeld(0);
    tick();
    ASSERT_EQ(flow->current(), chart.wait);

    flow->setHeld(2);
    EXPECT_EQ(flow->sendEvent(1), 2);
    EXPECT_EQ(flow->nextElement(), nullptr);
    flow->clearCurrent();
    EXPECT_EQ(flow->current(), chart.wait);
    flow->reset();
    EXPECT_EQ(flow->current(), chart.wait) << "reset clears through setCurrent, refused while held";
    flow->setHeld(0);
}

TEST_F(FlowTest, EventBeforeTheFirstRunDoesNotLoseIt) {
    std::vector<std::string> steps;
    Step only(steps, "only");
    ASSERT_EQ(flow->setCurrent(&only), 1);
    EXPECT_EQ(flow->sendEvent(9), 0);
    tick();
    EXPECT_EQ(steps, (std::vector<std::string>{"only"}));
}

// An outer chart that runs an inner chart as one of its elements.
class OuterChart : public FlowChart {
public:
    OuterChart(std::vector<std::string>& log) : log_(log), inner(log, "inner", 4) {}
    void build() override {
        inner.nested = 1;
        auto* after = makeElement<Step>(log_, "outer.after");
        after->onEvent = doneElement();
        inner.setNext(after);
        start(&inner);
    }
    std::vector<std::string>& log_;
    TestChart inner;
};

TEST_F(FlowTest, NestedChartContinuesWithItsNextElement) {
    OuterChart outer(log);
    DoneRecorder innerDone;
    outer.inner.addDoneListener(&innerDone);
    flow->pushPending(&outer);
    tick();
    EXPECT_EQ(flow->current(), outer.inner.wait);
    flow->sendEvent(1);
    tick();
    EXPECT_EQ(innerDone.results, (std::vector<std::int32_t>{4}));
    EXPECT_EQ(log.back(), "outer.after");
    flow->sendEvent(1);
    tick();
    EXPECT_EQ(flow->current(), nullptr);
    EXPECT_EQ(flow->registeredCount(), 0u);
}

// An outer chart on an engine of its own that runs a nested chart and branches on how it
// ended: 4 and 7 have branches, any other result goes on to the done element.
class BranchingChart : public FlowChart {
public:
    BranchingChart(std::vector<std::string>& log, std::int32_t innerResult, bool wired)
        : log_(log), innerResult_(innerResult), wired_(wired) {}
    void build() override {
        inner = makeElement<TestChart>(log_, "inner", innerResult_);
        inner->nested = 1;
        inner->chartEngine = chartEngine;
        four = makeElement<Step>(log_, "four");
        seven = makeElement<Step>(log_, "seven");
        auto* branch = makeElement<engine::FlowChartResultBranch>(inner);
        branch->setBranch(7, four);
        branch->setBranch(4, four);
        branch->setBranch(7, seven);
        branch->setNext(doneElement());
        if (wired_) inner->setNext(branch);
        start(inner);
    }
    TestChart* inner = nullptr;
    Step* four = nullptr;
    Step* seven = nullptr;

private:
    std::vector<std::string>& log_;
    std::int32_t innerResult_;
    bool wired_;
};

TEST_F(FlowTest, NestedChartEndsOnItsOuterEngineAndTheOuterBranchesOnItsResult) {
    FlowChartEngine* own = new FlowChartEngine(true);
    struct Case {
        std::int32_t result;
        bool wired;
        const char* last;
    };
    const Case cases[] = {{4, true, "four"}, {7, true, "seven"}, {9, true, "inner.wait"}, {4, false, ""}};
    for (const Case& c : cases) {
        log.clear();
        BranchingChart outer(log, c.result, c.wired);
        outer.chartEngine = own;
        own->pushPending(&outer);
        own->tick(0.0f);
        ASSERT_NE(outer.inner, nullptr);
        ASSERT_EQ(own->current(), outer.inner->wait) << c.result;
        EXPECT_EQ(own->registeredCount(), 2u);
        own->sendEvent(1);
        own->tick(0.0f);
        // The nested chart is over; the outer one too when it went on to its end.
        EXPECT_EQ(own->registeredCount(), c.wired && c.result == 9 ? 0u : 1u) << c.result;
        if (!c.wired) {
            // Nothing follows the nested chart: its end leaves its own engine idle.
            EXPECT_EQ(own->current(), nullptr);
            own->unregisterChart(&outer);
            continue;
        }
        EXPECT_EQ(log.back(), c.last) << c.result;
        if (c.result == 9) {
            EXPECT_EQ(own->current(), nullptr) << "the outer chart went on to its end";
        } else {
            EXPECT_EQ(own->current(), c.result == 4 ? outer.four : outer.seven);
        }
        own->reset();
    }
    EXPECT_EQ(flow->current(), nullptr) << "the process-wide engine took no part";
    own->release();
}

TEST_F(FlowTest, ResetRunsTheStepsOfRegisteredCharts) {
    TestChart chart(log, "a");
    std::vector<std::string> steps;
    Step step(steps, "step");
    flow->setCurrent(&chart);
    tick();
    chart.addStep(&step);
    flow->reset();
    EXPECT_EQ(steps, (std::vector<std::string>{"step"}));
    EXPECT_EQ(flow->current(), nullptr);
    EXPECT_EQ(flow->registeredCount(), 0u);
}

TEST_F(FlowTest, DoneListenerMayDeleteOrRestartTheChart) {
    DoneRecorder deleter, restarter, second;
    auto doomed = std::make_unique<TestChart>(log, "doomed");
    doomed->addDoneListener(&deleter);
    doomed->addDoneListener(&second);
    deleter.then = [&](FlowChart*) { doomed.reset(); };
    flow->pushPending(doomed.get());
    tick();
    flow->sendEvent(1);
    tick();
    EXPECT_EQ(doomed, nullptr);
    EXPECT_TRUE(second.charts.empty()) << "a deleted chart is not reported further";
    EXPECT_EQ(flow->current(), nullptr);

    TestChart again(log, "again");
    int runs = 0;
    restarter.then = [&](FlowChart* chart) {
        if (++runs < 2) {
            chart->reset();
            chart->addDoneListener(&restarter);
            flow->pushPending(static_cast<FlowChart*>(chart));
        }
    };
    again.addDoneListener(&restarter);
    flow->pushPending(&again);
    for (int round = 0; round < 2; ++round) {
        tick();
        flow->sendEvent(1);
        tick();
    }
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(flow->current(), nullptr);
}

TEST_F(FlowTest, DeletedElementIsForgottenByTheEngine) {
    std::vector<std::string> steps;
    auto waiting = std::make_unique<Step>(steps, "waiting");
    waiting->interruptible = 1;
    TestChart urgent(log, "urgent");
    flow->setCurrent(waiting.get());
    tick();
    flow->pushPending(&urgent);
    tick();
    ASSERT_EQ(flow->suspendedCount(), 1u);
    waiting.reset();
    EXPECT_EQ(flow->suspendedCount(), 0u);
    flow->sendEvent(1);
    tick(2);
    EXPECT_EQ(flow->current(), nullptr);
}

// A program that ends with exit() while an element of static storage made before the first
// engine is still there: the element goes after every other static, the engines' register too.
TEST(FlowElementAtExit, AStaticElementMadeBeforeTheFirstEngineEndsQuietly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::vector<std::string> log;
            static Step early(log, "early");
            engine::createFlowChartEngine()->setCurrent(&early);
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
}

} // namespace
