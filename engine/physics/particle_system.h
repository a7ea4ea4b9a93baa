// The constrained-particle simulator: owns particles, forces and constraints and advances
// them by a frame time in fixed sub-steps (forces, integration, then constraint passes),
// with pre- and post-process listeners once per frame around the sub-steps.
#pragma once

#include "engine/physics/particle_constraint.h"
#include "engine/physics/particle_force.h"
#include "engine/physics/physics_particle.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class PreProcessListener {
public:
    virtual ~PreProcessListener() = default;
    // Once per step, before the sub-steps, with the whole frame time.
    virtual void preProcess(float dt) = 0;
};

class PostProcessListener {
public:
    virtual ~PostProcessListener() = default;
    // Once per step, after the sub-steps, with the whole frame time.
    virtual void postProcess(float dt) = 0;
};

class ForceListener {
public:
    virtual ~ForceListener() = default;
    // Once per sub-step through a ParticleCallbackForce, with the sub-step length.
    virtual void applyForces(float h) = 0;
};

class DisablePhysicsListener {
public:
    virtual ~DisablePhysicsListener() = default;
    // Ticked after each physics step until it returns nonzero; then dropped.
    virtual std::int32_t tick(float dt) = 0;
};

class ParticleSystem {
public:
    // Each array pair starts with the capacity and grows by the step given for it.
    ParticleSystem(void* owner, int particleCapacity, int particleStep, int forceCapacity, int forceStep,
                   int constraintCapacity, int constraintStep, int listenerCapacity, int listenerStep);
    virtual ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // The system takes ownership of what it is given (adding a member again changes nothing
    // and returns 0). A new particle gets its slot as its index and becomes active.
    int addParticle(PhysicsParticle* particle);
    int addForce(ParticleForce* force);
    int addConstraint(ParticleConstraint* constraint);

    // Moves into or out of the active arrays only; 0 when nothing changed.
    int activateParticle(PhysicsParticle* particle);
    int deactivateParticle(PhysicsParticle* particle);
    int activateForce(ParticleForce* force);
    int deactivateForce(ParticleForce* force);

    // Takes a member out of the system and hands it back (null when it was not a member).
    // The last particle moves into the freed slot and its index follows.
    std::unique_ptr<PhysicsParticle> removeParticle(PhysicsParticle* particle);
    std::unique_ptr<ParticleForce> removeForce(ParticleForce* force);

    int addPreProcessListener(PreProcessListener* listener);
    int removePreProcessListener(PreProcessListener* listener);
    int addPostProcessListener(PostProcessListener* listener);
    int removePostProcessListener(PostProcessListener* listener);

    // n = trunc(dt x simulationRate) + 1 sub-steps of dt / n. Does nothing at all while no
    // particle is active.
    void step(float dt);
    // Resets every particle, active or not.
    void resetParticles();

    // Sub-steps a step of dt makes: 0 for a frame time that is negative enough, or not finite.
    int substepCount(float dt) const;

    int particleCount() const { return static_cast<int>(particles_.size()); }
    PhysicsParticle* particle(int i) const { return particles_[i].get(); }
    int forceCount() const { return static_cast<int>(forces_.size()); }
    ParticleForce* force(int i) const { return forces_[i].get(); }
    int constraintCount() const { return static_cast<int>(constraints_.size()); }
    ParticleConstraint* constraint(int i) const { return constraints_[i].get(); }
    const std::vector<PhysicsParticle*>& activeParticles() const { return activeParticles_; }
    const std::vector<ParticleForce*>& activeForces() const { return activeForces_; }
    const std::vector<ParticleConstraint*>& activeConstraints() const { return activeConstraints_; }

    // What a physics file may ask for. The bounds keep the work of one step finite against a
    // damaged file (a rate of millions a second, or billions of passes, would hang the game):
    // a 1/30 s frame makes at most 34 sub-steps of at most 64 passes each. They do not make a
    // step fit a frame: its time grows with the rate, the passes and the constraints (up to
    // 4096 of a file), and at both bounds one step of six 15-part ragdolls on the ground takes
    // about 100 ms, three frames (race_physics_bench); the race's own run 1 pass at 115.
    static constexpr std::int32_t MaxIterations = 64;
    static constexpr float MaxSimulationRate = 1000.0f;
    // Null when a file's passes and rate are within those bounds (a rate from 0, passes
    // from 0), else what is wrong with them.
    static const char* steppingProblem(std::int32_t iterations, float simulationRate);

    // Constraint passes per sub-step.
    std::int32_t iterations = 1;
    // Sub-steps per second that choose the sub-step count.
    float simulationRate = 55.0f;
    // The object that built the system; informational.
    void* owner = nullptr;

private:
    std::vector<std::unique_ptr<PhysicsParticle>> particles_;
    std::vector<std::unique_ptr<ParticleForce>> forces_;
    std::vector<std::unique_ptr<ParticleConstraint>> constraints_;
    std::vector<PhysicsParticle*> activeParticles_;
    std::vector<ParticleForce*> activeForces_;
    std::vector<ParticleConstraint*> activeConstraints_;
    std::vector<PreProcessListener*> preProcessListeners_;
    std::vector<PostProcessListener*> postProcessListeners_;
    int particleStep_;
    int forceStep_;
    int constraintStep_;
    int listenerStep_;
};

} // namespace engine
