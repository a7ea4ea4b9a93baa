#include "engine/render/particle_collision.h"

namespace engine {

namespace {

ParticleCollisionMaker collisionMaker = nullptr;

} // namespace

ParticleCollisionMaker setParticleCollisionMaker(ParticleCollisionMaker maker) {
    const ParticleCollisionMaker previous = collisionMaker;
    collisionMaker = maker;
    return previous;
}

std::unique_ptr<ParticleCollision> createParticleCollision(ParticleEmitter& owner, SearchNode* searchNode,
                                                           int maxSearchObjects, float searchRadius) {
    if (!collisionMaker) return nullptr;
    return collisionMaker(owner, searchNode, maxSearchObjects, searchRadius);
}

} // namespace engine
