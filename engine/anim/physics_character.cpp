#include "engine/anim/physics_character.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/quaternion.h"
#include "engine/physics/collision_force.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/particle_collision_constraint.h"
#include "engine/physics/particle_force.h"
#include "engine/physics/particle_math.h"
#include "engine/physics/particle_pin_constraint.h"
#include "engine/physics/particle_terrain_constraint.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/rigid_body_pin_constraint.h"
#include "engine/world/velmiran_object.h"
#include "platform/os/trace.h"

#include <cmath>
#include <cstdio>
#include <strings.h>

namespace engine {

namespace {

constexpr float DegreesToRadians = 0.01745329f;

Vec3 readVec(ParamFile& f, const char* key, const Vec3& fallback = ZeroPoint) {
    Vec3 v = fallback;
    f.readVector(key, &fallback, &v);
    v.w = 1.0f;
    return v;
}

float readF(ParamFile& f, const char* key, float fallback) {
    float v = fallback;
    f.readFloat(key, fallback, &v);
    return v;
}

std::int32_t readI(ParamFile& f, const char* key, std::int32_t fallback) {
    std::uint32_t v = static_cast<std::uint32_t>(fallback);
    f.readUInt(key, static_cast<std::uint32_t>(fallback), &v);
    return static_cast<std::int32_t>(v);
}

Vec3 degrees(const Vec3& v) {
    return Vec3{v.x * DegreesToRadians, v.y * DegreesToRadians, v.z * DegreesToRadians, 1.0f};
}

Vec3 minusVec(const Vec3& a, const Vec3& b) {
    return Vec3{a.x - b.x, a.y - b.y, a.z - b.z, 1.0f};
}

} // namespace

PhysicsCharacter::PhysicsCharacter(bool active) : Character(active) {}

PhysicsCharacter::~PhysicsCharacter() {
    releasePhysics();
}

void PhysicsCharacter::releasePhysics() {
    parts_.clear();
    system_.reset();
}

int PhysicsCharacter::setup(VelmiranObject* model, const char* physicsFile, TerrainSurface* terrain,
                            std::int32_t value, SearchNode* modelSearchNode,
                            SearchNode* collisionSearchNode) {
    terrain_ = terrain;
    ground_ = TerrainSurfaceAdapter(terrain);
    value_ = value;
    modelSearchNode_ = modelSearchNode;
    collisionSearchNode_ = collisionSearchNode;
    Character::bindModel(model);
    if (model) {
        model->nodeFlags |= VelmiranObject::NodeAlwaysRecomputeBounds;
        if (modelSearchNode) model->insertIntoSearchTree(modelSearchNode, SearchDynamic, true);
    }
    if (physicsFile && physicsFile[0]) {
        physicsFileName = physicsFile;
    } else {
        std::string name = (model && model->getName()) ? model->getName() : "";
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.resize(dot);
        physicsFileName = name + ".phy";
    }
    if (physicsFileName.size() > 63) physicsFileName.resize(63);
    const int loaded = loadPhysics();
    bindModel(model);
    return loaded;
}

bool PhysicsCharacter::partIndex(const char* key, int* out) {
    const std::int32_t n = readI(*file_, key, 1);
    if (n < 1 || n > partCount()) {
        platform::trace(platform::TraceLevel::Warning, "Physics", "%s: %s %d names no part",
                        physicsFileName.c_str(), key, n);
        return false;
    }
    *out = n - 1;
    return true;
}

int PhysicsCharacter::loadPhysics() {
    releasePhysics();
    ParamFile file;
    // A missing file reads as empty: a character without parts.
    const bool found = file.load(physicsFileName) != 0;
    file_ = &file;
    std::int32_t iterations = 1, partTotal = 0, constraintTotal = 0, forceTotal = 0;
    float rate = 55.0f;
    if (found && file.selectSection("Physics")) {
        iterations = readI(file, "NumberOfIterations", 1);
        partTotal = readI(file, "NumberOfParts", 0);
        constraintTotal = readI(file, "NumberOfConstraints", 0);
        forceTotal = readI(file, "NumberOfForces", 0);
        rate = readF(file, "SimulationRate", 55.0f);
    }
    // Counts beyond any real rig are a damaged file, not an allocation to attempt.
    constexpr std::int32_t Limit = 4096;
    if (partTotal < 0 || constraintTotal < 0 || forceTotal < 0 || partTotal > Limit ||
        constraintTotal > Limit || forceTotal > Limit) {
        platform::trace(platform::TraceLevel::Error, "Physics", "%s: bad part, force or constraint count",
                        physicsFileName.c_str());
        partTotal = constraintTotal = forceTotal = 0;
    }
    if (const char* problem = ParticleSystem::steppingProblem(iterations, rate)) {
        // Beyond what a step may do at all: refused, as a part of another type is.
        platform::trace(platform::TraceLevel::Error, "Physics", "%s: %s", physicsFileName.c_str(), problem);
        system_ = std::make_unique<ParticleSystem>(this, 1, 2, 1, 2, 1, 2, 4, 2);
        file_ = nullptr;
        return 0;
    }
    system_ = std::make_unique<ParticleSystem>(this, partTotal > 0 ? partTotal : 1, 2, 1, 2,
                                               constraintTotal > 0 ? constraintTotal : 1, 2, 4, 2);
    system_->iterations = iterations;
    system_->simulationRate = rate;
    auto* gravity = new ParticleCallbackForce();
    gravity->setListener(this);
    system_->addForce(gravity);
    parts_.reserve(static_cast<std::size_t>(partTotal));

    int ok = 1;
    char section[32], type[64];
    for (std::int32_t i = 1; ok && i <= partTotal; ++i) {
        std::snprintf(section, sizeof section, "Part%d", i);
        file.selectSection(section);
        file.readString("Type", "", type, sizeof type);
        ok = readPart(type);
    }
    for (std::int32_t j = 1; ok && j <= forceTotal; ++j) {
        std::snprintf(section, sizeof section, "Force%d", j);
        file.selectSection(section);
        file.readString("Type", "", type, sizeof type);
        readForce(type);
    }
    for (std::int32_t k = 1; ok && k <= constraintTotal; ++k) {
        std::snprintf(section, sizeof section, "Constraint%d", k);
        file.selectSection(section);
        file.readString("Type", "", type, sizeof type);
        readConstraint(type);
    }
    file_ = nullptr;
    if (!ok) {
        // A part that is not a rigid body would shift every later part against its particle.
        releasePhysics();
        system_ = std::make_unique<ParticleSystem>(this, 1, 2, 1, 2, 1, 2, 4, 2);
        return 0;
    }
    afterLoad();
    return 1;
}

int PhysicsCharacter::readPart(const char* type) {
    if (strcasecmp(type, "RigidBody") != 0) {
        platform::trace(platform::TraceLevel::Error, "Physics",
                        "%s: part %d is of type \"%s\", not \"RigidBody\"", physicsFileName.c_str(),
                        partCount() + 1, type);
        return 0;
    }
    Part part;
    char name[64] = {};
    file_->readString("Name", "", name, sizeof name);
    part.name = name;
    VelmiranObject* node = this->node(findNodeIndex(name));
    const std::int32_t defaultCG = readI(*file_, "DefaultCG", 1);
    Vec3 cg = readVec(*file_, "CG");
    if (defaultCG && node) {
        Vec3 centre, half;
        node->getHierarchyLocalBounds(&centre, &half);
        cg = Vec3{centre.x, centre.y, centre.z, 1.0f};
    }
    auto* particle = new PhysicsRigidBodyParticle();
    particle->setMass(readF(*file_, "Mass", 1.0f));
    particle->setInertia(readVec(*file_, "Inertia"));
    const float d = readF(*file_, "Damping", 1.0f);
    particle->setVelocityDamping(Vec3{d, d, d, 1.0f});
    particle->setAngularRateDamping(readVec(*file_, "AngularRateDamping"));
    particle->setRadius(readF(*file_, "Radius", 1.0f));
    particle->setCenterOfGravity(cg);
    system_->addParticle(particle);
    part.particle = particle;
    part.node = node;
    if (node) part.restLocalPosition = node->getLocalPosition();
    parts_.push_back(std::move(part));
    return 1;
}

int PhysicsCharacter::readForce(const char* type) {
    if (strcasecmp(type, "Collision") == 0) {
        int a = 0;
        if (!partIndex("Part", &a)) return 1;
        auto* force = new CollisionForce();
        force->attach(parts_[static_cast<std::size_t>(a)].particle, collisionSearchNode_, terrain_);
        force->readParameters(file_);
        system_->addForce(force);
        return 1;
    }
    platform::trace(platform::TraceLevel::Warning, "Physics", "%s: unknown force type \"%s\"",
                    physicsFileName.c_str(), type);
    return 1;
}

int PhysicsCharacter::readConstraint(const char* type) {
    if (strcasecmp(type, "PinToPart") == 0) {
        int a = 0, b = 0;
        if (!partIndex("Part1", &a) || !partIndex("Part2", &b)) return 1;
        Part& pa = parts_[static_cast<std::size_t>(a)];
        Part& pb = parts_[static_cast<std::size_t>(b)];
        Vec3 pinA = readVec(*file_, "PinPosition1"), pinB = readVec(*file_, "PinPosition2");
        if (readI(*file_, "DefaultPinPositions", 1)) {
            // The joint sits at the child node's origin.
            const Vec3 childOrigin = pb.node ? pb.node->getLocalPosition() : ZeroPoint;
            pinA = minusVec(childOrigin, pa.particle->centerOfGravity);
            pinB = minusVec(ZeroPoint, pb.particle->centerOfGravity);
        }
        auto* pin = new RigidBodyPinConstraint();
        pin->setOwner(this);
        pin->attachBodies(pa.particle, pinA, pb.particle, pinB);
        pin->setJointTorque(readVec(*file_, "JointTorqueSpring"), readVec(*file_, "JointTorqueDamping"),
                            readF(*file_, "MaxJointTorqueAngle", 0.0f) * DegreesToRadians);
        system_->addConstraint(pin);
        pin->setAngleLimits(degrees(readVec(*file_, "MinAngles")), degrees(readVec(*file_, "MaxAngles")), 1,
                            1, 1);
        pin->constrainAngles = readI(*file_, "ConstrainAngles", 0) != 0;
        return 1;
    }
    if (strcasecmp(type, "PinToVector") == 0) {
        int a = 0;
        if (!partIndex("Part", &a)) return 1;
        auto* pin = new ParticlePinConstraint();
        pin->setOwner(this);
        pin->attach(readVec(*file_, "PinPosition"), parts_[static_cast<std::size_t>(a)].particle);
        system_->addConstraint(pin);
        return 1;
    }
    if (strcasecmp(type, "Terrain") == 0) {
        auto* ground = new ParticleTerrainConstraint();
        ground->setOwner(this);
        ground->attach(&ground_, nullptr, system_.get());
        ground->restitution = readF(*file_, "Restitution", 0.0f);
        ground->tangentialFactor = readF(*file_, "Friction", 1.0f);
        system_->addConstraint(ground);
        return 1;
    }
    if (strcasecmp(type, "Collision") == 0) {
        int a = 0;
        if (!partIndex("Part", &a)) return 1;
        auto* contact = new ParticleCollisionConstraint();
        contact->setOwner(this);
        contact->attach(&ground_, parts_[static_cast<std::size_t>(a)].particle, collisionSearchNode_);
        contact->restitution = readF(*file_, "Restitution", 0.0f);
        contact->friction = readF(*file_, "Friction", 1.0f);
        contact->unpenetrationScale = readF(*file_, "UnpenetrationScale", 1.0f);
        contact->rotationScale = readF(*file_, "RotationScale", 1.0f);
        system_->addConstraint(contact);
        return 1;
    }
    platform::trace(platform::TraceLevel::Warning, "Physics", "%s: unknown constraint type \"%s\"",
                    physicsFileName.c_str(), type);
    return 1;
}

void PhysicsCharacter::bindModel(VelmiranObject* model) {
    Character::bindModel(model);
    const int particles = system_ ? system_->particleCount() : 0;
    for (int i = 0; i < partCount(); ++i) {
        Part& p = parts_[static_cast<std::size_t>(i)];
        p.nodeMatrix = IdentityMatrix4;
        const int index = findNodeIndex(p.name.c_str());
        p.boneIndex = static_cast<std::uint32_t>(index);
        p.node = node(index);
        p.particle = i < particles ? static_cast<PhysicsRigidBodyParticle*>(system_->particle(i)) : nullptr;
    }
}

void PhysicsCharacter::resetParticles() {
    if (system_) system_->resetParticles();
}

void PhysicsCharacter::applyForces(float /*h*/) {
    for (Part& p : parts_) {
        if (p.particle) p.particle->force.y -= gravityScale * p.particle->mass * Gravity;
    }
}

void PhysicsCharacter::cacheNodeMatrices() {
    for (Part& p : parts_) {
        if (p.node) p.nodeMatrix = p.node->worldMatrix();
    }
}

void PhysicsCharacter::applyPhysicsToNodes(float /*dt*/) {
    for (Part& p : parts_) {
        if (!p.particle || !p.node) continue;
        Quaternion& q = p.particle->orientation;
        const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
        if (n > 0.0f) q = Quaternion{q.x / n, q.y / n, q.z / n, q.w / n};
        Vec3 offset;
        rotateByQuaternion(offset, q, p.particle->centerOfGravity);
        Matrix4 m;
        matrixFromQuaternion(m, q, minusVec(p.particle->position, offset));
        p.node->setMatrixRelativeTo(nullptr, m);
    }
}

void PhysicsCharacter::setParticlesFromAnimation(float dt, std::int32_t zeroVelocities) {
    if (dt <= 0.0f) zeroVelocities = 1;
    for (Part& part : parts_) {
        if (!part.particle || !part.node) continue;
        const Matrix4& world = part.node->worldMatrix();
        const Vec3 p{world.m[3][0], world.m[3][1], world.m[3][2], 1.0f};
        const Vec3 forward{world.m[2][0], world.m[2][1], world.m[2][2], 1.0f};
        const Vec3 up{world.m[1][0], world.m[1][1], world.m[1][2], 1.0f};
        Quaternion q;
        quaternionFromVectors(q, forward, up);
        if (q.w < 0.0f) q = Quaternion{-q.x, -q.y, -q.z, -q.w};
        Vec3 v = ZeroPoint, w = ZeroPoint;
        if (!zeroVelocities) {
            const Matrix4& previous = part.nodeMatrix;
            v = Vec3{(p.x - previous.m[3][0]) / dt, (p.y - previous.m[3][1]) / dt,
                     (p.z - previous.m[3][2]) / dt, 1.0f};
            Quaternion q0;
            quaternionFromMatrix(q0, previous);
            if (q0.w < 0.0f) q0 = Quaternion{-q0.x, -q0.y, -q0.z, -q0.w};
            Quaternion r;
            multiplyByConjugate(r, q, q0);
            Vec3 vectorPart;
            inverseRotateByQuaternion(vectorPart, q, Vec3{r.x, r.y, r.z, 1.0f});
            r = Quaternion{vectorPart.x, vectorPart.y, vectorPart.z, r.w};
            float angle = 0.0f;
            Vec3 axis;
            quaternionToAxisAngle(r, angle, axis);
            w = Vec3{axis.x * angle / dt, axis.y * angle / dt, axis.z * angle / dt, 1.0f};
        }
        // The initial position is the body origin; the reset adds the turned centre of gravity.
        part.particle->setInitialPosition(p);
        part.particle->setInitialVelocity(v);
        part.particle->setInitialOrientation(q, w);
        basisFromVectors(part.nodeMatrix, p, forward, up, 0, 0);
    }
}

void PhysicsCharacter::gatherNeighbours(float seconds) {
    // A rider gathers what lies near it once per step, in one search around the whole
    // ragdoll, which the sub-steps of every part test.
    contacts_.clear();
    std::uint32_t types = 0;
    for (ParticleConstraint* c : system_->activeConstraints()) {
        if (c->kind != ConstraintCollision) continue;
        auto* contact = static_cast<ParticleCollisionConstraint*>(c);
        if (!contact->particle || !contact->sphere() || !contact->sphere()->registration()) continue;
        contacts_.push_back(contact);
        types |= contact->collisionTypes();
    }
    if (contacts_.empty()) return;
    // Centred on the first part, reaching past the farthest one.
    SphereCollisionObject& centre = *contacts_.front()->sphere();
    centre.moveSphere(&contacts_.front()->particle->position, nullptr);
    centre.updateTransform();
    // The ray of a solve looks back two sub-steps along the part's velocity.
    float reach = 0.0f;
    for (ParticleCollisionConstraint* contact : contacts_) {
        const PhysicsParticle& p = *contact->particle;
        Vec3 d;
        sub3(d, p.position, centre.position);
        reach = maxFloat(reach, length3(d) + p.radius + 2.0f * length3(p.velocity) * seconds);
    }
    if (neighbours_.maximumHitCount == 0) neighbours_.allocate(NeighbourCapacity, 0.0f, 0.0f);
    neighbours_.searchExtent = reach + ParticleCollisionConstraint::NeighbourReach;
    // The zone's moving objects come from a list, all of them, whatever the box: only those
    // that could reach the ragdoll within the step are kept.
    neighbours_.reach = neighbours_.searchExtent + ParticleCollisionConstraint::MaxClosingSpeed * seconds;
    neighbours_.usePairRule = 0;
    neighbours_.typeMask = types;
    neighbours_.gatherNearby(&centre, SearchBothMethods);
    for (ParticleCollisionConstraint* contact : contacts_)
        contact->shareNeighbours(&neighbours_);
}

int PhysicsCharacter::tick(float seconds) {
    if (physicsPaused(gameFlags_)) return Character::tick(seconds);
    cacheNodeMatrices();
    const bool physicsDrives = physicsEnabled && physicsAllowed && !restorePose && !snapRequest;
    if (physicsDrives) {
        characterFlags &= static_cast<std::uint8_t>(~(FlagAnimationPose | FlagAnimationPoseHeld));
    } else {
        characterFlags |= FlagAnimationPose | FlagAnimationPoseHeld;
    }
    if (restorePose) {
        for (std::size_t i = 1; i < parts_.size(); ++i) {
            if (parts_[i].node) parts_[i].node->setLocalPosition(parts_[i].restLocalPosition);
        }
    }
    beforeStep(seconds);
    if (physicsEnabled && physicsAllowed && !snapRequest && system_) {
        gatherNeighbours(seconds);
        system_->step(seconds);
        for (ParticleCollisionConstraint* contact : contacts_)
            contact->forgetNeighbours();
        applyPhysicsToNodes(seconds);
    }
    if (snapRequest) {
        setParticlesFromAnimation(seconds, 1);
        resetParticles();
        snapRequest = 0;
    }
    if (modelRoot()) modelRoot()->updateSearchPosition();
    return Character::tick(seconds);
}

} // namespace engine
