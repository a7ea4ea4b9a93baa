// An emitter of named event sounds: a sound list whose sounds answer to a number or to an
// event name ("Sound%dEventName"), each played on request; the interface pages' sounds are
// one. A positional one sits in the scape and is placed like any emitter.
#pragma once

#include "engine/audio/sound_emitter.h"

#include <string>
#include <vector>

namespace engine {

class ParamFile;

class ResponseEmitter : public SoundEmitter {
public:
    struct Entry {
        std::int32_t number = 0; // from 1, as the list names it
        std::string eventName;
        Sound* sound = nullptr;
    };

    // With ownsSounds the emitter's sounds go with it.
    ResponseEmitter(SoundGroup* group, std::int16_t id, bool active, bool ownsSounds);
    // Releases its own sounds.
    ~ResponseEmitter() override;

    // The section "<prefix>ResponseEmitter" of the file below the audio folder; 0 when the
    // file does not load.
    int load(const char* fileName, const char* prefix);
    // 1 also when the section is missing (no entries then).
    int loadSection(ParamFile& file, const char* section);

    Entry* findByName(const char* eventName);
    Entry* findById(int number);
    // Plays entry n with the hint the two flags make (4 more when positional, then placed
    // first); 0 without such an entry or when it does not play.
    int trigger(int number, bool hintFlag, bool hintMode);

    int tick(float seconds) override;
    // Marks it fired; its sounds play only when triggered.
    int play() override;
    int getStatus() override;
    int stop() override;

    const std::vector<Entry>& entries() const { return entries_; }
    int activeCount() const { return static_cast<int>(active_.size()); }
    bool fired() const { return fired_; }
    bool positional() const { return positional_; }

private:
    std::vector<Entry> entries_;
    std::vector<Entry*> active_;
    bool fired_ = false;
    bool positional_ = false;
    bool ownsSounds_;
};

} // namespace engine
