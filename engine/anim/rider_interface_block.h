// What a vehicle tells the rider on it every step: how to sit, where the vehicle and its
// seat are, where the hands and feet go, the rider's body boxes, the steering, whether it
// reverses, and the vehicle's crash state. The vehicle fills it; the rider only reads it.
#pragma once

#include "engine/core/math/matrix4.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vec3.h"

#include <cstdint>

namespace engine {

class CollisionObject;

struct RiderInterfaceBlock {
    enum : std::int32_t {
        // Hands on a wheel, feet on pedals, well down in a seat.
        PostureCar = 0,
        // Upright on a bench.
        PostureCart = 1,
    };
    enum : int { LeftHand = 0, RightHand = 1, LeftFoot = 2, RightFoot = 3, TargetCount = 4 };
    static constexpr int MaxBodyBoxVectors = 10;
    // The vehicle's presentation bit of its rider: the block is written while the vehicle's
    // presentation mask has it.
    static constexpr std::uint32_t RiderPresentationBit = 0x8;

    std::uint32_t riderMask = RiderPresentationBit;
    std::int32_t postureKind = PostureCar;
    // The vehicle body's state.
    Vec3 bodyPosition{0, 0, 0, 1};
    Quaternion bodyOrientation{0, 0, 0, 1};
    float speed = 0.0f;
    Vec3 bodyVelocity;
    Vec3 bodyAngularVelocity;
    // The vehicle model's world transform, and that of the seat's frame (the same but for
    // vehicles whose seat is a node of its own).
    Matrix4 modelTransforms[2] = {IdentityMatrix4, IdentityMatrix4};
    // World positions, in the order of the enumeration.
    Vec3 targets[TargetCount] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    // The rider's body boxes in the seat's frame: position and size pairs, the pelvis first.
    const Vec3* bodyBoxes[MaxBodyBoxVectors] = {};
    std::int32_t bodyBoxVectorCount = 0;
    const std::int32_t* bodyBoxFlag = nullptr;
    // 0 full left, 0.5 straight, 1 full right.
    float steering = 0.5f;
    // 1 while the vehicle reverses.
    float reverse = 0.0f;
    // The vehicle's crash state (0 driving) and its main collision object.
    const std::int32_t* vehicleState = nullptr;
    CollisionObject* collisionObject = nullptr;
    // Counts the vehicle's writes; a rider poses only from a block that was written.
    std::uint32_t writeCount = 0;
};

} // namespace engine
