// One game step of a level's toys: animated props with collision, each playing a looping
// motion that moves its collision part through the zone's search structure. Reports
// milliseconds per step for the number of toys.
#include "engine/anim/character.h"
#include "engine/anim/motion_library.h"
#include "engine/anim/tests/anim_test_support.h"
#include "engine/core/data/param_file.h"
#include "engine/core/math/packed_rotation.h"
#include "engine/core/math/trig_tables.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/toy_file_writer.h"
#include "engine/scene/toy_manager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace engine;

void toyTick(benchmark::State& state) {
    buildMathTables();
    buildRotationCodeTables();
    installCharacterMaker();
    motionLibrary().clear();
    const int count = static_cast<int>(state.range(0));
    physics_world::World world(0.0f, 257);
    world.addFiles(anim_test::gateFiles());
    BasicScene scene;
    scene.addZone(world.zone, world.zone);
    auto toys = std::make_unique<ToyManager>();

    ToyFileSource f;
    for (int i = 0; i < count; ++i) {
        ParamSectionSource toy;
        // A grid of gates 8 ft apart over the ground.
        const Vec3 at{-240.0f + 8.0f * static_cast<float>(i % 60), 0.0f,
                      -240.0f + 8.0f * static_cast<float>(i / 60), 1};
        toy.set("Name", "Gate" + std::to_string(i)).set("MCFName", "gate").set("InitialMotion", "Wave");
        toy.set("InitialTime", 0.01f * static_cast<float>(i)).set("Position", at);
        f.animatedToys.push_back(toy);
    }
    ParamFile file;
    file.loadText(writeToyFile(f));
    toys->loadToys(&file);
    toys->startToys();
    for (auto _ : state) {
        toys->tick(1.0f / 30.0f);
    }
    toys.reset();
    motionLibrary().clear();
}

} // namespace

BENCHMARK(toyTick)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
