// Bike and ATV names: their type and class, and the names of their files.
#include "game/shell/catalogues/qv_vehicle_names.h"

#include <gtest/gtest.h>

#include <string>

namespace game {
namespace {

TEST(VehicleNames, TypeAndClassFromTheName) {
    struct Case {
        const char* name;
        int type, cls;
    };
    const Case cases[] = {
        {"QV_S_250F_TRF250ZUV1", 0, 1},
        {"QV_S_125_TR125RZUV1", 0, 1},
        {"QV_S_250_250TXZUV2", 0, 2},
        {"QV_S_450F_X", 0, 2},
        {"QV_S_500_X", 0, 3},
        {"qv_s_250f_lower", 0, 1},
        {"QVF_STUNT", 0, 0},
        {"QV_S_NOCLASS", 0, 4},
        {"ATV_R_450F_250QZUV1", 1, 2},
        {"atv_s_x", 1, 2},
        {"Buggy", 9, 4},
        {"", 9, 4},
        {"QV", 9, 4},
    };
    for (const Case& c : cases) {
        std::int32_t type = -1, cls = -1;
        vehicleTypeFromName(c.name, &type, &cls);
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(cls, c.cls) << c.name;
    }
    EXPECT_EQ(isTwoStrokeName("QV_S_250F_TRF250ZUV1"), 0);
    EXPECT_EQ(isTwoStrokeName("qv_s_450f_x"), 0);
    EXPECT_EQ(isTwoStrokeName("QV_S_250_250TXZUV2"), 1);
}

TEST(VehicleNames, FileNames) {
    char out[260];
    physicsFileName(1, 0, 0, out, sizeof out, "QV_S_125_TR125RZUV1");
    EXPECT_STREQ(out, "Veh\\qv_Race125P.phy");
    physicsFileName(3, 0, 1, out, sizeof out, "QV_S_500_X");
    EXPECT_STREQ(out, "Veh\\qv_Pro500P.phy");
    physicsFileName(2, 1, 0, out, sizeof out, "atv_s_x");
    EXPECT_STREQ(out, "Veh\\atv_s_Race250P.phy");
    physicsFileName(2, 1, 1, out, sizeof out, "ATV_R_450F_250QZUV1");
    EXPECT_STREQ(out, "Veh\\atv_Pro250P.phy");
    EXPECT_EQ(physicsFileName(4, 0, 0, out, sizeof out, "QV_S_NOCLASS"), 0);
    EXPECT_STREQ(out, "");

    engineSoundFileName(1, 1, out, sizeof out, "QV_S_125_TR125RZUV1");
    EXPECT_STREQ(out, "Aud\\vehicle_125A.aud");
    engineSoundFileName(2, 1, out, sizeof out, "QV_S_250F_TRF250ZUV1");
    EXPECT_STREQ(out, "Aud\\vehicle.aud");
    engineSoundFileName(1, 1, out, sizeof out, "qv_s_250f_lower");
    EXPECT_STREQ(out, "Aud\\vehicle_125A.aud") << "the 250F mark counts only as written here";
    engineSoundFileName(0, 0, out, sizeof out, "QVF_STUNT");
    EXPECT_STREQ(out, "Aud\\vehicle_50.aud");

    atvChassisName("ATV_R_450F_250QZUV1", out, sizeof out);
    EXPECT_STREQ(out, "ATV_R_Chasis");
    atvChassisName("atv_s_x", out, sizeof out);
    EXPECT_STREQ(out, "ATV_S_Chasis");
    bikeChassisName(0, out, sizeof out);
    EXPECT_STREQ(out, "bike50");
    stuntPrefix(2, 1, out, sizeof out);
    EXPECT_STREQ(out, "atv_");
    stuntPrefix(0, 0, out, sizeof out);
    EXPECT_STREQ(out, "qvf_");
    stuntPrefix(0, 4, out, sizeof out);
    EXPECT_STREQ(out, "");
    riderPhysicsFileName(out, sizeof out);
    EXPECT_STREQ(out, "mrider.phy");
    riderSoundFileName(out, sizeof out);
    EXPECT_STREQ(out, "Aud\\Rider.aud");
    riderAnimationPrefix(out, sizeof out);
    EXPECT_STREQ(out, "rider_");
    char small[5];
    EXPECT_EQ(riderSoundFileName(small, sizeof small), 4);
    EXPECT_STREQ(small, "Aud\\") << "cut to the buffer";
}

} // namespace
} // namespace game
