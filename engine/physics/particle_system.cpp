#include "engine/physics/particle_system.h"

#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Storage grows by a fixed step, never while stepping.
template <class T> void reserveStep(std::vector<T>& array, int step) {
    if (array.size() == array.capacity())
        array.reserve(array.size() + static_cast<std::size_t>(std::max(step, 1)));
}

template <class T> bool contains(const std::vector<T*>& array, const T* item) {
    return std::find(array.begin(), array.end(), item) != array.end();
}

template <class T> int appendUnique(std::vector<T*>& array, T* item, int step) {
    if (!item || contains(array, item)) return 0;
    reserveStep(array, step);
    array.push_back(item);
    return 1;
}

// The last element takes the freed slot; returns the slot, or -1 when absent.
template <class T> int removeUnordered(std::vector<T*>& array, const T* item) {
    auto it = std::find(array.begin(), array.end(), item);
    if (it == array.end()) return -1;
    *it = array.back();
    array.pop_back();
    return static_cast<int>(it - array.begin());
}

template <class T> int findOwned(const std::vector<std::unique_ptr<T>>& array, const T* item) {
    for (std::size_t i = 0; i < array.size(); ++i)
        if (array[i].get() == item) return static_cast<int>(i);
    return -1;
}

template <class T> int appendOwned(std::vector<std::unique_ptr<T>>& array, T* item, int step) {
    if (!item || findOwned(array, item) >= 0) return 0;
    reserveStep(array, step);
    array.emplace_back(item);
    return 1;
}

// Takes the element out of its slot, moving the last one in; returns the freed slot or -1.
template <class T> int takeOwned(std::vector<std::unique_ptr<T>>& array, T* item, std::unique_ptr<T>& out) {
    const int slot = findOwned(array, item);
    if (slot < 0) return -1;
    out = std::move(array[slot]);
    array[slot] = std::move(array.back());
    array.pop_back();
    return slot;
}

} // namespace

ParticleSystem::ParticleSystem(void* o, int particleCapacity, int particleStep, int forceCapacity,
                               int forceStep, int constraintCapacity, int constraintStep,
                               int listenerCapacity, int listenerStep)
    : owner(o), particleStep_(particleStep), forceStep_(forceStep), constraintStep_(constraintStep),
      listenerStep_(listenerStep) {
    const auto capacity = [](int c) { return static_cast<std::size_t>(std::max(c, 0)); };
    particles_.reserve(capacity(particleCapacity));
    activeParticles_.reserve(capacity(particleCapacity));
    forces_.reserve(capacity(forceCapacity));
    activeForces_.reserve(capacity(forceCapacity));
    constraints_.reserve(capacity(constraintCapacity));
    activeConstraints_.reserve(capacity(constraintCapacity));
    preProcessListeners_.reserve(capacity(listenerCapacity));
    postProcessListeners_.reserve(capacity(listenerCapacity));
}

ParticleSystem::~ParticleSystem() = default;

int ParticleSystem::addParticle(PhysicsParticle* p) {
    if (!appendOwned(particles_, p, particleStep_)) return 0;
    p->index = static_cast<std::int32_t>(particles_.size()) - 1;
    return appendUnique(activeParticles_, p, particleStep_);
}

int ParticleSystem::addForce(ParticleForce* f) {
    if (!appendOwned(forces_, f, forceStep_)) return 0;
    return appendUnique(activeForces_, f, forceStep_);
}

int ParticleSystem::addConstraint(ParticleConstraint* c) {
    if (!appendOwned(constraints_, c, constraintStep_)) return 0;
    return appendUnique(activeConstraints_, c, constraintStep_);
}

int ParticleSystem::activateParticle(PhysicsParticle* p) {
    return appendUnique(activeParticles_, p, particleStep_);
}
int ParticleSystem::deactivateParticle(PhysicsParticle* p) {
    return removeUnordered(activeParticles_, p) >= 0;
}
int ParticleSystem::activateForce(ParticleForce* f) {
    return appendUnique(activeForces_, f, forceStep_);
}
int ParticleSystem::deactivateForce(ParticleForce* f) {
    return removeUnordered(activeForces_, f) >= 0;
}

std::unique_ptr<PhysicsParticle> ParticleSystem::removeParticle(PhysicsParticle* p) {
    removeUnordered(activeParticles_, p);
    std::unique_ptr<PhysicsParticle> taken;
    const int slot = takeOwned(particles_, p, taken);
    if (slot < 0) return nullptr;
    if (slot < static_cast<int>(particles_.size())) particles_[slot]->index = slot;
    taken->index = -1;
    return taken;
}

std::unique_ptr<ParticleForce> ParticleSystem::removeForce(ParticleForce* f) {
    removeUnordered(activeForces_, f);
    std::unique_ptr<ParticleForce> taken;
    takeOwned(forces_, f, taken);
    return taken;
}

int ParticleSystem::addPreProcessListener(PreProcessListener* l) {
    return appendUnique(preProcessListeners_, l, listenerStep_);
}
int ParticleSystem::removePreProcessListener(PreProcessListener* l) {
    return removeUnordered(preProcessListeners_, l) >= 0;
}
int ParticleSystem::addPostProcessListener(PostProcessListener* l) {
    return appendUnique(postProcessListeners_, l, listenerStep_);
}
int ParticleSystem::removePostProcessListener(PostProcessListener* l) {
    return removeUnordered(postProcessListeners_, l) >= 0;
}

const char* ParticleSystem::steppingProblem(std::int32_t iterationCount, float rate) {
    if (iterationCount < 0 || iterationCount > MaxIterations) return "the iteration count is outside 0 to 64";
    if (!(rate >= 0.0f && rate <= MaxSimulationRate))
        return "the simulation rate is outside 0 to 1000 a second";
    return nullptr;
}

int ParticleSystem::substepCount(float dt) const {
    const float steps = dt * simulationRate;
    // A frame time too large (or not a number) to count sub-steps for runs none, rather than
    // an undefined conversion or billions of sub-steps.
    if (!(steps < static_cast<float>(std::numeric_limits<int>::max() - 1))) {
        platform::trace(platform::TraceLevel::Warning, "Physics", "frame time %g gives no sub-steps",
                        static_cast<double>(dt));
        return 0;
    }
    if (steps <= -1.0f) return 0;
    return static_cast<int>(steps) + 1;
}

void ParticleSystem::step(float dt) {
    if (activeParticles_.empty()) return;

    for (std::size_t i = 0; i < preProcessListeners_.size(); ++i)
        preProcessListeners_[i]->preProcess(dt);

    const int n = substepCount(dt);
    const float h = n > 0 ? dt / static_cast<float>(n) : 0.0f;
    for (int s = 0; s < n; ++s) {
        for (std::size_t i = 0; i < activeForces_.size(); ++i)
            activeForces_[i]->apply(h);
        for (std::size_t i = 0; i < activeParticles_.size(); ++i) {
            PhysicsParticle* p = activeParticles_[i];
            if (!p->enabled) continue;
            p->integrate(h);
            p->endSubstep();
        }
        if (activeConstraints_.empty()) continue;
        for (std::int32_t pass = 0; pass < iterations; ++pass)
            for (std::size_t i = 0; i < activeConstraints_.size(); ++i)
                activeConstraints_[i]->solve(h, pass == 0 ? 1 : 0);
    }

    for (std::size_t i = 0; i < postProcessListeners_.size(); ++i)
        postProcessListeners_[i]->postProcess(dt);
}

void ParticleSystem::resetParticles() {
    for (auto& p : particles_)
        p->reset();
}

} // namespace engine
