// Test support for the race status and track path tests: tracks built from their text
// form, and a scripted vehicle and activity that write down what the race tells them.
#pragma once

#include "engine/race/race_status_interfaces.h"
#include "engine/race/racer_record.h"
#include "engine/race/track_definition_text.h"
#include "engine/race/track_definition_writer.h"
#include "engine/race/track_gate_class.h"
#include "engine/race/track_type.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace race_test {

using namespace engine;

inline std::vector<std::uint8_t> tdfFromText(std::string_view text) {
    TrackDefinitionSource source;
    std::string error;
    EXPECT_TRUE(parseTrackDefinitionText(text, source, &error)) << error;
    return writeTrackDefinition(source);
}

// A loaded track, or a failed expectation with the reason.
inline bool loadText(TrackType& track, std::string_view text) {
    std::string error;
    const bool ok = track.loadFromMemory(tdfFromText(text), TrackType::RouteModeShortest, &error) != 0;
    EXPECT_TRUE(ok) << error;
    return ok;
}

// A square course of two segments, 400 feet a lap, 20 wide, driven north along x = 0
// from the origin, then east, south and west back; the finish line across segment 0 at
// z = 50.
inline constexpr const char* SquareCourse = R"(
segment 0
node 0 0 0 width 20
node 0 0 100 width 20
node 100 0 100 width 20
next 1
segment 1
node 100 0 100 width 20
node 100 0 0 width 20
node 0 0 0 width 20
next 0
finish on 0 0 0.5 width 30
)";

inline Vec3 point(float x, float y, float z) {
    return Vec3{x, y, z, 1.0f};
}

inline TrackPosition at(const TrackType& track, int segment, int node, float fraction) {
    TrackSegment* s = track.segment(segment);
    TrackNode* n = s ? s->firstNode : nullptr;
    for (int i = 0; i < node && n; ++i)
        n = n->next;
    return TrackPosition{s, n, fraction};
}

// The node's place in its segment, for readable expectations.
inline int nodeIndex(const TrackPosition& p) {
    int i = 0;
    for (const TrackNode* n = p.segment ? p.segment->firstNode : nullptr; n && n != p.node; n = n->next)
        ++i;
    return i;
}

// Writes down every call as "<name>:<what>" when given a log; otherwise only counts them,
// without allocating, so that it may stand in a race whose allocations are counted.
class ScriptedLog {
public:
    ScriptedLog(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}

    int count(std::string_view what) const {
        return log_
                   ? static_cast<int>(std::count(log_->begin(), log_->end(), name_ + ":" + std::string(what)))
                   : 0;
    }

    int calls = 0;

protected:
    std::int32_t note(const char* what) {
        ++calls;
        if (log_) log_->push_back(name_ + ":" + what);
        return 0;
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

class ScriptedVehicle : public RaceStatusVehicleInterface, public ScriptedLog {
public:
    explicit ScriptedVehicle(std::string name = "v", std::vector<std::string>* log = nullptr)
        : ScriptedLog(std::move(name), log) {}

    std::int32_t update(RacerRecord* r) override {
        note("update");
        r->worldPosition = position;
        r->velocity = velocity;
        r->speed = length3(velocity);
        r->forward = forward;
        r->up = Vec3{0, 1, 0, 0};
        r->heightAboveGround = height;
        if (onGround) {
            r->flags |= RacerRecord::FlagOnGround;
        } else {
            r->flags &= ~static_cast<std::uint32_t>(RacerRecord::FlagOnGround);
        }
        return 0;
    }
    std::int32_t onLapCompleted(RaceStatusClass*, RacerRecord*) override { return note("lap"); }
    std::int32_t onBestLap(RaceStatusClass*, RacerRecord*) override { return note("best-lap"); }
    std::int32_t onGateReached(RaceStatusClass*, RacerRecord*) override { return note("gate-reached"); }
    std::int32_t onFinished(RaceStatusClass*, RacerRecord*) override { return note("finished"); }
    std::int32_t onRaceOver() override { return note("race-over"); }
    std::int32_t setTarget(const Vec3& p, const Vec3& d, const TrackPosition& t, std::int32_t) override {
        targetPoint = p;
        targetDirection = d;
        targetPosition = t;
        ++targets;
        return 0;
    }
    std::int32_t onCourseGatePassed(RaceStatusClass*, TrackGateClass*) override {
        return note("gate-passed");
    }
    std::int32_t onCourseGateMissed(RaceStatusClass*, TrackGateClass*) override {
        return note("gate-missed");
    }
    std::int32_t onTriggerPassed(RaceStatusClass*, TrackGateClass*) override {
        return note("trigger-passed");
    }
    std::int32_t onTriggerMissed(RaceStatusClass*, TrackGateClass*) override {
        return note("trigger-missed");
    }
    std::int32_t onPositionChanged(RaceStatusClass*, RacerRecord*, RacerRecord*, std::int32_t lost) override {
        return note(lost ? "lost-place" : "gained-place");
    }
    std::int32_t onBecameLeader(RaceStatusClass*, RacerRecord*) override { return note("leader"); }
    std::int32_t onScoreChanged(RaceStatusClass*, RacerRecord*) override {
        note("score");
        return scoreAnswer;
    }
    std::int32_t onTricksBegun(RacerRecord*) override { return note("tricks-begun"); }
    std::int32_t onTricksCommitted(RacerRecord*, std::int32_t, float) override {
        return note("tricks-committed");
    }
    std::int32_t onTrickStarted(RacerRecord*, TrickRecord*) override { return note("trick-started"); }
    std::int32_t onTrickFinished(RacerRecord*, std::int32_t, float, TrickRecord*) override {
        return note("trick-finished");
    }
    std::int32_t onOffTrackChanged(RaceStatusClass*, RacerRecord*) override {
        return note("off-track-changed");
    }
    std::int32_t onOffTrackWarning(RaceStatusClass*, RacerRecord*) override {
        return note("off-track-warning");
    }
    std::int32_t onWrongWayChanged(RaceStatusClass*, RacerRecord*) override {
        return note("wrong-way-changed");
    }
    std::int32_t onTargetChanged(RaceStatusClass*, RacerRecord*) override { return note("target-changed"); }
    std::int32_t onNoProgress(RaceStatusClass*, RacerRecord*) override { return note("no-progress"); }
    std::int32_t onOffTrackReset(RaceStatusClass*, RacerRecord*) override { return note("off-track-reset"); }
    std::int32_t onTimeUp(RaceStatusClass*, RacerRecord*) override { return note("time-up"); }
    std::int32_t onDisqualified(RaceStatusClass*, RacerRecord*) override { return note("disqualified"); }
    std::int32_t onRaceStarted(RaceStatusClass*, RacerRecord*) override { return note("race-started"); }
    std::int32_t onCountdown(float, float elapsed, float) override {
        countdowns.push_back(elapsed);
        return note("countdown");
    }
    std::int32_t onAiReset(RaceStatusClass*, RacerRecord*) override { return note("ai-reset"); }
    std::int32_t onBestJumpDistance(RaceStatusClass*, RacerRecord*) override {
        return note("best-jump-distance");
    }
    std::int32_t onBestJumpHeight(RaceStatusClass*, RacerRecord*) override {
        return note("best-jump-height");
    }
    std::int32_t onBestAirTime(RaceStatusClass*, RacerRecord*) override { return note("best-air-time"); }
    std::int32_t onGroundContact(RaceStatusClass*, RacerRecord*, std::int32_t landed) override {
        return note(landed ? "landed" : "took-off");
    }

    // What the vehicle reports at its next update.
    Vec3 position{0, 0, 0, 1};
    Vec3 velocity{0, 0, 0, 0};
    Vec3 forward{0, 0, 1, 0};
    float height = 0.0f;
    bool onGround = true;
    std::int32_t scoreAnswer = 0;

    Vec3 targetPoint, targetDirection;
    TrackPosition targetPosition;
    int targets = 0;
    std::vector<float> countdowns;
};

// The race's listener: writes down what it hears and drops points onto the ground at
// groundHeight.
class ScriptedActivity : public RaceStatusEventInterface, public ScriptedLog {
public:
    explicit ScriptedActivity(std::string name = "race", std::vector<std::string>* log = nullptr)
        : ScriptedLog(std::move(name), log) {}

    std::int32_t onLapCompleted(RaceStatusClass*, RacerRecord*) override { return note("lap"); }
    std::int32_t onBestLap(RaceStatusClass*, RacerRecord*) override { return note("best-lap"); }
    std::int32_t onGateReached(RaceStatusClass*, RacerRecord*) override { return note("gate-reached"); }
    std::int32_t onRacerFinished(RaceStatusClass*, RacerRecord*) override { return note("finished"); }
    std::int32_t onRaceOver() override { return note("race-over"); }
    std::int32_t onCourseGatePassed(RaceStatusClass*, RacerRecord*, TrackGateClass*) override {
        return note("gate-passed");
    }
    std::int32_t onCourseGateMissed(RaceStatusClass*, RacerRecord*, TrackGateClass*) override {
        return note("gate-missed");
    }
    std::int32_t onTriggerPassed(RaceStatusClass*, RacerRecord*, TrackGateClass*) override {
        return note("trigger-passed");
    }
    std::int32_t onTriggerMissed(RaceStatusClass*, RacerRecord*, TrackGateClass*) override {
        return note("trigger-missed");
    }
    std::int32_t onPositionChanged(RaceStatusClass*, RacerRecord*, RacerRecord*, std::int32_t lost) override {
        return note(lost ? "lost-place" : "gained-place");
    }
    std::int32_t onOrderChanged(RaceStatusClass*) override { return note("order-changed"); }
    std::int32_t onNewLeader(RaceStatusClass*, RacerRecord*) override { return note("new-leader"); }
    std::int32_t onScoreChanged(RaceStatusClass*, RacerRecord*) override { return note("score"); }
    std::int32_t onTricksBegun(RacerRecord*) override { return note("tricks-begun"); }
    std::int32_t onTricksCommitted(RacerRecord*, std::int32_t, float) override {
        return note("tricks-committed");
    }
    std::int32_t onTrickStarted(RacerRecord*, TrickRecord*) override { return note("trick-started"); }
    std::int32_t onTrickFinished(RacerRecord*, std::int32_t, float, TrickRecord*) override {
        return note("trick-finished");
    }
    std::int32_t onFirstCrossing(RaceStatusClass*, RacerRecord*) override { return note("first-crossing"); }
    std::int32_t onGhostStarted(RaceStatusClass*, RacerRecord*) override { return note("ghost-started"); }
    std::int32_t onGhostRestarted(RaceStatusClass*, RacerRecord*) override { return note("ghost-restarted"); }
    std::int32_t onGhostImproved(RaceStatusClass*, RacerRecord*, RacerRecord*) override {
        return note("ghost-improved");
    }
    std::int32_t onCountdown(float, float elapsed, float) override {
        countdowns.push_back(elapsed);
        return note("countdown");
    }
    std::int32_t onOffTrackChanged(RaceStatusClass*, RacerRecord*) override {
        return note("off-track-changed");
    }
    std::int32_t onOffTrackWarning(RaceStatusClass*, RacerRecord*) override {
        return note("off-track-warning");
    }
    std::int32_t onWrongWayChanged(RaceStatusClass*, RacerRecord*) override {
        return note("wrong-way-changed");
    }
    std::int32_t onNoProgress(RaceStatusClass*, RacerRecord*) override { return note("no-progress"); }
    std::int32_t onTargetChanged(RaceStatusClass*, RacerRecord*) override { return note("target-changed"); }
    std::int32_t onOffTrackReset(RaceStatusClass*, RacerRecord*) override { return note("off-track-reset"); }
    std::int32_t onTimeUp(RaceStatusClass*, RacerRecord*) override { return note("time-up"); }
    std::int32_t onDisqualified(RaceStatusClass*, RacerRecord*) override { return note("disqualified"); }
    std::int32_t onRaceStarted(RaceStatusClass*) override { return note("race-started"); }
    std::int32_t onBestJumpDistance(RaceStatusClass*, RacerRecord*) override {
        return note("best-jump-distance");
    }
    std::int32_t onBestJumpHeight(RaceStatusClass*, RacerRecord*) override {
        return note("best-jump-height");
    }
    std::int32_t onBestAirTime(RaceStatusClass*, RacerRecord*) override { return note("best-air-time"); }
    std::int32_t onGroundContact(RaceStatusClass*, RacerRecord*, std::int32_t landed) override {
        return note(landed ? "landed" : "took-off");
    }
    std::int32_t onTrackLoaded(TrackType*) override { return note("track-loaded"); }
    std::int32_t placeOnGround(Vec3 source, Vec3& destination) override {
        destination = Vec3{source.x, groundHeight, source.z, source.w};
        return note("place-on-ground");
    }

    float groundHeight = 0.0f;
    std::vector<float> countdowns;
};

} // namespace race_test
