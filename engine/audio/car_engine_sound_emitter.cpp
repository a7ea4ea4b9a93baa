#include "engine/audio/car_engine_sound_emitter.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/data/param_file.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace engine {
namespace {

// A count key: unchanged when missing.
void readCount(ParamFile& file, const std::string& key, std::int32_t& value) {
    int v = 0;
    if (file.getBool(key, &v)) value = v;
}

int boundedCount(std::int32_t count, int limit, const char* what, const std::string& section) {
    if (count > limit) {
        platform::trace(platform::TraceLevel::Warning, "Sound",
                        "%s: %s %d is more than %d; the rest are left out", section.c_str(), what, count,
                        limit);
        return limit;
    }
    return count < 0 ? 0 : count;
}

} // namespace

CarEngineSoundEmitter::CarEngineSoundEmitter(SoundGroup* group) : SoundEmitter(group, 3, true) {}

int CarEngineSoundEmitter::initialise(ParamFile* paramFile, const char* sectionPrefix, const float* rpmSource,
                                      const Vec3* position, const Vec3* velocity, float rpmScale,
                                      const float* throttleSource) {
    Sound3DParams defaults;
    configure(&defaults, position, velocity, FlagFollowSources, 20.0f, 100.0f, 0.0f, 0, false);
    rpmSource_ = rpmSource;
    rpmScale_ = rpmScale;
    throttleSource_ = throttleSource;
    if (!paramFile) return 0;
    ParamFile& file = *paramFile;
    const std::string prefix = sectionPrefix ? sectionPrefix : "";

    file.selectSection(prefix);
    file.getFloat("AttenuationMinDistance", &params3D_.minDistance);
    file.getFloat("AttenuationMaxDistance", &params3D_.maxDistance);
    throttleThreshold_ = readParamFloat(file, "ThrottleThreshold", 0.9f);
    offThrottleDrop_ = 1.0f - readParamFloat(file, "OffThrottleVolume", 1.0f);
    onRampTime_ = readParamFloat(file, "OnThrottleVolumeRampTime", 0.0f);
    offRampTime_ = readParamFloat(file, "OffThrottleVolumeRampTime", 0.0f);
    params3D_.dopplerFactor = readParamFloat(file, "DopplerFactor", 1.0f);
    params3D_.rolloffFactor = readParamFloat(file, "RolloffFactor", 1.0f);
    std::int32_t loopCount = 0;
    readCount(file, "MinRPM", minRPM_);
    readCount(file, "MaxRPM", maxRPM_);
    readCount(file, "NumberOfEngineLoops", loopCount);
    readCount(file, "OriginalSampleRateXbox", sampleRateBase_);
    loopCount = boundedCount(loopCount, MaxLoops, "NumberOfEngineLoops", prefix);

    SoundInterface* system = SoundInterface::instance();
    const std::uint32_t controls = SoundControlVolume | SoundControlFrequency;
    char name[FileNameCapacity];
    if (file.selectSection(prefix + "ShiftSound") && file.getString("Filename", name, sizeof name) && system)
        shiftSound_ =
            keep(system->createSound(group_, name, SoundFlagStatic | SoundFlag3D, controls, &params3D_, 0));

    loops_.assign(static_cast<std::size_t>(loopCount), Loop{});
    for (int n = 1; n <= loopCount; ++n) {
        const std::string section = prefix + "Loop" + std::to_string(n);
        if (!file.selectSection(section)) continue;
        Loop& loop = loops_[static_cast<std::size_t>(n - 1)];
        if (file.getString("Filename", name, sizeof name) && system)
            loop.sound = keep(system->createSound(
                group_, name, SoundFlagStatic | SoundFlag3D | SoundFlagLooping, controls, &params3D_, 0));
        std::int32_t keyCount = 0;
        readCount(file, "NumberOfKeys", keyCount);
        keyCount = boundedCount(keyCount, MaxKeys, "NumberOfKeys", section);
        loop.keys.assign(static_cast<std::size_t>(keyCount), Key{});
        for (int k = 1; k <= keyCount; ++k) {
            Key& key = loop.keys[static_cast<std::size_t>(k - 1)];
            const std::string base = "Key" + std::to_string(k);
            readCount(file, base + "RPM", key.rpm);
            readCount(file, base + "Vol", key.volume);
            readCount(file, base + "Rate", key.rate);
            key.rate += sampleRateBase_;
        }
    }
    return 1;
}

float CarEngineSoundEmitter::throttleFactor(float seconds) {
    (void)seconds;
    const float throttle = throttleSource_ ? *throttleSource_ : 0.0f;
    const bool on = throttle >= throttleThreshold_;
    float v;
    // A ramp of no length reaches its end value at once.
    if (on) {
        if (!wasOnThrottle_) rampTimer_ = onRampTime_;
        v = onRampTime_ > 0.0f ? 1.0f - rampTimer_ / onRampTime_ * offThrottleDrop_ : 1.0f;
    } else {
        if (wasOnThrottle_) rampTimer_ = offRampTime_;
        v = offRampTime_ > 0.0f ? 1.0f - offThrottleDrop_ + rampTimer_ / offRampTime_ * offThrottleDrop_
                                : 1.0f - offThrottleDrop_;
    }
    wasOnThrottle_ = on;
    return v;
}

float CarEngineSoundEmitter::scaledRPM() const {
    const float rpm = rpmSource_ ? *rpmSource_ : 0.0f;
    const float r = rpmScale_ != 0.0f ? static_cast<float>(maxRPM_) * (rpm / rpmScale_) : 0.0f;
    return std::clamp(r, static_cast<float>(minRPM_), static_cast<float>(std::max(minRPM_, maxRPM_)));
}

void CarEngineSoundEmitter::updateLoop(Loop& loop, float r, float factor) {
    Sound* sound = loop.sound;
    if (!sound) return;
    const std::vector<Key>& k = loop.keys;
    if (k.empty() || r < static_cast<float>(k.front().rpm) || r > static_cast<float>(k.back().rpm)) {
        sound->setVolume(0);
        removeSound(sound);
        return;
    }
    if (std::find(sounds_.begin(), sounds_.end(), sound) == sounds_.end()) {
        addSoundUnique(sound);
        if (inRange()) sound->play(0);
        return;
    }
    for (const Key& key : k)
        if (static_cast<float>(key.rpm) == r) {
            sound->setVolume(static_cast<std::int32_t>(
                static_cast<float>(static_cast<std::int32_t>(factor * key.volume)) * LoopGain));
            sound->setFrequency(static_cast<std::uint32_t>(std::max(key.rate, 0)));
            return;
        }
    const Key* lower = nullptr;
    for (std::size_t i = k.size() >= 2 ? k.size() - 1 : 0; i-- > 0;)
        if (static_cast<float>(k[i].rpm) < r) {
            lower = &k[i];
            break;
        }
    const Key* upper = nullptr;
    for (std::size_t i = 1; i < k.size(); ++i)
        if (static_cast<float>(k[i].rpm) > r) {
            upper = &k[i];
            break;
        }
    // Keys out of order leave no band around r.
    if (!lower || !upper || upper->rpm == lower->rpm) return;
    const float f = (r - static_cast<float>(lower->rpm)) / static_cast<float>(upper->rpm - lower->rpm);
    const std::int32_t rate =
        lower->rate + static_cast<std::int32_t>(f * static_cast<float>(upper->rate - lower->rate));
    const std::int32_t keyVolume =
        lower->volume + static_cast<std::int32_t>(f * static_cast<float>(upper->volume - lower->volume));
    sound->setVolume(static_cast<std::int32_t>(
        static_cast<float>(static_cast<std::int32_t>(factor * keyVolume)) * LoopGain));
    sound->setFrequency(static_cast<std::uint32_t>(std::max(rate, 0)));
}

int CarEngineSoundEmitter::tick(float seconds) {
    if (stopOnFirstTick_) {
        stopOnFirstTick_ = false;
        for (Loop& loop : loops_)
            if (loop.sound) loop.sound->setVolume(0);
    }
    const float factor = throttleFactor(seconds);
    const float r = scaledRPM();
    for (Loop& loop : loops_)
        updateLoop(loop, r, factor);
    if (rampTimer_ > 0.0f) rampTimer_ = std::max(0.0f, rampTimer_ - seconds);
    return SoundEmitter::tick(seconds);
}

void CarEngineSoundEmitter::enable() {
    clearSounds();
    SoundEmitter::enable();
    for (Loop& loop : loops_)
        if (loop.sound) loop.sound->setVolume(0);
}

void CarEngineSoundEmitter::playShiftSound(bool suppress) {
    if (suppress || !shiftSound_) return;
    if (AuralScape* s = scape())
        s->positionSound(shiftSound_, position_, velocity_, params3D_.minDistance, params3D_.maxDistance,
                         static_cast<std::int32_t>(nearRadius_));
    shiftSound_->play(0);
}

} // namespace engine
