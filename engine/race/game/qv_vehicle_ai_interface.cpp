#include "engine/race/game/qv_vehicle_ai_interface.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/math_random.h"
#include "engine/race/game/ai_character_writer.h"
#include "engine/race/game/qv_vehicle_ai_class.h"
#include "platform/os/trace.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace engine {
namespace {

// The share of Min in a character's Min and Max pair; Max takes the rest.
constexpr float MinShare = 9.536743e-07f; // 2^-20
constexpr float MaxShare = 0.99999905f;   // 1 - 2^-20
constexpr float MphToFeetPerSecond = 1.4666667f;
constexpr float DegreesToRadians = 0.017453292f;
// Percent per mph to a fraction per ft/s.
constexpr float PercentPerMphToFraction = 0.006818182f;

float derived(float minimum, float maximum) {
    return minimum * MinShare + maximum * MaxShare;
}

// What a character's numbers may be, by what they are: a value far outside makes a driver
// that never gets round (braking for what is a mile away, coasting at any speed).
struct NumberRange {
    const char* key;
    float low, high;
};
constexpr float Feet = 10000.0f;         // distances ahead and heights
constexpr float NearFeet = 1000.0f;      // offsets, windows and radii about the vehicle
constexpr float SquaredFeet = 250000.0f; // the squared collision ranges: 500 feet
constexpr float Speed = 300.0f;          // mph
constexpr float Seconds = 600.0f;
constexpr float Gain = 1000.0f; // gains, scales and filters, either way
constexpr NumberRange Ranges[] = {
    {"MinALODWindow", -Feet, Feet},
    {"MaxALODWindow", -Feet, Feet},
    {"MinALODLowerLimit", 0, 10},
    {"MaxALODLowerLimit", 0, 10},
    {"MinALODUpperLimit", 0, 10},
    {"MaxALODUpperLimit", 0, 10},
    {"MinALODSpeed", 0, Speed},
    {"MaxALODSpeed", 0, Speed},
    {"MinALODLeadWindow", -Feet, Feet},
    {"MaxALODLeadWindow", -Feet, Feet},
    {"SteeringJitterFilter", -Gain, Gain},
    {"SteeringRateFilter", -Gain, Gain},
    {"SteeringGain", -Gain, Gain},
    {"MinRandomOffset", -NearFeet, NearFeet},
    {"MaxRandomOffset", -NearFeet, NearFeet},
    {"MaxDriftSize", 0, NearFeet},
    {"MaxDesiredOffsetDriftRate", 0, NearFeet},
    {"NoTrackOffsetLookAhead", 0, Feet},
    {"NoTrackOffsetMinTurnDP", -1, 1},
    {"NearCollisionRange", -SquaredFeet, SquaredFeet},
    {"MaxLookAheadDistance", 0, Feet},
    {"MinLookAheadDistance", 0, Feet},
    {"LookAheadGain", -Gain, Gain},
    {"OversteerCorrectionGain", -Gain, Gain},
    {"SpeedMinTolerance", 0, Speed},
    {"SpeedMaxTolerance", 0, Speed},
    {"MinNearCollisionAvoidanceResponseScale", -Gain, Gain},
    {"MaxNearCollisionAvoidanceResponseScale", -Gain, Gain},
    {"OverDriveNearCollisionAvoidanceResponseScale", -Gain, Gain},
    {"FarCollisionRange", -SquaredFeet, SquaredFeet},
    {"FarCollisionAvoidanceRadius", 0, NearFeet},
    {"FarCollisionAvoidanceResponseScale", -Gain, Gain},
    {"FarCollisionBrakingApproachRateLimit", 0, NearFeet},
    {"FarCollisionMinBrakingSpeed", 0, Speed},
    {"FarCollisionBrakingResponseScale", -Gain, Gain},
    {"NearCollisionSeperationRate", 0, 10 * NearFeet},
    {"NearCollisionBrakingResponse", -Gain, Gain},
    {"PassingSpeed", -Speed, Speed},
    {"NearCollisionMinBrakingSpeed", 0, Speed},
    {"FrontLateralAvoidanceWindow", 0, NearFeet},
    {"RearLateralAvoidanceWindow", 0, NearFeet},
    {"RollGain", -Gain, Gain},
    {"RollControlDistance", 0, Feet},
    {"PitchControlDistance", 0, Feet},
    {"PitchGain", -Gain, Gain},
    {"PitchJitterDeadZone", 0, 1},
    {"MinimumStuntInterval", 0, Seconds},
    {"StuntProbability", 0, 100},
    {"MinPreloadSuccessProbability", 0, 100},
    {"MaxPreloadSuccessProbability", 0, 100},
    {"OverDrivePreloadSuccessProbability", 0, 100},
    {"PullBackSpeed", -Speed, Speed},
    {"PullBackAmount", -Gain, Gain},
    {"LandingPitchAngle", -180, 180},
    {"MinHangTimeForLandingLag", 0, Seconds},
    {"MinLandingLagProbability", 0, 100},
    {"MaxLandingLagProbability", 0, 100},
    {"OverDriveLandingLagProbability", 0, 100},
    {"MaxLandingLagTime", 0, Seconds},
    {"MinHorsePowerScale", 0, 1000},
    {"MaxHorsePowerScale", 0, 1000},
    {"OverDriveHorsePowerScale", 0, 1000},
    {"OverPowerPhysicsTurnRateTweak", -Gain, Gain},
    {"OverPowerPhysicsVelocityTweak", -Gain, Gain},
    {"MinBrilliantMomentPercent", 0, 100},
    {"MaxBrilliantMomentPercent", 0, 100},
    {"OverDriveBrilliantMomentPercent", 0, 100},
    {"BrilliantMomentMinDuration", 0, Seconds},
    {"BrilliantMomentRandomDuration", 0, Seconds},
    {"PreloadPercentagePerMPHDifference", 0, 100},
    {"MinGLoadWreckScale", 0, 1000},
    {"MaxGLoadWreckScale", 0, 1000},
    {"OverDriveGLoadWreckScale", 0, 1000},
    {"RandomStartGateDelay", 0, Seconds},
    {"ClutchStartProbability", 0, 100},
    {"WheelieStartProbability", 0, 100},
    {"WheelieStartMinDuration", 0, Seconds},
    {"WheelieStartMaxDuration", 0, Seconds},
    {"WheelieMinPullBackWithClutch", -Gain, Gain},
    {"WheelieMaxPullBackWithClutch", -Gain, Gain},
    {"WheelieMinPullBackWithoutClutch", -Gain, Gain},
    {"WheelieMaxPullBackWithoutClutch", -Gain, Gain},
    {"CrossUpProbability", 0, 100},
    {"CrossUpMinDuration", 0, Seconds},
    {"CrossUpMaxDuration", 0, Seconds},
    {"CrossUpMinHeight", 0, Feet},
};

const NumberRange& rangeOf(const char* key) {
    for (const NumberRange& r : Ranges)
        if (std::strcmp(r.key, key) == 0) return r;
    // Every key read has its row; one without is held to the widest.
    static constexpr NumberRange Widest{"", -Feet, Feet};
    return Widest;
}

// Whether the value is a number within the key's range; refused with a warning when not.
bool acceptable(ParamFile& file, const char* key, float value, const char* kind) {
    if (!std::isfinite(value)) {
        platform::trace(platform::TraceLevel::Warning, "VehicleAI",
                        "AIChrctr.aip: [%s] %s is not a finite %s", file.section().sectionName().c_str(), key,
                        kind);
        return false;
    }
    const NumberRange& r = rangeOf(key);
    if (value < r.low || value > r.high) {
        platform::trace(platform::TraceLevel::Warning, "VehicleAI",
                        "AIChrctr.aip: [%s] %s %g is outside %g to %g", file.section().sectionName().c_str(),
                        key, double(value), double(r.low), double(r.high));
        return false;
    }
    return true;
}

// The key's number, or the fallback when the key is absent or is no finite number within its
// range (a damaged value, refused with a warning). 1 when the file's value was taken.
int readNumber(ParamFile& file, const char* key, float fallback, float& out) {
    float value = 0.0f;
    if (file.readFloat(key, 0.0f, &value) == 0 || !acceptable(file, key, value, "number")) {
        out = fallback;
        return 0;
    }
    out = value;
    return 1;
}

// A key that is absent keeps the value.
void keep(ParamFile& file, const char* key, float& value) {
    readNumber(file, key, value, value);
}

void keepVector(ParamFile& file, const char* key, Vec3& value) {
    Vec3 read = value;
    if (file.readVector(key, &value, &read) == 0) return;
    for (float part : {read.x, read.y, read.z, read.w})
        if (!acceptable(file, key, part, "vector")) return;
    value = read;
}

// Min, Max and OverDrive into the three, and the derived value.
float readTriple(ParamFile& file, const char* minKey, const char* maxKey, const char* overKey, float& minimum,
                 float& maximum, float& overDrive) {
    keep(file, minKey, minimum);
    keep(file, maxKey, maximum);
    keep(file, overKey, overDrive);
    return derived(minimum, maximum);
}

// The same with defaults for absent keys.
float readTriple(ParamFile& file, const char* minKey, const char* maxKey, const char* overKey, float& minimum,
                 float& maximum, float& overDrive, float minDefault, float maxDefault, float overDefault) {
    readNumber(file, minKey, minDefault, minimum);
    readNumber(file, maxKey, maxDefault, maximum);
    readNumber(file, overKey, overDefault, overDrive);
    return derived(minimum, maximum);
}

// A key read as a squared range gives the range.
void keepRange(ParamFile& file, const char* key, float& range) {
    float value = 0.0f;
    if (readNumber(file, key, 0.0f, value) != 0) range = std::sqrt(std::fmax(0.0f, value));
}

} // namespace

QvVehicleAIInterface::~QvVehicleAIInterface() {
    releaseAI();
}

QvVehicleAIClass* QvVehicleAIInterface::createAI(std::int32_t type, std::int32_t drivingMode) {
    if (driver != nullptr) return driver;
    driver = new QvVehicleAIClass(true);
    const std::uint32_t typeBit = type >= 0 && type < 32 ? 1u << type : 0u;
    driver->attach(this, 0, typeBit);
    vehicleType = type;

    QvVehicleAIClass& d = *driver;
    d.drivingMode = drivingMode;
    d.approachDistance = 60.0f;
    d.flags = AIFlagAvoidObstacles | AIFlagStuntsAllowed | AIFlagPublishVelocity | AIFlagTrackOnPath |
              AIFlagStuntsAnywhere | AIFlagBlendNodeSpeeds | AIFlagVehicleUpdate | AIFlagDrift |
              AIFlagRecentreLookAhead | AIFlagRefuseSteepClimbs;
    if (type != AIVehicleBiplane && type != AIVehicleHelicopter) {
        d.flags |= AIFlagGroundVehicle;
        // The path's slow stretches (tight bends, the models on the bed) ask for less than the
        // driver's usual least speed: a car on the ground takes them as slowly as they ask.
        d.minSpeed = GroundMinSpeed;
        if (type == AIVehicleMonsterTruck) d.pathSpeedScale = MonsterTruckPathSpeedScale;
    }
    d.stuntProbability = 10.0f;
    d.minStuntInterval = 10.0f;
    d.steeringGain = 5.1f;
    d.speedMinTolerance = 1.0f;
    d.speedMaxTolerance = 1.0f;
    d.maxLookAhead = 80.1f;
    d.minLookAhead = 25.0f;
    d.lookAheadGain = 4.0f;
    d.pitchControlDistance = 10.0f;
    d.maxDriftSize = 3.0f;
    d.alodWindow = 175.0f;
    d.alodUpperLimit = 0.9f;
    d.alodLowerLimit = 0.5f;
    d.rayHeight = 3.0f;
    return driver;
}

void QvVehicleAIInterface::releaseAI() {
    if (driver != nullptr) {
        QvVehicleAIClass* gone = driver;
        driver = nullptr;
        gone->attach(nullptr, gone->flags, gone->vehicleTypeBit);
        gone->release();
    }
    driverRecord = nullptr;
}

void QvVehicleAIInterface::readInterfaceCharacter(ParamFile& file) {
    switch (vehicleType) {
    case AIVehicleBiplane:
    case AIVehicleBaja:
    case AIVehicleBuggy:
    case AIVehicleMonsterTruck:
        lookAheadGain = 8.0f;
        break;
    case AIVehicleHelicopter:
        lookAheadGain = 4.0f;
        break;
    default:
        keep(file, "LookAheadGain", lookAheadGain);
        break;
    }
    readTriple(file, "MinNearCollisionAvoidanceResponseScale", "MaxNearCollisionAvoidanceResponseScale",
               "OverDriveNearCollisionAvoidanceResponseScale", minNearCollisionAvoidanceResponseScale,
               maxNearCollisionAvoidanceResponseScale, overDriveNearCollisionAvoidanceResponseScale);
    preloadSuccessProbability =
        readTriple(file, "MinPreloadSuccessProbability", "MaxPreloadSuccessProbability",
                   "OverDrivePreloadSuccessProbability", minPreloadSuccessProbability,
                   maxPreloadSuccessProbability, overDrivePreloadSuccessProbability);
    keep(file, "PullBackSpeed", pullBackSpeed);
    keep(file, "PullBackAmount", pullBackAmount);
    keep(file, "MinHangTimeForLandingLag", minHangTimeForLandingLag);
    landingLagProbability = readTriple(file, "MinLandingLagProbability", "MaxLandingLagProbability",
                                       "OverDriveLandingLagProbability", minLandingLagProbability,
                                       maxLandingLagProbability, overDriveLandingLagProbability);
    keep(file, "MaxLandingLagTime", maxLandingLagTime);
    horsePowerScale =
        readTriple(file, "MinHorsePowerScale", "MaxHorsePowerScale", "OverDriveHorsePowerScale",
                   minHorsePowerScale, maxHorsePowerScale, overDriveHorsePowerScale, 80.0f, 98.0f, 115.0f);
    readNumber(file, "OverPowerPhysicsTurnRateTweak", 0.5f, overPowerPhysicsTurnRateTweak);
    readNumber(file, "OverPowerPhysicsVelocityTweak", 0.0001f, overPowerPhysicsVelocityTweak);
    brilliantMomentPercent =
        readTriple(file, "MinBrilliantMomentPercent", "MaxBrilliantMomentPercent",
                   "OverDriveBrilliantMomentPercent", minBrilliantMomentPercent, maxBrilliantMomentPercent,
                   overDriveBrilliantMomentPercent, 25.0f, 50.0f, 100.0f);
    readNumber(file, "BrilliantMomentMinDuration", 2.5f, brilliantMomentMinDuration);
    readNumber(file, "BrilliantMomentRandomDuration", 4.0f, brilliantMomentRandomDuration);
    readNumber(file, "PreloadPercentagePerMPHDifference", 10.0f, preloadPercentagePerMPHDifference);
    preloadPercentagePerMPHDifference *= PercentPerMphToFraction;
    gLoadWreckScale =
        readTriple(file, "MinGLoadWreckScale", "MaxGLoadWreckScale", "OverDriveGLoadWreckScale",
                   minGLoadWreckScale, maxGLoadWreckScale, overDriveGLoadWreckScale, 80.0f, 100.0f, 102.0f);
    keep(file, "RandomStartGateDelay", randomStartGateDelay);
    keep(file, "ClutchStartProbability", clutchStartProbability);
    keep(file, "WheelieStartProbability", wheelieStartProbability);
    keep(file, "WheelieStartMinDuration", wheelieStartMinDuration);
    keep(file, "WheelieStartMaxDuration", wheelieStartMaxDuration);
    keep(file, "WheelieMinPullBackWithClutch", wheelieMinPullBackWithClutch);
    keep(file, "WheelieMaxPullBackWithClutch", wheelieMaxPullBackWithClutch);
    keep(file, "WheelieMinPullBackWithoutClutch", wheelieMinPullBackWithoutClutch);
    keep(file, "WheelieMaxPullBackWithoutClutch", wheelieMaxPullBackWithoutClutch);
    keep(file, "CrossUpProbability", crossUpProbability);
    keep(file, "CrossUpMinDuration", crossUpMinDuration);
    keep(file, "CrossUpMaxDuration", crossUpMaxDuration);
    keep(file, "CrossUpMinHeight", crossUpMinHeight);
}

void QvVehicleAIInterface::readDriverCharacter(ParamFile& file, QvVehicleAIClass& ai) {
    keepVector(file, "SteeringJitterFilter", ai.steeringJitterFilter);
    keepVector(file, "SteeringRateFilter", ai.steeringRateFilter);
    keep(file, "SteeringGain", ai.steeringGain);
    keep(file, "MinRandomOffset", ai.minRandomOffset);
    keep(file, "MaxRandomOffset", ai.maxRandomOffset);
    keep(file, "MaxDriftSize", ai.raceMaxDriftSize);
    keep(file, "MaxDesiredOffsetDriftRate", ai.maxOffsetDriftRate);
    keep(file, "NoTrackOffsetLookAhead", ai.noTrackOffsetLookAhead);
    keep(file, "NoTrackOffsetMinTurnDP", ai.noTrackOffsetMinTurnDP);
    keepRange(file, "NearCollisionRange", ai.nearCollisionRange);
    // Some vehicle types look ahead by fixed distances, whatever the character says.
    switch (vehicleType) {
    case AIVehicleBiplane:
        ai.raceMaxLookAhead = 200.0f;
        ai.raceMinLookAhead = 100.0f;
        ai.lookAheadGain = 8.0f;
        break;
    case AIVehicleHelicopter:
        ai.raceMaxLookAhead = 100.0f;
        ai.raceMinLookAhead = 20.0f;
        ai.lookAheadGain = 4.0f;
        break;
    case AIVehicleBuggy:
    case AIVehicleMonsterTruck:
    case AIVehicleBaja:
        ai.raceMaxLookAhead = 85.0f;
        ai.raceMinLookAhead = 20.0f;
        ai.lookAheadGain = 5.0f;
        ai.nearCollisionRange = 13.0f;
        break;
    default:
        keep(file, "MaxLookAheadDistance", ai.raceMaxLookAhead);
        keep(file, "MinLookAheadDistance", ai.raceMinLookAhead);
        break;
    }
    keep(file, "OversteerCorrectionGain", ai.oversteerCorrectionGain);
    keep(file, "SpeedMinTolerance", ai.speedMinTolerance);
    keep(file, "SpeedMaxTolerance", ai.speedMaxTolerance);
    ai.nearCollisionResponseScale =
        derived(minNearCollisionAvoidanceResponseScale, maxNearCollisionAvoidanceResponseScale);
    keepRange(file, "FarCollisionRange", ai.farCollisionRange);
    readNumber(file, "FarCollisionAvoidanceRadius", 7.0f, ai.farCollisionAvoidanceRadius);
    readNumber(file, "FarCollisionAvoidanceResponseScale", 0.125f, ai.farCollisionAvoidanceResponseScale);
    readNumber(file, "FarCollisionBrakingApproachRateLimit", 2.0f, ai.farCollisionBrakingApproachRateLimit);
    readNumber(file, "FarCollisionMinBrakingSpeed", 20.0f, ai.farCollisionMinBrakingSpeed);
    readNumber(file, "FarCollisionBrakingResponseScale", 1.0f, ai.farCollisionBrakingResponseScale);
    float separation = 0.0f;
    if (readNumber(file, "NearCollisionSeperationRate", 0.0f, separation) != 0)
        ai.nearCollisionSeparationRate = separation * 0.1f;
    keep(file, "NearCollisionBrakingResponse", ai.nearCollisionBrakingResponse);
    keep(file, "PassingSpeed", ai.passingSpeed);
    readNumber(file, "NearCollisionMinBrakingSpeed", 20.0f, ai.nearCollisionMinBrakingSpeed);
    keep(file, "FrontLateralAvoidanceWindow", ai.frontLateralAvoidanceWindow);
    keep(file, "RearLateralAvoidanceWindow", ai.rearLateralAvoidanceWindow);
    keep(file, "RollGain", ai.rollGain);
    keep(file, "RollControlDistance", ai.rollControlDistance);
    keep(file, "PitchControlDistance", ai.pitchControlDistance);
    keep(file, "PitchGain", ai.pitchGain);
    keep(file, "PitchJitterDeadZone", ai.pitchBlend);
    keep(file, "MinimumStuntInterval", ai.raceStuntInterval);
    keep(file, "StuntProbability", ai.raceStuntProbability);
    float landingPitch = 0.0f;
    if (readNumber(file, "LandingPitchAngle", 0.0f, landingPitch) != 0)
        ai.landingPitchAngle = landingPitch * DegreesToRadians;
}

std::int32_t QvVehicleAIInterface::loadCharacter(std::int32_t index) {
    characterIndex = index;
    ParamFile file;
    const std::string name = aiCharacterFileName(dataPathPrefix);
    if (file.load(name) == 0) return 0;
    QvVehicleAIClass* d = driver;

    if (file.selectSection("DefaultALODSettings") != 0) {
        keep(file, "MinALODWindow", minALODWindow);
        keep(file, "MaxALODWindow", maxALODWindow);
        keep(file, "MinALODLowerLimit", minALODLowerLimit);
        keep(file, "MaxALODLowerLimit", maxALODLowerLimit);
        keep(file, "MinALODUpperLimit", minALODUpperLimit);
        keep(file, "MaxALODUpperLimit", maxALODUpperLimit);
        keep(file, "MinALODSpeed", minALODSpeed);
        keep(file, "MaxALODSpeed", maxALODSpeed);
        keep(file, "MinALODLeadWindow", minALODLeadWindow);
        keep(file, "MaxALODLeadWindow", maxALODLeadWindow);
        if (d != nullptr) {
            d->alodWindow = derived(minALODWindow, maxALODWindow);
            d->alodLowerLimit = derived(minALODLowerLimit, maxALODLowerLimit);
            d->alodUpperLimit = derived(minALODUpperLimit, maxALODUpperLimit);
            d->alodSpeed = derived(minALODSpeed, maxALODSpeed) * MphToFeetPerSecond;
            d->alodLeadWindow = derived(minALODLeadWindow, maxALODLeadWindow);
        }
    }

    char section[24];
    std::snprintf(section, sizeof section, "AI_%d", static_cast<int>(index));
    // A missing section leaves every key absent: the ones with defaults take them.
    file.selectSection(section);

    readInterfaceCharacter(file);
    if (d != nullptr) readDriverCharacter(file, *d);

    // Each character starts a little differently.
    randomStartGateDelay *= randomFloat();
    wheelieStartMaxDuration = (wheelieStartMaxDuration - 0.5f) * randomFloat() + 0.5f;
    return 1;
}

} // namespace engine
