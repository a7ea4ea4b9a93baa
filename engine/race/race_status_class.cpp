#include "engine/race/race_status_class.h"

#include "engine/core/data/data_access.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

RaceStatusClass::RaceStatusClass(bool active) : GameObject(active) {
    for (int i = TrickPoolSize; i-- > 0;) {
        trickPool_[static_cast<std::size_t>(i)].next = trickFree_;
        trickFree_ = &trickPool_[static_cast<std::size_t>(i)];
    }
    freeTricks_ = TrickPoolSize;
}

RaceStatusClass::~RaceStatusClass() {
    while (RacerRecord* r = racers_) {
        racers_ = r->next;
        freeRacer(r);
    }
    while (TrackGateClass* g = triggers_) {
        triggers_ = g->next;
        g->release();
    }
    // The list holds a reference to every course gate (the tree another to those placed).
    while (TrackGateClass* g = courseGates_) {
        courseGates_ = g->next;
        g->release();
    }
}

void RaceStatusClass::setListener(RaceStatusEventInterface* listener) {
    listener_ = listener;
    if (listener) listener->race = this;
}

// ---------------------------------------------------------------------------------------
// Telling

void RaceStatusClass::tellVehicle(RacerRecord* racer, VehicleCall call) {
    eachVehicle(racer, [&](RaceStatusVehicleInterface& v) { (v.*call)(this, racer); });
}

void RaceStatusClass::tellListener(RacerRecord* racer, EventCall call) {
    eachListener([&](RaceStatusEventInterface& l) { (l.*call)(this, racer); });
}

void RaceStatusClass::setTarget(RacerRecord* racer, const Vec3& point, const Vec3& direction,
                                const TrackPosition& position) {
    eachVehicle(racer, [&](RaceStatusVehicleInterface& v) { v.setTarget(point, direction, position, 1); });
}

// ---------------------------------------------------------------------------------------
// Racers

RacerRecord* RaceStatusClass::addRacer(RaceStatusVehicleInterface* vehicle, std::uint32_t racerFlags,
                                       std::int32_t flagsMode, std::int32_t index) {
    if (!vehicle) return nullptr;
    for (RacerRecord* r = racers_; r; r = r->next) {
        if (r->vehicle == vehicle) return r;
    }
    RacerRecord* record = vehicle->racer;
    if (!record) record = new RacerRecord{};
    if (flagsMode == FlagsSet) {
        record->flags = racerFlags;
    } else if (flagsMode == FlagsOr) {
        record->flags |= racerFlags;
    } else if (flagsMode == FlagsClear) {
        record->flags &= ~racerFlags;
    }
    record->vehicle = vehicle;
    vehicle->race = this;
    record->index = index >= 0 ? index : racerCount;
    record->next = nullptr;
    ++racerCount;
    resetRacer(record);
    RacerRecord** end = &racers_;
    while (*end)
        end = &(*end)->next;
    *end = record;
    return record;
}

RacerRecord* RaceStatusClass::addLinkedRacer(RacerRecord* racer, RaceStatusVehicleInterface* vehicle,
                                             std::uint32_t racerFlags) {
    if (!racer || !racer->vehicle || !vehicle) return nullptr;
    RacerRecord* linked = addRacer(vehicle, racerFlags, FlagsSet, -1);
    racer->vehicle->linkedRacer = linked;
    return linked;
}

int RaceStatusClass::removeRacer(RacerRecord** slot, int free) {
    if (!slot || !*slot) return 0;
    RacerRecord* record = *slot;
    for (RacerRecord** link = &racers_; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            --racerCount;
            break;
        }
    }
    record->next = nullptr;
    if (leadingPlayer == record) leadingPlayer = nullptr;
    // A removed racer takes no pool records with it.
    freeTrickList(&record->tricks);
    record->trickCount = 0;
    returnLapRecords(record);
    if (free) {
        freeRacer(record);
        *slot = nullptr;
    }
    return 1;
}

void RaceStatusClass::freeRacer(RacerRecord* racer) {
    freeTrickList(&racer->tricks);
    returnLapRecords(racer);
    delete racer;
}

void RaceStatusClass::setAllRacing() {
    for (RacerRecord* r = racers_; r; r = r->next) {
        if (!(r->flags & RacerRecord::FlagGhost)) r->flags |= RacerRecord::FlagRacing;
    }
}

void RaceStatusClass::clearAllRacing() {
    for (RacerRecord* r = racers_; r; r = r->next)
        r->flags &= ~static_cast<std::uint32_t>(RacerRecord::FlagRacing);
}

void RaceStatusClass::returnLapRecords(RacerRecord* racer) {
    while (LapRecord* l = racer->lapRecords) {
        racer->lapRecords = l->next;
        l->next = lapFree_;
        lapFree_ = l;
        ++freeLapRecords_;
    }
}

// ---------------------------------------------------------------------------------------
// Reset

int RaceStatusClass::reset() {
    flags &= FlagsKeptByReset;
    timeOutClock = countdownElapsed = countdownSinceNotify = 0.0f;
    leadingPlayer = nullptr;
    for (RacerRecord* r = racers_; r; r = r->next)
        resetRacer(r);
    for (TrackGateClass* g = courseGates_; g; g = g->next)
        g->flags |= GateClass::FlagEnabled;
    if ((flags & FlagKeepLapRecords) && racerCount > 0 && lapBlockWidth_ != maxLapRecords) {
        // Every racer's records went back to the free list with its reset.
        lapBlock_.clear();
        lapFree_ = nullptr;
        freeLapRecords_ = 0;
        const std::int64_t count =
            static_cast<std::int64_t>(racerCount) * (maxLapRecords > 0 ? maxLapRecords : 0);
        lapBlock_.assign(static_cast<std::size_t>(count), LapRecord{});
        for (std::size_t i = lapBlock_.size(); i-- > 0;) {
            lapBlock_[i].next = lapFree_;
            lapFree_ = &lapBlock_[i];
        }
        freeLapRecords_ = static_cast<int>(count);
        lapBlockWidth_ = maxLapRecords;
    }
    raceTime = 0.0f;
    std::int32_t position = 0;
    for (RacerRecord* r = racers_; r; r = r->next)
        r->position = ++position;
    return 1;
}

int RaceStatusClass::resetRacer(RacerRecord* r) {
    if (!r) return 0;
    constexpr std::uint32_t kept = 0xD4401E;
    r->flags = (r->flags & kept) | RacerRecord::FlagWasOnGround;
    const bool ghost = (r->flags & RacerRecord::FlagGhost) != 0;
    if (raceKind == KindGhost && !ghost) r->flags |= RacerRecord::FlagAwaitingStart;
    if (mainTrack && !ghost) {
        // Only the finish line ends the wait, and a gate race never crosses it.
        if ((mainTrack->flags & TrackType::FlagRollingStart) && raceMode != ModeGateRace)
            r->flags |= RacerRecord::FlagAwaitingStart;
        if (mainTrack->flags & TrackType::FlagNoBestFirstLap) r->flags |= RacerRecord::FlagNoBestLap;
    }
    r->goalDistancePrev = r->goalDistance = RacerRecord::NoGoalDistance;
    r->pathOffset = r->progress = 0.0f;
    r->position = r->laps = r->runs = r->gatesPassed = 0;
    r->lastLapTime = r->lapStartTime = 0.0f;
    const bool keepStats = (flags & FlagDontClearVehicleStats) != 0;
    if (!(r->flags & RacerRecord::FlagKeepBestLap) && !keepStats) {
        r->bestLapTime = 0.0f;
        r->bestLapIndex = -1;
    }
    r->raceTime = r->lapTime = r->gap = r->offTrackTime = 0.0f;
    r->pendingTrickPoints = 0.0f;
    r->timeLeft = racerTimeLimit;
    r->gatesThisLap = 0;
    r->nextGate = courseGates_;
    r->timer = r->noProgressTime = 0.0f;
    freeTrickList(&r->tricks);
    r->trickCount = 0;

    eachVehicle(r, [&](RaceStatusVehicleInterface& v) { v.update(r); });
    r->previousPosition = r->worldPosition;

    if (raceMode == ModePathRace && mainTrack) {
        TrackPosition p;
        mainTrack->findNearest(r->worldPosition, &p, nullptr, 1, TrackSegment::AllVehicles);
        // Outside every span the search gives the path's first node, which may lie anywhere
        // round the lap: such a racer counts from the start, on the lap the grid is on, until
        // it is located.
        if (!p.isSet() || !mainTrack->isInsideSpan(r->worldPosition, p.node)) {
            const TrackGateClass* gate = mainTrack->startGate && mainTrack->startGate->trackPosition.node
                                             ? mainTrack->startGate
                                             : mainTrack->finishGate;
            if (gate && gate->trackPosition.node) {
                p = gate->trackPosition;
            } else if (!p.isSet() && mainTrack->firstSegment) {
                p = TrackPosition{mainTrack->firstSegment, mainTrack->firstSegment->firstNode, 0.0f};
            }
        }
        r->trackPosition = r->lastGoodTrackPosition = r->targetTrackPosition = p;
        r->onTrack =
            mainTrack->locate(r->worldPosition, r->lastGoodTrackPosition, -1.0f, -1.0f, nullptr, nullptr);
        float lap = mainTrack->length;
        if (mainTrack->finishGate) {
            const float d =
                mainTrack->pathDistance(r->trackPosition, mainTrack->finishGate->trackPosition, 1);
            // No way to the line: count the whole lap.
            if (d >= 0.0f) lap = d;
        }
        r->lapDistance = lap;
        r->completedDistance = 0.0f;
    } else if (raceMode == ModeGateRace) {
        r->trackPosition.clear();
        r->lastGoodTrackPosition.clear();
        r->targetTrackPosition.clear();
        if (courseGates_) {
            const TrackGateClass* last = courseGates_;
            while (last->next)
                last = last->next;
            Vec3 span;
            sub3(span, last->position, courseGates_->position);
            r->lapDistance = length3(span);
            r->completedDistance = r->lapDistance;
        }
    }
    if (!keepStats) {
        r->jumps = 0;
        r->bestJumpDistance = r->bestJumpHeight = r->bestAirTime = 0.0f;
        r->score = r->distanceTravelled = r->comboTime = 0.0f;
    }
    r->jumpDistance = r->jumpHeight = r->airTime = r->heightAboveGround = r->speed = 0.0f;
    r->velocity = Vec3{0, 0, 0, 1};
    r->forward = Vec3{0, 0, 0, 1};
    r->trackDirection = Vec3{0, 0, 0, 1};
    r->offTrackIndicatorTime = r->offTrackBlinkTime = r->offTrackNotifyTime = 0.0f;
    r->wrongWayTime = r->wrongWayBlinkTime = 0.0f;
    r->noProgressTime = r->groundTime = 0.0f;
    if (raceMode == ModeGateRace && courseGates_) {
        const Vec3& c = courseGates_->position;
        r->targetDirection =
            Vec3{c.x - r->worldPosition.x, c.y - r->worldPosition.y, c.z - r->worldPosition.z, 0};
    } else {
        r->targetDirection = Vec3{0, 0, 1, 0};
    }
    tellListener(r, &RaceStatusEventInterface::onTargetChanged);
    tellVehicle(r, &RaceStatusVehicleInterface::onTargetChanged);
    r->takeoffPosition = r->landingPosition = Vec3{0, 0, 0, 1};
    returnLapRecords(r);
    if (r->flags & RacerRecord::FlagAi) tellVehicle(r, &RaceStatusVehicleInterface::onAiReset);
    tellListener(r, &RaceStatusEventInterface::onOffTrackChanged);
    tellVehicle(r, &RaceStatusVehicleInterface::onOffTrackChanged);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Countdown, start and the step

int RaceStatusClass::startCountdown() {
    if (!(startDelay > 0.0f)) return startRace();
    flags |= FlagCountdown;
    countdownElapsed = countdownSinceNotify = 0.0f;
    return 1;
}

int RaceStatusClass::startRace() {
    flags &= ~static_cast<std::uint32_t>(FlagCountdown);
    flags |= FlagRunning;
    setAllRacing();
    if (listener_) listener_->onRaceStarted(this);
    for (RacerRecord* r = racers_; r; r = r->next) {
        if (r->vehicle) r->vehicle->onRaceStarted(this, r);
    }
    return 1;
}

int RaceStatusClass::tick(float dt) {
    const bool paused = (flags & FlagPaused) != 0;
    if (!paused) {
        for (RacerRecord* r = racers_; r; r = r->next) {
            if (r->timer > 0.0f) r->timer -= dt;
        }
    }
    if ((flags & FlagRunning) && !paused) {
        if (raceMode == ModeGateRace) {
            updateGateRace(dt);
        } else if (raceMode == ModePathRace) {
            updatePathRace(dt);
        } else if (raceMode == ModeFreeRoam) {
            updateFreeRoam(dt);
        }
        leadingPlayer = nullptr;
        for (RacerRecord* r = racers_; r && !leadingPlayer; r = r->next) {
            if (r->flags & RacerRecord::FlagLocalPlayer) leadingPlayer = r;
        }
        updateTricks(dt);
        raceTime += dt;
    } else if (flags & FlagCountdown) {
        if (countdownInterval > 0.0f && listener_) {
            const bool due = countdownSinceNotify >= countdownInterval;
            if (due || countdownSinceNotify == 0.0f) {
                if (due) countdownSinceNotify -= countdownInterval;
                const float total = startDelay, elapsed = countdownElapsed, interval = countdownInterval;
                eachListener([&](RaceStatusEventInterface& l) { l.onCountdown(total, elapsed, interval); });
                for (RacerRecord* r = racers_; r; r = r->next)
                    eachVehicle(
                        r, [&](RaceStatusVehicleInterface& v) { v.onCountdown(total, elapsed, interval); });
            }
            countdownSinceNotify += dt;
        }
        if (countdownElapsed >= startDelay) startRace();
        countdownElapsed += dt;
    }
    return GameObject::tick(dt);
}

// ---------------------------------------------------------------------------------------
// Order and gaps

int RaceStatusClass::order(OrderKey key) {
    if (!racers_) return 0;
    const auto ahead = [key](const RacerRecord* a, const RacerRecord* b) {
        switch (key) {
        case OrderKey::Progress:
            // Laps done first: progress only orders racers on the same lap.
            return a->laps > b->laps || (a->laps == b->laps && a->progress > b->progress);
        case OrderKey::Gates:
            return a->gatesPassed > b->gatesPassed ||
                   (a->gatesPassed == b->gatesPassed && a->goalDistance < b->goalDistance);
        case OrderKey::Score:
            return a->score > b->score;
        }
        return false;
    };
    for (RacerRecord** slot = &racers_; *slot && (*slot)->next; slot = &(*slot)->next) {
        if (key != OrderKey::Score && ((*slot)->flags & RacerRecord::FlagFinished)) continue;
        RacerRecord** link = &(*slot)->next;
        while (RacerRecord* candidate = *link) {
            if (!ahead(candidate, *slot)) {
                link = &candidate->next;
                continue;
            }
            RacerRecord* after = candidate->next;
            *link = after;
            candidate->next = *slot;
            *slot = candidate;
            // The racer that followed the moved one is not compared in this pass.
            if (!after) break;
            link = &after->next;
        }
    }
    bool changed = false;
    std::int32_t position = 0;
    RacerRecord* previous = nullptr;
    for (RacerRecord* r = racers_; r; previous = r, r = r->next) {
        const std::int32_t old = r->position;
        r->position = ++position;
        if (old != 0 && old < r->position) {
            changed = true;
            eachVehicle(r, [&](RaceStatusVehicleInterface& v) { v.onPositionChanged(this, r, previous, 1); });
            eachListener([&](RaceStatusEventInterface& l) { l.onPositionChanged(this, r, previous, 1); });
        } else if (old > r->position) {
            changed = true;
            eachVehicle(r, [&](RaceStatusVehicleInterface& v) { v.onPositionChanged(this, r, r->next, 0); });
            eachListener([&](RaceStatusEventInterface& l) { l.onPositionChanged(this, r, r->next, 0); });
        }
        if (r->position == 1 && old != 1) {
            tellVehicle(r, &RaceStatusVehicleInterface::onBecameLeader);
            eachListener([&](RaceStatusEventInterface& l) {
                if (l.leaderInterval <= 0.0f || l.leaderElapsed > l.leaderInterval) {
                    l.onNewLeader(this, r);
                    l.leaderElapsed = 0.0f;
                }
            });
        }
    }
    if (changed) eachListener([&](RaceStatusEventInterface& l) { l.onOrderChanged(this); });
    return 1;
}

void RaceStatusClass::gaps() {
    if (raceKind == KindGhost) {
        for (RacerRecord* r = racers_; r; r = r->next) {
            if (!(r->flags & RacerRecord::FlagLocalPlayer) || !r->vehicle) continue;
            const RacerRecord* ghost = r->vehicle->linkedRacer;
            if (!ghost || !(ghost->flags & RacerRecord::FlagRacing) || r->lapTime > ghost->bestLapTime)
                continue;
            r->gap =
                ghost->progress > 0.0f ? r->raceTime - ghost->raceTime * r->progress / ghost->progress : 0.0f;
        }
        return;
    }
    RacerRecord* leader = racers_;
    if (!leader) return;
    const float p0 = leader->progress;
    const float t0 = leader->raceTime;
    for (RacerRecord* r = leader->next; r; r = r->next) {
        if (r->flags & RacerRecord::FlagFinished) continue;
        const float expected = p0 > 0.0f ? t0 * r->progress / p0 : 0.0f;
        r->gap = maxFloat(r->raceTime - expected, 0.0f);
    }
    leader->gap = leader->next ? -leader->next->gap : 0.0f;
}

// ---------------------------------------------------------------------------------------
// Tracks

int RaceStatusClass::loadTrack(const char* fileName, int main) {
    DataAccess* files = DataAccess::current();
    if (!fileName || !files || !files->exists(fileName)) return 0;
    std::string& name = main ? mainTrackName : secondTrackName;
    TrackType*& slot = main ? mainTrack : secondTrack;
    name.assign(fileName, std::min(std::strlen(fileName), MaxTrackName - 1));
    if (slot) {
        slot->release();
        slot = nullptr;
    }
    auto* track = new TrackType();
    if (!track->load(fileName, TrackType::RouteModeShortest)) {
        track->release();
        return 0;
    }
    slot = track;
    if (listener_) listener_->onTrackLoaded(track);
    addChild(track, EventKeyDown | EventRender3D);
    track->finishWindow = TrackFinishWindow;
    track->jumpLimit = TrackJumpLimit;
    if (listener_) {
        if (track->finishGate)
            listener_->placeOnGround(track->finishGate->position, track->finishGate->position);
        if (track->startGate)
            listener_->placeOnGround(track->startGate->position, track->startGate->position);
    }
    return 1;
}

} // namespace engine
