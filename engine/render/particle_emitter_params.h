// The parameter record of an emitter parameter file, shared by every emitter that names the
// same file, and the file's keys: every key of every emitter kind with its type and default,
// from which our writer writes files and the reader checks them before it reads.
#pragma once

#include "engine/core/base_object.h"
#include "engine/core/math/vec3.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class ParamFile;
class ParticleManager;

enum ParticleEmitterOption : std::uint8_t {
    OptionAllocatedHere = 0x01,
    OptionMirrorX = 0x02,
    OptionMirrorY = 0x04,
    OptionEmitterVelocity = 0x08,
    OptionWind = 0x10,
    OptionMatchTerrain = 0x20,
    OptionGpuParticles = 0x40,
    OptionViewCull = 0x80,
};

enum ParticleEmitMode : std::int32_t {
    EmitContinuous = 0,
    EmitOneShot = 1,
    EmitRandomOnOff = 2,
    EmitTimedOnOff = 3,
};

enum ParticleCollisionMode : std::int32_t {
    CollisionNone = 0,
    CollisionSimple = 1,
    CollisionAdvanced = 2,
};

// The record the emitters of one file share; the last emitter to let go frees it.
class ParticleEmitterParams : public BaseObject {
public:
    static constexpr int MaxName = 31;
    static constexpr float NoGroundLevel = 3.4028235e38f;

    ParticleManager* manager = nullptr;
    char name[MaxName + 1] = {};
    float minParticlesPerFrame = 0.0f;
    std::uint32_t flags = 0;
    float gravityMultiplier = 0.0f;
    float drag = 0.0f;
    float restitution = 0.0f;
    std::int32_t firstFrame = 0;
    std::int32_t lastFrame = 0;
    std::int32_t group = 0;
    std::int32_t framesPerSet = 0;
    float framesPerSetInverse = 0.0f;
    std::uint8_t options = 0;
    float farCullDistance = 0.0f;
    float directionalCullDistance = 0.0f;
    std::int32_t emitMode = EmitContinuous;
    float delayTime = 0.0f;
    // Mode 2: the on range is timeOn to timeOnMax, the off range timeOff to timeOffMax.
    // Mode 1 keeps OneShotTime in timeOnMax; mode 3 its on and off times in the maxima.
    float timeOn = 0.0f;
    float timeOnMax = 0.0f;
    float timeOff = 0.0f;
    float timeOffMax = 0.0f;
    float minAlpha = 0.0f;
    float maxAlpha = 0.0f;
    Vec3 particleColor{};
    Vec3 maxVelocityRange{};
    // Radians once read when the emitter rotates; degrees a second.
    float rotateStart = 0.0f;
    float rotateSpeed = 0.0f;
    float fadeInTillPercentAge = 0.0f;
    float fadeInInverse = 0.0f;
    float fadeOutFromPercentAge = 0.0f;
    float fadeOutInverse = 0.0f;
    // The width of one frame set as a fraction of the group (animated groups only).
    float setStep = 0.0f;
    float minimumInitialSize = 0.0f;
    float maximumInitialSize = 0.0f;
    float sizeRange = 0.0f;
    Vec3 minimumEmitPointExtent{};
    Vec3 maximumEmitPointExtent{};
    Vec3 extentRange{};
    // Milliseconds.
    float minimumLife = 0.0f;
    float maximumLife = 0.0f;
    float lifeRange = 0.0f;
    float initialPercentAge = 0.0f;
    // Particles a second.
    float minimumEmitRate = 0.0f;
    float maximumEmitRate = 0.0f;
    float minimumGrowthRate = 0.0f;
    float maximumGrowthRate = 0.0f;
    float growthRange = 0.0f;
    Vec3 minimumVelocityNoise{};
    Vec3 maximumVelocityNoise{};
    Vec3 noiseRange{};
    float collisionLODDistance = 0.0f;
    // Bit 0: UseSizeForCollision.
    std::uint8_t collisionOptions = 0;
    std::int32_t collisionMode = CollisionNone;
};

enum class ParticleEmitterKind { Generic, Firework, Fog, Ring };

// One key of the file.
struct EmitterParameterKey {
    enum Type { Text, Float, Integer, Switch, Vector };
    const char* section;
    const char* key;
    Type type;
    const char* defaultText;
    // Every kind reads it, or only the one kind.
    bool common;
    ParticleEmitterKind kind;
};

// The keys a kind reads, in the order it reads them.
std::vector<EmitterParameterKey> emitterParameterKeys(ParticleEmitterKind kind);

// Checks the keys a kind reads before it reads them: every number finite, and the counts
// (MaxSearchObjects with collision, FramesPerSet, the fog's ParticlesInVolume) within
// their limits. False with the reason in error when the file is refused.
bool checkEmitterParameters(ParamFile& file, ParticleEmitterKind kind, std::string& error);

inline constexpr int MaxEmitterSearchObjects = 4096;
inline constexpr int MaxFramesPerSet = 4096;
inline constexpr float MaxFogParticles = 65536.0f;
// A firework's stream: at most this many segments, of at most this many particles each.
inline constexpr float MaxFireworkStreamLength = 4096.0f;
inline constexpr float MaxFireworkThickness = 4096.0f;

// Every key the kind reads, with its default unless values gives it (by key, in any case).
// Empty, with the reason in error, for a key the kind does not read, a text no parameter
// file can hold, or a file the reader would refuse.
std::string writeEmitterParameterFile(ParticleEmitterKind kind,
                                      const std::vector<std::pair<std::string, std::string>>& values = {},
                                      std::string* error = nullptr);

} // namespace engine
