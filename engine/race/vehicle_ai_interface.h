// What a computer driver and the vehicle it drives share: the record of the vehicle's state
// that the vehicle fills each step, the driver's flags and the controls it hands back, and
// the operations every vehicle type implements for its driver. The driver steers its
// vehicle through nothing else.
#pragma once

#include "engine/core/math/vec3.h"

#include <cstdint>

namespace engine {

class SearchableObject;

// Bits of VehicleAIRecord::flags.
enum VehicleAIFlag : std::uint32_t {
    AIFlagAvoidObstacles = 0x1,
    AIFlagStuntsAllowed = 0x2,
    AIFlagStuntArmed = 0x8,
    AIFlagStuntBlocked = 0x10, // set by readState
    AIFlagOnGround = 0x20,     // set by readState
    AIFlagOnPath = 0x40,       // 0x40 and 0x80 both set while on the track path
    AIFlagOnPathSkipObjects = 0x80,
    AIFlagBlockedResponse = 0x100, // set by onBlocked when the vehicle reacts
    AIFlagSpeedLimited = 0x400,    // the rubber band against the leading local player
    AIFlagPublishVelocity = 0x800,
    AIFlagTrackOnPath = 0x1000,
    AIFlagStuntsAnywhere = 0x2000,
    AIFlagBlendNodeSpeeds = 0x8000,
    AIFlagStuntRequested = 0x80000,
    AIFlagVehicleUpdate = 0x200000,
    AIFlagWasOnGround = 0x400000,
    AIFlagDrift = 0x800000,
    AIFlagRecentreLookAhead = 0x1000000,
    AIFlagRefuseSteepClimbs = 0x2000000,
    AIFlagPastApproachPoint = 0x8000000,
    AIFlagGroundVehicle = 0x40000000,
    AIFlagMissedGateRecovery = 0x80000000u,
};

// Reasons handed to VehicleAIInterface::onBlocked.
enum VehicleAIBlock : std::uint32_t {
    AIBlockRacer = 0x1,      // a racer ahead leaves no forward speed
    AIBlockObject = 0x2,     // a collision object on a ray or its neighbour; also "stuck"
    AIBlockVegetation = 0x4, // a plant on a ray
    AIBlockSteepClimb = 0x10,
};

// The driver's record: the vehicle writes the state part in readState and reads the
// controls in applyControls. Feet, seconds and radians.
struct VehicleAIRecord {
    std::uint32_t flags = 0;

    // Vehicle state: the rows of the vehicle's world matrix and its motion.
    Vec3 axisX{1, 0, 0, 0}; // right
    Vec3 axisY{0, 1, 0, 0}; // up
    Vec3 axisZ{0, 0, 1, 0}; // forward
    Vec3 position{0, 0, 0, 1};
    Vec3 velocity;
    Vec3 angularRates; // x pitch rate, y yaw rate, z roll rate
    float speed = 0.0f;
    Vec3 previousPosition{0, 0, 0, 1};
    float groundHeight = 0.0f; // terrain height under the vehicle (an aircraft's: also ahead)
    float groundBelow = 0.0f;  // terrain height right under the vehicle
    Vec3 groundNormal{0, 1, 0, 0};

    // Controls: throttle and brake 0..1, the others -1..1 (yawControl: aircraft).
    float throttle = 0.0f;
    float brake = 0.0f;
    float steer = 0.0f;
    float pitchControl = 0.0f;
    float yawControl = 0.0f;
    Vec3 desiredVelocity; // x and z only

    // Where the driver wants to go this step.
    Vec3 targetPoint{0, 0, 0, 1};
    Vec3 desiredDirection{0, 0, 1, 0}; // horizontal, unit
    float targetSpeed = 0.0f;

    // Rubber band against the leading local player; the vehicle's speed class may set them.
    float alodWindow = 50.0f;
    float alodUpperLimit = 0.5f;
    float alodLowerLimit = 0.5f;
    float alodSpeed = 70.0f;
    float alodLeadWindow = 75.0f;
    float maxDriftSize = 5.0f;

    // Read only by the vehicle types' own steps.
    float rollControlDistance = 1.0f;
    float rollGain = 10.0f;
};

// Implemented by every vehicle type; the base answers 0 to everything.
class VehicleAIInterface {
public:
    VehicleAIInterface() = default;
    VehicleAIInterface(const VehicleAIInterface&) = delete;
    VehicleAIInterface& operator=(const VehicleAIInterface&) = delete;
    virtual ~VehicleAIInterface() = default;

    // Fills the state part of driverRecord and its on-ground and stunt-blocked flags.
    virtual std::int32_t readState() { return 0; }
    // Takes the driver's controls into the vehicle.
    virtual std::int32_t applyControls(float /*dt*/) { return 0; }
    // Ids 0 to 45.
    virtual std::int32_t startStunt(std::int32_t /*stuntId*/) { return 0; }
    virtual std::int32_t updateDesiredVelocity(float /*dt*/) { return 0; }
    // Nonzero, and the stunt in outStuntId, when a stunt fits the air time.
    virtual std::int32_t chooseStunt(std::int32_t* /*outStuntId*/, float /*airTime*/) { return 0; }
    // The vehicle type's extra step.
    virtual std::int32_t update(float /*dt*/) { return 0; }
    // A search around the vehicle: nonzero when it started; then the entries (kind 2
    // collision objects, kind 3 plants, others ignored) until null, then the end.
    virtual std::int32_t beginNearbyObjects() { return 0; }
    virtual SearchableObject* nextNearbyObject() { return nullptr; }
    virtual std::int32_t endNearbyObjects() { return 0; }
    // The terrain height under point's x and z into its y, and the normal when asked.
    virtual std::int32_t groundHeightAt(Vec3& /*point*/, Vec3* /*outNormal*/) { return 0; }
    // Every avoidance ray is blocked, or the vehicle is stuck (reason AIBlockObject): the
    // vehicle may change the direction and speed, and sets AIFlagBlockedResponse when it reacts.
    virtual float onBlocked(std::uint32_t /*blockFlags*/, Vec3& /*desiredDirection*/, float& /*targetSpeed*/,
                            const Vec3& /*forward*/, float /*speed*/) {
        return 0.0f;
    }
    // Puts the vehicle back on the track.
    virtual std::int32_t resetOntoPath() { return 0; }

    // The record of the driver attached to this interface; null while none is.
    VehicleAIRecord* driverRecord = nullptr;
};

} // namespace engine
