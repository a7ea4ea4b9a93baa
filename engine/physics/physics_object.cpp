#include "engine/physics/physics_object.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/quaternion.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/collision_query.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/physics/particle_force.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/render/renderable_object.h"
#include "engine/world/terrain_surface.h"
#include "engine/world/velmiran_object.h"
#include "platform/os/trace.h"

#include <cmath>
#include <cstdio>

namespace engine {

namespace {

std::uint32_t typeBit(const char* name) {
    return collisionTypeRegistry().getTypeBit(name);
}

// The name with its extension replaced by suffix (appended when it has no '.').
std::string withSuffix(const char* name, const char* suffix) {
    std::string s = name ? name : "";
    const std::size_t dot = s.rfind('.');
    if (dot != std::string::npos) s.resize(dot);
    return s + suffix;
}

Vec3 readVec(ParamFile* file, const char* key, const Vec3& fallback) {
    Vec3 v = fallback;
    file->readVector(key, &fallback, &v);
    v.w = 1.0f;
    return v;
}

float readF(ParamFile* file, const char* key, float fallback) {
    float v = fallback;
    file->readFloat(key, fallback, &v);
    return v;
}

std::int32_t readI(ParamFile* file, const char* key, std::int32_t fallback) {
    std::uint32_t v = static_cast<std::uint32_t>(fallback);
    file->readUInt(key, static_cast<std::uint32_t>(fallback), &v);
    return static_cast<std::int32_t>(v);
}

void setBit(std::uint8_t& bits, std::uint8_t bit, bool on) {
    bits = on ? static_cast<std::uint8_t>(bits | bit) : static_cast<std::uint8_t>(bits & ~bit);
}

} // namespace

PhysicsObject::PhysicsObject(bool active) : SearchableGameObject(active) {}

PhysicsObject::~PhysicsObject() {
    // The model leaves the manager while the particle it reads still lives.
    if (manager) {
        if (model) manager->removeCollisionModel(model);
        manager->removeDisableListener(&restListener_);
    }
    if (system) {
        if (particle) {
            system->deactivateParticle(particle);
            system->removeParticle(particle); // the handed-back particle is deleted here
        }
        if (force) {
            system->deactivateForce(force);
            system->removeForce(force);
        }
        system->removePreProcessListener(this);
        system->removePostProcessListener(this);
    }
    if (model) model->release();
    if (meshObject) {
        meshObject->removeListener(this);
        meshObject->release();
    }
    // The plane is a child: a release of the body has freed it already (the tree's release
    // goes to the children first), a delete has not.
    if (planeObject) {
        for (GameObject* c = firstChild(); c; c = c->nextSibling()) {
            if (c == planeObject) {
                planeObject->removeListener(this);
                break;
            }
        }
    }
    if (rayObject) rayObject->release();
}

GameObject* PhysicsObject::createWithObjectUnmanaged(VelmiranObject* nodeIn, TerrainSurface* terrain,
                                                     std::int32_t value, const char* name,
                                                     SearchNode* renderNode, SearchNode* collisionNode,
                                                     PhysicsManager* managerIn, PhysicsParameterSlot* slot,
                                                     ParticleSystem* systemIn) {
    GameObject* result =
        createWithObject(nodeIn, terrain, value, name, renderNode, collisionNode, managerIn, slot, systemIn);
    flags2 &= static_cast<std::uint8_t>(~Flag2NodeInRenderSearch);
    return result;
}

GameObject* PhysicsObject::createWithObject(VelmiranObject* nodeIn, TerrainSurface* terrain,
                                            std::int32_t value, const char* name, SearchNode* renderNode,
                                            SearchNode* collisionNode, PhysicsManager* managerIn,
                                            PhysicsParameterSlot* slot, ParticleSystem* systemIn) {
    if (!nodeIn) return nullptr;
    flags2 |= Flag2NodeInRenderSearch;
    node = nodeIn;
    const Matrix4& world = node->worldMatrix();
    startPosition = Vec3{world.m[3][0], world.m[3][1], world.m[3][2], 1.0f};
    startForward = Vec3{world.m[2][0], world.m[2][1], world.m[2][2], 1.0f};
    startUp = Vec3{world.m[1][0], world.m[1][1], world.m[1][2], 1.0f};
    if (!setupCollision(terrain, value, name, renderNode, collisionNode, managerIn, slot, systemIn))
        return nullptr;
    return this;
}

GameObject* PhysicsObject::create(const Vec3& position, const Vec3& forward, const Vec3& up,
                                  TerrainSurface* terrain, std::int32_t value, const char* name,
                                  SearchNode* renderNode, SearchNode* collisionNode, std::int32_t loadFlags,
                                  PhysicsManager* managerIn, PhysicsParameterSlot* slot,
                                  ParticleSystem* systemIn) {
    if (node) return nullptr; // the body has its renderable already
    setStartPose(position, forward, up);
    RenderableObject* model = createRenderableObject(true);
    // A failed load releases the renderable itself.
    if (!model || !model->load(name, 0, loadFlags)) return nullptr;
    model->modeFlags &= static_cast<std::uint8_t>(~RenderableObject::ModeShadowReceiver);
    addChild(model, EventAll);
    node = model;
    if (position.x == 0.0f && position.y == 0.0f && position.z == 0.0f) {
        const Vec3 local = node->getLocalPosition();
        startPosition = Vec3{local.x, local.y, local.z, 1.0f};
    }
    node->setLocalPosition(0.0f, 0.0f, 0.0f);
    if (!setupCollision(terrain, value, name, renderNode, collisionNode, managerIn, slot, systemIn))
        return nullptr;
    return this;
}

int PhysicsObject::setupCollision(TerrainSurface* terrain, std::int32_t value, const char* name,
                                  SearchNode* renderNode, SearchNode* collisionNode,
                                  PhysicsManager* managerIn, PhysicsParameterSlot* slot,
                                  ParticleSystem* systemIn) {
    if (slot && *slot) {
        parameters_ = *slot;
    } else {
        parameters_ = std::make_shared<PhysicsParameters>();
        if (slot) *slot = parameters_;
    }
    renderSearchNode = renderNode;
    collisionSearchNode = collisionNode;
    if (!renderNode) flags2 &= static_cast<std::uint8_t>(~Flag2NodeInRenderSearch);
    parameters_->terrain = terrain;
    parameters_->value = value;
    manager = managerIn;
    system = systemIn ? systemIn : (manager ? &manager->particleSystem : nullptr);
    parameters_->wakeTypeMask = typeBit("DYNAMICOBJECT");
    if (name) setName(name);
    if (!system) return 0;

    particle = new PhysicsRigidBodyParticle();
    particle->setInitialPosition(startPosition);
    particle->setInitialVelocity(ZeroPoint);
    Quaternion q;
    quaternionFromVectors(q, startForward, startUp);
    particle->setInitialOrientation(q, ZeroPoint);
    particle->setEnabled(0);
    system->addParticle(particle);
    system->deactivateParticle(particle);

    force = new ParticleCallbackForce();
    force->setListener(this);
    system->addForce(force);
    system->deactivateForce(force);

    if (collisionNode) {
        auto* rays = new RayCollisionObject(true);
        rays->setCollisionFlags(3);
        if (rays->loadCollisionFile(node, withSuffix(name, "m").c_str(), 0)) {
            meshObject = rays;
            meshObject->resetTransform();
            meshObject->updateTransform();
            meshObject->typeBits = typeBit("PHYSICSBODY");
            meshObject->addListener(this);
        } else {
            rays->release();
        }
        planeObject = loadCollisionObject(node, withSuffix(name, "f").c_str(), 5);
        if (planeObject) {
            planeObject->resetTransform();
            planeObject->typeBits = typeBit("PHYSICSOBJECT") | typeBit("PHYSICSBODY");
            planeObject->addListener(this);
            addChild(planeObject, 0);
        }
    }
    setBit(flags, FlagCollision, meshObject || planeObject);

    if (meshObject) {
        query = std::make_unique<CollisionQuery>();
        query->allocate(256, 10.0f, 30.0f);
        rayObject = new DynamicRayCollisionObject(true);
        rayObject->setCollisionFlags(3);
        rayObject->setOwnerAndType(this, typeBit("PHYSICSBODY"));
        const Vec3 ends[2] = {ZeroPoint, ZeroPoint};
        rayObject->setRays(1, ends, nullptr);
        rayObject->collisionFlags |= CollisionObject::FlagSkipVegetation;
        rayObject->setTagFilterMode(CollisionObject::FilterIgnoreListed);
        rayObject->addFilterTag(typeBit("PHYSICSBODY"));
        rayObject->addFilterTag(typeBit("COLLISIONFINITEPLANE"));
        if (planeObject) meshObject->addIgnoredObject(planeObject);
        meshObject->addIgnoredObject(rayObject);
        meshObject->setTagFilterMode(CollisionObject::FilterIgnoreListed);
        meshObject->clearFilterTags();
        if (planeObject) rayObject->addIgnoredObject(planeObject);
        rayObject->addIgnoredObject(meshObject);
    }

    model = new CollisionModel(true);
    model->attach(particle, node, meshObject, planeObject, rayObject, terrain);
    model->setQuery(query.get());
    if (planeObject) {
        if (meshObject) planeObject->addIgnoredObject(meshObject);
        if (rayObject) planeObject->addIgnoredObject(rayObject);
    }
    resetToStart();
    if ((flags & FlagInsertIntoRenderSearch) && renderNode) insertIntoSearch(renderNode, SearchStatic);
    return 1;
}

void PhysicsObject::insertIntoSearch(SearchNode* searchNode, SearchMethodBits methods) {
    if (!node || !searchNode) return;
    Vec3 centre, half;
    node->getWorldBounds(&centre, &half);
    addToSearch(searchNode, methods, &centre, &half, length3(half), false, false, getName());
}

void PhysicsObject::updateSearchBounds() {
    if (!node || !registration()) return;
    Vec3 centre, half;
    node->getWorldBounds(&centre, &half);
    moveInSearch(&centre, &half, length3(half));
}

void PhysicsObject::leaveSearch() {
    if (node && (flags2 & Flag2NodeInRenderSearch)) node->removeFromSearch();
    for (CollisionObject* o :
         {static_cast<CollisionObject*>(planeObject), static_cast<CollisionObject*>(meshObject),
          static_cast<CollisionObject*>(rayObject)}) {
        if (o) o->removeFromSearch();
    }
}

void PhysicsObject::reinsertCollisionObjects() {
    if (!(flags & FlagCollision) || !collisionSearchNode) return;
    for (CollisionObject* o :
         {static_cast<CollisionObject*>(planeObject), static_cast<CollisionObject*>(meshObject),
          static_cast<CollisionObject*>(rayObject)}) {
        if (!o) continue;
        o->activate();
        if (!o->registration()) {
            o->updateTransform();
            o->addToSearchNode(collisionSearchNode, static_cast<SearchMethodBits>(searchKind), true);
        }
    }
}

void PhysicsObject::resetToStart() {
    leaveSearch();
    if (particle) particle->setInitialVelocity(ZeroPoint);
    placeAt(startPosition, startForward, startUp);
    if (node && (flags2 & Flag2NodeInRenderSearch) && renderSearchNode)
        node->insertIntoSearchTree(renderSearchNode, SearchStatic, true);
    reinsertCollisionObjects();
}

void PhysicsObject::setStartPose(const Vec3& position, const Vec3& forward, const Vec3& up) {
    startPosition = position;
    startForward = forward;
    startUp = up;
}

void PhysicsObject::placeAt(const Vec3& position, const Vec3& forwardIn, const Vec3& upIn) {
    if (!particle) return;
    Vec3 side, up, forward = forwardIn;
    cross3(side, forwardIn, upIn);
    cross3(up, side, forwardIn);
    normalize3(forward, forward);
    normalize3(up, up);
    Quaternion q;
    quaternionFromVectors(q, forward, up);
    particle->setInitialPosition(Vec3{position.x, position.y, position.z, 1.0f});
    particle->setInitialOrientation(q, ZeroPoint);
    particle->reset();
    if (node) {
        Vec3 offset;
        rotateByQuaternion(offset, q, particle->centerOfGravity);
        const Vec3 origin{particle->position.x - offset.x, particle->position.y - offset.y,
                          particle->position.z - offset.z, 1.0f};
        Matrix4 m;
        matrixFromQuaternion(m, q, origin);
        node->setMatrixRelativeTo(nullptr, m);
    }
    updateSearchBounds();
    if (node && (flags2 & Flag2NodeInRenderSearch)) node->updateSearchPosition();
    if (flags & FlagCollision) {
        if (planeObject) planeObject->updateSearchPosition();
        if (meshObject) meshObject->updateSearchPosition();
    }
}

namespace {

// The keys of a physics object's section, read whole before any is applied.
struct ObjectKeys {
    float weight, gravityScale, radius, collisionWeight, raySpeedScale, unpenetration, minAngle;
    float stiffness, damping, maxPenetration, restitution;
    float bodyStiffness, bodyDamping, bodyMaxPenetration, bodyRestitution;
    float zones[CollisionModel::FrictionZoneCount];
    float friction, bodyFriction;
    float resetTime, minimumResetHeight, speedThreshold, angularRateThreshold, accelerationThreshold;
    float angularAccelerationThreshold, speedImpulseThreshold, angularSpeedImpulseThreshold;
    Vec3 cofg, inertiaScale, velocityDamping, angularDamping, collisionCofg, rayOffset;
    Vec3 springMoment, frictionMoment, bodySpringMoment, bodyFrictionMoment, bodyAngularImpulseScale;
    std::int32_t collisionEnabled, checkForCollisions, detectWhenDisabled, highSpeed;
    std::int32_t angularImpulse, bodyAngularImpulse, resetOffEdge, resetBelowMinimum;
};

// Reads keys of the selected section, noting the first whose number is not finite.
class KeyReader {
public:
    explicit KeyReader(ParamFile* file) : file_(file) {}
    float f(const char* key, float fallback) {
        const float v = readF(file_, key, fallback);
        if (!std::isfinite(v)) refuse(key, "number");
        return v;
    }
    Vec3 v(const char* key, const Vec3& fallback) {
        const Vec3 v = readVec(file_, key, fallback);
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) refuse(key, "vector");
        return v;
    }
    std::int32_t i(const char* key, std::int32_t fallback) { return readI(file_, key, fallback); }
    bool ok(std::string* error) const {
        if (!error_.empty() && error) *error = error_;
        return error_.empty();
    }

private:
    void refuse(const char* key, const char* kind) {
        if (error_.empty())
            error_ = "[" + file_->section().sectionName() + "] " + key + " is not a finite " + kind;
    }
    ParamFile* file_;
    std::string error_;
};

bool readObjectKeys(ParamFile* file, ObjectKeys& k, std::string* error) {
    KeyReader in(file);
    k.weight = in.f("Weight", 500.0f);
    k.cofg = in.v("CofG", ZeroPoint);
    k.gravityScale = in.f("GravityScale", 1.0f);
    k.inertiaScale = in.v("InertiaScale", Vec3{2, 2, 2, 1});
    k.radius = in.f("Radius", 0.5f);
    k.velocityDamping = in.v("DefaultVelocityDamping", OneVector);
    k.angularDamping = in.v("DefaultAngularRateDamping", OneVector);
    k.collisionEnabled = in.i("CollisionEnabled", 1);
    k.checkForCollisions = in.i("CheckForCollisions", 1);
    k.detectWhenDisabled = in.i("DetectCollisionsWhenDisabled", 0);
    k.collisionWeight = in.f("CollisionWeight", k.weight);
    k.collisionCofg = in.v("CollisionCofGOffset", ZeroPoint);
    k.highSpeed = in.i("CheckForHighSpeedCollisions", 0);
    k.rayOffset = in.v("HighSpeedRayOffset", ZeroPoint);
    k.raySpeedScale = in.f("HighSpeedRaySpeedScale", 2.0f);
    k.unpenetration = in.f("HighSpeedUnpenetrationDistance", 2.0f);
    k.minAngle = in.f("HighSpeedMinCollisionAngle", 0.0f);
    k.stiffness = in.f("SpringStiffness", 10.0f);
    k.damping = in.f("SpringDamping", 0.7f);
    k.maxPenetration = in.f("MaxPenetration", 0.25f);
    k.restitution = in.f("Restitution", 0.0f);
    k.bodyStiffness = in.f("BodySpringStiffness", 10.0f);
    k.bodyDamping = in.f("BodySpringDamping", 0.7f);
    k.bodyMaxPenetration = in.f("BodyMaxPenetration", 0.25f);
    k.bodyRestitution = in.f("BodyRestitution", 0.0f);
    for (int i = 0; i < CollisionModel::FrictionZoneCount; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "FrictionZone%d", i + 1);
        k.zones[i] = in.f(key, 1.0f);
    }
    k.friction = in.f("Friction", 1.0f);
    k.bodyFriction = in.f("BodyFriction", k.friction);
    k.springMoment = in.v("SpringMomentScale", OneVector);
    k.frictionMoment = in.v("FrictionMomentScale", OneVector);
    k.bodySpringMoment = in.v("BodySpringMomentScale", OneVector);
    k.bodyFrictionMoment = in.v("BodyFrictionMomentScale", OneVector);
    k.angularImpulse = in.i("AngularImpulseEnabled", 1);
    k.bodyAngularImpulse = in.i("BodyAngularImpulseEnabled", 1);
    k.bodyAngularImpulseScale = in.v("BodyAngularImpulseScale", OneVector);
    k.resetOffEdge = in.i("ResetOffEdgeOfWorld", 1);
    k.resetTime = in.f("ResetTime", 5.0f);
    k.resetBelowMinimum = in.i("ResetBelowMinimum", 0);
    k.minimumResetHeight = in.f("MinimumResetHeight", 0.0f);
    k.speedThreshold = in.f("SpeedThreshold", 0.3f);
    k.angularRateThreshold = in.f("AngularRateThreshold", 0.3f);
    k.accelerationThreshold = in.f("AccelerationThreshold", FltMax);
    k.angularAccelerationThreshold = in.f("AngularAccelerationThreshold", FltMax);
    k.speedImpulseThreshold = in.f("SpeedImpulseThreshold", FltMax);
    k.angularSpeedImpulseThreshold = in.f("BodyAngularSpeedImpulseThreshold", FltMax);
    return in.ok(error);
}

} // namespace

bool PhysicsObject::checkParameters(ParamFile* file, std::string* error) {
    ObjectKeys keys;
    return !file || readObjectKeys(file, keys, error);
}

void PhysicsObject::readParameters(ParamFile* file) {
    if (!file || !particle) return;
    ObjectKeys keys;
    std::string why;
    if (!readObjectKeys(file, keys, &why)) {
        platform::trace(platform::TraceLevel::Warning, "Physics", "%s: the section is left out", why.c_str());
        return;
    }
    PhysicsParameters& p = *parameters_;
    const float weight = keys.weight;
    const float mass = weight * 0.0310559f;
    const Vec3 cofg = keys.cofg;
    p.gravityScale = keys.gravityScale;
    p.weightForce = Vec3{0.0f, -weight * p.gravityScale, 0.0f, 1.0f};
    const Vec3 inertiaScale = keys.inertiaScale;
    const float radius = keys.radius;
    const Vec3 velocityDamping = keys.velocityDamping;
    const Vec3 angularDamping = keys.angularDamping;
    const std::int32_t collisionEnabled = keys.collisionEnabled;
    if (model) model->checkForCollisions = keys.checkForCollisions;
    setBit(flags, FlagDetectWhenDisabled, keys.detectWhenDisabled != 0);
    const float collisionWeight = keys.collisionWeight;
    const Vec3 collisionCofg = keys.collisionCofg;
    const std::int32_t highSpeed = keys.highSpeed;
    const Vec3 rayOffset = keys.rayOffset;
    const float raySpeedScale = keys.raySpeedScale;
    const float unpenetration = keys.unpenetration;
    const float minAngle = keys.minAngle;
    const float stiffness = keys.stiffness;
    const float damping = keys.damping;
    const float maxPenetration = keys.maxPenetration;
    const float restitution = keys.restitution;
    const float bodyStiffness = keys.bodyStiffness;
    const float bodyDamping = keys.bodyDamping;
    const float bodyMaxPenetration = keys.bodyMaxPenetration;
    const float bodyRestitution = keys.bodyRestitution;
    const float* zones = keys.zones;
    const float frictionValue = keys.friction;
    const float bodyFrictionValue = keys.bodyFriction;
    const Vec3 springMoment = keys.springMoment;
    const Vec3 frictionMoment = keys.frictionMoment;
    const Vec3 bodySpringMoment = keys.bodySpringMoment;
    const Vec3 bodyFrictionMoment = keys.bodyFrictionMoment;
    const std::int32_t angularImpulse = keys.angularImpulse;
    const std::int32_t bodyAngularImpulse = keys.bodyAngularImpulse;
    const Vec3 bodyAngularImpulseScale = keys.bodyAngularImpulseScale;
    setBit(flags2, Flag2ResetOffEdge, keys.resetOffEdge != 0);
    p.resetTime = keys.resetTime;
    setBit(flags2, Flag2ResetBelowMinimum, keys.resetBelowMinimum != 0);
    p.minimumResetHeight = keys.minimumResetHeight;
    p.speedThreshold = keys.speedThreshold;
    p.angularRateThreshold = keys.angularRateThreshold;
    p.accelerationThreshold = keys.accelerationThreshold;
    p.angularAccelerationThreshold = keys.angularAccelerationThreshold;
    p.speedImpulseThreshold = keys.speedImpulseThreshold;
    p.angularSpeedImpulseThreshold = keys.angularSpeedImpulseThreshold;

    // The box of the node's hierarchy gives the inertia of a solid block.
    Vec3 centre{0, 0, 0, 1}, half{0, 0, 0, 1};
    if (node) node->getHierarchyLocalBounds(&centre, &half);
    const float sx = 2.0f * half.x, sy = 2.0f * half.y, sz = 2.0f * half.z;
    const float k = mass / 12.0f;
    const Vec3 inertia{k * (sy * sy + sz * sz) * inertiaScale.x, k * (sz * sz + sx * sx) * inertiaScale.y,
                       k * (sy * sy + sx * sx) * inertiaScale.z, 1.0f};
    particle->setMass(mass);
    particle->setInertia(inertia);
    particle->setRadius(radius);
    particle->setCenterOfGravity(cofg);
    particle->setVelocityDamping(velocityDamping);
    particle->setAngularRateDamping(angularDamping);
    if (model) {
        model->setCollisionMass(collisionWeight / Gravity, collisionCofg);
        model->setSpringParameters(maxPenetration, stiffness, damping, restitution, bodyMaxPenetration,
                                   bodyStiffness, bodyDamping, bodyRestitution);
        model->setHighSpeedParameters(highSpeed, rayOffset, raySpeedScale, unpenetration, minAngle);
        model->setMomentScales(springMoment, frictionMoment, bodySpringMoment, bodyFrictionMoment);
        model->setAngularImpulseEnabled(angularImpulse, bodyAngularImpulse);
        model->setBodyAngularImpulseScale(bodyAngularImpulseScale);
        model->setFriction(frictionValue, bodyFrictionValue);
        for (int i = 0; i < CollisionModel::FrictionZoneCount; ++i)
            model->setFrictionZone(i, zones[i]);
    }
    if (!collisionEnabled) {
        setBit(flags, FlagCollision, false);
        if (manager && model) manager->removeCollisionModel(model);
        for (CollisionObject* o :
             {static_cast<CollisionObject*>(planeObject), static_cast<CollisionObject*>(meshObject),
              static_cast<CollisionObject*>(rayObject)}) {
            if (!o) continue;
            o->deactivate();
            o->removeFromSearch();
        }
    }
}

void PhysicsObject::sweepNodeMotion() {
    if (!rayObject || !node) return;
    node->getPositionRelativeTo(nullptr, nodePosition);
    if (previousNodePosition.x == 0.0f && previousNodePosition.y == 0.0f && previousNodePosition.z == 0.0f)
        previousNodePosition = nodePosition;
    const Vec3 ends[2] = {previousNodePosition, nodePosition};
    rayObject->updateRays(ends, nullptr);
    rayObject->beginStep();
    // The nearest surface among the gathered neighbours that the ray may touch.
    SegmentSetResult cast;
    cast.resize(rayObject->rayCount());
    float nearest = 2.0f;
    Vec3 point = ZeroPoint, normal = ZeroPoint;
    for (int i = 0; query && i < query->hitCount(); ++i) {
        CollisionObject* other = CollisionObject::fromSearchEntry(query->hit(i).entry);
        if (!other || other->streamedOut() || !rayObject->canCollideWith(other, 1)) continue;
        if (rayCastObject(*rayObject, other, cast) && cast.hitFlags[0] && cast.fractions[0] < nearest) {
            nearest = cast.fractions[0];
            point = cast.points[0];
            normal = cast.normals[0];
        }
    }
    if (nearest > 1.0f) {
        previousNodePosition = nodePosition;
        return;
    }
    hitNormal = normal;
    const Vec3 clear{point.x + normal.x, point.y + normal.y, point.z + normal.z, 1.0f};
    Matrix4 m;
    node->getMatrixRelativeTo(nullptr, m);
    m.m[3][0] = clear.x;
    m.m[3][1] = clear.y;
    m.m[3][2] = clear.z;
    node->setMatrixRelativeTo(nullptr, m);
    if (flags2 & Flag2NodeInRenderSearch) node->updateSearchPosition();
    previousNodePosition = clear;
}

void PhysicsObject::collide(float h) {
    if (!(flags & FlagCollision) || !model) return;
    model->gatherContacts(h);
    model->resolveContacts(1);
}

bool PhysicsObject::isPositionValid(const Vec3& origin) {
    if (flags2 & Flag2ResetOffEdge) {
        const TerrainSurface* t = parameters_->terrain;
        if (!t) return true;
        const Vec3 low = t->boundsMinimum(), high = t->boundsMaximum();
        return origin.x > low.x && origin.x < high.x && origin.z > low.z && origin.z < high.z;
    }
    if (flags2 & Flag2ResetBelowMinimum) return !(origin.y < parameters_->minimumResetHeight);
    return true;
}

void PhysicsObject::updateCollisionSearch() {
    if (!(flags & FlagCollision)) return;
    if (planeObject) planeObject->updateSearchPosition();
    if (meshObject) {
        meshObject->updateSearchPosition();
        if (query) query->gatherNearby(meshObject, SearchBothMethods);
    }
}

bool PhysicsObject::isAtRest() {
    if (!particle || (flags2 & Flag2JustEnabled)) return false;
    const PhysicsParameters& p = *parameters_;
    return length3(particle->velocity) < p.speedThreshold &&
           length3(particle->angularVelocity) < p.angularRateThreshold &&
           length3(particle->acceleration) < p.accelerationThreshold &&
           length3(particle->angularAcceleration) < p.angularAccelerationThreshold &&
           length3(particle->velocityChange) < p.speedImpulseThreshold &&
           length3(particle->angularVelocityChange) < p.angularSpeedImpulseThreshold;
}

void PhysicsObject::enablePhysics() {
    if (!particle || particle->enabled) return;
    system->activateParticle(particle);
    system->activateForce(force);
    system->addPreProcessListener(this);
    system->addPostProcessListener(this);
    particle->setEnabled(1);
    if (manager) {
        if (flags & FlagRegisterRestListener) manager->addDisableListener(&restListener_);
        if ((flags & FlagCollision) && model) manager->addCollisionModel(model);
    }
    if ((flags & FlagDetectWhenDisabled) && meshObject) {
        meshObject->setTagFilterMode(CollisionObject::FilterIgnoreListed);
        meshObject->clearFilterTags();
    }
    updateCollisionSearch();
    flags2 |= Flag2JustEnabled;
    if (flags & FlagTickWhileEnabled) addEventMask(EventTick);
}

void PhysicsObject::disablePhysics() {
    if (!particle || !particle->enabled) return;
    system->deactivateParticle(particle);
    system->deactivateForce(force);
    system->removePostProcessListener(this);
    particle->setEnabled(0);
    if (manager && model) {
        if ((flags & FlagDetectWhenDisabled) && meshObject) {
            // Only dynamic objects touch a resting body.
            meshObject->setTagFilterMode(CollisionObject::FilterCollideOnlyListed);
            meshObject->addFilterTag(parameters_->wakeTypeMask);
        } else {
            manager->removeCollisionModel(model);
        }
    }
    if (flags & FlagStopTickingWhenDisabled) removeEventMask(EventTick);
}

std::int32_t PhysicsObject::restTick(float dt) {
    if (!(flags & FlagRestListener)) return 1;
    if (particle && particle->enabled) {
        if (!isAtRest()) return 0;
        disablePhysics();
        if (parameters_->resetTime >= 0.0f) {
            restTimer = parameters_->resetTime;
            return 0;
        }
        return (flags & FlagDetectWhenDisabled) ? 0 : 1;
    }
    if (restTimer >= 0.0f) {
        restTimer -= dt;
        if (restTimer < 0.0f) {
            resetToStart();
            if (manager && model) manager->removeCollisionModel(model);
            if ((flags & FlagDetectWhenDisabled) && meshObject) {
                meshObject->setTagFilterMode(CollisionObject::FilterIgnoreListed);
                meshObject->clearFilterTags();
            }
            return 1;
        }
        return 0;
    }
    if (flags & FlagDetectWhenDisabled) updateCollisionSearch();
    return 0;
}

void PhysicsObject::preProcess(float /*dt*/) {
    if (particle) particle->peakVelocityChange = ZeroPoint;
}

void PhysicsObject::applyForces(float /*h*/) {
    if (!particle || !particle->enabled) return;
    particle->addWorldForce(parameters_->weightForce);
    if (model) model->resolveContacts(1);
    flags2 &= static_cast<std::uint8_t>(~Flag2JustEnabled);
}

void PhysicsObject::postProcess(float /*dt*/) {
    if (!particle || !particle->enabled) return;
    Vec3 offset;
    rotateByQuaternion(offset, particle->orientation, particle->centerOfGravity);
    const Vec3 origin{particle->position.x - offset.x, particle->position.y - offset.y,
                      particle->position.z - offset.z, 1.0f};
    if (isPositionValid(origin)) {
        if (node) {
            Matrix4 m;
            matrixFromQuaternion(m, particle->orientation, origin);
            node->setMatrixRelativeTo(nullptr, m);
        }
    } else {
        disablePhysics();
        resetToStart();
    }
    updateSearchBounds();
    if (node && (flags2 & Flag2NodeInRenderSearch)) node->updateSearchPosition();
    updateCollisionSearch();
    flags2 &= static_cast<std::uint8_t>(~Flag2GeometryPrepared);
}

void PhysicsObject::collided(CollisionObject* /*self*/, CollisionObject* other) {
    if ((flags & FlagWakeOnContact) && other && (other->typeBits & parameters_->wakeTypeMask))
        enablePhysics();
}

void PhysicsObject::hit(CollisionObject* /*self*/, CollisionObject* /*other*/) {
    if (flags & FlagWakeOnContact) enablePhysics();
}

void PhysicsObject::activate() {
    SearchableGameObject::activate();
    if (node) {
        node->searchFlags &= static_cast<std::uint8_t>(~SearchFlagHidden);
        if ((flags2 & Flag2NodeInRenderSearch) && renderSearchNode && !node->registration()) {
            node->insertIntoSearchTree(renderSearchNode, SearchStatic, true);
        }
    }
    reinsertCollisionObjects();
    enablePhysics();
}

void PhysicsObject::removeFromWorld(std::int32_t hide) {
    deactivate();
    disablePhysics();
    if (manager) {
        manager->removeDisableListener(&restListener_);
        if (model) manager->removeCollisionModel(model);
    }
    removeEventMask(EventTick);
    if (hide && node) {
        node->searchFlags |= SearchFlagHidden;
        if (flags2 & Flag2NodeInRenderSearch) node->removeFromSearch();
    }
    for (CollisionObject* o :
         {static_cast<CollisionObject*>(planeObject), static_cast<CollisionObject*>(meshObject),
          static_cast<CollisionObject*>(rayObject)}) {
        if (!o) continue;
        o->removeFromSearch();
        o->deactivate();
    }
}

int PhysicsObject::tick(float seconds) {
    if (meshObject) meshObject->tick(seconds);
    if (rayObject) rayObject->tick(seconds);
    return SearchableGameObject::tick(seconds);
}

int PhysicsObject::prepareGeometry() {
    flags2 |= Flag2GeometryPrepared;
    updateCollisionSearch();
    return SearchableGameObject::prepareGeometry();
}

void PhysicsObject::setName(const char* text) {
    if (parameters_) parameters_->name = text ? text : "";
}

const char* PhysicsObject::getName() const {
    return parameters_ ? parameters_->name.c_str() : "";
}

} // namespace engine
