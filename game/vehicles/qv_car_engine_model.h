// The power train of a four-wheel vehicle: an engine with a horsepower curve and engine
// braking, a torque converter, an automatic gearbox with timed shifts and a reverse gear,
// traction control and the split of the drive over two or four wheels, and the engine
// speed the engine sound plays. Revolutions per minute, pound-feet, radians per second.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/key_cursor.h"

#include <vector>

namespace game {

class QvCarTireModel;

class QvCarEngineModel : public engine::GameObject {
public:
    // Horsepower at an engine speed into pound-feet: torque = HP x 5252 / RPM.
    static constexpr float HorsepowerTorque = 5252.0f;
    static constexpr float RadiansToRPM = 9.549296f;
    static constexpr float RPMToRadians = 0.1047198f;

    // Told of each shift, +1 up, -1 down: the engine sound's binding point.
    using ShiftListener = void (*)(void* context, int direction);

    QvCarEngineModel();
    ~QvCarEngineModel() override;

    // The car's throttle, clutch and drive cut (any positive value cuts the drive).
    virtual void bindInputs(const float* throttle, const float* clutch, const float* driveCut);

    // c and d may be null: two driven wheels.
    void setDrivenTires(QvCarTireModel* a, QvCarTireModel* b, QvCarTireModel* c, QvCarTireModel* d);
    // rpm ascending; engineBraking as the file gives it (x 1e-6 per RPM squared).
    void setTorqueCurve(int count, const float* hp, const float* rpm, float engineBraking);
    void setGears(int count, const float* ratios, float finalRatio);
    void setInertia(float inertia);
    // The share lost, 0 to 1.
    void setTransmissionLoss(float loss) { transmissionLoss = loss; }
    // pumpTorqueScale as the file gives it (x 0.001 per slip RPM squared).
    void setTorqueConverter(float maxKIn, float pumpTorqueScale, float maxPumpTorqueIn);
    void setShiftSchedule(float lowLoadRPMIn, float lowLoadUpShiftRPMIn, float lowLoadDownShiftRPMIn,
                          float highLoadRPMIn, float highLoadUpShiftRPMIn, float highLoadDownShiftRPMIn,
                          float shiftTimeIn, float shiftUpDurationIn, float shiftUpThrottleIn,
                          float shiftDownDurationIn, float shiftDownThrottleIn);
    void setTractionControl(int enabled, float minSlip, float maxSlip);
    void setBoost(float volume, float burnRate, float hpBoost);
    void setMinRPM(float rpm) { minRPM = rpm; }
    void setIdleThrottle(float throttle) { idleThrottle = throttle; }
    void setShiftListener(ShiftListener listener, void* context);

    void setGear(int n);
    void setReverse(int on);
    void shiftUp();
    void shiftDown();
    void resetState();

    // Once per physics step: the force step, then the automatic gearbox after the step.
    void step(float dt);
    void autoShift(float dt);

    int pointCount() const { return static_cast<int>(rpmTable_.size()); }
    const std::vector<float>& rpmTable() const { return rpmTable_; }
    const std::vector<float>& torqueTable() const { return torqueTable_; }
    const std::vector<float>& gearRatios() const { return gearRatios_; }
    int gearCount() const { return static_cast<int>(gearRatios_.size()); }

    // Bindings.
    QvCarTireModel* tireA = nullptr;
    QvCarTireModel* tireB = nullptr;
    QvCarTireModel* tireC = nullptr;
    QvCarTireModel* tireD = nullptr;
    const float* throttleInput = nullptr;
    const float* clutchInput = nullptr;
    const float* driveCutInput = nullptr;

    // Parameters.
    float maxRPM = 0.0f;
    float engineBrakingCoefficient = 0.0f;
    float idleThrottle = 0.0f;
    float minRPM = 0.0f;
    float inertia = 0.0f;
    float inverseInertia = 0.0f;
    float finalRatio = 0.0f;
    float transmissionLoss = 0.0f;
    float maxK = 0.0f;
    float pumpCoefficient = 0.0f;
    float maxPumpTorque = 0.0f;
    float lowLoadRPM = 0.0f, highLoadRPM = 0.0f;
    float lowLoadUpShiftRPM = 0.0f, highLoadUpShiftRPM = 0.0f;
    float lowLoadDownShiftRPM = 0.0f, highLoadDownShiftRPM = 0.0f;
    float shiftTime = 0.0f;
    float shiftUpDuration = 0.0f, shiftUpThrottle = 0.0f;
    float shiftDownDuration = 0.0f, shiftDownThrottle = 0.0f;
    int tractionControl = 0;
    float minTractionSlip = 0.0f, maxTractionSlip = 0.0f;
    // Loaded but switched on by nothing yet.
    int boostEnabled = 0;
    float boostVolume = 0.0f, boostBurnRate = 0.0f, boostHP = 0.0f;

    // State.
    int gear = 1;
    int reverse = 0;
    float ratio = 1.0f;
    float inverseRatio = 1.0f;
    float shiftDelay = 0.0f;
    float shiftTimer = 0.0f;
    int shiftDirection = 0;
    float rpm = 0.0f;
    float drivetrainRPM = 0.0f;
    float slipRPM = 0.0f;
    float netTorque = 0.0f;
    float brakingTorque = 0.0f;
    float pumpTorque = 0.0f;
    float torqueRatio = 0.0f;
    float driveTorque = 0.0f;
    float tireTorque[4] = {};
    float launchScale = 1.0f;
    float soundRPM = 0.0f;
    float soundTime = 0.0f;

private:
    void notifyShift(int direction);
    void setWheelLimits();
    void driveTirePair(QvCarTireModel* first, QvCarTireModel* second, float perWheel, float* out);

    std::vector<float> rpmTable_;
    std::vector<float> torqueTable_;
    std::vector<float> gearRatios_;
    engine::KeyCursor cursor_;
    ShiftListener shiftListener_ = nullptr;
    void* shiftContext_ = nullptr;
};

} // namespace game
