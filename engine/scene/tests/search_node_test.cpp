#include "engine/scene/portal.h"
#include "engine/scene/quad_tree.h"
#include "engine/scene/search_globals.h"
#include "engine/scene/search_list.h"
#include "engine/scene/search_node.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

Vec3 v(float x, float y, float z) { return Vec3{x, y, z, 1}; }

struct Thing : DynamicSearchableObject {};

std::vector<SearchableObject*> all(SearchMethod& method)
{
    std::vector<SearchableObject*> found;
    const Vec3 c = v(0, 0, 0), h = v(1e6f, 1e6f, 1e6f);
    method.beginBoxSearch(&c, &h, nullptr, nullptr);
    while (SearchableObject* e = method.nextResult()) {
        found.push_back(e);
    }
    method.endSearch();
    return found;
}

TEST(SearchList, ReusesFreedWordsLastFreedFirstAndSkipsThem)
{
    SearchList list(2);
    Thing a, b, c, d;
    const SearchHandle ha = list.locateBox(nullptr, nullptr, 0);
    list.insert(&a, ha, nullptr, nullptr);
    const SearchHandle hb = list.locateBox(nullptr, nullptr, 0);
    list.insert(&b, hb, nullptr, nullptr);
    const SearchHandle hc = list.locateBox(nullptr, nullptr, 0);
    list.insert(&c, hc, nullptr, nullptr);
    EXPECT_EQ(list.blockCount(), 2);
    list.remove(&a, ha);
    list.remove(&b, hb);
    EXPECT_EQ(all(list), std::vector<SearchableObject*>{&c});
    EXPECT_EQ(list.locateBox(nullptr, nullptr, 0), hb);
    list.insert(&d, hb, nullptr, nullptr);
    EXPECT_EQ(list.locateBox(nullptr, nullptr, 0), ha);
    EXPECT_EQ(list.locateBox(nullptr, nullptr, hc), hc); // an entered object keeps its word
}

TEST(SearchList, OnlyTheLastBlockSkipsTheStampTest)
{
    SearchList list(1);
    Thing a, b;
    list.insert(&a, list.locateBox(nullptr, nullptr, 0), nullptr, nullptr);
    list.insert(&b, list.locateBox(nullptr, nullptr, 0), nullptr, nullptr);
    advanceSearchStamp();
    a.searchStamp = searchGlobals().searchStamp;
    b.searchStamp = searchGlobals().searchStamp;
    EXPECT_EQ(all(list), std::vector<SearchableObject*>{&b});
}

// Two zones side by side, joined by a portal in the plane x = 100.
class TwoZones : public ::testing::Test {
protected:
    void SetUp() override
    {
        const Vec3 corners[4] = {v(100, -50, 0), v(100, -50, 100), v(100, 50, 100), v(100, 50, 0)};
        portal.setup(corners, 0, 1, 1);
        for (int i = 0; i < 2; ++i) {
            zones[i] = new SearchNode(true);
            zones[i]->zoneIndex = i;
            // The trees reach a little past the portal, as zone bounds do.
            auto* tree = new QuadTree(v(-120.0f + 200 * i, 0, -100), v(120.0f + 200 * i, 0, 200), 8.0f);
            zones[i]->setStaticSearchMethod(tree);
            tree->release();
        }
        zones[0]->addPortalLink(zones[1], &portal);
        zones[1]->addPortalLink(zones[0], &portal);
    }
    void TearDown() override
    {
        zones[0]->release();
        zones[1]->release();
    }
    std::vector<SearchableObject*> found(int zone) { return all(*zones[zone]->staticMethod()); }

    Portal portal;
    SearchNode* zones[2] = {};
};

TEST_F(TwoZones, AnObjectReachingThroughAPortalIsFoundOnBothSides)
{
    Thing t;
    const Vec3 c = v(97, 0, 50), h = v(2, 2, 2);
    t.addToSearch(zones[0], 1, &c, &h, 3.0f, 1, 0, nullptr);
    EXPECT_EQ(found(0).size(), 1u);
    EXPECT_EQ(found(1).size(), 1u);
    // Moved away from the portal, the far entry goes.
    const Vec3 away = v(50, 0, 50);
    t.moveInSearch(&away, &h, 3.0f);
    EXPECT_EQ(found(0).size(), 1u);
    EXPECT_TRUE(found(1).empty());
    // Moved across the portal, the far zone becomes its home.
    const Vec3 across = v(150, 0, 50);
    t.moveInSearch(&across, &h, 3.0f);
    EXPECT_TRUE(found(0).empty());
    EXPECT_EQ(found(1).size(), 1u);
    EXPECT_EQ(t.registration()->node, zones[1]);
    t.removeFromSearch();
    t.removeFromSearch();
    EXPECT_TRUE(found(1).empty());
    EXPECT_EQ(liveSearchRegistrations(), 0);
}

TEST(PortalTest, SphereAndSegmentTests)
{
    Portal p;
    const Vec3 corners[4] = {v(0, 0, 0), v(0, 0, 10), v(0, 10, 10), v(0, 10, 0)};
    p.setup(corners, 0, 1, 1);
    float distance = -1;
    EXPECT_EQ(p.touchesSphere(v(0, 5, 5), 0.0f, &distance), 1);
    EXPECT_EQ(p.touchesSphere(v(2, 5, 5), 1.0f, &distance), 0);
    EXPECT_FLOAT_EQ(distance, 2.0f);
    EXPECT_EQ(p.touchesSphere(v(0.5f, 5, 10.5f), 1.0f, nullptr), 1);
    EXPECT_EQ(p.touchesSphere(v(0.5f, 5, 12), 1.0f, nullptr), 0);
    Vec3 crossing;
    EXPECT_EQ(p.isCrossedBySegment(v(-1, 5, 5), v(1, 5, 5), &crossing), 1);
    EXPECT_NEAR(crossing.x, 0.0f, 1e-6f);
    EXPECT_EQ(p.isCrossedBySegment(v(-1, 5, 15), v(1, 5, 15), nullptr), 0);
    // A segment ending on the plane coming from the side the normal does not face.
    const float side = p.normal.x > 0 ? 1.0f : -1.0f;
    EXPECT_EQ(p.isCrossedBySegment(v(side, 5, 5), v(0, 5, 5), nullptr), 0);
}

TEST(ScreenQuadTest, IntersectionsAreConservative)
{
    const ScreenQuad full = ScreenQuad::fullScreen();
    ScreenQuad inner;
    inner.setPoint(0, -0.5f, -0.5f);
    inner.setPoint(1, -0.5f, 0.5f);
    inner.setPoint(2, 0.5f, 0.5f);
    inner.setPoint(3, 0.5f, -0.5f);
    ScreenQuad out;
    ASSERT_EQ(intersectScreenQuads(full, inner, out), 1);
    EXPECT_FLOAT_EQ(out.x[2], 0.5f);
    ASSERT_EQ(intersectScreenQuads(inner, full, out), 1);
    EXPECT_FLOAT_EQ(out.x[0], -0.5f);
    ScreenQuad right;
    right.setPoint(0, 1, -1);
    right.setPoint(1, 1, 1);
    right.setPoint(2, 2, 1);
    right.setPoint(3, 2, -1);
    ASSERT_EQ(intersectScreenQuads(full, right, out), 1); // touching edges overlap
    EXPECT_FLOAT_EQ(out.x[0], 1.0f);
    EXPECT_FLOAT_EQ(out.x[1], 1.0f);
    ScreenQuad apart = right;
    for (float& x : apart.x) {
        x += 1.5f;
    }
    EXPECT_EQ(intersectScreenQuads(full, apart, out), 0);
    ScreenQuad shuffled;
    shuffled.setPoint(0, -1, -1);
    shuffled.setPoint(1, 1, 1);
    shuffled.setPoint(2, -1, 1);
    shuffled.setPoint(3, 1, -1);
    shuffled.sortClockwise();
    EXPECT_EQ(shuffled.isConvexClockwise(), 1);
}

} // namespace
} // namespace engine
