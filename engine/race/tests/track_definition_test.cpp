#include "engine/core/data/byte_writer.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/race/tests/race_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

using namespace race_test;

// Hand-made files, record by record.
struct Tdf {
    Tdf& tag(std::uint8_t t) {
        w.u8(t);
        return *this;
    }
    Tdf& u32(std::uint8_t t, std::uint32_t v) {
        w.u8(t);
        w.u32(v);
        return *this;
    }
    Tdf& f32(std::uint8_t t, float v) {
        w.u8(t);
        w.f32(v);
        return *this;
    }
    Tdf& vec(std::uint8_t t, float x, float y, float z) {
        w.u8(t);
        w.vec3(Vec3{x, y, z, 1});
        return *this;
    }
    Tdf& count(std::uint32_t n) { return u32(1, n); }
    Tdf& segment(std::uint32_t i) { return u32(5, i); }
    // A node 10 wide across a path that runs along z.
    Tdf& node(float x, float y, float z) {
        tag(8);
        vec(9, x, y, z);
        vec(10, x - 5, y, z);
        return vec(11, x + 5, y, z);
    }
    Tdf& next(std::initializer_list<std::uint32_t> to) {
        u32(13, static_cast<std::uint32_t>(to.size()));
        std::uint32_t slot = 0;
        for (std::uint32_t s : to) {
            w.u8(14);
            w.u32(slot++);
            w.u32(s);
        }
        return *this;
    }
    // A gate across x at z, racers running north.
    Tdf& gate(std::uint8_t t, float x, float z, float width) {
        w.u8(t);
        w.vec3(Vec3{x, 0, z, 1});
        w.vec3(Vec3{0, 0, -1, 0});
        w.vec3(Vec3{1, 0, 0, 0});
        w.f32(width);
        return *this;
    }
    // One segment of two nodes 100 feet apart that leads back to itself.
    Tdf& ring() { return count(1).segment(0).node(0, 0, 0).node(0, 0, 100).next({0}); }

    ByteWriter w;
};

std::string refusal(const std::vector<std::uint8_t>& bytes) {
    TrackType track;
    std::string error;
    if (track.loadFromMemory(bytes, TrackType::RouteModeShortest, &error)) return "loaded";
    EXPECT_EQ(track.segmentCount, 0) << "a refused file leaves the track empty";
    EXPECT_EQ(track.firstChild(), nullptr) << "and frees its gates";
    return error;
}

TEST(TrackDefinitionFile, ReadsWhatTheTextDescribes) {
    TrackType track;
    ASSERT_TRUE(loadText(track, R"(
track-flags rolling-start,no-first-lap-time
ai 90 0.8 1.25 0.25
ai-drift-limit 6
ai-funnel-speed 2
segment 0
flags by-speed
vehicles moto,atv
branch-speed 35
node 0 0 0 width 20 flags no-reset,jump speed 40 air-time 2 fly-height 120 value-g 7
node 0 5 100 width 20
node 30 5 140 edges 25 5 140 35 5 140
next 1 0
segment 1
node 30 5 140 width 20
node 60 0 70 width 20
node 0 0 0 width 20
next 0
start on 0 0 0.1 width 10
finish on 0 0 0.5 width 30
third 0 0 70 facing 0 0 -1 across 2 0 0 width 20
)"));
    EXPECT_EQ(track.flags, 0xCu);
    EXPECT_FLOAT_EQ(track.aiValueA, 90.0f);
    EXPECT_FLOAT_EQ(track.aiValueB, 0.8f);
    EXPECT_FLOAT_EQ(track.aiValueC, 1.25f);
    EXPECT_FLOAT_EQ(track.aiValueD, 0.25f);
    EXPECT_FLOAT_EQ(track.aiLateralDriftLimit, 6.0f);
    EXPECT_FLOAT_EQ(track.aiFunnelConvergenceSpeed, 2.0f);
    ASSERT_EQ(track.segmentCount, 2);
    EXPECT_EQ(track.nodeCount, 6);
    const TrackSegment& s0 = *track.segment(0);
    EXPECT_EQ(s0.flags, 0x8u | 0x41u) << "the reader adds its own bits, and segment 0 is reachable";
    EXPECT_EQ(s0.vehicleMask, 0x3u);
    EXPECT_FLOAT_EQ(s0.branchSpeed, 35.0f);
    ASSERT_EQ(s0.connectionCount, 2);
    EXPECT_EQ(s0.connections[0], track.segment(1));
    EXPECT_EQ(s0.connections[1], &s0);
    const TrackNode& n0 = *s0.firstNode;
    EXPECT_EQ(n0.id, 0);
    EXPECT_EQ(n0.flags, 0x21u);
    EXPECT_FLOAT_EQ(n0.speed, 40.0f);
    EXPECT_EQ(n0.valueE, 2u);
    EXPECT_EQ(n0.valueF, 120u);
    EXPECT_EQ(n0.valueG, 7u);
    EXPECT_FLOAT_EQ(n0.edgeA.x, -10.0f) << "edge A on the left of a path running north";
    EXPECT_FLOAT_EQ(n0.edgeB.x, 10.0f);
    EXPECT_FLOAT_EQ(n0.length, 100.0f) << "lengths are horizontal";
    EXPECT_FLOAT_EQ(n0.next->length, 50.0f);
    EXPECT_FLOAT_EQ(s0.lastNode->length, 0.0f);
    EXPECT_FLOAT_EQ(s0.length, 150.0f);
    EXPECT_FLOAT_EQ(s0.lastNode->edgeA.x, 25.0f);
    EXPECT_EQ(s0.lastNode->next, nullptr);
    EXPECT_EQ(s0.lastNode->prev, n0.next);
    EXPECT_EQ(track.segment(1)->firstNode->id, 3);

    ASSERT_NE(track.finishGate, nullptr);
    EXPECT_FLOAT_EQ(track.finishGate->height, TrackType::GateHeight);
    EXPECT_EQ(track.finishGate->flags, 3u);
    EXPECT_EQ(track.finishGate->trackPosition.segment, &s0);
    EXPECT_EQ(track.finishGate->trackPosition.node, &n0);
    EXPECT_NEAR(track.finishGate->trackPosition.fraction, 0.5f, 1e-5f);
    EXPECT_NEAR(track.startGate->trackPosition.fraction, 0.1f, 1e-5f);
    EXPECT_FLOAT_EQ(track.thirdGate->lateral.x, 1.0f) << "the lateral axis is normalised";
    EXPECT_NEAR(track.thirdGate->trackPosition.fraction, 0.7f, 1e-5f);
    // From just past the line round to it the shortest way: segment 0 leads back to itself.
    EXPECT_NEAR(track.length, 150.0f - 0.0001f * 100.0f, 0.001f);
}

TEST(TrackDefinitionFile, PointsAreTransformedAsTheyAreRead) {
    Tdf f;
    f.count(1).f32(2, 1000.0f).f32(3, -500.0f).segment(0).node(1, 1, 1);
    f.f32(4, 2.0f).node(1, 1, 11).next({0}).gate(16, 1, 5, 10);
    TrackType track;
    std::string error;
    ASSERT_TRUE(track.loadFromMemory(f.w.bytes, 3, &error)) << error;
    const TrackNode& first = *track.segment(0)->firstNode;
    EXPECT_FLOAT_EQ(first.centre.x, 1001.0f) << "placed before the scale record: unscaled";
    EXPECT_FLOAT_EQ(first.centre.y, 1.0f) << "y is never offset";
    EXPECT_FLOAT_EQ(first.centre.z, -499.0f);
    const TrackNode& second = *first.next;
    EXPECT_FLOAT_EQ(second.centre.x, 1002.0f);
    EXPECT_FLOAT_EQ(second.centre.y, 2.0f);
    EXPECT_FLOAT_EQ(second.centre.z, -478.0f);
    EXPECT_FLOAT_EQ(second.edgeA.x, 1000.0f - 8.0f);
    EXPECT_FLOAT_EQ(track.finishGate->position.z, -490.0f);
    EXPECT_FLOAT_EQ(track.finishGate->width, 20.0f) << "gate widths are scaled";
    EXPECT_FLOAT_EQ(first.length, std::sqrt(1.0f + 21.0f * 21.0f));
}

TEST(TrackDefinitionFile, OtherTagsAndDiscardedValuesChangeNothing) {
    Tdf plain, noisy;
    plain.ring();
    noisy.count(1).tag(99).tag(200).segment(0).u32(7, 123456).tag(8).vec(9, 0, 0, 0).u32(12, 77);
    noisy.vec(10, -5, 0, 0).vec(11, 5, 0, 0).tag(29).u32(30, 1).tag(34).vec(36, 3, 3, 3).u32(37, 5);
    noisy.node(0, 0, 100).next({0}).tag(0);
    TrackType a, b;
    ASSERT_TRUE(a.loadFromMemory(plain.w.bytes, 3));
    ASSERT_TRUE(b.loadFromMemory(noisy.w.bytes, 3));
    EXPECT_EQ(printTrackDefinitionText(trackDefinitionOf(a)), printTrackDefinitionText(trackDefinitionOf(b)));
    EXPECT_FLOAT_EQ(b.segment(0)->length, 100.0f) << "the editor's length record is not used";
}

TEST(TrackDefinitionFile, SingleNodeSegmentsAndUnreachableSegments) {
    TrackType track;
    ASSERT_TRUE(loadText(track, R"(
segment 0
node 0 0 0 width 20
node 0 0 100 width 20
next 1
segment 1
node 0 0 100 width 20
next 0
segment 2
node 500 0 0 width 20
node 500 0 100 width 20
next 2
)"));
    EXPECT_FLOAT_EQ(track.segment(1)->length, 0.0f);
    EXPECT_EQ(track.segment(2)->flags & TrackSegment::FlagUnreachable, TrackSegment::FlagUnreachable);
    EXPECT_EQ(track.segment(0)->flags & TrackSegment::FlagUnreachable, 0u);
    EXPECT_EQ(track.segment(1)->flags & TrackSegment::FlagUnreachable, 0u);
    // Without a finish gate the lap is measured from segment 0's first node.
    EXPECT_NEAR(track.length, 100.0f - 0.0001f * 100.0f, 0.001f);
    // A point on the unreachable segment is not located there.
    TrackPosition out;
    EXPECT_EQ(track.locate(point(500, 0, 50), at(track, 0, 0, 0.5f), -1, -1, &out, nullptr), 0);
}

TEST(TrackDefinitionFile, DamagedFilesAreRefused) {
    const struct Case {
        const char* name;
        std::function<void(Tdf&)> build;
        const char* error;
    } cases[] = {
        {"empty", [](Tdf&) {}, "no segment 0"},
        {"no segment count", [](Tdf& f) { f.segment(0); }, "outside the segment table"},
        {"count of 0", [](Tdf& f) { f.count(0); }, "not above 0"},
        {"negative count", [](Tdf& f) { f.count(0xFFFFFFFFu); }, "not above 0"},
        {"count past the data", [](Tdf& f) { f.count(1000).segment(0).node(0, 0, 0); }, "more than the file"},
        {"count twice", [](Tdf& f) { f.count(1).count(1).segment(0).node(0, 0, 0).next({}); }, "given twice"},
        {"index outside the table", [](Tdf& f) { f.count(1).segment(1).node(0, 0, 0); },
         "outside the segment table"},
        {"segment twice",
         [](Tdf& f) { f.count(2).segment(0).node(0, 0, 0).next({}).segment(0).node(0, 0, 9).next({}); },
         "segment 0 is given twice"},
        {"node before any segment", [](Tdf& f) { f.count(1).node(0, 0, 0); }, "before any segment"},
        {"segment flags before any segment", [](Tdf& f) { f.count(1).u32(6, 0); }, "before any segment"},
        {"centre before any node", [](Tdf& f) { f.count(1).segment(0).vec(9, 0, 0, 0); }, "before any node"},
        {"node flags before any node", [](Tdf& f) { f.count(1).segment(0).u32(23, 1); }, "before any node"},
        {"negative connection count",
         [](Tdf& f) { f.count(1).segment(0).node(0, 0, 0).u32(13, 0x80000000u); }, "negative"},
        {"connections past the data", [](Tdf& f) { f.count(1).segment(0).node(0, 0, 0).u32(13, 50); },
         "more than the file"},
        {"two connection tables", [](Tdf& f) { f.ring().next({0}); }, "two connection tables"},
        {"connection without a table",
         [](Tdf& f) {
             f.count(1).segment(0).node(0, 0, 0).tag(14);
             f.w.u32(0);
             f.w.u32(0);
         },
         "without a connection table"},
        {"connection slot outside the table",
         [](Tdf& f) {
             f.count(1).segment(0).node(0, 0, 0).u32(13, 1).tag(14);
             f.w.u32(1);
             f.w.u32(0);
         },
         "outside its table"},
        {"connection outside the segment table",
         [](Tdf& f) {
             f.count(1).segment(0).node(0, 0, 0).u32(13, 1).tag(14);
             f.w.u32(0);
             f.w.u32(1);
         },
         "outside the segment table"},
        {"dangling connection", [](Tdf& f) { f.count(2).segment(0).node(0, 0, 0).node(0, 0, 9).next({1}); },
         "which the file does not give"},
        {"connection slot left out",
         [](Tdf& f) { f.count(1).segment(0).node(0, 0, 0).u32(13, 1).gate(16, 0, 0, 10); }, "not given"},
        {"no segment 0", [](Tdf& f) { f.count(2).segment(1).node(0, 0, 0).next({}); }, "no segment 0"},
        {"segment without nodes", [](Tdf& f) { f.count(1).segment(0).next({0}); }, "has no nodes"},
        {"cut inside a record", [](Tdf& f) { f.ring().f32(4, 1.0f).w.bytes.pop_back(); }, "cut short"},
        {"a loop that never reaches the finish",
         [](Tdf& f) {
             f.count(3).segment(0).node(0, 0, 0).node(0, 0, 100).next({1});
             f.segment(1).node(0, 0, 100).node(0, 0, 200).next({2});
             f.segment(2).node(0, 0, 200).node(0, 0, 100).next({1});
         },
         "never reaches the finish"},
        {"a finish that segment 0 does not lead to",
         [](Tdf& f) {
             f.count(2).segment(0).node(0, 0, 0).node(0, 0, 100).next({0});
             f.segment(1).node(500, 0, 0).node(500, 0, 100).next({1});
             f.gate(16, 500, 50, 30);
         },
         "finish line lies on a segment"},
    };
    for (const Case& c : cases) {
        Tdf f;
        c.build(f);
        EXPECT_NE(refusal(f.w.bytes).find(c.error), std::string::npos)
            << c.name << ": " << refusal(f.w.bytes);
    }
    std::vector<std::uint8_t> huge(TrackType::MaxFileBytes + 1, 0);
    EXPECT_NE(refusal(huge).find("larger than"), std::string::npos);
}

// Every number of the file is finite and within the range of what it is; one outside is
// refused with its record and the byte it starts at, one at the edge of its range loads.
TEST(TrackDefinitionFile, NumbersOutsideTheirRangesAreRefusedWithTheirRecordAndByte) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float big = std::numeric_limits<float>::max();
    const auto track = [](Tdf& f) { f.count(1); };
    const auto inSegment = [](Tdf& f) { f.count(1).segment(0); };
    const auto inNode = [](Tdf& f) { f.count(1).segment(0).node(0, 0, 0); };
    const auto rest = [](Tdf& f) { f.segment(0).node(0, 0, 0).node(0, 0, 100).next({0}); };
    const auto restOfSegment = [](Tdf& f) { f.node(0, 0, 0).node(0, 0, 100).next({0}); };
    const auto restOfNode = [](Tdf& f) { f.node(0, 0, 100).next({0}); };
    const auto ring = [](Tdf& f) { f.ring(); };
    const auto nothing = [](Tdf&) {};
    const std::vector<float> gate = {0, 0, 50, 0, 0, -1, 1, 0, 0, 10};
    const std::vector<float> anyBad = {nan, inf, -inf, big, -big};
    const struct Case {
        const char* what;
        std::uint8_t tag;
        std::function<void(Tdf&)> before, after;
        std::vector<float> values;
        std::size_t tested;
        std::vector<float> refused, accepted;
    } cases[] = {
        {"x offset", 2, track, rest, {0}, 0, {1.5e6f, -1.5e6f}, {5e5f, -5e5f}},
        {"z offset", 3, track, rest, {0}, 0, {1.5e6f, -1.5e6f}, {5e5f, -5e5f}},
        {"scale", 4, track, rest, {1}, 0, {0, -1, 0.0001f, 1001}, {0.001f, 1000}},
        {"computer-driver value", 19, track, rest, {100}, 0, {2e6f, -2e6f}, {0, -5, 1e6f}},
        {"computer-driver value", 20, track, rest, {0.9f}, 0, {2e6f}, {0}},
        {"computer-driver value", 21, track, rest, {1.5f}, 0, {2e6f}, {0}},
        {"computer-driver value", 22, track, rest, {0.5f}, 0, {2e6f}, {0}},
        {"computer-driver value", 40, track, rest, {4}, 0, {2e6f}, {1e6f}},
        {"computer-driver value", 44, track, rest, {3}, 0, {-2e6f}, {1e6f}},
        {"branch speed", 24, inSegment, restOfSegment, {0}, 0, {1001, -1001}, {-1, 1000}},
        {"node centre",
         9,
         [](Tdf& f) { f.count(1).segment(0).tag(8); },
         restOfNode,
         {0, 0, 0},
         0,
         {1.1e6f, -1.1e6f},
         {9e5f}},
        {"node centre",
         9,
         [](Tdf& f) { f.count(1).segment(0).tag(8); },
         restOfNode,
         {0, 0, 0},
         1,
         {1.1e6f},
         {-9e5f}},
        {"node centre",
         9,
         [](Tdf& f) { f.count(1).segment(0).tag(8); },
         restOfNode,
         {0, 0, 0},
         2,
         {-1.1e6f},
         {-9e5f}},
        {"node centre",
         9,
         [](Tdf& f) { f.count(1).f32(2, 9e5f).segment(0).tag(8); },
         restOfNode,
         {0, 0, 0},
         0,
         {2e5f},
         {-2e5f}},
        {"node edge", 10, inNode, restOfNode, {0, 0, 0}, 0, {1.1e6f}, {-5}},
        {"node edge", 11, inNode, restOfNode, {0, 0, 0}, 2, {-1.1e6f}, {5}},
        {"node speed", 18, inNode, restOfNode, {-1}, 0, {1001, -1001}, {-1, 0, 150, 1000}},
        {"gate centre", 16, ring, nothing, gate, 0, {2e6f}, {20}},
        {"gate direction", 16, ring, nothing, gate, 3, {}, {0.5f}},
        {"gate axis", 15, ring, nothing, gate, 8, {}, {0}},
        {"gate width", 25, ring, nothing, gate, 9, {-1, 10001}, {0, 10000}},
        {"gate width", 16, [](Tdf& f) { f.ring().f32(4, 100); }, nothing, gate, 9, {101}, {100}},
        {"area point", 36, ring, nothing, {0, 0, 0}, 1, {}, {1}},
    };
    for (const Case& c : cases) {
        std::vector<float> refused = anyBad;
        refused.insert(refused.end(), c.refused.begin(), c.refused.end());
        for (const bool accept : {false, true})
            for (float value : accept ? c.accepted : refused) {
                SCOPED_TRACE(std::string(c.what) + " of record " + std::to_string(c.tag) + " at " +
                             std::to_string(value));
                Tdf f;
                c.before(f);
                const std::size_t at = f.w.bytes.size() + 1 + 4 * c.tested;
                f.tag(c.tag);
                for (std::size_t i = 0; i < c.values.size(); ++i)
                    f.w.f32(i == c.tested ? value : c.values[i]);
                c.after(f);
                const std::string error = refusal(f.w.bytes);
                if (accept) {
                    EXPECT_EQ(error, "loaded");
                } else {
                    EXPECT_NE(error.find("record " + std::to_string(c.tag) + " at byte " +
                                         std::to_string(at) + ": the " + c.what),
                              std::string::npos)
                        << error;
                }
            }
    }
}

TEST(TrackDefinitionFile, EveryCutOfAGoodFileLoadsOrIsRefusedCleanly) {
    const std::vector<std::uint8_t> bytes = tdfFromText(SquareCourse);
    int loaded = 0;
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        TrackType track;
        std::string error;
        const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        if (track.loadFromMemory(cut, 3, &error)) {
            ++loaded;
        } else {
            EXPECT_FALSE(error.empty()) << n;
        }
    }
    EXPECT_GT(loaded, 0) << "a file cut between its records may still describe a track";
    TrackType whole;
    EXPECT_TRUE(whole.loadFromMemory(bytes, 3));
}

TEST(TrackDefinitionFile, LoadsThroughTheDataFolder) {
    engine::test::FileSystemFixture files;
    PakWriter pak;
    pak.add("data\\square.tdf", tdfFromText(SquareCourse));
    files.addPak(pak);
    TrackType track;
    EXPECT_EQ(track.load("missing.tdf", 3), 0);
    EXPECT_EQ(track.segmentCount, 0);
    ASSERT_EQ(track.load("square.tdf", 3), 1);
    EXPECT_EQ(track.fileName, "square.tdf");
    EXPECT_EQ(track.routeMode, 3);
    EXPECT_NEAR(track.length, 400.0f - 0.0001f * 100.0f, 0.001f);
}

TEST(TrackDefinitionText, PrintingALoadedTrackGivesItsTextBack) {
    const std::string text = R"(track-flags rolling-start
ai 90 0.8 1.5 0.5

segment 0
flags closed,0x1000
vehicles buggy,moto
branch-speed 12.5
node 0 0 0 width 20 flags no-reset speed 30 air-time 3
node 0 0 100 width 20.5
node 100 0 100 edges 100 1 90 100 -1 110
next 1 0

segment 1
node 100 0 100 width 20
node 0 0 0 width 20
next 0

finish 0 0 50 facing 0 0 -1 across 1 0 0 width 30
)";
    TrackType track;
    ASSERT_TRUE(loadText(track, text));
    const std::string printed = printTrackDefinitionText(trackDefinitionOf(track));
    EXPECT_EQ(printed, text);
    // And the file written from it is the file written from the text.
    EXPECT_EQ(tdfFromText(printed), tdfFromText(text));
}

TEST(TrackDefinitionText, ScaledFilesPrintInWorldCoordinates) {
    Tdf f;
    f.count(1).f32(4, 2.0f).f32(2, 10.0f).segment(0).node(0, 0, 0).node(0, 0, 100).next({0});
    TrackType track;
    ASSERT_TRUE(track.loadFromMemory(f.w.bytes, 3));
    const std::string printed = printTrackDefinitionText(trackDefinitionOf(track));
    EXPECT_NE(printed.find("node 10 0 200 width 20"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("scale"), std::string::npos);
    TrackType again;
    ASSERT_TRUE(loadText(again, printed));
    EXPECT_FLOAT_EQ(again.length, track.length);
}

TEST(TrackDefinitionText, BadTextIsRefusedWithItsLine) {
    const struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"segment 0\nnode 0 0\n", "line 2: \"node\" needs 3 numbers"},
        {"node 0 0 0\n", "line 1: \"node\" comes before any segment"},
        {"segment 0\nnode 0 0 0 width 5 edges 0 0 0 1 1 1\n", "a width or its edges"},
        {"segment 0\nnode 0 0 0 colour 5\n", "unknown node value"},
        {"segment 0\nnode 0 0 0 width\n", "has no value"},
        {"segment 0\nnode 0 0 0 flags wobbly\n", "names no known flags"},
        {"segment 0\nsegment 0\n", "segment 0 is given twice"},
        {"segment -1\n", "not a whole number"},
        {"segment 0\nnext 1\nnext 2\n", "given twice"},
        {"frobnicate\n", "unknown statement"},
        {"scale 1 2\n", "takes 1 values"},
        {"finish 0 0 0 facing 0 0 1 width 3\n", "a gate is"},
        {"segment 0\nnode 0 0 0\nfinish on 3 0 0.5 width 30\n", "segment 3, which is not given"},
        {"segment 0\nnode 0 0 0\nfinish on 0 4 0.5 width 30\n", "has no node 4"},
        {"segment 0\nnode 0 0 0\nfinish on 0 0 0.5 width 30\nfinish on 0 0 0.5 width 30\n", "given twice"},
    };
    for (const Case& c : cases) {
        TrackDefinitionSource source;
        std::string error;
        EXPECT_FALSE(parseTrackDefinitionText(c.text, source, &error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

} // namespace
