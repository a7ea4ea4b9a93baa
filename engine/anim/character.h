// The motion controller of an animated model: loads its motion controller file (the model
// and the motions and morphs it plays), binds the model's node table, plays one motion at a
// time (at once or blending from the current pose), poses the nodes as its time advances,
// runs its morph, and runs its two-bone limb solvers after the model has been posed.
#pragma once

#include "engine/core/math/key_cursor.h"
#include "engine/core/math/matrix4.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/vec3.h"
#include "engine/physics/limb_solver.h"
#include "engine/scene/motion_controller.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Morph;
class Motion;
class VelmiranObject;

// The process-wide animation folder prefix put in front of motion controller, motion,
// morph and character collision file names: normally "Anim\", or a track's own folder.
std::string& animationFolderPrefix();

// A character's own binding of a motion: which node each track drives, and where each
// key table was last read.
class MotionInstance {
public:
    explicit MotionInstance(const Motion* motionIn) : motion(motionIn) {}

    const Motion* motion;
    float time = 0.0f;

private:
    friend class Character;
    std::vector<int> trackNodes; // -1 where the model has no node of the track's name
    std::vector<KeyCursor> rotationCursors;
    std::vector<KeyCursor> translationCursors;
};

class Character : public MotionController {
public:
    static constexpr int NoNode = 255;
    // Pose bits: a physics character clears them while its ragdoll drives the pose and sets
    // them while the animation does.
    enum : std::uint8_t { FlagAnimationPose = 0x10, FlagAnimationPoseHeld = 0x20 };

    explicit Character(bool active = true);
    ~Character() override;

    // Reads the motion controller file of that name; without a model of the caller's it
    // loads the file's geometry as a renderable with the lighting type. The model becomes a
    // child of the character, its motions and morphs enter the library. 0, with a trace,
    // when the file is missing or damaged or the model cannot be loaded.
    int load(const char* controllerFile, int lightingType, VelmiranObject* model);
    int loadController(const MotionControllerLoad& request) override;
    VelmiranObject* worldObject() const override { return model_; }

    // The model's nodes, depth first: the root first, a first child before its next sibling.
    // The nodes' local matrices are the rest pose; instances made before are forgotten.
    virtual void bindModel(VelmiranObject* model);
    // The node's index in the table, or 255 (also for the nodes past the 255th).
    int findNodeIndex(const char* name) const;
    VelmiranObject* node(int index) const;
    int nodeCount() const { return static_cast<int>(nodes_.size()); }
    VelmiranObject* modelRoot() const { return model_; }

    MotionInstance* findMotionInstance(const Motion* motion);
    MotionInstance* findMotionInstance(const char* motionName) override;
    MotionInstance* motionInstanceAt(int index) override;
    const char* motionInstanceName(const MotionInstance* instance) const override;
    int playMotion(MotionInstance* instance) override;
    int playMotionWithTransition(MotionInstance* instance, float seconds) override;
    void stopMotion(int resetPose) override;
    int isStopped() const override { return stopped_; }
    int motionFinished() const override { return finished_; }
    // Moves the current motion's time (wrapping a looping one, stopping a finished one at
    // its end) and poses the nodes.
    void advance(float dt) override;
    void writeRestPose() override;
    MotionInstance* currentMotion() const override { return current_; }
    float currentMotionTime() const override { return current_ ? current_->time : 0.0f; }

    int setMorph(const Morph* morph);
    int setMorphByName(const char* name) override;
    void advanceMorph(float dt) override;
    int morphFinished() const override { return morphFinished_; }
    const Morph* morph() const { return morph_; }
    // One weight per target of the morph at its current time.
    const std::vector<float>& morphWeights() const { return morphWeights_; }

    // A solver with its target; returns its place in the list.
    int addLimbSolver(const LimbSolver& solver, const Vec3& target);
    int limbSolverCount() const { return static_cast<int>(limbs_.size()); }
    LimbSolver& limbSolver(int i) { return limbs_[static_cast<std::size_t>(i)].solver; }
    void setLimbTarget(int i, const Vec3& target);

    // Every limb solver in list order when limb solving is on; the pose itself is written
    // when the motion time moves.
    virtual void updateMotion(float dt);
    int tick(float seconds) override;

    std::uint8_t characterFlags = 0;
    std::int32_t limbSolvingEnabled = 0;

private:
    struct Limb {
        LimbSolver solver;
        Vec3 target;
    };
    struct NodePose {
        Quaternion rotation{0, 0, 0, 1};
        Vec3 position{0, 0, 0, 1};
    };
    void collect(VelmiranObject* node);
    // Every node's local rotation and position now.
    void capturePose(std::vector<NodePose>& out) const;
    void applyPose();
    NodePose sampleTrack(MotionInstance& instance, std::size_t track, const NodePose& rest);

    VelmiranObject* model_ = nullptr;
    std::vector<VelmiranObject*> nodes_;
    std::vector<NodePose> rest_;
    std::vector<std::unique_ptr<MotionInstance>> instances_;
    // The motions of the controller file in its order (null where one did not load).
    std::vector<const Motion*> listed_;
    MotionInstance* current_ = nullptr;
    std::int32_t stopped_ = 1;
    std::int32_t finished_ = 0;
    // The pose blended from while a transition runs.
    std::vector<NodePose> transitionFrom_;
    float transitionTime_ = 0.0f;
    float transitionElapsed_ = 0.0f;
    const Morph* morph_ = nullptr;
    float morphTime_ = 0.0f;
    std::int32_t morphFinished_ = 1;
    std::vector<float> morphWeights_;
    std::vector<Limb> limbs_;
};

// Makes the scene's characters from this library: collision characters and plain ones.
void installCharacterMaker();

} // namespace engine
