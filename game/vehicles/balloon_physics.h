// A group of hot-air balloons over a level: each a rigid body in a particle system of the
// group's own, pushed by a smooth pseudo-random wind, held between a lowest and a highest
// altitude over the terrain, kept within a radius of the level's middle, kept apart from each
// other and never below the ground. One balloon's force is worked out each tick, in turn, and
// pushes it on every sub-step until its turn comes again.
#pragma once

#include "engine/core/game_object.h"
#include "engine/physics/particle_system.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class ParamFile;
class ParticleCallbackForce;
class PhysicsObject;
class SearchNode;
class TerrainSurface;
class VelmiranObject;
} // namespace engine

namespace game {

class BalloonPhysics : public engine::GameObject, public engine::ForceListener {
public:
    struct Balloon {
        engine::Vec3 groundPoint{0, 0, 0, 1};
        engine::Vec3 groundNormal{0, 1, 0, 0};
        engine::Vec3 force;
        float phase[3] = {};
        engine::PhysicsObject* body = nullptr; // owned
        engine::VelmiranObject* sceneObject = nullptr;
    };

    explicit BalloonPhysics(bool active = true);
    ~BalloonPhysics() override;
    BalloonPhysics(const BalloonPhysics&) = delete;
    BalloonPhysics& operator=(const BalloonPhysics&) = delete;

    // The group's name, ground and search nodes; room for capacity balloons; a child of
    // parent (when given) ticked with it. 0 without a terrain.
    int create(int capacity, const char* name, engine::TerrainSurface* terrainIn,
               engine::SearchNode* searchNodeIn, engine::SearchNode* collisionSearchNodeIn,
               engine::GameObject* parent);
    // What a balloon file may give the group: distances within MaxDistance feet (from 0, the
    // altitudes either way), a force strength from 0 to MaxForceStrength pounds a foot, wind of
    // at most MaxWindStrength pounds and MaxWindIntensity on each axis. Beyond them the
    // limits' springs and the wind throw a balloon out of any world in a few ticks.
    static constexpr float MaxDistance = 1.0e6f;
    static constexpr float MaxForceStrength = 1000.0f;
    static constexpr float MaxWindStrength = 1.0e4f;
    static constexpr float MaxWindIntensity = 100.0f;

    // The scene object becomes a balloon, its body read from the file's selected section,
    // whose balloon keys set the group's values: a key that is not a finite number keeps the
    // value before it, one beyond its range is brought into it, each traced with the file's
    // name. 0 when it cannot be made or there is no room.
    int addBalloon(engine::VelmiranObject* sceneObject, engine::ParamFile& paramFile,
                   const char* fileName = "");
    // Sub-steps a second; a rate outside 0 to ParticleSystem::MaxSimulationRate is refused
    // (false, the rate unchanged).
    bool setSimulationRate(float hz);

    int tick(float dt) override;
    // Every sub-step: each balloon's stored force.
    void applyForces(float h) override;
    // The force of balloon i from its body's state now.
    void computeForce(int i);

    int balloonCount() const { return static_cast<int>(balloons_.size()); }
    const Balloon& balloon(int i) const { return balloons_[static_cast<std::size_t>(i)]; }
    engine::ParticleSystem& particleSystem() { return system_; }
    const std::string& name() const { return name_; }

    engine::Vec3 windStrength{0, 0, 0, 0};
    engine::Vec3 windIntensity{0, 0, 0, 0};
    float minBalloonCollisionDistance = 0.0f;
    float maxWorldCenterDistance = 0.0f;
    float minAltitude = 0.0f;
    float maxAltitude = 0.0f;
    float collisionForceStrength = 0.0f;
    float windTime = 0.0f;
    int nextBalloon = 0;
    engine::Vec3 worldCentre{0, 0, 0, 1};

private:
    engine::ParticleSystem system_;
    engine::ParticleCallbackForce* force_ = nullptr; // owned by the system
    engine::TerrainSurface* terrain_ = nullptr;
    engine::SearchNode* searchNode_ = nullptr;
    engine::SearchNode* collisionSearchNode_ = nullptr;
    std::vector<Balloon> balloons_;
    std::size_t capacity_ = 0;
    std::string name_;
};

} // namespace game
