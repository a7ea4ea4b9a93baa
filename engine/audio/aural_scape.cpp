#include "engine/audio/aural_scape.h"

#include "engine/audio/key_framed_anim_sound_emitter.h"
#include "engine/audio/listener.h"
#include "engine/audio/listener_zone.h"
#include "engine/audio/material_sound_emitter.h"
#include "engine/audio/sound.h"
#include "engine/audio/sound_emitter.h"
#include "engine/audio/sound_interface.h"
#include "engine/audio/velmiran_sound_emitter.h"
#include "engine/core/game.h"

#include <algorithm>
#include <bit>

namespace engine {
namespace {

bool isUnsetPoint(const Vec3& v) {
    return std::bit_cast<std::uint32_t>(v.x) == 0 && std::bit_cast<std::uint32_t>(v.y) == 0 &&
           std::bit_cast<std::uint32_t>(v.z) == 0 && std::bit_cast<std::uint32_t>(v.w) == 0x3F800000u;
}

// Kinds the scape leaves to themselves: the sound lists play on their own timers.
bool placedByScape(const SoundEmitter& e) {
    return e.kind() != SoundEmitter::KindSoundList && e.kind() != SoundEmitter::KindReserved;
}

float distanceBetween(const Vec3& a, const Vec3& b) {
    Vec3 d;
    sub3(d, a, b);
    return length3(d);
}

} // namespace

AuralScape* currentAuralScape() {
    SoundInterface* system = SoundInterface::instance();
    return system ? system->auralScape() : nullptr;
}

AuralScape::AuralScape() : GameObject(true) {
    zones_.reserve(MaxListenerZones);
    emitters_.reserve(8);
    inRange_.reserve(8);
    playing_.reserve(8);
    emitterRoot_ = newEmitterRoot();
}

AuralScape::~AuralScape() {
    destroyListenerZones();
    // The emitters forget themselves as they go, while the lists are still here.
    dropEmitterRoot();
    emitters_.clear();
}

GameObject* AuralScape::newEmitterRoot() {
    auto* root = new GameObject(true);
    addChild(root, EventTick);
    // The scape's own hold: the tree's release of its children leaves the root (and every
    // emitter) alive until the scape lets it go, with the registry still there.
    root->addRef();
    return root;
}

void AuralScape::dropEmitterRoot() {
    GameObject* root = emitterRoot_;
    if (!root) return;
    emitterRoot_ = nullptr;
    if (root->parent() == this) {
        root->detach();
        root->release(); // the tree's reference
    }
    root->release();
}

AuralScape* AuralScape::init(int voiceAllowance) {
    GameObject::initialize();
    voiceAllowance_ = voiceAllowance;
    SoundInterface* system = SoundInterface::instance();
    hardwareVoices_ = system ? system->getFreeHardware3DVoices() : 0;
    return this;
}

ListenerZone* AuralScape::addListenerZone(float dopplerFactor, float rolloffFactor) {
    if (static_cast<int>(zones_.size()) >= MaxListenerZones) return nullptr;
    SoundInterface* system = SoundInterface::instance();
    if (!system) return nullptr;
    auto zone = std::make_unique<ListenerZone>();
    zone->listener = system->createListener();
    if (!zone->listener) return nullptr;
    if (!system->setListenerDopplerFactor(dopplerFactor) ||
        !system->setListenerRolloffFactor(rolloffFactor) ||
        !system->setListenerDistanceFactor(DistanceFactor))
        return nullptr;
    zone->zoneNumber = nextZoneNumber_++;
    zone->scape = this;
    zones_.push_back(std::move(zone));
    zonesReady_ = false;
    return zones_.back().get();
}

void AuralScape::destroyListenerZones() {
    for (SoundEmitter* e : emitters_)
        e->setNearest(nullptr, FltMax);
    zones_.clear();
    zonesReady_ = false;
}

ListenerZone* AuralScape::listenerZone(int index) const {
    return index >= 0 && index < static_cast<int>(zones_.size())
               ? zones_[static_cast<std::size_t>(index)].get()
               : nullptr;
}

int AuralScape::updateListenerZone(int index, float seconds, bool teleported) {
    ListenerZone* zone = listenerZone(index);
    return zone ? zone->update(seconds, teleported) : 0;
}

void AuralScape::recomputeZonesReady() {
    zonesReady_ = !zones_.empty() &&
                  std::all_of(zones_.begin(), zones_.end(), [](const auto& z) { return z->updated != 0; });
}

ListenerZone* AuralScape::findNearestListener(const Vec3& position, float* outDistance) const {
    ListenerZone* nearest = nullptr;
    float best = FltMax;
    for (const auto& zone : zones_) {
        if (!zone->active || !zone->listener) continue;
        const float d = distanceBetween(position, zone->listener->position);
        if (!nearest || d < best) {
            nearest = zone.get();
            best = d;
        }
    }
    if (outDistance) *outDistance = nearest ? best : FltMax;
    return nearest;
}

void AuralScape::transformToListener(Vec3& position, Vec3& velocity, const ListenerZone* zone) const {
    if (zones_.empty() || !zone || zone == zones_.front().get() || !zone->listener ||
        !zones_.front()->listener)
        return;
    Vec3 f = zone->listener->front;
    f.y = 0.0f;
    normalize3(f, f);
    const Vec3& g = zones_.front()->listener->front;
    for (Vec3* v : {&position, &velocity}) {
        const float a = f.x * v->x + f.z * v->z;
        const float b = f.z * v->x - f.x * v->z;
        v->x = g.z * b + g.x * a;
        v->z = g.z * a - g.x * b;
    }
}

int AuralScape::positionSound(Sound* sound, const Vec3& position, const Vec3& velocity, float,
                              float maxDistance, std::int32_t) {
    if (zones_.empty() || !sound) return 0;
    float d = FltMax;
    ListenerZone* zone = findNearestListener(position, &d);
    if (!zone || !(d < maxDistance)) return 0;
    Vec3 relativePosition, relativeVelocity;
    sub3(relativePosition, position, zone->listener->position);
    sub3(relativeVelocity, velocity, zone->listener->velocity);
    transformToListener(relativePosition, relativeVelocity, zone);
    sound->setPosition(relativePosition);
    sound->setVelocity(relativeVelocity);
    return 1;
}

void AuralScape::updateListener(SoundEmitter& emitter) {
    float d = FltMax;
    ListenerZone* zone = findNearestListener(emitter.position(), &d);
    emitter.setNearest(zone, d);
    emitter.setStateBits(SoundEmitter::StateInRange, false);
    if ((emitter.flags() & SoundEmitter::FlagTriggerDistance) && d > emitter.triggerDistance()) {
        if (emitter.flags() & SoundEmitter::FlagResetWhenInaudible)
            emitter.setStateBits(SoundEmitter::StatePlayed, false);
        emitter.setStateBits(SoundEmitter::StateChanceRolled, false);
    }
    if (!zone || d >= RangeFactor * emitter.params3D().maxDistance) return;
    emitter.setStateBits(SoundEmitter::StateInRange, true);
    if (emitter.sounds().empty() && emitter.retired().empty()) return;
    Vec3 relativePosition;
    if (d > emitter.nearRadius())
        sub3(relativePosition, emitter.position(), zone->listener->position);
    else
        relativePosition = zone->listener->front;
    Vec3 relativeVelocity;
    sub3(relativeVelocity, emitter.velocity(), zone->listener->velocity);
    transformToListener(relativePosition, relativeVelocity, zone);
    for (Sound* s : emitter.sounds()) {
        if (!s) continue;
        s->setPosition(relativePosition);
        s->setVelocity(relativeVelocity);
    }
    emitter.dropStoppedRetired();
    for (Sound* s : emitter.retired()) {
        s->setPosition(relativePosition);
        s->setVelocity(relativeVelocity);
    }
}

void AuralScape::update() {
    for (SoundEmitter* e : emitters_)
        if (e->isEnabled() && !e->isReleased() && placedByScape(*e)) updateListener(*e);

    if (!zones_.empty()) {
        if (SoundInterface* system = SoundInterface::instance()) {
            Vec3 front, top;
            if (zones_.front()->getOrientation(&front, &top) && !isUnsetPoint(front) && !isUnsetPoint(top))
                system->setListenerOrientation(front, top);
            system->commitListener();
        }
    }

    inRange_.clear();
    playing_.clear();
    // Starting or stopping an emitter may make or drop others: walk a copy, and once the
    // registry has lost one, visit only those still in it.
    walk_.assign(emitters_.begin(), emitters_.end());
    const std::uint32_t generation = forgotten_;
    for (SoundEmitter* e : walk_) {
        if (forgotten_ != generation && std::find(emitters_.begin(), emitters_.end(), e) == emitters_.end())
            continue;
        if (e->isReleased() || !placedByScape(*e)) continue;
        if (e->isEnabled() && e->inRange()) {
            inRange_.push_back(e);
            if (e->getStatus() != SoundStopped || e->play()) playing_.push_back(e);
        } else if (e->isEnabled()) {
            if (e->getStatus() != SoundStopped && !(e->flags() & SoundEmitter::FlagKeepPlayingOutOfRange))
                e->stop();
        } else if (e->getStatus() != SoundStopped) {
            e->stop();
        }
    }
}

int AuralScape::tick(float seconds) {
    if (Game* game = Game::instance(); game && game->applicationInactive()) return 1;
    if (updatesEnabled_ && zonesReady_) update();
    return GameObject::tick(seconds);
}

void AuralScape::adopt(SoundEmitter* emitter, bool registered) {
    if (registered) emitters_.push_back(emitter);
    emitterRoot_->addChild(emitter, EventTick);
}

int AuralScape::addEmitter(SoundEmitter* emitter, bool ticked) {
    if (!emitter || !emitterRoot_) return 0;
    if (emitter->parent()) emitter->detach();
    emitterRoot_->addChild(emitter, ticked ? EventTick : 0u);
    if (std::find(emitters_.begin(), emitters_.end(), emitter) == emitters_.end())
        emitters_.push_back(emitter);
    return 1;
}

void AuralScape::forgetEmitter(SoundEmitter* emitter) {
    ++forgotten_;
    const auto drop = [emitter](std::vector<SoundEmitter*>& list) {
        const auto it = std::find(list.begin(), list.end(), emitter);
        if (it == list.end()) return;
        *it = list.back();
        list.pop_back();
    };
    drop(emitters_);
    drop(inRange_);
    drop(playing_);
}

void AuralScape::destroyEmitter(SoundEmitter* emitter) {
    if (!emitter) return;
    forgetEmitter(emitter);
    emitter->release();
}

void AuralScape::detachEmitter(GameObject* object) {
    if (!object) return;
    object->detach();
    if (auto* emitter = dynamic_cast<SoundEmitter*>(object)) forgetEmitter(emitter);
}

int AuralScape::releaseEmitters() {
    if (!emitterRoot_) return 0;
    dropEmitterRoot();
    emitters_.clear();
    inRange_.clear();
    playing_.clear();
    emitterRoot_ = newEmitterRoot();
    return 1;
}

SoundEmitter* AuralScape::createEmitter(SoundGroup* group, const char* soundName,
                                        const Sound3DParams* params3D, const Vec3* positionSource,
                                        const Vec3* velocitySource, bool active, std::int16_t id,
                                        std::uint32_t flags, float triggerDistance, float chance, int marker,
                                        bool nonPositional) {
    auto* emitter = new SoundEmitter(group, id, active);
    if (!emitter->configure(params3D, positionSource, velocitySource, flags, triggerDistance, chance, 0.0f,
                            marker, nonPositional)) {
        emitter->release();
        return nullptr;
    }
    if (soundName && *soundName) emitter->addSound(soundName, false, false);
    adopt(emitter, true);
    return emitter;
}

VelmiranSoundEmitter*
AuralScape::createVelmiranEmitter(const char* nodeName, VelmiranObject* rootObject, SoundGroup* group,
                                  const char* soundName, const Sound3DParams* params3D,
                                  const Vec3* positionSource, const Vec3* velocitySource, bool active,
                                  std::int16_t id, std::uint32_t flags, float triggerDistance, float chance,
                                  float retriggerInterval, int marker, bool nonPositional) {
    auto* emitter = new VelmiranSoundEmitter(group, id, active);
    if (!emitter->configure(nodeName, rootObject, params3D, positionSource, velocitySource, flags,
                            triggerDistance, chance, retriggerInterval, marker, nonPositional)) {
        emitter->release();
        return nullptr;
    }
    if (soundName && *soundName)
        emitter->addSound(soundName, (flags & SoundEmitter::FlagLooping) != 0, false);
    adopt(emitter, true);
    return emitter;
}

KeyFramedAnimSoundEmitter* AuralScape::createKeyFramedEmitter(
    const char* configFile, KeyFrameAnimationState* animation, const char* nodeName,
    VelmiranObject* rootObject, SoundGroup* group, const char* soundName, const Sound3DParams* params3D,
    const Vec3* positionSource, const Vec3* velocitySource, bool active, std::int16_t id, std::uint32_t flags,
    float triggerDistance, float chance, int marker, bool nonPositional) {
    auto* emitter = new KeyFramedAnimSoundEmitter(group, id, active);
    if (!emitter->configure(configFile, animation, nodeName, rootObject, params3D, positionSource,
                            velocitySource, flags, triggerDistance, chance, marker, nonPositional)) {
        emitter->release();
        return nullptr;
    }
    if (soundName && *soundName) emitter->addSound(soundName, false, false);
    adopt(emitter, true);
    return emitter;
}

MaterialSoundEmitter*
AuralScape::createMaterialSoundEmitter(int sourceCount, CollisionMaterialTable* materialTable, int materialA,
                                       int materialB, SoundGroup* group, const Vec3* positionSource,
                                       const Vec3* velocitySource, bool registerWithTable) {
    auto* emitter = new MaterialSoundEmitter(group, 0, true);
    Sound3DParams params;
    if (!emitter->configure(sourceCount, materialTable, materialA, materialB, &params, positionSource,
                            velocitySource, SoundEmitter::FlagFollowSources, 20.0f, 100.0f, 0, false,
                            registerWithTable)) {
        emitter->release();
        return nullptr;
    }
    adopt(emitter, false);
    return emitter;
}

} // namespace engine
