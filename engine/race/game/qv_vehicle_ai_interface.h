// The game's form of the driver interface, the part every vehicle carries under the
// interface name "QvVehicleAIInterface": it creates and owns the vehicle's computer driver,
// loads an AI character from "AIChrctr.aip" into it and into the character values below,
// which the vehicle types' own AI steps read, and holds the gains of the flight laws.
#pragma once

#include "engine/core/actor.h"
#include "engine/race/vehicle_ai_interface.h"

#include <cstdint>
#include <string>

namespace engine {

class ParamFile;
class QvVehicleAIClass;

// The vehicle types a driver knows.
enum AIVehicleType : std::int32_t {
    AIVehicleBike = 0,
    AIVehicleAtv = 1,
    AIVehicleBiplane = 2,
    AIVehicleHelicopter = 3,
    AIVehicleBuggy = 4,
    AIVehicleMonsterTruck = 5,
    AIVehicleBaja = 6,
    AIVehicleGolfCart = 7,
    AIVehicleSandRail = 8,
    AIVehicleNone = 9,
};

class QvVehicleAIInterface : public VehicleAIInterface, public ActorInterface {
public:
    QvVehicleAIInterface(std::uint32_t* ownerMask, std::uint32_t ownerValue)
        : ActorInterface("QvVehicleAIInterface", ownerMask, ownerValue) {}
    // Releases the driver.
    ~QvVehicleAIInterface() override;

    // The least speed a computer driver of a car aims for, in feet a second.
    static constexpr float GroundMinSpeed = 15.0f;
    // The monster truck, heavy and slow to turn, takes the path's speeds at this share.
    static constexpr float MonsterTruckPathSpeedScale = 0.7f;

    // Creates the driver with the game's tuning and attaches it to this interface; the
    // existing driver when there is one.
    QvVehicleAIClass* createAI(std::int32_t type, std::int32_t drivingMode);
    // Reads character index (1 to 10) of the file "AIChrctr.aip" under the data path
    // prefix, with the vehicle's AI parameter bundle mounted. 0 when the file cannot be
    // read: nothing changes then.
    std::int32_t loadCharacter(std::int32_t index);
    // Drops the driver; the vehicle drives itself again.
    void releaseAI();

    // In front of "AIChrctr.aip"; the game's data path prefix.
    std::string dataPathPrefix;
    // Owned: one reference, taken by createAI and dropped by releaseAI. A vehicle that
    // links the driver into the object tree, which releases its children, adds a
    // reference for the tree.
    QvVehicleAIClass* driver = nullptr;
    std::int32_t vehicleType = AIVehicleNone;
    std::int32_t characterIndex = 0;

    // Character values, zero until read; the derived ones are Min x 2^-20 + Max x (1 - 2^-20).
    // "DefaultALODSettings".
    float minALODWindow = 0.0f, maxALODWindow = 0.0f;
    float minALODLowerLimit = 0.0f, maxALODLowerLimit = 0.0f;
    float minALODUpperLimit = 0.0f, maxALODUpperLimit = 0.0f;
    float minALODSpeed = 0.0f, maxALODSpeed = 0.0f; // mph
    float minALODLeadWindow = 0.0f, maxALODLeadWindow = 0.0f;
    // The character's section.
    float lookAheadGain = 0.0f;
    float minNearCollisionAvoidanceResponseScale = 0.0f, maxNearCollisionAvoidanceResponseScale = 0.0f,
          overDriveNearCollisionAvoidanceResponseScale = 0.0f;
    float minPreloadSuccessProbability = 0.0f, maxPreloadSuccessProbability = 0.0f,
          overDrivePreloadSuccessProbability = 0.0f;
    float preloadSuccessProbability = 0.0f;
    float pullBackSpeed = 0.0f, pullBackAmount = 0.0f;
    float minHangTimeForLandingLag = 0.0f;
    float minLandingLagProbability = 0.0f, maxLandingLagProbability = 0.0f,
          overDriveLandingLagProbability = 0.0f;
    float landingLagProbability = 0.0f;
    float maxLandingLagTime = 0.0f;
    float minHorsePowerScale = 0.0f, maxHorsePowerScale = 0.0f, overDriveHorsePowerScale = 0.0f;
    float horsePowerScale = 0.0f;
    float overPowerPhysicsTurnRateTweak = 0.0f, overPowerPhysicsVelocityTweak = 0.0f;
    float minBrilliantMomentPercent = 0.0f, maxBrilliantMomentPercent = 0.0f,
          overDriveBrilliantMomentPercent = 0.0f;
    float brilliantMomentPercent = 0.0f;
    float brilliantMomentMinDuration = 0.0f, brilliantMomentRandomDuration = 0.0f;
    float preloadPercentagePerMPHDifference = 0.0f; // a fraction per ft/s once read
    float minGLoadWreckScale = 0.0f, maxGLoadWreckScale = 0.0f, overDriveGLoadWreckScale = 0.0f;
    float gLoadWreckScale = 0.0f;
    float randomStartGateDelay = 0.0f; // already scaled by a random number
    float clutchStartProbability = 0.0f;
    float wheelieStartProbability = 0.0f, wheelieStartMinDuration = 0.0f, wheelieStartMaxDuration = 0.0f;
    float wheelieMinPullBackWithClutch = 0.0f, wheelieMaxPullBackWithClutch = 0.0f;
    float wheelieMinPullBackWithoutClutch = 0.0f, wheelieMaxPullBackWithoutClutch = 0.0f;
    float crossUpProbability = 0.0f, crossUpMinDuration = 0.0f, crossUpMaxDuration = 0.0f,
          crossUpMinHeight = 0.0f;

    // The biplane's flight law.
    float planeBankGain = 2.0f;
    float planeMaxBank = 0.9f; // radians
    float planeTurnPitchGain = 10.0f;
    float planeAltitudeScale = 0.8f;
    float planeClimbPerSpeed = 0.1f;
    float planePitchErrorLimit = 0.2f;
    float planeBankFadeRate = 1.0f;
    float planeLowAltitude = 5.0f;
    float planeRollGain = 50.0f, planeRollRateGain = 10.0f;
    float planePitchGain = 50.0f, planePitchRateGain = 10.0f;
    float planeYawGain = 0.2f, planeYawRateGain = 0.0f;
    // The least height over the ground ahead it flies at, whatever the path's heights.
    float planeMinClearance = 0.0f;
    // The steepest descent it flies (radians; the default leaves descents unlimited).
    float planeMaxDescent = 1.5707964f;
    // With the flight path held: the angle of attack it pulls to at most (radians).
    float planeMaxAngleOfAttack = 0.25f;
    // The pull per radian of angle of attack short of that limit: the pull stops at the limit
    // and only nears it.
    float planeAngleOfAttackGain = 10.0f;
    // With the flight path held: the band of energy (ft of height) the throttle leaves alone.
    float planeEnergyBand = 10.0f;
    // The pitch error is taken from the climb of the flight path, not of the nose.
    bool planeHoldsFlightPath = false;
    // Flying height where the path gives none; the helicopter's too.
    float cruiseAltitude = 100.0f;

    // The helicopter's flight law.
    float heliClimbLimit = 700.0f;
    float heliClimbGain = 5.0f;
    float heliMinClimbCommand = -50.0f, heliMaxClimbCommand = 1000.0f;
    float heliClimbDeadBand = 10.0f;
    float heliLateralCoupling = 1.0f;
    float heliLateralVelocityGain = 1.0f, heliClimbVelocityGain = 1.0f, heliForwardVelocityGain = 1.0f;
    float heliBankGain = -0.01f;
    float heliMaxBank = 2.0f;
    float heliSpeedPitchGain = -0.01f;
    float heliRollGain = -10.0f, heliRollRateGain = 0.0f;
    float heliPitchGain = -10.0f, heliPitchRateGain = 0.0f;
    float heliYawGain = 2.0f, heliYawRateGain = 2.0f;

private:
    // A character's values of the interface, then those of the driver.
    void readInterfaceCharacter(ParamFile& file);
    void readDriverCharacter(ParamFile& file, QvVehicleAIClass& ai);
};

} // namespace engine
