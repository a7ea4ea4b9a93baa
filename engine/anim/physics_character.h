// A character whose model nodes a ragdoll can drive: every named part is a rigid-body
// particle of the character's own particle system, joined by pins and kept out of the
// ground, read from a ".phy" parameter file. While physics drives the pose each tick
// steps the system and writes every part back onto its node; on request the ragdoll snaps
// to the animated pose.
#pragma once

#include "engine/anim/character.h"
#include "engine/core/math/matrix4.h"
#include "engine/physics/collision_query.h"
#include "engine/physics/particle_system.h"
#include "engine/physics/terrain_surface_adapter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class ParamFile;
class ParticleCollisionConstraint;
class PhysicsRigidBodyParticle;
class SearchNode;
class TerrainSurface;

class PhysicsCharacter : public Character, public ForceListener {
public:
    struct Part {
        std::string name;
        std::uint32_t boneIndex = NoNode;
        Vec3 restLocalPosition = ZeroPoint;
        Matrix4 nodeMatrix = IdentityMatrix4;
        VelmiranObject* node = nullptr;
        PhysicsRigidBodyParticle* particle = nullptr;
    };

    explicit PhysicsCharacter(bool active = true);
    ~PhysicsCharacter() override;

    virtual void releasePhysics();
    // Each reads the selected section; 0 refuses the file.
    virtual int readPart(const char* type);
    virtual int readConstraint(const char* type);
    virtual int readForce(const char* type);
    virtual void afterLoad() {}
    // 0 when the file is refused (the character then has no parts).
    virtual int loadPhysics();
    void bindModel(VelmiranObject* model) override;
    virtual void resetParticles();
    virtual void setParticlesFromAnimation(float dt, std::int32_t zeroVelocities);
    virtual void beforeStep(float /*dt*/) {}
    virtual void applyPhysicsToNodes(float dt);
    virtual void cacheNodeMatrices();

    // Binds the model, reads the physics file (the model's name with ".phy" when none is
    // given) and pairs the parts with the model's nodes. Returns loadPhysics's result.
    int setup(VelmiranObject* model, const char* physicsFile, TerrainSurface* terrain, std::int32_t value,
              SearchNode* modelSearchNode, SearchNode* collisionSearchNode);

    void applyForces(float h) override;
    int tick(float seconds) override;

    // A flag word to read instead of the game's.
    void setGameFlags(const std::uint8_t* flags) { gameFlags_ = flags; }

    int partCount() const { return static_cast<int>(parts_.size()); }
    Part& part(int i) { return parts_[static_cast<std::size_t>(i)]; }
    ParticleSystem* particleSystem() const { return system_.get(); }

    std::int32_t restorePose = 0;
    std::int32_t snapRequest = 0;
    std::int32_t physicsEnabled = 1;
    std::int32_t physicsAllowed = 1;
    float gravityScale = 1.0f;
    std::string physicsFileName;

private:
    static constexpr int NeighbourCapacity = 256;

    bool partIndex(const char* key, int* out);
    void gatherNeighbours(float seconds);

    TerrainSurface* terrain_ = nullptr;
    TerrainSurfaceAdapter ground_{nullptr};
    std::int32_t value_ = 0;
    SearchNode* modelSearchNode_ = nullptr;
    SearchNode* collisionSearchNode_ = nullptr;
    std::unique_ptr<ParticleSystem> system_;
    std::vector<Part> parts_;
    ParamFile* file_ = nullptr; // while loading
    const std::uint8_t* gameFlags_ = nullptr;
    CollisionQuery neighbours_;
    std::vector<ParticleCollisionConstraint*> contacts_;
};

} // namespace engine
