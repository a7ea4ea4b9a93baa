// The event sounds of a running activity: countdown and start, the start gate, the time
// elimination timer, fireworks, race won or lost, waypoints, the ghost, follow the leader,
// the high score challenge and failed stunts, each switched on by the activity's sound
// flags. A set hears the activities and the follow-the-leader participants while active.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/virtual_network.h"

#include <cstdint>

namespace engine {

class ParamFile;
class Sound;
class SoundGroup;
struct RacerRecord;

// Who plays a racer or a vehicle (1 local human, 2 computer, 3 played back or ghost, 4
// remote); the race world answers from its players.
class QvPlayerTypeQuery {
public:
    virtual ~QvPlayerTypeQuery() = default;
    // Without a world: from the racer's flags.
    virtual std::int32_t racerPlayerType(const RacerRecord& racer) const;
    // The vehicle a message names (the first word of its data); 0 when unknown.
    virtual std::int32_t vehiclePlayerType(const void* /*vehicle*/) const { return 0; }
};

class QvActivitySounds : public GameObject, public VNObject {
public:
    enum SoundFlag : std::uint32_t {
        WantsDropGate = 0x1,
        Wants321 = 0x2,
        WantsTimeElim = 0x4,
        WantsFirework = 0x8,
        WantsRaceOver = 0x10,
        WantsWaypoint = 0x20,
        WantsGhost = 0x40,
        WantsFTL = 0x80,
        WantsHSC = 0x100,
        WantsStuntFailed = 0x200,
    };
    enum Slot : int {
        Countdown,
        Start,
        GateDrop,
        GateImpact,
        Timer,
        Fireworks,
        RaceWon,
        RaceLost,
        Waypoint,
        Ghost,
        FollowTheLeader,
        HighScore,
        StuntFail,
        SlotCount,
    };
    static constexpr std::int32_t LocalHuman = 1;
    // The file the race world loads its sets from.
    static constexpr const char* FileName = "Aud\\event.aud";

    QvActivitySounds(bool active, std::uint32_t groupMask);
    // Lets its sounds go and leaves the bus.
    ~QvActivitySounds() override;

    // The sounds of the sections present; fireworks, race won and race lost stream.
    QvActivitySounds* load(ParamFile& file, SoundGroup* group);

    // Hears the activities and the follow-the-leader participants.
    void activate() override;
    void deactivate() override;
    std::int32_t onMessage(VNObject* sender, const VNMessage& message) override;

    void setSoundFlags(std::uint32_t flags) { soundFlags_ = flags; }
    std::uint32_t soundFlags() const { return soundFlags_; }
    // Null: the racers' flags decide and no vehicle counts as a local human's.
    void setPlayerTypes(const QvPlayerTypeQuery* query) { playerTypes_ = query; }
    Sound* sound(Slot slot) const { return sounds_[slot]; }

private:
    // Plays the slot's sound when its flag is on and the sound exists.
    void playIf(std::uint32_t flag, Slot slot);
    bool localHuman(const RacerRecord* racer) const;
    bool localHumanVehicle(const void* data) const;

    SoundGroup* group_ = nullptr;
    Sound* sounds_[SlotCount] = {};
    std::uint32_t soundFlags_ = 0;
    const QvPlayerTypeQuery* playerTypes_ = nullptr;
};

} // namespace engine
