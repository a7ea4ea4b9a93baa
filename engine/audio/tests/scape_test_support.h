// Test support for the sound scape and its emitters: a sound interface whose sounds record
// what is asked of them instead of playing (their status, volume, frequency and place are
// what the tests read), one group of the platform's kind to hold them, and parameter files
// from text.
#pragma once

#include "engine/audio/audio_list_writer.h"
#include "engine/audio/aural_scape.h"
#include "engine/audio/listener.h"
#include "engine/audio/listener_zone.h"
#include "engine/audio/pc/pc_sound_group.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_group.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/data/param_file.h"
#include "platform/os/random.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine::test {

class FakeSoundInterface;

class FakeSound : public Sound {
public:
    FakeSound(SoundGroup* group, FakeSoundInterface& system) : Sound(group), system_(system) {}

    int load(const char* name, std::uint32_t creationFlags, std::uint32_t controls, Sound3DParams* params3D,
             std::int32_t) override;
    int play(std::int32_t hint) override {
        SoundGroup* g = group();
        if (g && g->refusesPlay()) return 0;
        status_ = SoundPlaying;
        clearState(StatePaused);
        setPlayTime(0.0f);
        ++plays;
        hints.push_back(hint);
        return 1;
    }
    int getStatus() override { return status_; }
    int pause(bool paused) override {
        if (paused && status_ == SoundPlaying) {
            setState(StatePaused);
            status_ = SoundStopped; // as the device does: a paused buffer is stopped
        } else if (!paused && hasState(StatePaused)) {
            clearState(StatePaused);
            status_ = SoundPlaying;
        }
        return 1;
    }
    int stop(bool rewind) override {
        status_ = SoundStopped;
        clearState(StatePaused);
        if (rewind) setPlayTime(0.0f);
        ++stops;
        return 1;
    }
    using Sound::stop;
    int setFrequency(std::uint32_t hz) override {
        frequency_ = hz;
        frequencies.push_back(hz);
        return 1;
    }
    int setPan(std::int32_t degrees) override {
        pan_ = degrees;
        return 1;
    }
    int setPosition(const Vec3& point) override {
        position_ = point;
        ++placements;
        return 1;
    }
    int setVelocity(const Vec3& vector) override {
        velocity_ = vector;
        return 1;
    }
    int setDistances(float min, float max) override {
        Sound3DParams::correctDistances(min, max);
        params3D_.minDistance = min;
        params3D_.maxDistance = max;
        return 1;
    }
    int applyVolume(std::int32_t v) override {
        SoundGroup* g = group();
        effectiveVolume_ = g ? v * g->getVolume() / 100 : v;
        return 1;
    }

    // A one-shot that ran to its end.
    void finish() { status_ = SoundStopped; }
    void setPlayed(float seconds) { setPlayTime(seconds); }
    std::string name() const { return path().substr(4); }
    std::uint32_t controls() const { return controlFlags_; }

    int plays = 0, stops = 0, placements = 0;
    std::vector<std::int32_t> hints;
    std::vector<std::uint32_t> frequencies;

private:
    FakeSoundInterface& system_;
    std::int32_t status_ = SoundStopped;
};

class FakeSoundInterface : public SoundInterface {
public:
    FakeSoundInterface() {
        initialised_ = true;
        scape_ = (new AuralScape)->init(0);
    }
    ~FakeSoundInterface() override { releaseScape(); }

    int getFreeHardware3DVoices() const override { return 0; }
    int loadNameTable(const char*) override { return 1; }
    void resetNameTable() override {}
    void loadPendingSounds() override {}
    Listener* createListener() override { return refuseListeners ? nullptr : new Listener; }
    int setListenerOrientation(const Vec3& front, const Vec3& top) override {
        listenerFront = front;
        listenerTop = top;
        return 1;
    }
    int setListenerDistanceFactor(float f) override {
        distanceFactor = f;
        return 1;
    }
    int setListenerDopplerFactor(float f) override {
        dopplerFactor = f;
        return 1;
    }
    int setListenerRolloffFactor(float f) override {
        rolloffFactor = f;
        return 1;
    }
    int commitListener() override {
        ++commits;
        return 1;
    }
    int processStreams() override {
        ++streamSteps;
        return 1;
    }

    // Every sound made, in order, with its name.
    std::vector<FakeSound*> made;
    FakeSound* find(const std::string& name) const {
        for (FakeSound* s : made)
            if (s->name() == name) return s;
        return nullptr;
    }
    std::vector<FakeSound*> all(const std::string& name) const {
        std::vector<FakeSound*> out;
        for (FakeSound* s : made)
            if (s->name() == name) out.push_back(s);
        return out;
    }

    std::set<std::string> missing;          // names whose load fails
    std::map<std::string, float> durations; // seconds; 1.0 unless given
    std::map<std::string, std::uint32_t> rates;
    bool refuseListeners = false;
    Vec3 listenerFront, listenerTop;
    float distanceFactor = 0, dopplerFactor = 0, rolloffFactor = 0;
    int commits = 0, streamSteps = 0;

protected:
    Sound* newSound(SoundGroup* group) override;
};

inline Sound* FakeSoundInterface::newSound(SoundGroup* group) {
    return new FakeSound(group, *this);
}

inline int FakeSound::load(const char* name, std::uint32_t creationFlags, std::uint32_t controls,
                           Sound3DParams* params3D, std::int32_t) {
    if (!name || !*name || system_.missing.count(name)) return 0;
    creationFlags_ = creationFlags;
    controlFlags_ = controls;
    path_ = std::string("Aud\\") + name;
    const auto rate = system_.rates.find(name);
    baseFrequency_ = frequency_ = rate == system_.rates.end() ? 22050u : rate->second;
    const auto d = system_.durations.find(name);
    duration_ = d == system_.durations.end() ? 1.0f : d->second;
    putState(StateLooping, (creationFlags & SoundFlagLooping) != 0);
    putState(StateStreaming, (creationFlags & SoundFlagStreaming) != 0);
    if (params3D) {
        params3D->correctDistances();
        params3D_ = *params3D;
    }
    applyVolume(getVolume());
    system_.made.push_back(this);
    return 1;
}

// A scape with one group and zones whose listeners follow vectors the test moves.
class ScapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::seedRandom(1);
        group = new PCSoundGroup(true);
    }
    void TearDown() override {
        scape().releaseEmitters();
        group->release();
        group = nullptr;
    }
    AuralScape& scape() { return *system.auralScape(); }
    // A zone at the point facing along front, positioned once.
    ListenerZone* addZone(const Vec3& at, const Vec3& front = {0, 0, 1, 0}) {
        ListenerZone* zone = scape().addListenerZone(1.0f, 1.0f);
        if (!zone) return nullptr;
        const std::size_t i = static_cast<std::size_t>(scape().listenerZoneCount() - 1);
        zonePositions[i] = at;
        zoneFronts[i] = front;
        zone->setSources(&zonePositions[i], &zoneFronts[i], &up);
        zone->update(0.0f, true);
        return zone;
    }
    // Moves zone i and updates it with the time.
    void moveZone(int i, const Vec3& at, float seconds = 1.0f / 60.0f) {
        zonePositions[static_cast<std::size_t>(i)] = at;
        scape().updateListenerZone(i, seconds, false);
    }
    // The group's sounds and the scape, for the time.
    void step(float seconds = 1.0f / 60.0f) {
        group->tick(seconds);
        scape().tick(seconds);
    }
    FakeSound* fake(const std::string& name) const { return system.find(name); }

    FakeSoundInterface system;
    PCSoundGroup* group = nullptr;
    Vec3 zonePositions[2] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
    Vec3 zoneFronts[2] = {{0, 0, 1, 0}, {0, 0, 1, 0}};
    Vec3 up{0, 1, 0, 0};
};

// A sound list of the names (each "Sound%d" in order).
inline SoundListSection soundList(std::initializer_list<const char*> names, bool looping = false) {
    SoundListSection list;
    list.looping = looping;
    for (const char* n : names)
        list.sounds.push_back({n});
    return list;
}

// A parameter file from text, its first section selected.
inline std::unique_ptr<ParamFile> paramText(const std::string& text) {
    auto file = std::make_unique<ParamFile>();
    EXPECT_EQ(file->loadText(text), 1);
    return file;
}

inline Vec3 point(float x, float y, float z) {
    return Vec3{x, y, z, 1.0f};
}

} // namespace engine::test
