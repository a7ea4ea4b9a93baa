// The GPU particle simulation as the particle manager and the emitters see it: emitters
// write each particle once as a record of its start, and the simulation evaluates the
// records in closed form while it draws them. The PC layer implements it; the manager
// makes it through ParticleManager::createSimulation.
#pragma once

#include "engine/core/base_object.h"
#include "engine/core/math/vec3.h"

#include <cstdint>

namespace engine {

class ParticleAtlas;

// One particle as an emitter writes it.
struct ParticleSimulationRecord {
    float start[3] = {};
    // Feet per second.
    float velocity[3] = {};
    // Milliseconds already lived at the write.
    float initialAge = 0.0f;
    // Milliseconds.
    float life = 0.0f;
    float size = 0.0f;
    float growthRate = 0.0f;
    // Bit 0 mirrored in x, bit 1 in y.
    std::uint32_t mirror = 0;
    std::int32_t frame = 0;
    // Frames a second of an animated group, else 0.
    float animationRate = 0.0f;
};

class ParticleSimulation : public BaseObject {
public:
    // Time runs while the simulation is enabled; the first emission enables it.
    virtual int tick(float seconds) = 0;
    virtual bool isEnabled() const = 0;
    virtual void enable() = 0;
    // Every page expires at once (a race restart).
    virtual void expireAll() = 0;
    // Its own copy of the group file; 0 when neither file exists.
    virtual int loadParticleFile(const char* name) = 0;
    // The frames and groups of that copy; GPU emitters choose their groups here.
    virtual const ParticleAtlas& atlas() const = 0;

    // Emission: records are added in order while recordsInUse() is below capacity(), and
    // closeBatch() ends the run that shares the batch state set before it.
    virtual int capacity() const = 0;
    virtual int recordsInUse() const = 0;
    // Records written since the last closed batch.
    virtual int pendingRecords() const = 0;
    // Clears n records after those in use, counts them in use and returns the first;
    // null when they do not fit.
    virtual ParticleSimulationRecord* addRecords(int n) = 0;
    // Each value above 1 counts as 1.
    virtual void setColour(float r, float g, float b, float a) = 0;
    // 0 to 1.
    virtual void setAlphaRange(float minimum, float maximum) = 0;
    // Feet per second squared.
    virtual void setGravity(const Vec3& gravity) = 0;
    virtual void closeBatch(int n) = 0;
};

} // namespace engine
