// The lap races (supercross, national, short track, open class and the rest raced round a
// track path): counted laps on the main track path with the computer drivers' path beside
// it, the participants on the grid behind the start gate, a 4.1 s countdown, and the racer
// flags of the race mode (reset onto the track after leaving it, except in practice).
#pragma once

#include "game/shell/activities/qv_activity_networked.h"

#include <string>
#include <vector>

namespace engine {
class TrackGateClass;
}

namespace game {

class IndicatorEnabler;
class ObjectRotator;
class PhysicsCollectionMover;
class QvPropObject;
class QvPropToy;
class TripleZoneLightController;

class QvActivityRace : public QvNetworkedActivity {
public:
    // The countdown of a race without a drop gate, and with one.
    static constexpr float CountdownSeconds = 4.1f;
    static constexpr float DropGateCountdownSeconds = 2.35f;
    // With RandomizeStartDelay offline, the drop gate's countdown grows by up to this.
    static constexpr float RandomStartDelay = 5.0f;
    // Racers of a competition are put back on the track by the race.
    static constexpr std::uint32_t CompetitionRacerFlags = 0x1400000;
    static constexpr std::uint32_t OffTrackResetRacerFlag = 0x800000;
    // The front row stands this far behind the line; each row behind the one before.
    static constexpr float GridSetBack = 8.0f;
    static constexpr float GridRowSpacing = 24.0f;

    explicit QvActivityRace(std::string_view name = "Race");

    void setRaceMode(std::int32_t mode) override;
    // A hill climb, a dash for cash and a machine challenge ab run one lap, whatever the
    // settings say.
    std::int32_t lapsToRun() const override;
    // The participants at the drop gate's slots ("G01" on), else on the grid; held, the drop
    // gate closed.
    void onPrepared() override;
    void onCountdown() override;
    // The drop gate falls; the vehicles leave their start-line mode.
    std::int32_t onRaceStarted(engine::RaceStatusClass* race) override;
    // The drop gate fully open.
    void onEnded() override;
    // The networked step, then: before the start a racer through the closed drop gate is
    // thrown back (message 25); in the results the drop gate rises again and falls once more
    // after the countdown's length.
    int tick(float dt) override;
    // The results of this machine's local riders (message 13): the kind byte, their count,
    // then each one's index, score, race time and best lap.
    void sendResults() override;
    // A dash for cash pays its leader after the first lap; a podium finisher sets the crowd's
    // cameras flashing; a racer without headway is out (but not in a hill climb's practice).
    std::int32_t onLapCompleted(engine::RaceStatusClass* race, engine::RacerRecord* racer) override;
    std::int32_t onRacerFinished(engine::RaceStatusClass* race, engine::RacerRecord* racer) override;
    std::int32_t onDisqualified(engine::RaceStatusClass* race, engine::RacerRecord* racer) override;
    // The activity file's props: the funnel blocks ("FunnelBlockUp", "FunnelBlockDown"), the
    // zone lights ("TripleLights", "TripleLightZone%d") and the leader boards
    // ("LeaderIndicators", "IndicatorTrigger%d"); then the activity's keys.
    bool readParameters(engine::ParamFile& file, std::string* reason = nullptr) override;
    // The activity's load, then its props from the scene: a prop whose collection or animator
    // the scene lacks is left out.
    int load() override;
    void reset() override;
    void onFinished() override;
    std::int32_t onTriggerPassed(engine::RaceStatusClass* race, engine::RacerRecord* racer,
                                 engine::TrackGateClass* gate) override;

    struct DropGate {
        std::string model = "NONE";
        std::string collision = "NONE";
        engine::Vec3 axis{1, 0, 0, 1};
        float angle = 0.7853982f; // radians
        float rate = 1.0f;        // seconds for the whole angle
        bool described = false;
    };
    DropGate dropGate;
    QvPropObject* dropGateModel = nullptr;
    ObjectRotator* dropGateRotator = nullptr; // a child of the race status
    // The gate the drop gate closes, and the end gate's.
    engine::TrackGateClass* startGate = nullptr;
    engine::TrackGateClass* endGateGate = nullptr;
    std::string endGateModelName;
    QvPropObject* endGateModel = nullptr;
    // The toys "ZuvFinishGate" and "Fireworks01" on (to the first missing number).
    std::vector<QvPropToy*> finishGates;
    std::vector<QvPropToy*> fireworks;
    float gateReplayTimer = 0.0f;
    static constexpr std::int32_t MessageEarlyStart = 25;
    // A racer through the closed gate goes back at 8 to 10.1 times its speed and is held 0.2
    // to 1.6 s, the less the harder it was pushed.
    static constexpr float EarlyStartPush = 8.0f;
    static constexpr float EarlyStartPushRange = 2.1f;
    static constexpr std::int32_t MaxFireworks = 99;
    // Throws the vehicle back: its motion times k (k < 0). The body's velocity by default.
    virtual void throwBack(QvVehicle& vehicle, float k);

    struct FunnelBlock {
        std::string collection = "NONE";
        engine::Vec3 triggerPosition{0, 0, 0, 1};
        engine::Vec3 triggerLook{0, 0, 1, 1};
        float triggerWidth = 10.0f;
        float triggerHeight = 10.0f;
        engine::Vec3 moveDirection{0, 1, 0, 1};
        float moveRate = 5.0f;
        float moveDistance = 5.0f;
        bool described = false;
        PhysicsCollectionMover* mover = nullptr; // a child of the race status
        engine::TrackGateClass* gate = nullptr;
    };
    struct ZoneLight {
        engine::Vec3 boxCentre{0, 0, 0, 1};
        engine::Vec3 look{0, 0, 0, 1};
        float width = 100.0f;
        float length = 200.0f;
        std::string model = "NONE";
        std::string animator = "NONE";
    };
    struct LeaderIndicator {
        engine::Vec3 triggerPosition{0, 0, 0, 1};
        engine::Vec3 triggerLook{0, 0, 1, 1};
        float triggerWidth = 10.0f;
        float triggerHeight = 10.0f;
        std::string model = "NONE";
        std::string animator = "NONE";
        std::int32_t holeShot = 0;
        IndicatorEnabler* enabler = nullptr;
        engine::TrackGateClass* gate = nullptr;
    };
    // The most numbered props a file may describe.
    static constexpr std::int32_t MaxNumberedProps = 32;
    static constexpr float IndicatorSeconds = 5.0f;
    static constexpr float HoleShotPoints = 5000.0f;

    FunnelBlock funnelUp, funnelDown;
    std::int32_t funnelBlocksEnabled = 1;
    std::int32_t keepFunnelBlocks = 0;
    std::vector<ZoneLight> zoneLights;
    std::vector<LeaderIndicator> leaderIndicators;
    std::vector<TripleZoneLightController*> zoneLightControllers; // children of the race status

    static constexpr std::int32_t MessageHoleShot = 21;
    static constexpr std::int32_t MessageLapBonus = 22;
    static constexpr float LapBonusPoints = 15000.0f;
    void onResultsMessage(const std::uint8_t* payload, std::size_t length, std::int32_t connection) override;
    static constexpr std::size_t ResultEntrySize = 13;

    // Messages heard on the bus: in a hill climb a vehicle's reposition message (kind 8,
    // type 11) marks a racer not yet racing as repositioned; the activity's in-race page
    // (kind 14) asks for the props back (type 2) or the funnel blocks kept where they are (3).
    using QvNetworkedActivity::onMessage;
    std::int32_t onMessage(engine::VNObject* sender, const engine::VNMessage& message) override;
    static constexpr std::int32_t VehicleRepositionMessage = 11;
    static constexpr std::uint32_t RepositionedRacerFlag = 0x200000;
    static constexpr std::int32_t PageMessageKind = 14;
    static constexpr std::int32_t PageReturnProps = 2;
    static constexpr std::int32_t PageKeepFunnelBlocks = 3;
    // The in-race page whose messages count (null: none).
    engine::VNObject* inRacePage = nullptr;

protected:
    // Before the start (the step's part in states 2 and 3): every racer whose vehicle moved
    // through the closed gate since the last step.
    void checkEarlyStarts();
    // Every participant's vehicle in its start-line mode, or out of it.
    void setStartLineModes(bool on);

private:
    void createProps();
    // The drop gate, the start gate it closes and the end gate, from the scene.
    void loadGates();
    // The drop gate closed and its rotator stopped.
    void closeDropGate();
    // The funnel blocks back at their start, their gates open again.
    void returnFunnelBlocks();
};

} // namespace game
