#include "engine/render/particle_emitter.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/param_file.h"
#include "engine/core/data/string_helpers.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/render/particle_atlas.h"
#include "engine/render/particle_collision.h"
#include "engine/render/particle_environment.h"
#include "engine/render/particle_manager.h"
#include "engine/render/particle_simulation.h"
#include "engine/render/picture_random.h"
#include "engine/world/terrain_surface.h"
#include "engine/world/velmiran_object.h"
#include "platform/os/random.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

constexpr float RandomScale = 1.0f / 32768.0f;
constexpr float DegreesToRadians = 0.01745328f;
constexpr Vec3 SearchHalfExtents{10.0f, 10.0f, 10.0f, 1.0f};
constexpr float CollisionLodFallback = 1.17549435e-38f;

float randomTable[ParticleRandomTableSize];
bool randomTableFilled = false;

// The emitters whose pointer a file item carries: an item may carry another loader's data,
// which must never be taken for an emitter.
std::vector<const ParticleEmitter*>& cachingEmitters() {
    static std::vector<const ParticleEmitter*> emitters;
    return emitters;
}

ParticleEmitter* cachedEmitter(const void* data) {
    for (const ParticleEmitter* e : cachingEmitters())
        if (e == data) return const_cast<ParticleEmitter*>(e);
    return nullptr;
}

void forgetCaching(const ParticleEmitter* emitter) {
    auto& list = cachingEmitters();
    list.erase(std::remove(list.begin(), list.end(), emitter), list.end());
    if (DataAccess* files = DataAccess::current()) files->forgetCachedData(emitter);
}

bool switchOn(ParamFile& file, const char* key, int fallback) {
    int value = fallback;
    file.readBool(key, fallback, &value);
    return value != 0;
}

void setBit(std::uint8_t& bits, std::uint8_t bit, bool on) {
    bits = on ? static_cast<std::uint8_t>(bits | bit) : static_cast<std::uint8_t>(bits & ~bit);
}

} // namespace

const float* particleRandomTable() {
    return randomTable;
}

void fillParticleRandomTable() {
    platform::RandomStream& random = pictureRandom(PictureRandom::Particles);
    for (float& value : randomTable)
        value = static_cast<float>(random.next15()) * RandomScale;
    randomTableFilled = true;
}

float particleRandom() {
    return static_cast<float>(pictureRandom(PictureRandom::Particles).next15()) * RandomScale;
}

int particleCount(float value, int limit) {
    if (!(value >= 1.0f)) return 0;
    return value >= static_cast<float>(limit) ? limit : static_cast<int>(value);
}

ParticleEmitter::ParticleEmitter(bool active) : SearchableGameObject(active) {}

ParticleEmitter::~ParticleEmitter() {
    if (registeredManager_) registeredManager_->removeEmitter(this);
    forgetCaching(this);
    if (params_) params_->release();
    // The collision's shapes are children of the emitter; they go with the GameObject part.
    collision_.reset();
}

ParticleEmitter* ParticleEmitter::init(ParticleManager* manager, const char* paramName,
                                       VelmiranObject* attachTo, const Vec3* offsetIn, int orientByMatrix,
                                       int zone, int searchMode, int offsetTurns, const Matrix4* frame,
                                       int forceReload) {
    initialize();
    attach(attachTo, offsetIn, orientByMatrix, offsetTurns, frame);
    if (!paramName) {
        release();
        return nullptr;
    }
    loadParameters(paramName, manager, forceReload);
    if (!randomTableFilled) fillParticleRandomTable();
    ParticleEnvironment* env = environment();
    if (zone >= 0 && searchMode == SearchRegistered && env) {
        addToSearch(env->renderSearchNode(zone), SearchDynamic, &position, &SearchHalfExtents, 1.0f, false,
                    false, nullptr);
        // An attached emitter is searched where its node is.
        if (registration() && attachedNode_ && attachedNode_->registration() &&
            attachedNode_->registration()->node != registration()->node)
            addToSearch(attachedNode_->registration()->node, SearchDynamic, &position, &SearchHalfExtents,
                        1.0f, false, false, nullptr);
    }
    return this;
}

ParticleEmitter* ParticleEmitter::initFree(ParticleManager* manager, const char* paramName,
                                           VelmiranObject* attachTo, const Vec3* offsetIn, int orientByMatrix,
                                           const Matrix4* frame) {
    return init(manager, paramName, attachTo, offsetIn, orientByMatrix, -1, SearchNone, 1, frame, 0);
}

void ParticleEmitter::setManager(ParticleManager* manager) {
    if (!params_) return;
    params_->manager = manager;
    registerWithManager(manager);
}

void ParticleEmitter::registerWithManager(ParticleManager* manager) {
    if (registeredManager_ == manager) return;
    if (registeredManager_) registeredManager_->removeEmitter(this);
    registeredManager_ = manager;
    if (manager) manager->addEmitter(this);
}

void ParticleEmitter::managerGone(ParticleManager* manager) {
    if (registeredManager_ == manager) registeredManager_ = nullptr;
    if (params_ && params_->manager == manager) params_->manager = nullptr;
}

ParticleManager* ParticleEmitter::manager() const {
    return params_ ? params_->manager : nullptr;
}

ParticleEnvironment* ParticleEmitter::environment() const {
    ParticleManager* m = manager();
    return m ? m->environment : nullptr;
}

const ParticleAtlas* ParticleEmitter::groupAtlas() const {
    ParticleManager* m = manager();
    if (!m) return nullptr;
    if ((params_->options & OptionGpuParticles) && m->simulation()) return &m->simulation()->atlas();
    return &m->atlas();
}

void ParticleEmitter::attach(VelmiranObject* node, const Vec3* offsetIn, int orientByMatrix, int offsetTurns,
                             const Matrix4* frame) {
    if (node) {
        attachedNode_ = node;
        if (offsetIn) offset = *offsetIn;
        setBit(state, StateOffsetTurns, offsetTurns != 0);
    }
    setBit(state, StateOrientByMatrix, orientByMatrix != 0);
    if (orientByMatrix) {
        if (frame) {
            frame_ = frame;
        } else if (attachedNode_) {
            frame_ = &attachedNode_->worldMatrix();
        } else {
            frame_ = nullptr;
            setBit(state, StateOrientByMatrix, false);
        }
    }
}

void ParticleEmitter::setPosition(const Vec3* at) {
    if (!at) return;
    previousPosition = position;
    position = *at;
}

void ParticleEmitter::start() {
    if (state & StateOn) return;
    sinceActive = 0.0f;
    state |= StateResetPending | StateOn;
}

void ParticleEmitter::stop() {
    state &= static_cast<std::uint8_t>(~(StateOn | StateEmitted));
    previousPosition = position;
    sinceActive = 0.0f;
}

float ParticleEmitter::randomBetween(float low, float high) {
    return low + (high - low) * particleRandom();
}

void ParticleEmitter::resetTimers() {
    if (!params_) return;
    const ParticleEmitterParams& r = *params_;
    delay = r.delayTime;
    switch (r.emitMode) {
    case EmitOneShot:
        modeTimer = r.timeOnMax;
        state &= static_cast<std::uint8_t>(~StateOneShotDone);
        break;
    case EmitRandomOnOff:
        modeTimer = randomBetween(r.timeOn, r.timeOnMax);
        break;
    case EmitTimedOnOff:
        modeTimer = r.timeOnMax;
        break;
    default:
        break;
    }
}

void ParticleEmitter::copyFrom(ParticleEmitter* source, int withPlacement) {
    if (!source || source == this) return;
    if (source->params_ != params_) {
        if (params_) params_->release();
        params_ = source->params_;
        if (params_) params_->addRef();
    }
    if (withPlacement) {
        position = source->position;
        previousPosition = source->previousPosition;
        offset = source->offset;
        constexpr std::uint8_t placementBits = StateOrientByMatrix | StateOffsetTurns | StateCarriedFirst;
        state = static_cast<std::uint8_t>((state & ~placementBits) | (source->state & placementBits));
        frame_ = source->frame_;
        attachedNode_ = source->attachedNode_;
        orientation = source->orientation;
        carriedVelocity = source->carriedVelocity;
    }
    velocity = source->velocity;
    constexpr std::uint8_t runBits = StateResetPending | StateOn | StateEmitted;
    state = static_cast<std::uint8_t>((state & ~runBits) | (source->state & runBits));
    nextFrame = source->nextFrame;
    tint = source->tint;
    sinceActive = source->sinceActive;
    delay = source->delay;
    modeTimer = source->modeTimer;
    groundLevel = source->groundLevel;
    cullFade = source->cullFade;
    collisionState = source->collisionState;
    if (params_ && params_->collisionMode > CollisionNone)
        createCollision(source->collisionMaxObjects_, source->collisionRadius_);
    registerWithManager(manager());
}

int ParticleEmitter::loadParameters(const char* name, ParticleManager* manager, int forceReload) {
    if (!name) return 0;
    std::string path = "Part\\";
    path += std::string(name).substr(0, 259 - path.size());
    DataAccess* files = DataAccess::current();
    int item = -1;
    const void* data = nullptr;
    if (!files || !files->openCached(path, "rb", &item, &data, 0)) {
        refuse(path, "cannot be opened");
        return 0;
    }
    ParticleEmitter* first = cachedEmitter(data);
    if (first && first != this && !forceReload) {
        files->close(item);
        copyFrom(first, 0);
        return 1;
    }
    const bool fresh = params_ == nullptr;
    if (fresh) {
        params_ = new ParticleEmitterParams;
        params_->options = OptionAllocatedHere;
        params_->manager = manager;
        safeStrncpy(params_->name, name, sizeof params_->name);
    }
    // Attached before the close: a closed loose file keeps its entry only while it carries data.
    if (!forceReload) {
        files->setCachedData(item, this);
        cachingEmitters().push_back(this);
    }
    files->close(item);
    ParamFile file;
    std::string error = "cannot be read";
    if (file.load(path) && checkEmitterParameters(file, kind(), error)) {
        registerWithManager(params_->manager);
        readParameters(&file);
        return 1;
    }
    forgetCaching(this);
    if (fresh) {
        params_->release();
        params_ = nullptr;
    }
    refuse(path, error.c_str());
    return 0;
}

void ParticleEmitter::refuse(const std::string& path, const char* reason) const {
    platform::trace(platform::TraceLevel::Warning, "Particles", "%s: %s; %s", path.c_str(), reason,
                    params_ ? "the parameters stay as they were" : "the emitter stays idle");
}

int ParticleEmitter::reload() {
    if (!params_) return 1;
    const std::string name = params_->name;
    loadParameters(name.c_str(), params_->manager, (params_->options & OptionAllocatedHere) ? 1 : 0);
    return 1;
}

int ParticleEmitter::readParameters(ParamFile* file) {
    if (!file || !params_) return 0;
    ParticleEmitterParams& r = *params_;
    const Vec3 zeroPoint = ZeroPoint;

    file->selectSection("General Info");
    char groupName[ParticleAtlas::MaxGroupName + 1] = {};
    file->readString("ParticleGroupName", "", groupName, sizeof groupName);
    file->readFloat("MinParticlesPerFrame", 0.0f, &r.minParticlesPerFrame);
    file->readVector("Velocity", &zeroPoint, &velocity);
    file->readFloat("Drag", 0.0f, &r.drag);
    file->readBool("EmitMode", EmitContinuous, &r.emitMode);
    file->readFloat("DelayTime", 0.0f, &r.delayTime);
    delay = r.delayTime;
    file->readFloat("GroundLevel", ParticleEmitterParams::NoGroundLevel, &groundLevel);
    file->readFloat("GravityMultiplier", 3.0f, &r.gravityMultiplier);
    file->readFloat("Restitution", 0.55f, &r.restitution);
    float oneShot = 0, randomMinOn = 0, randomMaxOn = 0, randomMinOff = 0, randomMaxOff = 0, timedOn = 0,
          timedOff = 0;
    file->readFloat("OneShotTime", 0.0f, &oneShot);
    file->readFloat("RandomMinTimeOn", 0.0f, &randomMinOn);
    file->readFloat("RandomMaxTimeOn", 0.0f, &randomMaxOn);
    file->readFloat("RandomMinTimeOff", 0.0f, &randomMinOff);
    file->readFloat("RandomMaxTimeOff", 0.0f, &randomMaxOff);
    file->readFloat("TimedTimeOn", 0.0f, &timedOn);
    file->readFloat("TimedTimeOff", 0.0f, &timedOff);
    r.timeOn = r.timeOnMax = r.timeOff = r.timeOffMax = 0.0f;
    switch (r.emitMode) {
    case EmitOneShot:
        r.timeOnMax = oneShot;
        modeTimer = oneShot;
        state &= static_cast<std::uint8_t>(~StateOneShotDone);
        break;
    case EmitRandomOnOff:
        r.timeOn = randomMinOn;
        r.timeOnMax = randomMaxOn;
        r.timeOff = randomMinOff;
        r.timeOffMax = randomMaxOff;
        modeTimer = randomBetween(r.timeOn, r.timeOnMax);
        break;
    case EmitTimedOnOff:
        r.timeOnMax = timedOn;
        r.timeOffMax = timedOff;
        modeTimer = timedOn;
        break;
    default:
        break;
    }
    file->readFloat("FadeInTillPercentAge", 0.25f, &r.fadeInTillPercentAge);
    file->readFloat("FadeOutFromPercentAge", 0.75f, &r.fadeOutFromPercentAge);
    r.fadeInInverse = 1.0f / r.fadeInTillPercentAge;
    r.fadeOutInverse = 1.0f / (1.0f - r.fadeOutFromPercentAge);
    file->readFloat("MinimumInitialSize", 0.0f, &r.minimumInitialSize);
    file->readFloat("MaximumInitialSize", 5.0f, &r.maximumInitialSize);
    file->readVector("MinimumEmitPointExtent", &zeroPoint, &r.minimumEmitPointExtent);
    file->readVector("MaximumEmitPointExtent", &zeroPoint, &r.maximumEmitPointExtent);
    file->readFloat("MinimumLife", 500.0f, &r.minimumLife);
    file->readFloat("MaximumLife", 3500.0f, &r.maximumLife);
    file->readFloat("InitialPercentAge", 0.0f, &r.initialPercentAge);
    file->readFloat("MinimumEmitRate", 0.0f, &r.minimumEmitRate);
    file->readFloat("MaximumEmitRate", 10.0f, &r.maximumEmitRate);
    file->readFloat("MinimumGrowthRate", 0.0f, &r.minimumGrowthRate);
    file->readFloat("MaximumGrowthRate", 1.0f, &r.maximumGrowthRate);
    file->readVector("MinimumVelocityNoise", &zeroPoint, &r.minimumVelocityNoise);
    file->readVector("MaximumVelocityNoise", &zeroPoint, &r.maximumVelocityNoise);
    file->readFloat("MinAlpha", 0.0f, &r.minAlpha);
    file->readFloat("MaxAlpha", 128.0f, &r.maxAlpha);
    const Vec3 colourDefault{128.0f, 128.0f, 128.0f, 128.0f};
    if (file->readVector("ParticleColor", &colourDefault, &r.particleColor)) {
        r.particleColor.x *= 1.0f / 128.0f;
        r.particleColor.y *= 1.0f / 128.0f;
        r.particleColor.z *= 1.0f / 128.0f;
    }
    const Vec3 rangeDefault{100.0f, 100.0f, 100.0f, 128.0f};
    file->readVector("MaxVelocityRange", &rangeDefault, &r.maxVelocityRange);
    file->readFloat("RotateSpeed", 0.0f, &r.rotateSpeed);
    file->readFloat("RotateStart", 0.0f, &r.rotateStart);

    file->selectSection("Properties");
    const bool fades = switchOn(*file, "Fades", 0), fadesIn = switchOn(*file, "FadesIn", 0),
               hasVelocity = switchOn(*file, "HasVelocity", 0), hasDrag = switchOn(*file, "HasDrag", 0),
               grows = switchOn(*file, "Grows", 0), nonLinear = switchOn(*file, "FadeNonLinear", 0),
               glows = switchOn(*file, "Glows", 0), additive = switchOn(*file, "Additive", 0),
               gravity = switchOn(*file, "Gravity", 0), lit = switchOn(*file, "Lit", 1);
    setBit(r.options, OptionMirrorX, switchOn(*file, "RandomMirrorAboutX", 0));
    setBit(r.options, OptionMirrorY, switchOn(*file, "RandomMirrorAboutY", 0));
    setBit(r.options, OptionWind, switchOn(*file, "Wind", 0));
    setBit(r.options, OptionEmitterVelocity, switchOn(*file, "ApplyEmitterVelocity", 1));
    setBit(r.options, OptionMatchTerrain,
           switchOn(*file, "MatchTerrainContour", (r.options & OptionMatchTerrain) ? 1 : 0));
    const bool rotates = switchOn(*file, "Rotates", 0);
    setBit(r.options, OptionViewCull, switchOn(*file, "UseViewDependentCull", 1));
    file->readFloat("FarCullDistance", 400.0f, &r.farCullDistance);
    file->readFloat("DirectionalCullDistance", 100.0f, &r.directionalCullDistance);
    setBit(r.options, OptionGpuParticles, switchOn(*file, "UseVUParticles", 0));
    if ((r.options & OptionGpuParticles) && switchOn(*file, "UseGpuCorrection", 1)) {
        // The GPU simulation draws point sprites over a closed-form path; these keep its
        // particles looking like the CPU ones.
        r.minimumInitialSize *= 1.7f;
        r.maximumInitialSize *= 1.7f;
        r.minimumLife *= 2.0f;
        r.maximumLife *= 2.0f;
        r.minimumGrowthRate *= 2.0f;
        r.maximumGrowthRate *= 2.0f;
        r.gravityMultiplier *= 0.8f;
        velocity.x *= 0.6f;
        velocity.y *= 0.6f;
        velocity.z *= 0.6f;
        for (Vec3* noise : {&r.minimumVelocityNoise, &r.maximumVelocityNoise}) {
            noise->x *= 0.5f;
            noise->y *= 0.5f;
            noise->z *= 0.5f;
        }
    }
    r.sizeRange = r.maximumInitialSize - r.minimumInitialSize;
    sub3(r.extentRange, r.maximumEmitPointExtent, r.minimumEmitPointExtent);
    r.extentRange.w = r.maximumEmitPointExtent.w;
    r.lifeRange = r.maximumLife - r.minimumLife;
    r.growthRange = r.maximumGrowthRate - r.minimumGrowthRate;
    sub3(r.noiseRange, r.maximumVelocityNoise, r.minimumVelocityNoise);
    r.noiseRange.w = r.maximumVelocityNoise.w;

    const int group = findParticleGroup(groupName);

    const bool advanced = switchOn(*file, "UseAdvancedCollisionDetection", 0);
    r.collisionMode = advanced                                      ? CollisionAdvanced
                      : switchOn(*file, "UseCollisionDetection", 0) ? CollisionSimple
                                                                    : CollisionNone;
    collisionState = r.collisionMode;
    if (r.collisionMode > CollisionNone) {
        float radius = 100.0f;
        int maxObjects = 192;
        file->readFloat("CollisionSearchRadius", 100.0f, &radius);
        file->readBool("MaxSearchObjects", 192, &maxObjects);
        setBit(r.collisionOptions, 0x1, switchOn(*file, "UseSizeForCollision", 0));
        const bool lod = switchOn(*file, "UseCollisionLODDistance", 0);
        file->readFloat("CollisionLODDistance", 0.0f, &r.collisionLODDistance);
        if (!lod) r.collisionLODDistance = 0.0f;
        createCollision(maxObjects, radius);
    }

    std::uint32_t flags = 0;
    if (additive) flags |= ParticleAdditive;
    if (fades) flags |= ParticleFades;
    if (hasVelocity) flags |= ParticleMoves;
    if (grows) flags |= ParticleGrows;
    if (groundLevel != ParticleEmitterParams::NoGroundLevel) flags |= ParticleTerrain;
    if (!lit) flags |= ParticleUnlit;
    if (nonLinear) flags |= ParticleFadeNonLinear;
    if (glows) flags |= ParticleGlows;
    if (gravity) flags |= ParticleGravity;
    if (fadesIn) flags |= ParticleFadesIn;
    if (hasDrag) flags |= ParticleDrag;
    if (r.collisionMode > CollisionNone) flags |= ParticleCollides;
    if (rotates) {
        flags |= ParticleRotates;
        r.rotateStart *= DegreesToRadians;
    }

    file->selectSection("Animation");
    file->readBool("FramesPerSet", -1, &r.framesPerSet);
    r.framesPerSetInverse = 1.0f / static_cast<float>(r.framesPerSet);
    if (r.framesPerSet >= 2) flags |= ParticleAnimated;
    r.flags = flags;
    setParticleGroup(group);
    return 1;
}

int ParticleEmitter::findParticleGroup(const char* name) const {
    const ParticleAtlas* atlas = params_ ? groupAtlas() : nullptr;
    return atlas ? atlas->findGroup(name) : 0;
}

void ParticleEmitter::setParticleGroup(int group) {
    if (!params_) return;
    ParticleEmitterParams& r = *params_;
    const ParticleAtlas* atlas = groupAtlas();
    const ParticleGroup g = atlas ? atlas->group(group) : ParticleGroup{};
    r.group = group;
    r.firstFrame = g.firstFrame;
    r.lastFrame = g.lastFrame;
    nextFrame = static_cast<std::int16_t>(r.firstFrame);
    const int frames = r.lastFrame - r.firstFrame + 1;
    if (r.options & OptionGpuParticles) {
        r.framesPerSet = std::min(r.framesPerSet, frames);
        r.framesPerSetInverse = 1.0f / static_cast<float>(r.framesPerSet);
    }
    if (r.flags & ParticleAnimated)
        r.setStep = static_cast<float>(r.framesPerSet) / static_cast<float>(frames);
}

bool ParticleEmitter::baseStep(float seconds) {
    if (isPaused()) return false;
    if (attachedNode_) {
        previousPosition = position;
        if (state & StateOffsetTurns) {
            attachedNode_->localPointToWorld(position, offset);
        } else {
            const Matrix4& w = attachedNode_->worldMatrix();
            position = Vec3{w.m[3][0] + offset.x, w.m[3][1] + offset.y, w.m[3][2] + offset.z, 1.0f};
        }
        position.w = 1.0f;
        if (registration()) moveInSearch(&position, &SearchHalfExtents, 2.0f);
    }
    // Without parameters the emitter stays idle.
    if (!params_) return false;
    if (state & StateResetPending) {
        state &= static_cast<std::uint8_t>(~StateResetPending);
        previousPosition = position;
        return false;
    }
    const bool on = (state & StateOn) != 0;
    if (delay > 0.0f) {
        if (on) delay -= seconds;
        return false;
    }
    if (culled & 1) return false;
    const ParticleEmitterParams& r = *params_;
    bool emits = false;
    if (r.emitMode == EmitOneShot && on) {
        if (modeTimer > 0.0f) {
            modeTimer -= seconds;
            emits = true;
        } else if (state & StateOneShotDone) {
            stop();
            return false;
        } else {
            emits = true;
        }
    } else if ((r.emitMode == EmitRandomOnOff || r.emitMode == EmitTimedOnOff) && modeTimer > 0.0f) {
        const bool random = r.emitMode == EmitRandomOnOff;
        modeTimer -= seconds;
        if (on) {
            if (modeTimer <= 0.0f) {
                modeTimer = random ? randomBetween(r.timeOff, r.timeOffMax) : r.timeOffMax;
                stop();
                return false;
            }
            emits = true;
        } else if (modeTimer <= 0.0f) {
            modeTimer = random ? randomBetween(r.timeOn, r.timeOnMax) : r.timeOnMax;
            start();
            sinceActive = 0.0f;
            emits = true;
        }
    } else {
        emits = on;
    }
    if (emits) {
        state |= StateEmitted;
        return true;
    }
    sinceActive += seconds;
    previousPosition = position;
    state &= static_cast<std::uint8_t>(~StateEmitted);
    return false;
}

int ParticleEmitter::tick(float seconds) {
    baseStep(seconds);
    return GameObject::tick(seconds);
}

int ParticleEmitter::burstTick(float seconds) {
    if (baseStep(seconds)) {
        if (sinceActive > 0.25f) {
            previousPosition = position;
        } else {
            if (attachedNodeDrawn()) emit(seconds);
            sinceActive = 0.0f;
        }
    }
    return GameObject::tick(seconds);
}

int ParticleEmitter::prepareGeometry() {
    if (params_ && (params_->options & OptionViewCull)) updateCull(nullptr);
    return 1;
}

int ParticleEmitter::updateCull(const Vec3* at) {
    if (!params_) return culled & 1;
    const ParticleEmitterParams& r = *params_;
    const Vec3& p = at ? *at : position;
    ParticleManager* m = manager();
    const std::uint32_t frame = m ? m->frameCounter() : 0;
    if (frame != cullFrame) {
        culled |= 1;
        cullFade = 0.0f;
        cullFrame = frame;
    }
    Vec3 camera, forward;
    ParticleEnvironment* env = environment();
    if (!env || !env->currentCamera(camera, forward)) {
        cullFade = 1.0f;
        culled &= static_cast<std::uint8_t>(~1);
        return 0;
    }
    Vec3 d;
    sub3(d, p, camera);
    const float dist = length3(d);
    if (dist > r.farCullDistance) return culled & 1;
    if (dot3(d, forward) < 0.0f) {
        cullFade = maxFloat(0.0f, maxFloat(cullFade, 1.0f - dist / r.directionalCullDistance));
        if (dist <= r.directionalCullDistance) culled &= static_cast<std::uint8_t>(~1);
    } else {
        cullFade =
            minFloat(1.0f, maxFloat(0.0f, maxFloat(cullFade, 1.0f - (dist - r.directionalCullDistance) /
                                                                        r.farCullDistance)));
        culled &= static_cast<std::uint8_t>(~1);
    }
    return culled & 1;
}

void ParticleEmitter::computeLighting(const Vec3* at, Vec3* colour) {
    (void)at;
    if (!colour) return;
    if (registration()) {
        // How the object lighting enters the colour is not settled: the incoming colour,
        // clamped as below, stands.
        colour->x = clampFloat(colour->x, 0.9f, 1.0f);
        colour->y = clampFloat(colour->y, 0.9f, 1.0f);
        colour->z = clampFloat(colour->z, 0.9f, 1.0f);
        colour->w = clampFloat(colour->w, 0.9f, 1.0f);
        return;
    }
    Vec3 c;
    if (!sceneLight(0.9f, c)) return;
    *colour = Vec3{minFloat(maxFloat(c.x, 0.9f), 1.0f), minFloat(maxFloat(c.y, 0.9f), 1.0f),
                   minFloat(maxFloat(c.z, 0.9f), 1.0f), minFloat(maxFloat(c.w, 0.9f), 1.0f)};
}

bool sceneLight(float directionalShare, Vec3& colour) {
    const LightManager* lights = LightManager::current();
    const LightEmitter* ambient = lights ? lights->findLight(LightEmitter::TypeAmbient, 0) : nullptr;
    if (!ambient) return false;
    const float* a = ambient->colour;
    colour = Vec3{a[0], a[1], a[2], a[3]};
    if (const LightEmitter* sun = lights->findLight(LightEmitter::TypeDirectional, 0)) {
        const float* d = sun->colour;
        colour.x += directionalShare * d[0];
        colour.y += directionalShare * d[1];
        colour.z += directionalShare * d[2];
        colour.w += directionalShare * d[3];
    }
    return true;
}

void ParticleEmitter::createCollision(int maxSearchObjects, float searchRadius) {
    collisionMaxObjects_ = maxSearchObjects;
    collisionRadius_ = searchRadius;
    ParticleEnvironment* env = environment();
    collision_ = createParticleCollision(*this, env ? env->collisionSearchNode(0) : nullptr, maxSearchObjects,
                                         searchRadius);
}

void ParticleEmitter::gatherCollision() {
    if (!collision_ || !params_) return;
    const ParticleEmitterParams& r = *params_;
    collision_->gather(position);
    if (r.collisionLODDistance == 0.0f) return;
    float dist = CollisionLodFallback;
    if (ParticleEnvironment* env = environment()) env->nearestCamera(position, dist);
    if (dist > r.collisionLODDistance) {
        if (collisionState > CollisionNone) --collisionState;
    } else {
        collisionState = r.collisionMode;
    }
}

void ParticleEmitter::predictContact(Particle& p) const {
    p.contactTime = 2.0f * p.life;
    if (!collision_ || collision_->planeCount() == 0) return;
    const float remaining = p.life - p.age;
    Vec3 travel;
    scale3(travel, p.velocity, remaining * 0.001f);
    if (params_->collisionOptions & 0x1) {
        Vec3 along = p.velocity;
        normalize3(along, along);
        const float extra = p.size * 1.4142135f;
        travel.x += along.x * extra;
        travel.y += along.y * extra;
        travel.z += along.z * extra;
    }
    Vec3 end;
    add3(end, p.position, travel);
    Vec3 contact, normal;
    if (!collision_->predict(p.position, end, &contact, &normal)) return;
    Vec3 toContact;
    sub3(toContact, contact, p.position);
    const float travelled = length3(travel);
    p.contactTime = travelled > 0.0f ? remaining * length3(toContact) / travelled : 0.0f;
    p.contactNormal[0] = static_cast<std::int16_t>(clampFloat(normal.x, -1.0f, 1.0f) * 32000.0f);
    p.contactNormal[1] = static_cast<std::int16_t>(clampFloat(normal.y, -1.0f, 1.0f) * 32000.0f);
    p.contactNormal[2] = static_cast<std::int16_t>(clampFloat(normal.z, -1.0f, 1.0f) * 32000.0f);
}

bool ParticleEmitter::attachedNodeDrawn() const {
    return !attachedNode_ || (attachedNode_->nodeFlags2 & VelmiranObject::Node2Drawn) != 0;
}

void ParticleEmitter::refreshFrame() {
    if ((state & StateOrientByMatrix) && attachedNode_) attachedNode_->updateWorldTransform();
}

void ParticleEmitter::orient(Vec3& v) const {
    if ((state & StateOrientByMatrix) && frame_) {
        transformVector3(v, v, *frame_);
    } else if (state & StateOrientByQuaternion) {
        rotateByQuaternion(v, orientation, v);
    }
}

void ParticleEmitter::addBaseVelocity(Vec3& emitterVelocity) const {
    Vec3 v = velocity;
    const bool byMatrix = (state & StateOrientByMatrix) && frame_;
    if (byMatrix || (state & StateOrientByQuaternion)) {
        if (state & StateCarriedFirst)
            v += carriedVelocity;
        else
            emitterVelocity += carriedVelocity;
        orient(v);
        emitterVelocity += v;
    } else {
        emitterVelocity += velocity;
        emitterVelocity += carriedVelocity;
    }
}

std::int16_t ParticleEmitter::birthFrame(float r) const {
    const ParticleEmitterParams& p = *params_;
    if (!(p.flags & ParticleAnimated)) return nextFrame;
    int n = 0;
    if (p.setStep > 0.0f) {
        // The set whose share of [0, 1) holds r.
        const int sets = std::max(1, (p.lastFrame - p.firstFrame + 1) / std::max(1, p.framesPerSet));
        float sum = p.setStep;
        while (r > sum && n < sets) {
            sum += p.setStep;
            ++n;
        }
    }
    return static_cast<std::int16_t>(p.firstFrame + n * p.framesPerSet);
}

void ParticleEmitter::advanceNextFrame(float r) {
    const ParticleEmitterParams& p = *params_;
    if (p.flags & ParticleAnimated) return;
    // lastFrame - firstFrame + 1: r < 1 so the last frame of the group is reached too.
    nextFrame = static_cast<std::int16_t>(
        p.firstFrame + static_cast<int>(static_cast<float>(p.lastFrame - p.firstFrame + 1) * r));
}

std::uint32_t ParticleEmitter::mirroredFlags(float rx, float ry) const {
    std::uint32_t flags = params_->flags;
    if (rx > 0.5f && (params_->options & OptionMirrorX)) flags |= ParticleMirrorX;
    if (ry > 0.5f && (params_->options & OptionMirrorY)) flags |= ParticleMirrorY;
    return flags;
}

void ParticleEmitter::stampParticle(Particle& p) const {
    const ParticleEmitterParams& r = *params_;
    p.emitter = const_cast<ParticleEmitter*>(this);
    p.flags = r.flags;
    p.colour = tint;
    p.drag = r.drag;
    p.gravityMultiplier = r.gravityMultiplier;
    p.restitution = r.restitution;
    p.framesPerSet = static_cast<std::int16_t>(std::clamp(r.framesPerSet, 0, MaxFramesPerSet));
    p.firstFrame = static_cast<std::int16_t>(r.firstFrame);
    p.bucketNext = nullptr;
    p.rotation = 0.0f;
    p.rotationSpeed = 0.0f;
    p.contactTime = 0.0f;
    p.contactNormal[0] = p.contactNormal[1] = p.contactNormal[2] = 0;
}

float ParticleEmitter::terrainHeight(const Vec3& at) const {
    ParticleManager* m = manager();
    if (!m || !m->terrain) return at.y;
    Vec3 ground = at;
    m->terrain->getHeight(ground, nullptr, 0, nullptr);
    return ground.y;
}

} // namespace engine
