// Vegetation speed: one frame of a zone's visibility and the eco system's draw-list
// building over 100,000 plants on a 2.5 km square, seen from a corner; with the scene's
// gathering capacity (5000), with everything in view gathered, and the draw lists alone.
#include "bench/forest_content.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/trig_tables.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/scene/eco_system.h"
#include "engine/scene/vegetation_file_writer.h"
#include "engine/world/portal.h"
#include "engine/world/search_node.h"
#include "engine/world/visibility_quad_tree.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace engine;

constexpr float Side = bench::ForestSide;
constexpr int Plants = bench::ForestPlants;

SearchCamera cornerCamera() {
    SearchCamera camera;
    const Vec3 eye{100, 6, 100, 1};
    Vec3 forward{Side / 2 - eye.x, 0 - eye.y, Side / 2 - eye.z, 0}, side, up;
    normalize3(forward, forward);
    cross3(side, UnitY, forward);
    normalize3(side, side);
    cross3(up, forward, side);
    camera.position = eye;
    camera.farPlane = 3000.0f;
    camera.fieldOfView = 77.0f;
    viewMatrixFromAxes(camera.view, eye, side, up, forward);
    Matrix4 projection;
    perspectiveMatrix(projection, 77.0f * 0.017453292f, 4.0f / 3.0f, 1.0f, camera.farPlane, 0);
    multiplyMatrix4(camera.viewProjection, camera.view, projection);
    return camera;
}

struct Forest {
    std::string folder;
    std::unique_ptr<PakFileSystem> paks;
    std::unique_ptr<DataAccess> data;
    SearchNode* zone = nullptr;
    VisibilityQuadTree* tree = nullptr;
    EcoSystem* eco = nullptr;

    Forest() {
        buildMathTables();
        char pattern[] = "/tmp/kestrun-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        PakWriter pak;
        pak.add("data\\forest.esb", writeVegetationFile(bench::forestPlants()));
        pak.add("data\\Eco\\tree.dxg", writeGeometryFile(bench::forestTree()));
        pak.write(folder + "/forest.pak");
        paks = std::make_unique<PakFileSystem>();
        paks->addArchive(folder + "/forest.pak");
        data = std::make_unique<DataAccess>();
        zone = new SearchNode(true);
        tree = new VisibilityQuadTree;
        tree->setBounds(0, -1000, 0, Side, 1000, Side, 96);
        zone->setStaticSearchMethod(tree);
        auto* made = new EcoSystem(true);
        eco = static_cast<EcoSystem*>(made->load(nullptr, "forest.est", 1, 180, 120, 0, tree, 400, 0, 0));
    }
    ~Forest() {
        if (eco != nullptr) eco->release();
        zone->release();
        tree->release();
        data.reset();
        paks.reset();
        std::filesystem::remove_all(folder);
    }
};

Forest& forest() {
    static Forest f;
    return f;
}

void listed(benchmark::State& state, const EcoSystem& eco) {
    state.counters["sprites"] = static_cast<double>(eco.spriteList().size());
    state.counters["models"] = static_cast<double>(eco.modelList().size());
}

void frame(benchmark::State& state, int capacity) {
    Forest& f = forest();
    if (f.eco == nullptr || f.eco->instanceCount() != Plants) {
        state.SkipWithError("the vegetation did not load");
        return;
    }
    f.tree->setMaxVisible(capacity);
    const SearchCamera camera = cornerCamera();
    for (auto _ : state) {
        f.zone->computeVisibility(f.zone, camera);
        benchmark::DoNotOptimize(f.eco->spriteList().data());
    }
    state.counters["gathered"] = static_cast<double>(f.tree->gatheredCount());
    listed(state, *f.eco);
}

void BM_VegetationFrameSceneCapacity(benchmark::State& state) {
    frame(state, 5000);
}
BENCHMARK(BM_VegetationFrameSceneCapacity)->Unit(benchmark::kMillisecond);

void BM_VegetationFrameAllGathered(benchmark::State& state) {
    frame(state, 0);
}
BENCHMARK(BM_VegetationFrameAllGathered)->Unit(benchmark::kMillisecond);

// The eco system's own share: levels of detail, depth order and lists of every plant.
void BM_VegetationDrawListsOfEveryPlant(benchmark::State& state) {
    Forest& f = forest();
    if (f.eco == nullptr || f.eco->instanceCount() != Plants) {
        state.SkipWithError("the vegetation did not load");
        return;
    }
    std::vector<SearchableObject*> entries;
    for (int i = 0; i < f.eco->instanceCount(); ++i)
        entries.push_back(f.eco->instance(i));
    const SearchCamera camera = cornerCamera();
    for (auto _ : state)
        f.eco->buildDrawLists(camera, entries.data(), static_cast<int>(entries.size()));
    listed(state, *f.eco);
}
BENCHMARK(BM_VegetationDrawListsOfEveryPlant)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
