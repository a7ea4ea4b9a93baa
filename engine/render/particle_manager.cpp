#include "engine/render/particle_manager.h"

#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/core/game.h"
#include "engine/render/particle_emitter.h"
#include "engine/render/particle_simulation.h"
#include "engine/render/renderable_object.h"
#include "engine/world/terrain_surface.h"
#include "platform/os/trace.h"

#include <algorithm>

namespace engine {

namespace {

constexpr std::uint32_t UpdateBits =
    ParticleMoves | ParticleGrows | ParticleTerrain | ParticleAnimated | ParticleGravity | ParticleDrag;
constexpr std::uint32_t RestingClears = ParticleMoves | ParticleTerrain | ParticleGravity | ParticleDrag;
// A particle found less than this far below the ground comes to rest on it.
constexpr float RestDepth = -0.1f;

Vec3 cornerNormal(float x, float y) {
    Vec3 n{x, y, 0.25f, 1.0f};
    normalize3(n, n);
    n.w = 1.0f;
    return n;
}

} // namespace

ParticleManager::ParticleManager(bool active) : GameObject(active) {}

ParticleManager::~ParticleManager() {
    for (ParticleEmitter* emitter : emitters_)
        emitter->managerGone(this);
    emitters_.clear();
    if (simulation_) simulation_->release();
}

ParticleManager* ParticleManager::init(const char* particleFile, const char* materialName, int capacity,
                                       int useGpu, int gpuPages, int gpuCapacity) {
    initialize();
    capacity_ = capacity > 0 ? capacity : 0;
    buckets_.assign(static_cast<std::size_t>(capacity_ / 2), ParticleBucket{});
    pool_.assign(static_cast<std::size_t>(capacity_), Particle{});
    pointers_.resize(static_cast<std::size_t>(capacity_));
    for (std::size_t i = 0; i < pool_.size(); ++i)
        pointers_[i] = &pool_[i];
    live_ = 0;

    loadParticleFile(particleFile);

    std::string& prefix = materialFolderPrefix();
    const std::string savedPrefix = prefix;
    prefix = "Part\\";
    materialName_ = materialName ? materialName : "";
    const std::size_t dot = materialName_.rfind('.');
    if (dot != std::string::npos) materialName_.resize(dot);
    loadMaterial(materialName_.c_str());
    if (useGpu) {
        if (simulation_) simulation_->release();
        simulation_ = createSimulation(materialName_.c_str(), gpuPages, gpuCapacity);
        if (simulation_) simulation_->loadParticleFile(particleFile);
    }
    prefix = savedPrefix;

    const float corners[4][2] = {{-1, 1}, {-1, -1}, {1, 1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        quadNormals[i] = cornerNormal(corners[i][0], corners[i][1]);
        quadTemplate[i] = ParticleQuadVertex{corners[i][0], corners[i][1], 0.0f, 0x80808080u, 0};
    }
    return this;
}

int ParticleManager::loadParticleFile(const char* name) {
    std::string path = "Part\\";
    path += name ? name : "";
    setFileExtension(path, ".prt");
    ParamFile file;
    if (name && file.load(path)) {
        std::string error;
        if (atlas_.read(file, true, error)) return 1;
        platform::trace(platform::TraceLevel::Warning, "Particles", "%s: %s; the built-in atlas is used",
                        path.c_str(), error.c_str());
    }
    atlas_.buildBuiltIn();
    return 0;
}

ParticleSimulation* ParticleManager::createSimulation(const char*, int, int) {
    return nullptr;
}

void ParticleManager::removeInactiveEmitters() {
    const auto first = pointers_.begin();
    const auto kept = std::stable_partition(
        first, first + live_, [](const Particle* p) { return (p->flags & ParticlePersistent) != 0; });
    for (auto it = kept; it != first + live_; ++it)
        (*it)->emitter = nullptr;
    live_ = static_cast<std::int32_t>(kept - first);
    if (simulation_ && simulation_->isEnabled()) simulation_->expireAll();
}

std::uint32_t ParticleManager::frameCounter() const {
    const Game* game = Game::instance();
    return game ? game->frameCounter() : steps_;
}

int ParticleManager::tick(float seconds) {
    if (isPaused()) return 1;
    ++steps_;
    if (!atlas_.normalised()) {
        float width = 0.0f, height = 0.0f;
        if (particleTextureSize(width, height)) atlas_.normalise(width, height);
    }
    if (simulation_ && simulation_->isEnabled()) simulation_->tick(seconds);

    const float milliseconds = seconds * 1000.0f;
    const bool terrainFrame = (frameCounter() & 1u) != 0;
    for (std::int32_t i = 0; i < live_; ++i) {
        Particle* p = pointers_[static_cast<std::size_t>(i)];
        if (p->flags & ParticlePersistent) continue;
        p->age += milliseconds;
        if (p->age > p->life) {
            // The last live particle takes the place; it is updated but not aged this step.
            --live_;
            pointers_[static_cast<std::size_t>(i)] = pointers_[static_cast<std::size_t>(live_)];
            pointers_[static_cast<std::size_t>(live_)] = p;
            if (i == live_) break;
            p = pointers_[static_cast<std::size_t>(i)];
        }
        update(*p, seconds, terrainFrame);
    }
    return GameObject::tick(seconds);
}

void ParticleManager::update(Particle& p, float s, bool terrainFrame) {
    if (!(p.flags & UpdateBits)) return;
    if (p.flags & ParticleGrows) {
        // The quad grows upward from its base.
        const float g = s * p.growthRate;
        p.size = maxFloat(0.0f, p.size + g);
        p.position.y += g;
    }
    if (p.flags & ParticleMoves) {
        p.position.x += p.velocity.x * s;
        p.position.y += p.velocity.y * s;
        p.position.z += p.velocity.z * s;
    }
    if (p.flags & ParticleDrag) {
        const float k = p.drag * s;
        p.velocity.x -= p.velocity.x * k;
        p.velocity.y -= p.velocity.y * k;
        p.velocity.z -= p.velocity.z * k;
    }
    if (p.flags & ParticleGravity) p.velocity.y -= s * p.gravityMultiplier * GravityFeet;
    // The height query is the dearest step: each particle meets the ground every second frame.
    if ((p.flags & ParticleTerrain) && terrainFrame && terrain) {
        Vec3 ground = p.position;
        terrain->getHeight(ground, nullptr, 0, nullptr);
        const float d = p.position.y - ground.y;
        if (d < 0.0f && p.velocity.y < 0.0f) {
            p.velocity.x *= p.restitution;
            p.velocity.y *= p.restitution;
            p.velocity.z *= p.restitution;
            if (d > RestDepth) {
                p.position.y = ground.y;
                p.flags &= ~RestingClears;
            } else {
                p.velocity.y = -p.velocity.y;
            }
        }
    }
    if ((p.flags & ParticleAnimated) && p.framesPerSet > 0) {
        const float inverseSet = 1.0f / static_cast<float>(p.framesPerSet);
        const int set = static_cast<int>(static_cast<float>(p.frame - p.firstFrame) * inverseSet);
        int n = static_cast<int>(p.age / (p.life * inverseSet));
        if (n > 0) --n;
        p.frame = static_cast<std::int16_t>(set * p.framesPerSet + p.firstFrame + n);
    }
}

void ParticleManager::addEmitter(ParticleEmitter* emitter) {
    if (emitter && std::find(emitters_.begin(), emitters_.end(), emitter) == emitters_.end())
        emitters_.push_back(emitter);
}

void ParticleManager::removeEmitter(ParticleEmitter* emitter) {
    const auto it = std::find(emitters_.begin(), emitters_.end(), emitter);
    if (it == emitters_.end()) return;
    *it = emitters_.back();
    emitters_.pop_back();
    detachParticles(emitter);
}

void ParticleManager::detachParticles(ParticleEmitter* emitter) {
    for (std::int32_t i = 0; i < live_; ++i) {
        Particle* p = pointers_[static_cast<std::size_t>(i)];
        if (p->emitter != emitter) continue;
        p->emitter = nullptr;
        // Nothing ages a persistent particle: without its emitter it would stay for good.
        if (p->flags & ParticlePersistent) {
            p->flags &= ~ParticlePersistent;
            p->age = p->life;
        }
    }
}

} // namespace engine
