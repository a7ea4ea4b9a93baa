// Scene speed: loading a 1 km by 1 km track (a 257 by 257 terrain, 200 static models with
// their collision objects) from a compressed bundle, with the peak of the memory the load
// holds; terrain height queries as vehicles and particles ask them; and one frame's
// visibility gathering of the zones and the terrain patches.
#include "engine/core/data/bundle_writer.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_file_writer.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/light_manager.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/scene_file_writer.h"
#include "engine/scene/terrain.h"
#include "engine/scene/terrain_file_writer.h"
#include "engine/world/portal.h"
#include "engine/world/search_method.h"
#include "engine/world/search_node.h"
#include "platform/os/tests/support/heap_count.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace engine;

constexpr float TrackSide = 3280.84f; // 1 km in feet
constexpr float GridStep = TrackSide / 256.0f;

std::vector<std::uint8_t> textBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

float hills(float x, float z) {
    return 80.0f + 40.0f * std::sin(x * 0.0023f) * std::cos(z * 0.0031f) +
           6.0f * std::sin(x * 0.021f + z * 0.017f);
}

std::vector<std::uint8_t> boxMesh(float h) {
    std::vector<Vec3> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(Vec3{(i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h, 1});
    const std::vector<std::uint16_t> faces = {0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5, 0, 1, 5, 0, 5, 4,
                                              2, 6, 7, 2, 7, 3, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};
    return writeCollisionMesh(buildCollisionMeshSource(corners, faces), 2, false);
}

struct Track {
    std::string folder;
    std::unique_ptr<PakFileSystem> paks;
    std::unique_ptr<DataAccess> data;
    LightManager lights;

    Track() {
        buildMathTables();
        char pattern[] = "/tmp/kestrun-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        BundleWriter bundle;
        TerrainSource ground = terrainFromFunction(257, 257, GridStep, hills);
        ground.lod = true;
        bundle.add("Tracks\\Bench\\hills.dx.trn", writeTerrainFile(ground, nullptr));
        SceneFileSource scene;
        ParamSectionSource environment;
        environment.set("TerrainFile", "hills").set("Xmin", 0.0f).set("Zmin", 0.0f);
        environment.set("Xmax", TrackSide).set("Zmax", TrackSide);
        scene.environment = environment;
        scene.fog = ParamSectionSource{};
        scene.zones = {ParamSectionSource{}};
        ParamSectionSource sun, ambient;
        sun.set("Type", "Directional").set("Direction", Vec3{-0.4f, -0.8f, -0.4f, 0});
        ambient.set("Type", "Ambient");
        scene.lights = {ambient, sun};
        bundle.add("Tracks\\Bench\\bench.scn", textBytes(writeSceneFile(scene)));
        SolFileSource sol;
        std::mt19937 random(200);
        std::uniform_real_distribution<float> across(50.0f, TrackSide - 50.0f);
        for (int i = 0; i < 200; ++i) {
            const std::string name = "rock" + std::to_string(i % 20);
            const Vec3 at{across(random), 0, across(random), 1};
            ParamSectionSource model, object;
            model.set("SLT", name).set("Position", Vec3{at.x, hills(at.x, at.z), at.z, 1});
            object.set("COL", name).set("Position", Vec3{at.x, hills(at.x, at.z), at.z, 1});
            sol.models.push_back(model);
            sol.objects.push_back(object);
        }
        bundle.add("Tracks\\Bench\\bench.sol", textBytes(writeSolFile(sol)));
        bundle.add("Tracks\\Bench\\bench.aud", textBytes(writeAudioFile(AudioFileSource{})));
        for (int i = 0; i < 20; ++i) {
            GeometryFileSource rock;
            const float h = 2.0f + static_cast<float>(i);
            rock.nodes[0].halfExtent = Vec3{h, h, h, 1};
            rock.nodes[0].radius = h * 1.7320508f;
            rock.materials = {"Rock"};
            rock.levels = {GeometryLevelSource{0.0f, {GeometrySurfaceSource{}}}};
            bundle.add("rock" + std::to_string(i) + ".dxg", writeGeometryFile(rock));
            bundle.add("Col\\rock" + std::to_string(i) + ".col", boxMesh(h));
        }
        BundleOptions compressed;
        compressed.blocked = compressed.blockTable = compressed.compress = true;
        PakWriter pak;
        pak.add("data\\bench.res", bundle.build(compressed));
        pak.write(folder + "/bench.pak");
        paks = std::make_unique<PakFileSystem>();
        paks->addArchive(folder + "/bench.pak");
        data = std::make_unique<DataAccess>();
        data->mount("bench.res");
    }
    ~Track() {
        data.reset();
        paks.reset();
        std::filesystem::remove_all(folder);
    }
};

Track& track() {
    static Track t;
    return t;
}

void BM_LoadTrackFromBundle(benchmark::State& state) {
    Track& t = track();
    std::size_t peak = 0;
    for (auto _ : state) {
        // Live and peak bytes of the program's heap, for the memory a load holds.
        const std::int64_t before = platform::test::heapLiveBytes();
        platform::test::resetHeapPeak();
        auto scene = std::make_unique<BasicScene>();
        if (!scene->loadScene("Tracks\\Bench\\bench") || scene->terrain == nullptr ||
            scene->models().size() != 200) {
            state.SkipWithError("the track did not load");
            break;
        }
        peak = std::max(peak, static_cast<std::size_t>(platform::test::heapPeakBytes() - before));
        scene.reset();
    }
    (void)t;
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LoadTrackFromBundle)->Unit(benchmark::kMillisecond);

BasicScene& loadedTrack() {
    static std::unique_ptr<BasicScene> scene = [] {
        track();
        auto s = std::make_unique<BasicScene>();
        s->loadScene("Tracks\\Bench\\bench");
        return s;
    }();
    return *scene;
}

// Four wheels of each of 64 vehicles a step: queries that land in a few neighbouring cells.
void BM_TerrainHeightQueriesNearVehicles(benchmark::State& state) {
    Terrain* terrain = loadedTrack().terrain;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(100.0f, TrackSide - 100.0f);
    std::vector<Vec3> vehicles(64);
    for (Vec3& v : vehicles)
        v = Vec3{across(random), 0, across(random), 1};
    const float wheel[4][2] = {{-2, -3}, {2, -3}, {-2, 3}, {2, 3}};
    for (auto _ : state) {
        for (const Vec3& v : vehicles) {
            for (const auto& w : wheel) {
                Vec3 p{v.x + w[0], 0, v.z + w[1], 1}, n;
                std::uint8_t m = 0;
                terrain->getHeight(p, &n, 0, &m);
                benchmark::DoNotOptimize(p.y);
            }
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 256);
}
BENCHMARK(BM_TerrainHeightQueriesNearVehicles);

// Particles scattered over the whole track: nearly every query fetches its cell.
void BM_TerrainHeightQueriesScattered(benchmark::State& state) {
    Terrain* terrain = loadedTrack().terrain;
    std::mt19937 random(9);
    std::uniform_real_distribution<float> across(0.0f, TrackSide);
    std::vector<Vec3> points(4096);
    for (Vec3& p : points)
        p = Vec3{across(random), 0, across(random), 1};
    for (auto _ : state) {
        for (Vec3& p : points) {
            terrain->getHeight(p, nullptr, 0, nullptr);
            benchmark::DoNotOptimize(p.y);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_TerrainHeightQueriesScattered);

// One frame: the camera's zone gathers its drawables and the terrain lists its patches.
void BM_VisibilityGatheringOneFrame(benchmark::State& state) {
    BasicScene& scene = loadedTrack();
    SearchCamera camera;
    camera.position = Vec3{300, 150, 300, 1};
    Vec3 forward{1, -0.15f, 0.8f, 0}, side, up;
    normalize3(forward, forward);
    cross3(side, UnitY, forward);
    normalize3(side, side);
    cross3(up, forward, side);
    viewMatrixFromAxes(camera.view, camera.position, side, up, forward);
    Matrix4 projection;
    perspectiveMatrix(projection, 70.0f * 0.017453292f, 4.0f / 3.0f, 1.0f, 4000.0f, 0);
    multiplyMatrix4(camera.viewProjection, camera.view, projection);
    SearchNode* zone = scene.getRenderSearchNode(0);
    std::size_t drawn = 0;
    for (auto _ : state) {
        zone->computeVisibility(zone, camera);
        scene.terrain->collectVisiblePatches(camera, 4000.0f);
        drawn = zone->staticMethod()->collected().size();
        benchmark::DoNotOptimize(drawn);
    }
    state.counters["models"] = static_cast<double>(drawn);
    state.counters["patches"] = static_cast<double>(scene.terrain->visiblePatches().size());
}
BENCHMARK(BM_VisibilityGatheringOneFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
