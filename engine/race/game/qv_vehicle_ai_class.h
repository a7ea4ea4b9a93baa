// The game's computer driver: the driver with the tuning of the game's activities (race,
// waypoint race, score challenge), stuck detection that asks the vehicle to recover, the
// game's rubber band, and the flight laws that fly the biplane and the helicopter.
#pragma once

#include "engine/race/vehicle_ai_class.h"

#include <cstdint>

namespace engine {

class AIActivityInterface;
class QvVehicleAIInterface;

class QvVehicleAIClass : public VehicleAIClass {
public:
    static constexpr float StuckSpeed = 10.0f;
    static constexpr float StuckBlockTime = 2.5f;
    static constexpr float StuckResetTime = 5.0f;

    explicit QvVehicleAIClass(bool active = true);

    // Stuck detection, then the driver's step.
    int tick(float dt) override;
    void updateControls() override;
    // Not on nodes that switch the rubber band off.
    int limitSpeed(float* speedInOut) override;
    // Without an activity the track path is dropped first.
    void resetOnPath() override;

    // The activity (not owned) sets the driving mode and its tuning, then the driver resets.
    void setActivity(AIActivityInterface* activity);
    void setFlags(std::uint32_t mask) { flags |= mask; }
    void clearFlags(std::uint32_t mask) { flags &= ~mask; }

    // The interface that created the driver: its vehicle type and flight gains.
    QvVehicleAIInterface* gameInterface() const;

    AIActivityInterface* activity = nullptr;
    float stuckTimer = 0.0f;

    // Tuning of races and of score challenges, put in place by setActivity.
    float raceMinLookAhead = 10.0f;
    float raceMaxLookAhead = 60.0f;
    float raceMaxDriftSize = 10.0f;
    float raceStuntProbability = 10.0f;
    float raceStuntInterval = 3.0f;
    float scoreMinLookAhead = 40.0f;
    float scoreMaxLookAhead = 40.0f;
    float scoreMaxDriftSize = 20.0f;
    float scoreStuntProbability = 100.0f;
    float scoreStuntInterval = 0.0f;

    // Character values the vehicle types' own AI steps read.
    Vec3 steeringJitterFilter;
    Vec3 steeringRateFilter;
    float nearCollisionResponseScale = 0.0f;
    float farCollisionAvoidanceRadius = 7.0f;
    float farCollisionAvoidanceResponseScale = 0.125f;
    float farCollisionBrakingApproachRateLimit = 2.0f;
    float farCollisionMinBrakingSpeed = 20.0f;
    float farCollisionBrakingResponseScale = 1.0f;
    float nearCollisionSeparationRate = 0.0f;
    float nearCollisionBrakingResponse = 0.0f;
    float passingSpeed = 0.0f;
    float nearCollisionMinBrakingSpeed = 20.0f;
    float frontLateralAvoidanceWindow = 0.0f;
    float rearLateralAvoidanceWindow = 0.0f;

private:
    // The flying height over the driver's place on the path.
    float flyingHeight(float cruiseAltitude) const;
    // The two flight laws, from the heading error and the flying height.
    void flyPlane(const QvVehicleAIInterface& gains, const Vec3& headingError, float height);
    void flyHelicopter(const QvVehicleAIInterface& gains, const Vec3& headingError, float height);
};

} // namespace engine
