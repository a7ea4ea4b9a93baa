#include "engine/audio/response_emitter.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_group.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"

#include <algorithm>

namespace engine {

ResponseEmitter::ResponseEmitter(SoundGroup* group, std::int16_t id, bool active, bool ownsSounds)
    : SoundEmitter(group, id, active), ownsSounds_(ownsSounds) {}

ResponseEmitter::~ResponseEmitter() {
    // Through the sound's own group: one that went first has let its sounds go already.
    if (ownsSounds_)
        for (Entry& e : entries_)
            if (e.sound && e.sound->group()) e.sound->group()->releaseSound(e.sound);
}

int ResponseEmitter::load(const char* fileName, const char* prefix) {
    SoundInterface* system = SoundInterface::instance();
    if (!system || !fileName) return 0;
    ParamFile file;
    if (!file.load(system->audioFolder() + fileName)) return 0;
    const std::string section = std::string(prefix ? prefix : "") + "ResponseEmitter";
    return loadSection(file, section.c_str());
}

int ResponseEmitter::loadSection(ParamFile& file, const char* section) {
    SoundInterface* system = SoundInterface::instance();
    if (!system || !section || !file.selectSection(section)) return 1;
    positional_ = readParamInt(file, "Positional", 0) != 0;
    active_.clear();
    std::vector<Sound*> list;
    system->loadSoundList(list, group_, file, section, positional_ ? SoundFlag3D : 0u,
                          positional_ ? &params3D_ : nullptr);
    keepAll(list);
    const std::vector<int> numbers = SoundInterface::soundListNumbers(file, section);
    file.selectSection(section);
    for (std::size_t i = 0; i < numbers.size() && i < list.size(); ++i) {
        Entry entry;
        entry.number = numbers[i];
        entry.eventName = readParamText(file, "Sound" + std::to_string(numbers[i]) + "EventName", "", 259);
        entry.sound = list[i];
        entries_.push_back(std::move(entry));
    }
    if (positional_)
        if (AuralScape* s = scape()) s->addEmitter(this, false);
    return 1;
}

ResponseEmitter::Entry* ResponseEmitter::findByName(const char* eventName) {
    if (!eventName) return nullptr;
    for (Entry& e : entries_)
        if (equalsNoCase(e.eventName, eventName)) return &e;
    return nullptr;
}

ResponseEmitter::Entry* ResponseEmitter::findById(int number) {
    for (Entry& e : entries_)
        if (e.number == number) return &e;
    return nullptr;
}

int ResponseEmitter::trigger(int number, bool hintFlag, bool hintMode) {
    Entry* entry = findById(number);
    if (!entry || !entry->sound) return 0;
    setSound(entry->sound, false);
    std::int32_t hint = hintMode ? (hintFlag ? 3 : 2) : (hintFlag ? 1 : 0);
    if (positional_) {
        if (AuralScape* s = scape())
            s->positionSound(entry->sound, position_, velocity_, params3D_.minDistance,
                             params3D_.maxDistance);
        hint += 4;
    }
    const int result = entry->sound->play(hint);
    if (result && std::find(active_.begin(), active_.end(), entry) == active_.end()) active_.push_back(entry);
    return result;
}

int ResponseEmitter::tick(float seconds) {
    active_.erase(std::remove_if(active_.begin(), active_.end(),
                                 [](Entry* e) { return !e->sound || e->sound->getStatus() == SoundStopped; }),
                  active_.end());
    return SoundEmitter::tick(seconds);
}

int ResponseEmitter::play() {
    fired_ = true;
    return 1;
}

int ResponseEmitter::getStatus() {
    return active_.empty() ? SoundStopped : SoundPlaying;
}

int ResponseEmitter::stop() {
    fired_ = false;
    for (Entry* e : active_)
        if (e->sound) e->sound->stop(false);
    active_.clear();
    return SoundEmitter::stop();
}

} // namespace engine
