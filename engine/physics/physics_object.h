// The rigid body of the game world: a scene node moved by a rigid-body particle, a
// collision model with its ray set, body object and high-speed ray, the body's weight
// every sub-step, the pose written back after every step, a check that it stays in the
// world, and rest logic that switches the physics off and can reset the body later.
#pragma once

#include "engine/physics/collision_object.h"
#include "engine/physics/particle_system.h"
#include "engine/world/searchable_object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class CollisionModel;
class CollisionQuery;
class DynamicRayCollisionObject;
class ParamFile;
class ParticleCallbackForce;
class PhysicsManager;
class PhysicsRigidBodyParticle;
class RayCollisionObject;
class SearchNode;
class TerrainSurface;
class VelmiranObject;

// Values a body keeps apart from its particle; bodies made with the same slot share one.
struct PhysicsParameters {
    float gravityScale = 1.0f;
    // World force every sub-step: (0, -Weight x GravityScale, 0).
    Vec3 weightForce = ZeroPoint;
    float speedThreshold = 0.3f;
    float angularRateThreshold = 0.3f;
    float accelerationThreshold = FltMax;
    float angularAccelerationThreshold = FltMax;
    float speedImpulseThreshold = FltMax;
    float angularSpeedImpulseThreshold = FltMax;
    float minimumResetHeight = 0.0f;
    // Seconds after coming to rest until the body goes back to its start; negative: never.
    float resetTime = -1.0f;
    std::uint32_t wakeTypeMask = 0;
    TerrainSurface* terrain = nullptr;
    std::int32_t value = 0;
    std::string name;
};
using PhysicsParameterSlot = std::shared_ptr<PhysicsParameters>;

class PhysicsObject : public SearchableGameObject,
                      public PreProcessListener,
                      public PostProcessListener,
                      public CollisionListener,
                      public ForceListener {
public:
    enum : std::uint8_t {
        FlagCollision = 0x01,
        FlagWakeOnContact = 0x02,
        FlagRegisterRestListener = 0x04,
        FlagRestListener = 0x08,
        FlagInsertIntoRenderSearch = 0x10,
        FlagTickWhileEnabled = 0x20,
        FlagStopTickingWhenDisabled = 0x40,
        FlagDetectWhenDisabled = 0x80,
    };
    enum : std::uint8_t {
        Flag2ResetOffEdge = 0x01,
        Flag2NodeInRenderSearch = 0x02,
        Flag2GeometryPrepared = 0x04,
        Flag2JustEnabled = 0x20,
        Flag2ResetBelowMinimum = 0x40,
    };

    explicit PhysicsObject(bool active = true);
    ~PhysicsObject() override;

    virtual void setSearchKind(std::int32_t kind) { searchKind = kind; }
    // Makes the given node the body's renderable, starting from its present pose. The
    // slot, when given, shares one parameter record between the bodies made with it;
    // without a system the manager's is used. Returns the body's object, or null.
    virtual GameObject* createWithObject(VelmiranObject* nodeIn, TerrainSurface* terrain, std::int32_t value,
                                         const char* name, SearchNode* renderNode, SearchNode* collisionNode,
                                         PhysicsManager* managerIn, PhysicsParameterSlot* slot,
                                         ParticleSystem* systemIn);
    // The same without the node's own render search registration.
    virtual GameObject* createWithObjectUnmanaged(VelmiranObject* nodeIn, TerrainSurface* terrain,
                                                  std::int32_t value, const char* name,
                                                  SearchNode* renderNode, SearchNode* collisionNode,
                                                  PhysicsManager* managerIn, PhysicsParameterSlot* slot,
                                                  ParticleSystem* systemIn);
    // Loads the named model into a new renderable child and starts the body from the given
    // pose; a zero position starts it at the model's own local translation, which is then
    // cleared. Returns the body's object, or null when the model cannot be loaded.
    virtual GameObject* create(const Vec3& position, const Vec3& forward, const Vec3& up,
                               TerrainSurface* terrain, std::int32_t value, const char* name,
                               SearchNode* renderNode, SearchNode* collisionNode, std::int32_t loadFlags,
                               PhysicsManager* managerIn, PhysicsParameterSlot* slot,
                               ParticleSystem* systemIn);
    virtual int setupCollision(TerrainSurface* terrain, std::int32_t value, const char* name,
                               SearchNode* renderNode, SearchNode* collisionNode, PhysicsManager* managerIn,
                               PhysicsParameterSlot* slot, ParticleSystem* systemIn);
    virtual void insertIntoSearch(SearchNode* searchNode, SearchMethodBits methods);
    virtual void updateSearchBounds();
    virtual void resetToStart();
    virtual void setStartPose(const Vec3& position, const Vec3& forward, const Vec3& up);
    virtual void placeAt(const Vec3& position, const Vec3& forward, const Vec3& up);
    // Reads the keys of the file's selected section; a section with a number or vector that
    // is not finite is left out whole (traced).
    virtual void readParameters(ParamFile* file);
    // Whether readParameters would take the selected section; the reason when not.
    static bool checkParameters(ParamFile* file, std::string* error);
    // With the high-speed ray: the node's motion since the last call, tested against the
    // query's list; a node that went through a surface is put back 1 ft in front of it.
    virtual void sweepNodeMotion();
    virtual void collide(float h);
    virtual bool isPositionValid(const Vec3& origin);
    virtual void updateCollisionSearch();
    virtual bool isAtRest();
    virtual void removeFromWorld(std::int32_t hide);
    virtual void enablePhysics();
    virtual void disablePhysics();
    virtual void setName(const char* text);
    virtual const char* getName() const;

    void activate() override;
    int tick(float seconds) override;
    int prepareGeometry() override;

    void preProcess(float dt) override;
    void applyForces(float h) override;
    void postProcess(float dt) override;
    void collided(CollisionObject* self, CollisionObject* other) override;
    void hit(CollisionObject* self, CollisionObject* other) override;
    // The rest logic, ticked through restListener() by the manager after each physics step;
    // nonzero when the manager may drop the listener.
    std::int32_t restTick(float dt);
    DisablePhysicsListener* restListener() { return &restListener_; }

    PhysicsRigidBodyParticle* body() const { return particle; }
    CollisionModel* collisionModel() const { return model; }
    RayCollisionObject* mesh() const { return meshObject; }
    CollisionObject* plane() const { return planeObject; }
    DynamicRayCollisionObject* highSpeedRay() const { return rayObject; }
    VelmiranObject* sceneNode() const { return node; }
    PhysicsParameters& parameters() { return *parameters_; }

    std::uint8_t flags = 0x6F;
    std::uint8_t flags2 = Flag2ResetOffEdge | Flag2NodeInRenderSearch;
    Vec3 startPosition = ZeroPoint;
    Vec3 startForward = UnitZ;
    Vec3 startUp = UnitY;
    // Kept by sweepNodeMotion.
    Vec3 previousNodePosition = ZeroPoint;
    Vec3 nodePosition = ZeroPoint;
    Vec3 hitNormal = ZeroPoint;
    SearchNode* renderSearchNode = nullptr;
    SearchNode* collisionSearchNode = nullptr;
    std::int32_t searchKind = 1;
    PhysicsManager* manager = nullptr;
    ParticleSystem* system = nullptr;
    float restTimer = -1.0f;

private:
    // The game object tick and the rest listener's tick share a signature: the listener
    // is a member that forwards.
    class RestListener : public DisablePhysicsListener {
    public:
        explicit RestListener(PhysicsObject& o) : owner(o) {}
        std::int32_t tick(float dt) override { return owner.restTick(dt); }
        PhysicsObject& owner;
    };
    void reinsertCollisionObjects();
    void leaveSearch();

    PhysicsRigidBodyParticle* particle = nullptr; // owned by the system while a member
    ParticleCallbackForce* force = nullptr;       // likewise
    std::unique_ptr<CollisionQuery> query;
    CollisionModel* model = nullptr;
    RayCollisionObject* meshObject = nullptr;
    CollisionObject* planeObject = nullptr; // a child object
    DynamicRayCollisionObject* rayObject = nullptr;
    VelmiranObject* node = nullptr;
    PhysicsParameterSlot parameters_;
    RestListener restListener_{*this};
};

} // namespace engine
