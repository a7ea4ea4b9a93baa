#include "game/ui/pages/qv_pages_atv_pose.h"

#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/quaternion.h"
#include "engine/world/velmiran_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace game {
namespace {

using engine::Matrix4;
using engine::Vec3;
using engine::VelmiranObject;

// An ATV's suspension nodes, each straight below the chassis at its mount.
const std::map<std::string, Vec3> Mounts = {
    {"SwingArm", {0, 0.3f, -0.2f}},
    {"WheelLeftFront", {-0.5f, 0.2f, 0.6f}},
    {"WheelRightFront", {0.5f, 0.2f, 0.6f}},
    {"WheelLeftRear", {-0.5f, 0.2f, -0.6f}},
    {"WheelRightRear", {0.5f, 0.2f, -0.6f}},
    {"AarmLowerLeft", {-0.15f, 0.15f, 0.55f}},
    {"AarmUpperLeft", {-0.15f, 0.3f, 0.55f}},
    {"TieRodLeft", {-0.1f, 0.25f, 0.5f}},
    {"LeftHub", {-0.45f, 0.22f, 0.55f}},
    {"LeftHubNode", {-0.42f, 0.18f, 0.55f}},
    {"AarmLowerLeftNode", {-0.4f, 0.12f, 0.55f}},
    {"LeftUpperHubNode", {-0.42f, 0.3f, 0.55f}},
    {"AarmLowerRight", {0.15f, 0.15f, 0.55f}},
    {"AarmUpperRight", {0.15f, 0.3f, 0.55f}},
    {"TieRodRight", {0.1f, 0.25f, 0.5f}},
    {"RightHub", {0.45f, 0.22f, 0.55f}},
    {"RightHubNode", {0.42f, 0.18f, 0.55f}},
    {"AarmLowerRightNode", {0.4f, 0.12f, 0.55f}},
    {"RightUpperHubNode", {0.42f, 0.3f, 0.55f}},
    {"FrontUpperLeftStrut", {-0.3f, 0.5f, 0.55f}},
    {"FrontLowerLeftStrut", {-0.35f, 0.15f, 0.55f}},
    {"FrontUpperRightStrut", {0.3f, 0.5f, 0.55f}},
    {"FrontLowerRightStrut", {0.35f, 0.15f, 0.55f}},
    {"RearLowerStrut", {0, 0.2f, -0.4f}},
    {"RearUpperStrut", {0.05f, 0.55f, -0.3f}},
};

class AtvPose : public ::testing::Test {
protected:
    void SetUp() override {
        chassis = new VelmiranObject(true);
        chassis->setName(AtvChassisNode);
        chassis->setLocalPosition(3, 1, -2);
        for (const auto& [name, at] : Mounts) {
            auto* node = new VelmiranObject(true);
            node->setName(name.c_str());
            chassis->addChild(node);
            node->setLocalPosition(at);
            // Turned every way beforehand: the pose sets what it sets, not adds to it.
            node->rotateLocal(Vec3{1, 0, 0}, 0.3f);
        }
    }
    void TearDown() override { chassis->release(); }
    VelmiranObject* node(const char* name) { return chassis->findByName(name); }
    Matrix4 local(const char* name) {
        Matrix4 m;
        node(name)->getLocalMatrix(m);
        return m;
    }
    VelmiranObject* chassis = nullptr;
};

TEST_F(AtvPose, TheSuspensionTakesItsRestPoseAndKeepsItsMounts) {
    ASSERT_TRUE(qvPoseAtvSuspension(chassis));
    // Every node stays where it was mounted.
    for (const auto& [name, at] : Mounts) {
        const Vec3 p = node(name.c_str())->getLocalPosition();
        EXPECT_NEAR(p.x, at.x, 1e-5f) << name;
        EXPECT_NEAR(p.y, at.y, 1e-5f) << name;
        EXPECT_NEAR(p.z, at.z, 1e-5f) << name;
    }
    // The front wheels straight.
    for (const char* wheel : {"WheelLeftFront", "WheelRightFront"}) {
        const Matrix4 m = local(wheel);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(m.m[r][c], r == c ? 1.0f : 0.0f, 1e-3f) << wheel << r << c;
    }
    // The upper arms and tie rods turn about z by the right side's reach, the left ones the
    // other way.
    const float reach = std::hypot(0.45f - 0.15f, 0.22f - 0.3f);
    const float a = 1.1f * 0.25f / reach;
    for (const auto& [name, sign] : {std::pair{"AarmUpperRight", 1.0f}, std::pair{"TieRodRight", 1.0f},
                                     std::pair{"AarmUpperLeft", -1.0f}, std::pair{"TieRodLeft", -1.0f}}) {
        const Matrix4 m = local(name);
        EXPECT_NEAR(m.m[0][0], std::cos(a), 2e-3f) << name;
        EXPECT_NEAR(std::fabs(m.m[0][1]), std::sin(a), 2e-3f) << name;
        EXPECT_NEAR(m.m[2][2], 1.0f, 1e-3f) << name;
        EXPECT_GT(m.m[0][1] * local("AarmUpperRight").m[0][1] * sign, 0.0f) << name;
    }
    // Each strut points from its lower to its upper mount, forward along z.
    for (const auto& [top, bottom] : {std::pair{"FrontUpperLeftStrut", "FrontLowerLeftStrut"},
                                      std::pair{"FrontUpperRightStrut", "FrontLowerRightStrut"}}) {
        const Vec3 lo = Mounts.at(bottom), hi = Mounts.at(top);
        Vec3 d{hi.x - lo.x, hi.y - lo.y, hi.z - lo.z};
        engine::normalize3(d, d);
        for (const char* strut : {top, bottom}) {
            const Matrix4 m = local(strut);
            EXPECT_NEAR(m.m[1][0], d.x, 1e-3f) << strut;
            EXPECT_NEAR(m.m[1][1], d.y, 1e-3f) << strut;
            EXPECT_NEAR(m.m[2][2], 1.0f, 1e-3f) << strut;
        }
    }
    // The swing arm's forward: down and back towards the rear wheels.
    Vec3 f{0, -0.25f, -0.2f - -0.6f};
    engine::normalize3(f, f);
    const Matrix4 arm = local("SwingArm");
    EXPECT_NEAR(arm.m[2][1], f.y, 1e-3f);
    EXPECT_NEAR(arm.m[2][2], f.z, 1e-3f);
    // Every rotation stays a rotation.
    for (const auto& [name, at] : Mounts) {
        const Matrix4 m = local(name.c_str());
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]),
                        1.0f, 1e-3f)
                << name << r;
    }
}

TEST_F(AtvPose, AModelLackingANodeIsLeftAsItIs) {
    VelmiranObject* strut = node("RearUpperStrut");
    chassis->removeChild(strut);
    strut->release();
    const Matrix4 before = local("AarmUpperRight");
    EXPECT_FALSE(qvPoseAtvSuspension(chassis));
    const Matrix4 after = local("AarmUpperRight");
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(after.m[r][c], before.m[r][c]);
    EXPECT_FALSE(qvPoseAtvSuspension(nullptr));
}

TEST_F(AtvPose, CoincidentMountsTurnNothingAndStayFinite) {
    // The upper arm on its hub: no reach, no turn; the arms' vectors of no length.
    node("AarmUpperRight")->setLocalPosition(Mounts.at("RightHub"));
    node("RightHubNode")->setLocalPosition(Mounts.at("AarmLowerRight"));
    node("RearUpperStrut")->setLocalPosition(Mounts.at("RearLowerStrut"));
    ASSERT_TRUE(qvPoseAtvSuspension(chassis));
    for (const auto& [name, at] : Mounts) {
        const Matrix4 m = local(name.c_str());
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_TRUE(std::isfinite(m.m[r][c])) << name << r << c;
    }
    EXPECT_NEAR(local("AarmUpperRight").m[0][0], 1.0f, 1e-3f);
}

} // namespace
} // namespace game
