// Runs the current flow element once per tick; a pending chart preempts an element
// that allows it, and the interrupted element resumes when no element is current.
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>
#include <vector>

namespace engine {

class FlowChart;
class FlowElement;

class FlowChartEngine : public GameObject {
public:
    explicit FlowChartEngine(bool active = true);
    ~FlowChartEngine() override;

    // The process-wide engine that createFlowChartEngine made, or null.
    static FlowChartEngine* instance() { return instance_; }

    int tick(float seconds) override;

    // 0 while held.
    virtual std::int32_t setCurrent(FlowElement* element);
    virtual void pushPending(FlowChart* chart);
    virtual void reset();
    virtual void registerChart(FlowChart* chart);
    virtual void unregisterChart(FlowChart* chart);

    void clearCurrent();
    // Hands the event to the current element; a non-null answer becomes the next
    // element. The held value while held, else 1 when an element answered, else 0.
    std::int32_t sendEvent(std::int32_t event);

    void setHeld(std::int32_t held) { held_ = held; }
    std::int32_t held() const { return held_; }
    FlowElement* current() const { return current_; }
    FlowElement* nextElement() const { return next_; }
    std::size_t pendingCount() const { return pending_.size(); }
    std::size_t suspendedCount() const { return suspended_.size(); }
    std::size_t registeredCount() const { return registered_.size(); }

    // Drop every reference any live engine holds to a dying element or chart.
    static void forgetElement(const FlowElement* element);
    static void forgetChart(const FlowChart* chart);

private:
    friend FlowChartEngine* createFlowChartEngine();

    static FlowChartEngine* instance_;

    std::vector<FlowChart*> pending_;
    std::vector<FlowElement*> suspended_;
    std::vector<FlowChart*> registered_;
    FlowElement* current_ = nullptr;
    FlowElement* next_ = nullptr;
    std::int32_t held_ = 0;
};

// Makes the process-wide engine when there is none; returns it.
FlowChartEngine* createFlowChartEngine();

} // namespace engine
