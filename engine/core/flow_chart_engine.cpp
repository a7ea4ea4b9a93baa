#include "engine/core/flow_chart_engine.h"

#include "engine/core/flow_chart.h"

#include <algorithm>

namespace engine {
namespace {

// Every engine alive, so that a dying element can be dropped by each one that holds it. Never
// destroyed: an element of static storage made before the first engine goes after it at exit.
std::vector<FlowChartEngine*>& liveEngines() {
    static auto* engines = new std::vector<FlowChartEngine*>;
    return *engines;
}

template <typename T> void eraseAll(std::vector<T*>& array, const T* item) {
    array.erase(std::remove(array.begin(), array.end(), item), array.end());
}

} // namespace

FlowChartEngine* FlowChartEngine::instance_ = nullptr;

FlowChartEngine* createFlowChartEngine() {
    if (FlowChartEngine::instance_ == nullptr) FlowChartEngine::instance_ = new FlowChartEngine(true);
    return FlowChartEngine::instance_;
}

FlowChartEngine::FlowChartEngine(bool active) : GameObject(active) {
    liveEngines().push_back(this);
}

FlowChartEngine::~FlowChartEngine() {
    eraseAll(liveEngines(), this);
    if (instance_ == this) instance_ = nullptr;
}

void FlowChartEngine::forgetElement(const FlowElement* element) {
    for (FlowChartEngine* engine : liveEngines()) {
        if (engine->current_ == element) engine->current_ = nullptr;
        if (engine->next_ == element) engine->next_ = nullptr;
        eraseAll(engine->suspended_, element);
    }
}

void FlowChartEngine::forgetChart(const FlowChart* chart) {
    for (FlowChartEngine* engine : liveEngines()) {
        eraseAll(engine->pending_, chart);
        eraseAll(engine->registered_, chart);
    }
}

std::int32_t FlowChartEngine::setCurrent(FlowElement* element) {
    if (held_) return 0;
    current_ = next_ = element;
    return 1;
}

void FlowChartEngine::clearCurrent() {
    if (!held_) current_ = next_ = nullptr;
}

std::int32_t FlowChartEngine::sendEvent(std::int32_t event) {
    if (held_) return held_;
    if (current_ == nullptr) return 0;
    // A null answer leaves a next element already set (by setCurrent) in place.
    if (FlowElement* answer = current_->handleEvent(event)) {
        next_ = answer;
        return 1;
    }
    return 0;
}

void FlowChartEngine::pushPending(FlowChart* chart) {
    if (chart != nullptr) pending_.push_back(chart);
}

void FlowChartEngine::registerChart(FlowChart* chart) {
    registered_.push_back(chart);
}

void FlowChartEngine::unregisterChart(FlowChart* chart) {
    const auto found = std::find(registered_.begin(), registered_.end(), chart);
    if (found == registered_.end()) return;
    *found = registered_.back();
    registered_.pop_back();
}

void FlowChartEngine::reset() {
    // A step may register or unregister charts: walk a copy.
    const std::vector<FlowChart*> charts = registered_;
    for (FlowChart* chart : charts) {
        if (std::find(registered_.begin(), registered_.end(), chart) != registered_.end())
            chart->notifySteps();
    }
    pending_.clear();
    suspended_.clear();
    registered_.clear();
    setCurrent(nullptr);
}

int FlowChartEngine::tick(float seconds) {
    if (held_) return 1;
    if (!pending_.empty() && (current_ == nullptr || current_->isInterruptible())) {
        FlowChart* chart = pending_.back();
        pending_.pop_back();
        if (current_ != nullptr) {
            suspended_.push_back(current_);
            if (current_->ownerChart != nullptr) current_->ownerChart->onSuspend(chart->ownerChart);
        }
        setCurrent(chart);
    } else if (current_ == nullptr && !suspended_.empty()) {
        FlowElement* resumed = suspended_.back();
        suspended_.pop_back();
        setCurrent(resumed);
        if (resumed->ownerChart != nullptr) resumed->ownerChart->onResume();
    }
    if (current_ != nullptr) current_->update(seconds);
    while (next_ != nullptr && !held_) {
        current_ = next_;
        next_ = current_->run();
    }
    return 1;
}

} // namespace engine
