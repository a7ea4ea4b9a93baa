#include "engine/audio/static_sound.h"

#include "engine/audio/ambient_emitter.h"
#include "engine/audio/aural_scape.h"
#include "engine/audio/key_framed_anim_sound_emitter.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_emitter.h"
#include "engine/audio/sound_group.h"
#include "engine/audio/velmiran_sound_emitter.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/name_mask_table.h"
#include "engine/core/data/param_file.h"
#include "engine/scene/static_model.h"
#include "platform/os/trace.h"

#include <cstdio>
#include <vector>

namespace engine {
namespace {

const Vec3 Origin{0.0f, 0.0f, 0.0f, 1.0f};

bool selectToySection(ParamFile& file, const char* name) {
    return name && file.selectSection(std::string("ToySound_") + name);
}

} // namespace

// The link.

void SceneEmitterLink::bind(SoundEmitter* emitter) {
    if (emitter) emitter->addRef();
    if (emitter_) {
        // The emitter belongs with what holds the link: it leaves the scape with it.
        if (emitter_ != emitter && emitter_->getRefCount() == 2)
            if (AuralScape* scape = currentAuralScape()) {
                if (emitter_->parent() == scape->emitterRoot()) {
                    scape->detachEmitter(emitter_);
                    emitter_->release();
                }
            }
        emitter_->release();
    }
    emitter_ = emitter;
}

void SceneEmitterLink::enable() {
    if (emitter_) emitter_->enable();
}

void SceneEmitterLink::disable() {
    if (emitter_) emitter_->disable();
}

void SceneEmitterLink::reset() {
    if (emitter_) emitter_->rearmOneShot();
}

int SceneEmitterLink::state() const {
    if (!emitter_) return StateIdle;
    switch (emitter_->getStatus()) {
    case SoundPlaying:
        return StatePlaying;
    case SoundWaitingForSlot:
        return 2;
    default:
        return StateIdle;
    }
}

int SceneEmitterLink::isPlaying() const {
    return emitter_ && emitter_->isEnabled() ? 1 : 0;
}

std::uint32_t SceneEmitterLink::emitterFlags() const {
    return emitter_ ? emitter_->flags() : 0u;
}

void SceneEmitterLink::activate() {
    if (emitter_) emitter_->enable();
}

void SceneEmitterLink::fadeIn() {
    if (emitter_) emitter_->play();
}

void SceneEmitterLink::fadeOut(int milliseconds) {
    if (auto* ambient = dynamic_cast<AmbientEmitter*>(emitter_))
        ambient->fadeOut(milliseconds);
    else if (emitter_)
        emitter_->disable();
}

// The base.

StaticSound::StaticSound(SceneSound::Kind kind, const char* kindName) : SceneSound(kind) {
    setKindBit(kindName);
}

StaticSound::~StaticSound() = default;

void StaticSound::setKindBit(const char* kindName) {
    kindBit_ = classMaskTable().getMask(kindName);
}

void StaticSound::adoptEmitter(SoundEmitter* emitter) {
    link_.bind(emitter);
}

int StaticSound::load(ParamFile* file, const char* name, GameObject* group, BasicScene* scene) {
    if (!file) return 0;
    // The scene's own record of the section: its name, start state and kind.
    SceneSound::load(file, name, group, scene);
    const int result = load(*file, name, dynamic_cast<SoundGroup*>(group), scene, nullptr);
    loaded = result;
    return result;
}

void StaticSound::restart() {
    if (auto* ambient = dynamic_cast<AmbientEmitter*>(emitter())) ambient->setVolumeAll(100);
}

void StaticSound::switchOn(bool on) {
    SceneSound::switchOn(on);
    SoundEmitter* e = emitter();
    if (!e) return;
    if (on)
        e->enable();
    else
        e->disable();
}

StaticSoundKeys StaticSound::readKeys(ParamFile& file) {
    StaticSoundKeys k;
    k.soundResourceFile = readParamText(file, "SoundResourceFile", "", FileNameCapacity - 1);
    k.refName = readParamText(file, "RefName", "", RefNameCapacity - 1);
    file.readVector("Position", &Origin, &k.position);
    k.looping = readParamInt(file, "Looping", 0);
    k.oneShot = readParamInt(file, "OneShot", 0);
    k.resetWhenInaudible = readParamInt(file, "ResetWhenInaudible", 0);
    k.force2D = readParamInt(file, "Force2D", 0);
    k.stereo = readParamInt(file, "Stereo", 0);
    k.oneShotDistance = readParamFloat(file, "OneShotDistance", 20.0f);
    k.randomTriggerPercent = readParamFloat(file, "RandomTriggerPercent", 100.0f);
    k.cycleTime = readParamFloat(file, "CycleTime", 0.0f);
    file.readFloat("MaxDistance", k.params3D.maxDistance, &k.params3D.maxDistance);
    file.readFloat("MinDistance", k.params3D.minDistance, &k.params3D.minDistance);
    file.readShort("Priority", 10, &k.priority);
    k.isStream = readParamInt(file, "IsStream", 0);
    k.startEnabled = readParamInt(file, "StartEnabled", 1);
    k.attachToObject = readParamText(file, "AttachToObject", "body", FileNameCapacity - 1);
    file.readFloat("RolloffFactor", 1.0f, &k.params3D.rolloffFactor);
    k.motionName = readParamText(file, "MotionName", "", 63);
    k.startTime = readParamFloat(file, "StartTime", 0.0f);
    k.configFile = readParamText(file, "ConfigFile", "", FileNameCapacity - 1);
    k.attenuationCurve = readParamText(file, "AttenuationCurve", "", FileNameCapacity - 2);
    return k;
}

std::uint32_t StaticSound::emitterFlags(const StaticSoundKeys& keys, bool withReset) {
    std::uint32_t flags = 0;
    if (keys.oneShot) flags |= SoundEmitter::FlagTriggerDistance;
    if (keys.looping) flags |= SoundEmitter::FlagLooping;
    if (keys.isStream) flags |= SoundEmitter::FlagStreamed;
    if (withReset && keys.resetWhenInaudible) flags |= SoundEmitter::FlagResetWhenInaudible;
    return flags;
}

bool StaticSound::namesUnderCurve(const StaticSoundKeys& keys) {
    return equalsNoCase(keys.attenuationCurve, "Under");
}

// Ambient sounds.

AmbientSound::AmbientSound() : StaticSound(KindAmbient, "AmbientSound") {}

AmbientEmitter* AmbientSound::ambientEmitter() const {
    return dynamic_cast<AmbientEmitter*>(emitter());
}

int AmbientSound::load(ParamFile& file, const char*, SoundGroup* group, BasicScene*, VelmiranObject*) {
    AuralScape* scape = currentAuralScape();
    std::vector<std::string> names;
    int count = 0;
    if (file.getBool("NumSounds", &count)) {
        if (count > MaxCandidates) {
            platform::trace(platform::TraceLevel::Warning, "Sound", "%s: NumSounds %d is more than %d",
                            file.section().sectionName().c_str(), count, MaxCandidates);
            count = MaxCandidates;
        }
        for (int n = 1; n <= count; ++n) {
            char key[40];
            std::snprintf(key, sizeof key, "SoundResourceFile%d", n);
            names.push_back(readParamText(file, key, "", FileNameCapacity - 1));
        }
    } else {
        const std::string one = readParamText(file, "SoundResourceFile", "", FileNameCapacity - 1);
        if (one.empty()) return 0;
        names.push_back(one);
    }
    if (names.empty() || !scape) return 0;
    const StaticSoundKeys k = readKeys(file);
    refName = k.refName;
    startEnabled = k.startEnabled;
    const std::uint32_t flags = SoundEmitter::FlagNoMovementVelocity | emitterFlags(k, false);
    auto* emitter = new AmbientEmitter(group, k.priority, k.startEnabled != 0);
    // A candidate that cannot be made ends the list; the emitter plays those before it.
    emitter->configureList(names, &k.params3D, &k.position, &Origin, flags, k.stereo != 0, k.oneShotDistance,
                           k.randomTriggerPercent, 0, k.force2D != 0);
    emitter->setInterval(k.cycleTime);
    scape->addEmitter(emitter, true);
    adoptEmitter(emitter);
    return 1;
}

// World-node sounds.

VelmiranSound::VelmiranSound() : StaticSound(KindVelmiran, "VelmiranSound") {}

VelmiranSound::VelmiranSound(const char* kindName) : StaticSound(KindVelmiran, kindName) {}

int VelmiranSound::load(ParamFile& file, const char*, SoundGroup* group, BasicScene*, VelmiranObject*) {
    AuralScape* scape = currentAuralScape();
    const StaticSoundKeys k = readKeys(file);
    if (k.soundResourceFile.empty() || !scape) return 0;
    refName = k.refName;
    startEnabled = k.startEnabled;
    SoundEmitter* emitter = scape->createVelmiranEmitter(
        k.attachToObject.c_str(), nullptr, group, k.soundResourceFile.c_str(), &k.params3D, &k.position,
        &Origin, k.startEnabled != 0, k.priority, emitterFlags(k, true), k.oneShotDistance,
        k.randomTriggerPercent, static_cast<float>(static_cast<std::int32_t>(k.cycleTime)), 0,
        k.force2D != 0);
    if (!emitter) return 0;
    adoptEmitter(emitter);
    return 1;
}

// Procedural car sounds.

CarProceduralSound::CarProceduralSound() : StaticSound(KindVelmiran, "CarProceduralSound") {}

int CarProceduralSound::load(ParamFile& file, const char* name, SoundGroup* group, BasicScene*,
                             VelmiranObject*) {
    AuralScape* scape = currentAuralScape();
    if (!selectToySection(file, name) || !scape) return 0;
    const StaticSoundKeys k = readKeys(file);
    if (k.soundResourceFile.empty()) return 0;
    startEnabled = k.startEnabled;
    SoundEmitter* emitter = scape->createVelmiranEmitter(
        k.attachToObject.c_str(), nullptr, group, k.soundResourceFile.c_str(), &k.params3D, &Origin, &Origin,
        k.startEnabled != 0, k.priority, emitterFlags(k, true), k.oneShotDistance, k.randomTriggerPercent,
        static_cast<float>(static_cast<std::int32_t>(k.cycleTime)), 0, k.force2D != 0);
    if (!emitter) return 0;
    adoptEmitter(emitter);
    return 1;
}

void CarProceduralSound::rebind(VelmiranObject* object) {
    if (auto* e = dynamic_cast<VelmiranSoundEmitter*>(emitter())) e->rebind(object);
}

// Animated toy sounds.

AnimatedToySound::AnimatedToySound() : StaticSound(KindVelmiran, "AnimatedToySound") {
    startEnabled = 0;
}

int AnimatedToySound::load(ParamFile& file, const char* name, SoundGroup* group, BasicScene*,
                           VelmiranObject* rootObject) {
    AuralScape* scape = currentAuralScape();
    if (!selectToySection(file, name) || !scape) return 0;
    const StaticSoundKeys k = readKeys(file);
    if (k.soundResourceFile.empty()) return 0;
    startEnabled = 0;
    motionName_ = k.motionName;
    startTime_ = k.startTime;
    rootObject_ = rootObject;
    const std::uint32_t flags = emitterFlags(k, true);
    SoundEmitter* emitter = nullptr;
    if (!k.configFile.empty()) {
        setKindBit("ConfigurableAnimatedToySound");
        emitter = scape->createKeyFramedEmitter(
            k.configFile.c_str(), nullptr, k.attachToObject.c_str(), rootObject_, group, nullptr, &k.params3D,
            &Origin, &Origin, false, 5, flags, k.oneShotDistance, k.randomTriggerPercent, 0, false);
        configurable_ = emitter ? 1 : 0;
    } else {
        emitter = scape->createVelmiranEmitter(
            k.attachToObject.c_str(), rootObject, group, k.soundResourceFile.c_str(), &k.params3D, &Origin,
            &Origin, false, 5, flags, k.oneShotDistance, k.randomTriggerPercent, 0.0f, 0, false);
        if (emitter) emitter->enable();
    }
    if (!emitter) return 0;
    adoptEmitter(emitter);
    return 1;
}

void AnimatedToySound::attachTo(VelmiranObject* object) {
    rootObject_ = object;
    if (auto* e = dynamic_cast<VelmiranSoundEmitter*>(StaticSound::emitter())) e->rebind(object);
}

SceneSound* makePlacedSound(SceneSound::Kind kind) {
    if (kind == SceneSound::KindAmbient) return new AmbientSound;
    return new VelmiranSound;
}

} // namespace engine
