#include "game/vehicles/qv_car_engine_model.h"

#include "engine/core/math/gradient_noise.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/math/vec3.h"
#include "game/vehicles/qv_car_tire_model.h"

#include <cmath>

namespace game {

using engine::clampFloat;
using engine::maxFloat;
using engine::minFloat;
using engine::remapClamped;

QvCarEngineModel::QvCarEngineModel() : engine::GameObject(true) {}

QvCarEngineModel::~QvCarEngineModel() = default;

void QvCarEngineModel::bindInputs(const float* throttle, const float* clutch, const float* driveCut) {
    throttleInput = throttle;
    clutchInput = clutch;
    driveCutInput = driveCut;
}

void QvCarEngineModel::setDrivenTires(QvCarTireModel* a, QvCarTireModel* b, QvCarTireModel* c,
                                      QvCarTireModel* d) {
    tireA = a;
    tireB = b;
    tireC = c;
    tireD = d;
}

void QvCarEngineModel::setTorqueCurve(int count, const float* hp, const float* rpmPoints,
                                      float engineBraking) {
    rpmTable_.clear();
    torqueTable_.clear();
    engineBrakingCoefficient = engineBraking * 1e-6f;
    maxRPM = 0.0f;
    cursor_ = engine::KeyCursor{};
    if (count <= 0 || !hp || !rpmPoints) return;
    rpmTable_.assign(rpmPoints, rpmPoints + count);
    torqueTable_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float r = rpmTable_[static_cast<std::size_t>(i)];
        // Engine braking is taken off again as the engine runs, so full throttle gives the curve.
        torqueTable_[static_cast<std::size_t>(i)] =
            r > 0.0f ? hp[i] * HorsepowerTorque / r + engineBrakingCoefficient * r * r : 0.0f;
    }
    maxRPM = rpmTable_.back();
    cursor_.init(count, rpmTable_.data());
}

void QvCarEngineModel::setGears(int count, const float* ratios, float finalRatioIn) {
    gearRatios_.clear();
    if (count > 0 && ratios) gearRatios_.assign(ratios, ratios + count);
    finalRatio = finalRatioIn;
    setGear(1);
}

void QvCarEngineModel::setInertia(float inertiaIn) {
    inertia = inertiaIn;
    if (inertiaIn > 0.0f) inverseInertia = 1.0f / inertiaIn;
}

void QvCarEngineModel::setTorqueConverter(float maxKIn, float pumpTorqueScale, float maxPumpTorqueIn) {
    maxK = maxKIn;
    pumpCoefficient = pumpTorqueScale * 0.001f;
    maxPumpTorque = maxPumpTorqueIn;
}

void QvCarEngineModel::setShiftSchedule(float lowLoadRPMIn, float lowLoadUpShiftRPMIn,
                                        float lowLoadDownShiftRPMIn, float highLoadRPMIn,
                                        float highLoadUpShiftRPMIn, float highLoadDownShiftRPMIn,
                                        float shiftTimeIn, float shiftUpDurationIn, float shiftUpThrottleIn,
                                        float shiftDownDurationIn, float shiftDownThrottleIn) {
    lowLoadRPM = lowLoadRPMIn;
    lowLoadUpShiftRPM = lowLoadUpShiftRPMIn;
    lowLoadDownShiftRPM = lowLoadDownShiftRPMIn;
    highLoadRPM = highLoadRPMIn;
    highLoadUpShiftRPM = highLoadUpShiftRPMIn;
    highLoadDownShiftRPM = highLoadDownShiftRPMIn;
    shiftTime = shiftTimeIn;
    shiftUpDuration = shiftUpDurationIn;
    shiftUpThrottle = shiftUpThrottleIn;
    shiftDownDuration = shiftDownDurationIn;
    shiftDownThrottle = shiftDownThrottleIn;
}

void QvCarEngineModel::setTractionControl(int enabled, float minSlip, float maxSlip) {
    tractionControl = enabled;
    minTractionSlip = minSlip;
    maxTractionSlip = maxSlip;
}

void QvCarEngineModel::setBoost(float volume, float burnRate, float hpBoost) {
    boostVolume = volume;
    boostBurnRate = burnRate;
    boostHP = hpBoost;
}

void QvCarEngineModel::setShiftListener(ShiftListener listener, void* context) {
    shiftListener_ = listener;
    shiftContext_ = context;
}

void QvCarEngineModel::notifyShift(int direction) {
    if (shiftListener_) shiftListener_(shiftContext_, direction);
}

void QvCarEngineModel::setWheelLimits() {
    if (!tireA || !tireB) return;
    const float limit = inverseRatio * maxRPM * RPMToRadians;
    tireA->maxOmega = tireB->maxOmega = limit;
    if (tireC && tireD) tireC->maxOmega = tireD->maxOmega = limit;
}

void QvCarEngineModel::setGear(int n) {
    if (n <= 0 || n > gearCount() || reverse) return;
    gear = n;
    ratio = gearRatios_[static_cast<std::size_t>(n - 1)] * finalRatio;
    inverseRatio = 1.0f / ratio;
    setWheelLimits();
}

void QvCarEngineModel::setReverse(int on) {
    if (!on) {
        reverse = 0;
        setGear(1);
        return;
    }
    reverse = 1;
    gear = 1;
    if (gearCount() > 0) {
        ratio = -(gearRatios_[0] * finalRatio);
        inverseRatio = 1.0f / ratio;
    }
}

void QvCarEngineModel::shiftUp() {
    // Out of reverse even with a single forward gear.
    if (reverse) {
        shiftDirection = 1;
        shiftTimer = shiftUpDuration;
        notifyShift(1);
        reverse = 0;
        setGear(1);
        return;
    }
    const int next = gear + 1;
    if (next > gearCount()) return;
    shiftDirection = 1;
    shiftTimer = shiftUpDuration;
    notifyShift(1);
    setGear(next);
}

void QvCarEngineModel::shiftDown() {
    const int next = gear - 1;
    if (next < 0) return;
    shiftDirection = -1;
    shiftTimer = shiftDownDuration;
    notifyShift(-1);
    if (next == 0)
        setReverse(1);
    else
        setGear(next);
}

void QvCarEngineModel::resetState() {
    rpm = 0.0f;
    drivetrainRPM = 0.0f;
    // The ratio follows the gear, so first gear is engaged, not only named.
    if (reverse)
        gear = 1;
    else
        setGear(1);
}

void QvCarEngineModel::driveTirePair(QvCarTireModel* first, QvCarTireModel* second, float perWheel,
                                     float* out) {
    float factorFirst = 1.0f, factorSecond = 1.0f;
    if (tractionControl && first->inContact && second->inContact) {
        factorFirst = remapClamped(std::fabs(first->slipRatio), minTractionSlip, 1.0f, maxTractionSlip, 0.0f);
        factorSecond =
            remapClamped(std::fabs(second->slipRatio), minTractionSlip, 1.0f, maxTractionSlip, 0.0f);
    }
    out[0] = factorFirst * driveTorque * perWheel;
    out[1] = factorSecond * driveTorque * perWheel;
    first->addDriveTorque(out[0]);
    second->addDriveTorque(out[1]);
}

void QvCarEngineModel::step(float dt) {
    float throttle = 0.0f, clutch = 0.0f;
    if (shiftTimer > 0.0f) {
        throttle = shiftDirection > 0 ? shiftUpThrottle : shiftDownThrottle;
        clutch = 1.0f;
        shiftTimer -= dt;
    } else {
        if (throttleInput) throttle = *throttleInput;
        if (clutchInput) clutch = *clutchInput;
    }

    float curve = 0.0f;
    if (pointCount() > 0) {
        cursor_.seek(rpm);
        curve = cursor_.interpolate(torqueTable_.data());
    }
    if (boostEnabled && rpm > 0.0f && boostVolume > 0.0f) {
        curve += boostHP / rpm * HorsepowerTorque;
        boostVolume = maxFloat(0.0f, boostVolume - dt * boostBurnRate);
    }
    brakingTorque = engineBrakingCoefficient * rpm * rpm;
    netTorque = curve * minFloat(throttle + idleThrottle, 1.0f) - brakingTorque;

    const bool four = tireC && tireD;
    float wheelSum = 0.0f, share = 0.0f;
    if (clutch > 0.0f) {
        drivetrainRPM = rpm;
        slipRPM = 0.0f;
    } else {
        if (tireA) wheelSum += tireA->omega;
        if (tireB) wheelSum += tireB->omega;
        if (four) wheelSum += tireC->omega + tireD->omega;
        share = four ? 0.25f : 0.5f;
        drivetrainRPM = wheelSum * share * ratio * RadiansToRPM;
        // Wheels turning against the gear count as a stopped drivetrain.
        slipRPM = drivetrainRPM >= 0.0f ? rpm - drivetrainRPM : rpm;
    }

    pumpTorque = clampFloat(pumpCoefficient * slipRPM * std::fabs(slipRPM), -maxPumpTorque, maxPumpTorque);
    torqueRatio = rpm > drivetrainRPM && drivetrainRPM > 0.0f && rpm > 0.0f
                      ? maxK + (drivetrainRPM / rpm) * (1.0f - maxK)
                      : maxK;
    driveTorque = pumpTorque * torqueRatio * (ratio > 0.0f && wheelSum > 0.0f ? launchScale : 1.0f);

    const float d = 1.0f + dt * pumpCoefficient * std::fabs(slipRPM) * inverseInertia;
    const float s = d > 0.0f ? 1.0f / d : 1.0f;
    rpm += dt * s * (netTorque - pumpTorque) * inverseInertia * RadiansToRPM;
    rpm = maxFloat(rpm, minRPM);
    rpm = minFloat(rpm, maxRPM);

    const float perWheel =
        driveCutInput && *driveCutInput > 0.0f ? 0.0f : (1.0f - transmissionLoss) * ratio * share;
    tireTorque[0] = tireTorque[1] = tireTorque[2] = tireTorque[3] = 0.0f;
    if (tireA && tireB) driveTirePair(tireA, tireB, perWheel, tireTorque);
    if (four) driveTirePair(tireC, tireD, perWheel, tireTorque + 2);

    float x = remapClamped(rpm, minRPM, 0.1f, maxRPM, 1.0f);
    if (x > 0.95f)
        x += engine::coarseSin(soundTime * 35.0f) * 0.0125f; // the limiter
    else if (x < 0.2f)
        x += engine::gradientNoise1D(soundTime * 0.25f) * 0.11f; // a rough idle
    if (tireA && tireB && tireA->maxCompression > 0.0f) {
        const float load = (tireA->compression + tireB->compression) / tireA->maxCompression * 0.5f;
        if (load >= 0.1f) x -= (load - 0.1f) * 0.1f;
    }
    soundTime += dt;
    soundRPM = remapClamped(x, 0.0f, minRPM, 1.0f, maxRPM);
}

void QvCarEngineModel::autoShift(float dt) {
    if (!((tireA && tireA->inContact) || (tireB && tireB->inContact))) return;
    if (reverse) return;
    if (shiftDelay > 0.0f) {
        shiftDelay -= dt;
        return;
    }
    if (clutchInput && *clutchInput > 0.0f) return;
    const float down =
        remapClamped(slipRPM, lowLoadRPM, lowLoadDownShiftRPM, highLoadRPM, highLoadDownShiftRPM);
    const float up = remapClamped(slipRPM, lowLoadRPM, lowLoadUpShiftRPM, highLoadRPM, highLoadUpShiftRPM);
    if (rpm > up) {
        shiftUp();
        shiftDelay = shiftTime;
    } else if (rpm < down && gear > 1) {
        shiftDown();
        shiftDelay = shiftTime;
    }
}

} // namespace game
