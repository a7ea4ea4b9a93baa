#include "engine/physics/collision_object.h"

#include "engine/physics/collision_query.h"
#include "engine/world/quad_tree.h"
#include "engine/world/search_list.h"
#include "engine/world/search_node.h"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

// A ball that touches whatever its bounding sphere reaches.
class Ball : public CollisionObject {
public:
    Ball(float x, float z, float r) {
        position = Vec3{x, 0, z, 1};
        radius = r;
        typeBits = 1;
    }
    void getBounds(Vec3* c, Vec3* h) const override {
        *c = position;
        *h = Vec3{radius, radius, radius, 1};
    }
    int collide(CollisionObject* other) override {
        ++tests;
        return pointDistance(position, other->position) <= radius + other->radius ? 1 : 0;
    }
    int tests = 0;
};

class Recorder : public CollisionListener {
public:
    void collided(CollisionObject* self, CollisionObject* other) override {
        log.push_back(tag(self) + ">" + tag(other));
    }
    void hit(CollisionObject* self, CollisionObject* other) override {
        log.push_back(tag(self) + "<" + tag(other));
    }
    static std::string tag(CollisionObject* o) { return o->name; }
    std::vector<std::string> log;
};

TEST(CollisionPairRule, FiltersAndMasksDecideWhetherAPairMayCollide) {
    struct Case {
        const char* what;
        void (*setup)(Ball& a, Ball& b);
        int expected;
    };
    const Case cases[] = {
        {"plain pair", [](Ball&, Ball&) {}, 1},
        {"B not collidable", [](Ball&, Ball& b) { b.setCollisionFlags(0x2); }, 0},
        {"A's mask excludes B", [](Ball& a, Ball&) { a.collideMask = 2; }, 0},
        {"only A's mask counts", [](Ball&, Ball& b) { b.collideMask = 0; }, 1},
        {"A ignores B", [](Ball& a, Ball& b) { a.addIgnoredObject(&b); }, 0},
        {"B ignores A", [](Ball& a, Ball& b) { b.addIgnoredObject(&a); }, 0},
        {"ignore entry removed again",
         [](Ball& a, Ball& b) {
             a.addIgnoredObject(&b);
             a.removeIgnoredObject(&b);
         },
         1},
        {"collide only with B",
         [](Ball& a, Ball& b) {
             a.setTriggerFilterMode(0);
             a.addTriggerFilterObject(&b);
         },
         1},
        {"collide only with another",
         [](Ball& a, Ball&) {
             static Ball third(0, 0, 1);
             a.setTriggerFilterMode(0);
             a.addTriggerFilterObject(&third);
         },
         0},
        // The collide-only list emptied by removal no longer shuts A off from everything.
        {"collide-only list emptied",
         [](Ball& a, Ball&) {
             static Ball third(0, 0, 1);
             a.setTriggerFilterMode(0);
             a.addTriggerFilterObject(&third);
             a.removeTriggerFilterObject(&third);
         },
         1},
        {"tag ignores B's type",
         [](Ball& a, Ball& b) {
             b.typeBits = 4;
             a.addFilterTag(4);
         },
         0},
        {"tag of another type",
         [](Ball& a, Ball& b) {
             b.typeBits = 5;
             a.addFilterTag(2);
         },
         1},
        {"collide-only tag list empty", [](Ball& a, Ball&) { a.setTagFilterMode(0); }, 0},
        {"collide-only tag matches",
         [](Ball& a, Ball&) {
             a.setTagFilterMode(0);
             a.addFilterTag(1);
         },
         1},
        {"B's tags ignore A",
         [](Ball& a, Ball& b) {
             a.typeBits = 8;
             b.addFilterTag(8);
         },
         0},
    };
    for (const Case& c : cases) {
        Ball a(0, 0, 1), b(1, 0, 1);
        c.setup(a, b);
        EXPECT_EQ(a.canCollideWith(&b, 0), c.expected) << c.what;
    }
    Ball a(0, 0, 1);
    EXPECT_EQ(a.canCollideWith(&a, 0), 0);
    Ball inactive(0, 0, 1);
    inactive.deactivate();
    EXPECT_EQ(a.canCollideWith(&inactive, 0), 1);
    EXPECT_EQ(a.canCollideWith(&inactive, 1), 0);
}

TEST(CollisionObjectLists, ReuseSlotsAndReportTagSlots) {
    Ball a(0, 0, 1);
    EXPECT_EQ(a.addFilterTag(4), 1); // appended: the new count
    EXPECT_EQ(a.addFilterTag(8), 2);
    EXPECT_EQ(a.addFilterTag(4), 0); // present: its slot
    a.removeFilterTag(4);
    EXPECT_EQ(a.addFilterTag(16), 0); // the emptied slot reused
    Ball b(0, 0, 1);
    b.typeBits = 16;
    EXPECT_EQ(a.canCollideWith(&b, 0), 0);
    a.clearFilterTags();
    EXPECT_EQ(a.canCollideWith(&b, 0), 1);
}

class ZoneTest : public ::testing::Test {
protected:
    void SetUp() override {
        node = new SearchNode(true);
        auto* tree = new QuadTree(Vec3{0, 0, 0, 1}, Vec3{1000, 0, 1000, 1}, 16.0f);
        node->setStaticSearchMethod(tree);
        tree->release();
        auto* list = new SearchList(16);
        node->setDynamicSearchMethod(list);
        list->release();
    }
    void TearDown() override {
        balls.clear();
        node->release();
    }
    Ball& ball(float x, float z, float r, const char* name, SearchMethodBits methods = SearchStatic) {
        balls.push_back(std::make_unique<Ball>(x, z, r));
        Ball& b = *balls.back();
        b.setName(name);
        b.addToSearchNode(node, methods, false);
        return b;
    }
    SearchNode* node = nullptr;
    std::vector<std::unique_ptr<Ball>> balls;
};

TEST_F(ZoneTest, DetectionDispatchesContactsInOrderAndKeepsAClearance) {
    Ball& a = ball(100, 100, 2, "a");
    Ball& b = ball(103, 100, 2, "b");
    Ball& far = ball(120, 100, 2, "far");
    Recorder ra, rb;
    a.addListener(&ra);
    b.addListener(&rb);
    EXPECT_EQ(a.detectCollisions(1), 0.0f);
    EXPECT_TRUE(a.hasFlag(CollisionObject::FlagTouched));
    EXPECT_EQ(ra.log, std::vector<std::string>{"a>b"});
    EXPECT_EQ(rb.log, std::vector<std::string>{"b<a"});
    EXPECT_EQ(a.tests, 1); // never against itself, and not against the far one
    EXPECT_FALSE(far.hasFlag(CollisionObject::FlagTouched));
    // After a touch the next call searches again.
    EXPECT_EQ(a.detectCollisions(1), 0.0f);
    EXPECT_EQ(a.tests, 2);
    // An object in its own static method sees a gap of 0 to itself: no clearance.
    Ball& alone = ball(700, 700, 1, "alone");
    EXPECT_EQ(alone.detectCollisions(1), 0.0f);
    EXPECT_EQ(alone.tests, 0);
}

TEST_F(ZoneTest, ClearanceSparesSearchesWhileTheObjectMovesLess) {
    Ball& mover = ball(500, 500, 1, "mover", SearchDynamic);
    ball(510, 500, 1, "static");
    const float clear = mover.detectCollisions(1);
    EXPECT_NEAR(clear, 8.0f, 1e-4f); // the gap to the static ball is the nearest thing
    mover.position.x += 2;
    EXPECT_NEAR(mover.detectCollisions(1), 6.0f, 1e-4f);
    EXPECT_EQ(mover.tests, 0);
    mover.position.x += 6.5f; // moved past the clearance: it searches and touches
    EXPECT_EQ(mover.detectCollisions(1), 0.0f);
    EXPECT_TRUE(mover.hasFlag(CollisionObject::FlagTouched));
}

TEST_F(ZoneTest, OnlyTheDetectingObjectsMaskMatters) {
    Ball& a = ball(100, 100, 2, "a");
    Ball& b = ball(103, 100, 2, "b");
    a.typeBits = 1;
    b.typeBits = 2;
    b.collideMask = 4; // b would not collide with a
    a.detectCollisions(0);
    b.detectCollisions(0);
    EXPECT_TRUE(a.hasFlag(CollisionObject::FlagTouched));
    EXPECT_FALSE(b.hasFlag(CollisionObject::FlagTouched));
    // A non-collidable object is not touched by others, but still detects.
    a.setCollisionFlags(0x2);
    b.collideMask = 0xFFFFFFFF;
    b.detectCollisions(0);
    a.detectCollisions(0);
    EXPECT_FALSE(b.hasFlag(CollisionObject::FlagTouched));
    EXPECT_TRUE(a.hasFlag(CollisionObject::FlagTouched));
}

TEST_F(ZoneTest, QueryGathersCandidatesWithTheirGaps) {
    Ball& a = ball(100, 100, 1, "a");
    ball(104, 100, 1, "near");
    ball(130, 100, 1, "outside");
    Ball& other = ball(102, 100, 1, "other type");
    other.typeBits = 2;
    a.collideMask = 1;
    CollisionQuery query;
    query.allocate(8, 10.0f, 0.0f);
    query.gatherNearby(&a, SearchStatic);
    EXPECT_EQ(query.gathered, 1);
    ASSERT_EQ(query.hitCount(), 1);
    EXPECT_FLOAT_EQ(query.hit(0).distance, 3.0f); // 4 away, minus its radius
    EXPECT_GE(query.clearance, 10.0f);
    // Without the pair rule any collidable object comes in.
    query.usePairRule = 0;
    query.gatherNearby(&a, SearchStatic);
    EXPECT_EQ(query.hitCount(), 3); // itself too
    // A full list stops the gathering.
    query.allocate(1, 10.0f, 0.0f);
    query.usePairRule = 0;
    query.gatherNearby(&a, SearchStatic);
    EXPECT_EQ(query.hitCount(), 1);

    // Candidates further than the tester's radius are not tested.
    query.allocate(8, 10.0f, 0.0f);
    a.radius = 2.5f;
    query.gatherNearby(&a, SearchStatic);
    EXPECT_EQ(a.collideWithCandidates(&query, 0), 0);
    a.radius = 3.5f;
    EXPECT_EQ(a.collideWithCandidates(&query, 0), 1);
}

TEST_F(ZoneTest, AQueryTakenFromAWiderOneHoldsWhatItsOwnSearchWould) {
    Ball& a = ball(100, 100, 1, "a");
    ball(104, 100, 1, "near");
    ball(96, 103, 2, "near too");
    Ball& other = ball(102, 100, 1, "other type");
    other.typeBits = 2;
    Ball& b = ball(112, 100, 1, "b, beside a");
    a.collideMask = b.collideMask = 1;
    // The wider query around b keeps every collidable object of a's types within reach of both.
    CollisionQuery wider;
    wider.allocate(16, 20.0f, 0.0f);
    wider.usePairRule = 0;
    wider.typeMask = 1;
    wider.gatherNearby(&b, SearchStatic);
    EXPECT_EQ(wider.hitCount(), 4) << "a, b and the two near ones, not the other type";
    CollisionQuery own, taken;
    own.allocate(8, 10.0f, 0.0f);
    taken.allocate(8, 10.0f, 0.0f);
    own.gatherNearby(&a, SearchStatic);
    taken.gatherFrom(wider, &a);
    EXPECT_GE(own.hitCount(), 2);
    ASSERT_EQ(taken.hitCount(), own.hitCount());
    for (int i = 0; i < own.hitCount(); ++i) {
        EXPECT_EQ(taken.hit(i).entry, own.hit(i).entry);
        EXPECT_FLOAT_EQ(taken.hit(i).distance, own.hit(i).distance);
    }
    EXPECT_EQ(taken.centre.x, a.position.x);
    EXPECT_EQ(taken.centre.z, a.position.z);
}

// Among the neighbours a query gathered, an object touches just what a search of its own
// touches, at gaps right at the sum of the radii too; a query's reach keeps out what lies
// farther, however the node's method hands it over.
TEST_F(ZoneTest, AmongItsNeighboursAnObjectTouchesWhatItsOwnSearchTouches) {
    const float touching = 2.0f;
    for (const float d : {touching - 1e-5f, touching - 2e-7f, touching, std::nextafter(touching, 3.0f),
                          touching + 2e-7f, touching + 1e-5f, touching + 0.01f, 5.0f}) {
        for (const SearchMethodBits methods : {SearchStatic, SearchDynamic}) {
            SCOPED_TRACE(testing::Message()
                         << "apart by " << d << (methods == SearchStatic ? " static" : " moving"));
            balls.clear();
            Ball& a = ball(100, 100, 1, "a", methods);
            ball(100 + d, 100, 1, "b", methods);
            a.detectCollisions(0);
            const bool own = a.hasFlag(CollisionObject::FlagTouched);
            CollisionQuery neighbours;
            neighbours.allocate(8, 10.0f, 0.0f);
            neighbours.gatherNearby(&a, SearchBothMethods);
            EXPECT_EQ(a.detectAmong(neighbours) != 0, own);
            EXPECT_EQ(own, sphereGap(*balls[0], *balls[1]) == 0.0f);
        }
    }
    balls.clear();
    Ball& a = ball(100, 100, 1, "a", SearchDynamic);
    ball(104, 100, 1, "near", SearchDynamic);
    ball(400, 100, 1, "far", SearchDynamic);
    CollisionQuery query;
    query.allocate(8, 10.0f, 0.0f);
    query.gatherNearby(&a, SearchDynamic);
    EXPECT_EQ(query.hitCount(), 2) << "a plain list hands over the far one too";
    query.reach = 10.0f;
    query.gatherNearby(&a, SearchDynamic);
    ASSERT_EQ(query.hitCount(), 1);
    EXPECT_EQ(query.hit(0).entry, static_cast<SearchableObject*>(balls[1].get()));
}

TEST(SearchIteratorTest, VisitsDynamicMethodsAndLinkedNodes) {
    auto* home = new SearchNode(true);
    auto* linked = new SearchNode(true);
    auto* staticList = new SearchList(4);
    auto* dynamicList = new SearchList(4);
    auto* linkedList = new SearchList(4);
    home->setStaticSearchMethod(staticList);
    home->setDynamicSearchMethod(dynamicList);
    linked->setStaticSearchMethod(linkedList);
    const int zones[] = {1};
    SearchNode* nodes[] = {home, linked};
    home->setSuperSearchNodes(zones, 1, nodes, 2);
    Ball s(0, 0, 1), d(0, 0, 1), l(0, 0, 1);
    s.addToSearchNode(home, SearchStatic, false);
    d.addToSearchNode(home, SearchDynamic, false);
    l.addToSearchNode(linked, SearchStatic, false);
    auto collect = [&](SearchMethodBits flags) {
        std::vector<SearchableObject*> found;
        SearchIterator it;
        it.reset();
        const Vec3 c{0, 0, 0, 1}, h{1, 1, 1, 1};
        it.begin(s.registration(), flags, c, h, nullptr, nullptr, 0);
        while (SearchableObject* e = it.next(nullptr, nullptr)) {
            found.push_back(e);
        }
        it.finish();
        return found;
    };
    EXPECT_EQ(collect(SearchStatic), (std::vector<SearchableObject*>{&s, &l}));
    EXPECT_EQ(collect(SearchBothMethods), (std::vector<SearchableObject*>{&s, &d, &l}));
    s.removeFromSearch();
    d.removeFromSearch();
    l.removeFromSearch();
    for (SearchMethod* m : {static_cast<SearchMethod*>(staticList), static_cast<SearchMethod*>(dynamicList),
                            static_cast<SearchMethod*>(linkedList)}) {
        m->release();
    }
    home->release();
    linked->release();
}

} // namespace
} // namespace engine
