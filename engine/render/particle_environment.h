// What the particles ask of the game around them: the view being prepared, the game's
// cameras and the zones' search nodes. The game implements it and hands it to the particle
// manager; without it emitters see no camera and no zones.
#pragma once

#include "engine/core/math/vec3.h"

namespace engine {

class SearchNode;

class ParticleEnvironment {
public:
    virtual ~ParticleEnvironment() = default;

    // The camera of the view being prepared: its position and forward axis. False when
    // no view is being prepared.
    virtual bool currentCamera(Vec3& position, Vec3& forward) const {
        (void)position;
        (void)forward;
        return false;
    }
    // The distance from point to the nearest of the game's view cameras; false when the
    // game has none.
    virtual bool nearestCamera(const Vec3& point, float& distance) const {
        (void)point;
        (void)distance;
        return false;
    }
    virtual SearchNode* renderSearchNode(int zone) const {
        (void)zone;
        return nullptr;
    }
    virtual SearchNode* collisionSearchNode(int zone) const {
        (void)zone;
        return nullptr;
    }
};

} // namespace engine
