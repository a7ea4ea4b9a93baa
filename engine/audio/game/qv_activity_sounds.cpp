#include "engine/audio/game/qv_activity_sounds.h"

#include "engine/audio/sound.h"
#include "engine/audio/sound_group.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/data/param_file.h"
#include "engine/race/racer_record.h"

namespace engine {
namespace {

constexpr std::int32_t KindActivity = 1, KindHighScore = 4, KindFollowTheLeader = 10;
constexpr std::uint32_t HeardGroups = 0x84; // activities, follow-the-leader participants

struct SoundKey {
    QvActivitySounds::Slot slot;
    const char* section;
    const char* key;
    bool streamed;
};

constexpr SoundKey Keys[] = {
    {QvActivitySounds::Countdown, "321", "CountdownSound", false},
    {QvActivitySounds::Start, "321", "StartSound", false},
    {QvActivitySounds::GateDrop, "Gate", "DropSound", false},
    {QvActivitySounds::GateImpact, "Gate", "ImpactSound", false},
    {QvActivitySounds::Timer, "Timer", "Sound", false},
    {QvActivitySounds::Fireworks, "Fireworks", "Sound", true},
    {QvActivitySounds::RaceWon, "RaceWon", "Sound", true},
    {QvActivitySounds::RaceLost, "RaceLost", "Sound", true},
    {QvActivitySounds::Waypoint, "Waypoint", "Sound", false},
    {QvActivitySounds::Ghost, "Ghost", "Sound", false},
    {QvActivitySounds::FollowTheLeader, "FTL", "Sound", false},
    {QvActivitySounds::HighScore, "HSC", "Sound", false},
    {QvActivitySounds::StuntFail, "StuntFail", "Sound", false},
};

// Far more racers than any race holds: a list that does not end.
constexpr int MaxResultRacers = 256;

} // namespace

std::int32_t QvPlayerTypeQuery::racerPlayerType(const RacerRecord& racer) const {
    if (racer.has(RacerRecord::FlagLocalPlayer)) return 1;
    if (racer.has(RacerRecord::FlagAi)) return 2;
    if (racer.has(RacerRecord::FlagGhost)) return 3;
    if (racer.has(RacerRecord::FlagRemote)) return 4;
    return 0;
}

QvActivitySounds::QvActivitySounds(bool active, std::uint32_t groupMask)
    : GameObject(active), VNObject(groupMask) {}

QvActivitySounds::~QvActivitySounds() {
    for (Sound*& s : sounds_) {
        if (!s) continue;
        if (SoundGroup* g = s->group()) g->releaseSound(s);
        s->release();
        s = nullptr;
    }
    if (VirtualNetwork* bus = VirtualNetwork::instance()) bus->disconnect(this);
}

QvActivitySounds* QvActivitySounds::load(ParamFile& file, SoundGroup* group) {
    group_ = group;
    SoundInterface* system = SoundInterface::instance();
    for (const SoundKey& k : Keys) {
        char name[260];
        if (!system || !file.selectSection(k.section) || !file.getString(k.key, name, sizeof name)) continue;
        Sound* s = system->createSound(group, name, k.streamed ? SoundFlagStreaming : SoundFlagStatic,
                                       SoundControlVolume, nullptr, 0);
        // Ours as well as the group's (ours alone without a group): a group that goes first
        // leaves nothing dangling here.
        if (s && s->group()) s->addRef();
        sounds_[k.slot] = s;
    }
    return this;
}

void QvActivitySounds::activate() {
    if (VirtualNetwork* bus = VirtualNetwork::instance())
        bus->subscribeMask(this, HeardGroups, VNConnectMessages);
    GameObject::activate();
}

void QvActivitySounds::deactivate() {
    if (VirtualNetwork* bus = VirtualNetwork::instance()) bus->disconnect(this);
    GameObject::deactivate();
}

void QvActivitySounds::playIf(std::uint32_t flag, Slot slot) {
    if ((soundFlags_ & flag) && sounds_[slot]) sounds_[slot]->play(0);
}

bool QvActivitySounds::localHuman(const RacerRecord* racer) const {
    if (!racer) return false;
    static const QvPlayerTypeQuery byFlags;
    return (playerTypes_ ? playerTypes_ : &byFlags)->racerPlayerType(*racer) == LocalHuman;
}

bool QvActivitySounds::localHumanVehicle(const void* data) const {
    if (!data || !playerTypes_) return false;
    return playerTypes_->vehiclePlayerType(*static_cast<const void* const*>(data)) == LocalHuman;
}

std::int32_t QvActivitySounds::onMessage(VNObject*, const VNMessage& message) {
    if (message.kind == KindActivity) {
        switch (message.type) {
        case 3: // the race started
            playIf(WantsDropGate, GateDrop);
            playIf(Wants321, Start);
            break;
        case 4: { // the results, in finishing order
            if (!(soundFlags_ & WantsRaceOver)) break;
            bool won = false;
            int seen = 0;
            for (const auto* r = static_cast<const RacerRecord*>(message.data); r && seen < MaxResultRacers;
                 r = r->next, ++seen)
                if (r->position == 1 && localHuman(r)) won = true;
            playIf(WantsRaceOver, won ? RaceWon : RaceLost);
            break;
        }
        case 7:
            playIf(WantsFirework, Fireworks);
            break;
        case 23:
            playIf(WantsTimeElim, Timer);
            break;
        case 24:
            playIf(Wants321, Countdown);
            break;
        case 25:
            playIf(WantsDropGate, GateImpact);
            break;
        case 26:
            playIf(WantsGhost, Ghost);
            break;
        case 27:
            if (localHuman(static_cast<const RacerRecord*>(message.data))) playIf(WantsWaypoint, Waypoint);
            break;
        default:
            break;
        }
    } else if (message.kind == KindHighScore && (message.type == 0 || message.type == 1)) {
        if (localHumanVehicle(message.data))
            message.type == 0 ? playIf(WantsHSC, HighScore) : playIf(WantsStuntFailed, StuntFail);
    } else if (message.kind == KindFollowTheLeader && message.type == 0) {
        if (localHumanVehicle(message.data)) playIf(WantsFTL, FollowTheLeader);
    }
    return 1;
}

} // namespace engine
