// The owner of a level's CPU particles: one fixed pool of particle records that emitters
// fill, the texture atlas of the level's particle group file, and the ageing, motion and
// terrain contact of every live particle each step. The PC layer's manager sorts and draws
// the particles and may own a GPU simulation; the hooks below are its seams.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"
#include "engine/render/particle_atlas.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class ParticleEmitter;
class ParticleEnvironment;
class ParticleSimulation;
class TerrainSurface;

// Particle flags: a copy of the emitter's at birth, changed later by the particle's update.
enum ParticleFlag : std::uint32_t {
    ParticleAdditive = 0x1,
    ParticleFades = 0x2,
    ParticleMoves = 0x4,
    ParticleGrows = 0x8,
    ParticleTerrain = 0x200,
    ParticleAnimated = 0x400,
    ParticleUnlit = 0x800,
    ParticleFadeNonLinear = 0x1000,
    ParticleGlows = 0x2000,
    ParticleMirrorX = 0x4000,
    ParticleMirrorY = 0x8000,
    ParticlePersistent = 0x10000,
    ParticleGravity = 0x20000,
    ParticleFadesIn = 0x40000,
    ParticleDrag = 0x80000,
    ParticleCollides = 0x100000,
    ParticleRotates = 0x200000,
};

inline constexpr float GravityFeet = 32.2f;

struct Particle {
    Vec3 position{0, 0, 0, 1};
    // Feet per second.
    Vec3 velocity{0, 0, 0, 0};
    std::int16_t frame = 0;
    // The next particle of the same depth bucket (the drawing's sort).
    Particle* bucketNext = nullptr;
    // Milliseconds. A persistent (fog) particle keeps its oscillation period in life, its
    // phase in initialSize and its direction (1 or 0) in growthRate.
    float age = 0.0f;
    float life = 0.0f;
    float inverseLife = 0.0f;
    float size = 0.0f;
    float initialSize = 0.0f;
    // Size units a second.
    float growthRate = 0.0f;
    std::uint32_t flags = 0;
    // Radians, radians a second.
    float rotation = 0.0f;
    float rotationSpeed = 0.0f;
    // Not owned; null once the emitter has gone (or a restart dropped the particle).
    ParticleEmitter* emitter = nullptr;
    std::uint32_t colour = 0;
    // The emitter's motion values at birth, so that the particle moves on unchanged when
    // its emitter goes first.
    float drag = 0.0f;
    float gravityMultiplier = 0.0f;
    float restitution = 0.0f;
    std::int16_t framesPerSet = 0;
    std::int16_t firstFrame = 0;
    // The predicted contact with a plane: milliseconds from birth (twice the life without
    // one) and the plane's normal x 32000.
    float contactTime = 0.0f;
    std::int16_t contactNormal[3] = {};
};

// One vertex of the quad template: a corner, its colour and a zero word.
struct ParticleQuadVertex {
    float x = 0, y = 0, z = 0;
    std::uint32_t colour = 0x80808080u;
    std::uint32_t zero = 0;
};

// A depth bucket of the drawing's sort: its list is current while stamp is the manager's.
struct ParticleBucket {
    std::uint32_t stamp = 0;
    Particle* head = nullptr;
};

class ParticleManager : public GameObject {
public:
    explicit ParticleManager(bool active = true);
    // Emitters still alive lose the manager; the GPU simulation is released.
    ~ParticleManager() override;

    // The pool of capacity records, the group file "Part\<particleFile>" (".prt"), the
    // particle material under the folder "Part\" and, with useGpu, the GPU simulation of
    // gpuPages pages and gpuCapacity records. Returns the manager.
    virtual ParticleManager* init(const char* particleFile, const char* materialName, int capacity,
                                  int useGpu, int gpuPages, int gpuCapacity);
    // 1 when the file was read; 0 when the built-in atlas took its place (missing or
    // refused file).
    int loadParticleFile(const char* name);
    // A race restart: only the persistent particles stay, in their order; the others lose
    // their emitter. The GPU simulation's pages all expire.
    void removeInactiveEmitters();
    // Ages, moves and retires the live particles; nothing while paused.
    int tick(float seconds) override;

    // Emitters fill freeParticle() and then count it with addLive(); null when the pool
    // is full.
    Particle* freeParticle() const {
        return live_ < capacity_ ? pointers_[static_cast<std::size_t>(live_)] : nullptr;
    }
    void addLive() {
        if (live_ < capacity_) ++live_;
    }
    int freeCount() const { return capacity_ - live_; }
    int liveCount() const { return live_; }
    int capacity() const { return capacity_; }
    // The live particles are the first liveCount() entries.
    Particle* liveParticle(int i) const { return pointers_[static_cast<std::size_t>(i)]; }

    const ParticleAtlas& atlas() const { return atlas_; }
    ParticleSimulation* simulation() const { return simulation_; }
    const std::string& materialName() const { return materialName_; }

    // The game's frame counter, or the manager's own count of steps without a game.
    std::uint32_t frameCounter() const;

    // Emitters that use this manager; an emitter leaves when it goes, and its particles
    // are detached from it then (persistent ones retire, as nothing would age them).
    void addEmitter(ParticleEmitter* emitter);
    void removeEmitter(ParticleEmitter* emitter);

    // Set by the game.
    Vec3 wind{0, 0, 0, 0};
    TerrainSurface* terrain = nullptr;
    ParticleEnvironment* environment = nullptr;
    // Lit quad-template colours (the drawing lights them from the camera), else 0x80808080.
    std::int32_t litTemplate = 1;
    // Split screen: the drawing works for the first view of a frame only.
    std::int32_t oncePerFrame = 0;
    std::int32_t drawnThisFrame = 0;

    // For the drawing: corner normals and the quad template, built by init.
    Vec3 quadNormals[4]{};
    ParticleQuadVertex quadTemplate[4]{};

protected:
    // The PC layer's simulation, or null (the engine has none).
    virtual ParticleSimulation* createSimulation(const char* materialName, int pageCount, int capacity);
    // The particle material, by its name without extension, under the folder prefix "Part\".
    virtual void loadMaterial(const char* name) { (void)name; }
    // The size in texels of the particle material's first texture; false while it has none.
    virtual bool particleTextureSize(float& width, float& height) {
        (void)width;
        (void)height;
        return false;
    }

    // The drawing's depth sort: capacity / 2 buckets and the current stamp.
    std::vector<ParticleBucket> buckets_;
    std::uint32_t bucketStamp_ = 0;

private:
    void update(Particle& p, float seconds, bool terrainFrame);
    void detachParticles(ParticleEmitter* emitter);

    ParticleAtlas atlas_;
    std::vector<Particle> pool_;
    std::vector<Particle*> pointers_;
    std::int32_t capacity_ = 0;
    std::int32_t live_ = 0;
    std::vector<ParticleEmitter*> emitters_;
    ParticleSimulation* simulation_ = nullptr;
    std::string materialName_;
    std::uint32_t steps_ = 0;
};

} // namespace engine
