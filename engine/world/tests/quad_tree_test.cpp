#include "engine/world/quad_tree.h"

#include "engine/core/tests/math_test_support.h"
#include "engine/world/search_globals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace engine {
namespace {

struct Entry : SearchableObject {};

using test::v;

// A 2000 by 2000 zone asking for 96-unit cells: scale 16.384, deepest cells 1024 fixed units.
std::unique_ptr<QuadTree> makeTree() {
    return std::make_unique<QuadTree>(v(0, 0, 0), v(2000, 100, 2000), 96.0f);
}

std::vector<SearchableObject*> search(QuadTree& tree, const Vec3& centre, const Vec3& half) {
    std::vector<SearchableObject*> found;
    EXPECT_EQ(tree.beginBoxSearch(&centre, &half, nullptr, nullptr), 1);
    while (SearchableObject* e = tree.nextResult()) {
        found.push_back(e);
    }
    tree.endSearch();
    return found;
}

void add(QuadTree& tree, Entry& entry, const Vec3& centre, const Vec3& half) {
    tree.insert(&entry, tree.locateBox(&centre, &half, 0), &centre, &half);
}

TEST(QuadTree, DerivesItsLevelsFromTheRequestedCell) {
    auto tree = makeTree();
    EXPECT_FLOAT_EQ(tree->scale(), 16.384f);
    EXPECT_EQ(tree->maxLevel(), 4);
    EXPECT_EQ(tree->smallestCell(), 1024);
    QuadTree tiny(v(0, 0, 0), v(100, 0, 50), 0.0001f);
    EXPECT_EQ(tiny.maxLevel(), 11);
    EXPECT_EQ(tiny.smallestCell(), 8);
}

TEST(QuadTree, LocatesBoxesByLevelAndCellMask) {
    auto tree = makeTree();
    struct Case {
        Vec3 centre, half;
        int level, mask;
    };
    const Case cases[] = {
        {v(10, 0, 10), v(1, 1, 1), 4, 0x1},                // small, one deepest cell
        {v(62.5f, 0, 10), v(1, 0, 1), 4, 0x1 | 0x4},       // across an x boundary of the deepest cells
        {v(62.5f, 0, 62.5f), v(1, 0, 1), 4, 0xF},          // across a corner: four cells
        {v(1000, 0, 1000), v(999, 0, 999), 0, 0xF},        // nearly the whole zone
        {v(1000, 0, 1000), v(1000, 0, 1000), 0, 0xF},      // the whole zone, to its far edges
        {v(1000, 0, 1500), v(1000, 0, 500), 0, 0x1 | 0x4}, // its whole width, the far half
        {v(100, 0, 30), v(70, 0, 10), 3, 0x1 | 0x4},       // 140 wide: two level-3 cells of 125 units
        {v(190, 0, 30), v(70, 0, 10), 2, 0x1 | 0x4},       // touches three level-3 cells: one level up
    };
    for (const Case& c : cases) {
        const auto code = static_cast<std::uint32_t>(tree->locateBox(&c.centre, &c.half, 0));
        ASSERT_NE(code, 0u);
        EXPECT_EQ(QuadTree::codeLevel(code), c.level) << c.centre.x;
        EXPECT_EQ(QuadTree::codeMask(code), c.mask) << c.centre.x;
    }
    const Vec3 outside = v(0.5f, 0, 10), half = v(1, 1, 1);
    EXPECT_EQ(tree->locateBox(&outside, &half, 0), 0u);
    const Vec3 onBounds = v(1, 0, 1);
    EXPECT_NE(tree->locateBox(&onBounds, &half, 0), 0u);
    const Vec3 farEdge = v(1999, 0, 1999);
    const auto code = static_cast<std::uint32_t>(tree->locateBox(&farEdge, &half, 0));
    EXPECT_EQ(QuadTree::codeMask(code), 1);
    EXPECT_EQ(QuadTree::codeX(code), 32768 - 1024);
}

TEST(QuadTree, ReturnsAnEntryOncePerQueryEvenInFourCells) {
    auto tree = makeTree();
    Entry corner, other;
    add(*tree, corner, v(62.5f, 5, 62.5f), v(3, 1, 3));
    add(*tree, other, v(500, 5, 500), v(3, 1, 3));
    for (int i = 0; i < 3; ++i) {
        auto found = search(*tree, v(62.5f, 0, 62.5f), v(20, 0, 20));
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0], &corner);
    }
    auto all = search(*tree, v(1000, 0, 1000), v(1000, 0, 1000));
    EXPECT_EQ(all.size(), 2u);

    SearchableObject* buffer[8] = {};
    int count = 8;
    const Vec3 centre = v(62.5f, 0, 62.5f), half = v(20, 0, 20);
    ASSERT_EQ(tree->collectInBox(&centre, &half, &count, nullptr, buffer), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(buffer[0], &corner);
    SearchableObject** own = nullptr;
    const Vec3 everywhere = v(1000, 0, 1000), everywhereHalf = v(1000, 0, 1000);
    ASSERT_EQ(tree->collectInBox(&everywhere, &everywhereHalf, &count, &own, nullptr), 1);
    EXPECT_EQ(count, 2);
    // An open collection answers nothing through the iteration.
    EXPECT_EQ(tree->nextResult(), nullptr);
    tree->endSearch();
}

TEST(QuadTree, CollectionStopsAtTheCallersLimit) {
    auto tree = makeTree();
    Entry entries[5];
    for (int i = 0; i < 5; ++i) {
        add(*tree, entries[i], v(100.0f + 10 * i, 0, 100), v(1, 1, 1));
    }
    SearchableObject* buffer[3] = {};
    int count = 3;
    const Vec3 centre = v(120, 0, 100), half = v(50, 0, 50);
    ASSERT_EQ(tree->collectInBox(&centre, &half, &count, nullptr, buffer), 1);
    EXPECT_EQ(count, 3);
    const Vec3 missing = v(-500, 0, 100);
    EXPECT_EQ(tree->collectInBox(&missing, &half, &count, nullptr, buffer), 0);
    const Vec3 partly = v(-20, 0, 100), wide = v(150, 0, 10);
    count = 3;
    EXPECT_EQ(tree->collectInBox(&partly, &wide, &count, nullptr, buffer), 1);
    EXPECT_EQ(count, 3);
}

TEST(QuadTree, ReportsTheSnappedRegionAndRestartsOnTheSameRegion) {
    auto tree = makeTree();
    Entry a;
    add(*tree, a, v(70, 0, 70), v(1, 1, 1));
    const Vec3 centre = v(70, 0, 70), half = v(1, 0, 1);
    Vec3 lo{0, 0, 0, 1}, hi{0, 0, 0, 1};
    ASSERT_EQ(tree->beginBoxSearch(&centre, &half, &lo, &hi), 1);
    EXPECT_FLOAT_EQ(lo.x, 62.5f);
    EXPECT_FLOAT_EQ(lo.z, 62.5f);
    EXPECT_NEAR(hi.x, 125.0f, 0.1f);
    EXPECT_EQ(tree->nextResult(), &a);
    EXPECT_EQ(tree->nextResult(), nullptr);
    EXPECT_EQ(tree->nextResult(), nullptr);
    // The same snapped region while open: the same entries again.
    const Vec3 nearby = v(71, 0, 71);
    ASSERT_EQ(tree->beginBoxSearch(&nearby, &half, nullptr, nullptr), 1);
    EXPECT_EQ(tree->nextResult(), &a);
    tree->restartSearch();
    EXPECT_EQ(tree->nextResult(), &a);
    tree->endSearch();
}

TEST(QuadTree, RemovingPrunesOnlyTheTargetNode) {
    auto tree = makeTree();
    Entry a;
    const Vec3 centre = v(10, 0, 10), half = v(1, 1, 1);
    const SearchHandle code = tree->locateBox(&centre, &half, 0);
    tree->insert(&a, code, &centre, &half);
    EXPECT_EQ(tree->storedCount(), 1);
    tree->remove(&a, code);
    EXPECT_EQ(tree->storedCount(), 0);
    EXPECT_TRUE(search(*tree, centre, half).empty());
    // Root, then levels 0..3 stay; the level-4 target went.
    const QuadTreeNode* node = tree->root();
    for (int k = 0; k < 4; ++k) {
        node = node->child(0);
        ASSERT_NE(node, nullptr);
    }
    EXPECT_EQ(node->child(0), nullptr);
    EXPECT_FLOAT_EQ(tree->root()->spanCentre(), 0.0f);
    EXPECT_FLOAT_EQ(tree->root()->spanHalfHeight(), 1.0f);
    tree->remove(&a, 0);
    EXPECT_EQ(tree->storedCount(), 0);
}

TEST(QuadTree, ManyEntriesInOneCellSpillIntoFurtherBlocks) {
    auto tree = makeTree();
    std::vector<Entry> entries(11);
    for (Entry& e : entries) {
        add(*tree, e, v(10, 0, 10), v(1, 1, 1));
    }
    const Vec3 centre = v(10, 0, 10), half = v(1, 1, 1);
    tree->remove(&entries[2], tree->locateBox(&centre, &half, 0));
    auto found = search(*tree, centre, half);
    EXPECT_EQ(found.size(), 10u);
    EXPECT_EQ(std::count(found.begin(), found.end(), &entries[2]), 0);
}

TEST(QuadTree, StaleStampsNeverHideFreshEntriesAcrossManySearches) {
    auto tree = makeTree();
    Entry a;
    searchGlobals().searchStamp = 0xFFFF;
    add(*tree, a, v(10, 0, 10), v(1, 1, 1));
    EXPECT_EQ(search(*tree, v(10, 0, 10), v(5, 0, 5)).size(), 1u);
    // 65536 searches later a 16-bit stamp would come round to the entry's own.
    for (int i = 0; i < 65535; ++i) {
        advanceSearchStamp();
    }
    EXPECT_EQ(search(*tree, v(10, 0, 10), v(5, 0, 5)).size(), 1u);
    Entry fresh;
    add(*tree, fresh, v(10, 0, 10), v(1, 1, 1));
    EXPECT_EQ(search(*tree, v(10, 0, 10), v(5, 0, 5)).size(), 2u);
}

} // namespace
} // namespace engine
