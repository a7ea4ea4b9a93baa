// The walks of ray sets and dynamic rays over the terrain grid find, per ray, the hit that a
// test of every face of the grid finds: the nearest crossing, also on vertices and edges.
#include "engine/physics/collision_file_writer.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/physics/terrain_collision_grid.h"
#include "engine/physics/triangle_tests.h"
#include "physics_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {
namespace {

Vec3 v(float x, float y, float z) {
    return Vec3{x, y, z, 1};
}

constexpr int Cells = 12; // 8-foot cells, one vertex row per cell edge

std::vector<std::uint8_t> gridOver(float (*height)(float, float)) {
    return physics_test::heightGridFile(Cells, height);
}

float flat(float, float) {
    return 0;
}
// Bumps that a shallow ray crosses several times.
float hills(float x, float z) {
    return 2.5f * std::sin(x * 0.21f) * std::cos(z * 0.17f) + 0.05f * x;
}

struct Hit {
    bool hit = false;
    float fraction = 1.0f;
};

// Every face of every cell, the nearest crossing kept.
Hit bruteForce(const VelmiranTerrainCollisionGrid& grid, const Vec3& s, const Vec3& e) {
    Vec3 d;
    sub3(d, e, s);
    const float length = length3(d);
    d = Vec3{d.x / length, d.y / length, d.z / length, 0};
    Hit best;
    for (int cell = 0; cell < grid.cellCount(); ++cell) {
        for (int n = 0; n < grid.cell(cell).faceCount; ++n) {
            Vec3 t[3], point, normal;
            grid.getTriangle(cell, n, &t[0], &t[1], &t[2]);
            if (segmentTriangleHit(t[0], t[1], t[2], d, s, length, &point, &normal, &best.fraction)) {
                best.hit = true;
            }
        }
    }
    return best;
}

Hit raySetWalk(VelmiranTerrainCollisionGrid& grid, const Vec3& s, const Vec3& e) {
    RayCollisionObject rays;
    const SegmentLeaf segment{s, e};
    EXPECT_EQ(rays.buildFromSegments(1, &segment, 0, nullptr), 1);
    rays.beginStep();
    Hit out;
    out.hit = rays.collideWithTerrainGrid(&grid) != 0;
    const SegmentSetResult& r = *rays.rayResult();
    if (out.hit) {
        EXPECT_EQ(r.count, 1);
        out.fraction = r.fractions[0];
    }
    return out;
}

Hit dynamicWalk(VelmiranTerrainCollisionGrid& grid, const Vec3& s, const Vec3& e) {
    DynamicRayCollisionObject rays;
    const Vec3 ends[2] = {s, e};
    rays.setRays(1, ends, nullptr);
    rays.beginStep();
    Hit out;
    out.hit = rays.collideWithTerrainGrid(&grid) != 0;
    const SegmentSetResult& r = *rays.rayResult();
    EXPECT_EQ(out.hit, r.hitFlags[0] != 0);
    if (out.hit) {
        out.fraction = r.fractions[0];
    }
    return out;
}

// A small deterministic generator, so a failure names the same ray every run.
struct Random {
    std::uint32_t state = 12345;
    float next(float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / 16777216.0f;
    }
};

void expectSameAsBruteForce(VelmiranTerrainCollisionGrid& grid, const Vec3& s, const Vec3& e) {
    const Hit reference = bruteForce(grid, s, e);
    using Walk = Hit (*)(VelmiranTerrainCollisionGrid&, const Vec3&, const Vec3&);
    const std::pair<const char*, Walk> walks[] = {{"ray set", raySetWalk}, {"dynamic rays", dynamicWalk}};
    for (const auto& [name, walk] : walks) {
        const Hit got = walk(grid, s, e);
        ASSERT_EQ(got.hit, reference.hit) << name << " from (" << s.x << ", " << s.y << ", " << s.z
                                          << ") to (" << e.x << ", " << e.y << ", " << e.z << ")";
        if (reference.hit) {
            EXPECT_NEAR(got.fraction, reference.fraction, 1e-5f)
                << name << " from (" << s.x << ", " << s.y << ", " << s.z << ") to (" << e.x << ", " << e.y
                << ", " << e.z << ")";
        }
    }
}

TEST(TerrainGridWalk, SegmentsThroughCornersAndEdgesHitTheTriangle) {
    const Vec3 t0 = v(0, 0, 0), t1 = v(0, 0, 8), t2 = v(8, 0, 0); // facing +y
    const Vec3 down{0, -1, 0, 0};
    const struct {
        float x, z;
        int hit;
    } cases[] = {{0, 0, 1}, {0, 8, 1}, {8, 0, 1},      {0, 4, 1},        {4, 0, 1},
                 {4, 4, 1}, {2, 2, 1}, {-0.01f, 0, 0}, {4.01f, 4.01f, 0}};
    for (const auto& c : cases) {
        float fraction = 1.0f;
        Vec3 point, normal;
        EXPECT_EQ(segmentTriangleHit(t0, t1, t2, down, v(c.x, 1, c.z), 2.0f, &point, &normal, &fraction),
                  c.hit)
            << "at (" << c.x << ", " << c.z << ")";
        if (c.hit) {
            EXPECT_FLOAT_EQ(fraction, 0.5f);
        }
    }
}

TEST(TerrainGridWalk, VerticalRaysOverEveryVertexHitTheGround) {
    VelmiranTerrainCollisionGrid grid;
    ASSERT_EQ(grid.loadFromMemory(gridOver(flat), v(0, 0, 0)), 1);
    // Whole-foot vertices of the cells, the grid's own edges short of the far ones included.
    for (int z = 0; z < Cells; ++z) {
        for (int x = 0; x < Cells; ++x) {
            const Vec3 s = v(8.0f * x, 2, 8.0f * z), e = v(8.0f * x, -2, 8.0f * z);
            SCOPED_TRACE(testing::Message() << "vertex (" << s.x << ", " << s.z << ")");
            const Hit set = raySetWalk(grid, s, e), dynamic = dynamicWalk(grid, s, e);
            EXPECT_TRUE(set.hit);
            EXPECT_FLOAT_EQ(set.fraction, 0.5f);
            EXPECT_TRUE(dynamic.hit);
            EXPECT_FLOAT_EQ(dynamic.fraction, 0.5f);
        }
    }
}

TEST(TerrainGridWalk, RaysAimedAtVerticesAndEdgesMatchEveryFaceTested) {
    VelmiranTerrainCollisionGrid grid;
    ASSERT_EQ(grid.loadFromMemory(gridOver(hills), v(0, 0, 0)), 1);
    Random random;
    for (int i = 0; i < 300; ++i) {
        // A vertex, or a point on a cell edge, slightly tilted rays through its ground height.
        const float x = 8.0f * std::floor(random.next(1, Cells - 1));
        const float z =
            8.0f * std::floor(random.next(1, Cells - 1)) + (i % 3 == 0 ? random.next(0, 8) : 0.0f);
        const float y = hills(x, z);
        const float tx = i % 2 == 0 ? 0.0f : random.next(-0.5f, 0.5f);
        const float tz = i % 2 == 0 ? 0.0f : random.next(-0.5f, 0.5f);
        expectSameAsBruteForce(grid, v(x - tx, y + 3, z - tz), v(x + tx, y - 3, z + tz));
    }
}

TEST(TerrainGridWalk, GrazingRaysKeepTheNearestCrossing) {
    VelmiranTerrainCollisionGrid grid;
    ASSERT_EQ(grid.loadFromMemory(gridOver(hills), v(0, 0, 0)), 1);
    Random random;
    for (int i = 0; i < 225; ++i) {
        // 60 ft long, just above the bumps and falling slowly, so most cross them more than once.
        const float x = random.next(20, 76), z = random.next(20, 76), a = random.next(0, 6.2831855f);
        const Vec3 s = v(x, hills(x, z) + random.next(0.2f, 1.5f), z);
        const Vec3 e = v(x + 30 * std::cos(a), s.y - random.next(0.5f, 4.0f), z + 30 * std::sin(a));
        expectSameAsBruteForce(grid, s, e);
    }
}

TEST(TerrainGridWalk, EveryRayOfASetKeepsItsNearestCrossing) {
    VelmiranTerrainCollisionGrid grid;
    ASSERT_EQ(grid.loadFromMemory(gridOver(hills), v(0, 0, 0)), 1);
    Random random;
    for (int set = 0; set < 100; ++set) {
        // A wheel probe and two shallow rays from beside it: the walk must not stop once
        // each ray has some hit.
        const float x = random.next(30, 66), z = random.next(30, 66);
        SegmentLeaf segments[3] = {{v(x, hills(x, z) + 4, z), v(x, hills(x, z) - 4, z)}};
        for (int k = 1; k < 3; ++k) {
            const float a = random.next(0, 6.2831855f);
            const Vec3 s = v(x + k, hills(x + k, z) + random.next(0.2f, 1.5f), z);
            segments[k] = {s,
                           v(s.x + 28 * std::cos(a), s.y - random.next(0.5f, 4.0f), s.z + 28 * std::sin(a))};
        }
        RayCollisionObject rays;
        ASSERT_EQ(rays.buildFromSegments(3, segments, 0, nullptr), 1);
        rays.beginStep();
        rays.collideWithTerrainGrid(&grid);
        const SegmentSetResult& r = *rays.rayResult();
        int expected = 0;
        for (int ray = 0; ray < 3; ++ray) {
            // Keys count rays in the tree's leaf order.
            const SegmentLeaf& leaf = rays.data()->leaves[static_cast<std::size_t>(ray)];
            const Hit reference = bruteForce(grid, leaf.start, leaf.end);
            const int entry = r.findKey(static_cast<std::uint16_t>(ray | LeafReference));
            ASSERT_EQ(entry >= 0, reference.hit) << "set " << set << " ray " << ray;
            if (reference.hit) {
                ++expected;
                EXPECT_NEAR(r.fractions[static_cast<std::size_t>(entry)], reference.fraction, 1e-5f)
                    << "set " << set << " ray " << ray;
            }
        }
        EXPECT_EQ(r.count, expected);
    }
}

} // namespace
} // namespace engine
