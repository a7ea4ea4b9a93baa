// The cost of the shell's own work per frame: one step of an empty world, the tick pass
// over a large object tree, and linking many children under one node.
#include "engine/core/frame_clock.h"
#include "engine/core/game.h"
#include "engine/core/game_object.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

class EmptyGame : public engine::Game {
public:
    using Game::Game;
    int changeDisplayMode(void*) override { return 1; }
};

void EmptyFrameStep(benchmark::State& state) {
    // A counter that moves one step length between readings: every turn runs one step.
    std::int64_t counter = 0;
    engine::FrameClock clock(30.0f, 30.0f);
    clock.setCounter([&counter] { return counter += 1001; }, 30000);
    EmptyGame game(clock);
    std::string error;
    game.init(error, nullptr, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(game.runFrame());
    game.shutdown();
}
BENCHMARK(EmptyFrameStep);

// 10,000 nodes: 100 branches of 99 leaves, every node wanting tick.
void TreeTick(benchmark::State& state) {
    engine::GameObject root;
    for (int branch = 0; branch < 100; ++branch) {
        engine::GameObject* node = root.addChild(new engine::GameObject, engine::EventTick);
        for (int leaf = 0; leaf < 99; ++leaf)
            node->addChild(new engine::GameObject, engine::EventTick);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(root.tick(1.0f / 30.0f));
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(TreeTick);

// A toy file or a loaded scene links thousands of nodes under one parent: each link must
// cost the same however many are there already.
void LinkChildren(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto* parent = new engine::GameObject;
        for (int i = 0; i < count; ++i)
            parent->addChild(new engine::GameObject, engine::EventTick);
        parent->release();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(LinkChildren)->Arg(1000)->Arg(10000)->Arg(100000);

} // namespace

BENCHMARK_MAIN();
