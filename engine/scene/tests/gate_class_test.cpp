#include "engine/scene/gate_class.h"

#include <gtest/gtest.h>

namespace {

using engine::GateClass;
using engine::Vec3;

// A gate 10 ft wide and 5 ft high at the origin in the plane z = 0; passing means moving
// from +z to -z (against the normal +z), left is -x.
void setUp(GateClass& g, std::uint32_t flags) {
    const Vec3 position{0, 0, 0, 1}, normal{0, 0, 1, 0}, lateral{2, 0, 0, 0};
    const float width = 10.0f, height = 5.0f;
    g.setup(flags | GateClass::FlagEnabled, &position, &normal, &lateral, &width, &height);
}

TEST(Gate, CrossingTable) {
    struct Case {
        const char* what;
        std::uint32_t flags;
        Vec3 from, to;
        int code;
    } cases[] = {
        {"straight through the middle", 0, {0, 1, 5, 1}, {0, 1, -5, 1}, GateClass::Passed},
        {"backwards", 0, {0, 1, -5, 1}, {0, 1, 5, 1}, GateClass::NoCrossing},
        {"backwards, either direction allowed",
         GateClass::FlagEitherDirection,
         {0, 1, -5, 1},
         {0, 1, 5, 1},
         GateClass::Passed},
        {"not reaching the plane", 0, {0, 1, 5, 1}, {0, 1, 1, 1}, GateClass::NoCrossing},
        {"ending on the plane", 0, {0, 1, 5, 1}, {0, 1, 0, 1}, GateClass::Passed},
        {"zero length", 0, {0, 1, 0, 1}, {0, 1, 0, 1}, GateClass::NoCrossing},
        {"parallel to the plane", 0, {-3, 1, 0, 1}, {3, 1, 0, 1}, GateClass::NoCrossing},
        // A long sideways move crossing at x = 4.5: inside the window. Measured along the
        // step's own length the crossing would be placed at x = 0.9 of the way.
        {"oblique inside", 0, {-45.5f, 1, 1, 1}, {54.5f, 1, -1, 1}, GateClass::Passed},
        // The same slant crossing at x = 5.5: outside, although the step starts and ends
        // near the window's edges.
        {"oblique outside", 0, {-44.5f, 1, 1, 1}, {55.5f, 1, -1, 1}, GateClass::Missed},
        {"grazing the right edge", 0, {5, 1, 1, 1}, {5, 1, -1, 1}, GateClass::Passed},
        {"just past the right edge", 0, {5.01f, 1, 1, 1}, {5.01f, 1, -1, 1}, GateClass::Missed},
        {"grazing the left edge", 0, {-5, 1, 1, 1}, {-5, 1, -1, 1}, GateClass::Passed},
        {"too high", 0, {0, 5.5f, 1, 1}, {0, 5.5f, -1, 1}, GateClass::Missed},
        {"below the centre line has no limit", 0, {0, -50, 1, 1}, {0, -50, -1, 1}, GateClass::Passed},
        {"left half of a one-sided gate",
         GateClass::FlagOneSideOnly,
         {-1, 1, 1, 1},
         {-1, 1, -1, 1},
         GateClass::Missed},
        {"right half of a one-sided gate",
         GateClass::FlagOneSideOnly,
         {1, 1, 1, 1},
         {1, 1, -1, 1},
         GateClass::Passed},
        {"plane only, far outside and backwards",
         GateClass::FlagPlaneOnly,
         {90, 40, -1, 1},
         {90, 40, 1, 1},
         GateClass::Passed},
    };
    for (const Case& c : cases) {
        GateClass g;
        setUp(g, c.flags);
        EXPECT_EQ(g.checkPassage(&c.from, &c.to), c.code) << c.what;
    }
}

TEST(Gate, DisabledSingleUseAndRange) {
    const Vec3 from{0, 1, 5, 1}, to{0, 1, -5, 1};
    GateClass single;
    setUp(single, GateClass::FlagSingleUse);
    EXPECT_EQ(single.checkPassage(&from, &to), GateClass::Passed);
    EXPECT_EQ(single.checkPassage(&from, &to), GateClass::Disabled) << "a single-use gate closes";
    EXPECT_EQ(single.checkPassage(nullptr, &to), GateClass::NoCrossing);

    GateClass ranged;
    setUp(ranged, 0);
    ranged.rangeSquared = 16.0f;
    EXPECT_EQ(ranged.checkPassage(&from, &to), GateClass::NoCrossing) << "starting 5 ft away, beyond 4";
    const Vec3 near{0, 1, 3, 1};
    EXPECT_EQ(ranged.checkPassage(&near, &to), GateClass::Passed);

    GateClass narrow;
    setUp(narrow, GateClass::FlagPlaneOnly);
    narrow.width = 0.0f;
    EXPECT_EQ(narrow.checkPassage(&from, &to), GateClass::Passed) << "plane only needs no width";
    GateClass noWidth;
    setUp(noWidth, 0);
    noWidth.width = 0.0f;
    EXPECT_EQ(noWidth.checkPassage(&from, &to), GateClass::NoCrossing);
}

TEST(Gate, SetupNormalisesTheLateralAxisAndAddsTheDefaultPass) {
    GateClass g;
    setUp(g, 0);
    EXPECT_FLOAT_EQ(g.lateral.x, 1.0f);
    ASSERT_FALSE(g.passRecords().empty());
    const GateClass::PassRecord& r = g.passRecords().front();
    EXPECT_EQ(r.key1, 20u);
    EXPECT_EQ(r.key2, 16u);
    EXPECT_EQ(r.key3, 512u);
    EXPECT_EQ(r.flags, 4u);
    EXPECT_EQ(g.addPassFlags(20, 16, 512, 8), 1);
    EXPECT_EQ(g.passRecords().front().flags, 12u) << "the same keys share a record";
    EXPECT_EQ(std::distance(g.passRecords().begin(), g.passRecords().end()), 1);
    EXPECT_EQ(g.addPassFlags(1, 2, 3, 0), 0);
    EXPECT_EQ(g.addPassFlags(1, 2, 3, 1), 1);
    EXPECT_EQ(g.passRecords().front().key1, 1u) << "a new record goes first";

    GateClass bare;
    const Vec3 position{0, 0, 0, 1};
    bare.setup(GateClass::FlagNoDefaultPass, &position, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(bare.passRecords().empty());
}

} // namespace
