// The toy cars of a level that drive along recorded paths: the "Body" track of a motion gives
// timed key positions, a cubic Hermite spline runs through them, and each frame the car's
// model is placed on it heading along its way, its up vector from the ground, its wheels
// spinning by the distance covered and its front wheels steering into bends. The physics
// form turns into a tumbling body when something hits it and goes back to its path once it
// has come to rest and a delay has passed.
#pragma once

#include "engine/physics/collision_object.h"
#include "engine/physics/particle_system.h"
#include "engine/physics/physics_body.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Motion;
class PhysicsManager;
class PhysicsObject;
class RayCollisionObject;
class SearchNode;
class TerrainSurface;
class VelmiranObject;
} // namespace engine

namespace game {

class CarProcedural : public engine::PhysicsAnimatedBody {
public:
    static constexpr float RayReach = 5.0f;
    static constexpr int MaxWheels = 6;
    static constexpr const char* WheelNames[MaxWheels] = {"TireFrontL", "TireFrontR", "TireBackL",
                                                          "TireBackR",  "TireMidL",   "TireMidR"};
    static constexpr const char* BodyTrack = "Body";
    // A path's keys lie within this many feet of the origin on every axis.
    static constexpr float MaxCoordinate = 1.0e6f;
    // The front wheels' steer: 20 times the turn of the heading, at most 30 degrees.
    static constexpr float SteerGain = 20.0f;
    static constexpr float MaxSteer = 0.5236f;
    // A new up vector more than 45 degrees from the old one is not blended in.
    static constexpr float UpBlendCosine = 0.707f;
    enum LightingType : int { LightingDefault = 0, LightingDynamic = 1, LightingOther = 2 };
    // "default" 0, "dynamic" 1, anything else 2.
    static int lightingTypeOf(const char* name);

    struct PathKey {
        float time = 0.0f;
        // The arc length to the next key; 0 for the last.
        float segmentLength = 0.0f;
        engine::Vec3 position{0, 0, 0, 1};
        engine::Vec3 normal{0, 0, 0, 0};
    };

    explicit CarProcedural(bool active = true);
    ~CarProcedural() override;

    // A car on the path of the motion named (under the animation folder), or null, the car
    // released, when the path cannot be loaded.
    static CarProcedural* create(const char* modelName, const char* collisionName,
                                 engine::TerrainSurface* terrain, const char* motionName,
                                 engine::SearchNode* searchNode, engine::SearchNode* collisionSearchNode,
                                 int lightingType, float headingFilter, float normalFilter, float timeScale,
                                 int pathIsLevel, int steerFrontTires, float lagDistance, int driveOnGround,
                                 int collidesWithOthers, int presampleTerrain);
    // The same on this car: model, collision, wheels and path. 0 when the path cannot be loaded.
    int setup(const char* modelName, const char* collisionName, engine::TerrainSurface* terrain,
              const char* motionName, engine::SearchNode* searchNode, engine::SearchNode* collisionSearchNode,
              int lightingType, float headingFilter, float normalFilter, float timeScale, int pathIsLevel,
              int steerFrontTires, float lagDistance, int driveOnGround, int collidesWithOthers,
              int presampleTerrain);
    // The motion file of that path ("<path>.MOT"), through the motion library. 0 when it is
    // missing, damaged or has no "Body" track with keys.
    int loadPath(const char* path);
    // The path from a motion's "Body" track; 0 without one.
    int loadPathFromMotion(const engine::Motion& motion);
    void setPathTime(float time, int snap);
    // The path time distance feet behind time along the path (cyclically); time itself for
    // a distance that is not positive or a path without length.
    float timeBehind(float time, float distance);
    // The spline at a path time; the origin for an empty path.
    engine::Vec3 positionAt(float time);

    int tick(float dt) override;

    int keyCount() const { return static_cast<int>(keys_.size()); }
    const PathKey& key(int i) const { return keys_[static_cast<std::size_t>(i)]; }
    float duration() const { return duration_; }
    float pathTime() const { return time_; }
    float segmentFraction() const { return segmentFraction_; }
    float pathLength() const;
    engine::VelmiranObject* model() const { return model_; }
    int wheelCount() const { return wheelCount_; }
    engine::VelmiranObject* wheel(int i) const { return wheels_[i]; }

    // Settings.
    float headingFilter = 0.5f;
    float normalFilter = 0.2f;
    float timeScale = 1.0f;
    float lagDistance = 0.0f;
    std::int32_t pathIsLevel = 0;
    std::int32_t steerFrontTires = 1;
    std::int32_t driveOnGround = 1;
    std::int32_t presampleTerrain = 0;
    std::int32_t snap = 0;

    // State.
    engine::Vec3 position{0, 0, 0, 1};
    engine::Vec3 previousPosition{0, 0, 0, 1};
    engine::Vec3 heading{0, 0, 1, 0};
    engine::Vec3 up{0, 1, 0, 0};
    engine::Vec3 bodyOffset{0, 0, 0, 1};
    float height = 0.0f;
    float wheelSpin = 0.0f;
    float wheelSteer = 0.0f;
    float inverseWheelRadius = 1.0f;
    float levelHeight = 0.0f;
    std::int32_t levelHeightFrozen = 0;
    std::int32_t firstTick = 1;

protected:
    // The model's collision objects on or off (the physics form hands them over).
    void setCollisionActive(bool on);
    // Moves the path time by dt at the car's time scale, cyclically.
    void advancePathTime(float dt);
    engine::CollisionObject* modelCollision() const { return modelCollision_; }
    engine::CollisionObject* meshCollision() const { return meshCollision_; }

private:
    void selectSegment(float time);
    void computeTangents();
    void placeOnGround(const engine::Vec3& p, engine::Vec3& newUp);
    void releaseCollision();

    std::vector<PathKey> keys_;
    float duration_ = 0.0f;
    float time_ = 0.0f;
    // The key at or before the time, the one after it and their tangents.
    int segment_ = 0;
    bool tangentsStale_ = true;
    engine::Vec3 tangent0_, tangent1_;
    float segmentFraction_ = 0.0f;
    engine::Motion* motion_ = nullptr; // one reference of the library's
    engine::VelmiranObject* model_ = nullptr;
    engine::VelmiranObject* wheels_[MaxWheels] = {};
    int wheelCount_ = 0;
    engine::TerrainSurface* terrain_ = nullptr;
    engine::RayCollisionObject* ray_ = nullptr;
    engine::CollisionObject* modelCollision_ = nullptr;
    engine::CollisionObject* meshCollision_ = nullptr;
    float previousLevelHeight_ = -3.4028235e38f;
};

// The toy car that something can hit: the first contact hands it to a rigid body that tumbles
// from its pose and velocity; once at rest, after the body's reset time, it goes back to its
// path.
class PhysicsCarProcedural : public CarProcedural, public engine::CollisionListener {
public:
    explicit PhysicsCarProcedural(bool active = true);
    ~PhysicsCarProcedural() override;

    // The car, then its body on the model with the parameters of "<sceneFolder><model>.pco"
    // (section "PhysicsPart1"), out of the world until hit.
    static PhysicsCarProcedural*
    create(const char* modelName, const char* collisionName, engine::TerrainSurface* terrain,
           const char* motionName, engine::SearchNode* searchNode, engine::SearchNode* collisionSearchNode,
           int lightingType, float headingFilter, float normalFilter, float timeScale, int pathIsLevel,
           int steerFrontTires, float lagDistance, int driveOnGround, int collidesWithOthers,
           int presampleTerrain, engine::PhysicsManager* manager, const char* sceneFolder);
    int setupPhysics(engine::PhysicsManager* manager, const char* modelName, const char* sceneFolder,
                     engine::TerrainSurface* terrain, engine::SearchNode* collisionSearchNode);

    void collided(engine::CollisionObject* self, engine::CollisionObject* other) override;
    void hit(engine::CollisionObject* self, engine::CollisionObject* other) override;
    int tick(float dt) override;

    // The first contact: the body takes over from the path.
    void startTumbling();
    engine::PhysicsObject* physics() const { return physics_; }
    // Seconds after coming to rest until the car goes back (the body's reset time, else this).
    float restDelay = 3.0f;

    std::int32_t hitFlag = 0;
    std::int32_t wasHit = 0;
    std::int32_t handOvers = 0;

private:
    class RestListener : public engine::DisablePhysicsListener {
    public:
        explicit RestListener(PhysicsCarProcedural& o) : owner(o) {}
        std::int32_t tick(float dt) override;
        PhysicsCarProcedural& owner;
    };
    std::int32_t restTick(float dt);

    engine::PhysicsObject* physics_ = nullptr; // a child
    engine::PhysicsManager* manager_ = nullptr;
    RestListener restListener_{*this};
    float restTimer_ = -1.0f;
};

} // namespace game
