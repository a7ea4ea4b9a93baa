// Delivery cost of the message bus: one sender, many receivers, one message.
#include "engine/core/virtual_network.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class Sink : public engine::VNObject {
public:
    Sink() : VNObject(0) {}
    std::int32_t onMessage(engine::VNObject*, const engine::VNMessage& message) override {
        sum += message.value;
        return 1;
    }
    std::int64_t sum = 0;
};

void BM_SendToReceivers(benchmark::State& state) {
    engine::VirtualNetwork bus(true);
    Sink sender;
    std::vector<std::unique_ptr<Sink>> receivers;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        receivers.push_back(std::make_unique<Sink>());
        bus.connect(receivers.back().get(), &sender, engine::VNConnectMessages);
    }
    for (auto _ : state) {
        bus.send(&sender, 1, 0, nullptr, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SendToReceivers)->Arg(1)->Arg(100)->Arg(1000);

// Receivers that listen to a group, registered after the subscription.
void BM_SendToGroupListeners(benchmark::State& state) {
    engine::VirtualNetwork bus(true);
    std::vector<std::unique_ptr<Sink>> receivers;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        receivers.push_back(std::make_unique<Sink>());
        bus.subscribeMask(receivers.back().get(), 0x4, engine::VNConnectMessages);
    }
    class Member : public engine::VNObject {
    public:
        Member() : VNObject(0x4) {}
    } sender;
    for (auto _ : state) {
        bus.send(&sender, 1, 0, nullptr, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SendToGroupListeners)->Arg(1000);

} // namespace

BENCHMARK_MAIN();
