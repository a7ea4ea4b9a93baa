// Terrain level of detail: one frame of flying low over a 1 km by 1 km hilly terrain (1025
// by 1025 samples, 3.2 ft apart): the patch cache trim, the visibility walk with every
// patch's thresholds and vertex states, and the strips of the patches that changed. The
// counters give the patches drawn, strips rebuilt and triangles a frame.
#include "engine/scene/terrain.h"
#include "engine/scene/terrain_file_writer.h"
#include "engine/world/tests/camera_test_support.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;

float hills(float x, float z) {
    return 120.0f + 60.0f * std::sin(x * 0.004f) * std::cos(z * 0.005f) +
           15.0f * std::sin(x * 0.03f + z * 0.021f) + 4.0f * std::sin(x * 0.11f) * std::sin(z * 0.13f);
}

Terrain& terrain() {
    static std::unique_ptr<Terrain> t = [] {
        TerrainSource s = terrainFromFunction(1025, 1025, 3.2f, hills);
        s.lod = true;
        std::string error;
        auto made = std::make_unique<Terrain>(true);
        made->loadFromMemory(writeTerrainFile(s, &error), 1, 0, &error);
        return made;
    }();
    return *t;
}

// Circling the terrain 40 ft above the ground at 60 mph (88 ft/s), 30 frames a second.
void BM_FlyingFrame(benchmark::State& state) {
    Terrain& t = terrain();
    TerrainView view;
    view.lodDistance = static_cast<float>(state.range(0));
    float angle = 0;
    std::vector<const DrawableGridNode*> drawn;
    double patches = 0, rebuilt = 0, triangles = 0;
    for (auto _ : state) {
        angle += 88.0f / 30.0f / 1200.0f;
        Vec3 eye{1640 + 1200 * std::cos(angle), 0, 1640 + 1200 * std::sin(angle), 1};
        t.getHeight(eye, nullptr, 0, nullptr);
        eye.y += 40;
        const Vec3 ahead{eye.x - std::sin(angle), eye.y - 0.15f, eye.z + std::cos(angle), 1};
        SearchCamera camera = test::lookingAt(eye, ahead, 77, 5000);
        camera.viewportWidth = 1024;
        camera.viewportHeight = 768;
        view.camera = &camera;
        t.prepareView(view);
        rebuilt += t.rebuildDirtyPatches();
        t.drawablePatches(drawn);
        for (const DrawableGridNode* p : drawn) {
            t.markPatchDrawn(*p);
        }
        patches += static_cast<double>(drawn.size());
        triangles += t.statistics.triangles;
    }
    state.counters["patches"] = benchmark::Counter(patches, benchmark::Counter::kAvgIterations);
    state.counters["rebuilt"] = benchmark::Counter(rebuilt, benchmark::Counter::kAvgIterations);
    state.counters["triangles"] = benchmark::Counter(triangles, benchmark::Counter::kAvgIterations);
}
// The camera's level-of-detail distance: the tolerance is 2 over it.
BENCHMARK(BM_FlyingFrame)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
