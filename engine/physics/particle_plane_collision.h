// The particles' collision with the finite planes near an emitter: a search sphere and a
// prediction ray, children of the emitter, and the planes the sphere's search keeps.
#pragma once

#include "engine/render/particle_collision.h"

#include <vector>

namespace engine {

class CollisionFinitePlane;
class DynamicRayCollisionObject;
class SphereCollisionObject;

class ParticlePlaneCollision : public ParticleCollision {
public:
    ParticlePlaneCollision(ParticleEmitter& owner, SearchNode* searchNode, int maxSearchObjects,
                           float searchRadius);
    // The shapes leave the emitter and go.
    ~ParticlePlaneCollision() override;
    ParticlePlaneCollision(const ParticlePlaneCollision&) = delete;
    ParticlePlaneCollision& operator=(const ParticlePlaneCollision&) = delete;

    void gather(const Vec3& centre) override;
    int planeCount() const override { return static_cast<int>(planes_.size()); }
    int predict(const Vec3& start, const Vec3& end, Vec3* contact, Vec3* normal) override;

    SphereCollisionObject* sphere() const { return sphere_; }
    DynamicRayCollisionObject* ray() const { return ray_; }
    CollisionFinitePlane* plane(int i) const { return planes_[static_cast<std::size_t>(i)].plane; }

private:
    struct Kept {
        CollisionFinitePlane* plane;
        float distance;
    };

    ParticleEmitter& owner_;
    SphereCollisionObject* sphere_ = nullptr;
    DynamicRayCollisionObject* ray_ = nullptr;
    std::vector<Kept> planes_;
    int maxPlanes_ = 0;
    // Squared distances: the search box's half size squared, and the keeping limit.
    float searchExtent_ = 0.0f;
    float limit_ = 0.0f;
    Vec3 lastCentre_{0, 0, 0, 1};
    bool valid_ = false;
};

// Makes emitters predict their particles' contacts with finite planes.
void installParticlePlaneCollision();

} // namespace engine
