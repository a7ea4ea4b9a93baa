// What a vehicle offers the first-person camera under the interface name
// "FirstPersonCameraInterface": the eye's frames, the steering and roll it looks by, and a
// call that tells the vehicle when the view is in first person.
#pragma once

#include "engine/core/actor.h"
#include "engine/core/math/vec3.h"

#include <cstdint>

namespace engine {

class FirstPersonCameraInterface : public ActorInterface {
public:
    static constexpr float NoRoll = 3.4028235e38f;

    FirstPersonCameraInterface(std::uint32_t* ownerMask, std::uint32_t ownerValue)
        : ActorInterface("FirstPersonCameraInterface", ownerMask, ownerValue) {}

    // The view switched into (1) or out of (0) first person.
    virtual void setFirstPerson(std::int32_t on) { firstPersonActive = on; }

    // While set: no look-around, no roll, the look fixed to forward.
    std::int32_t special = 0;
    // Two eye frames; the camera reads B while the selector is set.
    Vec3 eyePositionA{0, 0, 0, 1};
    Vec3 eyeForwardA{0, 0, 1, 0};
    Vec3 eyeUpA{0, 1, 0, 0};
    Vec3 eyePositionB{0, 0, 0, 1};
    Vec3 eyeForwardB{0, 0, 1, 0};
    Vec3 eyeUpB{0, 1, 0, 0};
    std::int32_t useFrameB = 0;
    float steering = 0.0f;
    float rollAngle = NoRoll; // radians; NoRoll when the vehicle gives none
    std::int32_t firstPersonActive = 0;
    // Written by the camera.
    Vec3 eyeOffset;
};

} // namespace engine
