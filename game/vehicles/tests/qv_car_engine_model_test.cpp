#include "game/vehicles/qv_car_engine_model.h"

#include "engine/core/math/trig_tables.h"
#include "game/vehicles/qv_car_tire_model.h"

#include <cmath>
#include <gtest/gtest.h>

namespace game {
namespace {

constexpr float HP[] = {15, 55, 85, 115, 140, 155, 150, 135};
constexpr float RPM[] = {1000, 2000, 3000, 4000, 5000, 6000, 6500, 7000};
constexpr float Gears[] = {3.2f, 2.1f, 1.5f};

class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::buildMathTables();
        for (QvCarTireModel*& t : tires)
            t = new QvCarTireModel();
        model = new QvCarEngineModel();
        model->bindInputs(&throttle, &clutch, &driveCut);
        model->setDrivenTires(tires[0], tires[1], nullptr, nullptr);
        model->setTorqueCurve(8, HP, RPM, 0.0f);
        model->setGears(3, Gears, 4.0f);
        model->setInertia(0.25f);
        model->setTransmissionLoss(0.1f);
        model->setTorqueConverter(1.9f, 0.0144f, 220.0f);
        model->setShiftSchedule(300, 4800, 2000, 1500, 6600, 3400, 0.6f, 0.15f, 0.2f, 0.12f, 0.5f);
        model->setMinRPM(1000.0f);
    }
    void TearDown() override {
        model->release();
        for (QvCarTireModel* t : tires)
            t->release();
    }

    QvCarTireModel* tires[4] = {};
    QvCarEngineModel* model = nullptr;
    float throttle = 0.0f;
    float clutch = 0.0f;
    float driveCut = 0.0f;
};

TEST_F(EngineFixture, TheTorqueTableGivesBackTheCurveAtFullThrottle) {
    model->setTorqueCurve(8, HP, RPM, 0.5f);
    EXPECT_EQ(model->maxRPM, 7000.0f);
    EXPECT_NEAR(model->engineBrakingCoefficient, 0.5e-6f, 1e-12f);
    clutch = 1.0f;
    throttle = 1.0f;
    model->rpm = 4000.0f;
    model->step(0.0f);
    EXPECT_NEAR(model->netTorque, 115.0f * 5252.0f / 4000.0f, 1e-3f);
    // Between points the torque is interpolated.
    model->rpm = 4500.0f;
    model->step(0.0f);
    const float between = 0.5f * (115.0f * 5252.0f / 4000.0f + 0.5e-6f * 16e6f) +
                          0.5f * (140.0f * 5252.0f / 5000.0f + 0.5e-6f * 25e6f) - 0.5e-6f * 4500.0f * 4500.0f;
    EXPECT_NEAR(model->netTorque, between, 1e-2f);
    // A point at no speed gives no torque.
    const float hp[] = {10, 50};
    const float rpm[] = {0, 3000};
    model->setTorqueCurve(2, hp, rpm, 0.0f);
    EXPECT_EQ(model->torqueTable()[0], 0.0f);
}

TEST_F(EngineFixture, IdleThrottleGivesItsShareOfTheCurveTorque) {
    model->setIdleThrottle(0.1f);
    clutch = 1.0f;
    model->rpm = 4000.0f;
    model->step(0.0f);
    EXPECT_NEAR(model->netTorque, 0.1f * 115.0f * 5252.0f / 4000.0f, 1e-4f);
    // With engine braking: a tenth of the table torque, less the braking.
    model->setTorqueCurve(8, HP, RPM, 0.5f);
    model->step(0.0f);
    const float table = 115.0f * 5252.0f / 4000.0f + 0.5e-6f * 16e6f;
    EXPECT_NEAR(model->netTorque, 0.1f * table - 0.5e-6f * 16e6f, 1e-3f);
    // Throttle and idle together never pass full throttle.
    throttle = 0.95f;
    model->step(0.0f);
    EXPECT_NEAR(model->netTorque, table - 0.5e-6f * 16e6f, 1e-3f);
}

TEST_F(EngineFixture, WithTheClutchPressedTheEngineFreeRevsToItsMaximum) {
    throttle = 1.0f;
    clutch = 1.0f;
    tires[0]->omega = tires[1]->omega = 0.0f;
    float last = 0.0f;
    for (int i = 0; i < 400; ++i) {
        model->step(1.0f / 115.0f);
        EXPECT_GE(model->rpm, last);
        EXPECT_EQ(model->pumpTorque, 0.0f);
        EXPECT_EQ(tires[0]->torque, 0.0f);
        EXPECT_EQ(tires[1]->torque, 0.0f);
        last = model->rpm;
    }
    EXPECT_EQ(model->rpm, 7000.0f);
    EXPECT_EQ(model->slipRPM, 0.0f);
    EXPECT_EQ(model->drivetrainRPM, model->rpm);
}

TEST_F(EngineFixture, RPMStaysBetweenMinRPMAndTheLastPoint) {
    // Off throttle against stopped wheels: the converter pulls the engine down to MinRPM.
    model->rpm = 5000.0f;
    for (int i = 0; i < 500; ++i) {
        model->step(1.0f / 115.0f);
        EXPECT_GE(model->rpm, 1000.0f);
        EXPECT_LE(model->rpm, 7000.0f);
    }
    EXPECT_EQ(model->rpm, 1000.0f);
}

TEST_F(EngineFixture, TheConverterDrivesTheWheelsThroughTheGear) {
    throttle = 1.0f;
    model->rpm = 3000.0f;
    tires[0]->omega = tires[1]->omega = 10.0f;
    model->step(1.0f / 115.0f);
    const float drivetrain = 20.0f * 0.5f * (3.2f * 4.0f) * 9.549296f;
    EXPECT_NEAR(model->drivetrainRPM, drivetrain, 0.05f);
    const float slip = 3000.0f - drivetrain;
    EXPECT_NEAR(model->slipRPM, slip, 0.05f);
    EXPECT_NEAR(model->pumpTorque, 0.0144e-3f * slip * slip, 0.01f);
    const float k = 1.9f + drivetrain / 3000.0f * (1.0f - 1.9f);
    EXPECT_NEAR(model->torqueRatio, k, 1e-4f);
    EXPECT_NEAR(tires[0]->torque, model->pumpTorque * k * 0.9f * 12.8f * 0.5f, 0.05f);
    EXPECT_EQ(tires[0]->torque, tires[1]->torque);
    // Any rear braking cuts the drive.
    driveCut = 1.0f;
    tires[0]->torque = 0.0f;
    model->step(1.0f / 115.0f);
    EXPECT_EQ(tires[0]->torque, 0.0f);
}

TEST_F(EngineFixture, WheelsTurningAgainstTheGearCountAsStopped) {
    model->rpm = 2500.0f;
    tires[0]->omega = tires[1]->omega = -15.0f;
    model->step(0.0f);
    EXPECT_LT(model->drivetrainRPM, 0.0f);
    EXPECT_EQ(model->slipRPM, 2500.0f);
    EXPECT_EQ(model->torqueRatio, 1.9f);
}

TEST_F(EngineFixture, DownshiftingFromFirstEntersReverseAndUpshiftingLeavesIt) {
    ASSERT_EQ(model->gear, 1);
    model->shiftDown();
    EXPECT_EQ(model->reverse, 1);
    EXPECT_EQ(model->gear, 1);
    EXPECT_FLOAT_EQ(model->ratio, -3.2f * 4.0f);
    // setGear does nothing in reverse.
    model->setGear(3);
    EXPECT_EQ(model->gear, 1);
    model->shiftUp();
    EXPECT_EQ(model->reverse, 0);
    EXPECT_EQ(model->gear, 1);
    EXPECT_FLOAT_EQ(model->ratio, 3.2f * 4.0f);
    model->setReverse(1);
    model->setReverse(0);
    EXPECT_EQ(model->reverse, 0);
    EXPECT_FLOAT_EQ(model->ratio, 3.2f * 4.0f);
    // Top gear: no further up.
    model->setGear(3);
    model->shiftUp();
    EXPECT_EQ(model->gear, 3);
}

TEST_F(EngineFixture, TheAutomaticGearboxShiftsByLoadAndNeverEntersReverse) {
    tires[0]->inContact = 1;
    // Little converter slip: the low-load points.
    model->rpm = 4900.0f;
    model->slipRPM = 100.0f;
    model->autoShift(0.01f);
    EXPECT_EQ(model->gear, 2);
    EXPECT_FLOAT_EQ(model->shiftDelay, 0.6f);
    // Within the delay nothing happens.
    model->rpm = 6000.0f;
    model->autoShift(0.01f);
    EXPECT_EQ(model->gear, 2);
    // At high load the upshift waits for 6600.
    model->shiftDelay = 0.0f;
    model->slipRPM = 2000.0f;
    model->autoShift(0.01f);
    EXPECT_EQ(model->gear, 2);
    // Slow: down to first, and no further.
    model->rpm = 1200.0f;
    model->slipRPM = 100.0f;
    for (int i = 0; i < 5; ++i) {
        model->shiftDelay = 0.0f;
        model->autoShift(0.01f);
    }
    EXPECT_EQ(model->gear, 1);
    EXPECT_EQ(model->reverse, 0);
    // In the air, with the clutch in, or in reverse it leaves the gear alone.
    model->rpm = 7000.0f;
    clutch = 1.0f;
    model->autoShift(0.01f);
    EXPECT_EQ(model->gear, 1);
    clutch = 0.0f;
    tires[0]->inContact = 0;
    model->autoShift(0.01f);
    EXPECT_EQ(model->gear, 1);
}

TEST_F(EngineFixture, DuringAShiftTheShiftThrottleRunsWithTheClutchOpen) {
    throttle = 1.0f;
    model->rpm = 5000.0f;
    tires[0]->omega = tires[1]->omega = 10.0f;
    model->shiftUp();
    model->step(1.0f / 115.0f);
    EXPECT_NEAR(model->netTorque, 0.2f * 140.0f * 5252.0f / 5000.0f, 0.01f);
    EXPECT_EQ(model->pumpTorque, 0.0f);
    EXPECT_EQ(tires[0]->torque, 0.0f);
    // After ShiftUpDuration the driver's throttle is back.
    for (int i = 0; i < 20; ++i)
        model->step(1.0f / 115.0f);
    EXPECT_GT(model->pumpTorque, 0.0f);
}

TEST_F(EngineFixture, GearsLimitTheDrivenWheelsSpeed) {
    model->setGear(2);
    const float limit = 1.0f / (2.1f * 4.0f) * 7000.0f * 0.1047198f;
    EXPECT_NEAR(tires[0]->maxOmega, limit, 1e-3f);
    EXPECT_NEAR(tires[1]->maxOmega, limit, 1e-3f);
    EXPECT_EQ(tires[2]->maxOmega, QvCarTireModel::DefaultMaxOmega);
    model->setDrivenTires(tires[0], tires[1], tires[2], tires[3]);
    model->setGear(3);
    EXPECT_NEAR(tires[3]->maxOmega, 1.0f / (1.5f * 4.0f) * 7000.0f * 0.1047198f, 1e-3f);
}

TEST_F(EngineFixture, FourDrivenWheelsShareTheDrive) {
    model->setDrivenTires(tires[0], tires[1], tires[2], tires[3]);
    throttle = 1.0f;
    model->rpm = 3000.0f;
    for (QvCarTireModel* t : tires)
        t->omega = 5.0f;
    model->step(1.0f / 115.0f);
    EXPECT_NEAR(model->drivetrainRPM, 20.0f * 0.25f * 12.8f * 9.549296f, 0.05f);
    for (QvCarTireModel* t : tires)
        EXPECT_NEAR(t->torque, model->driveTorque * 0.9f * 12.8f * 0.25f, 0.05f);
}

TEST_F(EngineFixture, TractionControlTakesTheDriveFromASlippingWheel) {
    model->setTractionControl(1, 0.2f, 0.5f);
    throttle = 1.0f;
    model->rpm = 3000.0f;
    tires[0]->inContact = tires[1]->inContact = 1;
    tires[0]->slipRatio = -0.35f;
    tires[1]->slipRatio = 0.1f;
    model->step(1.0f / 115.0f);
    const float full = model->driveTorque * 0.9f * 12.8f * 0.5f;
    EXPECT_NEAR(tires[0]->torque, 0.5f * full, 0.05f);
    EXPECT_NEAR(tires[1]->torque, full, 0.05f);
    // A wheel in the air switches it off for the pair.
    tires[0]->torque = tires[1]->torque = 0.0f;
    tires[1]->inContact = 0;
    model->step(1.0f / 115.0f);
    EXPECT_NEAR(tires[0]->torque, model->driveTorque * 0.9f * 12.8f * 0.5f, 0.05f);
}

TEST_F(EngineFixture, TheLaunchScaleActsOnlyForwardWithTheWheelsTurning) {
    model->launchScale = 1.5f;
    throttle = 1.0f;
    model->rpm = 3000.0f;
    tires[0]->omega = tires[1]->omega = 1.0f;
    model->step(0.0f);
    EXPECT_NEAR(model->driveTorque, model->pumpTorque * model->torqueRatio * 1.5f, 1e-3f);
    tires[0]->omega = tires[1]->omega = 0.0f;
    model->step(0.0f);
    EXPECT_NEAR(model->driveTorque, model->pumpTorque * model->torqueRatio, 1e-3f);
}

TEST_F(EngineFixture, TheSoundRPMStartsAtATenthAboveMinRPM) {
    model->rpm = 1000.0f;
    clutch = 1.0f;
    model->step(0.0f);
    EXPECT_NEAR(model->soundRPM, 1000.0f + 0.1f * 6000.0f, 1e-2f);
    // At the limiter the sound wobbles by at most 1.25 percent of the range.
    for (int i = 0; i < 50; ++i) {
        model->rpm = 7000.0f;
        model->step(0.013f);
        EXPECT_GE(model->soundRPM, 7000.0f - 0.0125f * 6000.0f - 1e-2f);
        EXPECT_LE(model->soundRPM, 7000.0f);
    }
    // A loaded suspension lowers the note.
    model->soundTime = 0.0f;
    model->rpm = 4000.0f;
    tires[0]->maxCompression = 1.0f;
    tires[0]->compression = tires[1]->compression = 0.6f;
    model->step(0.0f);
    const float x = 0.1f + 0.9f * 3000.0f / 6000.0f - (0.6f - 0.1f) * 0.1f;
    EXPECT_NEAR(model->soundRPM, 1000.0f + x * 6000.0f, 0.05f);
}

TEST_F(EngineFixture, ResetEngagesFirstGearWithTheEngineStopped) {
    model->setGear(3);
    model->rpm = 5000.0f;
    model->drivetrainRPM = 4000.0f;
    model->resetState();
    EXPECT_EQ(model->rpm, 0.0f);
    EXPECT_EQ(model->drivetrainRPM, 0.0f);
    EXPECT_EQ(model->gear, 1);
    EXPECT_FLOAT_EQ(model->ratio, 3.2f * 4.0f);
}

TEST_F(EngineFixture, ShiftsAreToldToTheListener) {
    int last = 0, count = 0;
    struct Seen {
        int* last;
        int* count;
    } seen{&last, &count};
    model->setShiftListener(
        [](void* context, int direction) {
            auto* s = static_cast<Seen*>(context);
            *s->last = direction;
            ++*s->count;
        },
        &seen);
    model->shiftUp();
    EXPECT_EQ(last, 1);
    model->shiftDown();
    EXPECT_EQ(last, -1);
    EXPECT_EQ(count, 2);
}

} // namespace
} // namespace game
