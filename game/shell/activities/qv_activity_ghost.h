// The ghost race: the lap race as a time trial against the player's own best lap. Each lap of
// the player's vehicle is recorded, step by step, through a packet recorder; the best lap is
// played back on a ghost participant whose vehicle the playback drives (its physics off), so
// the player races a replay of the best lap from the next crossing of the line on.
#pragma once

#include "engine/race/network_module_packet_recorder.h"
#include "game/shell/activities/qv_activity_race.h"
#include "game/vehicles/qv_vehicle.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace game {

class QvPlayer;

class QvActivityGhostRace : public QvActivityRace,
                            public engine::NetworkModulePacketRecorderListener,
                            public engine::PacketRecorderSession {
public:
    // Audio flag: the ghost's sounds.
    static constexpr std::uint32_t GhostAudioFlag = 0x40;
    // Message 26: a local racer's ghost time (value 0, at the countdown) or a new ghost (1).
    static constexpr std::int32_t MessageGhostLap = 26;
    // The track path's flags of a ghost race.
    static constexpr std::uint32_t GhostPathFlags = 0x4 | 0x8;
    // The recorder's ring, both halves: several minutes of one vehicle.
    static constexpr std::uint32_t RecordBytes = 4u << 20;
    // The grid stands this far behind the line: the racers start rolling.
    static constexpr float RollingStartBack = 8.0f;

    QvActivityGhostRace();
    ~QvActivityGhostRace() override;

    // No ghost any more.
    void clearGhost();
    // A ghost an earlier run saved: raced from the first crossing on, as the ghost of an
    // earlier session is. False, with nothing changed, for a lap that is no time or a
    // recording the recorder refuses (one not of its steps among them).
    bool loadSavedGhost(std::span<const std::uint8_t> recording, float lapTime);
    // The ghost's lap as the recorder exports it (its tag and play ring), with the recorder's
    // channels and ring; false when there is no ghost.
    bool exportGhost(std::vector<std::uint8_t>& out, std::vector<engine::RecordChannelShape>& shapes,
                     std::uint32_t& ringSize) const;

    bool readParameters(engine::ParamFile& file, std::string* reason = nullptr) override;
    int loadTrackPath(const std::string& path, int main) override;
    // A ghost participant (player type 3) joins hidden, its racer linked to the owner's.
    std::int32_t addParticipant(engine::PlayerBase* player) override;
    void start() override;
    void stop() override;
    void reset() override;
    void onPrepared() override;
    void onCountdown() override;
    void placeByTrack() override;
    void applySettings() override;
    bool canEnterState(std::int32_t next) const override;
    int tick(float dt) override;

    // The race status's ghost events.
    std::int32_t onLapCompleted(engine::RaceStatusClass* race, engine::RacerRecord* racer) override;
    std::int32_t onFirstCrossing(engine::RaceStatusClass* race, engine::RacerRecord* racer) override;
    std::int32_t onGhostStarted(engine::RaceStatusClass* race, engine::RacerRecord* ghost) override;
    std::int32_t onGhostRestarted(engine::RaceStatusClass* race, engine::RacerRecord* ghost) override;
    std::int32_t onGhostImproved(engine::RaceStatusClass* race, engine::RacerRecord* racer,
                                 engine::RacerRecord* ghost) override;

    // The recorder's events.
    void onPlaybackEnded(engine::NetworkModulePacketRecorder* recorder) override;
    void onPacketReplayed(engine::NetworkModulePacketRecorder*) override {}
    void onRecordingWrapped(engine::NetworkModulePacketRecorder*) override {}
    // A replayed step of the ghost's lap, checked as a packet from the network would be.
    void parsePacket(const std::uint8_t* data, std::int32_t length, std::int32_t connection) override;

    std::string resultsNote() const override;

    // The participant whose laps are recorded: set by the world, else the first local human.
    QvPlayer* owner = nullptr;
    engine::NetworkModulePacketRecorder* recorder = nullptr; // held between start and stop
    std::int32_t ghostAvailable = 0;
    float ghostLapTime = 0.0f;
    // The owner's laps of this session; after sessionLaps of them (above 0) the session is over.
    std::int32_t sessionLaps = 0;
    std::int32_t lapsDone = 0;
    std::int32_t packetsRefused = 0;
    // The laps that became the ghost since the activity was made, and whether the ghost
    // raced now is one loaded from a save.
    std::int32_t ghostsRecorded = 0;
    bool ghostFromSave = false;
    // ghostsRecorded when the ghost was last handed to the saves.
    std::int32_t ghostsSaved = 0;

    // Each lap of the owner: its time, whether it became the ghost, and how the ghost that
    // raced it (when there was one) replayed its own lap: the steps it had, the steps played,
    // and whether each played step was the one recorded.
    struct Lap {
        float time = 0.0f;
        bool becameGhost = false;
        bool raced = false;
        // The ghost it raced came from a save.
        bool savedGhost = false;
        float ghostTime = 0.0f;
        std::int32_t ghostSteps = 0;
        std::int32_t playedSteps = 0;
        bool matched = false;
    };
    const std::vector<Lap>& laps() const { return laps_; }
    // The vehicle whose laps are recorded (the owner's, else the first local human's).
    QvVehicle* ownerVehicle() const;

    // A step of the record: the vehicle's pose and motion.
    static constexpr std::size_t StepFloats = 13;
    static constexpr std::size_t StepBytes = StepFloats * sizeof(float);

private:
    QvPlayer* ownerPlayer() const;
    QvPlayer* ghostPlayer() const;
    // Made on the first start (or the first saved ghost): it outlives the sessions.
    void makeRecorder();
    void hideGhosts();
    void showGhost(QvPlayer& ghost);
    void restartRecording();
    void startPlayback();
    // The played lap against the recorded one, into the lap just ended.
    void closePlayedLap(Lap& lap);

    std::uint8_t packet_[StepBytes] = {};
    // The steps of the lap being recorded and of the ghost's lap (a hash of each step), and
    // those played so far.
    std::vector<std::uint64_t> recording_;
    std::vector<std::uint64_t> ghostSteps_;
    std::vector<std::uint64_t> played_;
    bool playing_ = false;
    std::vector<Lap> laps_;
};

} // namespace game
