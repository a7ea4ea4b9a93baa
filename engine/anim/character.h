// The motion controller of an animated model: binds the model's node table, finds nodes by
// name, holds the flag bits that tell whether the animation or a ragdoll drives the pose,
// and runs its two-bone limb solvers after the model has been posed for the step.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"
#include "engine/physics/limb_solver.h"

#include <cstdint>
#include <vector>

namespace engine {

class VelmiranObject;

class Character : public GameObject {
public:
    static constexpr int NoNode = 255;
    // Pose bits: a physics character clears them while its ragdoll drives the pose and sets
    // them while the animation does.
    enum : std::uint8_t { FlagAnimationPose = 0x10, FlagAnimationPoseHeld = 0x20 };

    explicit Character(bool active = true);
    ~Character() override;

    // The model's nodes, depth first: the root first, a first child before its next sibling.
    virtual void bindModel(VelmiranObject* model);
    // The node's index in the table, or 255 (also for the nodes past the 255th).
    int findNodeIndex(const char* name) const;
    VelmiranObject* node(int index) const;
    int nodeCount() const { return static_cast<int>(nodes_.size()); }
    VelmiranObject* modelRoot() const { return model_; }

    // A solver with its target; returns its place in the list.
    int addLimbSolver(const LimbSolver& solver, const Vec3& target);
    int limbSolverCount() const { return static_cast<int>(limbs_.size()); }
    LimbSolver& limbSolver(int i) { return limbs_[static_cast<std::size_t>(i)].solver; }
    void setLimbTarget(int i, const Vec3& target);

    // The motion update: the pose for the step, then every limb solver in list order when
    // limb solving is on.
    virtual void updateMotion(float dt);
    int tick(float seconds) override;

    std::uint8_t characterFlags = 0;
    std::int32_t limbSolvingEnabled = 0;

private:
    struct Limb {
        LimbSolver solver;
        Vec3 target;
    };
    void collect(VelmiranObject* node);

    VelmiranObject* model_ = nullptr;
    std::vector<VelmiranObject*> nodes_;
    std::vector<Limb> limbs_;
};

} // namespace engine
