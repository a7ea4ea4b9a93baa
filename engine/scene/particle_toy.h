// Particle toys: one emitter of the kind its particle type names, placed by the toy file
// free at the toy's position or following a static model, a scene object or another toy's
// object; and the trigger action "Particles" that switches a named particle toy on or off.
#pragma once

#include "engine/scene/matrix_toy.h"
#include "engine/scene/trigger_action.h"

#include <cstdint>

namespace engine {

class ParamFile;
class ParticleEmitter;
class ToyManager;

// The particle types of the key "ParticleType"; the type only chooses the emitter kind.
enum ParticleType : std::int32_t {
    ParticleTypeSmoke = 0,
    ParticleTypeDust = 1,
    ParticleTypeSparks = 2,
    ParticleTypeSteam = 3,
    ParticleTypeDirtSpray = 4,
    ParticleTypeDirtChunks = 5,
    ParticleTypeWaterSpray = 6,
    ParticleTypeWaterRoost = 7,
    ParticleTypeFire = 8,
    ParticleTypeExplosion = 9,
    ParticleTypeBlood = 10,
    ParticleTypeFireworks = 11,
    ParticleTypeFog = 12,
    ParticleTypeSnow = 13,
    ParticleTypeRing = 14,
};

// Compared without case; an unknown name gives smoke.
int particleTypeFromName(const char* name);

// The toy kind bit of "ParticleEmitterToy".
std::uint32_t particleEmitterToyBit();

class ParticleEmitterToy : public MatrixToy {
public:
    explicit ParticleEmitterToy(bool active = true);

    // The placement keys of a matrix toy (whose own attachment it drops), the particle keys
    // and the emitter, still off.
    ToyObject* load(ParamFile* file) override;
    // Resolves an attachment to another toy once every toy is loaded.
    void start() override;
    // Re-attaches the emitter, re-arms its timers, then switches it as StartEnabled says.
    void reset() override;
    void setEnabled(std::int32_t on) override;
    // Moves the toy and the emitter; a moving generic emitter strings its particles along.
    void setPosition(const Vec3* point) override;

    std::int32_t particleType = ParticleTypeSmoke;
    // "OffsetFromObject", or the toy's own position for a toy without an attachment key.
    Vec3 offset{0, 0, 0, 1};
    // A child of the toy; null for the types without an emitter.
    ParticleEmitter* emitter = nullptr;
    VelmiranObject* node = nullptr;
    std::int32_t rotateWithObject = 1;
    std::int32_t orientWithToy = 0;
    char objectName[MaxAttachName + 1] = {};
    char toyName[MaxAttachName + 1] = {};
    char subObjectName[MaxAttachName + 1] = {};

private:
    void attachToSceneRef();
    void attachToObject();
    void attachToToy();
};

class ParticlesTriggerAction : public TriggerAction {
public:
    static constexpr int MaxEmitterName = 259;

    // "EmitterName" ("none"), "TurnOn" (1), then the shared keys.
    int readParameters(ParamFile* file) override;
    // The particle toy of that name (without case).
    void resolveReferences(TriggerObject* trigger) override;
    // Switches the toy on or off; nothing without one.
    void execute(CollisionObject* object, TriggerObject* trigger, std::int32_t entering) override;

    char emitterName[MaxEmitterName + 1] = {};
    // Forgotten when the toy goes before the trigger.
    ToyLink target;
    std::int32_t turnOn = 0;
};

// "ParticleEmitters" / "NumberOfParticleEmitters": one particle toy per "ParticleEmitter%d"
// section, counted from 1, each added under the current toy manager.
void loadParticleEmitterToys(ParamFile* file);

// "Particles".
void registerParticlesTriggerAction(ToyManager& manager);

} // namespace engine
