// The track-path race: every step each racer is located on the main track path, its
// progress, laps and times are kept, and it is watched for leaving the track, heading the
// wrong way and making no progress; then the racers are ordered and their gaps computed.
#include "engine/race/race_status_class.h"

#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"

namespace engine {

namespace {

constexpr std::uint32_t Humans = RacerRecord::FlagLocalPlayer | RacerRecord::FlagRemote;

// An indicator due to show: steady, or with a blink period toggling each time its clock
// comes round.
void showIndicator(std::uint32_t& flags, std::uint32_t bit, float& blinkTime, float period, float dt) {
    if (!(period > 0.0f)) {
        flags |= bit;
        return;
    }
    blinkTime += dt;
    if (blinkTime >= period) {
        blinkTime = 0.0f;
        flags ^= bit;
    }
}

Vec3 unitFromTo(const Vec3& from, const Vec3& to) {
    Vec3 d{to.x - from.x, to.y - from.y, to.z - from.z, 0.0f};
    normalize3(d, d);
    return d;
}

} // namespace

int RaceStatusClass::updatePathRace(float dt) {
    if (!racers_ || !mainTrack) return 0;
    TrackType& track = *mainTrack;
    const bool humans = humansTakePart();
    const bool ghostRace = raceKind == KindGhost;
    if (raceKind != KindPractice && !ghostRace) overCheck();
    const TrackGateClass* finish = track.finishGate;
    const TrackPosition line = finish
                                   ? finish->trackPosition
                                   : TrackPosition{track.firstSegment, track.firstSegment->firstNode, 0.0f};
    constexpr std::uint32_t out = RacerRecord::FlagFinished | RacerRecord::FlagTimedOut;
    for (RacerRecord* r = racers_; r; r = r->next) {
        if (r->vehicle) r->vehicle->update(r);
        if (flags & FlagUseTriggers) triggerTest(r);
        const bool racing = (r->flags & RacerRecord::FlagRacing) != 0;
        if (racing && !(r->flags & (out | RacerRecord::FlagDisqualified))) {
            Vec3 step;
            sub3(step, r->worldPosition, r->previousPosition);
            r->distanceTravelled += length3(step);
            if (r->flags & RacerRecord::FlagAirStats) updateAirStats(r, dt);
            trackNodeDirection(r->trackPosition.node, &r->trackDirection);

            r->onTrack = track.locate(r->worldPosition, r->lastGoodTrackPosition, track.finishWindow,
                                      track.jumpLimit, &r->trackPosition, &r->pathOffset);
            if (belowTrackLimit > 0.0f && r->trackPosition.node &&
                r->trackPosition.node->centre.y - r->worldPosition.y > belowTrackLimit)
                r->onTrack = 0;
            TrackSegment* accepted = r->lastGoodTrackPosition.segment;
            if ((r->flags & RacerRecord::FlagLocalPlayer) && accepted &&
                (accepted->flags & TrackSegment::FlagNotDriven) && r->lastGoodTrackPosition.node &&
                r->lastGoodTrackPosition.node->next == accepted->lastNode)
                accepted->flags &= ~static_cast<std::uint32_t>(TrackSegment::FlagNotDriven);
            if (flags & FlagTrackForwardProgress) checkForwardProgress(r, dt);

            if (r->onTrack != 0) {
                r->goalDistancePrev = track.pathDistance(r->lastGoodTrackPosition, line, 1);
                r->goalDistance = track.pathDistance(r->trackPosition, line, 1);
                // Located past the line on the path: count it only once the gate is crossed.
                if (r->goalDistancePrev > 0.0f && r->goalDistance >= 0.0f &&
                    r->goalDistancePrev < track.finishWindow &&
                    r->goalDistance - r->goalDistancePrev > track.jumpLimit) {
                    r->goalDistance = r->goalDistancePrev;
                    if (finish) {
                        Vec3 offset;
                        sub3(offset, r->worldPosition, finish->position);
                        if (dot3(offset, finish->normal) > 0.0f) r->onTrack = 0;
                    }
                }
                if (track.finishWindow < 0.0f ||
                    (r->goalDistancePrev >= 0.0f && r->goalDistancePrev < track.finishWindow)) {
                    if (checkFinishLine(r) == 1) {
                        TrackPosition p = finish->trackPosition;
                        p.fraction += 0.00001f;
                        r->lastGoodTrackPosition = r->trackPosition = p;
                        r->goalDistancePrev = r->goalDistance = track.length;
                        if (!ghostRace) r->completedDistance += r->lapDistance;
                        r->lapDistance = track.length;
                        r->onTrack = 1;
                    }
                    if (!ghostRace && (r->flags & RacerRecord::FlagFinished) &&
                        ((r->flags & Humans) || !humans))
                        flags |= FlagFirstFinish;
                }
                // A location further ahead than the window, or behind, is not taken.
                if (r->onTrack != 0 &&
                    ((r->pathOffset > 0.0f && r->pathOffset < track.finishWindow) || r->onTrack == 2) &&
                    (r->pathOffset < r->goalDistancePrev || r->goalDistancePrev == 0.0f)) {
                    r->lastGoodTrackPosition = r->trackPosition;
                    r->progress = r->lapDistance + r->completedDistance - r->goalDistance;
                }
            }
            if (r->onTrack == 0 && (r->flags & RacerRecord::FlagOffTrackReset)) {
                r->offTrackTime += dt;
            } else {
                r->offTrackTime = 0.0f;
            }
            if (!ghostRace && (flags & FlagOver) && !(r->flags & RacerRecord::FlagFinished)) {
                estimateFinish(r);
            } else if (!(r->flags & RacerRecord::FlagFinished) &&
                       !(ghostRace && (r->flags & RacerRecord::FlagAwaitingStart))) {
                r->raceTime += dt;
                if (!(r->flags & RacerRecord::FlagAwaitingStart)) r->lapTime += dt;
            }
        }
        if (racing && !(r->flags & out)) pathTarget(r, dt);
        if (r->flags & out) setTarget(r, r->worldPosition, r->forward, r->trackPosition);
        r->previousPosition = r->worldPosition;
    }
    endOfStepCheck(dt, !ghostRace);
    if ((flags & FlagCalculateRaceOrder) && !order(OrderKey::Progress)) return 0;
    if (!(flags & FlagSomeoneFinished)) gaps();
    return 1;
}

void RaceStatusClass::placedBack(RacerRecord* r, const TrackPosition& position, const Vec3& at) {
    if (!r) return;
    r->worldPosition = r->previousPosition = Vec3{at.x, at.y, at.z, 1.0f};
    r->offTrackTime = r->noProgressTime = 0.0f;
    if (!position.isSet()) return;
    r->trackPosition = r->lastGoodTrackPosition = r->targetTrackPosition = position;
    r->onTrack = 1;
    if (raceMode != ModePathRace || !mainTrack || (r->flags & RacerRecord::FlagFinished)) return;
    const TrackPosition line =
        mainTrack->finishGate
            ? mainTrack->finishGate->trackPosition
            : TrackPosition{mainTrack->firstSegment, mainTrack->firstSegment->firstNode, 0.0f};
    const float toGo = mainTrack->pathDistance(position, line, 1);
    if (toGo < 0.0f) return;
    r->goalDistance = r->goalDistancePrev = toGo;
    r->progress = r->lapDistance + r->completedDistance - toGo;
}

void RaceStatusClass::pathTarget(RacerRecord* r, float dt) {
    TrackType& track = *mainTrack;
    if (r->flags & RacerRecord::FlagTargetFromPath) {
        const TrackPosition& accepted = r->lastGoodTrackPosition;
        if (r->onTrack != 0 && accepted.node && accepted.node->next) {
            const TrackNode* line = track.finishGate ? track.finishGate->trackPosition.node : nullptr;
            r->targetTrackPosition = resetTarget(accepted, line);
            Vec3 point = r->worldPosition;
            if (!trackPositionToPoint(&r->targetTrackPosition, &point)) point = r->worldPosition;
            Vec3 direction{0, 0, 1, 0};
            bool aimed = false;
            TrackPosition ahead;
            if (track.findAhead(r->targetTrackPosition, &ahead, nullptr, nullptr, targetLookAheadDistance,
                                r->speed, nullptr, 0, 0, -1.0f, TrackSegment::AllVehicles) &&
                !(ahead == r->targetTrackPosition)) {
                Vec3 there;
                if (trackPositionToPoint(&ahead, &there) && vectorsDiffer(there, point)) {
                    direction = unitFromTo(point, there);
                    aimed = lengthSquared3(direction) > 0.0f;
                }
            }
            if (!aimed) {
                direction = Vec3{0, 0, 1, 0};
                trackNodeDirection(r->targetTrackPosition.node, &direction);
            }
            setTarget(r, pulledBack(point, direction, r->goalDistancePrev), direction,
                      r->targetTrackPosition);
        }
    } else {
        setTarget(r, r->worldPosition, r->forward, r->trackPosition);
        r->targetTrackPosition = r->lastGoodTrackPosition;
    }
    if (r->onTrack == 0) {
        TrackPosition aim = r->lastGoodTrackPosition;
        bool found = false;
        if (track.finishWindow > 0.0f && r->goalDistancePrev > track.finishWindow)
            found = track.findAhead(r->lastGoodTrackPosition, &aim, nullptr, nullptr,
                                    targetLookAheadFactor * track.finishWindow, r->speed, nullptr, 0, 0,
                                    -1.0f, TrackSegment::AllVehicles) != 0;
        if (!found) aim = r->lastGoodTrackPosition;
        if (aim.node) {
            Vec3 point = aim.node->centre;
            trackPositionToPoint(&aim, &point);
            r->targetDirection = unitFromTo(r->worldPosition, point);
        }
        tellListener(r, &RaceStatusEventInterface::onTargetChanged);
        tellVehicle(r, &RaceStatusVehicleInterface::onTargetChanged);
        if ((r->flags & RacerRecord::FlagOffTrackReset) && r->offTrackTime >= offTrackResetDelay) {
            r->offTrackTime = 0.0f;
            tellListener(r, &RaceStatusEventInterface::onOffTrackReset);
            tellVehicle(r, &RaceStatusVehicleInterface::onOffTrackReset);
        }
    }
    if (flags & FlagShowOffTrack) updateOffTrackIndicator(r, dt);
    if (flags & FlagShowWrongWay) updateWrongWayIndicator(r, dt);
    runTimeBudget(r, dt);
}

void RaceStatusClass::checkForwardProgress(RacerRecord* r, float dt) {
    if (flags & FlagPaused) return;
    bool stalled = false;
    if (r->flags & RacerRecord::FlagRacing) {
        Vec3 step;
        sub3(step, r->worldPosition, r->previousPosition);
        stalled =
            r->onTrack == 0 || (dot3(step, r->trackDirection) <= minForwardProgress && r->progress > 0.25f);
    }
    if (!stalled) {
        r->noProgressTime = 0.0f;
        return;
    }
    r->onTrack = 0;
    r->noProgressTime += dt;
    tellListener(r, &RaceStatusEventInterface::onNoProgress);
    tellVehicle(r, &RaceStatusVehicleInterface::onNoProgress);
    if (r->noProgressTime >= noProgressDisqualifyDelay) {
        r->flags |= RacerRecord::FlagDisqualified;
        tellListener(r, &RaceStatusEventInterface::onDisqualified);
        tellVehicle(r, &RaceStatusVehicleInterface::onDisqualified);
    }
}

void RaceStatusClass::updateOffTrackIndicator(RacerRecord* r, float dt) {
    const std::uint32_t before = r->flags;
    if (r->onTrack == 0 || r->noProgressTime > 0.0f) {
        r->offTrackIndicatorTime += dt;
        if (r->offTrackNotifyTime == 0.0f) {
            tellListener(r, &RaceStatusEventInterface::onOffTrackWarning);
            tellVehicle(r, &RaceStatusVehicleInterface::onOffTrackWarning);
        }
        r->offTrackNotifyTime += dt;
        if (r->offTrackNotifyTime > offTrackNotifyPeriod) r->offTrackNotifyTime = 0.0f;
        if (r->offTrackIndicatorTime >= offTrackIndicatorDelay)
            showIndicator(r->flags, RacerRecord::FlagOffTrackShown, r->offTrackBlinkTime, offTrackBlinkPeriod,
                          dt);
    } else {
        r->offTrackIndicatorTime = r->offTrackBlinkTime = r->offTrackNotifyTime = 0.0f;
        r->flags &= ~static_cast<std::uint32_t>(RacerRecord::FlagOffTrackShown);
    }
    if ((before ^ r->flags) & RacerRecord::FlagOffTrackShown) {
        tellListener(r, &RaceStatusEventInterface::onOffTrackChanged);
        tellVehicle(r, &RaceStatusVehicleInterface::onOffTrackChanged);
    }
}

void RaceStatusClass::updateWrongWayIndicator(RacerRecord* r, float dt) {
    const std::uint32_t before = r->flags;
    if ((r->flags & RacerRecord::FlagRacing) && dot3(r->forward, r->trackDirection) <= 0.0f) {
        r->wrongWayTime += dt;
        if (wrongWayIndicatorDelay < 0.0f || r->wrongWayTime >= wrongWayIndicatorDelay)
            showIndicator(r->flags, RacerRecord::FlagWrongWayShown, r->wrongWayBlinkTime, wrongWayBlinkPeriod,
                          dt);
    } else {
        r->wrongWayTime = r->wrongWayBlinkTime = 0.0f;
        r->flags &= ~static_cast<std::uint32_t>(RacerRecord::FlagWrongWayShown);
    }
    if ((before ^ r->flags) & RacerRecord::FlagWrongWayShown) {
        tellListener(r, &RaceStatusEventInterface::onWrongWayChanged);
        tellVehicle(r, &RaceStatusVehicleInterface::onWrongWayChanged);
    }
}

} // namespace engine
