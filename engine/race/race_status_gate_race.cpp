// Gates, laps and lap records: course gates and triggers, the gate race and the
// free-roam step, the finish line of the track-path race, the ghost's restart and the end
// of a race.
#include "engine/race/race_status_class.h"

#include "engine/core/math/math_random.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"

namespace engine {

namespace {

float distance3(const Vec3& a, const Vec3& b) {
    Vec3 d;
    sub3(d, a, b);
    return length3(d);
}

} // namespace

TrackGateClass* RaceStatusClass::makeGate(const GateDescription& d, TrackGateClass*& list) {
    auto* gate = new TrackGateClass(true);
    gate->setup(d.flags, &d.centre, &d.direction, &d.axis, &d.width, &d.height);
    gate->rangeSquared = d.rangeSquared;
    gate->value = d.value;
    TrackGateClass** end = &list;
    while (*end)
        end = &(*end)->next;
    *end = gate;
    return gate;
}

TrackGateClass* RaceStatusClass::addCourseGate(const GateDescription& description) {
    TrackGateClass* gate = makeGate(description, courseGates_);
    if (mainTrack && !mainTrack->placeGate(gate)) return nullptr;
    ++courseGateCount;
    addChild(gate, EventKeyDown | EventRender3D);
    // The list's own reference: a race released through the tree lets its children go
    // before its destructor walks the list.
    gate->addRef();
    return gate;
}

TrackGateClass* RaceStatusClass::addGate(const GateDescription& description) {
    TrackGateClass* gate = makeGate(description, triggers_);
    ++triggerCount;
    return gate;
}

bool RaceStatusClass::humansTakePart() const {
    for (const RacerRecord* r = racers_; r; r = r->next) {
        if (r->flags & (RacerRecord::FlagLocalPlayer | RacerRecord::FlagRemote)) return true;
    }
    return false;
}

void RaceStatusClass::overCheck() {
    const bool humans = humansTakePart();
    flags |= FlagOver;
    constexpr std::uint32_t out =
        RacerRecord::FlagFinished | RacerRecord::FlagTimedOut | RacerRecord::FlagDisqualified;
    for (const RacerRecord* r = racers_; r; r = r->next) {
        if (!(r->flags & RacerRecord::FlagRacing) || (r->flags & out)) continue;
        if (humans && !(r->flags & (RacerRecord::FlagLocalPlayer | RacerRecord::FlagRemote))) continue;
        flags &= ~static_cast<std::uint32_t>(FlagOver);
        return;
    }
}

void RaceStatusClass::triggerTest(RacerRecord* r) {
    for (TrackGateClass* t = triggers_; t; t = t->next) {
        if (!(t->flags & GateClass::FlagEnabled)) continue;
        const int crossing = t->checkPassage(&r->previousPosition, &r->worldPosition);
        if (crossing == GateClass::Passed) {
            eachVehicle(r, [&](RaceStatusVehicleInterface& v) { v.onTriggerPassed(this, t); });
            eachListener([&](RaceStatusEventInterface& l) { l.onTriggerPassed(this, r, t); });
        } else if (crossing == GateClass::Missed) {
            eachVehicle(r, [&](RaceStatusVehicleInterface& v) { v.onTriggerMissed(this, t); });
            eachListener([&](RaceStatusEventInterface& l) { l.onTriggerMissed(this, r, t); });
        }
    }
}

void RaceStatusClass::estimateFinish(RacerRecord* r) {
    r->raceTime = racers_->raceTime + r->gap;
    r->lastLapTime = r->raceTime - r->lapStartTime;
    if (r->laps < lapCount) r->lastLapTime /= static_cast<float>(lapCount - r->laps);
    if (r->lastLapTime < r->bestLapTime || r->bestLapTime <= 0.0f) r->bestLapTime = r->lastLapTime;
    if (static_cast<float>(lapCount) * r->bestLapTime > r->raceTime)
        r->bestLapTime = r->raceTime / static_cast<float>(lapCount);
    r->laps = lapCount;
    r->flags |= RacerRecord::FlagFinished;
}

void RaceStatusClass::runTimeBudget(RacerRecord* r, float dt) {
    constexpr std::uint32_t out = RacerRecord::FlagFinished | RacerRecord::FlagTimedOut;
    if (!(r->flags & RacerRecord::FlagRacing) || !(racerTimeLimit > 0.0f) || !(r->timeLeft > 0.0f) ||
        (r->flags & out))
        return;
    if (!(r->flags & RacerRecord::FlagHoldTime)) r->timeLeft -= dt;
    if (r->timeLeft <= 0.0f) {
        r->flags |= RacerRecord::FlagTimedOut;
        r->timeLeft = 0.0f;
        tellVehicle(r, &RaceStatusVehicleInterface::onTimeUp);
        tellListener(r, &RaceStatusEventInterface::onTimeUp);
    }
}

void RaceStatusClass::endOfStepCheck(float dt, bool timeOut) {
    if (timeOut && raceTimeLimit > 0.0f && !(flags & FlagOver) && raceTime + dt >= raceTimeLimit) {
        for (RacerRecord* r = racers_; r; r = r->next)
            if (!(r->flags & RacerRecord::FlagFinished)) estimateFinish(r);
        flags |= FlagOver;
    }
    if (timeOut && (flags & FlagFirstFinish) && !(flags & FlagOver) && raceTimeOut > 0.0f) {
        if (timeOutClock >= raceTimeOut) {
            flags |= FlagOver;
            for (RacerRecord* r = racers_; r; r = r->next)
                r->flags |= RacerRecord::FlagFinished;
        } else {
            timeOutClock += dt;
        }
    }
    if (!(flags & FlagOver) || (flags & FlagOverAnnounced)) return;
    flags |= FlagOverAnnounced;
    for (RacerRecord* r = racers_; r; r = r->next) {
        // The nudge comes from the engine's seeded generator, so that a race run again from
        // the same seed ends with the same times.
        if (!(flags & FlagNoFudgingTimes) && r->next && r->raceTime > r->next->raceTime)
            r->next->raceTime = r->raceTime + randomFloat();
        eachVehicle(r, [](RaceStatusVehicleInterface& v) { v.onRaceOver(); });
    }
    eachListener([](RaceStatusEventInterface& l) { l.onRaceOver(); });
}

int RaceStatusClass::recordLap(RacerRecord* r) {
    if (!r) return 0;
    const std::int32_t lapNumber = raceKind == KindGhost ? r->runs + 1 : r->laps;
    std::int32_t kept = 0;
    LapRecord** last = &r->lapRecords;
    for (LapRecord* l = r->lapRecords; l; l = l->next) {
        ++kept;
        if (l->next) last = &l->next;
    }
    LapRecord* record = nullptr;
    // A racer keeps its maxLapRecords newest laps; then the oldest record is reused.
    if (kept < maxLapRecords) {
        record = lapFree_;
        if (!record) return 0;
        lapFree_ = record->next;
        --freeLapRecords_;
    } else {
        record = *last;
        if (!record) return 0;
        *last = nullptr;
    }
    record->lapTime = r->lastLapTime;
    record->lapStartTime = r->lapStartTime;
    record->speed = r->speed;
    record->lapNumber = lapNumber;
    record->position = r->position;
    record->next = r->lapRecords;
    r->lapRecords = record;
    return 1;
}

void RaceStatusClass::restartGhost(RacerRecord* r, bool pathRace) {
    RacerRecord* ghost = r->vehicle ? r->vehicle->linkedRacer : nullptr;
    if (!ghost) return;
    ++r->runs;
    r->lapTime = r->lapStartTime = r->raceTime = r->progress = 0.0f;
    r->laps = 0;
    if (pathRace) {
        r->completedDistance = 0.0f;
    } else {
        r->completedDistance = r->lapDistance;
        r->nextGate = courseGates_;
        r->gatesThisLap = 0;
    }
    eachListener([&](RaceStatusEventInterface& l) { l.onGhostRestarted(this, ghost); });
    if (r->bestLapTime != 0.0f && (r->bestLapTime < ghost->bestLapTime || ghost->bestLapTime <= 0.0f)) {
        ghost->bestLapTime = r->bestLapTime;
        eachListener([&](RaceStatusEventInterface& l) { l.onGhostImproved(this, r, ghost); });
    }
    ghost->lastLapTime = ghost->lapTime = ghost->lapStartTime = ghost->raceTime = ghost->progress = 0.0f;
    ghost->laps = 0;
    if (pathRace) {
        ghost->completedDistance = 0.0f;
        ghost->lapDistance = mainTrack ? mainTrack->length : 0.0f;
        if (mainTrack && mainTrack->finishGate) {
            TrackPosition p = mainTrack->finishGate->trackPosition;
            p.fraction += 0.00001f;
            ghost->trackPosition = ghost->lastGoodTrackPosition = p;
        }
        ghost->goalDistance = ghost->lapDistance;
        ghost->onTrack = 1;
    } else {
        ghost->completedDistance = r->lapDistance;
        ghost->nextGate = courseGates_;
        ghost->gatesPassed = 0;
    }
    if (r->runs >= ghostLapsBeforeStart) {
        if (!pathRace || ghost->bestLapTime != 0.0f) {
            ghost->flags |= RacerRecord::FlagRacing;
            eachListener([&](RaceStatusEventInterface& l) { l.onGhostStarted(this, ghost); });
        }
    }
}

int RaceStatusClass::checkNextGate(RacerRecord* r) {
    if (!r || !r->nextGate) return -1;
    TrackGateClass* gate = r->nextGate;
    const float entryTime = r->raceTime;
    const int crossing = gate->checkPassage(&r->previousPosition, &r->worldPosition);
    if (crossing == GateClass::Passed) {
        eachVehicle(r, [&](RaceStatusVehicleInterface& v) { v.onCourseGatePassed(this, gate); });
        eachListener([&](RaceStatusEventInterface& l) { l.onCourseGatePassed(this, r, gate); });
        const TrackGateClass* following = gate->next ? gate->next : courseGates_;
        r->completedDistance += distance3(gate->position, following->position);
        r->nextGate = gate->next;
        ++r->gatesThisLap;
        ++r->gatesPassed;
        tellVehicle(r, &RaceStatusVehicleInterface::onGateReached);
        tellListener(r, &RaceStatusEventInterface::onGateReached);
        if (!gate->next) {
            r->nextGate = courseGates_;
            r->gatesThisLap = 0;
            ++r->laps;
            r->lapTime = 0.0f;
            r->lastLapTime = entryTime - r->lapStartTime;
            if (r->lastLapTime < 0.0f) {
                r->lastLapTime = 0.0f;
                return -1;
            }
            if (r->lastLapTime < r->bestLapTime || r->bestLapTime <= 0.0f) {
                r->bestLapTime = r->lastLapTime;
                r->bestLapIndex = raceKind == KindGhost ? r->runs : r->laps - 1;
                tellVehicle(r, &RaceStatusVehicleInterface::onBestLap);
                tellListener(r, &RaceStatusEventInterface::onBestLap);
            }
            r->lapStartTime = entryTime;
            if (flags & FlagKeepLapRecords) recordLap(r);
            if (raceKind == KindGhost) restartGhost(r, false);
            tellVehicle(r, &RaceStatusVehicleInterface::onLapCompleted);
            tellListener(r, &RaceStatusEventInterface::onLapCompleted);
        }
    } else if (crossing == GateClass::Missed) {
        eachVehicle(r, [&](RaceStatusVehicleInterface& v) { v.onCourseGateMissed(this, gate); });
        eachListener([&](RaceStatusEventInterface& l) { l.onCourseGateMissed(this, r, gate); });
    }
    if (raceKind != KindPractice && raceKind != KindGhost && r->laps >= lapCount) {
        r->flags |= RacerRecord::FlagFinished;
        flags |= FlagSomeoneFinished;
        tellVehicle(r, &RaceStatusVehicleInterface::onFinished);
        tellListener(r, &RaceStatusEventInterface::onRacerFinished);
    }
    return crossing == GateClass::Passed ? 1 : 0;
}

int RaceStatusClass::checkFinishLine(RacerRecord* r) {
    if (!r || !mainTrack || !mainTrack->finishGate) return 0;
    TrackGateClass* gate = mainTrack->finishGate;
    const int crossing = gate->checkPassage(&r->previousPosition, &r->worldPosition);
    if (crossing == GateClass::Missed) {
        eachVehicle(r, [&](RaceStatusVehicleInterface& v) { v.onCourseGateMissed(this, gate); });
        eachListener([&](RaceStatusEventInterface& l) { l.onCourseGateMissed(this, r, gate); });
        return 0;
    }
    if (crossing != GateClass::Passed) return 0;
    if (r->flags & RacerRecord::FlagAwaitingStart) {
        r->flags &= ~static_cast<std::uint32_t>(RacerRecord::FlagAwaitingStart);
        if (raceKind == KindGhost) tellListener(r, &RaceStatusEventInterface::onFirstCrossing);
    } else {
        eachVehicle(r, [&](RaceStatusVehicleInterface& v) { v.onCourseGatePassed(this, gate); });
        eachListener([&](RaceStatusEventInterface& l) { l.onCourseGatePassed(this, r, gate); });
        ++r->laps;
        r->lapTime = 0.0f;
        r->lastLapTime = r->raceTime - r->lapStartTime;
        if (r->lastLapTime < 0.0f) {
            r->lastLapTime = 0.0f;
            return 0;
        }
        if (!(r->flags & RacerRecord::FlagNoBestLap) &&
            (r->bestLapTime == 0.0f || r->lastLapTime < r->bestLapTime)) {
            r->bestLapTime = r->lastLapTime;
            r->bestLapIndex = raceKind == KindGhost ? r->runs : r->laps - 1;
            tellVehicle(r, &RaceStatusVehicleInterface::onBestLap);
            tellListener(r, &RaceStatusEventInterface::onBestLap);
        }
        r->lapStartTime = r->raceTime;
        if (flags & FlagKeepLapRecords) recordLap(r);
        if (raceKind != KindPractice && raceKind != KindGhost && r->laps >= lapCount) {
            r->flags |= RacerRecord::FlagFinished;
            flags |= FlagSomeoneFinished;
            tellVehicle(r, &RaceStatusVehicleInterface::onFinished);
            tellListener(r, &RaceStatusEventInterface::onRacerFinished);
        }
        if (raceKind == KindGhost) restartGhost(r, true);
        tellVehicle(r, &RaceStatusVehicleInterface::onLapCompleted);
        tellListener(r, &RaceStatusEventInterface::onLapCompleted);
    }
    r->flags &= ~static_cast<std::uint32_t>(RacerRecord::FlagNoBestLap);
    return 1;
}

Vec3 RaceStatusClass::pulledBack(const Vec3& point, const Vec3& direction, float goalDistance) {
    if (!(goalDistance < 10.0f)) return point;
    const float back = 10.0f - goalDistance;
    return Vec3{point.x - direction.x * back, point.y - direction.y * back, point.z - direction.z * back,
                1.0f};
}

TrackPosition RaceStatusClass::resetTarget(TrackPosition p, const TrackNode* stopAt) {
    if (!p.node) return p;
    while (p.node->next && (p.node->flags & TrackNode::FlagNoResetZone) && p.node != stopAt) {
        p.node = p.node->next;
        p.fraction = 0.0f;
    }
    if (!p.node->next && p.node->prev) {
        p.node = p.node->prev;
        p.fraction = 1.0f;
    }
    return p;
}

int RaceStatusClass::updateGateRace(float dt) {
    if (!racers_ || !courseGates_) return 0;
    const bool humans = humansTakePart();
    if (raceKind != KindPractice && raceKind != KindGhost) overCheck();
    constexpr std::uint32_t out = RacerRecord::FlagFinished | RacerRecord::FlagTimedOut;
    for (RacerRecord* r = racers_; r; r = r->next) {
        eachVehicle(r, [&](RaceStatusVehicleInterface& v) { v.update(r); });
        if ((r->flags & RacerRecord::FlagRacing) && !(r->flags & out)) {
            r->distanceTravelled += distance3(r->previousPosition, r->worldPosition);
            if (r->flags & RacerRecord::FlagAirStats) updateAirStats(r, dt);
            // A track may lie anywhere: the gates are checked wherever the racer is.
            if (checkNextGate(r) < 0) return 0;
            if ((r->flags & RacerRecord::FlagFinished) &&
                ((r->flags & (RacerRecord::FlagLocalPlayer | RacerRecord::FlagRemote)) || !humans))
                flags |= FlagFirstFinish;
            if (flags & FlagUseTriggers) triggerTest(r);
            if (!r->nextGate) r->nextGate = courseGates_;
            const TrackGateClass* gate = r->nextGate;
            r->goalDistancePrev = distance3(r->previousPosition, gate->position);
            r->goalDistance = distance3(r->worldPosition, gate->position);
            Vec3 target = gate->position;
            if (!(r->goalDistancePrev > 30.0f)) {
                const TrackGateClass* after = gate->next ? gate->next : courseGates_;
                const float slide = (30.0f - r->goalDistancePrev) * 0.02f;
                target = Vec3{target.x + (after->position.x - target.x) * slide,
                              target.y + (after->position.y - target.y) * slide,
                              target.z + (after->position.z - target.z) * slide, 1.0f};
            }
            Vec3 toTarget;
            sub3(toTarget, target, r->worldPosition);
            normalize3(toTarget, toTarget);
            r->targetDirection = Vec3{toTarget.x, toTarget.y, toTarget.z, 0.0f};
            tellListener(r, &RaceStatusEventInterface::onTargetChanged);
            tellVehicle(r, &RaceStatusVehicleInterface::onTargetChanged);
            r->previousPosition = r->worldPosition;
            r->progress = r->completedDistance - r->goalDistance;
            if ((flags & FlagOver) && !(r->flags & RacerRecord::FlagFinished)) {
                estimateFinish(r);
            } else if (!(r->flags & RacerRecord::FlagFinished) &&
                       !(raceKind == KindGhost && (r->flags & RacerRecord::FlagAwaitingStart))) {
                r->raceTime += dt;
                if (!(r->flags & RacerRecord::FlagAwaitingStart)) r->lapTime += dt;
            }
        }
        if (r->flags & out) setTarget(r, r->worldPosition, r->forward, r->trackPosition);
        runTimeBudget(r, dt);
        if ((flags & FlagResetOnTrack) && mainTrack) {
            mainTrack->findNearest(r->worldPosition, &r->trackPosition, nullptr, 0,
                                   TrackSegment::AllVehicles);
            r->targetTrackPosition = resetTarget(r->trackPosition, nullptr);
            Vec3 point = r->worldPosition;
            if (!trackPositionToPoint(&r->targetTrackPosition, &point)) point = r->worldPosition;
            Vec3 direction{0, 0, 1, 0};
            trackNodeDirection(r->targetTrackPosition.node, &direction);
            setTarget(r, pulledBack(point, direction, r->goalDistancePrev), direction,
                      r->targetTrackPosition);
        } else {
            setTarget(r, r->worldPosition, r->targetDirection, r->trackPosition);
        }
    }
    endOfStepCheck(dt, true);
    if ((flags & FlagCalculateRaceOrder) && !order(OrderKey::Gates)) return 0;
    if (!(flags & FlagSomeoneFinished)) gaps();
    return 1;
}

int RaceStatusClass::updateFreeRoam(float dt) {
    overCheck();
    for (RacerRecord* r = racers_; r; r = r->next) {
        if (r->vehicle) r->vehicle->update(r);
        if (!(r->flags & RacerRecord::FlagRacing) || (r->flags & RacerRecord::FlagFinished)) continue;
        const float moved = distance3(r->previousPosition, r->worldPosition);
        r->distanceTravelled += moved;
        r->pathOffset = moved;
        if (flags & FlagUseTriggers) triggerTest(r);
        r->previousPosition = r->worldPosition;
        if (r->flags & RacerRecord::FlagAirStats) updateAirStats(r, dt);
        r->raceTime += dt;
        if (racerTimeLimit > 0.0f) {
            if (!(r->flags & RacerRecord::FlagHoldTime)) r->timeLeft -= dt;
            if (r->timeLeft <= 0.0f) {
                r->flags |= RacerRecord::FlagFinished;
                flags |= FlagSomeoneFinished;
                r->timeLeft = 0.0f;
                tellVehicle(r, &RaceStatusVehicleInterface::onFinished);
                tellListener(r, &RaceStatusEventInterface::onRacerFinished);
            }
        }
        setTarget(r, r->worldPosition, r->forward, r->trackPosition);
    }
    if (raceTimeLimit > 0.0f && !(flags & FlagOver) && raceTime + dt >= raceTimeLimit) {
        for (RacerRecord* r = racers_; r; r = r->next)
            r->flags |= RacerRecord::FlagFinished;
        flags |= FlagOver;
    }
    const int ordered = (flags & FlagCalculateRaceOrder) ? order(OrderKey::Score) : 1;
    if ((flags & FlagOver) && !(flags & FlagOverAnnounced)) {
        flags |= FlagOverAnnounced;
        for (RacerRecord* r = racers_; r; r = r->next)
            eachVehicle(r, [](RaceStatusVehicleInterface& v) { v.onRaceOver(); });
        eachListener([](RaceStatusEventInterface& l) { l.onRaceOver(); });
    }
    return ordered;
}

} // namespace engine
