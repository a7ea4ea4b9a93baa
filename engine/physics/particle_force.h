// Forces: objects a particle system applies at the start of every sub-step. The base and the
// two simple kinds live here; the torsion spring has its own file.
#pragma once

#include "engine/core/math/vec3.h"

#include <cstdint>

namespace engine {

class ForceListener;
class ParamFile;
class PhysicsParticle;

class ParticleForce {
public:
    ParticleForce() = default;
    virtual ~ParticleForce() = default;
    ParticleForce(const ParticleForce&) = delete;
    ParticleForce& operator=(const ParticleForce&) = delete;

    // h is the sub-step length.
    virtual void apply(float /*h*/) {}
    virtual void setEnabled(std::int32_t e) { enabled = e; }
    // Reads the force's keys from the file's selected section.
    virtual void readParameters(ParamFile* /*file*/) {}

    std::int32_t enabled = 1;
    // The loader's index of the force in its file; informational.
    std::int32_t id = -1;
};

// Hands every sub-step to a listener, which adds its own forces and torques. The enabled
// flag is not consulted: the listener's owner decides.
class ParticleCallbackForce : public ParticleForce {
public:
    void apply(float h) override;
    virtual void setListener(ForceListener* l) { listener = l; }

    ForceListener* listener = nullptr; // not owned
};

// Adds a fixed force to one particle every sub-step, in full (it is a force, not an impulse).
// With a source set, the source's value at the time of each sub-step is used.
class ParticleConstantForce : public ParticleForce {
public:
    void apply(float h) override;
    void attach(const Vec3* source, PhysicsParticle* p) {
        vectorSource = source;
        particle = p;
    }

    const Vec3* vectorSource = nullptr; // owned by the caller
    Vec3 vector = ZeroPoint;
    PhysicsParticle* particle = nullptr;
};

} // namespace engine
