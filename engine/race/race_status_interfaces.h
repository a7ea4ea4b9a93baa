// The two sides a race status talks to. Every racer's vehicle carries a
// RaceStatusVehicleInterface: the race asks it to refresh the racer's record each step,
// hands it its steering target and tells it what happens to its racer. The race's
// listener (the owning activity) is a RaceStatusEventInterface and hears everything that
// happens in the race. Every operation of both bases does nothing and answers 0.
#pragma once

#include "engine/core/actor.h"
#include "engine/core/math/vec3.h"

#include <cstdint>

namespace engine {

class Actor;
class RaceStatusClass;
class TrackGateClass;
class TrackType;
struct RacerRecord;
struct TrackPosition;
struct TrickRecord;

// The racer side. Further objects of this interface may be chained to a racer as its
// racer listeners (through nextListener) and hear what the vehicle hears.
class RaceStatusVehicleInterface {
public:
    RaceStatusVehicleInterface() = default;
    RaceStatusVehicleInterface(const RaceStatusVehicleInterface&) = delete;
    RaceStatusVehicleInterface& operator=(const RaceStatusVehicleInterface&) = delete;
    virtual ~RaceStatusVehicleInterface() = default;

    // Every step and at every reset of the racer: write worldPosition, velocity, speed,
    // forward, up, heightAboveGround and the onGround flag into the record.
    virtual std::int32_t update(RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onLapCompleted(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onBestLap(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    // Gate race: the next gate was passed.
    virtual std::int32_t onGateReached(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    // Laps done, or the free-roam time budget spent.
    virtual std::int32_t onFinished(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onRaceOver() { return 0; }
    // Every step: the point and direction the computer driver steers for; flag is 1.
    virtual std::int32_t setTarget(const Vec3& /*point*/, const Vec3& /*direction*/,
                                   const TrackPosition& /*position*/, std::int32_t /*flag*/) {
        return 0;
    }
    // A course gate or the finish gate.
    virtual std::int32_t onCourseGatePassed(RaceStatusClass* /*race*/, TrackGateClass* /*gate*/) { return 0; }
    // Crossed outside the gate's extent.
    virtual std::int32_t onCourseGateMissed(RaceStatusClass* /*race*/, TrackGateClass* /*gate*/) { return 0; }
    virtual std::int32_t onTriggerPassed(RaceStatusClass* /*race*/, TrackGateClass* /*trigger*/) { return 0; }
    virtual std::int32_t onTriggerMissed(RaceStatusClass* /*race*/, TrackGateClass* /*trigger*/) { return 0; }
    // lost: 1 when the racer fell behind other (the racer now ahead), 0 when it passed
    // other (the racer now behind).
    virtual std::int32_t onPositionChanged(RaceStatusClass* /*race*/, RacerRecord* /*racer*/,
                                           RacerRecord* /*other*/, std::int32_t /*lost*/) {
        return 0;
    }
    virtual std::int32_t onBecameLeader(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    // The score or the pending trick points changed; a nonzero answer keeps the racer
    // listeners from hearing it.
    virtual std::int32_t onScoreChanged(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onTricksBegun(RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onTricksCommitted(RacerRecord* /*racer*/, std::int32_t /*apply*/,
                                           float /*multiplier*/) {
        return 0;
    }
    virtual std::int32_t onTrickStarted(RacerRecord* /*racer*/, TrickRecord* /*trick*/) { return 0; }
    // trick may be null when no trick matched.
    virtual std::int32_t onTrickFinished(RacerRecord* /*racer*/, std::int32_t /*landed*/,
                                         float /*multiplier*/, TrickRecord* /*trick*/) {
        return 0;
    }
    // The off-track indicator changed (and at every reset).
    virtual std::int32_t onOffTrackChanged(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    // Off the track: once a second.
    virtual std::int32_t onOffTrackWarning(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onWrongWayChanged(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    // targetDirection was recomputed (and at every reset).
    virtual std::int32_t onTargetChanged(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    // A step without forward progress.
    virtual std::int32_t onNoProgress(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    // Off the track for the reset delay: the vehicle puts itself back on the track.
    virtual std::int32_t onOffTrackReset(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onTimeUp(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onDisqualified(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    // The vehicle only, not the racer listeners.
    virtual std::int32_t onRaceStarted(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onCountdown(float /*total*/, float /*elapsed*/, float /*interval*/) { return 0; }
    // Not called by the race status.
    virtual std::int32_t reserved29(void* /*first*/, void* /*second*/) { return 1; }
    // A computer driver's racer was reset.
    virtual std::int32_t onAiReset(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onBestJumpDistance(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onBestJumpHeight(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onBestAirTime(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    // Not called by the race status.
    virtual std::int32_t reserved34() { return 0; }
    virtual std::int32_t reserved35() { return 0; }
    // The activity attaches the race after adding the racer, and null when it removes it.
    virtual std::int32_t attachRace(RaceStatusClass* /*race*/) { return 0; }
    // Not called by the race status: the vehicle places itself at the point, facing the
    // direction.
    virtual std::int32_t placeAt(const Vec3& /*point*/, const Vec3& /*direction*/, std::int32_t /*flag*/) {
        return 0;
    }
    // onGround: 1 landed, 0 took off.
    virtual std::int32_t onGroundContact(RaceStatusClass* /*race*/, RacerRecord* /*racer*/,
                                         std::int32_t /*onGround*/) {
        return 0;
    }
    // The vehicle side's own messages; not called by the race status. Kind 3 asks the
    // race to reset the racer.
    virtual std::int32_t vehicleEvent(std::int32_t /*kind*/, void* /*data*/, std::int32_t /*first*/,
                                      std::int32_t /*second*/) {
        return 0;
    }

    static constexpr std::int32_t VehicleEventReset = 3;

    // Set by the activity from what addRacer returns; cleared when the racer is removed.
    RacerRecord* racer = nullptr;
    // Set by addRacer.
    RaceStatusClass* race = nullptr;
    // A second racer tied to this one: the ghost of a player (addLinkedRacer).
    RacerRecord* linkedRacer = nullptr;
    std::uintptr_t ownerWords[4] = {};
    // The next racer listener of the racer this object listens to.
    RaceStatusVehicleInterface* nextListener = nullptr;
};

// The vehicle's part: the racer side, registered on the vehicle's actor under
// "RaceStatusVehicleInterface", where the activity finds it.
class RaceStatusVehicleActorInterface : public RaceStatusVehicleInterface, public ActorInterface {
public:
    static constexpr const char* InterfaceName = "RaceStatusVehicleInterface";

    RaceStatusVehicleActorInterface(std::uint32_t* ownerMask, std::uint32_t ownerValue)
        : ActorInterface(InterfaceName, ownerMask, ownerValue) {}

    // What the actor exposes under the name, or null.
    static RaceStatusVehicleActorInterface* find(Actor& actor);
};

// The race side: the race's listener. It may carry a chain of further listeners (chain,
// then next), told after it in chain order.
class RaceStatusEventInterface {
public:
    RaceStatusEventInterface() = default;
    RaceStatusEventInterface(const RaceStatusEventInterface&) = delete;
    RaceStatusEventInterface& operator=(const RaceStatusEventInterface&) = delete;
    virtual ~RaceStatusEventInterface() = default;

    virtual std::int32_t onLapCompleted(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onBestLap(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    // Gate race: the next gate was passed.
    virtual std::int32_t onGateReached(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onRacerFinished(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onRaceOver() { return 0; }
    // A course gate or the finish gate.
    virtual std::int32_t onCourseGatePassed(RaceStatusClass* /*race*/, RacerRecord* /*racer*/,
                                            TrackGateClass* /*gate*/) {
        return 0;
    }
    virtual std::int32_t onCourseGateMissed(RaceStatusClass* /*race*/, RacerRecord* /*racer*/,
                                            TrackGateClass* /*gate*/) {
        return 0;
    }
    virtual std::int32_t onTriggerPassed(RaceStatusClass* /*race*/, RacerRecord* /*racer*/,
                                         TrackGateClass* /*trigger*/) {
        return 0;
    }
    virtual std::int32_t onTriggerMissed(RaceStatusClass* /*race*/, RacerRecord* /*racer*/,
                                         TrackGateClass* /*trigger*/) {
        return 0;
    }
    // lost: 1 when the racer fell behind other, 0 when it passed other.
    virtual std::int32_t onPositionChanged(RaceStatusClass* /*race*/, RacerRecord* /*racer*/,
                                           RacerRecord* /*other*/, std::int32_t /*lost*/) {
        return 0;
    }
    // Some place changed in this step's ordering.
    virtual std::int32_t onOrderChanged(RaceStatusClass* /*race*/) { return 0; }
    // Not more often than leaderInterval allows.
    virtual std::int32_t onNewLeader(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onScoreChanged(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onTricksBegun(RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onTricksCommitted(RacerRecord* /*racer*/, std::int32_t /*apply*/,
                                           float /*multiplier*/) {
        return 0;
    }
    virtual std::int32_t onTrickStarted(RacerRecord* /*racer*/, TrickRecord* /*trick*/) { return 0; }
    // trick may be null when no trick matched.
    virtual std::int32_t onTrickFinished(RacerRecord* /*racer*/, std::int32_t /*landed*/,
                                         float /*multiplier*/, TrickRecord* /*trick*/) {
        return 0;
    }
    // Not called by the race status.
    virtual std::int32_t reserved18() { return 0; }
    // Ghost race: a racer crossed the line the first time (rolling start).
    virtual std::int32_t onFirstCrossing(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onGhostStarted(RaceStatusClass* /*race*/, RacerRecord* /*ghost*/) { return 0; }
    // The ghost was put back to the start for the player's next run.
    virtual std::int32_t onGhostRestarted(RaceStatusClass* /*race*/, RacerRecord* /*ghost*/) { return 0; }
    // The ghost takes over the player's better lap.
    virtual std::int32_t onGhostImproved(RaceStatusClass* /*race*/, RacerRecord* /*racer*/,
                                         RacerRecord* /*ghost*/) {
        return 0;
    }
    virtual std::int32_t onCountdown(float /*total*/, float /*elapsed*/, float /*interval*/) { return 0; }
    // The off-track indicator changed (and at every reset).
    virtual std::int32_t onOffTrackChanged(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    // Off the track: once a second.
    virtual std::int32_t onOffTrackWarning(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onWrongWayChanged(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onNoProgress(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    // targetDirection was recomputed (and at every reset).
    virtual std::int32_t onTargetChanged(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onOffTrackReset(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onTimeUp(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onDisqualified(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    // The listener only, not its chain.
    virtual std::int32_t onRaceStarted(RaceStatusClass* /*race*/) { return 0; }
    virtual std::int32_t onBestJumpDistance(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onBestJumpHeight(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    virtual std::int32_t onBestAirTime(RaceStatusClass* /*race*/, RacerRecord* /*racer*/) { return 0; }
    // onGround: 1 landed, 0 took off.
    virtual std::int32_t onGroundContact(RaceStatusClass* /*race*/, RacerRecord* /*racer*/,
                                         std::int32_t /*onGround*/) {
        return 0;
    }
    // Not called by the race status.
    virtual std::int32_t reserved37() { return 0; }
    // A track path was loaded (the listener only).
    virtual std::int32_t onTrackLoaded(TrackType* /*track*/) { return 0; }
    // The listener only: write source dropped onto the terrain to destination (the race
    // passes a gate centre as both).
    virtual std::int32_t placeOnGround(Vec3 /*source*/, Vec3& /*destination*/) { return 0; }
    // Not called by the race status.
    virtual std::int32_t reserved40() { return 0; }

    // The race it listens to.
    RaceStatusClass* race = nullptr;
    // The first chained further listener.
    RaceStatusEventInterface* chain = nullptr;
    std::uintptr_t ownerWords[2] = {};
    // Least time between two new-leader notifications (0: none).
    float leaderInterval = 0.0f;
    // Time since the last new-leader notification: zeroed by the race when it tells,
    // advanced by the owner.
    float leaderElapsed = 0.0f;
    // The next listener of the chain this one is in.
    RaceStatusEventInterface* next = nullptr;
};

} // namespace engine
