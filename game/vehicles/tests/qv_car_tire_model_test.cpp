#include "game/vehicles/qv_car_tire_model.h"

#include "engine/core/math/quaternion.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/ray_collision_object.h"
#include "game/vehicles/tests/car_test_rig.h"

#include <cmath>
#include <gtest/gtest.h>

namespace game {
namespace {

using engine::Vec3;

// The surface the hand-computed forces below were worked out for.
void setTestSurface(QvCarTireModel& tire, int index) {
    tire.setSurface(index, 1.0f, 1.0f, 0.9f, 0.6f, 50.0f, 9.4f, 2400.0f, 0.4f, 2400.0f, 1.0f, 10.0f, 1200.0f,
                    0.9f, 0.25f);
    tire.setSurfaceBraking(index, 700.0f, 8.0f);
}

// A wheel on a body of 1400 lb at rest, its mount 1.15 ft above the body origin.
class TireFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        body.setMass(1400.0f / engine::Gravity);
        body.setInertia(Vec3{500, 590, 230, 1});
        tire = new QvCarTireModel();
        tire->attach(&ground, nullptr, &body, Vec3{2.6f, 1.15f, 3.9f, 1}, &brake, &steer, 0);
        tire->setWheel(1.15f, 0.0f, 2.0f, 2.0f);
        tire->setSuspension(0.9f, 12.0f, 12.0f, 1.6f, 0.35f, 0.25f);
        setTestSurface(*tire, 2);
    }
    void TearDown() override { tire->release(); }

    // The body origin at a height above the ground (the body's centre of gravity is its origin).
    void placeBody(float height) {
        body.position = Vec3{0, height, 0, 1};
        body.previousPosition = body.position;
    }

    test::FlatGround ground{0.0f, 2};
    engine::PhysicsRigidBodyParticle body;
    QvCarTireModel* tire = nullptr;
    float brake = 0.0f;
    float steer = 0.0f;
};

// The angle of a sine-cosine table entry, a quarter step above it: the tire force reads the
// table's entry there.
float tableAngle(int entry) {
    return static_cast<float>(entry * static_cast<double>(engine::SinCosStep) -
                              static_cast<double>(engine::Pi) +
                              0.25 * static_cast<double>(engine::SinCosStep));
}

TEST_F(TireFixture, TireForceAtSlipLoadAndSurfaceIsTheHandComputedOne) {
    struct Case {
        float slipRatio;
        int angleEntry;
        float camber;
        float load;
        float frictionScale;
        float longitudinal;
        float lateral;
    };
    // Worked out by hand from the force law: the 0.1 slip of a braking wheel at 400 lb; a
    // driven wheel sliding at 1500 lb, capped to MaxNormalLoad, with the friction halved; a
    // light load at almost no slip angle.
    const Case cases[] = {
        {0.1f, 3100, 0.05f, 400.0f, 1.0f, -260.434748f, -232.306960f},
        {-0.3f, 2808, -0.02f, 1500.0f, 0.5f, 474.554761f, 192.306518f},
        {0.05f, 3000, 0.0f, 250.0f, 1.0f, -126.946022f, -1.154032f},
    };
    for (const Case& c : cases) {
        tire->surface = 2;
        tire->slipRatio = c.slipRatio;
        tire->slipAngle = tableAngle(c.angleEntry);
        tire->camber = c.camber;
        tire->suspensionForce = c.load;
        tire->frictionScale = c.frictionScale;
        tire->force = Vec3{};
        tire->computeTireForce();
        EXPECT_NEAR(tire->force.z, c.longitudinal, std::fabs(c.longitudinal) * 1e-4f) << c.load;
        EXPECT_NEAR(tire->force.x, c.lateral, std::fabs(c.lateral) * 1e-4f) << c.load;
    }
}

TEST_F(TireFixture, NoGripGivesOnlyTheCamberForceAndNoLoadNoForce) {
    tire->slipRatio = 0.3f;
    tire->slipAngle = 0.2f;
    tire->camber = 0.05f;
    tire->suspensionForce = 400.0f;
    // Surface 9 was never loaded: no friction at all.
    tire->surface = 9;
    tire->computeTireForce();
    EXPECT_EQ(tire->force.x, 0.0f);
    EXPECT_EQ(tire->force.z, 0.0f);
    // A hand brake that takes all the friction leaves the camber force.
    tire->surface = 2;
    tire->frictionScale = 0.0f;
    tire->computeTireForce();
    EXPECT_EQ(tire->force.z, 0.0f);
    EXPECT_NEAR(tire->force.x, -(0.4f * 400.0f - 0.4f * 400.0f * 400.0f / 2400.0f) * 0.05f, 1e-3f);
    // A surface byte beyond the tables has no entry either.
    tire->frictionScale = 1.0f;
    tire->surface = 200;
    tire->force = Vec3{};
    tire->computeTireForce();
    EXPECT_EQ(tire->force.x, 0.0f);
    tire->surface = 2;
    tire->suspensionForce = 0.0f;
    tire->computeTireForce();
    EXPECT_EQ(tire->force.x, 0.0f);
    EXPECT_EQ(tire->force.z, 0.0f);
}

TEST_F(TireFixture, SuspensionSpringAndDampersFollowTheWeightAndRatios) {
    const float mass = 1400.0f / engine::Gravity;
    EXPECT_NEAR(tire->springStiffness, 1.6f * 1400.0f, 0.01f);
    const float critical = 2.0f * std::sqrt(mass * 1.6f * 1400.0f);
    EXPECT_NEAR(tire->bounceDamping, critical * 0.35f, 0.01f);
    EXPECT_NEAR(tire->reboundDamping, critical * 0.25f, 0.01f);
    // The width moves the mount along x, replacing the width before.
    tire->setWheel(1.15f, 0.3f, 2.0f, 2.0f);
    tire->setWheel(1.15f, 0.5f, 0.0f, 2.0f);
    EXPECT_NEAR(tire->mountPoint.x, 3.1f, 1e-6f);
    EXPECT_EQ(tire->inverseInertia, 0.0f);
}

TEST_F(TireFixture, AWheelJustTouchingHasTerrainContactButNoLoad) {
    // The lowest point is exactly on the ground.
    placeBody(0.0f);
    tire->clearContacts();
    tire->findGroundContact();
    EXPECT_EQ(tire->terrainContact, 1);
    tire->step(1.0f / 115.0f);
    EXPECT_EQ(tire->inContact, 0);
    EXPECT_EQ(tire->suspensionForce, 0.0f);
    EXPECT_EQ(tire->force.x, 0.0f);
    EXPECT_EQ(tire->force.z, 0.0f);
    EXPECT_EQ(body.force.y, 0.0f);
}

TEST_F(TireFixture, CompressionNeverPassesItsMaximumAndThePushOutIsBounded) {
    // Buried 3 ft into the ground and falling fast.
    placeBody(-3.0f);
    body.velocity = Vec3{0, -40.0f, 0, 0};
    for (int i = 0; i < 40; ++i) {
        const float before = body.position.y;
        tire->clearContacts();
        tire->findGroundContact();
        tire->updateSuspension(1.0f / 115.0f);
        EXPECT_LE(tire->compression, tire->maxCompression);
        EXPECT_LE(body.position.y - before, tire->maxCompression + 1e-5f);
        EXPECT_GE(tire->suspensionForce, 0.0f);
        // The push-out stopped the fall into the ground.
        EXPECT_GE(body.velocity.y, -1e-3f);
        body.integrate(1.0f / 115.0f);
        body.endSubstep();
    }
}

TEST_F(TireFixture, TheWheelExtendsAtMostItsDecompressionRate) {
    placeBody(-0.5f);
    tire->clearContacts();
    tire->findGroundContact();
    tire->updateSuspension(0.01f);
    ASSERT_NEAR(tire->compression, 0.5f, 1e-5f);
    // Lifted clear at once, the wheel follows at 12 ft/s.
    placeBody(5.0f);
    tire->clearContacts();
    tire->findGroundContact();
    tire->updateSuspension(0.01f);
    EXPECT_NEAR(tire->compression, 0.38f, 1e-5f);
    EXPECT_EQ(tire->suspensionForce, 0.0f);
}

TEST_F(TireFixture, ObjectContactsAgainstTheTerrain) {
    ground.height = -5.0f;
    placeBody(0.1f);
    // A ramp under the wheel, the terrain far below: the object holds and the surface is 0.
    tire->surface = 2;
    tire->clearContacts();
    tire->addObjectContact(Vec3{2.6f, 0.2f, 3.9f, 1}, Vec3{0, 1, 0, 0}, nullptr, nullptr, nullptr);
    tire->findGroundContact();
    EXPECT_EQ(tire->objectContact, 1);
    EXPECT_EQ(tire->terrainContact, 0);
    EXPECT_EQ(tire->surface, 0);
    tire->updateSuspension(0.01f);
    EXPECT_EQ(tire->inContact, 1);
    EXPECT_NEAR(tire->compression, 0.1f, 1e-5f);

    // A wall (more than 45 degrees from the car's up) is no ground for the wheel.
    tire->clearContacts();
    tire->addObjectContact(Vec3{2.6f, 0.2f, 3.9f, 1}, Vec3{0.8f, 0.6f, 0, 0}, nullptr, nullptr, nullptr);
    tire->findGroundContact();
    EXPECT_EQ(tire->objectContact, 0);

    // Terrain well above the object takes over.
    ground.height = 0.5f;
    tire->clearContacts();
    tire->addObjectContact(Vec3{2.6f, 0.2f, 3.9f, 1}, Vec3{0, 1, 0, 0}, nullptr, nullptr, nullptr);
    tire->findGroundContact();
    EXPECT_EQ(tire->terrainContact, 1);
    EXPECT_EQ(tire->objectContact, 0);
    EXPECT_NEAR(tire->contactPoint.y, 0.5f, 1e-6f);
}

// A ground whose normal turns by 30 degrees at every query.
class TurningGround : public engine::TerrainSurface {
public:
    void getHeight(Vec3& p, Vec3* normal, std::int32_t, std::uint8_t* m) override {
        ++queries;
        const float a = 0.5236f * static_cast<float>(queries % 2 ? 1 : -1);
        p.y = 0.0f;
        if (normal) *normal = Vec3{std::sin(a), std::cos(a), 0, 0};
        if (m) *m = 2;
    }
    void sampleSurface(engine::TerrainSurfaceQuery&) override {}
    Vec3 boundsMinimum() const override { return {}; }
    Vec3 boundsMaximum() const override { return {}; }
    int queries = 0;
};

TEST_F(TireFixture, TheContactSearchStopsAfterFiveQueries) {
    TurningGround turning;
    tire->terrain = &turning;
    placeBody(0.5f);
    tire->findGroundContact();
    EXPECT_EQ(turning.queries, 5);
    EXPECT_EQ(tire->iterations, 5);
    // On level ground it settles at the second query, and from then on at the first.
    tire->terrain = &ground;
    tire->findGroundContact();
    EXPECT_EQ(tire->iterations, 2);
    tire->findGroundContact();
    EXPECT_EQ(tire->iterations, 1);
}

TEST_F(TireFixture, BrakedWheelLocksAboveSlip095) {
    tire->inContact = 1;
    tire->suspensionForce = 400.0f;
    tire->omega = 20.0f;
    tire->frameVelocity = Vec3{0, 0, 40.0f, 0};
    brake = 1.0f;
    tire->slipRatio = 0.951f;
    tire->integrateWheel(0.01f);
    EXPECT_EQ(tire->locked, 1);
    EXPECT_EQ(tire->omega, 0.0f);
    EXPECT_NEAR(tire->slipRatio, 0.98f, 1e-6f);
    // Just below, or without the brake, the wheel spins on.
    tire->slipRatio = 0.949f;
    tire->omega = 20.0f;
    tire->integrateWheel(0.01f);
    EXPECT_EQ(tire->locked, 0);
    EXPECT_NE(tire->omega, 0.0f);
    brake = 0.0f;
    tire->slipRatio = 0.96f;
    tire->omega = 20.0f;
    tire->integrateWheel(0.01f);
    EXPECT_EQ(tire->locked, 0);
}

TEST_F(TireFixture, SlipFormulasByContactSpeed) {
    tire->inContact = 1;
    tire->omega = 30.0f;
    // Above 20 ft/s the slip is the plain ratio and the angle of the velocity.
    tire->frameVelocity = Vec3{3.0f, 0, 40.0f, 0};
    tire->integrateWheel(0.0f);
    EXPECT_NEAR(tire->slipRatio, (40.0f - 1.15f * 30.0f) / 40.0f, 1e-6f);
    EXPECT_NEAR(tire->slipAngle, std::atan2(3.0f, 40.0f), 2e-3f);
    // At exactly 20 ft/s the relaxed slips step from where they were.
    tire->slipRatio = 0.0f;
    tire->lateralSlip = 0.0f;
    tire->frameVelocity = Vec3{2.0f, 0, 20.0f, 0};
    tire->integrateWheel(0.01f);
    EXPECT_NEAR(tire->slipRatio, (20.0f - 1.15f * 30.0f) * 0.01f * 5.0f, 1e-5f);
    EXPECT_NEAR(tire->lateralSlip, 0.02f, 1e-6f);
    EXPECT_NEAR(tire->slipAngle, fastAtan(0.02f), 1e-6f);
}

TEST_F(TireFixture, LowSpeedDampingSwitchesOnASideSwapAndOffAbove5) {
    tire->suspensionForce = 400.0f;
    tire->previousFrameVelocity = Vec3{0.5f, 0, 2.0f, 0};
    tire->frameVelocity = Vec3{-0.5f, 0, 2.0f, 0};
    tire->force = Vec3{};
    tire->integrateWheel(0.01f);
    EXPECT_EQ(tire->lowSpeedDamping, 1);
    EXPECT_NEAR(tire->force.x, -std::sqrt(100.0f * 400.0f) * -0.5f * 1.4f, 1e-3f);
    // At exactly 5 ft/s the flag keeps its value; above it clears.
    tire->frameVelocity = Vec3{0.5f, 0, 5.0f, 0};
    tire->integrateWheel(0.01f);
    EXPECT_EQ(tire->lowSpeedDamping, 1);
    tire->frameVelocity = Vec3{0.5f, 0, 5.5f, 0};
    tire->integrateWheel(0.01f);
    EXPECT_EQ(tire->lowSpeedDamping, 0);
}

TEST_F(TireFixture, BrakesWheelFrictionAndABS) {
    tire->surface = 2;
    tire->omega = 10.0f; // spin factor clamp(5, -1, 1) = 1
    tire->applyBrakeTorque(0.01f);
    EXPECT_NEAR(tire->torque, -8.0f, 1e-5f);
    tire->torque = 0.0f;
    brake = 0.5f;
    tire->applyBrakeTorque(0.01f);
    EXPECT_NEAR(tire->torque, -8.0f - 0.5f * 700.0f, 1e-3f);
    // ABS halfway between its slips halves the brake; only with the wheel on the ground.
    tire->setABS(1, 0.2f, 0.4f);
    tire->slipRatio = 0.3f;
    tire->torque = 0.0f;
    tire->applyBrakeTorque(0.01f);
    EXPECT_NEAR(tire->torque, -8.0f - 0.5f * 700.0f, 1e-3f);
    tire->inContact = 1;
    tire->torque = 0.0f;
    tire->applyBrakeTorque(0.01f);
    EXPECT_NEAR(tire->torque, -8.0f - 0.5f * 700.0f * 0.5f, 1e-3f);
    // A slowly turning wheel gets a share of the torque, so the brake cannot reverse it.
    tire->omega = -0.5f;
    tire->torque = 0.0f;
    tire->applyBrakeTorque(0.01f);
    EXPECT_NEAR(tire->torque, 0.25f * (8.0f + 0.5f * 700.0f * 0.5f), 1e-3f);
}

TEST_F(TireFixture, ARollingWheelOnTheGroundPushesTheBodyAndSpinsUp) {
    placeBody(-0.2f);
    body.velocity = Vec3{0, 0, 30.0f, 0};
    tire->omega = 30.0f / 1.15f;
    tire->addDriveTorque(300.0f);
    tire->clearContacts();
    tire->findGroundContact();
    tire->step(0.01f);
    EXPECT_EQ(tire->inContact, 1);
    EXPECT_GT(tire->suspensionForce, 0.0f);
    EXPECT_GT(tire->omega, 30.0f / 1.15f);
    // The drive less the rolling resistance.
    EXPECT_NEAR(tire->lastTorque, 292.0f, 1e-4f);
    EXPECT_EQ(tire->torque, 0.0f);
    // The wheel's upward push and its lever make a pitch torque on the body.
    EXPECT_GT(body.force.y, 0.0f);
    EXPECT_NE(body.torque.x, 0.0f);
    // Steered, the heading turns with the steering.
    steer = 1.0f;
    tire->setMaxSteerAngle(0.5f);
    tire->step(0.01f);
    EXPECT_FLOAT_EQ(tire->steerAngle, 0.5f);
    EXPECT_NEAR(tire->contactFrame.m[2][0], std::sin(0.5f), 2e-3f);
}

TEST_F(TireFixture, FrontOnlyNoTorqueKeepsTheTireForceOffTheBodysTurn) {
    placeBody(-0.2f);
    body.velocity = Vec3{5.0f, 0, 30.0f, 0};
    tire->frontOnlyNoTorque = 1;
    tire->clearContacts();
    tire->findGroundContact();
    tire->updateSuspension(0.01f);
    body.torque = Vec3{};
    tire->updateTireForces(0.01f);
    EXPECT_NE(tire->force.x, 0.0f);
    EXPECT_EQ(body.torque.x, 0.0f);
    EXPECT_EQ(body.torque.y, 0.0f);
}

TEST_F(TireFixture, ResetClearsTheWheel) {
    placeBody(-0.3f);
    tire->omega = 12.0f;
    tire->slipRatio = 0.4f;
    tire->clearContacts();
    tire->findGroundContact();
    tire->step(0.01f);
    tire->terrainNormal = Vec3{0.6f, 0.8f, 0, 0};
    tire->reset();
    EXPECT_EQ(tire->omega, 0.0f);
    EXPECT_EQ(tire->slipRatio, 0.0f);
    EXPECT_EQ(tire->compression, 0.0f);
    EXPECT_EQ(tire->suspensionForce, 0.0f);
    EXPECT_EQ(tire->terrainNormal.y, 1.0f);
    EXPECT_EQ(tire->inContact, 0);
}

TEST(FastAtan, MatchesTheArcTangentClosely) {
    for (float x : {-20.0f, -2.0f, -1.0f, -0.3f, 0.0f, 0.3f, 1.0f, 2.0f, 20.0f})
        EXPECT_NEAR(fastAtan(x), std::atan(x), 5e-3f) << x;
    EXPECT_EQ(fastAtan(-0.5f), -fastAtan(0.5f));
}

TEST(TireOnABody, ASurfaceMovingUnderTheWheelGivesTheRelativeVelocity) {
    engine::buildMathTables();
    engine::PhysicsRigidBodyParticle body, platform;
    body.setMass(40.0f);
    body.velocity = Vec3{0, 0, 10.0f, 0};
    platform.setMass(100.0f);
    platform.velocity = Vec3{0, 0, 4.0f, 0};
    engine::CollisionModel* model = new engine::CollisionModel(true);
    model->particle = &platform;
    auto* tire = new QvCarTireModel();
    tire->attach(nullptr, nullptr, &body, Vec3{0, 1, 0, 1}, nullptr, nullptr, 0);
    tire->suspensionPoint = Vec3{0, 0, 0, 1};
    tire->touchedModel = model;
    tire->computeContactVelocity();
    EXPECT_NEAR(tire->contactVelocity.z, 6.0f, 1e-6f);
    EXPECT_NEAR(tire->localBodyRelativeVelocity.z, 6.0f, 1e-6f);
    tire->release();
    model->release();
}

// The wheel's trigger ray lives as its child for as long as the wheel does.
TEST(TireOnABody, ATriggerRayStaysTheWheelsChildUntilTheWheelGoes) {
    engine::buildMathTables();
    engine::PhysicsRigidBodyParticle body;
    body.setMass(40.0f);
    auto* tire = new QvCarTireModel();
    tire->setWheel(1.0f, 0.5f, 1.0f, 1.0f);
    tire->attach(nullptr, nullptr, &body, Vec3{0, 1, 0, 1}, nullptr, nullptr, 1);
    ASSERT_NE(tire->triggerRay, nullptr);
    EXPECT_EQ(tire->firstChild(), static_cast<engine::GameObject*>(tire->triggerRay));
    EXPECT_EQ(tire->triggerRay->getRefCount(), 1);
    tire->release();
}

} // namespace
} // namespace game
