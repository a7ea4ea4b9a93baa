// The biplane's controls: the input reader, the rate-limited control step with the elevator's
// authority in steep banks and the throttle's ground reverse, and the pitch-rate autopilot.
#include "engine/core/math/trig_tables.h"
#include "engine/race/player.h"
#include "game/vehicles/qv_vehicle_biplane.h"

#include <cmath>

namespace game {

namespace {

// Moves value toward target by at most step.
float approach(float value, float target, float step) {
    if (value < target) return engine::minFloat(value + step, target);
    if (value > target) return engine::maxFloat(value - step, target);
    return value;
}

} // namespace

void QvVehicleBiplane::applyControls(const engine::PlayerInput& input) {
    if (!player || effectivePlayerType != PlayerLocal) return;
    stickLimitsBank = true;
    throttleUpInput = actionValue(input, ActionThrottleUp);
    throttleDownInput = actionValue(input, ActionThrottleDown);
    // Cubed: fine control near the centre.
    const float x = input.axis[0], y = input.axis[1];
    pitchCommand = -(y * y * y);
    rollCommand = -(x * x * x);
    const float left = actionValue(input, ActionYawLeft), right = actionValue(input, ActionYawRight);
    yawCommand = left != 0.0f ? -left : (right != 0.0f ? right : 0.0f);
    applyDigitalStick(input, rollCommand, pitchCommand);
}

float QvVehicleBiplane::stickBankLimit() const {
    return params.maxRollAngle > 0.0f ? engine::minFloat(params.maxRollAngle, MaxStickBank) : MaxStickBank;
}

float QvVehicleBiplane::bankLimitedRoll() const {
    const float limit = stickBankLimit();
    if (!stickLimitsBank || rollCommand == 0.0f) return rollCommand;
    // A positive command rolls to the left, where the bank angle is negative, at a positive
    // roll rate.
    const float side = rollCommand > 0.0f ? 1.0f : -1.0f;
    // The roll left to the limit on the stick's side; banked far over the other way the short
    // way to it goes on through inverted.
    float room = limit + side * bankAngle;
    if (room > engine::Pi) room -= 2.0f * engine::Pi;
    const float allowed =
        engine::clampFloat(room * BankHoldGain - side * bodyRate.z * BankHoldRateGain, -1.0f, 1.0f);
    return side * engine::minFloat(std::fabs(rollCommand), allowed);
}

float QvVehicleBiplane::bankHoldShare() const {
    const float limit = stickBankLimit();
    if (!stickLimitsBank || rollCommand == 0.0f) return 0.0f;
    const float side = rollCommand > 0.0f ? 1.0f : -1.0f;
    return engine::remapClamped(-side * bankAngle, limit - BankHoldBand, 0.0f, limit - BankHoldBand / 3.0f,
                                1.0f);
}

float QvVehicleBiplane::elevatorAuthority() const {
    if (std::fabs(climbSine) >= 0.8f) return 1.0f;
    const float bank = std::fabs(bankAngle);
    if (bank <= engine::HalfPi)
        return engine::remapClamped(bank, params.elevatorRampOffRollAngle, 1.0f, params.elevatorOffRollAngle,
                                    params.minElevator);
    return engine::remapClamped(bank, engine::Pi - params.elevatorOffRollAngle, params.minElevator,
                                engine::Pi - params.elevatorRampOffRollAngle, 1.0f);
}

void QvVehicleBiplane::updateControls(float dt) {
    QvVehicle::updateControls(dt);
    if (!controlsEnabled) {
        throttleUpInput = throttleDownInput = 0.0f;
        pitchCommand = rollCommand = yawCommand = 0.0f;
        elevatorCommand = elevator = aileron = rudder = 0.0f;
        tailWheelSteer = 0.0f;
        throttle = 0.0f;
        brake = 1.0f;
        return;
    }
    const float a = dt * params.aileronControlRateLimit;
    const float e = dt * params.elevatorControlRateLimit;
    const float r = dt * params.rudderControlRateLimit;
    const BiplaneModelValues& m = model();
    elevatorCommand = approach(elevatorCommand, elevatorAuthority() * pitchCommand, e);
    aileron = approach(aileron, m.maxAileron * bankLimitedRoll(), a);
    rudder = approach(rudder, m.maxRudder * yawCommand, r);
    tailWheelSteer = approach(tailWheelSteer, yawCommand, r);

    if (throttleUpInput != 0.0f && throttleDownInput != 0.0f && onGround) {
        // Both held on the ground: reverse thrust, brakes off.
        if (throttle <= 0.0f) throttle = params.reverseThrottle;
        brake = 0.0f;
    } else {
        if (throttle < 0.0f) throttle = 0.0f;
        if (throttleUpInput != 0.0f)
            throttle += dt * params.throttleIncrement;
        else if (throttleDownInput != 0.0f)
            throttle -= dt * params.throttleIncrement;
        brake = throttleDownInput;
    }
    throttle = engine::minFloat(engine::maxFloat(throttle, params.reverseThrottle), 1.0f);
}

void QvVehicleBiplane::pitchAutopilot(float dt) {
    const float maxElevator = model().maxElevator;
    const float direct = maxElevator * elevatorCommand;
    // A roll on the stick flies the elevator directly, but for a turn held at the bank limit:
    // the autopilot's turn term is the pull that keeps it level.
    const float held = std::fabs(rollCommand) >= params.aileronDeadZone ? bankHoldShare() : 1.0f;
    if (held <= 0.0f) {
        elevator = direct;
        return;
    }
    const float maxRoll = params.maxRollAngle;
    const float bank = std::fabs(bankAngle) <= engine::Pi - maxRoll
                           ? engine::clampFloat(bankAngle, -maxRoll, maxRoll)
                           : bankAngle;
    // The pitch rate of a level turn at that bank; standing still it has no finite value and
    // is left out.
    float turn = 0.0f;
    if (std::fabs(climbSine) < 0.707f && std::fabs(forwardSpeed) >= MinTurnTermSpeed)
        turn = -engine::tableTan(bank) * (engine::fastSin(bank) / forwardSpeed * 32.2f);
    // Held in the turn the nose is held level too: the level turn's pitch rate alone lets the
    // nose creep up as the turn slips, and the plane climbs off its speed into a stall.
    const float level =
        std::fabs(rollCommand) >= params.aileronDeadZone ? climbSine * BankHoldClimbGain * held : 0.0f;
    const float error =
        turn * params.pitchRateFeedForwardScale + params.maxPitchRate * elevatorCommand + level - bodyRate.x;
    pitchIntegrator = engine::clampFloat(pitchIntegrator + error * params.pitchRateIntegratorGain * dt,
                                         -maxElevator, maxElevator);
    const float autopilot =
        engine::clampFloat(error * params.pitchRateGain + pitchIntegrator, -maxElevator, maxElevator);
    elevator = held >= 1.0f ? autopilot : direct + (autopilot - direct) * held;
}

} // namespace game
