#include "engine/physics/collision_model.h"

#include "engine/core/math/quaternion.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_query.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/dynamic_ray.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/world/terrain_surface.h"
#include "engine/world/velmiran_object.h"

#include <cmath>
#include <cstring>

namespace engine {

namespace {

Vec3 point(float x, float y, float z) {
    return Vec3{x, y, z, 1.0f};
}

Vec3 scaled(const Vec3& v, float s) {
    return point(v.x * s, v.y * s, v.z * s);
}
Vec3 plus(const Vec3& a, const Vec3& b) {
    return point(a.x + b.x, a.y + b.y, a.z + b.z);
}
Vec3 minus(const Vec3& a, const Vec3& b) {
    return point(a.x - b.x, a.y - b.y, a.z - b.z);
}
Vec3 cross(const Vec3& a, const Vec3& b) {
    Vec3 out;
    cross3(out, a, b);
    out.w = 1.0f;
    return out;
}
Vec3 times(const Vec3& a, const Vec3& b) {
    return point(a.x * b.x, a.y * b.y, a.z * b.z);
}
Vec3 rotated(const Quaternion& q, const Vec3& v) {
    Vec3 out;
    rotateByQuaternion(out, q, v);
    out.w = 1.0f;
    return out;
}
Vec3 unrotated(const Quaternion& q, const Vec3& v) {
    Vec3 out;
    inverseRotateByQuaternion(out, q, v);
    out.w = 1.0f;
    return out;
}

bool sameBits(const Vec3& a, const Vec3& b) {
    return std::memcmp(&a, &b, sizeof(Vec3)) == 0;
}

std::uint32_t physicsBodyType() {
    return collisionTypeRegistry().getTypeBit("PHYSICSBODY");
}

CollisionModel* modelOf(const CollisionObject* object) {
    return object ? static_cast<CollisionModel*>(object->model) : nullptr;
}

} // namespace

float criticalDampingCoefficient(float ratio, float mass, float springConstant) {
    if (mass > 0.0f && springConstant > 0.0f)
        return 2.0f * ratio * std::sqrt(maxFloat(0.0f, mass * springConstant));
    return 0.0f;
}

CollisionModel::CollisionModel(bool active) : GameObject(active), ownType(physicsBodyType()) {}

CollisionModel::~CollisionModel() = default;

void CollisionModel::allocateContacts(int capacity) {
    contacts_.assign(static_cast<std::size_t>(capacity > 0 ? capacity : 0), CollisionContact{});
    contactCount_ = 0;
}

void CollisionModel::copyMassProperties() {
    if (!particle) return;
    collisionMass = particle->mass;
    inverseCollisionMass = particle->inverseMass;
    collisionInertia = particle->inertia;
    inverseCollisionInertia = particle->inverseInertia;
}

void CollisionModel::attach(PhysicsRigidBodyParticle* particleIn, VelmiranObject* sceneNodeIn,
                            RayCollisionObject* raySetIn, CollisionObject* bodyObjectIn,
                            DynamicRayCollisionObject* dynamicRayIn, TerrainSurface* terrainIn) {
    particle = particleIn;
    sceneNode = sceneNodeIn;
    raySet = raySetIn;
    bodyObject = bodyObjectIn;
    dynamicRay = dynamicRayIn;
    terrain = terrainIn;
    copyMassProperties();
    if (raySet) raySet->model = this;
    if (bodyObject) {
        bodyObject->model = this;
        if (bodyObject->shapeKind == ShapeHierarchy) {
            auto* hierarchy = static_cast<VelmiranHierarchyCollisionObject*>(bodyObject);
            for (int i = 0; i < hierarchy->partCount(); ++i) {
                if (hierarchy->part(i).mesh) hierarchy->part(i).mesh->model = this;
            }
        }
    }
    allocateContacts(raySet ? raySet->rayCount() : 8);
}

void CollisionModel::setCollisionMass(float mass, const Vec3& offset) {
    cofgOffset = offset;
    if (!(mass > 0.0f)) return;
    collisionMass = mass;
    inverseCollisionMass = 1.0f / mass;
    if (!particle) return;
    const float s = mass * particle->inverseMass;
    collisionInertia = point(particle->inertia.x * s, particle->inertia.y * s, particle->inertia.z * s);
    if (collisionInertia.x > 0.0f && collisionInertia.y > 0.0f && collisionInertia.z > 0.0f) {
        inverseCollisionInertia = Vec3{1.0f / collisionInertia.x, 1.0f / collisionInertia.y,
                                       1.0f / collisionInertia.z, collisionInertia.w};
    } else {
        inverseCollisionInertia = ZeroPoint;
    }
}

void CollisionModel::setSpringParameters(float maxPenetrationIn, float stiffnessIn, float dampingRatioIn,
                                         float restitutionIn, float bodyMaxPenetrationIn,
                                         float bodyStiffnessIn, float bodyDampingRatioIn,
                                         float bodyRestitutionIn) {
    maxPenetration = maxPenetrationIn;
    stiffness = stiffnessIn;
    dampingRatio = dampingRatioIn;
    restitution = restitutionIn;
    contactDampingEnabled = 0;
    const float m = particle ? particle->mass : 0.0f;
    springConstant = std::fabs(m * stiffness * Gravity);
    dampingCoefficient = criticalDampingCoefficient(dampingRatio, m, springConstant);
    bodyMaxPenetration = bodyMaxPenetrationIn == -1.0f ? maxPenetration : bodyMaxPenetrationIn;
    if (bodyStiffnessIn == -1.0f) {
        bodyStiffness = stiffness;
        bodySpringConstant = springConstant;
    } else {
        bodyStiffness = bodyStiffnessIn;
        bodySpringConstant = std::fabs(m * bodyStiffness * Gravity);
    }
    bodyDampingRatio = bodyDampingRatioIn == -1.0f ? dampingRatio : bodyDampingRatioIn;
    bodyDampingCoefficient = criticalDampingCoefficient(bodyDampingRatio, m, bodySpringConstant);
    bodyRestitution = bodyRestitutionIn == -1.0f ? restitution : bodyRestitutionIn;
}

void CollisionModel::setHighSpeedParameters(std::int32_t enabled, const Vec3& rayOffsetIn, float speedScale,
                                            float unpenetration, float minAngle) {
    checkForHighSpeedCollisions = enabled;
    rayOffset = rayOffsetIn;
    raySpeedScale = speedScale;
    unpenetrationDistance = unpenetration;
    minCollisionAngleCos = fastCos(minAngle);
}

void CollisionModel::setMomentScales(const Vec3& spring, const Vec3& frictionScale, const Vec3& bodySpring,
                                     const Vec3& bodyFrictionScale) {
    springMomentScale = spring;
    frictionMomentScale = frictionScale;
    bodySpringMomentScale = sameBits(bodySpring, MinusOneVector) ? spring : bodySpring;
    bodyFrictionMomentScale = sameBits(bodyFrictionScale, MinusOneVector) ? frictionScale : bodyFrictionScale;
}

void CollisionModel::setAngularImpulseEnabled(std::int32_t enabled, std::int32_t bodyEnabled) {
    angularImpulseEnabled = enabled;
    bodyAngularImpulseEnabled = bodyEnabled;
}

void CollisionModel::setFriction(float frictionIn, float bodyFrictionIn) {
    friction = frictionIn;
    bodyFriction = bodyFrictionIn == -1.0f ? frictionIn : bodyFrictionIn;
}

int CollisionModel::setFrictionZone(int index, float value) {
    if (index >= 0 && index < FrictionZoneCount) frictionZones[index] = value;
    return index;
}

CollisionObject* CollisionModel::getBodyObjectOf(CollisionObject* object) {
    CollisionModel* m = modelOf(object);
    return m ? m->bodyObject : nullptr;
}

void CollisionModel::addContact(std::int32_t kind, const Vec3& start, const Vec3& end,
                                const Vec3& surfacePoint, const Vec3& normal, std::int32_t material,
                                CollisionModel* otherModel, PhysicsAnimatedBody* otherAnimatedBody) {
    if (contactCount_ >= contactCapacity()) return;
    CollisionContact& c = contacts_[static_cast<std::size_t>(contactCount_++)];
    c.kind = kind;
    c.rayStart = start;
    c.rayEnd = end;
    c.surfacePoint = surfacePoint;
    c.normal = normal;
    c.ownLever = ZeroPoint;
    c.otherLever = ZeroPoint;
    c.relativeVelocity = ZeroPoint;
    c.material = material;
    c.otherModel = otherModel;
    c.otherAnimatedBody = otherAnimatedBody;
}

void CollisionModel::beginStep() {
    contactCount_ = 0;
    collided = collidedWithModel = terrainContact = objectContact = 0;
    if (particle && contactDampingEnabled) {
        const float d = defaultVelocityDamping, a = defaultAngularDamping;
        particle->setVelocityDamping(point(d, d, d));
        particle->setAngularRateDamping(point(a, a, a));
    }
}

void CollisionModel::sampleTerrain(const Vec3& p, std::int32_t* outMaterial, Vec3* outPoint,
                                   Vec3* outNormal) const {
    TerrainSurfaceQuery q;
    q.position = point(p.x, p.y, p.z);
    q.materialWord = 0;
    terrain->sampleSurface(q);
    *outMaterial = dominantMaterial(q);
    *outPoint = point(q.position.x, q.position.y, q.position.z);
    *outNormal = point(q.normal.x, q.normal.y, q.normal.z);
}

void CollisionModel::removeMirrorsOf(const CollisionModel* from) {
    int kept = 0;
    for (int i = 0; i < contactCount_; ++i) {
        const CollisionContact& c = contacts_[static_cast<std::size_t>(i)];
        if (c.kind == CollisionContact::Mirror && c.otherModel == from) continue;
        if (kept != i) contacts_[static_cast<std::size_t>(kept)] = c;
        ++kept;
    }
    contactCount_ = kept;
}

void CollisionModel::withdrawMirrorsFrom(CollisionObject* object) {
    CollisionModel* other = modelOf(object);
    if (other && other != this) other->removeMirrorsOf(this);
}

void CollisionModel::addObjectContact(const Vec3& start, const Vec3& end, const Vec3& hitPoint,
                                      const Vec3& hitNormal, CollisionObject* object,
                                      PhysicsAnimatedBody* animatedBody) {
    CollisionModel* other = modelOf(object);
    addContact(CollisionContact::Own, start, end, hitPoint, hitNormal, -1, other, animatedBody);
    lastContactObject = object;
    if (!other) return;
    collidedWithModel = 1;
    other->collided = other->objectContact = other->collidedWithModel = 1;
    other->addContact(CollisionContact::Mirror, start, end, hitPoint, scaled(hitNormal, -1.0f), -1, this,
                      nullptr);
}

void CollisionModel::checkHighSpeedCollision(float seconds) {
    if (!checkForHighSpeedCollisions || !dynamicRay || !particle) return;
    const Vec3 offset = rotated(particle->orientation, rayOffset);
    rayEnd = plus(particle->position, offset);
    rayStart = minus(rayEnd, scaled(particle->velocity, raySpeedScale * seconds));
    const Vec3 ends[2] = {rayStart, rayEnd};
    dynamicRay->updateRays(ends, nullptr);
    dynamicRay->updateSearchPosition();
    if (query) {
        dynamicRay->collideWithCandidates(query, 1);
    } else {
        dynamicRay->detectCollisions(0);
    }
    if (!dynamicRay->hasFlag(CollisionObject::FlagTouched)) return;
    const SegmentSetResult* hits = dynamicRay->rayResult();
    if (!hits || hits->count <= 0) return;
    CollisionObject* object = hits->objects[0];
    const Vec3 hitPoint = hits->points[0];
    const Vec3 hitNormal = hits->normals[0];
    // Two bodies moving together need no correction; the hit object's owner may be another
    // model's body or an animated body.
    CollisionModel* other = modelOf(object);
    const bool otherMoves =
        (other && other->particle) || (object && object->body && object->body->bodyKind == BodyAnimated);
    if (otherMoves) {
        const Vec3& vA = particle->velocity;
        Vec3 vB;
        if (other && other->particle) {
            vB = other->particle->velocity;
        } else {
            object->body->getWorldVelocity(vB);
        }
        const float a = length3(vA), b = length3(vB);
        if (a > 1.0f && b > 1.0f && dot3(vA, vB) / (a * b) > minCollisionAngleCos) return;
    }
    const Vec3 newPosition = minus(plus(hitPoint, scaled(hitNormal, unpenetrationDistance)), offset);
    particle->position = newPosition;
    // Put back in front of the surface it passed, the body would pass it again in the next
    // step: its motion into the surface stops.
    const float into = dot3(particle->velocity, hitNormal);
    if (into < 0.0f) {
        particle->velocity = minus(particle->velocity, scaled(hitNormal, into));
    }
    if (sceneNode) {
        Matrix4 m;
        sceneNode->getMatrixRelativeTo(nullptr, m);
        m.m[3][0] = newPosition.x;
        m.m[3][1] = newPosition.y;
        m.m[3][2] = newPosition.z;
        sceneNode->setMatrixRelativeTo(nullptr, m);
    }
    if (raySet) raySet->updateSearchPosition();
}

void CollisionModel::gatherContacts(float seconds) {
    checkHighSpeedCollision(seconds);
    if (!raySet || !checkForCollisions || !particle) return;
    const CollisionRaySetData* rays = raySet->data();
    if (checkTerrain && terrain && rays) {
        const Vec3 up = unrotated(particle->orientation, UnitY);
        const Vec3 low = terrain->boundsMinimum(), high = terrain->boundsMaximum();
        for (int i = 0; i < static_cast<int>(rays->leaves.size()); ++i) {
            const Vec3& s = rays->leaves[static_cast<std::size_t>(i)].start;
            const Vec3& e = rays->leaves[static_cast<std::size_t>(i)].end;
            if (!(dot3(minus(e, s), up) < 0.0f)) continue;
            Vec3 p;
            if (sceneNode) {
                sceneNode->localPointToWorld(p, e);
            } else {
                p = plus(rotated(particle->orientation, minus(e, particle->centerOfGravity)),
                         particle->position);
            }
            if (!(p.x > low.x && p.x < high.x && p.z > low.z && p.z < high.z)) {
                continue;
            }
            std::int32_t material = 0;
            Vec3 surface, normal;
            sampleTerrain(p, &material, &surface, &normal);
            if (surface.y > p.y) {
                collided = terrainContact = 1;
                addContact(CollisionContact::Own, s, e, surface, normal, material, nullptr, nullptr);
            }
        }
    }
    if (checkObjects) {
        if (query) {
            raySet->collideWithCandidates(query, 1);
        } else {
            raySet->detectCollisions(0);
        }
        const SegmentSetResult* hits = raySet->rayResult();
        if (!hits || !rays) return;
        for (int i = 0; i < hits->count; ++i)
            withdrawMirrorsFrom(hits->objects[static_cast<std::size_t>(i)]);
        for (int i = 0; i < hits->count; ++i) {
            const auto at = static_cast<std::size_t>(i);
            collided = objectContact = 1;
            CollisionObject* object = hits->objects[at];
            if (!object || (object->typeBits & ignoredTypes) != 0) continue;
            const int ray = hits->keys[at] & ~LeafReference;
            if (ray < 0 || ray >= static_cast<int>(rays->leaves.size())) continue;
            const SegmentLeaf& leaf = rays->leaves[static_cast<std::size_t>(ray)];
            addObjectContact(leaf.start, leaf.end, hits->points[at], hits->normals[at], object, nullptr);
        }
    }
}

Vec3 CollisionModel::collisionCentre() {
    worldCofgOffset = rotated(particle->orientation, cofgOffset);
    return plus(particle->position, worldCofgOffset);
}

int CollisionModel::resolveContacts(std::int32_t allowImpulses) {
    if (!particle) return 0;
    for (int i = 0; i < contactCount_; ++i) {
        CollisionContact& c = contacts_[static_cast<std::size_t>(i)];
        computeContactVelocity(c);
        std::int32_t bodyPair = 0;
        const CollisionModel* m = c.otherModel;
        if (m && m->bodyObject) {
            const bool theyMeetUs = (m->bodyObject->typeBits & bodyContactTypes) != 0;
            if (bodyObject) {
                bodyPair = theyMeetUs && (bodyObject->typeBits & m->bodyContactTypes) != 0;
            } else {
                bodyPair = theyMeetUs;
            }
        }
        if (approachSpeed >= ImpulseApproachSpeed) {
            applySpring(c, bodyPair);
        } else if (allowImpulses && c.kind == CollisionContact::Own) {
            applyImpulse(c, bodyPair);
        }
        applyFriction(c);
        if (contactDampingEnabled) applyContactDamping(c);
    }
    return contactCount_;
}

void CollisionModel::computeContactVelocity(CollisionContact& c) {
    const Vec3 centre = collisionCentre();
    c.ownLever = unrotated(particle->orientation, minus(c.surfacePoint, centre));
    const Vec3 vA = plus(particle->velocity,
                         rotated(particle->orientation, cross(particle->angularVelocity, c.ownLever)));
    Vec3 vB = ZeroPoint;
    CollisionModel* m = c.otherModel;
    if (m && m->particle) {
        const Vec3 otherCentre = m->collisionCentre();
        c.otherLever = unrotated(m->particle->orientation, minus(c.surfacePoint, otherCentre));
        vB = plus(m->particle->velocity,
                  rotated(m->particle->orientation, cross(m->particle->angularVelocity, c.otherLever)));
    }
    relativeVelocity = minus(vA, vB);
    c.relativeVelocity = relativeVelocity;
    approachSpeed = dot3(relativeVelocity, c.normal);
}

bool CollisionModel::otherIsBody(const CollisionContact& c) const {
    return c.otherModel && c.otherModel->bodyObject && (c.otherModel->bodyObject->typeBits & ownType) != 0;
}

void CollisionModel::applySpring(CollisionContact& c, std::int32_t bodyPair) {
    const bool body = c.otherAnimatedBody != nullptr || otherIsBody(c);
    const float k = body ? bodySpringConstant : springConstant;
    const float damping = body ? bodyDampingCoefficient : dampingCoefficient;
    const Vec3& scale = body ? bodySpringMomentScale : springMomentScale;

    CollisionModel* m = c.otherModel;
    const PhysicsRigidBodyParticle* rayOwner = particle;
    if (c.kind == CollisionContact::Mirror) {
        // The ray belongs to the other body; without it there is nothing to measure.
        if (!m || !m->particle) return;
        rayOwner = m->particle;
    }
    const Vec3 E =
        plus(rotated(rayOwner->orientation, minus(c.rayEnd, rayOwner->centerOfGravity)), rayOwner->position);
    float depth = dot3(minus(c.surfacePoint, E), c.normal);
    if (c.kind == CollisionContact::Mirror) depth = -depth;

    float ratio = 1.0f;
    if (m && m->particle) {
        ratio =
            bodyPair ? m->collisionMass * inverseCollisionMass : particle->inverseMass * m->particle->mass;
        ratio = minFloat(ratio, 1.0f);
    }
    float F = k * minFloat(depth, maxPenetration) - damping * dot3(c.relativeVelocity, c.normal);
    if (F <= 0.0f) F = 0.0f;
    F *= ratio;
    applyForceAt(scaled(c.normal, F), E, scale);
}

void CollisionModel::applyForceAt(const Vec3& force, const Vec3& at, const Vec3& momentScale) {
    const Vec3 r = minus(at, plus(particle->position, worldCofgOffset));
    const Vec3 torque = times(unrotated(particle->orientation, cross(r, force)), momentScale);
    particle->addTorque(torque);
    particle->addWorldForce(force);
}

void CollisionModel::applyImpulse(CollisionContact& c, std::int32_t bodyPair) {
    const bool body = otherIsBody(c);
    const float e = body ? bodyRestitution : restitution;
    const bool angular = (body ? bodyAngularImpulseEnabled : angularImpulseEnabled) != 0;

    CollisionModel* m = c.otherModel;
    PhysicsRigidBodyParticle* other = m ? m->particle : nullptr;
    float imA, imB = 0.0f;
    Vec3 IA, IB = ZeroPoint;
    if (bodyPair) {
        imA = inverseCollisionMass;
        IA = inverseCollisionInertia;
        if (m) {
            imB = m->inverseCollisionMass;
            IB = m->inverseCollisionInertia;
        }
    } else {
        imA = particle->inverseMass;
        IA = particle->inverseInertia;
        if (other) {
            imB = other->inverseMass;
            IB = other->inverseInertia;
        }
    }
    const Vec3 N = c.normal;
    const Vec3 nA = unrotated(particle->orientation, N);
    const Vec3& r = c.ownLever;
    const float aA = angular ? dot3(nA, cross(times(IA, cross(r, nA)), r)) : 0.0f;
    float aB = 0.0f;
    const Vec3& s = c.otherLever;
    if (angular && other) {
        const Vec3 nB = unrotated(other->orientation, N);
        aB = dot3(nB, cross(times(IB, cross(s, nB)), s));
    }
    // Two bodies that can neither move nor turn take no impulse (the sum would be 0).
    const float denominator = imA + imB + aA + aB;
    if (!(std::fabs(denominator) > 1e-12f) || !std::isfinite(denominator)) return;
    const float j = -(1.0f + e) * approachSpeed / denominator;
    const Vec3 J = scaled(N, j);

    particle->addVelocity(scaled(J, imA));
    if (angular) {
        const Vec3 Jb = unrotated(particle->orientation, J);
        particle->addAngularVelocity(times(times(cross(r, Jb), bodyAngularImpulseScale), IA));
    }
    if (other) {
        other->addVelocity(scaled(J, -imB));
        if (angular) {
            const Vec3 JbB = unrotated(other->orientation, J);
            other->addAngularVelocity(times(scaled(cross(s, JbB), -1.0f), IB));
        }
    }
}

void CollisionModel::applyFriction(CollisionContact& c) {
    float mu;
    Vec3 scale;
    if (otherIsBody(c)) {
        mu = bodyFriction;
        scale = bodyFrictionMomentScale;
    } else {
        scale = frictionMomentScale;
        // A material byte beyond the zones has no zone of its own: plain friction.
        mu = (c.material >= 0 && c.material < FrictionZoneCount) ? frictionZones[c.material] : friction;
    }
    const Vec3& v = c.relativeVelocity;
    const float vn = dot3(v, c.normal);
    const Vec3 normalPart = scaled(c.normal, vn);
    const Vec3 t = minus(normalPart, v);
    const float speed = length3(t);
    const Vec3 d = speed > 0.0f ? scaled(t, 1.0f / speed) : normalPart;
    const float f = minFloat(0.1f * speed, 1.0f) * particle->mass * mu * Gravity;
    applyForceAt(scaled(d, f), c.surfacePoint, scale);
}

void CollisionModel::applyContactDamping(CollisionContact& c) {
    const Vec3& N = c.normal;
    const float n[3] = {std::fabs(N.x), std::fabs(N.y), std::fabs(N.z)};
    Vec3 vd = particle->velocityDamping;
    float* v[3] = {&vd.x, &vd.y, &vd.z};
    for (int i = 0; i < 3; ++i)
        *v[i] = minFloat(*v[i], remapClamped(n[i], 0.0f, 1.0f, 1.0f, contactVelocityDamping));
    particle->setVelocityDamping(vd);

    Vec3 a = cross(c.ownLever, unrotated(particle->orientation, N));
    const float len = length3(a);
    a = len > 0.0f ? scaled(a, 1.0f / len) : ZeroPoint;
    const float ai[3] = {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
    Vec3 ad = particle->angularRateDamping;
    float* w[3] = {&ad.x, &ad.y, &ad.z};
    for (int i = 0; i < 3; ++i)
        *w[i] = minFloat(*w[i], remapClamped(ai[i], 0.0f, 1.0f, 1.0f, contactAngularDamping));
    particle->setAngularRateDamping(ad);
}

SphereCollisionModel::SphereCollisionModel(bool active) : CollisionModel(active) {}

void SphereCollisionModel::attach(PhysicsRigidBodyParticle* particleIn, SearchNode* searchNode,
                                  TerrainSurface* terrainIn) {
    particle = particleIn;
    terrain = terrainIn;
    copyMassProperties();
    sphere = new SphereCollisionObject(true);
    sphere->createEmptyResult(3);
    sphere->setSphere(ZeroPoint, particle ? particle->radius : 0.0f, nullptr);
    sphere->resetTransform();
    sphere->typeBits = physicsBodyType();
    sphere->model = this;
    if (searchNode) sphere->addToSearchNode(searchNode, SearchDynamic, true);
    addChild(sphere, 0);
    allocateContacts(3);
}

void SphereCollisionModel::gatherContacts(float /*seconds*/) {
    if (!particle || !sphere) return;
    sphere->moveSphere(&particle->position, nullptr);
    sphere->updateTransform();
    const float r = sphere->sphereRadius;
    const Vec3 centre = point(particle->position.x, particle->position.y, particle->position.z);
    const Vec3 cog = particle->centerOfGravity;
    const Vec3 start = scaled(cog, -1.0f);
    if (checkTerrain && terrain) {
        const Vec3 probe = minus(centre, scaled(lastTerrainNormal, r));
        std::int32_t material = 0;
        Vec3 surface, normal;
        sampleTerrain(probe, &material, &surface, &normal);
        if (surface.y > probe.y) {
            collided = terrainContact = 1;
            const Vec3 nBody = unrotated(particle->orientation, normal);
            addContact(CollisionContact::Own, start, minus(cog, scaled(nBody, r)), surface, normal, material,
                       nullptr, nullptr);
        }
        lastTerrainNormal = normal;
    }
    if (query) {
        sphere->collideWithCandidates(query, 1);
    } else {
        sphere->detectCollisions(0);
    }
    const CollisionResult* result = sphere->result();
    if (!result) return;
    const int n = result->count < CollisionResult::MaxContacts ? result->count : CollisionResult::MaxContacts;
    for (int i = 0; i < n; ++i)
        withdrawMirrorsFrom(result->objects[i]);
    for (int i = 0; i < n; ++i) {
        collided = objectContact = 1;
        const Vec3 nBody = unrotated(particle->orientation, result->normals[i]);
        addObjectContact(start, minus(cog, scaled(nBody, r)), result->points[i], result->normals[i],
                         result->objects[i], nullptr);
    }
}

} // namespace engine
