#include "engine/physics/limb_solver.h"

#include "engine/core/math/matrix4.h"
#include "engine/core/math/trig_tables.h"
#include "engine/world/velmiran_object.h"

#include <gtest/gtest.h>

namespace {

using engine::LimbSolver;
using engine::Vec3;
using engine::VelmiranObject;

Vec3 worldOf(VelmiranObject& node) {
    Vec3 p;
    node.getPositionRelativeTo(nullptr, p);
    return p;
}

float distance(const Vec3& a, const Vec3& b) {
    const Vec3 d{a.x - b.x, a.y - b.y, a.z - b.z, 1};
    return engine::length3(d);
}

// A leg from a hip at (0, 5, 0): thigh 2 ft, shin 2 ft, hanging down along -y.
struct Leg : ::testing::Test {
    void SetUp() override {
        engine::buildMathTables();
        hip = new VelmiranObject(true);
        knee = new VelmiranObject(true);
        foot = new VelmiranObject(true);
        hip->setLocalPosition(0, 5, 0);
        knee->setLocalPosition(0, -2, 0);
        foot->setLocalPosition(0, -2, 0);
        hip->addChild(knee);
        knee->addChild(foot);
        solver.root = hip;
        solver.middle = knee;
        solver.end = foot;
        solver.setBoneLengths(2, 2);
    }
    void TearDown() override {
        knee->removeChild(foot);
        hip->removeChild(knee);
        foot->release();
        knee->release();
        hip->release();
    }
    void bendKnee(float angle) {
        Matrix m;
        knee->getLocalMatrix(m.value);
        engine::rotateMatrix(m.value, 1, 0, 0, std::cos(angle), std::sin(angle), 1);
        knee->setLocalMatrix(m.value);
    }
    struct Matrix {
        engine::Matrix4 value;
    };

    VelmiranObject* hip = nullptr;
    VelmiranObject* knee = nullptr;
    VelmiranObject* foot = nullptr;
    LimbSolver solver;
};

TEST_F(Leg, ReachesReachableTargets) {
    const Vec3 targets[] = {{1, 2, 0.5f, 1}, {0, 3, 1, 1}, {-1.5f, 4, 1, 1}, {0.5f, 1.5f, -0.5f, 1}};
    for (const Vec3& target : targets) {
        bendKnee(0.2f);
        solver.solve(target);
        EXPECT_LT(distance(worldOf(*foot), target), 0.02f) << target.x << "," << target.y << "," << target.z;
        // The bones keep their lengths.
        EXPECT_NEAR(distance(worldOf(*hip), worldOf(*knee)), 2.0f, 1e-3f);
        EXPECT_NEAR(distance(worldOf(*knee), worldOf(*foot)), 2.0f, 1e-3f);
    }
}

TEST_F(Leg, StopsAtFullStretchTowardsAnUnreachableTarget) {
    bendKnee(0.5f);
    const Vec3 target{0, -10, 3, 1};
    solver.solve(target);
    const Vec3 h = worldOf(*hip), f = worldOf(*foot);
    EXPECT_NEAR(distance(h, f), 4.0f, 0.01f);
    // The straight leg points at the target.
    Vec3 legDir{f.x - h.x, f.y - h.y, f.z - h.z, 1},
        toTarget{target.x - h.x, target.y - h.y, target.z - h.z, 1};
    engine::normalize3(legDir, legDir);
    engine::normalize3(toTarget, toTarget);
    EXPECT_GT(engine::dot3(legDir, toTarget), 0.9999f);
}

TEST_F(Leg, StraightBonesWithNoBendingPlaneDoNotShrink) {
    // Bones exactly in line give a zero bend axis; a target straight below needs no swing.
    solver.solve(Vec3{0, 2, 0, 1});
    EXPECT_NEAR(distance(worldOf(*hip), worldOf(*knee)), 2.0f, 1e-5f);
    EXPECT_NEAR(distance(worldOf(*knee), worldOf(*foot)), 2.0f, 1e-5f);
    // A target straight above is exactly opposite: no axis for the swing either.
    solver.solve(Vec3{0, 8, 0, 1});
    EXPECT_NEAR(distance(worldOf(*hip), worldOf(*foot)), 4.0f, 1e-5f);
}

TEST_F(Leg, HingeModeSetsAnAbsoluteBend) {
    solver.hingeMode = 1;
    // cos of the bend away from straight = (D^2 - 8) / 8, the law of cosines for 2 + 2.
    solver.hingeSum = 8;
    solver.hingeScale = 1.0f / 8.0f;
    solver.hingeAxis = Vec3{3, 0, 0, 1}; // not unit: acts as +x
    solver.middleTranslation = Vec3{0, -2, 0, 1};
    const Vec3 target{0, 2, 1.5f, 1};
    bendKnee(1.0f);
    solver.solve(target);
    engine::Matrix4 first;
    knee->getLocalMatrix(first);
    bendKnee(-0.7f);
    solver.solve(target);
    engine::Matrix4 second;
    knee->getLocalMatrix(second);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(first.m[r][c], second.m[r][c], 1e-5f);
    EXPECT_LT(distance(worldOf(*foot), target), 0.02f);
    EXPECT_NEAR(distance(worldOf(*knee), worldOf(*foot)), 2.0f, 1e-4f);
}

} // namespace
