#include "engine/core/tests/math_test_support.h"
#include "engine/world/portal.h"
#include "engine/world/quad_tree.h"
#include "engine/world/search_globals.h"
#include "engine/world/search_list.h"
#include "engine/world/search_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace engine {
namespace {

using test::v;

struct Thing : DynamicSearchableObject {};

std::vector<SearchableObject*> all(SearchMethod& method) {
    std::vector<SearchableObject*> found;
    const Vec3 c = v(0, 0, 0), h = v(1e6f, 1e6f, 1e6f);
    method.beginBoxSearch(&c, &h, nullptr, nullptr);
    while (SearchableObject* e = method.nextResult()) {
        found.push_back(e);
    }
    method.endSearch();
    return found;
}

TEST(SearchList, ReusesFreedWordsLastFreedFirstAndSkipsThem) {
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

TEST(SearchList, OnlyTheLastBlockSkipsTheStampTest) {
    SearchList list(1);
    Thing a, b;
    list.insert(&a, list.locateBox(nullptr, nullptr, 0), nullptr, nullptr);
    list.insert(&b, list.locateBox(nullptr, nullptr, 0), nullptr, nullptr);
    advanceSearchStamp();
    a.searchStamp = searchGlobals().searchStamp;
    b.searchStamp = searchGlobals().searchStamp;
    EXPECT_EQ(all(list), std::vector<SearchableObject*>{&b});
}

// A dormant entry is passed over by every search of either method, and comes back in its
// place, ahead of what was entered after it, once it wakes.
TEST(SearchMethods, PassOverADormantEntryAndFindItInItsPlaceAgain) {
    SearchList list(2);
    QuadTree tree(v(0, 0, 0), v(1000, 100, 1000), 50.0f);
    for (SearchMethod* method : {static_cast<SearchMethod*>(&list), static_cast<SearchMethod*>(&tree)}) {
        Thing a, b, c;
        // A search of its own each time, as the iterators start one.
        const auto found = [](SearchMethod& m) {
            advanceSearchStamp();
            return all(m);
        };
        const Vec3 at = v(100, 0, 100), half = v(1, 1, 1);
        std::vector<SearchHandle> handles;
        const auto enter = [&](Thing& t) {
            handles.push_back(method->locateBox(&at, &half, 0));
            method->insert(&t, handles.back(), &at, &half);
        };
        enter(a);
        enter(b);
        b.searchFlags |= SearchFlagDormant;
        enter(c);
        EXPECT_EQ(found(*method), (std::vector<SearchableObject*>{&a, &c}));
        SearchableObject* collected[4] = {};
        int count = 4;
        const Vec3 centre = v(100, 0, 100), around = v(10, 10, 10);
        method->collectInBox(&centre, &around, &count, nullptr, collected);
        if (method == &tree) {
            EXPECT_EQ(count, 2);
            EXPECT_TRUE(std::find(collected, collected + count, &b) == collected + count);
            method->endSearch();
        }
        b.searchFlags &= static_cast<std::uint8_t>(~SearchFlagDormant);
        const std::vector<SearchableObject*> woken = found(*method);
        ASSERT_EQ(woken.size(), 3u);
        if (method == &list) {
            EXPECT_EQ(woken, (std::vector<SearchableObject*>{&a, &b, &c}));
        }
        for (Thing* t : {&a, &b, &c})
            EXPECT_TRUE(std::find(woken.begin(), woken.end(), t) != woken.end());
        Thing* entered[] = {&a, &b, &c};
        for (std::size_t i = 0; i < handles.size(); ++i)
            method->remove(entered[i], handles[i]);
    }
}

// Two zones side by side, joined by a portal in the plane x = 100.
class TwoZones : public ::testing::Test {
protected:
    void SetUp() override {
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
    void TearDown() override {
        zones[0]->release();
        zones[1]->release();
    }
    std::vector<SearchableObject*> found(int zone) { return all(*zones[zone]->staticMethod()); }

    Portal portal;
    SearchNode* zones[2] = {};
};

TEST_F(TwoZones, AnObjectReachingThroughAPortalIsFoundOnBothSides) {
    Thing t;
    const Vec3 c = v(97, 0, 50), h = v(2, 2, 2);
    t.addToSearch(zones[0], SearchStatic, &c, &h, 3.0f, true, false, nullptr);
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

TEST(SearchSpans, AnObjectSpansNoMoreThan32Zones) {
    // Forty zones round a hub, each behind a portal through the hub's centre.
    std::vector<SearchNode*> nodes;
    std::vector<std::unique_ptr<Portal>> portals;
    for (int i = 0; i <= 40; ++i) {
        auto* n = new SearchNode(true);
        n->zoneIndex = i;
        auto* list = new SearchList(4);
        n->setStaticSearchMethod(list);
        list->release();
        nodes.push_back(n);
    }
    for (int i = 1; i <= 40; ++i) {
        const float a = 0.0785f * static_cast<float>(i), c = std::cos(a) * 10, s = std::sin(a) * 10;
        const Vec3 corners[4] = {v(-c, -10, -s), v(c, -10, s), v(c, 10, s), v(-c, 10, -s)};
        portals.push_back(std::make_unique<Portal>());
        portals.back()->setup(corners, 0, i, 1);
        nodes[0]->addPortalLink(nodes[static_cast<std::size_t>(i)], portals.back().get());
        nodes[static_cast<std::size_t>(i)]->addPortalLink(nodes[0], portals.back().get());
    }
    Thing t;
    const Vec3 c = v(0, 0, 0), h = v(1, 1, 1);
    t.addToSearch(nodes[0], SearchStatic, &c, &h, 2.0f, true, false, nullptr);
    int links = 0;
    for (SearchLink* l = t.registration()->next; l != nullptr; l = l->next)
        ++links;
    EXPECT_EQ(links, 32);
    t.moveInSearch(&c, &h, 2.0f);
    links = 0;
    for (SearchLink* l = t.registration()->next; l != nullptr; l = l->next)
        ++links;
    EXPECT_EQ(links, 32) << "a move keeps the limit";
    t.removeFromSearch();
    for (SearchNode* n : nodes)
        n->release();
}

TEST(PortalTest, SphereAndSegmentTests) {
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

TEST(ScreenQuadTest, IntersectionsAreConservative) {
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

namespace engine {
namespace {

struct Drawable : SearchableGameObject {
    Drawable() : SearchableGameObject(true) {}
    int render3D() override {
        ++draws;
        return 1;
    }
    int draws = 0;
};

// Zone 0 looks through a portal at z = 10 into zone 1, which looks on into zone 2.
class Visibility : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            zones[i] = new SearchNode(true);
            zones[i]->zoneIndex = i;
            auto* list = new SearchList(8);
            zones[i]->setStaticSearchMethod(list);
            list->release();
        }
        const Vec3 first[4] = {v(-2, -2, 10), v(2, -2, 10), v(2, 2, 10), v(-2, 2, 10)};
        const Vec3 second[4] = {v(-1, -1, 30), v(1, -1, 30), v(1, 1, 30), v(-1, 1, 30)};
        portals[0].setup(first, 0, 1, 1);
        portals[1].setup(second, 1, 2, 1);
        for (int i = 0; i < 2; ++i) {
            zones[i]->addPortalLink(zones[i + 1], &portals[i]);
            zones[i + 1]->addPortalLink(zones[i], &portals[i]);
        }
        camera.position = v(0, 0, 0);
        camera.nearPlane = 1;
        // Perspective along +z: w = z, x and y inside when |x|, |y| <= z.
        camera.viewProjection = Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, -1, 0}}};
        for (int i = 0; i < 3; ++i) {
            const Vec3 c = v(0, 0, 5.0f + 20 * i), h = v(1, 1, 1);
            things[i].addToSearch(zones[i], SearchStatic, &c, &h, 1.0f, false, false, nullptr);
        }
    }
    void TearDown() override {
        for (Drawable& t : things) {
            t.removeFromSearch();
        }
        for (SearchNode* z : zones) {
            z->release();
        }
    }
    Portal portals[2];
    SearchNode* zones[3] = {};
    Drawable things[3];
    SearchCamera camera;
};

TEST_F(Visibility, ZonesSeenThroughPortalsDrawFarthestFirstAndOnce) {
    zones[0]->computeVisibility(zones[0], camera);
    EXPECT_EQ(zones[2]->visibleStamp, searchGlobals().visibleStamp);
    // Zone 2 is seen through both portals: its rectangle is the narrower one.
    EXPECT_NEAR(zones[2]->screenRect[1], 1.0f / 30, 1e-5f);
    EXPECT_NEAR(zones[1]->screenRect[1], 0.2f, 1e-5f);
    zones[0]->renderVisible(zones[0]);
    for (Drawable& t : things) {
        EXPECT_EQ(t.draws, 1);
    }
}

TEST_F(Visibility, ExcludedZonesAreNeitherSeenNorDrawn) {
    const int excluded[] = {2};
    zones[0]->setExclusionList(excluded, 1);
    zones[0]->computeVisibility(zones[0], camera);
    zones[0]->renderVisible(zones[0]);
    EXPECT_EQ(things[1].draws, 1);
    EXPECT_EQ(things[2].draws, 0);
}

TEST_F(Visibility, PortalsBehindTheCameraHideTheirZones) {
    camera.viewProjection =
        Matrix4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, -1}, {0, 0, -1, 0}}}; // looking -z
    ScreenQuad quad;
    EXPECT_EQ(portals[0].projectToScreen(quad, camera), 0);
    zones[0]->computeVisibility(zones[0], camera);
    zones[0]->renderVisible(zones[0]);
    EXPECT_EQ(things[0].draws, 1);
    EXPECT_EQ(things[1].draws, 0);
    // Standing in a portal's plane sees the whole screen through it.
    camera.position = v(30, 0, 10);
    ASSERT_EQ(portals[0].projectToScreen(quad, camera), 1);
    EXPECT_FLOAT_EQ(quad.x[0], -1.0f);
    EXPECT_FLOAT_EQ(quad.x[2], 1.0f);
}

} // namespace
} // namespace engine
