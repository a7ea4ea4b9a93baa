// Makes one rigid-body particle collide with the world: a sphere collision model of its own,
// gathered and resolved inside the particle system's sub-step rather than by the manager.
#pragma once

#include "engine/physics/particle_force.h"

namespace engine {

class PhysicsRigidBodyParticle;
class SearchNode;
class SphereCollisionModel;
class TerrainSurface;

class CollisionForce : public ParticleForce {
public:
    CollisionForce() = default;
    ~CollisionForce() override;

    // Creates the model: one sphere of the particle's radius in the search node.
    void attach(PhysicsRigidBodyParticle* particleIn, SearchNode* searchNode, TerrainSurface* terrain);
    void apply(float h) override;
    // Reads the ten keys of the section, with their defaults, and sets them.
    void readParameters(ParamFile* file) override;
    // Values in the order of the keys: MaxCompression, Spring, Damping, Restitution, their
    // four body counterparts, Friction and BodyFriction.
    virtual void setParameters(float maxCompression, float spring, float damping, float restitution,
                               float bodyMaxCompression, float bodySpring, float bodyDamping,
                               float bodyRestitution, float friction, float bodyFriction);

    PhysicsRigidBodyParticle* particle = nullptr;
    // Owned: released with the force.
    SphereCollisionModel* model = nullptr;
};

} // namespace engine
