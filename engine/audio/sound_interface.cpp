#include "engine/audio/sound_interface.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/sound.h"
#include "engine/core/data/param_file.h"
#include "platform/os/trace.h"

namespace engine {
namespace {

SoundInterface* theSoundInterface = nullptr;

// A per-sound key ("<sound key><suffix>") present: sets or clears the bit.
void applySoundKey(ParamFile& file, const std::string& key, std::uint32_t bit, std::uint32_t& flags) {
    int value = 0;
    if (!file.getBool(key, &value)) return;
    flags = value ? flags | bit : flags & ~bit;
}

} // namespace

SoundInterface::SoundInterface() {
    theSoundInterface = this;
}

SoundInterface::~SoundInterface() {
    releaseScape();
    if (theSoundInterface == this) theSoundInterface = nullptr;
}

void SoundInterface::releaseScape() {
    if (!scape_) return;
    AuralScape* scape = scape_;
    scape_ = nullptr;
    scape->detach();
    scape->release();
}

SoundInterface* SoundInterface::instance() {
    return theSoundInterface;
}

Sound* SoundInterface::createSound(SoundGroup* group, const char* name, std::uint32_t creationFlags,
                                   std::uint32_t controls, Sound3DParams* params3D, std::int32_t reserved) {
    Sound* sound = newSound(group);
    if (!sound) return nullptr;
    sound->priority = 1;
    if (!sound->load(name, creationFlags, controls, params3D, reserved)) {
        sound->release();
        return nullptr;
    }
    return sound;
}

int SoundInterface::loadSoundList(std::vector<Sound*>& list, SoundGroup* group, ParamFile& file,
                                  const char* section, std::uint32_t creationFlags, Sound3DParams* params3D) {
    if (!section || !file.selectSection(section)) return 0;
    std::uint32_t flags = creationFlags;
    if (readParamInt(file, "Stereo", 0)) flags |= SoundFlagStereo;
    if (readParamInt(file, "Looping", 0)) flags |= SoundFlagLooping;
    if (readParamInt(file, "Streaming", 0))
        flags = (flags & ~SoundFlagStatic) | SoundFlagStreaming;
    else
        flags = (flags & ~SoundFlagStreaming) | SoundFlagStatic;
    int count = readParamInt(file, "NumSounds", 0);
    if (count > MaxSoundListEntries) {
        platform::trace(platform::TraceLevel::Warning, "Sound",
                        "%s: NumSounds %d is more than %d; the rest are left out", section, count,
                        MaxSoundListEntries);
        count = MaxSoundListEntries;
    }
    if (count > 0) list.reserve(list.size() + static_cast<std::size_t>(count));
    for (int n = 1; n <= count; ++n) {
        const std::string key = "Sound" + std::to_string(n);
        char name[260] = "";
        if (!file.getString(key, name, sizeof name)) continue;
        std::uint32_t soundFlags = flags;
        applySoundKey(file, key + "Stereo", SoundFlagStereo, soundFlags);
        applySoundKey(file, key + "Looping", SoundFlagLooping, soundFlags);
        int streaming = 0;
        if (file.getBool(key + "Streaming", &streaming))
            soundFlags = streaming ? (soundFlags & ~SoundFlagStatic) | SoundFlagStreaming
                                   : (soundFlags & ~SoundFlagStreaming) | SoundFlagStatic;
        list.push_back(
            createSound(group, name, soundFlags, SoundControlVolume | SoundControlPan, params3D, 0));
    }
    return 1;
}

} // namespace engine
