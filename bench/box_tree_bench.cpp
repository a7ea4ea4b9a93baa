// Collision queries against a 100,000-triangle world mesh held as four trees of 25,000
// triangles (a tree addresses at most 32,768 leaves), and the load-time cost of building one.
#include "engine/core/math/box_tree.h"
#include "engine/core/math/intersection.h"
#include "engine/core/math/tree_query.h"
#include "platform/os/random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int CellsX = 125;
constexpr int CellsZ = 100;
constexpr int Patches = 4;

struct Patch {
    std::vector<engine::Vec3> vertices;
    std::vector<float> positions;
    std::vector<std::uint16_t> indices;
    std::vector<engine::BoxTreeNode> nodes;
    std::vector<engine::MeshTriangle> triangles;
    std::uint16_t root = 0;
    engine::TriangleTreeView view;
    engine::VertexArray mesh;
};

float height(float x, float z) {
    return 3.0f * std::sin(x * 0.05f) * std::cos(z * 0.07f);
}

void fillGrid(Patch& p, float originX) {
    for (int z = 0; z <= CellsZ; ++z)
        for (int x = 0; x <= CellsX; ++x) {
            const float wx = originX + static_cast<float>(x), wz = static_cast<float>(z);
            p.vertices.push_back(engine::Vec3{wx, height(wx, wz), wz, 1.0f});
        }
    for (const engine::Vec3& v : p.vertices)
        p.positions.insert(p.positions.end(), {v.x, v.y, v.z});
    for (int z = 0; z < CellsZ; ++z)
        for (int x = 0; x < CellsX; ++x) {
            const auto a = static_cast<std::uint16_t>(z * (CellsX + 1) + x);
            const auto b = static_cast<std::uint16_t>(a + 1), c = static_cast<std::uint16_t>(a + CellsX + 1),
                       d = static_cast<std::uint16_t>(a + CellsX + 2);
            p.indices.insert(p.indices.end(), {a, c, b, b, c, d});
        }
}

void buildPatch(Patch& p) {
    engine::Matrix4 frame;
    engine::buildTriangleTree(p.nodes, p.triangles, p.root, frame, p.vertices.data(), p.indices.data(),
                              static_cast<int>(p.indices.size() / 3), static_cast<int>(p.vertices.size()));
    p.view = engine::TriangleTreeView{p.nodes.data(), static_cast<int>(p.nodes.size()), p.triangles.data(),
                                      static_cast<int>(p.triangles.size())};
    p.mesh = engine::VertexArray{p.positions.data(), nullptr, 0};
}

std::vector<Patch>& world() {
    static std::vector<Patch> patches = [] {
        std::vector<Patch> w(Patches);
        for (int i = 0; i < Patches; ++i) {
            fillGrid(w[static_cast<std::size_t>(i)], static_cast<float>(i * CellsX));
            buildPatch(w[static_cast<std::size_t>(i)]);
        }
        return w;
    }();
    return patches;
}

float randomIn(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(platform::random15()) / 32767.0f;
}

void BM_SegmentQuery(benchmark::State& state) {
    std::vector<Patch>& w = world();
    platform::seedRandom(7);
    std::vector<engine::Vec3> starts(1024), ends(1024);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const float x = randomIn(0, CellsX * Patches), z = randomIn(0, CellsZ);
        starts[i] = engine::Vec3{x, 6.0f, z, 1.0f};
        ends[i] = engine::Vec3{x + randomIn(-2, 2), -6.0f, z + randomIn(-2, 2), 1.0f};
    }
    engine::SegmentHitRecord record;
    engine::queryContext().segmentHits = &record;
    std::size_t i = 0;
    for (auto _ : state) {
        const engine::Vec3 segment[2] = {starts[i & 1023], ends[i & 1023]};
        ++i;
        record.bestFraction = 1.0f;
        int hit = 0;
        for (Patch& p : w)
            hit |= engine::segmentVsTriangleTree(segment, p.root, p.view, engine::IdentityMatrix4, p.mesh);
        benchmark::DoNotOptimize(hit);
    }
    engine::queryContext().segmentHits = nullptr;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SegmentQuery);

void BM_SphereQuery(benchmark::State& state) {
    std::vector<Patch>& w = world();
    platform::seedRandom(11);
    std::vector<engine::Vec3> centres(1024);
    for (engine::Vec3& c : centres) {
        const float x = randomIn(0, CellsX * Patches), z = randomIn(0, CellsZ);
        c = engine::Vec3{x, height(x, z) + randomIn(-0.5f, 1.5f), z, 1.0f};
    }
    engine::SphereContactRecord record;
    engine::queryContext().sphereContacts = &record;
    std::size_t i = 0;
    for (auto _ : state) {
        const engine::Vec3& c = centres[i++ & 1023];
        record.count = 0;
        int hit = 0;
        for (Patch& p : w)
            hit |= engine::sphereVsTriangleTree(c, 1.0f, 1.0f, p.root, p.view, engine::IdentityMatrix4,
                                                p.mesh, 1);
        benchmark::DoNotOptimize(hit);
    }
    engine::queryContext().sphereContacts = nullptr;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SphereQuery);

void BM_SegmentTreeQuery(benchmark::State& state) {
    std::vector<Patch>& w = world();
    // A vehicle-like set of 16 downward segments, as a segment tree, moved over the world.
    std::vector<engine::SegmentLeaf> rays;
    for (int i = 0; i < 16; ++i) {
        const float x = static_cast<float>(i % 4) - 1.5f, z = static_cast<float>(i / 4) - 1.5f;
        rays.push_back(engine::SegmentLeaf{engine::Vec3{x, 2, z, 1}, engine::Vec3{x, -2, z, 1}});
    }
    std::vector<engine::BoxTreeNode> nodes;
    std::vector<engine::SegmentLeaf> leaves;
    std::uint16_t root;
    engine::buildSegmentTree(nodes, leaves, root, engine::IdentityMatrix4, rays.data(), 16);
    const engine::SegmentTreeView tree{nodes.data(), static_cast<int>(nodes.size()), leaves.data(), 16};
    engine::SegmentHitRecord record;
    engine::queryContext().segmentHits = &record;
    platform::seedRandom(3);
    std::vector<engine::Matrix4> placements(256, engine::IdentityMatrix4);
    for (engine::Matrix4& m : placements) {
        const float x = randomIn(2, CellsX * Patches - 2), z = randomIn(2, CellsZ - 2);
        m.m[3][0] = x;
        m.m[3][1] = height(x, z);
        m.m[3][2] = z;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const engine::Matrix4& m = placements[i++ & 255];
        record.bestFraction = 1.0f;
        int hit = 0;
        for (Patch& p : w)
            hit |= engine::segmentTreeVsTriangleTree(root, p.root, tree, p.view, m, engine::IdentityMatrix4,
                                                     1, p.mesh);
        benchmark::DoNotOptimize(hit);
    }
    engine::queryContext().segmentHits = nullptr;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SegmentTreeQuery);

void BM_BuildTriangleTree(benchmark::State& state) {
    Patch p;
    fillGrid(p, 0.0f);
    for (auto _ : state) {
        buildPatch(p);
        benchmark::DoNotOptimize(p.nodes.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.indices.size() / 3));
}
BENCHMARK(BM_BuildTriangleTree)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
