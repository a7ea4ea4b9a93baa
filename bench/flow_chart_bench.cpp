// Per-frame cost of the flow-chart engine: a waiting element, and a chain of elements
// run to completion every frame.
#include "engine/core/flow_chart.h"
#include "engine/core/flow_chart_engine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class Link : public engine::FlowElement {
public:
    FlowElement* run() override {
        ++runs;
        return next;
    }
    FlowElement* handleEvent(std::int32_t) override { return nullptr; }
    std::int64_t runs = 0;
};

// Waits; every update starts the chain again.
class Restarter : public Link {
public:
    FlowElement* run() override { return nullptr; }
    std::int32_t update(float) override {
        if (first != nullptr) engine->setCurrent(first);
        return 1;
    }
    FlowElement* first = nullptr;
};

void BM_EngineTick(benchmark::State& state) {
    engine::FlowChartEngine* flow = engine::createFlowChartEngine();
    const std::int64_t length = state.range(0);
    std::vector<std::unique_ptr<Link>> chain;
    for (std::int64_t i = 0; i < length; ++i)
        chain.push_back(std::make_unique<Link>());
    Restarter waiting;
    for (std::size_t i = 0; i + 1 < chain.size(); ++i)
        chain[i]->next = chain[i + 1].get();
    if (!chain.empty()) {
        chain.back()->next = &waiting;
        waiting.first = chain.front().get();
    }
    flow->setCurrent(&waiting);
    for (auto _ : state) {
        flow->tick(1.0f / 60.0f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (length + 1));
    chain.clear();
    flow->release();
}
BENCHMARK(BM_EngineTick)->Arg(0)->Arg(8)->Arg(64);

} // namespace

BENCHMARK_MAIN();
