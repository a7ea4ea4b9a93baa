// Loose props of the level: placed static models turned into physics objects of one
// particle system, optionally pinned together or to the world and held by torsion springs,
// read from a ".pco" file. A collection sleeps until something touches a part, runs while
// anything moves, and can put every part back at its start a while after all came to rest.
#pragma once

#include "engine/core/game_object.h"
#include "engine/physics/collision_object.h"
#include "engine/physics/particle_system.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class PhysicsLevel;
class ParamFile;
class PhysicsManager;
class PhysicsObject;
class VelmiranObject;

class PhysicsCollection : public GameObject, public CollisionListener {
public:
    PhysicsCollection();
    ~PhysicsCollection() override;

    virtual PhysicsObject* findPart(const char* name) const;
    virtual void setup(const char* fileName, const char* nodeName, PhysicsManager* managerIn,
                       PhysicsLevel* sceneIn);
    virtual PhysicsObject* createPart();
    virtual void disableAll();
    virtual void wake();
    virtual void stopTicking();

    // Whether load with the same node would find every part's node.
    int canLoad(VelmiranObject* node);
    // 1 when at least one part was built.
    int load(VelmiranObject* node);

    int tick(float seconds) override;
    void collided(CollisionObject* self, CollisionObject* other) override;
    void hit(CollisionObject* self, CollisionObject* other) override;
    // The rest logic; nonzero when the manager may drop the listener.
    std::int32_t restTick(float dt);
    DisablePhysicsListener* restListener() { return &restListener_; }

    // A flag word to read instead of the game's.
    void setGameFlags(const std::uint8_t* flags) { gameFlags_ = flags; }

    int partCount() const { return static_cast<int>(parts_.size()); }
    PhysicsObject* part(int i) const { return parts_[static_cast<std::size_t>(i)]; }
    bool ticking() const { return (eventMask() & EventTick) != 0; }

    std::int32_t singlePart = 0;
    std::int32_t hasJoints = 0;
    std::string fileName;
    std::string nodeName;
    PhysicsManager* manager = nullptr;
    PhysicsLevel* scene = nullptr;
    ParticleSystem system;
    float timer = -1.0f;
    float resetTime = -1.0f;

private:
    class RestListener : public DisablePhysicsListener {
    public:
        explicit RestListener(PhysicsCollection& c) : owner(c) {}
        std::int32_t tick(float dt) override { return owner.restTick(dt); }
        PhysicsCollection& owner;
    };

    // The part's node: under the given node, or among the free static models. dryRun
    // marks nothing used.
    VelmiranObject* findNode(VelmiranObject* given, const char* name, bool first, std::string& suffix,
                             int* model, bool dryRun);
    bool refuses(VelmiranObject* node) const;
    void buildPart(ParamFile& file, VelmiranObject* on, const char* name);
    void readConstraint(ParamFile& file, const char* type, int index);

    std::vector<PhysicsObject*> parts_;
    RestListener restListener_{*this};
    const std::uint8_t* gameFlags_ = nullptr;
};

} // namespace engine
