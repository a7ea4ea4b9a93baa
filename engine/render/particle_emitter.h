// A world object that makes particles in the particle manager's pool as its emitter
// parameter file says: the base runs the parameters and their sharing, the emit-mode
// timers, the following of a scene-graph node, the view culling and the collision support;
// the kinds (generic, firework, fog, ring) decide where and how particles are born.
#pragma once

#include "engine/core/math/matrix4.h"
#include "engine/core/math/quaternion.h"
#include "engine/render/particle_emitter_params.h"
#include "engine/world/searchable_object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class ParamFile;
class ParticleAtlas;
class ParticleCollision;
class ParticleEnvironment;
class ParticleManager;
class ParticleSimulation;
class VelmiranObject;
struct Particle;

// The 600 random values in [0, 1) that the emitters share, filled from the particles' own
// generator (pictureRandom) by the first emitter's init.
inline constexpr int ParticleRandomTableSize = 600;
const float* particleRandomTable();
// Fills the table again from the particles' generator (after seedPictureRandom, for a known walk).
void fillParticleRandomTable();
// One value of the particles' generator in [0, 1).
float particleRandom();

class ParticleEmitter : public SearchableGameObject {
public:
    // state bits.
    enum : std::uint8_t {
        StateResetPending = 0x01,
        StateOn = 0x02,
        StateEmitted = 0x04,
        StateOrientByMatrix = 0x08,
        StateOffsetTurns = 0x10,
        StateCarriedFirst = 0x20,
        StateOrientByQuaternion = 0x40,
        StateOneShotDone = 0x80,
    };
    enum SearchMode : std::int32_t { SearchNone = 1, SearchRegistered = 2 };

    explicit ParticleEmitter(bool active = true);
    // Lets go of the record, leaves the file items and the manager (whose particles of this
    // emitter are detached) and the search.
    ~ParticleEmitter() override;

    // Attaches, reads or shares the parameters "Part\<paramName>" and, with a zone and
    // search mode 2, enters the zone's render search. Null (after releasing itself) for a
    // null name; an emitter whose file is missing or refused stays idle without a record.
    virtual ParticleEmitter* init(ParticleManager* manager, const char* paramName, VelmiranObject* attachTo,
                                  const Vec3* offset, int orientByMatrix, int zone, int searchMode,
                                  int offsetTurns, const Matrix4* frame, int forceReload);
    virtual void setManager(ParticleManager* manager);
    // The offset and its turning are taken only with a node; the orientation switch always.
    virtual void attach(VelmiranObject* node, const Vec3* offset, int orientByMatrix, int offsetTurns,
                        const Matrix4* frame);
    // The view test of the current camera; returns the culled bit.
    virtual int updateCull(const Vec3* position);
    virtual void start();
    virtual void stop();
    virtual void resetTimers();
    virtual void copyFrom(ParticleEmitter* source, int withPlacement);
    // The keys of the file into the record and the emitter; 0 without a file.
    virtual int readParameters(ParamFile* file);
    // 0 when the file cannot be opened or is refused.
    virtual int loadParameters(const char* name, ParticleManager* manager, int forceReload);
    virtual int reload();
    virtual void computeLighting(const Vec3* position, Vec3* colour);

    // init without a search entry: zone -1, search mode 1, the offset turning, no reload.
    ParticleEmitter* initFree(ParticleManager* manager, const char* paramName, VelmiranObject* attachTo,
                              const Vec3* offset, int orientByMatrix, const Matrix4* frame);
    // previousPosition takes the old position.
    void setPosition(const Vec3* position);
    void setParticleGroup(int group);
    int findParticleGroup(const char* name) const;
    void createCollision(int maxSearchObjects, float searchRadius);

    // The base step of every kind: following, reset, delay, culling and the emit mode.
    // True when this step emits.
    bool baseStep(float seconds);
    // Runs the base step alone; the kinds run their own.
    int tick(float seconds) override;
    // The view test when the parameters ask for it.
    int prepareGeometry() override;

    // The manager goes before the emitter.
    virtual void managerGone(ParticleManager* manager);
    // The kind whose keys the parameter file is checked for.
    virtual ParticleEmitterKind kind() const { return ParticleEmitterKind::Generic; }

    ParticleEmitterParams* params() const { return params_; }
    ParticleManager* manager() const;
    ParticleEnvironment* environment() const;
    // The particle table of the groups: the GPU simulation's with GPU particles, else the
    // manager's; null without a manager.
    const ParticleAtlas* groupAtlas() const;
    // The node the emitter follows, or null.
    VelmiranObject* attachedNode() const { return attachedNode_; }
    const Matrix4* frameMatrix() const { return frame_; }
    ParticleCollision* collision() const { return collision_.get(); }

    Vec3 position{0, 0, 0, 1};
    Vec3 previousPosition{0, 0, 0, 1};
    Vec3 offset{0, 0, 0, 1};
    Vec3 velocity{0, 0, 0, 1};
    // Added to the particles' velocity; zero unless an owner sets it.
    Vec3 carriedVelocity{0, 0, 0, 0};
    Quaternion orientation{0, 0, 0, 1};
    std::int16_t nextFrame = 0;
    std::uint32_t tint = 0xFFFFFF;
    // Seconds counted while the emitter does not emit.
    float sinceActive = 0.0f;
    std::uint8_t state = StateResetPending | StateOrientByMatrix | StateOffsetTurns | StateCarriedFirst |
                         StateOrientByQuaternion;
    std::uint8_t culled = 0;
    std::uint32_t cullFrame = 20032003;
    float delay = 0.0f;
    float modeTimer = 0.0f;
    float groundLevel = ParticleEmitterParams::NoGroundLevel;
    float cullFade = 1.0f;
    std::int32_t collisionState = CollisionNone;

protected:
    // The particles of a step that emits; the base makes none.
    virtual void emit(float seconds) { (void)seconds; }
    // The step of the kinds that burst after a pause (firework, ring): after more than a
    // quarter of a second idle a step only re-bases; an attached node not drawn this frame
    // makes nothing.
    int burstTick(float seconds);
    // Whether the node the emitter follows was drawn this frame (true without a node).
    bool attachedNodeDrawn() const;
    // Turns v into the emitter's frame: the frame matrix or the orientation quaternion.
    void orient(Vec3& v) const;
    // The base velocity of the particles added to emitterVelocity.
    void addBaseVelocity(Vec3& emitterVelocity) const;
    // The birth frame for a random value: a random frame set of an animated group, else
    // the next frame of the group.
    std::int16_t birthFrame(float r) const;
    // Fills what every kind copies into a new particle from the record.
    void stampParticle(Particle& p) const;
    // The flags with the mirror bits of the two random values.
    std::uint32_t mirroredFlags(float rx, float ry) const;
    // The next frame of a non-animated group from a random value.
    void advanceNextFrame(float r);
    // The terrain height under position (position's own height without a terrain).
    float terrainHeight(const Vec3& position) const;
    // The refreshed frame matrix when orienting by it.
    void refreshFrame();
    // The random time of mode 2 between the bounds.
    static float randomBetween(float low, float high);
    // The collision prediction of a new particle.
    void predictContact(Particle& p) const;
    // The collision planes near the emitter, with the level of detail of the nearest camera.
    void gatherCollision();

    ParticleEmitterParams* params_ = nullptr;

private:
    void registerWithManager(ParticleManager* manager);
    void refuse(const std::string& path, const char* reason) const;

    VelmiranObject* attachedNode_ = nullptr;
    const Matrix4* frame_ = nullptr;
    std::unique_ptr<ParticleCollision> collision_;
    std::int32_t collisionMaxObjects_ = 0;
    float collisionRadius_ = 0.0f;
    ParticleManager* registeredManager_ = nullptr;
};

// Particle lives below a millisecond would give an infinite inverse life.
inline constexpr float MinimumParticleLife = 1.0f;
inline float particleLife(float life) {
    return life > MinimumParticleLife ? life : MinimumParticleLife;
}
// A count from a float: 0 for none (or NaN), at most limit.
int particleCount(float value, int limit);
// The scene's ambient light (that of zone 0) plus the share of its directional light; false
// when the scene has no ambient light.
bool sceneLight(float directionalShare, Vec3& colour);

} // namespace engine
