#include "engine/core/tests/math_test_support.h"
#include "engine/world/visibility_quad_tree.h"

#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/trig_tables.h"
#include "engine/world/portal.h"
#include "engine/world/search_globals.h"
#include "engine/world/search_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace engine {
namespace {

using test::v;

// Looks along +z from the origin: clip w is the depth, x and y are inside while |x|, |y| <= z.
const Matrix4 AlongZ{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 1}, {0, 0, -1, 0}}};

TEST(FrustumTests, BoxesArePartlyWhollyOrNotInView) {
    const struct {
        const char* what;
        Vec3 centre, half;
        int visible, bits;
    } cases[] = {
        {"ahead and inside", v(0, 0, 10), v(1, 1, 1), 1, 0},
        {"far to the left", v(-50, 0, 10), v(1, 1, 1), 0, -1},
        {"across the right plane", v(10, 0, 10), v(2, 1, 1), 1, 1},
        {"centre behind the eye, one corner in view", v(0, 0, -1), v(0.5f, 0.5f, 3), 1, -1},
        {"wholly behind the eye", v(0, 0, -20), v(1, 1, 1), 0, -1},
    };
    for (const auto& c : cases) {
        int bits = -7;
        EXPECT_EQ(testBoxAgainstFrustum(&AlongZ, &c.centre, &c.half, &bits), c.visible) << c.what;
        if (c.bits >= 0) {
            EXPECT_EQ(bits, c.bits) << c.what;
        }
        EXPECT_EQ(testBoxAgainstFrustum(&AlongZ, &c.centre, &c.half, nullptr), c.visible) << c.what;
    }
    SearchCamera camera;
    camera.viewportWidth = 640;
    camera.viewportHeight = 480;
    const Vec3 p = v(1, 0.5f, 2);
    Vec3 screen;
    int bits = -1;
    EXPECT_EQ(projectPointToScreen(&camera, &AlongZ, &p, &screen, &bits), 1);
    EXPECT_EQ(bits, 0);
    EXPECT_FLOAT_EQ(screen.x, 480.0f);
    EXPECT_FLOAT_EQ(screen.y, 300.0f);
    EXPECT_FLOAT_EQ(screen.z, 0.5f);
    const Vec3 off = v(5, 0, 2);
    EXPECT_EQ(projectPointToScreen(&camera, &AlongZ, &off, nullptr, &bits), 0);
    EXPECT_EQ(bits, 1);
}

struct Drawable : SearchableGameObject {
    Drawable() : SearchableGameObject(true) {}
    int searchVisit(int argument) override {
        lastVisit = argument;
        ++visits;
        return accept;
    }
    int render3D() override {
        ++draws;
        return 1;
    }
    Vec3 centre{0, 0, 0, 1};
    int lastVisit = -1, visits = 0, draws = 0, accept = 1;
};

SearchCamera cameraAt(const Vec3& eye, const Vec3& forwardIn, float fovDegrees) {
    buildMathTables();
    SearchCamera camera;
    camera.position = eye;
    Vec3 forward = forwardIn, side, up;
    normalize3(forward, forward);
    cross3(side, UnitY, forward);
    if (lengthSquared3(side) == 0) {
        side = UnitX;
    }
    normalize3(side, side);
    cross3(up, forward, side);
    viewMatrixFromAxes(camera.view, eye, side, up, forward);
    Matrix4 projection;
    perspectiveMatrix(projection, fovDegrees * 0.017453292f, 4.0f / 3.0f, 1.0f, 5000.0f, 0);
    multiplyMatrix4(camera.viewProjection, camera.view, projection);
    return camera;
}

// A 1024 ft square tree holding a 16 x 16 grid of small boxes, 64 ft apart.
class Gathering : public ::testing::Test {
protected:
    void SetUp() override {
        tree = new VisibilityQuadTree();
        tree->setBounds(0, -FltMax, 0, 1024, FltMax, 1024, 96);
        tree->setMaxVisible(5000);
        node = new SearchNode(true);
        node->setStaticSearchMethod(tree);
        for (int i = 0; i < 256; ++i) {
            auto d = std::make_unique<Drawable>();
            d->centre = v(32.0f + 64.0f * (i % 16), 5, 32.0f + 64.0f * (i / 16));
            const Vec3 half = v(2, 2, 2);
            d->addToSearch(node, SearchStatic, &d->centre, &half, 3.0f, false, false, nullptr);
            things.push_back(std::move(d));
        }
    }
    void TearDown() override {
        things.clear();
        tree->release();
        node->release();
    }
    void collect(const SearchCamera& camera) {
        advanceSearchStamp();
        tree->collectForDraw(camera);
    }

    VisibilityQuadTree* tree = nullptr;
    SearchNode* node = nullptr;
    std::vector<std::unique_ptr<Drawable>> things;
};

TEST_F(Gathering, EverythingInViewIsGatheredOnceAndNothingBehind) {
    const SearchCamera camera = cameraAt(v(512, 40, 512), v(1, -0.1f, 0.2f), 70.0f);
    collect(camera);
    std::set<SearchableObject*> gathered;
    for (int i = 0; i < tree->gatheredCount(); ++i)
        EXPECT_TRUE(gathered.insert(tree->gathered()[static_cast<std::size_t>(i)]).second) << "gathered once";
    for (const auto& d : things) {
        const Vec3 half = v(2, 2, 2);
        if (testBoxAgainstFrustum(&camera.viewProjection, &d->centre, &half, nullptr)) {
            EXPECT_TRUE(gathered.count(d.get())) << d->centre.x << "," << d->centre.z;
        }
        if (d->centre.x < 300) {
            EXPECT_FALSE(gathered.count(d.get())) << "the quarters behind the camera are culled";
        }
    }
    EXPECT_EQ(tree->collected().size(), gathered.size());
    node->renderVisible(node);
    for (const auto& d : things)
        EXPECT_EQ(d->draws, gathered.count(d.get()) ? 1 : 0);
}

TEST_F(Gathering, QuartersComeFarthestFirst) {
    // From above the first quarter, looking down on everything.
    const SearchCamera camera = cameraAt(v(100, 3000, 100), v(0.17f, -1, 0.17f), 120.0f);
    collect(camera);
    ASSERT_EQ(tree->gatheredCount(), 256);
    const auto quarter = [](SearchableObject* e) {
        const Vec3& c = static_cast<Drawable*>(e)->centre;
        return (c.x >= 512 ? 2 : 0) + (c.z >= 512 ? 1 : 0);
    };
    std::vector<int> order;
    for (int i = 0; i < 256; ++i) {
        const int q = quarter(tree->gathered()[static_cast<std::size_t>(i)]);
        if (order.empty() || order.back() != q) order.push_back(q);
    }
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 0}));
}

TEST_F(Gathering, TheGatheringStopsAtItsCapacity) {
    tree->setMaxVisible(10);
    collect(cameraAt(v(512, 3000, 512), v(0, -1, 0.01f), 120.0f));
    EXPECT_EQ(tree->gatheredCount(), 10);
    EXPECT_EQ(tree->collected().size(), 10u);
}

TEST_F(Gathering, HiddenInactiveAndRefusingEntriesAreNotDrawn) {
    things[0]->searchFlags |= SearchFlagHidden;
    things[1]->GameObject::deactivate();
    things[2]->accept = 0;
    things[3]->searchFlags &= static_cast<std::uint8_t>(~SearchFlagDrawn);
    collect(cameraAt(v(512, 3000, 512), v(0, -1, 0.01f), 120.0f));
    const auto& collected = tree->collected();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::count(collected.begin(), collected.end(), things[static_cast<std::size_t>(i)].get()),
                  0)
            << i;
    EXPECT_EQ(things[0]->visits, 0);
    EXPECT_EQ(things[2]->visits, 1);
    EXPECT_EQ(collected.size(), 252u);
}

TEST_F(Gathering, AnEntryOfTwoZonesIsGatheredByTheFirstOnly) {
    auto* other = new VisibilityQuadTree();
    other->setBounds(0, -FltMax, 0, 1024, FltMax, 1024, 96);
    Drawable& shared = *things[17];
    const Vec3 half = v(2, 2, 2);
    other->insert(&shared, other->locateBox(&shared.centre, &half, 0), &shared.centre, &half);
    const SearchCamera camera = cameraAt(v(512, 3000, 512), v(0, -1, 0.01f), 120.0f);
    advanceSearchStamp();
    tree->collectForDraw(camera);
    other->collectForDraw(camera);
    EXPECT_EQ(other->gatheredCount(), 0);
    EXPECT_EQ(std::count(tree->collected().begin(), tree->collected().end(), &shared), 1);
    other->remove(&shared, other->locateBox(&shared.centre, &half, 0));
    other->release();
}

TEST(VisibilityQuadTreeBounds, SettingBoundsEmptiesTheTree) {
    auto* tree = new VisibilityQuadTree();
    tree->setBounds(0, 0, 0, 100, 0, 100, 8);
    Drawable d;
    const Vec3 c = v(50, 0, 50), h = v(1, 1, 1);
    tree->insert(&d, tree->locateBox(&c, &h, 0), &c, &h);
    EXPECT_EQ(tree->storedCount(), 1);
    tree->setBounds(0, 0, 0, 200, 0, 200, 8);
    EXPECT_EQ(tree->storedCount(), 0);
    EXPECT_FALSE(tree->root()->hasChildren());
    tree->release();
}

} // namespace
} // namespace engine
