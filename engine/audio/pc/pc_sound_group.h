// The sound group on the platform's device: its list of sounds, which it pauses with its
// deactivation, resumes with its activation, updates every tick, restores after a device
// loss and releases when it goes.
#pragma once

#include "engine/audio/sound_group.h"

#include <vector>

namespace engine {

class PCSoundGroup : public SoundGroup {
public:
    explicit PCSoundGroup(bool active);
    // Releases every sound.
    ~PCSoundGroup() override;

    void deactivate() override;
    void activate() override;
    int tick(float seconds) override;
    int restore() override;

    int setVolume(std::int32_t v) override;
    int stopAll() override;
    void releaseAll() override;
    std::string dumpInfo() override;
    void setPaused(bool paused) override;
    void releaseSound(Sound* sound) override;
    void addSound(Sound* sound) override;
    void removeSound(Sound* sound) override;
    int soundCount() const override { return static_cast<int>(sounds_.size()); }

    const std::vector<Sound*>& sounds() const { return sounds_; }

private:
    std::vector<Sound*> sounds_;
};

} // namespace engine
