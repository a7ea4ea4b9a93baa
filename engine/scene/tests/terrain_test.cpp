#include "engine/scene/terrain.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Terrain;
using engine::TerrainSurfaceQuery;
using engine::Vec3;

// A 3 x 3 grid, 10 ft apart, from (-10, -10): a ramp rising 1 ft per ft along x.
void makeRamp(Terrain& t) {
    ASSERT_EQ(t.create(3, 3, 10.0f, -10.0f, -10.0f), 1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t.setHeight(c, r, 10.0f * static_cast<float>(c));
}

TEST(Terrain, RefusesDegenerateGrids) {
    Terrain t;
    EXPECT_EQ(t.create(1, 5, 1.0f, 0, 0), 0);
    EXPECT_EQ(t.create(5, 5, 0.0f, 0, 0), 0);
    EXPECT_EQ(t.create(5, 5, -2.0f, 0, 0), 0);
    // An empty terrain answers flat ground instead of reading nothing.
    Vec3 p{3, 7, 3, 1};
    Vec3 n;
    t.getHeight(p, &n, 0, nullptr);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(n.y, 1.0f);
}

TEST(Terrain, BoundsFollowTheGrid) {
    Terrain t;
    makeRamp(t);
    EXPECT_EQ(t.minimumX, -10.0f);
    EXPECT_EQ(t.minimumZ, -10.0f);
    EXPECT_EQ(t.maximumX, 10.0f);
    EXPECT_EQ(t.maximumZ, 10.0f);
}

TEST(Terrain, HeightAndNormalOfARamp) {
    Terrain t;
    makeRamp(t);
    struct Case {
        float x, z, height;
    } cases[] = {{-10, -10, 0}, {-5, 3, 5},  {0, 0, 10}, {7.5f, -2, 17.5f},
                 {10, 10, 20},  {50, 0, 20}, {-50, 0, 0}};
    for (const Case& c : cases) {
        Vec3 p{c.x, -99, c.z, 1};
        Vec3 n;
        t.getHeight(p, &n, 0, nullptr);
        EXPECT_NEAR(p.y, c.height, 1e-4f) << c.x << "," << c.z;
        EXPECT_NEAR(n.x, -0.70710677f, 1e-4f);
        EXPECT_NEAR(n.y, 0.70710677f, 1e-4f);
        EXPECT_NEAR(n.z, 0.0f, 1e-6f);
    }
}

TEST(Terrain, MaterialOfTheNearestSample) {
    Terrain t;
    makeRamp(t);
    t.setMaterial(0, 0, 4);
    t.setMaterial(1, 0, 5);
    t.setMaterial(0, 1, 6);
    t.setMaterial(1, 1, 7);
    struct Case {
        float x, z;
        std::uint8_t material;
    } cases[] = {{-9, -9, 4}, {-1, -9, 5}, {-9, -1, 6}, {-1, -1, 7}};
    for (const Case& c : cases) {
        Vec3 p{c.x, 0, c.z, 1};
        std::uint8_t m = 0;
        t.getHeight(p, nullptr, 0, &m);
        EXPECT_EQ(m, c.material) << c.x << "," << c.z;
    }
}

TEST(Terrain, SurfaceSampleGivesCornersWeightsAndDominantMaterial) {
    Terrain t;
    makeRamp(t);
    t.setMaterial(0, 0, 1);
    t.setMaterial(1, 0, 2);
    t.setMaterial(0, 1, 3);
    t.setMaterial(1, 1, 4);
    TerrainSurfaceQuery q;
    q.position = Vec3{-2.5f, 0, -7.5f, 1}; // 3/4 along x, 1/4 along z of the first cell
    t.sampleSurface(q);
    EXPECT_NEAR(q.position.y, 7.5f, 1e-4f);
    EXPECT_EQ(static_cast<std::uint32_t>(q.materialWord), 0x04030201u);
    EXPECT_NEAR(q.weights[0], 0.25f * 0.75f, 1e-6f);
    EXPECT_NEAR(q.weights[1], 0.75f * 0.75f, 1e-6f);
    EXPECT_NEAR(q.weights[2], 0.25f * 0.25f, 1e-6f);
    EXPECT_NEAR(q.weights[3], 0.75f * 0.25f, 1e-6f);
    EXPECT_EQ(engine::dominantMaterial(q), 2);
}

TEST(Terrain, SurfaceSampleClampsOutsidePositions) {
    Terrain t;
    makeRamp(t);
    TerrainSurfaceQuery q;
    q.position = Vec3{40, 0, -40, 1};
    t.sampleSurface(q);
    EXPECT_EQ(q.position.x, 10.0f);
    EXPECT_EQ(q.position.z, -10.0f);
    EXPECT_NEAR(q.position.y, 20.0f, 1e-4f);
    // A NaN position samples the first cell rather than indexing out of the grid.
    TerrainSurfaceQuery bad;
    bad.position = Vec3{std::nanf(""), 0, std::nanf(""), 1};
    t.sampleSurface(bad);
    EXPECT_TRUE(std::isfinite(bad.normal.y));
}

} // namespace
