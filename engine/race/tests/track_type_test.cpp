#include "engine/race/tests/race_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace race_test;

// A fork after segment 0: a long left branch (1) and a short right one (2) that meet
// again at segment 3, which leads back to the start. The strings go after each of the
// three segments' first lines.
std::string forkCourse(const std::string& fork = "", const std::string& left = "",
                       const std::string& right = "") {
    return "segment 0\n" + fork + "node 0 0 0 width 20\nnode 0 0 100 width 20\nnext 1 2\n" + "segment 1\n" +
           left + "node 0 0 100 width 20\nnode -30 0 150 width 20\nnode 0 0 200 width 20\nnext 3\n" +
           "segment 2\n" + right +
           "node 0 0 100 width 20\nnode 10 0 150 width 20\nnode 0 0 200 width 20\nnext 3\n"
           "segment 3\nnode 0 0 200 width 20\nnode 0 0 300 width 20\nnode 100 0 300 width 20\n"
           "node 100 0 0 width 20\nnode 0 0 0 width 20\nnext 0\n";
}
const std::string ForkCourse = forkCourse();

// A figure of eight: segment 2 bridges segment 0 at (0, 100), 20 feet up.
constexpr const char* BridgeCourse = R"(
segment 0
node 0 0 0 width 20
node 0 0 100 width 20
node 0 0 200 width 20
next 1
segment 1
node 0 0 200 width 20
node 100 0 200 width 20
node 100 0 100 width 20
next 2
segment 2
node 100 0 100 width 20
node 0 20 100 width 20
node -100 20 100 width 20
next 3
segment 3
node -100 20 100 width 20
node -100 0 0 width 20
node 0 0 0 width 20
next 0
)";

const float LeftBranch = 2.0f * std::sqrt(30.0f * 30.0f + 50.0f * 50.0f);
const float RightBranch = 2.0f * std::sqrt(10.0f * 10.0f + 50.0f * 50.0f);

// A wavy ring of two long segments, its spans of many lengths.
std::string wavyRing() {
    std::string ring;
    const auto nodeAt = [](int i) {
        const float a = 6.2831853f * (float(i) + 0.35f * std::sin(float(i) * 1.7f)) / 40.0f;
        const float r = 300.0f + 40.0f * std::sin(float(i) * 0.9f);
        char text[96];
        std::snprintf(text, sizeof text, "node %.3f 0 %.3f width 30\n", r * std::cos(a), r * std::sin(a));
        return std::string(text);
    };
    ring += "segment 0\n";
    for (int i = 0; i <= 20; ++i)
        ring += nodeAt(i);
    ring += "next 1\nsegment 1\n";
    for (int i = 20; i <= 40; ++i)
        ring += nodeAt(i % 40);
    ring += "next 0\n";
    return ring;
}

class TrackQueries : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(loadText(square, SquareCourse)); }
    TrackType square;
};

TEST_F(TrackQueries, InsideTestFollowsTheSpansArea) {
    const TrackNode* first = square.segment(0)->firstNode;
    EXPECT_EQ(square.isInsideSpan(point(5, 0, 30), first), 1);
    EXPECT_EQ(square.isInsideSpan(point(-9, 40, 20), first), 1) << "height plays no part";
    EXPECT_EQ(square.isInsideSpan(point(15, 0, 30), first), 0) << "beyond the edge";
    EXPECT_EQ(square.isInsideSpan(point(0, 0, -5), first), 0) << "before the node";
    EXPECT_EQ(square.isInsideSpan(point(50, 0, 105), first->next), 1) << "the span after the corner";
    EXPECT_EQ(square.isInsideSpan(point(0, 0, 0), square.segment(0)->lastNode), 0)
        << "a last node has no span";
}

TEST_F(TrackQueries, FindNearest) {
    const struct Case {
        Vec3 p;
        int insideTest;
        std::uint32_t mask;
        int segment, node;
        float fraction, distance;
    } cases[] = {
        {point(5, 0, 30), 1, TrackSegment::AllVehicles, 0, 0, 0.3f, 5.0f},
        {point(50, 7, 105), 1, TrackSegment::AllVehicles, 0, 1, 0.5f, 5.0f},
        {point(95, 0, 50), 1, TrackSegment::AllVehicles, 1, 0, 0.5f, 5.0f},
        // Equally near the end of segment 1: the earlier segment is kept.
        {point(-50, 0, -50), 0, TrackSegment::AllVehicles, 0, 0, 0.0f, std::sqrt(5000.0f)},
        {point(0, 0, 300), 0, TrackSegment::AllVehicles, 0, 0, 1.0f, 200.0f},
        // Nothing found: segment 0's first node, the distance left alone.
        {point(-50, 0, -50), 1, TrackSegment::AllVehicles, 0, 0, 0.0f, -7.0f},
        {point(5, 0, 30), 0, 0, 0, 0, 0.0f, -7.0f},
    };
    for (const Case& c : cases) {
        TrackPosition out;
        float distance = -7.0f;
        ASSERT_EQ(square.findNearest(c.p, &out, &distance, c.insideTest, c.mask), 1);
        EXPECT_EQ(out.segment->index, c.segment) << c.p.x << "," << c.p.z;
        EXPECT_EQ(nodeIndex(out), c.node) << c.p.x << "," << c.p.z;
        EXPECT_NEAR(out.fraction, c.fraction, 1e-5f) << c.p.x << "," << c.p.z;
        EXPECT_NEAR(distance, c.distance, 1e-3f) << c.p.x << "," << c.p.z;
    }
    TrackType empty;
    TrackPosition out;
    EXPECT_EQ(empty.findNearest(point(0, 0, 0), &out, nullptr, 0, 1), 0);
    EXPECT_EQ(square.findNearest(point(0, 0, 0), nullptr, nullptr, 0, 1), 0);
}

TEST_F(TrackQueries, PathDistance) {
    const float lap = 400.0f;
    const struct Case {
        int fs, fn;
        float ff;
        int ts, tn;
        float tf;
        float expected;
    } cases[] = {
        {0, 0, 0.3f, 0, 0, 0.3f, 0.0f},
        {0, 0, 0.3f, 0, 0, 0.5f, 20.0f},
        {0, 0, 0.5f, 0, 1, 0.5f, 100.0f},
        {0, 0, 0.5f, 0, 0, 0.3f, lap - 20.0f},
        {0, 1, 0.5f, 0, 0, 0.5f, lap - 100.0f},
        {0, 1, 0.5f, 1, 0, 0.5f, 100.0f},
        {1, 1, 0.5f, 0, 0, 0.5f, 100.0f},
        {1, 0, 0.0f, 0, 0, 0.0f, 200.0f},
        // The end of segment 0 and the start of segment 1 are one point.
        {0, 1, 1.0f, 1, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const float d = square.pathDistance(at(square, c.fs, c.fn, c.ff), at(square, c.ts, c.tn, c.tf), 1);
        EXPECT_NEAR(d, c.expected, 1e-3f)
            << c.fs << "/" << c.fn << "/" << c.ff << " to " << c.ts << "/" << c.tn << "/" << c.tf;
    }
    EXPECT_EQ(square.pathDistance(TrackPosition{}, at(square, 0, 0, 0), 0), -1.0f);
}

TEST_F(TrackQueries, ClosedSegmentsAreImpassableWhenAsked) {
    TrackType track;
    ASSERT_TRUE(loadText(track, std::string(SquareCourse) +
                                    "segment 2\nflags closed\nnode 0 0 0 width 20\n"
                                    "node -50 0 50 width 20\nnode 0 0 100 width 20\n"));
    TrackType closedRing;
    std::string text = SquareCourse;
    text.replace(text.find("segment 1\n"), 10, "segment 1\nflags closed\n");
    ASSERT_TRUE(loadText(closedRing, text));
    const TrackPosition a = at(closedRing, 0, 0, 0.5f), behind = at(closedRing, 0, 0, 0.3f);
    EXPECT_NEAR(closedRing.pathDistance(a, behind, 0), 380.0f, 1e-3f) << "without the rule the way is open";
    EXPECT_EQ(closedRing.pathDistance(a, behind, 1), -1.0f) << "the only way round is closed";
    EXPECT_EQ(closedRing.pathDistance(a, at(closedRing, 1, 0, 0.5f), 1), -1.0f) << "a closed end";
    EXPECT_NEAR(closedRing.pathDistance(a, at(closedRing, 0, 1, 0.0f), 1), 50.0f, 1e-3f);
    float distance = 0.0f;
    EXPECT_EQ(closedRing.searchPath(at(closedRing, 1, 0, 0.5f), a, nullptr, &distance, 1), -1);
    EXPECT_EQ(closedRing.freeSearchEntries(), closedRing.segmentCount * TrackType::PoolEntriesPerSegment);
}

TEST(TrackPathSearch, AnswersDoNotDependOnEarlierQueries) {
    TrackType fork;
    ASSERT_TRUE(loadText(fork, ForkCourse));
    const TrackPosition onLeft = at(fork, 1, 0, 0.5f);
    const TrackPosition onRight = at(fork, 2, 1, 0.9f);
    // Round by segment 3 and segment 0 onto the right branch.
    const float expected = 0.75f * LeftBranch + 600.0f + 100.0f + RightBranch * 0.95f;
    const float first = fork.pathDistance(onLeft, onRight, 0);
    EXPECT_NEAR(first, expected, 1e-2f);
    // Queries that leave small working distances on the left branch.
    fork.pathDistance(at(fork, 0, 0, 0.5f), at(fork, 1, 0, 0.05f), 0);
    fork.pathDistance(at(fork, 3, 0, 0.5f), at(fork, 1, 0, 0.01f), 0);
    EXPECT_EQ(fork.pathDistance(onLeft, onRight, 0), first);
    TrackListEntry* route = nullptr;
    float distance = 0.0f;
    ASSERT_EQ(fork.searchPath(onLeft, onRight, &route, &distance, 0), 1);
    EXPECT_EQ(distance, first);
    std::vector<int> segments;
    for (const TrackListEntry* e = route; e; e = e->next)
        segments.push_back(e->position.segment->index);
    EXPECT_EQ(segments, (std::vector<int>{1, 3, 0, 2}));
    fork.freeRouteList(route, 0);
    EXPECT_EQ(fork.freeSearchEntries(), 4 * TrackType::PoolEntriesPerSegment);
    // The shorter branch is the way from the fork.
    EXPECT_NEAR(fork.pathDistance(at(fork, 0, 0, 0.0f), at(fork, 3, 0, 0.0f), 0), 100.0f + RightBranch,
                1e-2f);
}

// Between segments a distance is the way between them plus the lengths walked to the start's
// segment end and from the target's segment start, each added node by node in order: the same
// sum to the bit whatever was asked before (the walks keep a few answers).
TEST(TrackPathSearch, DistancesBetweenSegmentsAreTheNodeByNodeSums) {
    TrackType track, fresh;
    ASSERT_TRUE(loadText(track, ForkCourse));
    ASSERT_TRUE(loadText(fresh, ForkCourse));
    std::vector<TrackPosition> positions;
    for (int s = 0; s < track.segmentCount; ++s)
        for (TrackNode* n = track.segment(s)->firstNode; n->next; n = n->next)
            for (float f : {0.0f, 0.37f, 0.91f, 1.0f})
                positions.push_back(TrackPosition{track.segment(s), n, f});
    const auto toEnd = [](const TrackPosition& p) {
        float d = (1.0f - p.fraction) * p.node->length;
        for (const TrackNode* n = p.node->next; n; n = n->next)
            d += n->length;
        return d;
    };
    const auto fromStart = [](const TrackPosition& p) {
        float d = p.fraction * p.node->length;
        for (const TrackNode* n = p.node->prev; n; n = n->prev)
            d += n->length;
        return d;
    };
    int asked = 0;
    for (int round = 0; round < 2; ++round) {
        for (const TrackPosition& from : positions) {
            for (const TrackPosition& to : positions) {
                if (from.segment == to.segment) continue;
                TrackSegment* a = fresh.segment(from.segment->index);
                TrackSegment* b = fresh.segment(to.segment->index);
                const float between = fresh.pathDistance(TrackPosition{a, a->lastNode->prev, 1.0f},
                                                         TrackPosition{b, b->firstNode, 0.0f}, 0);
                ASSERT_GE(between, 0.0f);
                EXPECT_EQ(track.pathDistance(from, to, 0), between + fromStart(to) + toEnd(from))
                    << from.segment->index << "/" << from.node->id << "/" << from.fraction << " to "
                    << to.segment->index << "/" << to.node->id << "/" << to.fraction;
                ++asked;
            }
        }
    }
    EXPECT_GT(asked, 500);
}

// The floor of a distance the way round the course, and of a walk to a segment's end, is at
// or below it to the bit and short of it by no more than the part-spans it leaves out; it is
// known only for positions on their spans, and a distance's only for a way round with the
// way between its segments remembered.
TEST(TrackPathSearch, TheFloorOfADistanceIsNeverAboveIt) {
    // Spans from a tenth of a foot to ten thousand feet, rounding the walks' sums the most.
    std::string uneven = "segment 0\n";
    float z = 0;
    for (int i = 0; i < 60; ++i) {
        uneven += "node 0 0 " + std::to_string(z) + " width 20\n";
        z += i % 7 == 3 ? 9999.7f : 0.1f + 0.013f * float(i);
    }
    uneven += "node 500 0 " + std::to_string(z) + " width 20\nnode 500 0 0 width 20\nnext 0\n";
    for (const std::string& text : {ForkCourse, wavyRing(), std::string(BridgeCourse), uneven}) {
        TrackType track;
        ASSERT_TRUE(loadText(track, text));
        std::vector<TrackPosition> positions;
        for (int s = 0; s < track.segmentCount; ++s)
            for (TrackNode* n = track.segment(s)->firstNode; n->next; n = n->next)
                for (float f : {0.0f, 0.37f, 0.91f, 1.0f})
                    positions.push_back(TrackPosition{track.segment(s), n, f});
        int floors = 0;
        for (const TrackPosition& from : positions) {
            for (const TrackPosition& to : positions) {
                const float exact = track.pathDistance(from, to, 1);
                const float floor = track.pathDistanceFloor(from, to);
                if (std::isnan(floor)) continue;
                ++floors;
                ASSERT_LE(floor, exact)
                    << from.node->id << "/" << from.fraction << " to " << to.node->id << "/" << to.fraction;
                ASSERT_GE(floor, exact - from.node->length - to.node->length - 1.0e-3f * exact);
            }
        }
        EXPECT_GT(floors, int(positions.size())) << "ways round have floors";
        for (const TrackPosition& p : positions) {
            float walk = (1.0f - p.fraction) * p.node->length;
            for (const TrackNode* n = p.node->next; n; n = n->next)
                walk += n->length;
            const float floor = track.segmentEndFloor(p);
            ASSERT_LE(floor, walk) << p.node->id << "/" << p.fraction;
            ASSERT_GE(floor, walk - p.node->length - 1.0e-3f * walk);
        }
        // Along a segment, off its spans, or not a number: no floor.
        const TrackPosition a = positions.front(), b = positions.back();
        EXPECT_TRUE(std::isnan(track.pathDistanceFloor(a, TrackPosition{a.segment, a.node, 0.5f})));
        for (float odd : {-0.1f, 1.5f, std::nanf("")}) {
            EXPECT_TRUE(std::isnan(track.segmentEndFloor(TrackPosition{b.segment, b.node, odd})));
            EXPECT_TRUE(std::isnan(track.pathDistanceFloor(TrackPosition{b.segment, b.node, odd}, a)));
            EXPECT_TRUE(std::isnan(track.pathDistanceFloor(b, TrackPosition{a.segment, a.node, odd})));
        }
    }
}

TEST(TrackPathSearch, ManyConnectionsNeedNoSearchEntries) {
    // Segment 1 leads to segment 2 through 29 connections: more than the 30 entries of three
    // segments would hold on a stack; the search keeps its marks on the segments instead.
    std::string text = "segment 0\nnode 0 0 0 width 10\nnode 0 0 100 width 10\nnext 1\n"
                       "segment 1\nnode 0 0 100 width 10\nnode 0 0 200 width 10\nnext";
    for (int i = 0; i < 29; ++i)
        text += " 2";
    text += "\nsegment 2\nnode 0 0 200 width 10\nnode 50 0 100 width 10\nnode 0 0 0 width 10\nnext 0\n";
    TrackType track;
    ASSERT_TRUE(loadText(track, text));
    const float round = 200.0f + 2.0f * std::sqrt(50.0f * 50.0f + 100.0f * 100.0f);
    EXPECT_NEAR(track.length, round, 0.05f);
    const TrackPosition a = at(track, 0, 0, 0.5f);
    EXPECT_NEAR(track.pathDistance(a, at(track, 0, 0, 0.25f), 0), round - 25.0f, 0.05f);
    EXPECT_EQ(track.freeSearchEntries(), 30) << "every entry is given back";
    EXPECT_NEAR(track.pathDistance(a, at(track, 1, 0, 0.5f), 0), 100.0f, 1e-3f);
}

// Random graphs of straight segments, every one on a ring back to segment 0 and with a few
// more connections of its own: the path distance between any two points is the shortest
// of every simple way between them, found by trying them all.
TEST(TrackPathSearch, PathDistanceIsTheShortestWayOnRandomGraphs) {
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    // Two small graphs where a depth-first walk misses the shortest way (a segment finished
    // while its best way on ran through one still on its stack), then random ones.
    struct Fixed {
        std::vector<float> length;
        std::vector<std::vector<int>> out;
    };
    const Fixed fixed[] = {
        {{341, 136, 337, 146, 203, 411, 84}, {{1, 1}, {2, 3, 4}, {3, 5}, {4, 0, 3}, {5, 1}, {6}, {0}}},
        {{492, 122, 162, 55, 76, 360, 113}, {{1, 0, 5}, {2}, {3}, {4, 1, 1}, {5, 5}, {6}, {0, 6, 3}}},
    };
    int queries = 0;
    for (int graph = 0; graph < 302; ++graph) {
        const bool isFixed = graph < 2;
        const int count =
            isFixed ? static_cast<int>(fixed[graph].length.size()) : 3 + static_cast<int>(next(5));
        std::vector<float> length(static_cast<std::size_t>(count));
        std::vector<std::vector<int>> out(static_cast<std::size_t>(count));
        std::string text;
        for (int i = 0; i < count; ++i) {
            std::vector<int>& o = out[static_cast<std::size_t>(i)];
            if (isFixed) {
                length[static_cast<std::size_t>(i)] = fixed[graph].length[static_cast<std::size_t>(i)];
                o = fixed[graph].out[static_cast<std::size_t>(i)];
            } else {
                length[static_cast<std::size_t>(i)] = 10.0f + static_cast<float>(next(490));
                o.push_back((i + 1) % count);
                for (std::uint32_t extra = next(3); extra > 0; --extra)
                    o.push_back(static_cast<int>(next(static_cast<std::uint32_t>(count))));
            }
            const float x = 1000.0f * static_cast<float>(i);
            text += "segment " + std::to_string(i) + "\nnode " + std::to_string(x) + " 0 0 width 20\nnode " +
                    std::to_string(x) + " 0 " + std::to_string(length[static_cast<std::size_t>(i)]) +
                    " width 20\nnext";
            for (const int c : o)
                text += " " + std::to_string(c);
            text += "\n";
        }
        TrackType track;
        ASSERT_TRUE(loadText(track, text)) << text;
        // The shortest way from the end of segment a to the start of segment b, over every
        // simple path (b may be a itself, round a loop).
        std::vector<char> onPath(static_cast<std::size_t>(count), 0);
        float best = -1.0f;
        std::function<void(int, int, float)> walk = [&](int s, int target, float sofar) {
            for (const int c : out[static_cast<std::size_t>(s)]) {
                if (c == target) {
                    if (best < 0.0f || sofar < best) best = sofar;
                } else if (!onPath[static_cast<std::size_t>(c)]) {
                    onPath[static_cast<std::size_t>(c)] = 1;
                    walk(c, target, sofar + length[static_cast<std::size_t>(c)]);
                    onPath[static_cast<std::size_t>(c)] = 0;
                }
            }
        };
        for (int q = 0; q < 40; ++q, ++queries) {
            // Every pair of a fixed graph, in turn.
            const int a =
                isFixed ? q / count % count : static_cast<int>(next(static_cast<std::uint32_t>(count)));
            const int b = isFixed ? q % count : static_cast<int>(next(static_cast<std::uint32_t>(count)));
            const float fa = static_cast<float>(next(100)) / 100.0f,
                        fb = static_cast<float>(next(100)) / 100.0f;
            const float la = length[static_cast<std::size_t>(a)], lb = length[static_cast<std::size_t>(b)];
            float expected = -1.0f;
            if (a == b && fb >= fa) {
                expected = (fb - fa) * la;
            } else {
                best = -1.0f;
                walk(a, b, 0.0f);
                if (best >= 0.0f) expected = best + (1.0f - fa) * la + fb * lb;
            }
            const float got = track.pathDistance(at(track, a, 0, fa), at(track, b, 0, fb), 0);
            if (expected < 0.0f) {
                EXPECT_EQ(got, -1.0f) << "graph " << graph << ":\n" << text;
            } else {
                EXPECT_NEAR(got, expected, 1e-3f * expected + 1e-2f)
                    << "graph " << graph << ", " << a << " at " << fa << " to " << b << " at " << fb << ":\n"
                    << text;
            }
        }
    }
    EXPECT_EQ(queries, 12080);
}

TEST_F(TrackQueries, WorldPointsDirectionsAndOffsets) {
    TrackPosition p = at(square, 0, 0, 1.5f);
    Vec3 out{9, 9, 9, 1};
    ASSERT_EQ(trackPositionToPoint(&p, &out), 1);
    EXPECT_EQ(p.fraction, 1.0f) << "clamped in the caller's position";
    EXPECT_FLOAT_EQ(out.z, 100.0f);
    TrackPosition end = at(square, 0, 2, 0.0f);
    out = Vec3{9, 9, 9, 1};
    EXPECT_EQ(trackPositionToPoint(&end, &out), 0);
    EXPECT_FLOAT_EQ(out.x, 100.0f) << "the centre is still written at fraction 0";
    end.fraction = 0.5f;
    out = Vec3{9, 9, 9, 1};
    EXPECT_EQ(trackPositionToPoint(&end, &out), 0);
    EXPECT_FLOAT_EQ(out.x, 9.0f);

    TrackType hill;
    ASSERT_TRUE(
        loadText(hill, "segment 0\nnode 0 0 0 width 10\nnode 0 30 40 width 10\nnode 0 30 40 width 10\n"));
    Vec3 d;
    ASSERT_EQ(trackNodeDirection(hill.segment(0)->firstNode, &d), 1);
    EXPECT_FLOAT_EQ(d.y, 0.6f);
    EXPECT_FLOAT_EQ(d.z, 0.8f);
    EXPECT_EQ(trackNodeDirection(hill.segment(0)->firstNode->next, &d), 0) << "no horizontal length";
    EXPECT_EQ(trackNodeDirection(hill.segment(0)->lastNode, &d), 0);

    float distance = 0.0f;
    Vec3 side;
    ASSERT_EQ(square.lateralOffset(point(5, 3, 50), square.segment(0)->firstNode, &distance, &side), 1);
    EXPECT_NEAR(distance, std::sqrt(34.0f), 1e-4f);
    EXPECT_NEAR(side.x, 5.0f / std::sqrt(34.0f), 1e-5f);
    ASSERT_EQ(square.lateralOffset(point(50, 0, 95), square.segment(0)->lastNode, &distance, nullptr), 1);
    EXPECT_NEAR(distance, 5.0f, 1e-4f) << "the last node measures across the span before it";
    EXPECT_EQ(square.lateralOffset(point(0, 0, 0), nullptr, &distance, nullptr), 0);
}

TEST(TrackGatePlacement, TheBranchReachedLastWinsAndMissesFallBackToTheNearest) {
    TrackType fork;
    ASSERT_TRUE(loadText(fork, ForkCourse + "finish 0 0 150 facing 0 0 -1 across 1 0 0 width 100\n"
                                            "start 500 0 150 facing 0 0 -1 across 1 0 0 width 10\n"));
    // Connection 2 is explored first, connection 1 last.
    EXPECT_EQ(fork.finishGate->trackPosition.segment->index, 1);
    EXPECT_NEAR(fork.finishGate->trackPosition.fraction, 1.0f, 1e-5f);
    EXPECT_EQ(nodeIndex(fork.finishGate->trackPosition), 0);
    // Crossing nothing: the nearest point of the path, on segment 3's east side.
    EXPECT_EQ(fork.startGate->trackPosition.segment->index, 3);
    EXPECT_EQ(nodeIndex(fork.startGate->trackPosition), 2);
    EXPECT_NEAR(fork.startGate->trackPosition.fraction, 0.5f, 1e-5f);
    EXPECT_EQ(fork.placeGate(nullptr), 0);
}

TEST_F(TrackQueries, AdvanceRouteWalksTheRoute) {
    TrackListEntry* route = nullptr;
    float distance = 0.0f;
    ASSERT_EQ(square.searchPath(at(square, 0, 0, 0.5f), at(square, 1, 1, 0.5f), &route, &distance, 0), 1);
    EXPECT_NEAR(distance, 300.0f, 1e-3f);
    const struct Case {
        float distance;
        int segment, node;
        float fraction;
    } cases[] = {
        {10.0f, 0, 0, 0.6f},
        {60.0f, 0, 1, 0.1f},
        {200.0f, 1, 0, 0.5f},
        {1000.0f, 1, 2, 1.0f}, // past the route's end: its last node
    };
    for (const Case& c : cases) {
        TrackPosition out;
        ASSERT_EQ(square.advanceRoute(at(square, 0, 0, 0.5f), &out, route, c.distance), 1);
        EXPECT_EQ(out.segment->index, c.segment) << c.distance;
        EXPECT_EQ(nodeIndex(out), c.node) << c.distance;
        EXPECT_NEAR(out.fraction, c.fraction, 1e-4f) << c.distance;
    }
    TrackPosition out;
    EXPECT_EQ(square.advanceRoute(at(square, 1, 0, 0.5f), &out, route, 10.0f), 0) << "not the route's start";
    square.freeRouteList(route, 1);
    EXPECT_EQ(square.freeSearchEntries(), 20);
    EXPECT_NE(square.segment(0), nullptr) << "the track's own segments are never freed with a list";
}

TEST(TrackLocate, ABridgeIsNotTakenForTheCourseBelowIt) {
    TrackType bridge;
    ASSERT_TRUE(loadText(bridge, BridgeCourse));
    const TrackPosition start = at(bridge, 2, 0, 0.9f);
    const Vec3 racer = point(0.5f, 20, 99);
    TrackPosition out;
    float offset = 0.0f;
    // Within the race's windows only the bridge lies near the last accepted place.
    ASSERT_EQ(bridge.locate(racer, start, 125, 75, &out, &offset), 1);
    EXPECT_EQ(out.segment->index, 2);
    EXPECT_EQ(nodeIndex(out), 0);
    EXPECT_NEAR(out.fraction, 0.995f, 1e-4f);
    EXPECT_NEAR(offset, 9.5f, 1e-3f);
    // With windows that take in the course below as well, the horizontally nearest
    // candidate wins, the offset its forward distance.
    ASSERT_EQ(bridge.locate(racer, start, 1000, 1000, &out, &offset), 1);
    EXPECT_EQ(out.segment->index, 0);
    EXPECT_NEAR(out.fraction, 0.99f, 1e-4f);
    EXPECT_NEAR(offset, 10.0f + 100.0f + 200.0f + 99.0f, 1e-2f);
    EXPECT_EQ(bridge.freeCandidateEntries(), 40);
}

TEST(TrackLocate, FlagTwoPrefersTheCandidateFurthestAhead) {
    TrackType nearest, ahead;
    ASSERT_TRUE(loadText(nearest, BridgeCourse));
    ASSERT_TRUE(loadText(ahead, std::string("track-flags prefer-ahead\n") + BridgeCourse));
    const TrackPosition start = at(nearest, 2, 0, 0.9f);
    TrackPosition out;
    float offset = 0.0f;
    // Near node 1 of the bridge: candidates on both of its spans.
    ASSERT_EQ(nearest.locate(point(-0.2f, 20, 100.5f), start, 125, 75, &out, &offset), 1);
    EXPECT_EQ(nodeIndex(out), 1) << "nearest: the point lies on node 1's span";
    ASSERT_EQ(nearest.locate(point(0.5f, 20, 99), start, 125, 75, &out, &offset), 1);
    EXPECT_EQ(nodeIndex(out), 0);
    const TrackPosition startAhead = at(ahead, 2, 0, 0.9f);
    ASSERT_EQ(ahead.locate(point(0.5f, 20, 99), startAhead, 125, 75, &out, &offset), 1);
    EXPECT_EQ(nodeIndex(out), 1) << "furthest ahead: node 1 at fraction 0";
    EXPECT_NEAR(offset, 10.0f, 1e-3f);
}

TEST_F(TrackQueries, LocateWindowsAndItsAnswerWithoutOutput) {
    // From the middle of the span after the corner, 30 feet back along it.
    const TrackPosition start = at(square, 0, 1, 0.5f);
    TrackPosition out;
    float offset = 123.0f;
    ASSERT_EQ(square.locate(point(20, 0, 100), start, 125, 10, &out, &offset), 0) << "30 behind, window 10";
    EXPECT_EQ(out, start) << "not located: the output is the start";
    EXPECT_EQ(offset, 123.0f);
    ASSERT_EQ(square.locate(point(20, 0, 100), start, 125, 35, &out, &offset), 1);
    EXPECT_NEAR(out.fraction, 0.2f, 1e-5f);
    EXPECT_NEAR(offset, 370.0f, 1e-3f) << "accepted behind, measured ahead the long way";
    ASSERT_EQ(square.locate(point(70, 0, 100), start, 125, 10, &out, &offset), 1);
    EXPECT_NEAR(offset, 20.0f, 1e-3f);
    EXPECT_NEAR(out.fraction, 0.7f, 1e-5f);
    const TrackPosition middle = at(square, 0, 0, 0.5f);
    // Both windows any, no output: inside some span near enough.
    EXPECT_EQ(square.locate(point(0, 0, 30), middle, -1, -1, nullptr, nullptr), 1);
    EXPECT_EQ(square.locate(point(30, 0, 30), middle, -1, -1, nullptr, nullptr), 0) << "inside no span";
    EXPECT_EQ(square.locate(point(0, 0, 99), middle, -1, -1, nullptr, nullptr), 0) << "too far from its node";
    EXPECT_EQ(square.freeCandidateEntries(), 20);
    EXPECT_EQ(square.freeBranchEntries(), 20);
}

// A wavy ring of two long segments, its spans of many lengths: the progress query passes over
// boxes of spans beyond reach, and its answers are those of the span-by-span scan to the bit
// (the twin track has no boxes), for points on, near, far from and outside the ring, with
// the race's windows, wide, narrow, none, and infinite or not-a-number ones.
TEST(TrackLocate, PassingOverFarSpansGivesTheWholeScansAnswers) {
    const std::string ring = wavyRing();
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    const std::vector<std::pair<float, float>> windows = {{125, 75}, {1000, 1000}, {-1, -1},  {5, 5},
                                                          {0, 0},    {inf, 75},    {nan, 75}, {125, -inf}};
    std::vector<Vec3> points;
    for (float x = -420; x <= 420; x += 29)
        for (float z = -420; z <= 420; z += 31)
            points.push_back(point(x, 0, z));
    // Along the ring, across its width and just outside it.
    for (float step = 0; step < 40; step += 0.37f) {
        const float a = 6.2831853f * step / 40.0f;
        for (float r : {262.0f, 290.0f, 300.0f, 312.0f, 338.0f})
            points.push_back(point(r * std::cos(a), 0, r * std::sin(a)));
    }
    for (float odd : {nan, inf, -inf, 3.0e38f, -3.0e38f, 1.0e-40f})
        for (const Vec3& p : {point(odd, 0, 0), point(290, 0, odd), point(odd, 0, odd)})
            points.push_back(p);
    for (const char* flags : {"", "track-flags prefer-ahead\n"}) {
        TrackType boxed, plain;
        ASSERT_TRUE(loadText(boxed, flags + ring));
        ASSERT_TRUE(loadText(plain, flags + ring));
        ASSERT_GE(boxed.segment(0)->blockEnd - boxed.segment(0)->blockFirst, 3) << "spans in several boxes";
        for (int s = 0; s < plain.segmentCount; ++s)
            plain.segment(s)->blockFirst = plain.segment(s)->blockEnd = 0;
        int located = 0, compared = 0;
        for (const auto& [ahead, behind] : windows) {
            for (const auto& [segment, node] : {std::pair{0, 0}, std::pair{0, 12}, std::pair{1, 7}}) {
                for (const Vec3& p : points) {
                    TrackPosition a, b;
                    float offsetA = 7.0f, offsetB = 7.0f;
                    const int got =
                        boxed.locate(p, at(boxed, segment, node, 0.5f), ahead, behind, &a, &offsetA);
                    const int want =
                        plain.locate(p, at(plain, segment, node, 0.5f), ahead, behind, &b, &offsetB);
                    ASSERT_EQ(got, want) << p.x << "," << p.z << " windows " << ahead << "/" << behind;
                    ASSERT_EQ(a.segment->index, b.segment->index);
                    ASSERT_EQ(nodeIndex(a), nodeIndex(b));
                    ASSERT_EQ(std::memcmp(&a.fraction, &b.fraction, sizeof(float)), 0);
                    ASSERT_EQ(std::memcmp(&offsetA, &offsetB, sizeof(float)), 0);
                    ASSERT_EQ(
                        boxed.locate(p, at(boxed, segment, node, 0.5f), ahead, behind, nullptr, nullptr),
                        plain.locate(p, at(plain, segment, node, 0.5f), ahead, behind, nullptr, nullptr));
                    located += got != 0;
                    ++compared;
                }
            }
        }
        EXPECT_GT(located, compared / 10) << "the cases locate often enough to compare answers";
        EXPECT_LT(located, compared) << "and miss often enough";
        EXPECT_EQ(boxed.freeCandidateEntries(), plain.freeCandidateEntries());
    }
}

TEST(TrackLocate, SwitchingToTheOtherBranchOfAForkIsLocatedOnIt) {
    TrackType fork;
    ASSERT_TRUE(loadText(fork, ForkCourse));
    const TrackPosition onLeft = at(fork, 1, 0, 0.5f);
    TrackPosition out;
    float offset = 0.0f;
    ASSERT_EQ(fork.locate(point(5, 0, 125), onLeft, 125, 75, &out, &offset), 2);
    // The first candidate of the list: the newest, the start of the span after.
    EXPECT_EQ(out.segment->index, 2);
    EXPECT_EQ(nodeIndex(out), 1);
    EXPECT_EQ(out.fraction, 0.0f);
    // Measured from the fork: the right branch's first span less half the left's.
    EXPECT_NEAR(offset, RightBranch / 2.0f - LeftBranch / 4.0f, 1e-2f);
    EXPECT_EQ(fork.freeBranchEntries(), 40);
}

// The segment the look 100 feet ahead from the middle of segment 0 ends on.
int branchTaken(const std::string& text, float speed, const float* table, std::uint32_t vehicles) {
    TrackType track;
    if (!loadText(track, text)) return -1;
    TrackPosition out;
    if (!track.findAhead(at(track, 0, 0, 0.5f), &out, nullptr, nullptr, 100, speed, table, 0, 0, -1,
                         vehicles))
        return -2;
    return out.segment->index;
}

TEST(TrackLookAhead, BranchRules) {
    const float high[10] = {0.6f}, low[10] = {0.2f};
    const std::uint32_t all = TrackSegment::AllVehicles;
    EXPECT_EQ(branchTaken(forkCourse(), 0, nullptr, all), 2) << "the shorter branch";
    const std::string bySpeed = forkCourse("flags by-speed\n", "branch-speed 10\n", "branch-speed 40\n");
    EXPECT_EQ(branchTaken(bySpeed, 15, nullptr, all), 1);
    EXPECT_EQ(branchTaken(bySpeed, 35, nullptr, all), 2);
    const std::string random = forkCourse("flags random\n");
    EXPECT_EQ(branchTaken(random, 0, high, all), 2) << "two connections times 0.6: the second";
    EXPECT_EQ(branchTaken(random, 0, low, all), 1);
    EXPECT_EQ(branchTaken(random, 0, nullptr, all), 1) << "without a table the first";
    const std::string motoOnly = forkCourse("", "", "vehicles moto\n");
    EXPECT_EQ(branchTaken(motoOnly, 0, nullptr, TrackSegment::VehicleAtv), 1);
    EXPECT_EQ(branchTaken(motoOnly, 0, nullptr, TrackSegment::VehicleMoto), 2);
}

TEST(TrackLookAhead, ExactPointDeadEndAndTheNearestOnTheRoute) {
    TrackType fork;
    ASSERT_TRUE(loadText(fork, ForkCourse));
    const TrackPosition from = at(fork, 0, 0, 0.5f);
    TrackPosition out;
    const int freeBefore = fork.freeSearchEntries();
    ASSERT_EQ(
        fork.findAhead(from, &out, nullptr, nullptr, 30, 0, nullptr, 0, 0, -1, TrackSegment::AllVehicles), 1);
    EXPECT_EQ(out.segment->index, 0) << "a short look stays on the segment";
    EXPECT_NEAR(out.fraction, 0.8f, 1e-5f);
    ASSERT_EQ(
        fork.findAhead(from, &out, nullptr, nullptr, 100, 0, nullptr, 0, 0, -1, TrackSegment::AllVehicles),
        1);
    EXPECT_EQ(out.segment->index, 2);
    EXPECT_EQ(nodeIndex(out), 0);
    EXPECT_NEAR(out.fraction, 50.0f / (RightBranch / 2.0f), 1e-4f);
    TrackPosition nearest;
    const Vec3 beside = point(8, 0, 140);
    ASSERT_EQ(
        fork.findAhead(from, &out, &beside, &nearest, 100, 0, nullptr, 0, 0, -1, TrackSegment::AllVehicles),
        1);
    EXPECT_EQ(nearest.segment->index, 2) << "on the route: segment 0, then the right branch";
    EXPECT_EQ(nodeIndex(nearest), 0);
    EXPECT_GT(nearest.fraction, 0.7f);
    EXPECT_EQ(fork.freeSearchEntries(), freeBefore);

    TrackType deadEnd;
    ASSERT_TRUE(
        loadText(deadEnd, "segment 0\nnode 0 0 0 width 20\nnode 0 0 100 width 20\nnode 0 0 150 width 20\n"));
    ASSERT_EQ(deadEnd.findAhead(at(deadEnd, 0, 0, 0.5f), &out, nullptr, nullptr, 500, 0, nullptr, 0, 0, -1,
                                TrackSegment::AllVehicles),
              1);
    EXPECT_EQ(nodeIndex(out), 1);
    EXPECT_EQ(out.fraction, 1.0f) << "the end of the dead end";
    EXPECT_EQ(deadEnd.findAhead(TrackPosition{}, &out, nullptr, nullptr, 5, 0, nullptr, 0, 0, -1, 1), 0);
}

TEST_F(TrackQueries, NearestOnASegment) {
    TrackSegment* s0 = square.segment(0);
    TrackPosition out{nullptr, nullptr, 0.25f};
    float distance = 0.0f;
    ASSERT_EQ(square.nearestOnSegment(nullptr, point(60, 0, 96), s0, &out, &distance, 0, 0, -1), 1);
    EXPECT_EQ(nodeIndex(out), 1);
    EXPECT_NEAR(out.fraction, 0.6f, 1e-5f);
    EXPECT_NEAR(distance, 4.0f, 1e-4f);
    // The walk stops after maxWalk feet.
    ASSERT_EQ(square.nearestOnSegment(nullptr, point(60, 0, 96), s0, &out, &distance, 0, 0, 50), 1);
    EXPECT_EQ(nodeIndex(out), 0);
    EXPECT_NEAR(out.fraction, 0.96f, 1e-5f);
    EXPECT_NEAR(distance, 60.0f, 1e-4f);
    // Inside no span: no distance, the position as it was.
    out = TrackPosition{nullptr, s0->firstNode, 0.25f};
    ASSERT_EQ(square.nearestOnSegment(nullptr, point(60, 0, 50), s0, &out, &distance, 0, 1, -1), 1);
    EXPECT_EQ(distance, -1.0f);
    EXPECT_EQ(out.segment, s0);
    EXPECT_EQ(out.fraction, 0.25f);
    EXPECT_EQ(square.nearestOnSegment(nullptr, point(0, 0, 0), nullptr, &out, &distance, 0, 0, -1), 0);
}

} // namespace
