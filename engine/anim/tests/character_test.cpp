#include "engine/anim/character.h"

#include "engine/core/math/trig_tables.h"
#include "engine/world/velmiran_object.h"

#include <gtest/gtest.h>

namespace {

using engine::Character;
using engine::Vec3;
using engine::VelmiranObject;

VelmiranObject* named(const char* name) {
    auto* n = new VelmiranObject(true);
    n->setName(name);
    return n;
}

struct Model : ::testing::Test {
    void SetUp() override {
        engine::buildMathTables();
        root = named("Root");
        hip = named("Hip");
        knee = named("Knee");
        foot = named("Foot");
        arm = named("Arm");
        root->addChild(hip);
        hip->addChild(knee);
        knee->addChild(foot);
        root->addChild(arm);
        for (VelmiranObject* n : {hip, knee, foot})
            n->setLocalPosition(0, -2, 0);
    }
    void TearDown() override {
        for (VelmiranObject* n : {foot, knee, hip, arm}) {
            n->parent()->removeChild(n);
            n->release();
        }
        root->release();
    }
    VelmiranObject *root, *hip, *knee, *foot, *arm;
};

TEST_F(Model, NodeTableIsDepthFirst) {
    Character c;
    c.bindModel(root);
    ASSERT_EQ(c.nodeCount(), 5);
    EXPECT_EQ(c.findNodeIndex("Root"), 0);
    EXPECT_EQ(c.findNodeIndex("hip"), 1);
    EXPECT_EQ(c.findNodeIndex("Knee"), 2);
    EXPECT_EQ(c.findNodeIndex("Foot"), 3);
    EXPECT_EQ(c.findNodeIndex("Arm"), 4);
    EXPECT_EQ(c.findNodeIndex("Tail"), Character::NoNode);
    EXPECT_EQ(c.findNodeIndex(nullptr), Character::NoNode);
    EXPECT_EQ(c.node(2), knee);
    EXPECT_EQ(c.node(9), nullptr);
    EXPECT_EQ(c.modelRoot(), root);
}

TEST_F(Model, LimbSolversRunOnlyWhenSwitchedOn) {
    Character c;
    c.bindModel(root);
    engine::LimbSolver leg;
    leg.root = hip;
    leg.middle = knee;
    leg.end = foot;
    leg.setBoneLengths(2, 2);
    // A slight bend gives the knee its plane.
    knee->setLocalPosition(0, -2, 0);
    engine::Matrix4 m;
    knee->getLocalMatrix(m);
    engine::rotateMatrix(m, 1, 0, 0, std::cos(0.2f), std::sin(0.2f), 1);
    knee->setLocalMatrix(m);
    const Vec3 target{0.5f, -4.5f, 1, 1};
    EXPECT_EQ(c.addLimbSolver(leg, target), 0);

    Vec3 before;
    foot->getPositionRelativeTo(nullptr, before);
    c.tick(1.0f / 30.0f);
    Vec3 after;
    foot->getPositionRelativeTo(nullptr, after);
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.z, after.z);

    c.limbSolvingEnabled = 1;
    c.tick(1.0f / 30.0f);
    foot->getPositionRelativeTo(nullptr, after);
    EXPECT_NEAR(after.x, target.x, 0.02f);
    EXPECT_NEAR(after.y, target.y, 0.02f);
    EXPECT_NEAR(after.z, target.z, 0.02f);
}

} // namespace
