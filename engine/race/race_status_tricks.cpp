// Scores, trick combos and jump statistics of the racers.
#include "engine/race/race_status_class.h"

#include <cmath>

namespace engine {

namespace {

constexpr std::uint32_t InProgress = TrickRecord::FlagInProgress;
constexpr std::uint32_t Timed = TrickRecord::FlagTimed;

// Cut toward zero to a whole number of units.
float truncateTo(float value, float unit) {
    return std::trunc(value / unit) * unit;
}

bool truncates(const TrickRecord& t) {
    return t.unit > 0.0f && (t.flags & TrickRecord::FlagsTruncation);
}

// id 0 or more: the last trick in progress with the id (and, when wanted, whose timed bit
// is not yet wanted); otherwise the given trick, or the first trick in progress.
TrickRecord* findTrick(RacerRecord* r, std::int32_t id, TrickRecord* given, int timedWanted) {
    if (id < 0) {
        if (given) return given;
        for (TrickRecord* t = r->tricks; t; t = t->next) {
            if (t->flags & InProgress) return t;
        }
        return nullptr;
    }
    TrickRecord* found = nullptr;
    for (TrickRecord* t = r->tricks; t; t = t->next) {
        if (!(t->flags & InProgress) || t->id != id) continue;
        if (timedWanted >= 0 && ((t->flags & Timed) != 0) == (timedWanted != 0)) continue;
        found = t;
    }
    return found;
}

} // namespace

void RaceStatusClass::announceScore(RacerRecord* r) {
    std::int32_t answer = 0;
    if (listener_) {
        answer = listener_->onScoreChanged(this, r);
        for (RaceStatusEventInterface* l = listener_->chain; l; l = l->next)
            l->onScoreChanged(this, r);
    }
    if (r->vehicle) answer = r->vehicle->onScoreChanged(this, r);
    for (RaceStatusVehicleInterface* l = r->listeners; l && answer == 0; l = l->nextListener)
        answer = l->onScoreChanged(this, r);
}

int RaceStatusClass::addPoints(RacerRecord* r, float points) {
    if (!r) return 0;
    r->score += points;
    announceScore(r);
    return 1;
}

void RaceStatusClass::freeTrickList(TrickRecord** slot) {
    if (!slot) return;
    while (TrickRecord* t = *slot) {
        *slot = t->next;
        t->next = trickFree_;
        trickFree_ = t;
        ++freeTricks_;
    }
}

int RaceStatusClass::beginTricks(RacerRecord* r) {
    if (!r) return 0;
    if ((flags & FlagRunning) && !(flags & FlagPaused) && (r->flags & RacerRecord::FlagRacing) &&
        !(r->flags & RacerRecord::FlagFinished)) {
        r->flags |= RacerRecord::FlagComboOpen;
        r->comboTime = 0.0f;
        r->trickCount = 0;
        freeTrickList(&r->tricks);
    }
    eachListener([&](RaceStatusEventInterface& l) { l.onTricksBegun(r); });
    eachVehicle(r, [&](RaceStatusVehicleInterface& v) { v.onTricksBegun(r); });
    return 1;
}

int RaceStatusClass::startTrick(RacerRecord* r, float basePoints, std::int32_t tag, float pointsPerSecond,
                                float multiplier, std::int32_t id, float unit, std::uint32_t callerFlags) {
    if (!r || !(r->flags & RacerRecord::FlagComboOpen) || !trickFree_) return 0;
    TrickRecord* t = trickFree_;
    trickFree_ = t->next;
    --freeTricks_;
    *t = TrickRecord{};
    t->id = id;
    t->basePoints = basePoints;
    t->tag = tag;
    t->pointsPerSecond = pointsPerSecond;
    t->multiplier = multiplier;
    t->unit = unit;
    t->points = basePoints * multiplier;
    t->flags = callerFlags | TrickRecord::FlagCounted | InProgress;
    t->next = r->tricks;
    r->tricks = t;
    ++r->trickCount;
    r->flags |= RacerRecord::FlagTrickInProgress;
    eachListener([&](RaceStatusEventInterface& l) { l.onTrickStarted(r, t); });
    eachVehicle(r, [&](RaceStatusVehicleInterface& v) { v.onTrickStarted(r, t); });
    return 1;
}

int RaceStatusClass::setTrickPending(RacerRecord* r, int timed, std::int32_t id, TrickRecord* trick) {
    if (!r) return 0;
    TrickRecord* t = findTrick(r, id, trick, id >= 0 ? timed : -1);
    if (!t) return 1;
    if (timed) {
        t->flags |= Timed;
    } else {
        t->flags &= ~Timed;
    }
    return 1;
}

int RaceStatusClass::countTricks(RacerRecord* r, std::int32_t id) {
    if (!r) return 0;
    int count = 0;
    for (const TrickRecord* t = r->tricks; t; t = t->next) {
        if ((t->flags & InProgress) && (id < 0 || t->id == id)) ++count;
    }
    return count;
}

int RaceStatusClass::finishTrick(RacerRecord* r, int landed, float multiplier, std::int32_t id,
                                 TrickRecord* trick) {
    if (!r || !(r->flags & RacerRecord::FlagTrickInProgress) || !(r->flags & RacerRecord::FlagComboOpen))
        return 0;
    TrickRecord* t = findTrick(r, id, trick, -1);
    if (t) {
        t->flags &= ~(InProgress | Timed);
        if (landed) {
            t->points *= multiplier;
            if (truncates(*t)) t->points = truncateTo(t->points, t->unit);
        } else {
            t->flags &= ~static_cast<std::uint32_t>(TrickRecord::FlagCounted);
        }
    }
    eachListener([&](RaceStatusEventInterface& l) { l.onTrickFinished(r, landed, multiplier, t); });
    eachVehicle(r, [&](RaceStatusVehicleInterface& v) { v.onTrickFinished(r, landed, multiplier, t); });
    bool inProgress = false;
    for (const TrickRecord* k = r->tricks; k && !inProgress; k = k->next)
        inProgress = (k->flags & InProgress) != 0;
    if (inProgress) {
        r->flags |= RacerRecord::FlagTrickInProgress;
    } else {
        r->flags &= ~static_cast<std::uint32_t>(RacerRecord::FlagTrickInProgress);
    }
    return 1;
}

int RaceStatusClass::finishAllTricks(RacerRecord* r, int landed, float multiplier) {
    if (!r) return 0;
    for (TrickRecord* t = r->tricks; t; t = t->next) {
        if (t->flags & InProgress) finishTrick(r, landed, multiplier, -1, t);
    }
    return 1;
}

int RaceStatusClass::commitTricks(RacerRecord* r, int apply, float multiplier) {
    if (!r || !(r->flags & RacerRecord::FlagComboOpen)) return 0;
    r->flags &= ~static_cast<std::uint32_t>(RacerRecord::FlagComboOpen | RacerRecord::FlagTrickInProgress);
    float sum = 0.0f;
    for (TrickRecord* t = r->tricks; t; t = t->next) {
        sum += t->points;
        t->flags &= ~(InProgress | Timed);
    }
    r->pendingTrickPoints = sum;
    if (apply) r->score += multiplier * r->pendingTrickPoints;
    if (scoreUnit > 0.0f) r->score = truncateTo(r->score, scoreUnit);
    eachListener([&](RaceStatusEventInterface& l) { l.onTricksCommitted(r, apply, multiplier); });
    eachVehicle(r, [&](RaceStatusVehicleInterface& v) { v.onTricksCommitted(r, apply, multiplier); });
    r->pendingTrickPoints = 0.0f;
    freeTrickList(&r->tricks);
    r->trickCount = 0;
    return 1;
}

void RaceStatusClass::updateTricks(float dt) {
    for (RacerRecord* r = racers_; r; r = r->next) {
        if (!(r->flags & RacerRecord::FlagRacing) || !(r->flags & RacerRecord::FlagComboOpen)) continue;
        r->comboTime += dt;
        if (r->flags & RacerRecord::FlagTrickInProgress) {
            for (TrickRecord* t = r->tricks; t; t = t->next) {
                if ((t->flags & (InProgress | Timed)) != (InProgress | Timed)) continue;
                t->time += dt;
                t->points = (t->time * t->pointsPerSecond + t->basePoints) * t->multiplier;
                if (truncates(*t)) t->points = truncateTo(t->points, t->unit);
            }
        }
        float pending = 0.0f;
        for (const TrickRecord* t = r->tricks; t; t = t->next) {
            if (t->flags & TrickRecord::FlagCounted) pending += t->points;
        }
        r->pendingTrickPoints = scoreUnit > 0.0f ? truncateTo(pending, scoreUnit) : pending;
        announceScore(r);
    }
}

void RaceStatusClass::updateAirStats(RacerRecord* r, float dt) {
    if (!r) return;
    if (r->flags & RacerRecord::FlagOnGround) {
        r->groundTime += dt;
        if (!(r->flags & RacerRecord::FlagWasOnGround)) {
            r->landingPosition = r->worldPosition;
            Vec3 jump;
            sub3(jump, r->landingPosition, r->takeoffPosition);
            r->jumpDistance = length3(jump);
            r->flags |= RacerRecord::FlagLanded;
            eachVehicle(r, [&](RaceStatusVehicleInterface& v) { v.onGroundContact(this, r, 1); });
            eachListener([&](RaceStatusEventInterface& l) { l.onGroundContact(this, r, 1); });
        }
        r->flags |= RacerRecord::FlagWasOnGround;
    } else {
        r->groundTime = 0.0f;
        if (r->flags & RacerRecord::FlagWasOnGround) {
            r->takeoffPosition = r->worldPosition;
            ++r->jumps;
            r->jumpHeight = 0.0f;
            eachVehicle(r, [&](RaceStatusVehicleInterface& v) { v.onGroundContact(this, r, 0); });
            eachListener([&](RaceStatusEventInterface& l) { l.onGroundContact(this, r, 0); });
            r->airTime = 0.0f;
        }
        if (r->heightAboveGround > r->jumpHeight) r->jumpHeight = r->heightAboveGround;
        r->airTime += dt;
        r->flags &= ~static_cast<std::uint32_t>(RacerRecord::FlagWasOnGround);
    }
    if ((r->flags & RacerRecord::FlagLanded) && r->groundTime >= minTimeOnGround) {
        if (r->jumpDistance > r->bestJumpDistance) {
            r->bestJumpDistance = r->jumpDistance;
            tellListener(r, &RaceStatusEventInterface::onBestJumpDistance);
            tellVehicle(r, &RaceStatusVehicleInterface::onBestJumpDistance);
        }
        if (r->jumpHeight > r->bestJumpHeight) {
            r->bestJumpHeight = r->jumpHeight;
            tellListener(r, &RaceStatusEventInterface::onBestJumpHeight);
            tellVehicle(r, &RaceStatusVehicleInterface::onBestJumpHeight);
        }
        if (r->airTime > r->bestAirTime) {
            r->bestAirTime = r->airTime;
            tellListener(r, &RaceStatusEventInterface::onBestAirTime);
            tellVehicle(r, &RaceStatusVehicleInterface::onBestAirTime);
        }
        r->flags &= ~static_cast<std::uint32_t>(RacerRecord::FlagLanded);
    }
}

} // namespace engine
