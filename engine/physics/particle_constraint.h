// Base of the constraints that a particle system relaxes after every sub-step's integration.
#pragma once

#include <cstdint>

namespace engine {

class ParamFile;

enum ParticleConstraintKind : std::int32_t {
    ConstraintPin = 1,
    ConstraintRigidBodyPin = 2,
    ConstraintBox = 4,
    ConstraintTerrain = 7,
    ConstraintCollision = 8,
};

class ParticleConstraint {
public:
    explicit ParticleConstraint(std::int32_t k) : kind(k) {}
    virtual ~ParticleConstraint() = default;
    ParticleConstraint(const ParticleConstraint&) = delete;
    ParticleConstraint& operator=(const ParticleConstraint&) = delete;

    virtual void setOwner(void* o) { owner = o; }
    virtual void setEnabled(std::int32_t e) { enabled = e; }
    virtual void readParameters(ParamFile* /*file*/) {}
    // h is the sub-step length; firstPass is 1 in the first relaxation pass of the sub-step.
    virtual void solve(float /*h*/, std::int32_t /*firstPass*/) {}

    std::int32_t kind;
    std::int32_t enabled = 1;
    std::int32_t id = -1;
    // The object that built the constraint; informational.
    void* owner = nullptr;
};

} // namespace engine
