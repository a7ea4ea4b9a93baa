// A node of the object tree that owns a set of sounds and gives them a common volume,
// pause state and per-frame update. A disabled group, or one whose paused bit is set,
// lets none of its sounds start.
#pragma once

#include "engine/core/game_object.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace engine {

class Sound;

class SoundGroup : public GameObject {
public:
    explicit SoundGroup(bool active) : GameObject(active) {}

    // Group volume = v, then every sound applies its own volume again; the sound count.
    virtual int setVolume(std::int32_t v) = 0;
    // stop(false) on every sound.
    virtual int stopAll() = 0;
    // Releases every sound and empties the list.
    virtual void releaseAll() = 0;
    // Each sound's device description, one after another: a debugging aid.
    virtual std::string dumpInfo() = 0;
    // The pause pass on the group, then pause(paused) on every sound.
    virtual void setPaused(bool paused) = 0;
    // stop(false), then the sound leaves the list and is released.
    virtual void releaseSound(Sound* sound) = 0;
    // The list: a sound joins at construction and leaves at destruction.
    virtual void addSound(Sound* sound) = 0;
    virtual void removeSound(Sound* sound) = 0;
    virtual int soundCount() const = 0;

    std::int32_t getVolume() const { return volume_.load(std::memory_order_relaxed); }
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    // Play requests are refused while this holds.
    bool refusesPlay() const { return !enabled_ || isPaused(); }
    bool pausedFlag() const { return pausedFlag_; }

protected:
    // Read by the stream workers when they apply a sound's volume.
    std::atomic<std::int32_t> volume_{100};
    bool enabled_ = true;
    bool pausedFlag_ = false;
};

} // namespace engine
