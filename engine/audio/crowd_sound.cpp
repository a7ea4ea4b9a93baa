#include "engine/audio/crowd_sound.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/sound_emitter.h"
#include "engine/core/data/param_file.h"

namespace engine {

CrowdSound::CrowdSound() : StaticSound(KindVelmiran, "CrowdSound") {}

int CrowdSound::load(ParamFile& file, const char*, SoundGroup* group, BasicScene*, VelmiranObject*) {
    AuralScape* scape = currentAuralScape();
    const StaticSoundKeys k = readKeys(file);
    if (k.soundResourceFile.empty() || !scape) return 0;
    // A crowd sound triggers as near as its section says: no distance unless given.
    const float triggerDistance = readParamFloat(file, "OneShotDistance", 0.0f);
    std::uint32_t flags = SoundEmitter::FlagTriggerDistance | SoundEmitter::FlagPlayOnce;
    if (k.looping) flags |= SoundEmitter::FlagLooping;
    if (k.resetWhenInaudible) flags |= SoundEmitter::FlagResetWhenInaudible;
    if (k.isStream) flags |= SoundEmitter::FlagStreamed;
    startEnabled = k.startEnabled;
    SoundEmitter* emitter = scape->createEmitter(group, k.soundResourceFile.c_str(), &k.params3D, &k.position,
                                                 &ZeroPoint, k.startEnabled != 0, k.priority, flags,
                                                 triggerDistance, k.randomTriggerPercent, 0, k.force2D != 0);
    if (!emitter) return 0;
    emitter->disable();
    adoptEmitter(emitter);
    return 1;
}

} // namespace engine
