// One sound of a stadium crowd tier: a plain emitter at a fixed position that plays once
// each time the crowd enables it, then disables itself.
#pragma once

#include "engine/audio/static_sound.h"

namespace engine {

class CrowdSound : public StaticSound {
public:
    CrowdSound();
    using StaticSound::load;
    // The selected section's keys; 0 (no emitter) without "SoundResourceFile". The emitter
    // starts disabled whatever "StartEnabled" says.
    int load(ParamFile& file, const char* name, SoundGroup* group, BasicScene* scene,
             VelmiranObject* rootObject) override;
};

} // namespace engine
