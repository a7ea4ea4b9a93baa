// What a race keeps of one racer: place, laps and times, progress on the track path,
// indicators, score, tricks and jump records. The racer's vehicle writes its own state
// (position, motion, ground contact) into it every step; the race status owns the rest.
#pragma once

#include "engine/core/math/vec3.h"
#include "engine/race/track_position.h"

#include <cstdint>

namespace engine {

class RaceStatusVehicleInterface;
class TrackGateClass;

// One trick of a racer's open combo; taken from the race's fixed pool.
struct TrickRecord {
    enum : std::uint32_t {
        FlagCounted = 0x01,
        // Either bit truncates the value to the unit.
        FlagsTruncation = 0x06,
        FlagInProgress = 0x10,
        FlagTimed = 0x20, // its points grow with time
    };

    std::uint32_t flags = 0;
    std::int32_t id = 0;
    float points = 0.0f;
    float basePoints = 0.0f;
    float pointsPerSecond = 0.0f;
    float multiplier = 0.0f;
    std::int32_t tag = 0;
    float time = 0.0f;
    float unit = 0.0f; // not above 0: no truncation
    TrickRecord* next = nullptr;
};

// One completed lap, newest first in the racer's list.
struct LapRecord {
    float lapTime = 0.0f;
    float lapStartTime = 0.0f; // race time when the lap ended
    float speed = 0.0f;
    std::int32_t lapNumber = 0;
    std::int32_t position = 0;
    LapRecord* next = nullptr;
};

struct RacerRecord {
    enum : std::uint32_t {
        FlagFinished = 0x1,
        FlagRacing = 0x2,
        FlagLocalPlayer = 0x4,
        FlagAi = 0x8,
        FlagGhost = 0x10,
        FlagComboOpen = 0x20,
        FlagTrickInProgress = 0x40,
        FlagOnGround = 0x200, // written by the vehicle every step
        FlagWasOnGround = 0x400,
        FlagOffTrackShown = 0x800,
        FlagWrongWayShown = 0x1000,
        FlagTimedOut = 0x2000,
        FlagRemote = 0x4000,
        FlagAwaitingStart = 0x8000,
        FlagNoBestLap = 0x10000,
        FlagHoldTime = 0x20000,
        FlagAirStats = 0x40000,
        FlagLanded = 0x80000,
        FlagKeepBestLap = 0x100000,
        FlagDisqualified = 0x200000,
        FlagTargetFromPath = 0x400000,
        FlagOffTrackReset = 0x800000,
    };

    // What the activities add their racers with.
    static constexpr std::uint32_t LocalPlayerFlags = FlagAirStats | FlagLocalPlayer;
    static constexpr std::uint32_t AiFlags = FlagAirStats | FlagAi;
    static constexpr std::uint32_t RemoteFlags = FlagAirStats | FlagRemote;
    static constexpr std::uint32_t GhostFlags = FlagKeepBestLap | FlagGhost;

    // The distance of a goal not measured yet.
    static constexpr float NoGoalDistance = 1000000.0f;

    bool has(std::uint32_t bits) const { return (flags & bits) != 0; }

    std::int32_t index = 0;
    RaceStatusVehicleInterface* vehicle = nullptr;
    std::uint32_t flags = 0;
    float goalDistancePrev = 0.0f;
    float goalDistance = 0.0f;
    float pathOffset = 0.0f;
    float progress = 0.0f; // the ordering key of track-path and gate races
    float distanceTravelled = 0.0f;
    float completedDistance = 0.0f;
    float lapDistance = 0.0f;
    std::int32_t position = 0; // 1 first; 0 until ordered
    std::int32_t laps = 0;
    std::int32_t runs = 0;
    std::int32_t gatesPassed = 0;
    std::int32_t onTrack = 0;
    float lastLapTime = 0.0f;
    float lapStartTime = 0.0f;
    float bestLapTime = 0.0f; // 0: none
    std::int32_t bestLapIndex = 0;
    Vec3 worldPosition;    // written by the vehicle
    Vec3 previousPosition; // where it was at the previous step
    TrackGateClass* nextGate = nullptr;
    std::int32_t gatesThisLap = 0;
    TrackPosition trackPosition;
    TrackPosition lastGoodTrackPosition;
    TrackPosition targetTrackPosition;
    float raceTime = 0.0f;
    float lapTime = 0.0f;
    float gap = 0.0f; // seconds behind the leader; the leader's is minus the second's
    float offTrackTime = 0.0f;
    float timeLeft = 0.0f;
    TrickRecord* tricks = nullptr; // newest first
    std::int32_t trickCount = 0;
    float comboTime = 0.0f;
    float score = 0.0f;
    float pendingTrickPoints = 0.0f;
    std::int32_t jumps = 0;
    float jumpDistance = 0.0f;
    float bestJumpDistance = 0.0f;
    float jumpHeight = 0.0f;
    float bestJumpHeight = 0.0f;
    float airTime = 0.0f;
    float bestAirTime = 0.0f;
    float heightAboveGround = 0.0f; // written by the vehicle
    float speed = 0.0f;             // written by the vehicle: the length of its velocity
    Vec3 velocity;                  // written by the vehicle
    Vec3 forward;                   // written by the vehicle: the body's axes
    Vec3 up;
    Vec3 trackDirection;
    float offTrackIndicatorTime = 0.0f;
    float offTrackBlinkTime = 0.0f;
    float offTrackNotifyTime = 0.0f;
    float wrongWayTime = 0.0f;
    float wrongWayBlinkTime = 0.0f;
    float noProgressTime = 0.0f;
    Vec3 targetDirection;
    Vec3 takeoffPosition;
    Vec3 landingPosition;
    float groundTime = 0.0f;
    LapRecord* lapRecords = nullptr; // newest first
    float timer = 0.0f;              // the owner's; counted down while positive
    // Further objects told everything the vehicle is told, linked through nextListener.
    RaceStatusVehicleInterface* listeners = nullptr;
    RacerRecord* next = nullptr; // in race order
};

} // namespace engine
