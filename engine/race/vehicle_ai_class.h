// The computer driver of one vehicle: once a step it reads the vehicle's state through the
// vehicle's VehicleAIInterface, runs its driving mode (race along the track path, waypoint
// race through the course gates, free roaming), bends the chosen way around obstacles,
// decides on stunts in the air, and turns the desired direction and speed into steering,
// pitch, throttle and brake, which it hands back through the same interface.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"
#include "engine/race/track_position.h"
#include "engine/race/vehicle_ai_interface.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class DynamicRayCollisionObject;
class GateClass;
class RaceStatusClass;
class TrackType;
struct RacerRecord;
struct SegmentSetResult;

// Driving modes.
enum VehicleAIMode : std::int32_t {
    AIModeRace = 2,
    AIModeRoam = 3,
    AIModeWaypoint = 4,
};

// The way racers pass a gate: against its normal.
Vec3 gateTravelDirection(const GateClass& gate);

class VehicleAIClass : public GameObject, public VehicleAIRecord {
public:
    static constexpr int RandomCount = 10;

    explicit VehicleAIClass(bool active = true);
    // Detaches from the interface; frees the ray fan.
    ~VehicleAIClass() override;

    // The vehicle's interface (not owned), the flags and 1 << the vehicle type.
    void attach(VehicleAIInterface* interface, std::uint32_t flagBits, std::uint32_t typeBit);

    // readState, the mode step, the control law, the vehicle's extra step and applyControls.
    int tick(float dt) override;

    // Bends direction and lowers speed around racers, obstacles, plants and steep climbs
    // with a fan of rays; asks the vehicle when every ray is blocked.
    virtual void avoidObstacles(const Vec3& from, const Vec3& inDirection, Vec3& outDirection, float inSpeed,
                                float& outSpeed);
    // How far ahead to aim, from a reference point; the path position is found again when
    // there is none or the racer is off the path.
    virtual float computeLookAhead(TrackType* track, int onPath, const Vec3& point, float distanceLeft,
                                   float limit);
    virtual float lookAheadFromPathPoint();
    // The look-ahead toward a point that is passed along direction.
    virtual float lookAheadFromPoint(const Vec3* point, const Vec3* direction);
    virtual void updateStunts(float dt);
    // The position distance ahead of from, and the place on the walked route nearest to point.
    virtual int findPathPoint(TrackType* track, const TrackPosition& from, TrackPosition* out,
                              const Vec3* point, TrackPosition* routeNearestOut, float distance,
                              float speedNow, const float* randoms, int skipClosed, int insideTest,
                              float maxWalk);
    // Aims lookAhead along the path with the drifting offset, and takes the path's speed
    // (usePointSpeed) or the default one.
    virtual void followPath(float dt, TrackType* track, int usePointSpeed, float lookAhead, float& outSpeed,
                            Vec3& outDirection);
    virtual void updateControls();
    // Steers for the line through point along direction: the approach point first, then a
    // point lookAhead nearer than the vehicle's projection onto the line. 0 without a point.
    virtual int steerToPoint(const Vec3* point, const Vec3* direction, float pointSpeed, float distanceToGo,
                             float approach, float lookAhead);
    // The mode steps: 0 when the race, racer or path they need is missing.
    virtual int raceStep(float dt);
    virtual int waypointStep(float dt);
    virtual int roamStep(float dt);
    // The rubber band: caps speed while ahead of the leading local player. 0 without a speed.
    virtual int limitSpeed(float* speedInOut);
    // Back to the start gate's place on the path, with the offset from it fading out.
    virtual void resetOnPath();
    // Put back on the track during the race: the driver finds its place on the path again from
    // where the vehicle now stands, with no offset left from the grid.
    void rejoinPath();

    // The fan of the last avoidance step: each ray's direction and allowed speed.
    int fanRayCount() const { return static_cast<int>(rayAllowed_.size()); }
    float rayAllowedSpeed(int ray) const { return rayAllowed_[static_cast<std::size_t>(ray)]; }
    const Vec3& rayDirection(int ray) const { return rayDirections_[static_cast<std::size_t>(ray)]; }
    float rayGroundHeight(int ray) const { return rayGroundHeights_[static_cast<std::size_t>(ray)]; }
    // Why rays were blocked in the last avoidance step (AIBlock bits).
    std::uint32_t lastBlockFlags() const { return lastBlockFlags_; }

    VehicleAIInterface* aiInterface = nullptr;
    std::uint32_t modeFlags = 0; // bits 0 and 1: roaming picks random destinations
    std::uint32_t vehicleTypeBit = 0;
    std::int32_t drivingMode = 0;

    // The race, the vehicle's racer in it and the track path followed; not owned.
    RacerRecord* racer = nullptr;
    RaceStatusClass* raceStatus = nullptr;
    TrackType* trackPath = nullptr;
    // The driver's place on the path.
    TrackPosition pathPosition;

    // Errors of the last control step.
    float yawError = 0.0f;
    float pitchError = 0.0f;
    float rollError = 0.0f;

    // In [0, 1): the branch choices of the path queries.
    float randomNumbers[RandomCount] = {};

    // A slowly drifting offset from the racing line.
    float lateralOffset = 0.0f;
    float desiredOffset = 0.0f;
    float driftTimer = 0.0f;
    float nextDriftTime = 0.0f;
    float minRandomOffset = 0.0f;
    float maxRandomOffset = 5.0f;
    float maxOffsetDriftRate = 10.0f; // feet a second
    float minDriftInterval = 2.0f;
    float maxDriftInterval = 20.0f;

    // The offset from the line at the start, faded out once the race runs.
    float startOffset = 0.0f;
    float startFadeTime = 3.0f;
    float startFadeRate = 0.0f;
    float startFadeElapsed = 0.0f;

    // Stunts.
    float minStuntInterval = 10.0f;
    float stuntTimer = 0.0f;
    float stuntProbability = 0.0f; // percent
    float airTime = 0.0f;
    float expectedAirTime = 0.0f;
    std::int32_t stuntId = 0;

    // Tuning.
    float steerScale = 1.0f;
    float pitchScale = 1.0f;
    float yawScale = 1.0f;
    float steeringGain = 2.5f;
    float oversteerCorrectionGain = 1.5f;
    float pitchErrorGain = 0.2f;
    float minLookAhead = 20.0f;
    float maxLookAhead = 100.0f;
    float lookAheadGain = 3.0f;
    float noTrackOffsetLookAhead = 100.0f;
    float noTrackOffsetMinTurnDP = 0.707f;
    float minSpeed = 40.0f;
    // The share of the path's speeds the vehicle takes (a heavy one turns and brakes late).
    float pathSpeedScale = 1.0f;
    float defaultSpeed = 50.0f;
    float speedMinTolerance = 10.0f;
    float speedMaxTolerance = 10.0f;
    float airDriftLimit = 10.0f; // sideways speed in the air above which the direction bends
    float pitchControlDistance = 20.0f;
    float pitchGain = 10.0f;
    float pitchBlend = 0.1f;
    float landingPitchAngle = 0.0f;
    // On the ground, sliding further from its heading than this cosine (above the speed), the
    // driver lifts off the throttle: driving wheels spinning in a slide only turn it into a spin.
    float tractionSlipCosine = 0.866f;
    float tractionMinSpeed = 8.0f;

    // Avoidance.
    float nearCollisionRange = 0.0f;
    float farCollisionRange = 0.0f;
    std::int32_t rayCount = 11;
    float rayHeight = 1.0f;
    float rayLength = 100.0f;
    float climbProbeDistance = 20.0f;
    float maxClimbSlope = 0.5f;
    float climbMinSpeed = 40.0f;
    float lateralMargin = 150.0f;
    float lateralDamping = 2.0f;

    // Waypoint races and roaming.
    float gateSpeed = 100.0f;
    float approachDistance = 160.0f;
    struct RoamGoal {
        Vec3 point{0, 0, 0, 1};
        Vec3 direction{0, 0, 1, 0};
        float speed = 0.0f;
    };
    std::int32_t roamState = 0; // 0 choose, 1 follow a segment, 2 a free point, 3 a segment start
    Vec3 roamHome{0, 0, 0, 1};
    float roamRadius = 0.0f; // negative: any distance
    RoamGoal roamGoal;
    RoamGoal* roamTarget = nullptr;

protected:
    // Moving on the ground further from its heading than the traction allows.
    bool slidingOnGround() const;
    // Redraws the ten branch numbers.
    void drawRandomNumbers();
    // The four controls at rest, for a racer that is not racing.
    void clearControls();
    // What every mode step ends with: avoidance, stunts, the rubber band (where the mode
    // has one) and the desired velocity handed to the vehicle when asked for. 1.
    int endModeStep(float dt, bool rubberBand);

private:
    // The path node under the driver: a jump point, and the air time its jump is marked with.
    bool atJumpPoint() const;
    float nodeExpectedAirTime() const;
    // Backs off along the path after a missed gate until the gate lies far enough ahead.
    void recoverMissedGate(float lookAhead);
    // The route from the track's start to to, searched on it, emptied again.
    int nearestOnRouteFromStart(const TrackPosition& to, const Vec3& point, TrackPosition* out);
    // Lowers the rays' speeds for the other racers that would come near; their block reasons.
    std::uint32_t avoidRacers(const Vec3& from);
    // Creates the fan and its per-ray arrays on first use; false when it cannot.
    bool ensureRayFan();

    std::unique_ptr<DynamicRayCollisionObject> rayFan_;
    std::unique_ptr<SegmentSetResult> rayHits_;
    std::vector<float> rayGroundHeights_;
    // Per step, one entry a ray: allowed speeds and directions.
    std::vector<float> rayAllowed_;
    std::vector<Vec3> rayDirections_;
    std::vector<Vec3> rayEnds_;
    std::uint32_t lastBlockFlags_ = 0;
};

} // namespace engine
