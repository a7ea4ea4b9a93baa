// The rider customization's poses: the transition values and idles read from the layer file,
// which transition a move between two rows plays and in which direction, the idles drawn.
#include "game/ui/pages/qv_pages_rider.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace game {
namespace {

std::vector<QvRiderTransition> transitions(const std::vector<const char*>& values) {
    std::vector<QvRiderTransition> out;
    for (const char* v : values) {
        QvRiderTransition t;
        EXPECT_TRUE(qvParseRiderTransition(v, t)) << v;
        out.push_back(t);
    }
    return out;
}

TEST(RiderPoses, ValuesReadTheirFlagsAndRefuseTheMalformed) {
    QvRiderTransition t;
    ASSERT_TRUE(
        qvParseRiderTransition("Gear Set, Helmet, Custom, ForwardOnly, BikeAtv, UI_GearSet_To_Helmet_QV", t));
    EXPECT_EQ(t.from, "Gear Set");
    EXPECT_EQ(t.to, "Helmet");
    EXPECT_TRUE(t.custom && t.forwardOnly && t.large);
    EXPECT_EQ(t.animation, "UI_GearSet_To_Helmet_QV");
    ASSERT_TRUE(qvParseRiderTransition("A, B, Pro, -, -, anim", t));
    EXPECT_FALSE(t.custom || t.forwardOnly || t.large);
    for (const char* bad : {"A, B, Pro, -, anim", "A, B, Pro, -, -, anim, extra", ", B, Pro, -, -, anim",
                            "A, B, Pro, -, -, ", ""})
        EXPECT_FALSE(qvParseRiderTransition(bad, t)) << bad;
    EXPECT_FALSE(qvParseRiderTransition("A, B, Pro, -, -, " + std::string(80, 'x'), t));
    QvRiderIdle idle;
    ASSERT_TRUE(qvParseRiderIdle("Helmet, Custom, -, UI_Helmet_Breathing", idle));
    EXPECT_TRUE(idle.custom);
    EXPECT_FALSE(idle.large);
    EXPECT_TRUE(idle.breathing());
    EXPECT_FALSE(qvParseRiderIdle("Helmet, Custom, UI_Helmet_Look", idle));
}

TEST(RiderPoses, VehicleSizeByTypeAndClass) {
    EXPECT_TRUE(qvLargeRiderVehicle(1, 0)) << "an ATV";
    EXPECT_FALSE(qvLargeRiderVehicle(0, 0)) << "the 50 cc class";
    for (int c : {1, 2, 3})
        EXPECT_TRUE(qvLargeRiderVehicle(0, c));
    EXPECT_FALSE(qvLargeRiderVehicle(0, 4));
    for (int type = 2; type < 9; ++type)
        EXPECT_FALSE(qvLargeRiderVehicle(type, 2));
    EXPECT_EQ(qvAtvMotionName("UI_Rider_Pro_To_Custom_Bike_QV"), "UI_Rider_Pro_To_Custom_Bike_ATV");
    EXPECT_EQ(qvAtvMotionName("UI_Name"), "UI_Name");
}

TEST(RiderPoses, MovesDownPlayForwardsAndMovesUpPlayBackwardsUnlessForwardOnly) {
    const auto list = transitions({
        "Rider Setting, Gear Set, Pro, -, BikeAtv, pro_large",
        "Rider Setting, Gear Set, Custom, -, BikeAtv, custom_large",
        "Rider Setting, Gear Set, Custom, -, -, custom_small",
        "Helmet, Jersey, Custom, ForwardOnly, -, helmet_jersey_once",
        "Jersey, Helmet, Custom, ForwardOnly, -, jersey_helmet_only",
    });
    const struct Case {
        const char *a, *b;
        bool up, custom, large;
        const char* animation; // null: nothing plays
        bool backwards;
    } cases[] = {
        {"Rider Setting", "Gear Set", false, true, true, "custom_large", false},
        {"rider setting", "GEAR SET", false, false, true, "pro_large", false},
        {"Rider Setting", "Gear Set", false, true, false, "custom_small", false},
        {"Rider Setting", "Gear Set", false, false, false, nullptr, false},
        // Up from Gear Set: the first entry of the rows the other way, whatever its flags.
        {"Gear Set", "Rider Setting", true, true, false, "pro_large", true},
        // A ForwardOnly entry the other way is never played backwards ...
        {"Jersey", "Helmet", true, true, false, "jersey_helmet_only", false},
        // ... and one of the rows (a, b) moving up plays forwards.
        {"Helmet", "Jersey", false, true, false, "helmet_jersey_once", false},
        {"Helmet", "Jersey", true, true, false, "helmet_jersey_once", false},
        {"Gear Set", "Gear Set", false, true, true, nullptr, false},
        {"Boots", "Goggles", false, true, true, nullptr, false},
    };
    for (const Case& c : cases) {
        const QvTransitionChoice choice = qvChooseTransition(list, c.a, c.b, c.up, c.custom, c.large);
        const std::string what = std::string(c.a) + " -> " + c.b;
        if (!c.animation) {
            EXPECT_EQ(choice.entry, nullptr) << what;
            continue;
        }
        ASSERT_NE(choice.entry, nullptr) << what;
        EXPECT_EQ(choice.entry->animation, c.animation) << what;
        EXPECT_EQ(choice.backwards, c.backwards) << what;
    }
}

TEST(RiderPoses, IdlesAreDrawnAmongTheRowsOwnWhereverTheyStand) {
    std::vector<QvRiderIdle> idles;
    for (const char* v : {"Helmet, Custom, -, helmet_breathing", "Helmet, Custom, -, helmet_look",
                          "Jersey, Custom, -, jersey_stretch", "Helmet, Custom, -, helmet_scratch",
                          "Helmet, Pro, -, pro_helmet_look", "Helmet, Custom, BikeAtv, large_helmet_look"}) {
        QvRiderIdle idle;
        ASSERT_TRUE(qvParseRiderIdle(v, idle)) << v;
        idles.push_back(idle);
    }
    EXPECT_EQ(qvPickRiderIdle(idles, "Helmet", true, false, 0.0f), 1);
    EXPECT_EQ(qvPickRiderIdle(idles, "Helmet", true, false, 0.49f), 1);
    // The second of the row's idles, not the entry after the first (another row's).
    EXPECT_EQ(qvPickRiderIdle(idles, "Helmet", true, false, 0.5f), 3);
    EXPECT_EQ(qvPickRiderIdle(idles, "Helmet", true, false, 0.9999f), 3);
    EXPECT_EQ(qvPickRiderIdle(idles, "Helmet", true, false, 1.0f), 3) << "r at 1 stays in range";
    EXPECT_EQ(qvPickRiderIdle(idles, "Helmet", true, false, std::numeric_limits<float>::quiet_NaN()), 1);
    EXPECT_EQ(qvPickRiderIdle(idles, "Helmet", false, false, 0.7f), 4);
    EXPECT_EQ(qvPickRiderIdle(idles, "Helmet", true, true, 0.7f), 5);
    EXPECT_EQ(qvPickRiderIdle(idles, "Boots", true, false, 0.5f), -1);
    EXPECT_EQ(qvBreathingIdle(idles, "Helmet", true, false), 0);
    EXPECT_EQ(qvBreathingIdle(idles, "Helmet", false, false), -1);
}

TEST(RiderPoses, IdlePausesSpreadAroundTheirMean) {
    EXPECT_FLOAT_EQ(qvRiderIdlePause(3.0f, 1.5f, 0.0f), 1.5f);
    EXPECT_FLOAT_EQ(qvRiderIdlePause(3.0f, 1.5f, 0.5f), 3.0f);
    EXPECT_FLOAT_EQ(qvRiderIdlePause(3.0f, 1.5f, 1.0f), 4.5f);
    EXPECT_FLOAT_EQ(qvRiderIdlePause(1.0f, 2.0f, 0.0f), 1.0f) << "never negative";
    EXPECT_EQ(qvRiderIdlePause(std::numeric_limits<float>::infinity(), 1.0f, 0.5f), 0.0f);
}

} // namespace
} // namespace game
