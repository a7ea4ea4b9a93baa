// Modal sequences of the game as graphs of flow elements: an element runs when it
// becomes current and names the element that follows, or waits for an event. A chart
// owns its elements and ends in a done element that tells the chart's listeners.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class FlowChart;
class FlowChartEngine;

class FlowElement {
public:
    // The engine is the process-wide one at construction.
    FlowElement();
    FlowElement(const FlowElement&) = delete;
    FlowElement& operator=(const FlowElement&) = delete;
    // Any engine still holding the element (current, next, suspended or pending)
    // forgets it.
    virtual ~FlowElement();

    // The element to run next at once, or null to stay current and wait.
    virtual FlowElement* run() = 0;
    // The element to continue with, or null.
    virtual FlowElement* handleEvent(std::int32_t event) = 0;
    // Every engine tick while the element is current.
    virtual std::int32_t update(float /*seconds*/) { return 1; }
    virtual std::int32_t isInterruptible() { return interruptible; }
    virtual void setNext(FlowElement* element) { next = element; }

    FlowElement* next = nullptr;
    FlowChart* ownerChart = nullptr;
    FlowChartEngine* engine;
    std::int32_t interruptible = 0;
};

class Observer {
public:
    virtual ~Observer() = default;
    virtual void update() = 0;
};

class Observable {
public:
    virtual ~Observable() = default;
    // No check for doubles.
    void addObserver(Observer* observer) { observers_.push_back(observer); }
    virtual void notify();

private:
    std::vector<Observer*> observers_;
};

class ObservableElement : public FlowElement, public Observable {};

// Writes a fixed value into its chart's result and continues with its own next element.
class FlowElementSetResult : public FlowElement {
public:
    FlowElementSetResult(FlowChart* chart, std::int32_t value) : value_(value), chart_(chart) {}
    FlowElement* run() override;
    FlowElement* handleEvent(std::int32_t) override { return nullptr; }
    void setNext(FlowElement* element) override { ownNext_ = element; }

private:
    std::int32_t value_;
    FlowElement* ownNext_ = nullptr;
    FlowChart* chart_;
};

// Continues with the element set for its chart's result, or with its own next element:
// how an outer chart branches on the way a nested chart ended.
class FlowChartResultBranch : public FlowElement {
public:
    explicit FlowChartResultBranch(const FlowChart* chart) : chart_(chart) {}
    // A later branch for the same result replaces the earlier one.
    void setBranch(std::int32_t result, FlowElement* element);
    FlowElement* run() override;
    FlowElement* handleEvent(std::int32_t) override { return nullptr; }

private:
    const FlowChart* chart_;
    std::vector<std::pair<std::int32_t, FlowElement*>> branches_;
};

// The last element of every chart.
class FlowChartDoneElement : public ObservableElement {
public:
    FlowElement* run() override;
    FlowElement* handleEvent(std::int32_t) override { return nullptr; }

private:
    friend class FlowChart;
    bool running_ = false;
    // Set when its chart let go of it while it ran: it deletes itself at the end of run.
    bool orphaned_ = false;
};

class FlowChartDoneListener {
public:
    virtual ~FlowChartDoneListener() = default;
    virtual void onFlowChartDone(FlowChart* chart) = 0;
};

class FlowChart : public ObservableElement, public Observer {
public:
    explicit FlowChart(std::int32_t room = 8);
    ~FlowChart() override;

    // Builds the chart and continues with its first element.
    FlowElement* run() override;
    FlowElement* handleEvent(std::int32_t) override { return nullptr; }
    std::int32_t update(float seconds) override;
    void setNext(FlowElement* element) override;

    virtual void reset();
    // Runs every step element (the engine does so when it is reset).
    virtual void notifySteps();
    virtual void prepare() {}
    // Derived charts create their elements here and call start.
    virtual void build() {}
    virtual void addStep(FlowElement* step) { steps_.push_back(step); }
    virtual FlowElement* getNext() { return next; }
    virtual void finish();
    virtual void onSuspend(FlowChart* /*preempting*/) {}
    virtual void onResume() {}

    // The chart's observers hear of its end first, then it finishes, then its done
    // listeners are told.
    void notify() override { onDone(); }
    void update() override { onDone(); }
    void onDone();

    void start(FlowElement* first);
    // Takes ownership; the element's owner chart becomes this chart.
    FlowElement* addElement(std::unique_ptr<FlowElement> element);
    template <typename T, typename... Args> T* makeElement(Args&&... args) {
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        T* element = made.get();
        addElement(std::move(made));
        return element;
    }
    void addDoneListener(FlowChartDoneListener* listener) { doneListeners_.push_back(listener); }
    void clearDoneListeners() { doneListeners_.clear(); }

    FlowChartDoneElement* doneElement() const { return done_.get(); }
    FlowElement* firstElement() const { return first_; }
    std::size_t elementCount() const { return owned_.size(); }

    FlowChartEngine* chartEngine = nullptr;
    FlowElement* inner = nullptr;
    std::int32_t result = 0;
    std::int32_t nested = 0;

private:
    void dropDoneElement();
    void deleteOwnedElements();

    // Cleared by the destructor, so that onDone stops telling listeners about a chart
    // that one of them deleted.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    std::unique_ptr<FlowChartDoneElement> done_;
    FlowElement* first_ = nullptr;
    std::vector<FlowElement*> steps_;
    std::vector<FlowChartDoneListener*> doneListeners_;
    std::vector<std::unique_ptr<FlowElement>> owned_;
};

} // namespace engine
