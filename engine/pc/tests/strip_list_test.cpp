#include "engine/pc/xbox_surface_geometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using List = std::vector<std::uint16_t>;

struct Case {
    const char* what;
    std::vector<std::uint32_t> lengths;
    std::vector<std::uint16_t> indices;
    List expected;
};

// Each strip's triangles in order; an odd one keeps its first corner and turns back to the
// strip's facing; joins of no area and strips too short for a triangle give none.
TEST(StripTriangleList, EveryStripsTrianglesFacingAsInTheirStrip) {
    const Case cases[] = {
        {"one triangle", {3}, {0, 1, 2}, {0, 1, 2}},
        {"a quad: the second triangle turned", {4}, {0, 1, 2, 3}, {0, 1, 2, 1, 3, 2}},
        {"five corners", {5}, {0, 1, 2, 3, 4}, {0, 1, 2, 1, 3, 2, 2, 3, 4}},
        {"two strips, each from its own parity",
         {4, 4},
         {0, 1, 2, 3, 4, 5, 6, 7},
         {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}},
        {"a strip joined by repeated indices",
         {10},
         {0, 1, 2, 3, 3, 4, 4, 5, 6, 7},
         // 0 1 2 | 1 2 3 | (2 3 3) (3 3 4) (3 4 4) (4 4 5) | 4 5 6 | 5 6 7
         {0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6}},
        {"strips of fewer than three indices", {2, 1, 3, 0}, {0, 1, 2, 3, 4, 5}, {3, 4, 5}},
        {"lengths past the indices stop the list", {3, 6}, {0, 1, 2, 3, 4, 5}, {0, 1, 2}},
        {"no strips", {}, {}, {}},
    };
    for (const Case& c : cases) {
        engine::StripSurfaceData data;
        data.vertexCount = 8;
        data.stripLengths = c.lengths;
        data.indices = c.indices;
        EXPECT_EQ(pc::stripTriangleList(data), c.expected) << c.what;
    }
}

// Facing: the signed area of every listed triangle has the sign of its strip's first one, on
// a zigzag of corners as a strip lays them.
TEST(StripTriangleList, AZigzagStripGivesTrianglesAllFacingOneWay) {
    const float x[] = {0, 0, 1, 1, 2, 2, 3, 3, 4};
    const float y[] = {0, 1, 0, 1, 0, 1, 0, 1, 0};
    engine::StripSurfaceData data;
    data.vertexCount = 9;
    data.stripLengths = {9};
    for (std::uint16_t i = 0; i < 9; ++i)
        data.indices.push_back(i);
    const List list = pc::stripTriangleList(data);
    ASSERT_EQ(list.size(), 7u * 3u);
    const auto area = [&](std::size_t t) {
        const auto a = list[t * 3], b = list[t * 3 + 1], c = list[t * 3 + 2];
        return (x[b] - x[a]) * (y[c] - y[a]) - (x[c] - x[a]) * (y[b] - y[a]);
    };
    const bool firstPositive = area(0) > 0;
    for (std::size_t t = 0; t < 7; ++t) {
        EXPECT_EQ(area(t) > 0, firstPositive) << "triangle " << t;
        EXPECT_EQ(list[t * 3], t) << "triangle " << t << " keeps its strip's first corner first";
    }
}

} // namespace
