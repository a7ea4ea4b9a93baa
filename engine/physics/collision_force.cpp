#include "engine/physics/collision_force.h"

#include "engine/core/data/param_file.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/physics_rigid_body_particle.h"

namespace engine {

CollisionForce::~CollisionForce() {
    if (model) model->release();
}

void CollisionForce::attach(PhysicsRigidBodyParticle* particleIn, SearchNode* searchNode,
                            TerrainSurface* terrain) {
    if (model) model->release();
    particle = particleIn;
    model = new SphereCollisionModel(true);
    model->attach(particleIn, searchNode, terrain);
}

void CollisionForce::apply(float h) {
    if (!enabled || !particle || !particle->enabled || !model) return;
    model->beginStep();
    model->gatherContacts(h);
    model->resolveContacts(1);
}

void CollisionForce::readParameters(ParamFile* file) {
    struct Key {
        const char* name;
        float defaultValue;
    };
    static const Key keys[] = {{"MaxCompression", 0},
                               {"Spring", 0},
                               {"Damping", 0},
                               {"Restitution", 0},
                               {"BodyMaxCompression", -1},
                               {"BodySpring", -1},
                               {"BodyDamping", -1},
                               {"BodyRestitution", -1},
                               {"Friction", 0},
                               {"BodyFriction", -1}};
    float v[10];
    for (int i = 0; i < 10; ++i) {
        v[i] = keys[i].defaultValue;
        if (file) file->readFloat(keys[i].name, keys[i].defaultValue, &v[i]);
    }
    setParameters(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
}

void CollisionForce::setParameters(float maxCompression, float spring, float damping, float restitution,
                                   float bodyMaxCompression, float bodySpring, float bodyDamping,
                                   float bodyRestitution, float friction, float bodyFriction) {
    if (!model) return;
    model->setSpringParameters(maxCompression, spring, damping, restitution, bodyMaxCompression, bodySpring,
                               bodyDamping, bodyRestitution);
    model->setFriction(friction, bodyFriction);
    for (int i = 0; i < CollisionModel::FrictionZoneCount; ++i)
        model->setFrictionZone(i, friction);
}

} // namespace engine
