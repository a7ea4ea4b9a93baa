#include "engine/anim/character.h"

#include "engine/anim/collision_character.h"
#include "engine/anim/motion.h"
#include "engine/anim/motion_controller_file.h"
#include "engine/anim/motion_library.h"
#include "engine/core/data/data_file.h"
#include "engine/render/renderable_object.h"
#include "engine/world/velmiran_object.h"
#include "platform/os/trace.h"

#include <cmath>
#include <strings.h>

namespace engine {

std::string& animationFolderPrefix() {
    static std::string prefix = "Anim\\";
    return prefix;
}

Character::Character(bool active) : MotionController(active) {}

Character::~Character() = default;

int Character::load(const char* controllerFile, int lightingType, VelmiranObject* model) {
    std::vector<std::uint8_t> bytes;
    MotionControllerFile file;
    std::string error;
    if (!controllerFile || !readDataFile(controllerFile, bytes)) {
        platform::trace(platform::TraceLevel::Warning, "Anim", "motion controller file %s not found",
                        controllerFile ? controllerFile : "(none)");
        return 0;
    }
    if (!readMotionControllerFile(bytes, file, &error)) {
        platform::trace(platform::TraceLevel::Warning, "Anim", "motion controller file %s refused: %s",
                        controllerFile, error.c_str());
        return 0;
    }
    if (model) {
        // A model taken over from its owner: the character holds a reference of its own,
        // so each of them lets it go once.
        model->addRef();
    } else {
        RenderableObject* renderable = createRenderableObject(true);
        // A model that cannot be read releases itself.
        if (!renderable || !renderable->load(file.model.c_str(), 0, lightingType)) {
            platform::trace(platform::TraceLevel::Warning, "Anim", "model %s of %s not loaded",
                            file.model.c_str(), controllerFile);
            return 0;
        }
        model = renderable;
    }
    if (!model->GameObject::parent()) addChild(model, 0);
    bindModel(model);
    listed_.clear();
    for (const std::string& name : file.motions)
        listed_.push_back(motionLibrary().loadMotion(animationFolderPrefix() + name));
    for (const std::string& name : file.morphs)
        motionLibrary().loadMorph(animationFolderPrefix() + name);
    return 1;
}

int Character::loadController(const MotionControllerLoad& request) {
    return load(request.controllerFile, request.lightingType, request.model);
}

void Character::collect(VelmiranObject* node) {
    nodes_.push_back(node);
    for (VelmiranObject* c = node->firstChildNode(); c != nullptr; c = c->nextSiblingNode())
        collect(c);
}

void Character::bindModel(VelmiranObject* model) {
    model_ = model;
    nodes_.clear();
    rest_.clear();
    instances_.clear();
    current_ = nullptr;
    stopped_ = 1;
    finished_ = 0;
    if (!model) return;
    collect(model);
    capturePose(rest_);
}

void Character::capturePose(std::vector<NodePose>& out) const {
    out.resize(nodes_.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        Matrix4 m;
        nodes_[i]->getLocalMatrix(m);
        quaternionFromMatrix(out[i].rotation, m);
        out[i].position = Vec3{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
    }
}

int Character::findNodeIndex(const char* name) const {
    if (!name) return NoNode;
    const int n = nodeCount() < NoNode ? nodeCount() : NoNode;
    for (int i = 0; i < n; ++i) {
        const char* own = nodes_[static_cast<std::size_t>(i)]->getName();
        if (own && strcasecmp(own, name) == 0) return i;
    }
    return NoNode;
}

VelmiranObject* Character::node(int index) const {
    if (index < 0 || index >= nodeCount()) return nullptr;
    return nodes_[static_cast<std::size_t>(index)];
}

MotionInstance* Character::findMotionInstance(const Motion* motion) {
    if (!motion) return nullptr;
    for (auto& instance : instances_)
        if (instance->motion == motion) return instance.get();
    auto instance = std::make_unique<MotionInstance>(motion);
    const std::size_t tracks = motion->tracks.size();
    instance->trackNodes.assign(tracks, -1);
    instance->rotationCursors.resize(tracks);
    instance->translationCursors.resize(tracks);
    for (std::size_t t = 0; t < tracks; ++t) {
        const MotionTrack& track = motion->tracks[t];
        const int n = findNodeIndex(track.node.c_str());
        if (n != NoNode) instance->trackNodes[t] = n;
        if (!track.rotationTimes.empty())
            instance->rotationCursors[t].init(static_cast<int>(track.rotationTimes.size()),
                                              track.rotationTimes.data());
        if (!track.translationTimes.empty())
            instance->translationCursors[t].init(static_cast<int>(track.translationTimes.size()),
                                                 track.translationTimes.data());
    }
    instances_.push_back(std::move(instance));
    return instances_.back().get();
}

MotionInstance* Character::findMotionInstance(const char* motionName) {
    return findMotionInstance(motionLibrary().findMotion(motionName, 1));
}

MotionInstance* Character::motionInstanceAt(int index) {
    if (index < 0 || index >= static_cast<int>(listed_.size())) return nullptr;
    return findMotionInstance(listed_[static_cast<std::size_t>(index)]);
}

const char* Character::motionInstanceName(const MotionInstance* instance) const {
    return instance && instance->motion ? instance->motion->name.c_str() : "";
}

int Character::playMotion(MotionInstance* instance) {
    if (!instance) return 0;
    current_ = instance;
    instance->time = 0.0f;
    stopped_ = 0;
    finished_ = 0;
    transitionTime_ = 0.0f;
    applyPose();
    return 1;
}

int Character::playMotionWithTransition(MotionInstance* instance, float seconds) {
    if (!instance) return 0;
    capturePose(transitionFrom_);
    const int played = playMotion(instance);
    transitionTime_ = seconds > 0.0f ? seconds : 0.0f;
    transitionElapsed_ = 0.0f;
    applyPose();
    return played;
}

void Character::stopMotion(int resetPose) {
    stopped_ = 1;
    if (!resetPose) return;
    for (auto& instance : instances_)
        instance->time = 0.0f;
    transitionTime_ = 0.0f;
    writeRestPose();
}

void Character::advance(float dt) {
    if (!current_ || stopped_) return;
    const Motion& motion = *current_->motion;
    float t = current_->time + dt;
    transitionElapsed_ += dt;
    if (motion.loops()) {
        t = motion.duration > 0.0f ? std::fmod(t, motion.duration) : 0.0f;
        if (t < 0.0f) t += motion.duration;
    } else if (t >= motion.duration) {
        t = motion.duration;
        finished_ = 1;
        stopped_ = 1;
    }
    current_->time = t;
    applyPose();
}

Character::NodePose Character::sampleTrack(MotionInstance& instance, std::size_t t, const NodePose& rest) {
    const MotionTrack& track = instance.motion->tracks[t];
    NodePose pose = rest;
    track.rotationAt(instance.time, pose.rotation, &instance.rotationCursors[t]);
    track.translationAt(instance.time, pose.position, &instance.translationCursors[t]);
    return pose;
}

void Character::applyPose() {
    if (!current_) return;
    const bool blending = transitionTime_ > 0.0f && transitionElapsed_ < transitionTime_ &&
                          transitionFrom_.size() == nodes_.size();
    const float w = blending ? transitionElapsed_ / transitionTime_ : 1.0f;
    for (std::size_t t = 0; t < current_->trackNodes.size(); ++t) {
        const int n = current_->trackNodes[t];
        if (n < 0) continue;
        const auto i = static_cast<std::size_t>(n);
        NodePose pose = sampleTrack(*current_, t, rest_[i]);
        if (blending) {
            const NodePose& from = transitionFrom_[i];
            Quaternion q;
            quaternionSlerp(q, from.rotation, pose.rotation, w, 1);
            pose.rotation = q;
            pose.position = Vec3{from.position.x + (pose.position.x - from.position.x) * w,
                                 from.position.y + (pose.position.y - from.position.y) * w,
                                 from.position.z + (pose.position.z - from.position.z) * w, 1.0f};
        }
        Matrix4 m;
        matrixFromQuaternion(m, pose.rotation, pose.position);
        nodes_[i]->setLocalMatrix(m);
    }
}

void Character::writeRestPose() {
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        Matrix4 m;
        matrixFromQuaternion(m, rest_[i].rotation, rest_[i].position);
        nodes_[i]->setLocalMatrix(m);
    }
}

int Character::setMorph(const Morph* morph) {
    morph_ = morph;
    morphTime_ = 0.0f;
    morphFinished_ = morph ? 0 : 1;
    if (morph)
        morph->weightsAt(0.0f, morphWeights_);
    else
        morphWeights_.clear();
    return morph ? 1 : 0;
}

int Character::setMorphByName(const char* name) {
    return setMorph(motionLibrary().findMorph(name));
}

void Character::advanceMorph(float dt) {
    if (!morph_ || morphFinished_) return;
    morphTime_ += dt;
    if (morph_->loops()) {
        morphTime_ = morph_->duration > 0.0f ? std::fmod(morphTime_, morph_->duration) : 0.0f;
    } else if (morphTime_ >= morph_->duration) {
        morphTime_ = morph_->duration;
        morphFinished_ = 1;
    }
    morph_->weightsAt(morphTime_, morphWeights_);
}

int Character::addLimbSolver(const LimbSolver& solver, const Vec3& target) {
    limbs_.push_back(Limb{solver, target});
    return limbSolverCount() - 1;
}

void Character::setLimbTarget(int i, const Vec3& target) {
    if (i >= 0 && i < limbSolverCount()) limbs_[static_cast<std::size_t>(i)].target = target;
}

void Character::updateMotion(float /*dt*/) {
    if (!limbSolvingEnabled) return;
    for (Limb& limb : limbs_)
        limb.solver.solve(limb.target);
}

int Character::tick(float seconds) {
    updateMotion(seconds);
    return GameObject::tick(seconds);
}

namespace {

MotionController* makeCharacter(bool withCollision) {
    if (withCollision) return new CollisionCharacter(true);
    return new Character(true);
}

} // namespace

void installCharacterMaker() {
    setMotionControllerMaker(makeCharacter);
}

} // namespace engine
