// The race bookkeeper that every race mode stands on: one record per racer, kept up to
// date once per logic step (places, laps, times, progress on the track path, indicators,
// scores, tricks and jump records), the start countdown, the racer order and the gaps.
// It tells the race's listener (the activity) and each racer's vehicle what happens,
// through the two interfaces of race_status_interfaces.h. Nothing here allocates per
// step: tricks and lap records come from fixed pools with free lists.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"
#include "engine/race/race_status_interfaces.h"
#include "engine/race/racer_record.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class TrackGateClass;
class TrackType;
struct TrackNode;

// What the activities give for a course gate or a trigger.
struct GateDescription {
    std::uint32_t flags = 0;
    Vec3 centre{0, 0, 0, 1};
    Vec3 direction; // racers pass moving against it
    Vec3 axis;      // sideways; normalised by the gate
    float width = 0.0f;
    float height = 0.0f;
    // The squared distance within which a step is tested (not above 0: any) and a value
    // kept for the owner; the activities give a squared distance and -1.
    float rangeSquared = -1.0f;
    float value = -1.0f;
};

class RaceStatusClass : public GameObject {
public:
    // flags: configuration bits from the activity's keys, run-state bits set by the race.
    enum : std::uint32_t {
        FlagRunning = 0x1,
        FlagOver = 0x2,
        FlagFirstFinish = 0x4,
        FlagPaused = 0x8,
        FlagSomeoneFinished = 0x10,
        FlagCountdown = 0x80,
        FlagUseTriggers = 0x200,
        FlagKeepLapRecords = 0x400,
        FlagShowOffTrack = 0x800,
        FlagShowWrongWay = 0x1000,
        FlagOverAnnounced = 0x2000,
        FlagCalculateRaceOrder = 0x4000,
        FlagDontClearVehicleStats = 0x10000,
        FlagTrackForwardProgress = 0x20000,
        FlagNoFudgingTimes = 0x40000,
        FlagResetOnTrack = 0x400000,
        FlagOffTrackReset = 0x800000,
        // What a reset keeps.
        FlagsKeptByReset = 0x7DE60,
    };
    enum RaceKind : std::int32_t { KindNone = 0, KindCompetition = 1, KindPractice = 2, KindGhost = 3 };
    enum RaceMode : std::int32_t { ModeNone = 0, ModeGateRace = 1, ModePathRace = 2, ModeFreeRoam = 3 };
    // addRacer's flagsMode.
    enum : std::int32_t { FlagsSet = 0, FlagsOr = 1, FlagsClear = 2 };
    static constexpr int TrickPoolSize = 100;
    static constexpr std::size_t MaxTrackName = 260;
    // What loadTrack gives the track paths.
    static constexpr float TrackFinishWindow = 125.0f;
    static constexpr float TrackJumpLimit = 75.0f;

    explicit RaceStatusClass(bool active = true);
    RaceStatusClass(const RaceStatusClass&) = delete;
    RaceStatusClass& operator=(const RaceStatusClass&) = delete;
    // Frees the racers, the triggers and the course gates the tree does not hold.
    ~RaceStatusClass() override;

    void setListener(RaceStatusEventInterface* listener);
    RaceStatusEventInterface* listener() const { return listener_; }

    // The vehicle's record (the one already listed, the vehicle's own, or a new one),
    // reset and appended; null without a vehicle. index: below 0, the racers before it.
    RacerRecord* addRacer(RaceStatusVehicleInterface* vehicle, std::uint32_t racerFlags,
                          std::int32_t flagsMode, std::int32_t index);
    // A second racer for vehicle, kept as racer's linked racer (a player's ghost).
    RacerRecord* addLinkedRacer(RacerRecord* racer, RaceStatusVehicleInterface* vehicle,
                                std::uint32_t racerFlags);
    // Unlinks the record in slot; with free set it is freed and the slot cleared, else the
    // caller owns it. 0 without a slot or a record.
    int removeRacer(RacerRecord** slot, int free);
    int reset();
    int resetRacer(RacerRecord* racer);
    int startCountdown();
    int startRace();
    void setAllRacing();
    void clearAllRacing();
    // main nonzero: the main track path, else the second one (the computer drivers').
    int loadTrack(const char* fileName, int main);
    int tick(float seconds) override;

    // The racer was put back on the track at `at` (the world's put-back, or a vehicle's own
    // after a wreck), on the path at `position`: that place becomes its last good one, so that
    // its progress goes on from there and no line is crossed by the jump.
    void placedBack(RacerRecord* racer, const TrackPosition& position, const Vec3& at);

    // Gates, laps and lap records.
    TrackGateClass* addCourseGate(const GateDescription& description);
    TrackGateClass* addGate(const GateDescription& description);
    // 1 a gate was passed, 0 nothing was, -1 failed (no racer or next gate, or the lap
    // time went negative): the gate race stops for the step.
    int checkNextGate(RacerRecord* racer);
    // 1 when the finish line was passed (a lap, or the rolling start's first crossing).
    int checkFinishLine(RacerRecord* racer);
    int recordLap(RacerRecord* racer);
    int updateGateRace(float dt);
    int updateFreeRoam(float dt);
    int updatePathRace(float dt);
    void checkForwardProgress(RacerRecord* racer, float dt);
    void updateOffTrackIndicator(RacerRecord* racer, float dt);
    void updateWrongWayIndicator(RacerRecord* racer, float dt);

    // Scores, tricks and jump statistics: 1, or 0 without a racer or when a precondition
    // fails.
    int addPoints(RacerRecord* racer, float points);
    int beginTricks(RacerRecord* racer);
    int startTrick(RacerRecord* racer, float basePoints, std::int32_t tag, float pointsPerSecond,
                   float multiplier, std::int32_t id, float unit, std::uint32_t callerFlags);
    int setTrickPending(RacerRecord* racer, int timed, std::int32_t id, TrickRecord* trick);
    int countTricks(RacerRecord* racer, std::int32_t id);
    int finishTrick(RacerRecord* racer, int landed, float multiplier, std::int32_t id, TrickRecord* trick);
    int finishAllTricks(RacerRecord* racer, int landed, float multiplier);
    int commitTricks(RacerRecord* racer, int apply, float multiplier);
    void freeTrickList(TrickRecord** slot);
    void updateTricks(float dt);
    void updateAirStats(RacerRecord* racer, float dt);

    RacerRecord* firstRacer() const { return racers_; }
    TrackGateClass* firstCourseGate() const { return courseGates_; }
    TrackGateClass* firstTrigger() const { return triggers_; }
    int freeTrickRecords() const { return freeTricks_; }
    int freeLapRecords() const { return freeLapRecords_; }

    // Configuration.
    std::int32_t maxLapRecords = 0;
    std::uint32_t flags = FlagCalculateRaceOrder;
    std::int32_t raceKind = KindNone;
    std::int32_t raceMode = ModeNone;
    std::string mainTrackName = "0";
    TrackType* mainTrack = nullptr; // a child of the race
    std::string secondTrackName = "0";
    TrackType* secondTrack = nullptr;
    std::int32_t lapCount = 0;
    float raceTimeOut = -1.0f;
    // Race time after which a race ends by itself though nobody finished it (0: never): each
    // racer still out is finished where it stands, its time estimated.
    float raceTimeLimit = 0.0f;
    float racerTimeLimit = 0.0f;
    float scoreUnit = 1.0f;
    float belowTrackLimit = -1.0f;
    float startDelay = -1.0f;
    float countdownInterval = 1.17549435e-38f; // the smallest normal float: every step
    float offTrackIndicatorDelay = -1.0f;
    float offTrackBlinkPeriod = -1.0f;
    float offTrackResetDelay = 5.0f;
    float targetLookAheadFactor = 0.5f;
    float offTrackNotifyPeriod = 1.0f;
    float wrongWayIndicatorDelay = -1.0f;
    float wrongWayBlinkPeriod = -1.0f;
    float noProgressDisqualifyDelay = 2.0f;
    float minForwardProgress = 0.01f;
    std::int32_t ghostLapsBeforeStart = 1;
    float minTimeOnGround = 0.0f;
    float courseGateSearchDistance = 20.0f;
    float targetLookAheadDistance = 45.0f;

    // Run state.
    float raceTime = 0.0f;
    float countdownElapsed = 0.0f;
    float countdownSinceNotify = 0.0f;
    float timeOutClock = 0.0f;
    RacerRecord* leadingPlayer = nullptr;
    std::int32_t racerCount = 0;
    std::int32_t courseGateCount = 0;
    std::int32_t triggerCount = 0;

private:
    using VehicleCall = std::int32_t (RaceStatusVehicleInterface::*)(RaceStatusClass*, RacerRecord*);
    using EventCall = std::int32_t (RaceStatusEventInterface::*)(RaceStatusClass*, RacerRecord*);
    enum class OrderKey { Progress, Gates, Score };

    // The racer's vehicle, then its racer listeners; the listener, then its chain.
    void tellVehicle(RacerRecord* racer, VehicleCall call);
    void tellListener(RacerRecord* racer, EventCall call);
    template <typename F> void eachVehicle(RacerRecord* racer, F&& f) {
        if (racer->vehicle) f(*racer->vehicle);
        for (RaceStatusVehicleInterface* l = racer->listeners; l; l = l->nextListener)
            f(*l);
    }
    template <typename F> void eachListener(F&& f) {
        if (!listener_) return;
        f(*listener_);
        for (RaceStatusEventInterface* l = listener_->chain; l; l = l->next)
            f(*l);
    }
    void announceScore(RacerRecord* racer);
    void setTarget(RacerRecord* racer, const Vec3& point, const Vec3& direction,
                   const TrackPosition& position);

    bool humansTakePart() const;
    void overCheck();
    void triggerTest(RacerRecord* racer);
    void estimateFinish(RacerRecord* racer);
    void runTimeBudget(RacerRecord* racer, float dt);
    void endOfStepCheck(float dt, bool timeOut);
    int order(OrderKey key);
    void gaps();
    void restartGhost(RacerRecord* racer, bool pathRace);
    void returnLapRecords(RacerRecord* racer);
    void freeRacer(RacerRecord* racer);
    // A gate of the description, appended to the list.
    TrackGateClass* makeGate(const GateDescription& description, TrackGateClass*& list);
    // A steering target within 10 feet of the goal moves back along the direction by the
    // difference.
    static Vec3 pulledBack(const Vec3& point, const Vec3& direction, float goalDistance);
    // From p, past the nodes where no reset may place a racer (up to stopAt), kept on a
    // span: where a steering target for a reset goes.
    static TrackPosition resetTarget(TrackPosition p, const TrackNode* stopAt);
    void pathTarget(RacerRecord* racer, float dt);

    RaceStatusEventInterface* listener_ = nullptr;
    RacerRecord* racers_ = nullptr;
    TrackGateClass* courseGates_ = nullptr;
    TrackGateClass* triggers_ = nullptr;
    std::array<TrickRecord, TrickPoolSize> trickPool_{};
    TrickRecord* trickFree_ = nullptr;
    int freeTricks_ = 0;
    std::vector<LapRecord> lapBlock_;
    LapRecord* lapFree_ = nullptr;
    int freeLapRecords_ = 0;
    std::int32_t lapBlockWidth_ = -1;
};

} // namespace engine
