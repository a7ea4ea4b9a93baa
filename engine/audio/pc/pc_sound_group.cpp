#include "engine/audio/pc/pc_sound_group.h"

#include "engine/audio/pc/pc_sound.h"

#include <algorithm>

namespace engine {

PCSoundGroup::PCSoundGroup(bool active) : SoundGroup(active) {
    sounds_.reserve(8);
}

PCSoundGroup::~PCSoundGroup() {
    releaseAll();
}

void PCSoundGroup::deactivate() {
    SoundGroup::deactivate();
    for (Sound* sound : std::vector<Sound*>(sounds_))
        sound->pause(true);
}

void PCSoundGroup::activate() {
    SoundGroup::activate();
    for (Sound* sound : std::vector<Sound*>(sounds_))
        sound->pause(false);
}

int PCSoundGroup::tick(float seconds) {
    for (Sound* sound : std::vector<Sound*>(sounds_))
        sound->update(seconds);
    return SoundGroup::tick(seconds);
}

int PCSoundGroup::restore() {
    for (Sound* sound : std::vector<Sound*>(sounds_))
        if (auto* pc = dynamic_cast<PCSound*>(sound)) pc->restoreBuffer();
    return SoundGroup::restore();
}

int PCSoundGroup::setVolume(std::int32_t v) {
    volume_.store(v, std::memory_order_relaxed);
    for (Sound* sound : std::vector<Sound*>(sounds_))
        sound->applyVolume(sound->getVolume());
    return soundCount();
}

int PCSoundGroup::stopAll() {
    for (Sound* sound : std::vector<Sound*>(sounds_))
        sound->stop(false);
    return 1;
}

void PCSoundGroup::releaseAll() {
    // A release changes the list: work from a copy.
    const std::vector<Sound*> sounds = sounds_;
    sounds_.clear();
    for (Sound* sound : sounds) {
        sound->leaveGroup();
        sound->release();
    }
}

std::string PCSoundGroup::dumpInfo() {
    std::string text;
    for (Sound* sound : sounds_)
        if (auto* pc = dynamic_cast<PCSound*>(sound)) text += pc->dumpInfo();
    return text;
}

void PCSoundGroup::setPaused(bool paused) {
    GameObject::pause(paused);
    pausedFlag_ = paused;
    for (Sound* sound : std::vector<Sound*>(sounds_))
        sound->pause(paused);
}

void PCSoundGroup::releaseSound(Sound* sound) {
    const auto it = std::find(sounds_.begin(), sounds_.end(), sound);
    if (it == sounds_.end()) return;
    sound->stop(false);
    sounds_.erase(it);
    sound->leaveGroup();
    sound->release();
}

void PCSoundGroup::addSound(Sound* sound) {
    if (sound && std::find(sounds_.begin(), sounds_.end(), sound) == sounds_.end()) sounds_.push_back(sound);
}

void PCSoundGroup::removeSound(Sound* sound) {
    const auto it = std::find(sounds_.begin(), sounds_.end(), sound);
    if (it != sounds_.end()) sounds_.erase(it);
}

} // namespace engine
