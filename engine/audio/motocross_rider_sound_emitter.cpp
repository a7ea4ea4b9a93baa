#include "engine/audio/motocross_rider_sound_emitter.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/data/param_file.h"

namespace engine {

MotocrossRiderSoundEmitter::MotocrossRiderSoundEmitter(SoundGroup* group, std::int16_t id, bool active)
    : SoundEmitter(group, id, active) {}

int MotocrossRiderSoundEmitter::load(const char* fileName, const Vec3* position, const Vec3* velocity,
                                     bool noSpeedRepeats) {
    noSpeedRepeats_ = noSpeedRepeats;
    SoundInterface* system = SoundInterface::instance();
    ParamFile file;
    if (!system || !fileName || !file.load(fileName) || !file.selectSection("Params")) return 0;
    Sound3DParams params;
    params.minDistance = readParamFloat(file, "MinDistance", 0.0f);
    params.maxDistance = readParamFloat(file, "MaxDistance", 1.0f);
    minImpulse_ = readParamFloat(file, "MinImpulse", 0.0f);
    configure(&params, position, velocity, FlagFollowSources, 20.0f, 100.0f, 0.0f, 0, false);
    system->loadSoundList(falls_, group_, file, "Fall", SoundFlag3D, &params3D_);
    system->loadSoundList(impacts_, group_, file, "Impact", SoundFlag3D, &params3D_);
    keepAll(falls_);
    keepAll(impacts_);
    setSound(falls_.empty() ? nullptr : falls_.front(), false);
    // Never started by range: it plays when the rider wrecks.
    flags_ |= FlagTriggerDistance;
    setStateBits(StatePlayed, true);
    return 1;
}

void MotocrossRiderSoundEmitter::bindWreckState(const std::int32_t* wreckKind,
                                                const std::int32_t* wreckActive, const Vec3* motion) {
    wreckKind_ = wreckKind;
    wreckActive_ = wreckActive;
    motion_ = motion;
}

int MotocrossRiderSoundEmitter::wreckSoundOf(std::int32_t wreckKind) {
    if ((wreckKind >= 1 && wreckKind <= 7) || wreckKind == 12) return 1;
    if ((wreckKind >= 8 && wreckKind <= 11) || wreckKind == 14) return 2;
    return 0;
}

Sound* MotocrossRiderSoundEmitter::pick(std::vector<Sound*>& list, int& last) {
    if (list.empty()) return nullptr;
    return list[static_cast<std::size_t>(randomIndexNoRepeat(static_cast<int>(list.size()), last))];
}

void MotocrossRiderSoundEmitter::onWreck(bool suppress) {
    if (suppress || getStatus() != SoundStopped) return;
    const std::int32_t kind = wreckKind_ ? *wreckKind_ : 0;
    switch (wreckSoundOf(kind)) {
    case 1:
        playOneShot(pick(impacts_, lastImpact_));
        break;
    case 2:
        playOneShot(pick(falls_, lastFall_));
        break;
    default:
        break;
    }
}

int MotocrossRiderSoundEmitter::tick(float seconds) {
    // Streams that wait for a slot open in the same frame as the wreck that asked for them.
    if (SoundInterface* system = SoundInterface::instance()) system->processStreams();
    if (!noSpeedRepeats_ && wreckKind_ && *wreckKind_ != 0 && *wreckKind_ != 13 && wreckActive_ &&
        *wreckActive_ && motion_ && length3(*motion_) > minImpulse_) {
        bool sounding = false;
        for (Sound* s : impacts_)
            if (s && s->getStatus() != SoundStopped) sounding = true;
        if (!sounding) playOneShot(pick(impacts_, lastImpact_));
    }
    return SoundEmitter::tick(seconds);
}

} // namespace engine
