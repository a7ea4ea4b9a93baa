// The engine's vehicle: a physics body whose listener steps every vehicle type runs first
// in its own, and the wreck test that throws a body hit hard enough up into the air.
#pragma once

#include "engine/physics/physics_object.h"

#include <cstdint>

namespace game {

class Vehicle : public engine::PhysicsObject {
public:
    // The impact in feet per second squared above which an armed wreck test throws the body.
    static constexpr float LaunchImpact = 150.0f;

    explicit Vehicle(bool active = true);
    ~Vehicle() override;

    void preProcess(float dt) override;
    void applyForces(float h) override;
    void postProcess(float dt) override;

    // While armed and when the last step's impact passes LaunchImpact, throws the body up
    // with a random spin and answers 1; otherwise 0.
    virtual int checkLaunch();
    // Whether the last step's impact (its velocity change per second, or its acceleration)
    // is above limit.
    virtual int impactAbove(float limit) const;

    std::int32_t launchArmed = 0;
    // The upward speed and the largest spin (per axis, radians a second) of a launch.
    float launchSpeed = 20.0f;
    float launchSpin = 3.0f;
    // The length of the last physics step.
    float lastStep = 0.0f;
};

} // namespace game
