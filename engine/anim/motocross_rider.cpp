#include "engine/anim/motocross_rider.h"

#include "engine/core/frame_parts.h"
#include "engine/core/math/quaternion.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/physics/particle_collision_constraint.h"
#include "engine/physics/particle_system.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/world/velmiran_object.h"

#include <cmath>

namespace engine {

MotocrossRider::MotocrossRider(bool active)
    : PhysicsCharacter(active), Actor("MotocrossRider", 5),
      camera_(&interfaceMask, 0, 1u, CameraInterface::KindRider) {
    // Seated, the block poses the model; the ragdoll runs only once thrown.
    physicsEnabled = 0;
}

MotocrossRider::~MotocrossRider() {
    if (sound_) sound_->bindRider(nullptr, nullptr, nullptr);
}

int MotocrossRider::setupRider(VelmiranObject* model, const char* physicsFile, TerrainSurface* terrain,
                               SearchNode* modelSearchNode, SearchNode* collisionSearchNode) {
    const int loaded = setup(model, physicsFile, terrain, 0, modelSearchNode, collisionSearchNode);
    pelvis_ = model ? model->findByName(PelvisNode) : nullptr;
    head_ = model ? model->findByName(HeadNode) : nullptr;
    pelvisRest_ = pelvis_ ? pelvis_->getLocalPosition() : Vec3{0, 0, 0, 1};
    for (int t = 0; t < RiderInterfaceBlock::TargetCount; ++t) {
        limbOf_[t] = -1;
        VelmiranObject* nodes[3] = {};
        for (int j = 0; j < 3; ++j)
            nodes[j] = model ? model->findByName(LimbNodes[t][j]) : nullptr;
        if (!nodes[0] || !nodes[1] || !nodes[2]) continue;
        LimbSolver solver;
        solver.root = nodes[0];
        solver.middle = nodes[1];
        solver.end = nodes[2];
        solver.setBoneLengths(length3(nodes[1]->getLocalPosition()), length3(nodes[2]->getLocalPosition()));
        limbOf_[t] = addLimbSolver(solver, Vec3{0, 0, 0, 1});
    }
    limbSolvingEnabled = 0;
    setRagdollSolid(false);
    updateRecords();
    return loaded;
}

void MotocrossRider::setRagdollSolid(bool solid) {
    ParticleSystem* system = particleSystem();
    if (!system) return;
    for (int i = 0; i < system->constraintCount(); ++i) {
        if (system->constraint(i)->kind != ConstraintCollision) continue;
        auto* contact = static_cast<ParticleCollisionConstraint*>(system->constraint(i));
        SphereCollisionObject* sphere = contact->sphere();
        if (!sphere) continue;
        // Out of every search while seated, its ray too: the six drivers' parts were most of
        // what each car's gathering walked through, to turn every one of them away.
        DynamicRayCollisionObject* ray = contact->ray();
        if (solid) {
            // Where the part is now, before anything else looks for it.
            if (contact->particle) sphere->moveSphere(&contact->particle->position, nullptr);
            sphere->updateTransform();
            sphere->collisionFlags |= CollisionObject::FlagCollidable;
            sphere->searchFlags &= static_cast<std::uint8_t>(~SearchFlagDormant);
            if (ray) ray->searchFlags &= static_cast<std::uint8_t>(~SearchFlagDormant);
        } else {
            sphere->collisionFlags &= static_cast<std::uint8_t>(~CollisionObject::FlagCollidable);
            sphere->searchFlags |= SearchFlagDormant;
            if (ray) ray->searchFlags |= SearchFlagDormant;
        }
    }
}

void MotocrossRider::attachToBlock(const RiderInterfaceBlock* blockIn) {
    block_ = blockIn;
    lastWrite_ = 0;
}

void MotocrossRider::bindSoundEmitter(RiderSoundBinding* emitter) {
    if (sound_ && sound_ != emitter) sound_->bindRider(nullptr, nullptr, nullptr);
    sound_ = emitter;
    if (sound_) sound_->bindRider(&position, &velocity, &wreck_);
}

void MotocrossRider::startWreck(std::int32_t kind) {
    if (wreck_.wrecked) return;
    wreck_.wrecked = 1;
    wreck_.kind = kind;
    wreck_.time = 0.0f;
    // From the pose it sat in, moving with the vehicle.
    const Vec3 v = block_ ? block_->bodyVelocity : Vec3{};
    wreck_.speed = length3(v);
    setParticlesFromAnimation(0.0f, 1);
    resetParticles();
    for (int i = 0; i < partCount(); ++i) {
        if (PhysicsRigidBodyParticle* p = part(i).particle) p->velocity = Vec3{v.x, v.y, v.z, p->velocity.w};
    }
    limbSolvingEnabled = 0;
    physicsEnabled = 1;
    setRagdollSolid(true);
    if (sound_ && kind != RiderWreckState::KindUntold) sound_->onWreck(0);
}

void MotocrossRider::endWreck() {
    wreck_ = RiderWreckState{};
    thrownByVehicle_ = false;
    physicsEnabled = 0;
    setRagdollSolid(false);
    lastWrite_ = 0;
}

void MotocrossRider::poseFromBlock() {
    if (!block_ || !modelRoot()) return;
    const RiderInterfaceBlock& b = *block_;
    writeRestPose();
    const Matrix4& seat = b.modelTransforms[b.postureKind == RiderInterfaceBlock::PostureCart ? 1 : 0];
    // The pelvis at the pelvis box, the body turned with the seat.
    Vec3 pelvisAt{0, 0, 0, 1};
    if (b.bodyBoxVectorCount > 0 && b.bodyBoxes[0]) pelvisAt = *b.bodyBoxes[0];
    pelvisAt.w = 1.0f;
    Vec3 seatPoint, restOffset;
    transformPoint(seatPoint, pelvisAt, seat);
    Vec3 restLocal = pelvisRest_;
    restLocal.w = 0.0f;
    transformVector3(restOffset, restLocal, seat);
    Matrix4 root = seat;
    root.m[3][0] = seatPoint.x - restOffset.x;
    root.m[3][1] = seatPoint.y - restOffset.y;
    root.m[3][2] = seatPoint.z - restOffset.z;
    modelRoot()->setMatrixRelativeTo(nullptr, root);
    if (head_) {
        const float turn = (b.steering * 2.0f - 1.0f) * HeadSteerTurn + b.reverse * HeadReverseTurn;
        if (turn != 0.0f) head_->rotateLocal(UnitY, turn);
    }
    for (int t = 0; t < RiderInterfaceBlock::TargetCount; ++t)
        if (limbOf_[t] >= 0) setLimbTarget(limbOf_[t], b.targets[t]);
    limbSolvingEnabled = 1;
}

int MotocrossRider::tick(float seconds) {
    const FramePart part("riders");
    // A vehicle that wrecks throws its rider; its respawn seats the rider again.
    if (block_ && block_->vehicleState) {
        const std::int32_t state = *block_->vehicleState;
        if (state == VehicleWrecked && !wreck_.wrecked) {
            startWreck(RiderWreckState::KindImpact);
            thrownByVehicle_ = true;
        } else if (state == 0 && wreck_.wrecked && thrownByVehicle_) {
            endWreck();
        }
    }
    if (wreck_.wrecked) {
        wreck_.time += seconds;
    } else if (block_ && block_->writeCount != lastWrite_) {
        lastWrite_ = block_->writeCount;
        poseFromBlock();
    }
    const int result = PhysicsCharacter::tick(seconds);
    // The limbs are solved once for each pose.
    limbSolvingEnabled = 0;
    updateRecords();
    return result;
}

void MotocrossRider::updateRecords() {
    VelmiranObject* at = pelvis_ ? pelvis_ : modelRoot();
    if (at) at->getPositionRelativeTo(nullptr, position);
    position.w = 1.0f;
    if (wreck_.wrecked && partCount() > 0 && part(0).particle) {
        velocity = part(0).particle->velocity;
    } else if (block_) {
        velocity = block_->bodyVelocity;
    }
    if (!(subscribedMask & camera_.bit)) return;
    CameraInterface& c = camera_;
    c.position = position;
    if (at) {
        const Matrix4& m = at->worldMatrix();
        c.forward = Vec3{m.m[2][0], m.m[2][1], m.m[2][2], 0};
        c.up = Vec3{m.m[1][0], m.m[1][1], m.m[1][2], 0};
        Vec3 local;
        at->worldDirectionToLocal(local, Vec3{velocity.x, velocity.y, velocity.z, 0});
        c.localVelocity = local;
    }
    c.velocity = velocity;
    c.speed = length3(velocity);
    if (block_ && !wreck_.wrecked) c.angularVelocity = block_->bodyAngularVelocity;
    // Thrown, the rider is in the air; seated it goes where its vehicle goes.
    const std::int32_t airborne = wreck_.wrecked ? 1 : 0;
    if (airborne && !wasAirborne_) {
        c.takeoffPosition = position;
        c.takeoffVelocity = velocity;
    }
    c.airborne = airborne;
    wasAirborne_ = airborne;
}

ActorInterface* MotocrossRider::queryInterface(std::uint32_t bit) {
    if (bit & camera_.bit) return &camera_;
    return nullptr;
}

} // namespace engine
