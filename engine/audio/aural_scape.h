// The sound scape: who hears what. Up to two listener zones (one per player of a split
// screen), the registry of sound emitters and the per-frame update that places every
// emitter's sounds around its nearest zone, starts the emitters that come into range and
// stops those that leave. The device has one listener: it stays at the origin facing as
// zone 0 faces, and every sound is placed relative to its nearest zone turned into zone 0's
// frame. The sound interface owns the scape; the shell links it under the root.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class AmbientEmitter;
class CollisionMaterialTable;
class KeyFrameAnimationState;
class KeyFramedAnimSoundEmitter;
class MaterialSoundEmitter;
class Sound;
class SoundEmitter;
class SoundGroup;
class VelmiranObject;
class VelmiranSoundEmitter;
struct ListenerZone;
struct Sound3DParams;

class AuralScape : public GameObject {
public:
    static constexpr int MaxListenerZones = 2;
    // An emitter this many times its maximum distance away is out of range.
    static constexpr float RangeFactor = 1.2f;
    // The distance factor every zone gives the device's listener: metres per foot.
    static constexpr float DistanceFactor = 0.3048f;

    AuralScape();
    // Destroys the zones; the emitters go with the emitter root.
    ~AuralScape() override;

    // Records the voice allowance and the device's free hardware 3D voices.
    AuralScape* init(int voiceAllowance);

    // A zone with a new listener and the next zone number, whose factors go to the device's
    // listener; null when two zones exist or the device refuses. The scape is not ready
    // again until every zone has been positioned.
    virtual ListenerZone* addListenerZone(float dopplerFactor, float rolloffFactor);
    virtual void destroyListenerZones();
    virtual int listenerZoneCount() const { return static_cast<int>(zones_.size()); }
    virtual ListenerZone* listenerZone(int index) const;
    // The zone follows its sources; `teleported` takes no velocity from the move. 0 without
    // such a zone.
    virtual int updateListenerZone(int index, float seconds, bool teleported);

    // The active zone nearest to the point (the first of equals); outDistance gets its
    // distance, FltMax when there is none.
    ListenerZone* findNearestListener(const Vec3& position, float* outDistance) const;
    // Places the sound at the point and velocity relative to its nearest zone, in zone 0's
    // frame; 0 without zones or sound, or when the nearest zone is maxDistance or farther.
    int positionSound(Sound* sound, const Vec3& position, const Vec3& velocity, float minDistance,
                      float maxDistance, std::int32_t reserved = 0);
    // A position and velocity relative to a zone, turned into zone 0's frame.
    void transformToListener(Vec3& position, Vec3& velocity, const ListenerZone* zone) const;

    // The emitter joins the registry as a child of the emitter root, ticked or not; 0 for a
    // null emitter.
    int addEmitter(SoundEmitter* emitter, bool ticked);
    // Leaves the registry and is released.
    void destroyEmitter(SoundEmitter* emitter);
    // Leaves its parent and the registry, and is not released.
    void detachEmitter(GameObject* object);
    // Out of the registry only (an emitter that goes tells the scape).
    void forgetEmitter(SoundEmitter* emitter);
    // Releases the emitter root with every emitter under it and starts a new root; 0 when
    // there was no root.
    int releaseEmitters();
    void enableUpdates() { updatesEnabled_ = true; }
    void disableUpdates() { updatesEnabled_ = false; }
    bool updatesEnabled() const { return updatesEnabled_; }

    // Factories: the emitter configured, null (and deleted) when that fails; then its sound
    // when a name is given, the registry and a ticked place under the emitter root.
    SoundEmitter* createEmitter(SoundGroup* group, const char* soundName, const Sound3DParams* params3D,
                                const Vec3* positionSource, const Vec3* velocitySource, bool active,
                                std::int16_t id, std::uint32_t flags, float triggerDistance, float chance,
                                int marker, bool nonPositional);
    // Its sound loops with flag 0x4.
    VelmiranSoundEmitter* createVelmiranEmitter(const char* nodeName, VelmiranObject* rootObject,
                                                SoundGroup* group, const char* soundName,
                                                const Sound3DParams* params3D, const Vec3* positionSource,
                                                const Vec3* velocitySource, bool active, std::int16_t id,
                                                std::uint32_t flags, float triggerDistance, float chance,
                                                float retriggerInterval, int marker, bool nonPositional);
    KeyFramedAnimSoundEmitter*
    createKeyFramedEmitter(const char* configFile, KeyFrameAnimationState* animation, const char* nodeName,
                           VelmiranObject* rootObject, SoundGroup* group, const char* soundName,
                           const Sound3DParams* params3D, const Vec3* positionSource,
                           const Vec3* velocitySource, bool active, std::int16_t id, std::uint32_t flags,
                           float triggerDistance, float chance, int marker, bool nonPositional);
    // Flags 0x100, trigger distance 20 and chance 100; ticked under the root but not in the
    // registry (its contacts place their own sounds).
    MaterialSoundEmitter* createMaterialSoundEmitter(int sourceCount, CollisionMaterialTable* materialTable,
                                                     int materialA, int materialB, SoundGroup* group,
                                                     const Vec3* positionSource, const Vec3* velocitySource,
                                                     bool registerWithTable);

    // Skipped while the application is inactive (nothing below the scape ticks then);
    // otherwise the update, when enabled, then the children.
    int tick(float seconds) override;
    // The per-frame update: places every registered emitter and starts or stops it by range.
    void update();
    // Finds the emitter's nearest zone and places its sounds (the update's first step).
    void updateListener(SoundEmitter& emitter);

    // Every zone positioned at least once, and at least one zone.
    bool zonesReady() const { return zonesReady_; }
    void recomputeZonesReady();

    GameObject* emitterRoot() const { return emitterRoot_; }
    const std::vector<SoundEmitter*>& emitters() const { return emitters_; }
    const std::vector<SoundEmitter*>& inRange() const { return inRange_; }
    const std::vector<SoundEmitter*>& playing() const { return playing_; }
    int voiceAllowance() const { return voiceAllowance_; }
    int hardwareVoices() const { return hardwareVoices_; }

    // Set at construction; cleared once the sound system has set the scape up.
    bool startingUp() const { return startingUp_; }
    void clearStartingUp() { startingUp_ = false; }

private:
    // The registry and a ticked place under the root for a configured emitter.
    void adopt(SoundEmitter* emitter, bool registered);
    GameObject* newEmitterRoot();
    void dropEmitterRoot();

    std::vector<std::unique_ptr<ListenerZone>> zones_;
    int nextZoneNumber_ = 0;
    bool zonesReady_ = false;
    bool updatesEnabled_ = true;
    GameObject* emitterRoot_ = nullptr;
    std::vector<SoundEmitter*> emitters_;
    std::vector<SoundEmitter*> inRange_;
    std::vector<SoundEmitter*> playing_;
    std::vector<SoundEmitter*> walk_;
    std::uint32_t forgotten_ = 0;
    int voiceAllowance_ = 0;
    int hardwareVoices_ = 0;
    bool startingUp_ = true;
};

// The scape of the one sound interface, or null.
AuralScape* currentAuralScape();

} // namespace engine
