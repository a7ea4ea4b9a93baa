#include "engine/audio/motocross_engine_sound_emitter.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_interface.h"
#include "engine/core/data/param_file.h"
#include "engine/core/math/math_random.h"

namespace engine {

MotocrossEngineSoundEmitter::MotocrossEngineSoundEmitter(SoundGroup* group, std::int16_t id, bool active)
    : SoundEmitter(group, id, active) {}

void MotocrossEngineSoundEmitter::readTuning(ParamFile& file) {
    file.selectSection("Params");
    float mph = 0.0f;
    if (file.getFloat("LowTorqueSpeed", &mph)) lowTorqueSpeed_ = mph * MphToFeetPerSecond;
    file.getFloat("AirborneTimeToDecel", &airborneTimeToDecel_);
    file.getFloat("OverlapTime", &overlapTime_);
    file.getFloat("RevMidpoint", &revMidpoint_);
    int variance = 0;
    if (file.getBool("PitchVariance", &variance)) pitchVariance_ = variance;
    deadZone_ = readParamFloat(file, "PositionalDeadZone", 0.0f);
}

int MotocrossEngineSoundEmitter::load(ParamFile* paramFile, const Vec3* position, const Vec3* velocity,
                                      bool isAI) {
    isAI_ = isAI;
    if (!paramFile) return 0;
    ParamFile& file = *paramFile;
    Sound3DParams params;
    file.selectSection("Params");
    file.getFloat("MinAttenuationDistance", &params.minDistance);
    file.getFloat("MaxAttenuationDistance", &params.maxDistance);
    params.dopplerFactor = readParamFloat(file, "DopplerFactor", 1.0f);
    readTuning(file);
    configure(&params, position, velocity, FlagFollowSources | FlagKeepPlayingOutOfRange, 20.0f, 100.0f,
              deadZone_, 0, false);
    if (SoundInterface* system = SoundInterface::instance())
        for (int i = 0; i < ListCount; ++i) {
            lists_[static_cast<std::size_t>(i)].clear();
            // Frequency control too: each layer's pitch strays from its base.
            system->loadSoundList(lists_[static_cast<std::size_t>(i)], group_, file, ListNames[i],
                                  SoundFlag3D, &params3D_,
                                  SoundControlVolume | SoundControlPan | SoundControlFrequency);
            keepAll(lists_[static_cast<std::size_t>(i)]);
        }
    layer_ = LayerIdle;
    setSound(first(Idle), true);
    return 1;
}

void MotocrossEngineSoundEmitter::bind(ParamFile* paramFile, const Vec3* position, const Vec3* velocity,
                                       bool isAI) {
    setSources(position, velocity);
    isAI_ = isAI;
    if (paramFile) readTuning(*paramFile);
}

Sound* MotocrossEngineSoundEmitter::first(List which) const {
    const std::vector<Sound*>& l = lists_[which];
    return l.empty() ? nullptr : l.front();
}

Sound* MotocrossEngineSoundEmitter::pick(List which) {
    const std::vector<Sound*>& l = lists_[which];
    if (l.empty()) return nullptr;
    const int i = randomIndexNoRepeat(static_cast<int>(l.size()), lastPick_[which]);
    return l[static_cast<std::size_t>(i)];
}

void MotocrossEngineSoundEmitter::stopList(List which) {
    for (Sound* s : lists_[which])
        if (s) s->stop(true);
}

void MotocrossEngineSoundEmitter::releaseHeldRev() {
    holdingRev_ = false;
    if (Sound* held = first(Panic)) held->pause(false);
    const std::vector<Sound*>& panic = lists_[Panic];
    if (panic.size() >= 2 && panic[1]) removeSound(panic[1]);
}

bool MotocrossEngineSoundEmitter::playLayer(std::int32_t kind, Sound* sound, bool stopOthers) {
    if (paused_) return false;
    layer_ = kind;
    if (holdingRev_) releaseHeldRev();
    if (kind == LayerPower) {
        stopList(HighAccel);
        stopList(Power);
    } else if (kind == LayerSputter) {
        stopList(Sputter);
    } else if (stopOthers) {
        for (const List l : {Power, Sputter, LowAccel, HighAccel})
            stopList(l);
    }
    // An empty list plays nothing.
    if (!sound) return false;
    setSound(sound, stopOthers);
    if ((!stopOthers && sound->getStatus() != SoundStopped) || !inRange()) return true;
    AuralScape* s = scape();
    if (!s || !s->positionSound(sound, position_, velocity_, params3D_.minDistance, params3D_.maxDistance))
        return true;
    if (sound != first(Idle)) {
        const auto base = static_cast<std::int32_t>(sound->getBaseFrequency());
        const std::int32_t hz =
            base + static_cast<std::int32_t>(randomFloat() * 2.0f * static_cast<float>(pitchVariance_)) -
            pitchVariance_;
        sound->setFrequency(static_cast<std::uint32_t>(hz > 0 ? hz : 0));
    }
    sound->play(0);
    return true;
}

bool MotocrossEngineSoundEmitter::idle() {
    nextAction_ = 1;
    return layer_ != LayerIdle && playLayer(LayerIdle, first(Idle), false);
}

bool MotocrossEngineSoundEmitter::accelerate() {
    const std::int32_t from = layer_;
    nextAction_ = 4;
    if (from >= LayerPanicRev && from <= LayerPanicRelease)
        return playLayer(LayerHighAccel, pick(HighAccel), true);
    const bool stops = from == LayerIdle || from == LayerDecel;
    if (readFloat(inputs_.speed) <= lowTorqueSpeed_) return playLayer(LayerLowAccel, pick(LowAccel), stops);
    return playLayer(LayerHighAccel, pick(HighAccel), stops);
}

bool MotocrossEngineSoundEmitter::decelerate() {
    nextAction_ = 1;
    return playLayer(LayerDecel, first(Decel), true);
}

bool MotocrossEngineSoundEmitter::power() {
    nextAction_ = 5;
    return playLayer(LayerPower, pick(Power), false);
}

bool MotocrossEngineSoundEmitter::sputter() {
    nextAction_ = 4;
    return playLayer(LayerSputter, pick(Sputter), false);
}

bool MotocrossEngineSoundEmitter::clutchDump() {
    nextAction_ = 8;
    return playLayer(LayerClutch, pick(Clutch), true);
}

bool MotocrossEngineSoundEmitter::panicRev() {
    nextAction_ = 9;
    return playLayer(LayerPanicRev, first(Panic), true);
}

bool MotocrossEngineSoundEmitter::panicHold() {
    if (readFloat(inputs_.throttle) <= OnThreshold) return panicRelease();
    bool started = false;
    const std::vector<Sound*>& panic = lists_[Panic];
    if (!holdingRev_ && panic.size() >= 2 && panic[1] && !paused_) {
        if (Sound* rev = first(Panic)) rev->pause(true);
        addAndPlaySound(panic[1], true, 0);
        holdingRev_ = true;
        started = true;
    }
    layer_ = LayerPanicHold;
    nextAction_ = 10;
    return started;
}

bool MotocrossEngineSoundEmitter::panicRelease() {
    if (holdingRev_) releaseHeldRev();
    layer_ = LayerPanicRelease;
    nextAction_ = 1;
    return false;
}

bool MotocrossEngineSoundEmitter::runAction(std::int32_t action) {
    switch (action) {
    case 1:
        return idle();
    case 4:
        return power();
    case 5:
        return sputter();
    case 8:
        return panicRev();
    case 9:
        return panicHold();
    case 10:
        return panicRelease();
    default:
        layer_ = LayerNone;
        return false;
    }
}

bool MotocrossEngineSoundEmitter::decide(float seconds) {
    const bool ground = readInt(inputs_.groundContact) != 0;
    const bool bodyMode = readInt(inputs_.bodyMode) != 0;
    const bool throttleOn = readFloat(inputs_.throttle) > OnThreshold;
    const bool clutchIn = readFloat(inputs_.clutch) > OnThreshold;
    bool started = false;
    if (ground) {
        if (!clutchIn && bodyMode) {
            if (!throttleOn) {
                offThrottleTimer_ -= seconds;
                if (!isAI_ || offThrottleTimer_ <= 0.0f) {
                    if (accelerating())
                        started = decelerate();
                    else if (layer_ == LayerPanicHold)
                        started = runAction(nextAction_);
                }
                driving_ = false;
            } else {
                offThrottleTimer_ = OffThrottleDelay;
                if (layer_ == LayerClutch)
                    started = power();
                else if (!accelerating())
                    started = accelerate();
                driving_ = true;
            }
        } else if (!throttleOn) {
            if (accelerating())
                started = decelerate();
            else if (layer_ == LayerClutch)
                nextAction_ = 1;
            else if (layer_ == LayerPanicHold)
                started = runAction(nextAction_);
            driving_ = false;
        } else {
            if (!driving_)
                started = panicRev();
            else if (readFloat(inputs_.speed) > 1.0f && layer_ < LayerClutch)
                started = clutchDump();
            driving_ = true;
        }
        airborneTimer_ = airborneTimeToDecel_;
        return started;
    }
    airborneTimer_ -= seconds;
    if (!throttleOn || isAI_) {
        if (accelerating())
            started = decelerate();
        else if (layer_ == LayerPanicHold)
            started = runAction(nextAction_);
        driving_ = false;
    } else if (driving_) {
        if (airborneTimer_ <= 0.0f && accelerating()) {
            airborneTimer_ = 0.0f;
            started = decelerate();
        }
    } else {
        airborneTimer_ = 0.0f;
        started = panicRev();
        driving_ = true;
    }
    return started;
}

void MotocrossEngineSoundEmitter::advance() {
    Sound* current = sounds_.empty() ? nullptr : sounds_.front();
    bool handOver = true;
    if (holdingRev_) {
        // The rev paused under the held loop is not over: the throttle's release ends it.
        handOver = false;
    } else if (current && layer_ == LayerPanicRev && current->getPlayTime() > revMidpoint_) {
        handOver = true;
    } else if (current) {
        if (current->creationFlags() & SoundFlagLooping)
            handOver = false;
        else if (current->getStatus() != SoundStopped &&
                 current->getPlayTime() + overlapTime_ < current->duration())
            handOver = false;
    }
    if (handOver) runAction(nextAction_);
}

int MotocrossEngineSoundEmitter::tick(float seconds) {
    if (!paused_ && !decide(seconds)) advance();
    return SoundEmitter::tick(seconds);
}

int MotocrossEngineSoundEmitter::pause(bool paused) {
    paused_ = paused;
    Sound* held = holdingRev_ ? first(Panic) : nullptr;
    for (Sound* s : sounds_)
        if (s && s != held && (paused ? s->getStatus() != SoundStopped : s->hasState(Sound::StatePaused)))
            s->pause(paused);
    return GameObject::pause(paused);
}

int MotocrossEngineSoundEmitter::play() {
    if (layer_ == LayerIdle)
        if (Sound* idleSound = first(Idle); idleSound && idleSound->getStatus() == SoundStopped)
            idleSound->play(0);
    return 1;
}

} // namespace engine
