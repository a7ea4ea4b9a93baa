#include "engine/race/game/qv_vehicle_ai_class.h"

#include "engine/core/frame_parts.h"
#include "engine/core/math/trig_tables.h"
#include "engine/race/game/ai_activity_interface.h"
#include "engine/race/game/qv_vehicle_ai_interface.h"
#include "engine/race/race_status_class.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_type.h"

#include <cmath>

namespace engine {
QvVehicleAIClass::QvVehicleAIClass(bool active) : VehicleAIClass(active) {
    nearCollisionRange = 12.0f;
    lateralMargin = 5.0f;
}

QvVehicleAIInterface* QvVehicleAIClass::gameInterface() const {
    return dynamic_cast<QvVehicleAIInterface*>(aiInterface);
}

int QvVehicleAIClass::tick(float dt) {
    const FramePart part("drivers");
    // Pressing on without moving: the vehicle is told, and then put back on the path.
    const bool running = raceStatus != nullptr && (raceStatus->flags & RaceStatusClass::FlagRunning) != 0;
    if (aiInterface != nullptr && throttle > 0.0f && speed < StuckSpeed && running) {
        stuckTimer += dt;
        if (stuckTimer >= StuckBlockTime)
            aiInterface->onBlocked(AIBlockObject, desiredDirection, targetSpeed, axisZ, speed);
        if (stuckTimer >= StuckResetTime) {
            aiInterface->resetOntoPath();
            stuckTimer = 0.0f;
        }
    } else {
        stuckTimer = 0.0f;
    }
    return VehicleAIClass::tick(dt);
}

int QvVehicleAIClass::limitSpeed(float* speedInOut) {
    if (speedInOut == nullptr || pathPosition.node == nullptr ||
        (pathPosition.node->flags & TrackNode::FlagDisableAlod) != 0)
        return 0;
    return VehicleAIClass::limitSpeed(speedInOut);
}

void QvVehicleAIClass::resetOnPath() {
    if (activity == nullptr) trackPath = nullptr;
    pathPosition.clear();
    VehicleAIClass::resetOnPath();
}

void QvVehicleAIClass::setActivity(AIActivityInterface* activityIn) {
    activity = activityIn;
    if (activity != nullptr) {
        const std::int32_t type = activity->getActivityType();
        switch (activity->getActivityKind(type)) {
        case AIActivityRace:
            drivingMode = (type == 4 || type == 5 || type == 10) ? AIModeWaypoint : AIModeRace;
            flags |= AIFlagStuntsAnywhere;
            modeFlags &= ~3u;
            minLookAhead = raceMinLookAhead;
            maxLookAhead = raceMaxLookAhead;
            roamRadius = 0.0f;
            maxDriftSize = raceMaxDriftSize;
            stuntProbability = raceStuntProbability;
            minStuntInterval = raceStuntInterval;
            break;
        case AIActivityScore:
            drivingMode = AIModeRoam;
            stuntProbability = scoreStuntProbability;
            minStuntInterval = scoreStuntInterval;
            modeFlags |= 3u;
            flags |= AIFlagStuntsAnywhere;
            roamRadius = 50.0f;
            roamHome = Vec3{0, 0, 0, 1};
            maxDriftSize = scoreMaxDriftSize;
            minLookAhead = scoreMinLookAhead;
            maxLookAhead = scoreMaxLookAhead;
            break;
        default:
            break;
        }
    }
    resetOnPath();
}

float QvVehicleAIClass::flyingHeight(float cruiseAltitude) const {
    const TrackNode* node = pathPosition.node;
    if (node == nullptr) return cruiseAltitude;
    // A node's height when it gives one above a foot.
    auto heightOf = [cruiseAltitude](const TrackNode& n) {
        const float h = static_cast<float>(n.valueF);
        return h > 1.0f ? h : cruiseAltitude;
    };
    const float here = heightOf(*node);
    if (node->next == nullptr) return here;
    const float f = pathPosition.fraction;
    return f * heightOf(*node->next) + (1.0f - f) * here;
}

void QvVehicleAIClass::updateControls() {
    if (racer != nullptr && !racer->has(RacerRecord::FlagRacing)) {
        steer = pitchControl = throttle = brake = 0.0f;
        return;
    }
    QvVehicleAIInterface* gains = gameInterface();
    if (gains == nullptr ||
        (gains->vehicleType != AIVehicleBiplane && gains->vehicleType != AIVehicleHelicopter)) {
        VehicleAIClass::updateControls();
        return;
    }
    flags &= ~AIFlagSpeedLimited;

    Vec3 toTarget{targetPoint.x - position.x, 0.0f, targetPoint.z - position.z, 0.0f};
    normalize3(desiredDirection, toTarget);
    desiredDirection.y = 0.0f;

    // The heading error as a rotation: about the axis of wanted x forward, by the angle.
    Vec3 c;
    cross3(c, desiredDirection, axisZ);
    const float cLength = length3(c);
    float a = fastAsin(cLength);
    if (dot3(desiredDirection, axisZ) < 0.0f && a > 0.0f) a += HalfPi;
    Vec3 headingError{};
    if (cLength > 0.0f) scale3(headingError, c, a / cLength);

    float height = flyingHeight(gains->cruiseAltitude);
    if (height < groundHeight) height = groundHeight + 10.0f;

    if (gains->vehicleType == AIVehicleHelicopter)
        flyHelicopter(*gains, headingError, height);
    else
        flyPlane(*gains, headingError, height);
}

namespace {

// Beyond this bank (about 72 degrees) the pull of a turn grows no further.
constexpr float TurnPitchLeastCosine = 0.3f;
// ft/s²: the speed that height buys.
constexpr float FallAcceleration = 32.2f;

// The bank of the right axis, a quarter turn further when the body is upside down.
float bankAngle(const Vec3& axisX, const Vec3& axisY) {
    float bank = fastAsin(axisX.y);
    if (axisY.y < 0.0f) bank += std::copysign(HalfPi, bank);
    return bank;
}

} // namespace

void QvVehicleAIClass::flyPlane(const QvVehicleAIInterface& g, const Vec3& r, float heightIn) {
    targetSpeed = maxFloat(targetSpeed, minSpeed);
    const float height = maxFloat(heightIn, groundHeight + g.planeMinClearance);
    const float bank = bankAngle(axisX, axisY);
    float pitch = fastAsin(axisZ.y);
    // The climb of the flight path instead of the nose's: a plane sinking nose up climbs. Rolling
    // on its wheels the path is level whatever the stick does: the nose lifts off instead, or
    // the pull held all along the run would throw it up steeply off the ground.
    if (g.planeHoldsFlightPath && speed > 1.0f && (flags & AIFlagOnGround) == 0)
        pitch = fastAsin(clampFloat(velocity.y / speed, -1.0f, 1.0f));

    const float bankCommand = clampFloat(r.y * g.planeBankGain, -g.planeMaxBank, g.planeMaxBank);
    // Climb toward the height at an angle that levels off near it; climbs are limited by speed.
    const float e = (height - position.y) * g.planeAltitudeScale;
    float climb = fastAsin(e / std::sqrt(e * e + 10000.0f));
    if (climb / (speed + 1.0f) > g.planeClimbPerSpeed) climb = (speed + 1.0f) * g.planeClimbPerSpeed;
    climb = maxFloat(climb, -g.planeMaxDescent);

    const float pitchError = climb - pitch;
    float bankFactor = 1.0f;
    if (std::fabs(pitchError) > g.planePitchErrorLimit)
        bankFactor = clampFloat(1.0f - (std::fabs(pitchError) - g.planePitchErrorLimit) * g.planeBankFadeRate,
                                0.0f, 1.0f);
    // Near the ground under it the wings stay nearly level. The ground ahead does not count:
    // flying at rising ground the plane would only bank when it had cleared it.
    const float below = g.planeHoldsFlightPath ? groundBelow : groundHeight;
    if (position.y - below < g.planeLowAltitude) bankFactor = 0.1f;

    throttle = speed + 1.0f < targetSpeed ? 1.0f : 0.0f;
    brake = speed - 1.0f > targetSpeed ? 1.0f : 0.0f;
    if (g.planeHoldsFlightPath) {
        // The throttle keeps the energy of height and speed, not the speed alone: held open at
        // its speed a plane above its height would only climb on.
        const float energyError =
            (height - position.y) + (targetSpeed * targetSpeed - speed * speed) / (2.0f * FallAcceleration);
        const bool slow = speed < targetSpeed - g.planeEnergyBand;
        throttle = energyError > g.planeEnergyBand || slow ? 1.0f : 0.0f;
        brake = energyError < -g.planeEnergyBand && !slow ? 1.0f : 0.0f;
    }
    steer =
        clampFloat((bank - bankFactor * bankCommand) * g.planeRollGain + angularRates.z * g.planeRollRateGain,
                   -1.0f, 1.0f);
    // The pull of a banked turn. Holding the flight path, the pull the bank itself needs
    // (the lift it loses), whatever the heading error: turning the other way it would
    // otherwise push, and far off the heading pull the plane up and up.
    const float turnPitch =
        g.planeHoldsFlightPath
            ? g.planeTurnPitchGain * (1.0f / maxFloat(std::cos(bank), TurnPitchLeastCosine) - 1.0f)
            : g.planeTurnPitchGain * axisX.y * r.y;
    // The pitch rate is damped about the rate a level turn at the bank needs (nose up is
    // negative): damping all of it would hold back every turn's pull.
    float pitchRate = angularRates.x;
    if (g.planeHoldsFlightPath && speed > 1.0f && std::fabs(bank) < HalfPi) {
        const float b = clampFloat(bank, -g.planeMaxBank, g.planeMaxBank);
        pitchRate += FallAcceleration * std::tan(b) * std::sin(b) / speed;
    }
    pitchControl =
        clampFloat(pitchRate * g.planePitchRateGain + pitchError * g.planePitchGain + turnPitch, -1.0f, 1.0f);
    // Pulling past the wing's angle of attack stalls it: the pull stops there.
    if (g.planeHoldsFlightPath && speed > 1.0f) {
        const float alpha = std::atan2(-dot3(velocity, axisY), maxFloat(dot3(velocity, axisZ), 1.0f));
        pitchControl =
            minFloat(pitchControl,
                     clampFloat((g.planeMaxAngleOfAttack - alpha) * g.planeAngleOfAttackGain, -1.0f, 1.0f));
    }
    // Banked past its limit a pull only tightens a spiral: the wings come level first.
    if (g.planeHoldsFlightPath && pitchControl > 0.0f)
        pitchControl *=
            clampFloat(1.0f - (std::fabs(bank) - g.planeMaxBank) * g.planeBankFadeRate, 0.0f, 1.0f);
    yawControl =
        clampFloat(angularRates.y * g.planeYawRateGain + dot3(r, axisY) * g.planeYawGain, -1.0f, 1.0f);
}

void QvVehicleAIClass::flyHelicopter(const QvVehicleAIInterface& g, const Vec3& r, float height) {
    // Climbing far is done slowly.
    const float e = height - position.y;
    if (speed > 0.0f && e > 0.0f && e * speed > g.heliClimbLimit) targetSpeed = g.heliClimbLimit / e;
    targetSpeed = maxFloat(targetSpeed, minSpeed);
    const float bank = bankAngle(axisX, axisY);
    const float pitch = fastAsin(axisZ.y);

    Vec3 forward{axisZ.x, 0.0f, axisZ.z, 0.0f};
    normalize3(forward, forward);
    const Vec3& d = desiredDirection;
    const float lateralCommand = (forward.z * d.x - forward.x * d.z) * targetSpeed;
    const float forwardCommand = dot3(forward, d) * targetSpeed - lateralCommand * g.heliLateralCoupling;
    float climbCommand = clampFloat(e * g.heliClimbGain, g.heliMinClimbCommand, g.heliMaxClimbCommand);
    if (climbCommand > 0.0f && climbCommand < g.heliClimbDeadBand) climbCommand = 0.0f;

    const Vec3& v = velocity;
    const float lateralError =
        lateralCommand - (forward.z * v.x - forward.x * v.z) * g.heliLateralVelocityGain;
    const float climbError = climbCommand - v.y * g.heliClimbVelocityGain;
    const float forwardError = forwardCommand - dot3(forward, v) * g.heliForwardVelocityGain;

    const float bankCommand = clampFloat(lateralError * g.heliBankGain, -g.heliMaxBank, g.heliMaxBank);
    const float pitchCommand = forwardError * g.heliSpeedPitchGain;

    // The collective: up while below the wanted climb, down while above it.
    throttle = climbError > 0.0f ? 1.0f : 0.0f;
    brake = climbError < 0.0f ? 1.0f : 0.0f;
    steer =
        clampFloat((bank - bankCommand) * g.heliRollGain + angularRates.z * g.heliRollRateGain, -1.0f, 1.0f);
    pitchControl = clampFloat((pitchCommand - pitch) * g.heliPitchGain + angularRates.x * g.heliPitchRateGain,
                              -1.0f, 1.0f);
    yawControl = clampFloat(angularRates.y * g.heliYawRateGain + r.y * g.heliYawGain, -1.0f, 1.0f);
}

} // namespace engine
