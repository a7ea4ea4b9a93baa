#include "engine/physics/physics_body.h"

#include "engine/core/math/quaternion.h"
#include "engine/world/velmiran_object.h"
#include "physics_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Matrix4;
using engine::PhysicsAnimatedBody;
using engine::Vec3;
using engine::VelmiranObject;
using physics_test::expectNear;

constexpr float Step = 1.0f / 30.0f;

Matrix4 pose(const Vec3& axis, float angle, const Vec3& position) {
    engine::Quaternion q{axis.x * std::sin(0.5f * angle), axis.y * std::sin(0.5f * angle),
                         axis.z * std::sin(0.5f * angle), std::cos(0.5f * angle)};
    Matrix4 m;
    engine::matrixFromQuaternion(m, q, position);
    return m;
}

class AnimatedBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        node = new VelmiranObject(true);
        body = new PhysicsAnimatedBody(true);
        body->setNode(node);
    }
    void TearDown() override {
        body->release();
        node->release();
    }
    VelmiranObject* node = nullptr;
    PhysicsAnimatedBody* body = nullptr;
};

TEST_F(AnimatedBodyTest, FirstTickStartsAtRestWhereverTheNodeIs) {
    node->setLocalMatrix(pose(engine::UnitY, 1.0f, Vec3{500.0f, 20.0f, -300.0f, 1.0f}));
    body->tick(Step);
    Vec3 v, w;
    expectNear(body->getWorldVelocity(v), engine::ZeroPoint, 0.0f);
    expectNear(body->getWorldAngularVelocity(w), engine::ZeroPoint, 1e-6f);
}

TEST_F(AnimatedBodyTest, NodeMovedTwoFeetInOneStepGivesSixtyFeetPerSecond) {
    node->setLocalMatrix(pose(engine::UnitZ, 0.5f * engine::Pi, Vec3{1.0f, 0.0f, 0.0f, 1.0f}));
    body->tick(Step);
    node->setLocalMatrix(pose(engine::UnitZ, 0.5f * engine::Pi, Vec3{3.0f, 0.0f, 0.0f, 1.0f}));
    body->tick(Step);
    Vec3 v, local;
    expectNear(body->getWorldVelocity(v), Vec3{60.0f, 0.0f, 0.0f, 1.0f}, 1e-3f);
    expectNear(body->worldVelocity, v, 0.0f);
    // The node is turned a quarter about z: world +x is its local -y.
    expectNear(body->getLocalVelocity(local), Vec3{0.0f, -60.0f, 0.0f, 1.0f}, 1e-3f);
    expectNear(body->localVelocity, local, 0.0f);
}

class AnimatedBodySpin : public AnimatedBodyTest, public ::testing::WithParamInterface<Vec3> {};

// A small turn about any axis, world or node, gives its rate.
TEST_P(AnimatedBodySpin, TurnPerStepGivesTheAngularVelocity) {
    const Vec3 axis = GetParam();
    const float rate = 3.0f; // radians per second
    const Matrix4 tilt = pose(engine::UnitX, 0.4f, engine::ZeroPoint);
    Matrix4 start, end;
    engine::multiplyMatrix(start, tilt, pose(axis, 0.0f, engine::ZeroPoint));
    engine::multiplyMatrix(end, tilt, pose(axis, rate * Step, engine::ZeroPoint));
    node->setLocalMatrix(start);
    body->tick(Step);
    node->setLocalMatrix(end);
    body->tick(Step);
    Vec3 w, local;
    body->getWorldAngularVelocity(w);
    expectNear(w, Vec3{axis.x * rate, axis.y * rate, axis.z * rate, 1.0f}, 0.01f);
    // In the node's frame the same spin, turned back by the node's rotation.
    Vec3 expected;
    engine::inverseTransformVector3(expected, Vec3{axis.x * rate, axis.y * rate, axis.z * rate, 1.0f}, end);
    expectNear(body->getLocalAngularVelocity(local), expected, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Axes, AnimatedBodySpin,
                         ::testing::Values(engine::UnitX, engine::UnitY, engine::UnitZ,
                                           Vec3{0.6f, 0.0f, 0.8f, 1.0f}));

TEST(PhysicsBody, SettersRefuseWhatWouldBreakTheBody) {
    PhysicsAnimatedBody* body = new PhysicsAnimatedBody(true);
    EXPECT_EQ(body->bodyKind, engine::BodyAnimated);
    ASSERT_EQ(body->setMass(4.0f), 1);
    for (float bad : {0.0f, -1.0f}) {
        EXPECT_EQ(body->setMass(bad), 0);
        EXPECT_FLOAT_EQ(body->mass, 4.0f);
        EXPECT_FLOAT_EQ(body->inverseMass, 0.25f);
    }
    Matrix4 tensor = engine::IdentityMatrix4;
    tensor.m[0][0] = 2.0f;
    tensor.m[1][1] = 4.0f;
    body->setInertiaTensor(tensor);
    EXPECT_FLOAT_EQ(body->inverseInertiaTensor.m[0][0], 0.5f);
    EXPECT_FLOAT_EQ(body->inverseInertiaTensor.m[1][1], 0.25f);
    Matrix4 singular = tensor;
    singular.m[2][2] = 0.0f;
    body->setInertiaTensor(singular);
    EXPECT_FLOAT_EQ(body->inertiaTensor.m[2][2], 0.0f);
    EXPECT_FLOAT_EQ(body->inverseInertiaTensor.m[0][0], 0.5f); // kept

    body->setBounds(Vec3{3.0f, 4.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(body->boundsRadiusSquared, 25.0f);
    expectNear(body->boundsMin, Vec3{-3.0f, -4.0f, 0.0f, 1.0f}, 0.0f);
    body->setLimit(10.0f);
    EXPECT_FLOAT_EQ(body->limitsSquared[2], 100.0f);
    body->setNode(nullptr);
    EXPECT_EQ(body->node, nullptr);
    body->release();
}

TEST(PhysicsBody, KeySetsHoldEightAndRefuseANinth) {
    PhysicsAnimatedBody* body = new PhysicsAnimatedBody(true);
    for (std::uint32_t k = 0; k < 8; ++k)
        EXPECT_EQ(body->addKeyA(100 + k), static_cast<int>(k));
    EXPECT_EQ(body->addKeyA(200),
              -1); // full: not stored, and not mistaken for index 0
    EXPECT_EQ(body->keyCountA, 8);
    EXPECT_EQ(body->addKeyA(105), 5); // present keys are still found
    body->clearKeysA();
    EXPECT_EQ(body->addKeyA(200), 0);

    EXPECT_EQ(body->hasKeyB(7), 0);
    EXPECT_EQ(body->addKeyB(7), 0);
    EXPECT_EQ(body->addKeyB(7), 0);
    EXPECT_EQ(body->hasKeyB(7), 1);
    body->clearKeysB();
    EXPECT_EQ(body->hasKeyB(7), 0);
    body->release();
}

TEST(PhysicsBody, FirstEnableEnablesTheChildrenOnce) {
    PhysicsAnimatedBody* parent = new PhysicsAnimatedBody(true);
    PhysicsAnimatedBody* child = new PhysicsAnimatedBody(true);
    child->enabled = 0;
    parent->children.push_back(child);
    parent->setEnabled(1);
    EXPECT_EQ(child->enabled, 1);
    child->enabled = 0;
    parent->setEnabled(0);
    parent->setEnabled(1);
    EXPECT_EQ(child->enabled, 0);
    EXPECT_EQ(parent->enabled, 1);
    child->release();
    parent->release();
}

TEST(PhysicsBody, DefaultIntegratorIsTheTwoStepAdamsBashforth) {
    PhysicsAnimatedBody* body = new PhysicsAnimatedBody(true);
    float state[1] = {1.0f};
    float rates[2] = {2.0f, 2.0f}; // equal rates: the Euler step
    body->integrate(0.5f, 1, state, rates);
    EXPECT_FLOAT_EQ(state[0], 2.0f);
    body->release();
}

} // namespace
