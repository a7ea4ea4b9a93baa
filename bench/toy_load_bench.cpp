// Loading a level's toy file and letting it go: 100,000 matrix toys, 30,000 triggers (each a
// sphere in the level's zone with one action that names a toy), and both, read from the
// file's text by the toy manager (their sections found by name and number, the counts
// bounded by the sections the file holds) and released with it. Reports milliseconds for
// each half.
#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/toy_file_writer.h"
#include "engine/scene/toy_manager.h"
#include "engine/world/search_list.h"
#include "engine/world/search_node.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace engine;

void addMatrixToys(ToyFileSource& f, int count) {
    for (int i = 0; i < count; ++i) {
        ParamSectionSource toy;
        toy.set("Name", "Post" + std::to_string(i))
            .set("Position",
                 Vec3{static_cast<float>(i % 300) * 4.0f, 0, static_cast<float>(i / 300) * 4.0f, 1})
            .set("Yaw", static_cast<float>(i % 360));
        f.matrixToys.push_back(toy);
    }
}

// Each trigger's action enables the matrix toy of its number.
void addTriggers(ToyFileSource& f, int count) {
    for (int i = 0; i < count; ++i) {
        ToyTriggerSource t;
        t.keys.set("Name", "Gate" + std::to_string(i))
            .set("Position",
                 Vec3{static_cast<float>(i % 200) * 10.0f, 0, static_cast<float>(i / 200) * 10.0f, 1})
            .set("Radius", 4.0f);
        ParamSectionSource action;
        action.set("ActionType", "EnableToyObject").set("ToyObjectName", "Post" + std::to_string(i));
        t.actions.push_back(action);
        f.triggers.push_back(t);
    }
}

// A level of one zone whose search list holds what the triggers place.
struct Level {
    Level() {
        buildMathTables();
        zone = new SearchNode(true);
        auto* list = new SearchList(16);
        zone->setStaticSearchMethod(list);
        zone->setDynamicSearchMethod(list);
        list->release();
        scene.addZone(zone, zone);
    }
    ~Level() { zone->release(); }
    BasicScene scene;
    SearchNode* zone = nullptr;
};

// The file holds range(0) matrix toys and range(1) triggers. The manager reads the parsed
// file (load: the toys, then the triggers, placed, their actions finding their toys) and
// goes with everything it made (release).
void BM_ToyFile(benchmark::State& state) {
    ToyFileSource source;
    addMatrixToys(source, static_cast<int>(state.range(0)));
    addTriggers(source, static_cast<int>(state.range(1)));
    const std::string text = writeToyFile(source);
    Level level;
    double loadSeconds = 0, releaseSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ParamFile file;
        file.loadText(text);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        // Made and let go as the world does: a child of the level, released with its toys.
        auto* manager = new ToyManager(true);
        level.scene.addChild(manager, EventAll);
        manager->loadToys(&file);
        manager->loadTriggers(&file);
        manager->placeTriggers();
        const auto loaded = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(manager->toyCount() + manager->triggerCount());
        manager->release();
        const auto released = std::chrono::steady_clock::now();
        loadSeconds += std::chrono::duration<double>(loaded - start).count();
        releaseSeconds += std::chrono::duration<double>(released - loaded).count();
    }
    state.counters["load_ms"] = benchmark::Counter(loadSeconds * 1000, benchmark::Counter::kAvgIterations);
    state.counters["release_ms"] =
        benchmark::Counter(releaseSeconds * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ToyFile)
    ->ArgNames({"toys", "triggers"})
    ->Args({100000, 0})
    ->Args({0, 30000})
    ->Args({100000, 30000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
