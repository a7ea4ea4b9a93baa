#include "engine/core/flow_chart.h"

#include "engine/core/flow_chart_engine.h"

namespace engine {

FlowElement::FlowElement() : engine(FlowChartEngine::instance()) {}

FlowElement::~FlowElement() {
    FlowChartEngine::forgetElement(this);
}

void Observable::notify() {
    // By index: an observer may add another one.
    for (std::size_t i = 0; i < observers_.size(); ++i)
        observers_[i]->update();
}

FlowElement* FlowElementSetResult::run() {
    if (chart_ != nullptr) chart_->result = value_;
    return ownNext_;
}

void FlowChartResultBranch::setBranch(std::int32_t result, FlowElement* element) {
    for (auto& branch : branches_) {
        if (branch.first != result) continue;
        branch.second = element;
        return;
    }
    branches_.emplace_back(result, element);
}

FlowElement* FlowChartResultBranch::run() {
    if (chart_ != nullptr)
        for (const auto& [result, element] : branches_)
            if (result == chart_->result) return element;
    return next;
}

FlowElement* FlowChartDoneElement::run() {
    running_ = true;
    Observable::notify();
    running_ = false;
    FlowElement* const following = next;
    if (following == nullptr && engine != nullptr && !engine->held()) engine->clearCurrent();
    // The chart was reset or deleted by someone it told: nobody owns this element now.
    if (orphaned_) delete this;
    return following;
}

FlowChart::FlowChart(std::int32_t room) {
    FlowChart::reset();
    owned_.reserve(static_cast<std::size_t>(room > 0 ? room : 0));
}

FlowChart::~FlowChart() {
    *alive_ = false;
    FlowChartEngine::forgetChart(this);
    deleteOwnedElements();
    dropDoneElement();
}

void FlowChart::dropDoneElement() {
    if (done_ && done_->running_) {
        done_->orphaned_ = true;
        done_.release();
    }
    done_.reset();
}

void FlowChart::reset() {
    inner = nullptr;
    chartEngine = FlowChartEngine::instance();
    dropDoneElement();
    done_ = std::make_unique<FlowChartDoneElement>();
    done_->ownerChart = this;
    done_->engine = chartEngine;
    done_->addObserver(this);
    steps_.clear();
    doneListeners_.clear();
    nested = 0;
}

FlowElement* FlowChart::run() {
    build();
    return first_;
}

std::int32_t FlowChart::update(float seconds) {
    if (inner != nullptr) inner->update(seconds);
    return 1;
}

void FlowChart::setNext(FlowElement* element) {
    next = element;
    if (done_) done_->setNext(element);
}

void FlowChart::notifySteps() {
    for (std::size_t i = 0; i < steps_.size(); ++i)
        steps_[i]->run();
}

void FlowChart::start(FlowElement* first) {
    first_ = first;
    // A chart given another engine after reset (a nested chart takes its outer chart's)
    // ends on that engine too.
    if (done_) done_->engine = chartEngine;
    if (chartEngine == nullptr) return;
    if (!nested) chartEngine->setCurrent(first);
    chartEngine->registerChart(this);
}

FlowElement* FlowChart::addElement(std::unique_ptr<FlowElement> element) {
    if (!element) return nullptr;
    element->ownerChart = this;
    owned_.push_back(std::move(element));
    return owned_.back().get();
}

void FlowChart::deleteOwnedElements() {
    steps_.clear();
    while (!owned_.empty()) {
        std::unique_ptr<FlowElement> last = std::move(owned_.back());
        owned_.pop_back();
    }
}

void FlowChart::finish() {
    if (nested) setNext(getNext());
    deleteOwnedElements();
    if (chartEngine != nullptr) chartEngine->unregisterChart(this);
}

void FlowChart::onDone() {
    const std::shared_ptr<bool> alive = alive_;
    Observable::notify();
    if (!*alive) return;
    finish();
    const std::vector<FlowChartDoneListener*> listeners = doneListeners_;
    for (FlowChartDoneListener* listener : listeners) {
        if (!*alive) return;
        listener->onFlowChartDone(this);
    }
}

} // namespace engine
