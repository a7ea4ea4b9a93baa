// The rider: a ragdoll character that sits on a vehicle, posed each step from the rider
// block its vehicle fills (seat, hands and feet, head by steering and reversing), until a
// wreck throws it off as the ragdoll with the vehicle's velocity; the respawn puts it back in
// the seat. It keeps the camera record of the rider (kind 1) and the wreck state that the
// rider's sound emitter reads.
#pragma once

#include "engine/anim/camera_interface.h"
#include "engine/anim/physics_character.h"
#include "engine/anim/rider_interface_block.h"
#include "engine/core/actor.h"

#include <cstdint>

namespace engine {

// The rider's wreck as its sound emitter reads it.
struct RiderWreckState {
    // Wreck kinds: 1 to 7 and 12 impacts, 8 to 11 and 14 falls, 13 silent, 15 told to nobody.
    static constexpr std::int32_t KindImpact = 1;
    static constexpr std::int32_t KindUntold = 15;

    std::int32_t wrecked = 0;
    std::int32_t kind = 0;
    // Seconds since the wreck began.
    float time = 0.0f;
    // The speed the rider was thrown at, feet per second.
    float speed = 0.0f;
};

// The side of the rider's sound emitter that the rider talks to; the emitter implements it.
class RiderSoundBinding {
public:
    virtual ~RiderSoundBinding() = default;
    // The rider's values, alive while the rider is.
    virtual void bindRider(const Vec3* position, const Vec3* velocity, const RiderWreckState* wreck) = 0;
    virtual void onWreck(std::int32_t arg) = 0;
};

class MotocrossRider : public PhysicsCharacter, public Actor {
public:
    // Limbs the block's targets pose: upper joint, lower joint, end, per target.
    static constexpr const char* LimbNodes[RiderInterfaceBlock::TargetCount][3] = {
        {"UpperArm_L", "LowerArm_L", "Hand_L"},
        {"UpperArm_R", "LowerArm_R", "Hand_R"},
        {"Thigh_L", "Shin_L", "Foot_L"},
        {"Thigh_R", "Shin_R", "Foot_R"},
    };
    // The node that sits on the pelvis box; without one the model's origin (on the seat under
    // the hips) does.
    static constexpr const char* PelvisNode = "Pelvis";
    static constexpr const char* HeadNode = "Head";
    // How far the head turns: into full steering, and when reversing (radians).
    static constexpr float HeadSteerTurn = 0.35f;
    static constexpr float HeadReverseTurn = 1.2f;
    // The vehicle's crash state of a wreck, which throws the rider off.
    static constexpr std::int32_t VehicleWrecked = 13;

    explicit MotocrossRider(bool active = true);
    ~MotocrossRider() override;

    // The ragdoll on the model; the limbs whose nodes the model has get their solvers.
    // Returns what PhysicsCharacter::setup returns.
    int setupRider(VelmiranObject* model, const char* physicsFile, TerrainSurface* terrain,
                   SearchNode* modelSearchNode, SearchNode* collisionSearchNode);
    // Sits on the vehicle whose block this is (null: none); the vehicle keeps it filled.
    void attachToBlock(const RiderInterfaceBlock* blockIn);
    const RiderInterfaceBlock* block() const { return block_; }
    // The emitter gets the rider's values at once; null unbinds.
    void bindSoundEmitter(RiderSoundBinding* emitter);

    // Thrown off as the ragdoll from where it sits, with the vehicle's velocity. A kind other
    // than 15 tells the sound emitter.
    virtual void startWreck(std::int32_t kind);
    // Back in the seat.
    virtual void endWreck();
    const RiderWreckState& wreckState() const { return wreck_; }
    bool seated() const { return !wreck_.wrecked; }

    // Poses the model from the block: rest pose, the pelvis at the pelvis box in the seat's
    // frame, the head by steering and reversing, and the limbs' targets.
    virtual void poseFromBlock();
    int tick(float seconds) override;

    CameraInterface& cameraRecord() { return camera_; }
    ActorInterface* queryInterface(std::uint32_t bit) override;

    // World position and velocity of the rider's pelvis (the model root without one).
    Vec3 position{0, 0, 0, 1};
    Vec3 velocity;

private:
    void updateRecords();
    // The ragdoll's parts are there to be hit only while it is thrown: seated, the figure is
    // posed on its vehicle and its parts lie wherever the last wreck left them.
    void setRagdollSolid(bool solid);

    const RiderInterfaceBlock* block_ = nullptr;
    RiderSoundBinding* sound_ = nullptr;
    RiderWreckState wreck_;
    CameraInterface camera_;
    int limbOf_[RiderInterfaceBlock::TargetCount] = {-1, -1, -1, -1};
    VelmiranObject* pelvis_ = nullptr;
    VelmiranObject* head_ = nullptr;
    Vec3 pelvisRest_{0, 0, 0, 1};
    std::uint32_t lastWrite_ = 0;
    std::int32_t wasAirborne_ = 0;
    bool thrownByVehicle_ = false;
};

} // namespace engine
