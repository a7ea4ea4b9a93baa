// Collision speed: wheel rays against a track's terrain grid, and the per-step gathering of
// what lies near an object in a crowded zone.
#include "engine/physics/collision_file_writer.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_query.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/physics/terrain_collision_grid.h"
#include "engine/world/quad_tree.h"
#include "engine/world/search_node.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace engine;

// 257 by 257 cells of 8 ft over rolling ground of 129 by 129 heights.
VelmiranTerrainCollisionGrid& trackGrid() {
    static VelmiranTerrainCollisionGrid grid;
    static const bool loaded = [] {
        std::vector<float> heights;
        for (int z = 0; z < 129; ++z) {
            for (int x = 0; x < 129; ++x) {
                heights.push_back(6.0f * std::sin(x * 0.11f) * std::cos(z * 0.07f) + 8.0f);
            }
        }
        const TerrainGridSource source = buildTerrainGridFromHeights(heights, 129, 129, 16.0f, 8, 257, 257);
        return grid.loadFromMemory(writeTerrainGrid(source), Vec3{0, 0, 0, 1}) == 1;
    }();
    (void)loaded;
    return grid;
}

// 10,000 wheel rays a frame: 2,500 vehicles of four suspension probes each.
void BM_WheelRaysOnTerrainGrid(benchmark::State& state) {
    VelmiranTerrainCollisionGrid& grid = trackGrid();
    constexpr int Vehicles = 2500;
    std::vector<std::unique_ptr<DynamicRayCollisionObject>> wheels;
    for (int i = 0; i < Vehicles; ++i) {
        const float x = 20.0f + static_cast<float>((i * 37) % 1960),
                    z = 20.0f + static_cast<float>((i * 53) % 1960);
        const Vec3 ends[8] = {{x, 20, z, 1},         {x, 0, z, 1},        {x + 5, 20, z, 1},
                              {x + 5, 0, z, 1},      {x, 20, z + 3, 1},   {x, 0, z + 3, 1},
                              {x + 5, 20, z + 3, 1}, {x + 5, 0, z + 3, 1}};
        wheels.push_back(std::make_unique<DynamicRayCollisionObject>());
        wheels.back()->setRays(4, ends, nullptr);
    }
    std::int64_t hits = 0;
    for (auto _ : state) {
        for (auto& w : wheels) {
            w->beginStep();
            hits += w->collideWithTerrainGrid(&grid);
        }
    }
    state.counters["vehicles_hit"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * Vehicles * 4);
}
BENCHMARK(BM_WheelRaysOnTerrainGrid)->Unit(benchmark::kMillisecond);

// A rolling track surface of 50,562 triangles (159 by 159 quads, 10 ft apart). A tree
// holds at most 32,768 leaves, so the track is two meshes of one hierarchy, as its file is.
CollisionObject& trackMesh() {
    static std::unique_ptr<CollisionObject> track;
    if (track) {
        return *track;
    }
    constexpr int Side = 160;
    std::vector<CollisionHierarchyPart> parts(2);
    for (int half = 0; half < 2; ++half) {
        const int z0 = half * 79, z1 = half == 0 ? 80 : Side;
        std::vector<Vec3> vertices;
        std::vector<std::uint16_t> triangles;
        for (int z = z0; z < z1; ++z) {
            for (int x = 0; x < Side; ++x) {
                vertices.push_back(
                    Vec3{x * 10.0f, 5.0f * std::sin(x * 0.2f) * std::cos(z * 0.15f), z * 10.0f, 1});
            }
        }
        for (int z = 0; z + 1 < z1 - z0; ++z) {
            for (int x = 0; x + 1 < Side; ++x) {
                const auto a = static_cast<std::uint16_t>(z * Side + x);
                const auto b = static_cast<std::uint16_t>(a + Side);
                triangles.insert(triangles.end(),
                                 {a, b, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 1),
                                  b, static_cast<std::uint16_t>(b + 1)});
            }
        }
        parts[static_cast<std::size_t>(half)].mesh = buildCollisionMeshSource(vertices, triangles);
    }
    track.reset(
        createCollisionObjectFromMemory(writeCollisionHierarchy(parts, 2, false), nullptr, "track", 7));
    track->setTransform(nullptr);
    return *track;
}

// 10,000 wheel rays a frame against the mesh: 2,500 vehicles of four probes each.
void BM_WheelRaysOnMesh(benchmark::State& state) {
    CollisionObject& mesh = trackMesh();
    constexpr int Vehicles = 2500;
    std::vector<std::unique_ptr<DynamicRayCollisionObject>> wheels;
    for (int i = 0; i < Vehicles; ++i) {
        const float x = 20.0f + static_cast<float>((i * 37) % 1500),
                    z = 20.0f + static_cast<float>((i * 53) % 1500);
        const Vec3 ends[8] = {{x, 10, z, 1},         {x, -8, z, 1},        {x + 5, 10, z, 1},
                              {x + 5, -8, z, 1},     {x, 10, z + 3, 1},    {x, -8, z + 3, 1},
                              {x + 5, 10, z + 3, 1}, {x + 5, -8, z + 3, 1}};
        wheels.push_back(std::make_unique<DynamicRayCollisionObject>());
        wheels.back()->setRays(4, ends, nullptr);
    }
    std::int64_t hits = 0;
    for (auto _ : state) {
        for (auto& w : wheels) {
            w->beginStep();
            hits += w->collide(&mesh);
        }
    }
    state.counters["vehicles_hit"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * Vehicles * 4);
}
BENCHMARK(BM_WheelRaysOnMesh)->Unit(benchmark::kMillisecond);

// One gather of the candidates near an object among 1,000 objects registered in a zone.
void BM_QueryGatherAmongThousand(benchmark::State& state) {
    auto* zone = new SearchNode(true);
    auto* tree = new QuadTree(Vec3{0, 0, 0, 1}, Vec3{2048, 0, 2048, 1}, 32.0f);
    zone->setStaticSearchMethod(tree);
    tree->release();
    std::vector<std::unique_ptr<SphereCollisionObject>> objects;
    for (int i = 0; i < 1000; ++i) {
        auto sphere = std::make_unique<SphereCollisionObject>();
        sphere->setSphere(Vec3{0, 0, 0, 1}, 2.0f, nullptr);
        Matrix4 m = IdentityMatrix4;
        m.m[3][0] = 24.0f + static_cast<float>((i * 131) % 2000);
        m.m[3][2] = 24.0f + static_cast<float>((i * 71) % 2000);
        sphere->setTransform(&m);
        sphere->typeBits = 1;
        sphere->addToSearchNode(zone, engine::SearchStatic, false);
        objects.push_back(std::move(sphere));
    }
    CollisionQuery query;
    query.allocate(64, 40.0f, 0.0f);
    std::int64_t found = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            query.gatherNearby(objects[static_cast<std::size_t>(i * 7)].get(), engine::SearchStatic);
            found += query.hitCount();
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * 100);
    objects.clear();
    zone->release();
}
BENCHMARK(BM_QueryGatherAmongThousand)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
