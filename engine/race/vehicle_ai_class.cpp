#include "engine/race/vehicle_ai_class.h"

#include "engine/core/math/math_random.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/dynamic_ray.h"

#include <cmath>

namespace engine {
namespace {

float dotXZ(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.z * b.z;
}

// The horizontal unit vector from one point to another; forward when they coincide.
Vec3 horizontalDirection(const Vec3& from, const Vec3& to, const Vec3& fallback) {
    Vec3 d{to.x - from.x, 0.0f, to.z - from.z, 0.0f};
    if (d.x == 0.0f && d.z == 0.0f) return fallback;
    normalize3(d, d);
    return d;
}

// The angle whose cosine is x over the length of (x, y), negative when y is: 0 for a zero pair.
float signedAngle(float x, float y) {
    const float lengthSq = x * x + y * y;
    if (lengthSq == 0.0f) return 0.0f;
    const float a = fastAcos(x * invSqrt(lengthSq));
    return y < 0.0f ? -a : a;
}

} // namespace

VehicleAIClass::VehicleAIClass(bool active) : GameObject(active) {
    drawRandomNumbers();
}

VehicleAIClass::~VehicleAIClass() {
    if (aiInterface != nullptr && aiInterface->driverRecord == this) aiInterface->driverRecord = nullptr;
}

void VehicleAIClass::attach(VehicleAIInterface* interface, std::uint32_t flagBits, std::uint32_t typeBit) {
    if (aiInterface != nullptr && aiInterface->driverRecord == this) aiInterface->driverRecord = nullptr;
    aiInterface = interface;
    flags = flagBits;
    vehicleTypeBit = typeBit;
    if (aiInterface != nullptr) aiInterface->driverRecord = this;
}

void VehicleAIClass::drawRandomNumbers() {
    for (float& r : randomNumbers)
        r = randomFloat();
}

int VehicleAIClass::tick(float dt) {
    if ((flags & AIFlagOnGround) != 0)
        flags |= AIFlagWasOnGround;
    else
        flags &= ~AIFlagWasOnGround;
    if (aiInterface != nullptr) aiInterface->readState();
    int result = 1;
    switch (drivingMode) {
    case AIModeRace:
        result = raceStep(dt);
        break;
    case AIModeRoam:
        result = roamStep(dt);
        break;
    case AIModeWaypoint:
        result = waypointStep(dt);
        break;
    default:
        break;
    }
    updateControls();
    if (aiInterface != nullptr) {
        if ((flags & AIFlagVehicleUpdate) != 0) aiInterface->update(dt);
        aiInterface->applyControls(dt);
    }
    return GameObject::tick(dt) & result;
}

void VehicleAIClass::updateControls() {
    targetSpeed = maxFloat(targetSpeed, minSpeed);
    Vec3 forward{axisZ.x, 0.0f, axisZ.z, 0.0f};
    normalize3(forward, forward);
    const bool onGround = (flags & AIFlagOnGround) != 0;

    // In the air the wanted direction bends toward a large sideways drift.
    if (!onGround) {
        const float along = dot3(velocity, desiredDirection);
        Vec3 lateral{velocity.x - along * desiredDirection.x, velocity.y - along * desiredDirection.y,
                     velocity.z - along * desiredDirection.z, 0.0f};
        const float lateralLength = length3(lateral);
        if (lateralLength > airDriftLimit) {
            const float keep = 1.0f - airDriftLimit / lateralLength;
            Vec3 bent{along * desiredDirection.x + keep * lateral.x,
                      along * desiredDirection.y + keep * lateral.y,
                      along * desiredDirection.z + keep * lateral.z, desiredDirection.w};
            normalize3(desiredDirection, bent);
        }
    }

    // Right of the flattened heading.
    const Vec3 right{forward.z, 0.0f, -forward.x, 0.0f};
    const float headingDot = dot3(forward, desiredDirection) * invSqrt(lengthSquared3(desiredDirection));
    const float yaw = lengthSquared3(desiredDirection) == 0.0f ? 0.0f : fastAcos(headingDot);
    yawError = (dot3(right, desiredDirection) < 0.0f ? -yaw : yaw) * steeringGain;

    Vec3 w;
    sub3(w, desiredDirection, axisZ);
    pitchError = -signedAngle(dot3(w, axisZ), dot3(w, axisY)) * pitchErrorGain;
    rollError = signedAngle(axisY.y, dot3(axisY, right)) * steeringGain;

    steer = fastSin(clampFloat(yawError, -HalfPi, HalfPi));

    if (onGround) {
        pitchControl = 0.0f;
    } else if (position.y - groundHeight <= pitchControlDistance) {
        // Near the ground: level the body against the ground for the landing.
        float s, c;
        fastSinCos(landingPitchAngle, s, c);
        const Vec3 nose{s * axisY.x + c * axisZ.x, s * axisY.y + c * axisZ.y, s * axisY.z + c * axisZ.z,
                        0.0f};
        pitchControl =
            clampFloat((1.0f - pitchBlend) * pitchControl - dot3(nose, groundNormal) * pitchGain * pitchBlend,
                       -1.0f, 1.0f);
    } else {
        const float b = clampFloat(oversteerCorrectionGain * angularRates.x - pitchError, -HalfPi, HalfPi);
        pitchControl = fastSin(b);
    }

    steer = clampFloat(steer * steerScale, -1.0f, 1.0f);
    pitchControl = clampFloat(pitchControl * pitchScale, -1.0f, 1.0f);

    // Inside the band around the target speed the vehicle coasts.
    if (speed < targetSpeed - speedMinTolerance) {
        throttle = slidingOnGround() ? 0.0f : 1.0f;
        brake = 0.0f;
    } else if (speed > targetSpeed + speedMaxTolerance) {
        throttle = 0.0f;
        brake = 1.0f;
    } else {
        throttle = 0.0f;
        brake = 0.0f;
    }
}

bool VehicleAIClass::slidingOnGround() const {
    if ((flags & AIFlagOnGround) == 0 || !(speed > tractionMinSpeed)) return false;
    const float flat = velocity.x * velocity.x + velocity.z * velocity.z;
    const float heading = axisZ.x * axisZ.x + axisZ.z * axisZ.z;
    if (!(flat > 0.0f) || !(heading > 0.0f)) return false;
    return (velocity.x * axisZ.x + velocity.z * axisZ.z) * invSqrt(flat * heading) < tractionSlipCosine;
}

void VehicleAIClass::updateStunts(float dt) {
    const bool onGround = (flags & AIFlagOnGround) != 0;
    const bool mayStart = aiInterface != nullptr && (flags & AIFlagStuntArmed) != 0 &&
                          (flags & AIFlagStuntsAllowed) != 0 && !onGround &&
                          (flags & AIFlagStuntBlocked) == 0 &&
                          (atJumpPoint() || (flags & AIFlagStuntsAnywhere) != 0);
    if (!mayStart) {
        stuntTimer += dt;
        if (onGround) flags |= AIFlagStuntArmed;
    } else if (stuntTimer < minStuntInterval) {
        flags &= ~AIFlagStuntArmed;
    } else {
        // The air time left, from the path's mark or from a fall under 32 ft/s^2.
        const float marked = nodeExpectedAirTime();
        if ((flags & AIFlagStuntsAnywhere) == 0 || marked > 0.0f)
            expectedAirTime = marked - airTime;
        else if (velocity.y > 0.0f)
            expectedAirTime = velocity.y * 0.0625f;
        else
            expectedAirTime =
                std::sqrt(maxFloat(0.0f, (position.y - groundHeight) * 0.0625f)) + velocity.y * 0.03125f;
        // One roll a jump: a miss disarms until the next landing.
        const float r = randomFloat();
        if (r * 100.0f <= stuntProbability) {
            if (aiInterface->chooseStunt(&stuntId, expectedAirTime - 0.5f) != 0) {
                aiInterface->startStunt(stuntId);
                flags |= AIFlagStuntRequested;
            }
        } else {
            flags &= ~AIFlagStuntArmed;
        }
    }
    if (onGround) {
        if ((flags & AIFlagStuntRequested) != 0) {
            stuntTimer = 0.0f;
            flags &= ~AIFlagStuntRequested;
        }
        airTime = 0.0f;
    } else {
        airTime += dt;
    }
}

float VehicleAIClass::lookAheadFromPoint(const Vec3* point, const Vec3* direction) {
    if (point == nullptr || direction == nullptr) return minLookAhead;
    Vec3 v;
    sub3(v, *point, position);
    const float along = dot3(v, *direction);
    const Vec3 r{v.x + along * direction->x, v.y + along * direction->y, v.z + along * direction->z, 0.0f};
    return minFloat(length3(r) * lookAheadGain + minLookAhead, maxLookAhead);
}

int VehicleAIClass::steerToPoint(const Vec3* point, const Vec3* direction, float pointSpeed,
                                 float distanceToGo, float approach, float lookAhead) {
    if (point == nullptr || direction == nullptr) return 0;
    Vec3 toPoint;
    sub3(toPoint, *point, position);
    float t = dotXZ(toPoint, *direction);
    if (t < 0.0f)
        flags &= ~AIFlagPastApproachPoint;
    else if (t >= approach)
        flags |= AIFlagPastApproachPoint;
    t = minFloat(t, approach + lookAhead);
    const float back = (flags & AIFlagPastApproachPoint) != 0 ? t - lookAhead : approach;
    targetPoint = Vec3{point->x - back * direction->x, point->y - back * direction->y,
                       point->z - back * direction->z, point->w};
    desiredDirection = horizontalDirection(position, targetPoint, desiredDirection);
    if (distanceToGo < approach)
        targetSpeed = (pointSpeed - minSpeed) * std::fabs(dot3(desiredDirection, axisZ)) + minSpeed;
    else
        targetSpeed = pointSpeed;
    return 1;
}

} // namespace engine
