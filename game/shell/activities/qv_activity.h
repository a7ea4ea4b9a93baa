// The base of the race modes: the activity of one activity definition of the loaded track.
// It keeps its race bookkeeping (a race status the world ticks), reads the keys of its
// parameter files, loads the track paths, lines the participants' vehicles up, steps through
// its states from set-up to the results, hears the race as its listener and announces what
// happens on the message bus (kind 1). The lap race and the free ride derive from it.
#pragma once

#include "engine/core/activity.h"
#include "engine/core/virtual_network.h"
#include "engine/race/game/ai_activity_interface.h"
#include "engine/race/race_status_class.h"
#include "game/shell/activities/qv_activity_info.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class ParamFile;
class TerrainSurface;
} // namespace engine

namespace game {

class QvActivityManager;
class QvActivityScene;
class QvPropObject;
class StadiumCameraFlashManager;
class QvPlayer;
class QvVehicle;

class QvActivity : public engine::Activity,
                   public engine::RaceStatusEventInterface,
                   public engine::VNObject,
                   public engine::AIActivityInterface {
public:
    // Messages, of kind 1 from the group 0x4.
    static constexpr std::int32_t MessageKind = 1;
    static constexpr std::uint32_t MessageGroup = 0x4;
    enum Message : std::int32_t {
        MessageStarted = 0,
        MessageCountdownTick = 1, // data: float seconds left
        MessageRaceStarted = 3,
        MessageRaceOver = 4, // data: the first racer record
        MessageReset = 5,
        MessageStopped = 6,
        MessageFirstFinished = 7,
        MessageLapCompleted = 8, // data: the racer
        MessageRacerFinished = 9,
        MessageTricksCommitted = 10, // data: the racer, value: landed
        MessageOrderChanged = 11,    // data: s32, 1 in the race
        MessageParticipantAdded = 13,
        MessageParticipantRemoved = 14,
        MessagePrepared = 15,
        MessageCountdown = 16,
        MessageRacing = 17,
        MessageFinished = 18,
        MessageResults = 19,
        MessageEnded = 20,
        MessageSecondsLeft = 23,      // data: s32 whole seconds under 10
        MessageCountdownSeconds = 24, // data: s32 whole seconds under 3
    };
    enum State : std::int32_t {
        StateCreated = 0,
        StateSetUp = 1,
        StatePrepared = 2,
        StateCountdown = 3,
        StateRacing = 4,
        StateFinished = 5,
        StateResults = 6,
        StateEnded = 7,
        StateGone = 8,
    };
    // The race flags every activity starts with.
    static constexpr std::uint32_t RaceFlags = 0x5E00;
    // Racer flags by the participant's player type.
    static constexpr std::uint32_t LocalRacerFlags = 0x40004;
    static constexpr std::uint32_t ComputerRacerFlags = 0x40008;
    static constexpr std::uint32_t RemoteRacerFlags = 0x44000;
    // The computer drivers' flags the activity's AI options switch.
    static constexpr std::uint32_t AIFlagHillAvoidanceOff = 0x2000000;
    static constexpr std::uint32_t AIFlagRubberBandOff = 0x400;
    // The results state is held this long before the activity may go on.
    static constexpr float ResultsDelay = 1.8f;
    // Refused beyond these: a count from a file sizes the lap records and the laps.
    static constexpr std::int32_t MaxLapRecordLimit = 100;
    static constexpr std::int32_t MaxLaps = 99;

    explicit QvActivity(std::string_view name);
    ~QvActivity() override;

    // The race bookkeeping: a game object the world puts into its tree (attachTo) and ticks.
    engine::RaceStatusClass& race();
    const engine::RaceStatusClass& race() const;
    // Links the race status under parent with the events (tick by default); the tree then
    // holds a reference.
    void attachTo(engine::GameObject* parent, std::uint32_t events = engine::EventAll);

    // Activity.
    void enable() override;
    void disable() override;
    std::int32_t addParticipant(engine::PlayerBase* player) override;
    std::int32_t removeParticipant(engine::PlayerBase* player) override;
    // The restart preparation: without a main track path the participants line up on the
    // definition's start.
    void reset() override;
    std::uint32_t getObjectMask() override;

    // In the order the world calls them: the definition and the ground, the files, the
    // settings (state 1), then start; stop ends it.
    virtual void setup(const QvActivityInfo* info, engine::TerrainSurface* ground);
    virtual int load();
    virtual void applySettings();
    virtual void start();
    virtual void stop();

    // The keys of a parameter file ("RaceStatus", "StartLine", "AI", "Audio" and the group
    // counts). A value that is no number or out of its range is refused (it keeps its value,
    // with a warning); false then, with the first such value's reason.
    virtual bool readParameters(engine::ParamFile& file, std::string* reason = nullptr);
    // 1 for an empty name, 0 when the file does not load.
    virtual int readParameterFile(const std::string& path);
    // 1 for an empty name.
    virtual int loadTrackPath(const std::string& path, int main);
    // The stadium's own collision (the objects of "sxcl.col") is tagged "STADIUMCOLLISION",
    // which the vehicles and cameras tell from the rest.
    virtual void loadCollision();
    // The definition's race map ("UI\Tex\<name>"), its row in the material table while the
    // activity lives; -1 without one.
    void loadRaceMap();
    std::int32_t raceMapTexture = -1;
    static constexpr const char* RaceMapFolder = "UI\\Tex\\";
    static constexpr const char* StadiumCollisionFile = "sxcl.col";
    static constexpr const char* StadiumCollisionType = "STADIUMCOLLISION";
    // 0 competition, 1 ghost, 2 practice.
    virtual void setRaceMode(std::int32_t mode);
    // The laps the race counts: the settings', unless the mode runs a fixed number.
    virtual std::int32_t lapsToRun() const { return settings.laps; }
    virtual void pause();
    virtual void resume();

    // 1 and the state entered when its condition holds, else 0.
    int requestState(std::int32_t next);
    virtual bool canEnterState(std::int32_t next) const;
    virtual void setState(std::int32_t next);
    virtual void onPrepared();
    virtual void onCountdown();
    virtual void onRacing();
    virtual void onFinished();
    virtual void onResults();
    virtual void onEnded();
    virtual void setStartPose(const engine::Vec3& position, const engine::Vec3& direction);
    // The participants' vehicles in one row across direction, 2 x vehicleSpacing apart and
    // centred on position.
    virtual void placeOnStartLine(const engine::Vec3& position, const engine::Vec3& direction);
    // The grid behind the main track path's start gate, its rows along the path, each facing
    // the way the racers go, as many a row as the track is wide there; without a track path,
    // one row behind the start.
    virtual void placeByTrack();
    // The front row stands this far behind the line; each row behind the one before.
    static constexpr float GridSetBack = 8.0f;
    static constexpr float GridRowSpacing = 24.0f;
    // Vehicles of about 7 feet that a grid row of the path's width holds, vehicleSpacing to
    // either side of each: at least 1, whatever the width (even one not a number).
    static std::size_t vehiclesPerGridRow(float pathWidth, float vehicleSpacing);
    // The least room between a grid's outer vehicles and the path's edges.
    static constexpr float GridEdgeMargin = 2.0f;

    // The flash groups ("cameraflash%02d" from 1) and crowd groups ("crowd%02d" shown,
    // "seats%02d" hidden) the scene has for the counts read.
    void loadCrowds();
    // Crowd groups up to the race setup's crowd level show their crowd, the others their
    // seats; flash groups up to the level are active; the crowd sound of the level plays.
    virtual void applyCrowdLevel();
    struct CrowdGroup {
        std::vector<QvPropObject*> crowd;
        std::vector<QvPropObject*> seats;
        bool crowdShown = true;
    };
    const std::vector<StadiumCameraFlashManager*>& flashGroups() const { return flashGroups_; }
    const std::vector<CrowdGroup>& crowdGroups() const { return crowdGroups_; }
    // Every active flash group bursts for the time towards the level.
    void burstFlashes(float time, float level);
    std::int32_t onTrickStarted(engine::RacerRecord* racer, engine::TrickRecord* trick) override;

    // Every trigger of the level whose name holds the definition's name (without regard to
    // case) back as it was at load.
    virtual void resetTriggers();
    // Before the race status's part of a picture is prepared.
    virtual void prepareView() {}
    // Lines of the mode's own that follow the results table (none by default).
    virtual std::string resultsNote() const { return {}; }

    // The race status's step: the state machine first.
    virtual int tick(float dt);

    // Race events.
    std::int32_t onLapCompleted(engine::RaceStatusClass* race, engine::RacerRecord* racer) override;
    std::int32_t onRacerFinished(engine::RaceStatusClass* race, engine::RacerRecord* racer) override;
    std::int32_t onRaceOver() override;
    std::int32_t onOrderChanged(engine::RaceStatusClass* race) override;
    std::int32_t onCountdown(float total, float elapsed, float interval) override;
    std::int32_t onTricksCommitted(engine::RacerRecord* racer, std::int32_t landed,
                                   float multiplier) override;
    std::int32_t onRaceStarted(engine::RaceStatusClass* race) override;
    // Every point of the path on the ground; an elevated node's (flag 0x80) on the highest
    // surface a ray finds from 900 ft above it down 1000 ft.
    std::int32_t onTrackLoaded(engine::TrackType* track) override;
    static constexpr float ElevatedProbeAbove = 900.0f;
    static constexpr float ElevatedProbeLength = 1000.0f;
    std::int32_t placeOnGround(engine::Vec3 source, engine::Vec3& destination) override;

    // What the computer drivers ask.
    std::int32_t getActivityType() override;
    std::int32_t getActivityKind(std::int32_t type) override;

    // The participant whose racer this is, and the vehicle a participant races.
    QvPlayer* findPlayerOfRacer(const engine::RacerRecord* racer) const;
    QvVehicle* vehicleOf(engine::PlayerBase* player) const;
    static bool isActive(const QvActivity* activity);
    // The race mode of the settings (0 competition, 1 ghost, 2 practice).
    std::int32_t getRaceMode() const { return settings.raceMode; }
    // Every participant of the effective player type leaves; every participant leaves.
    void removePlayersOfType(std::int32_t type);
    void removeAllPlayers();

    const QvActivityInfo* info = nullptr;
    engine::TerrainSurface* ground = nullptr;
    // The manager that made the activity (null when none): its menu-input reasons hold the
    // countdown back.
    const QvActivityManager* manager = nullptr;
    // The race scene (null when none): the objects of the flash and crowd groups.
    QvActivityScene* scene = nullptr;
    QvActivitySettings settings;
    std::int32_t raceMode = QvActivitySettings::RacePractice;
    engine::Vec3 startPosition{0, 0, 0, 1};
    engine::Vec3 startDirection{0, 0, 1, 1};
    std::uint32_t audioFlags = 0;
    std::int32_t lastSecondsLeft = 0;
    std::int32_t lastPlayerLaps = 0;
    std::int32_t lastCountdownSecond = 0x7FFFFFFF;
    std::int32_t state = StateCreated;
    std::uint32_t racerFlagMask = 0;
    std::int32_t randomizeStartDelay = 0;
    float timeInState = 0.0f;
    float vehicleSpacing = 4.0f;
    std::int32_t disableRubberBand = 0;
    std::int32_t disableHillAvoidance = 0;
    std::int32_t flashGroupCount = 0;
    std::int32_t crowdGroupCount = 0;

protected:
    // Sends the activity message with the data; 0 without a bus.
    std::int32_t announce(std::int32_t type, void* data = nullptr, std::int32_t value = 0);
    // A message of another kind from the activity.
    std::int32_t announceKind(std::int32_t kind, std::int32_t type, void* data = nullptr,
                              std::int32_t value = 0);
    // The racer flags of a participant by its player type, with the activity's mask.
    std::uint32_t racerFlagsOf(const engine::PlayerBase* player) const;
    // True where a racer the computer drives for this machine's player is that player's (a
    // network race): it counts as the player's in the race's end.
    virtual bool computerDrivesThePlayer() const { return false; }
    // Every participant's vehicle held at the start, or let go.
    void holdVehicles(bool hold);
    // Every participant's input cleared and its receivers switched off, or on again.
    void enableInput(bool on);
    // The participants' vehicles in their order, each with its body's width and length.
    struct GridSlot {
        QvVehicle* vehicle;
        float width;
        float length;
    };
    std::vector<GridSlot> gridSlots() const;
    // Where a slot of a row stands: its centre, the way it faces and its body's size.
    struct GridPlace {
        engine::Vec3 centre;
        engine::Vec3 forward;
        float width;
        float length;
        // Its body and the other's at least gap apart on the ground.
        bool clearOf(const GridPlace& other, float gap) const;
    };
    std::vector<GridPlace> rowPlaces(const std::vector<GridSlot>& slots, std::size_t first, std::size_t last,
                                     const engine::Vec3& position, const engine::Vec3& direction) const;
    // Slots first to last in one row across direction, centred on position.
    void placeRow(const std::vector<GridSlot>& slots, std::size_t first, std::size_t last,
                  const engine::Vec3& position, const engine::Vec3& direction);

private:
    class RaceStatusPart;
    RaceStatusPart* race_;
    std::vector<StadiumCameraFlashManager*> flashGroups_; // children of the race status
    std::vector<CrowdGroup> crowdGroups_;
};

} // namespace game
