// Particles against the finite planes near an emitter: the emitter keeps one of these while
// its parameters ask for collision. The collision shapes live above the render library, so
// the physics installs the maker; without a maker emitters predict no contacts.
#pragma once

#include "engine/core/math/vec3.h"

#include <memory>

namespace engine {

class ParticleEmitter;
class SearchNode;

class ParticleCollision {
public:
    virtual ~ParticleCollision() = default;
    // Moves the search sphere to centre and refreshes the planes kept near it.
    virtual void gather(const Vec3& centre) = 0;
    virtual int planeCount() const = 0;
    // The nearest of the kept planes that the segment crosses: 1 with the contact point and
    // the plane's normal, after telling the plane's listeners; 0 when none is crossed.
    virtual int predict(const Vec3& start, const Vec3& end, Vec3* contact, Vec3* normal) = 0;
};

// Makes the collision of an emitter: its shapes become children of owner, entered in
// searchNode; null when it cannot be had.
using ParticleCollisionMaker = std::unique_ptr<ParticleCollision> (*)(ParticleEmitter& owner,
                                                                      SearchNode* searchNode,
                                                                      int maxSearchObjects,
                                                                      float searchRadius);
// Returns the previous maker.
ParticleCollisionMaker setParticleCollisionMaker(ParticleCollisionMaker maker);
std::unique_ptr<ParticleCollision> createParticleCollision(ParticleEmitter& owner, SearchNode* searchNode,
                                                           int maxSearchObjects, float searchRadius);

} // namespace engine
