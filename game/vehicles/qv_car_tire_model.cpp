#include "game/vehicles/qv_car_tire_model.h"

#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/world/terrain_surface.h"
#include "game/vehicles/body_math.h"

#include <cmath>

namespace game {

using engine::clampFloat;
using engine::dot3;
using engine::maxFloat;
using engine::minFloat;
using engine::Vec3;

namespace {

// cos 5 degrees: the contact search stops once the terrain normal turns by less.
constexpr float ConvergedNormalDot = 0.9961947f;
// cos 45 degrees: steeper contacts than this are not ground for the wheel.
constexpr float GroundNormalDot = 0.707f;
constexpr int MaxContactIterations = 5;
constexpr float HighSpeed = 20.0f;
constexpr float LowSpeedDampingSpeed = 5.0f;

const QvTireSurface noSurface{};

float signOf(float v) {
    return v < 0.0f ? -1.0f : 1.0f;
}

} // namespace

float fastAtan(float x) {
    const float a = std::fabs(x);
    const float r = a > 1.0f ? engine::HalfPi - a / (x * x + 0.28f) : a / (1.0f + 0.28f * x * x);
    return x < 0.0f ? -r : r;
}

QvCarTireModel::QvCarTireModel() : engine::GameObject(true) {}

QvCarTireModel::~QvCarTireModel() = default;

void QvCarTireModel::attach(engine::TerrainSurface* terrainIn, QvVehicle* carIn,
                            engine::PhysicsRigidBodyParticle* bodyIn, const Vec3& mountPointIn,
                            const float* brakeInputIn, const float* steerInputIn, int withTrigger) {
    terrain = terrainIn;
    car = carIn;
    body = bodyIn;
    brakeInput = brakeInputIn;
    steerInput = steerInputIn;
    mountPoint = Vec3{mountPointIn.x, mountPointIn.y, mountPointIn.z, 1.0f};
    if (withTrigger && !triggerRay) {
        auto* ray = new engine::RayCollisionObject(true);
        const engine::SegmentLeaf segment{mountPoint,
                                          Vec3{mountPoint.x, mountPoint.y - radius, mountPoint.z, 1}};
        if (ray->buildFromSegments(1, &segment, 0, nullptr)) {
            ray->setCollisionFlags(2);
            ray->typeBits = engine::collisionTypeRegistry().getTypeBit("TRIGGER");
            ray->owner = this;
            triggerRay = ray;
            addChild(ray, 0); // the tree takes the ray's one reference
        } else {
            ray->release();
        }
    }
}

void QvCarTireModel::setSuspension(float maxCompressionIn, float maxCompressionRateIn,
                                   float maxDecompressionRateIn, float spring, float bounceRatio,
                                   float reboundRatio) {
    maxCompression = maxCompressionIn;
    maxCompressionRate = maxCompressionRateIn;
    maxDecompressionRate = maxDecompressionRateIn;
    const float mass = body ? body->mass : 0.0f;
    springStiffness = std::fabs(spring * mass * engine::Gravity);
    const float critical = 2.0f * engine::safeSqrt(mass * springStiffness);
    bounceDamping = critical * bounceRatio;
    reboundDamping = critical * reboundRatio;
}

void QvCarTireModel::setWheel(float radiusIn, float widthIn, float inertia, float gyroInertiaIn) {
    radius = radiusIn;
    radiusSquared = radiusIn * radiusIn;
    gyroInertia = gyroInertiaIn;
    mountPoint.x = mountPoint.x - width + widthIn;
    width = widthIn;
    inverseInertia = inertia > 0.0f ? 1.0f / inertia : 0.0f;
    if (radiusIn > 0.0f) inverseRadius = 1.0f / radiusIn;
}

void QvCarTireModel::setABS(int enabled, float minSlip, float maxSlip) {
    absEnabled = enabled;
    minBrakingSlip = minSlip;
    maxBrakingSlip = maxSlip;
}

void QvCarTireModel::setSurface(int index, float c1, float c2, float c3, float c4, float a0, float a1,
                                float a2, float a3, float a4, float momentScale, float corneringStiffness,
                                float maxNormalLoad, float frictionPeak, float frictionEndPoint) {
    if (index < 0 || index >= SurfaceCount) return;
    QvTireSurface& s = surfaces[index];
    s.c1 = c1;
    s.c2 = c2;
    s.c3 = c3;
    s.c4 = c4;
    s.a0 = a0;
    s.a1 = a1;
    s.inverseA2 = a2 != 0.0f ? 1.0f / a2 : 0.0f;
    s.a3 = a3;
    s.inverseA4 = a4 != 0.0f ? 1.0f / a4 : 0.0f;
    s.momentScale = momentScale;
    s.corneringStiffness = corneringStiffness;
    s.maxNormalLoad = maxNormalLoad;
    s.frictionPeak = frictionPeak;
    s.frictionEndPoint = frictionEndPoint;
}

void QvCarTireModel::setSurfaceBraking(int index, float maxBrakingTorque, float wheelFriction) {
    if (index < 0 || index >= SurfaceCount) return;
    surfaces[index].maxBrakingTorque = maxBrakingTorque;
    surfaces[index].wheelFriction = wheelFriction;
}

const QvTireSurface& QvCarTireModel::surfaceEntry(int index) const {
    // The terrain gives any byte; the tables hold 16 entries.
    return index >= 0 && index < SurfaceCount ? surfaces[index] : noSurface;
}

void QvCarTireModel::reset() {
    terrainContact = objectContact = inContact = 0;
    omega = slipRatio = slipAngle = lateralSlip = 0.0f;
    torque = lastTorque = 0.0f;
    compression = previousCompression = suspensionForce = 0.0f;
    contactVelocity = bodyRelativeVelocity = localBodyRelativeVelocity = Vec3{};
    frameVelocity = previousFrameVelocity = Vec3{};
    force = lastForce = Vec3{};
    contactNormal = localGroundNormal = terrainNormal = Vec3{0, 1, 0, 0};
    touchedModel = nullptr;
    touchedBody = nullptr;
    contactRecord = nullptr;
}

Vec3 QvCarTireModel::worldPoint(const Vec3& local) const {
    const Vec3 p = plus(body->position, rotated(body->orientation, minus(local, body->centerOfGravity)));
    return Vec3{p.x, p.y, p.z, 1.0f};
}

void QvCarTireModel::clearContacts() {
    terrainContact = objectContact = 0;
    touchedModel = nullptr;
    touchedBody = nullptr;
}

void QvCarTireModel::addObjectContact(const Vec3& point, const Vec3& normal, engine::CollisionModel* model,
                                      engine::PhysicsAnimatedBody* touched, engine::CollisionObject* record) {
    contactPoint = Vec3{point.x, point.y, point.z, 1.0f};
    contactNormal = Vec3{normal.x, normal.y, normal.z, 0.0f};
    touchedModel = model;
    touchedBody = touched;
    contactRecord = record;
    Vec3 p{0, 0, 0, 0};
    if (body) {
        const Vec3 local = unrotated(body->orientation, normal);
        p = Vec3{0, local.y, local.z, 0};
        engine::normalize3(p, p);
    }
    lowestOffset = Vec3{-radius * p.x, -radius * p.y, -radius * p.z, 1.0f};
    objectContact = 1;
}

void QvCarTireModel::findGroundContact() {
    terrainContact = 0;
    if (!terrain || !body) return;
    wheelCentre = worldPoint(mountPoint);
    iterations = 0;
    while (iterations < MaxContactIterations) {
        Vec3 n = unrotated(body->orientation, terrainNormal);
        n.x = 0.0f;
        engine::normalize3(n, n);
        lowestOffset = Vec3{-radius * n.x, -radius * n.y, -radius * n.z, 1.0f};
        lowestPoint = worldPoint(plus(mountPoint, Vec3{lowestOffset.x, lowestOffset.y, lowestOffset.z, 0}));
        Vec3 ground = lowestPoint;
        Vec3 normal{0, 1, 0, 0};
        std::uint8_t material = 0;
        terrain->getHeight(ground, &normal, 0, &material);
        terrainPoint = ground;
        surface = material;
        engine::normalize3(normal, normal);
        normal.w = 0.0f;
        const float turn = dot3(normal, terrainNormal);
        terrainNormal = normal;
        ++iterations;
        if (turn >= ConvergedNormalDot) break;
    }
    // The camber reads the roll of the ground under the car, so this one keeps its x.
    localGroundNormal = unrotated(body->orientation, terrainNormal);

    if (objectContact) {
        const Vec3 up = rotated(body->orientation, Vec3{0, 1, 0, 0});
        if (dot3(contactNormal, up) < GroundNormalDot) objectContact = 0;
    }
    if (terrainPoint.y < lowestPoint.y) {
        if (objectContact) surface = 0;
        return;
    }
    if (!objectContact) {
        terrainContact = 1;
        contactPoint = Vec3{terrainPoint.x, terrainPoint.y, terrainPoint.z, contactPoint.w};
        contactNormal = terrainNormal;
        return;
    }
    Vec3 d = minus(wheelCentre, lowestPoint);
    engine::normalize3(d, d);
    if (dot3(d, contactNormal) < GroundNormalDot)
        preferTerrain = 1;
    else if (preferTerrain) {
        if (terrainPoint.y + 0.1f < contactPoint.y) preferTerrain = 0;
    } else if (contactPoint.y + 0.1f < terrainPoint.y) {
        preferTerrain = 1;
    }
    if (preferTerrain) {
        terrainContact = 1;
        objectContact = 0;
        contactPoint = Vec3{terrainPoint.x, terrainPoint.y, terrainPoint.z, 1.0f};
        contactNormal = terrainNormal;
    }
}

void QvCarTireModel::step(float dt) {
    updateSuspension(dt);
    applyBrakeTorque(dt);
    updateTireForces(dt);
}

void QvCarTireModel::computeContactVelocity() {
    const Vec3 r = minus(suspensionPoint, body->position);
    const Vec3 wheelVelocity =
        plus(body->velocity,
             rotated(body->orientation, crossed(body->angularVelocity, unrotated(body->orientation, r))));
    Vec3 objectVelocity{0, 0, 0, 0};
    Vec3 objectLinear{0, 0, 0, 0};
    if (touchedModel && touchedModel->particle) {
        const engine::PhysicsRigidBodyParticle& other = *touchedModel->particle;
        const Vec3 lever = minus(suspensionPoint, touchedModel->collisionCentre());
        objectLinear = other.velocity;
        objectVelocity = plus(
            other.velocity,
            rotated(other.orientation, crossed(other.angularVelocity, unrotated(other.orientation, lever))));
    } else if (touchedBody) {
        Vec3 v, w;
        touchedBody->getWorldVelocity(v);
        touchedBody->getWorldAngularVelocity(w);
        const auto& m = touchedBody->currentMatrix.m;
        const Vec3 lever = minus(suspensionPoint, Vec3{m[3][0], m[3][1], m[3][2], 1});
        objectLinear = v;
        objectVelocity = plus(v, crossed(w, lever));
    }
    contactVelocity = minus(wheelVelocity, objectVelocity);
    bodyRelativeVelocity = minus(body->velocity, objectLinear);
    localBodyRelativeVelocity = unrotated(body->orientation, bodyRelativeVelocity);
}

void QvCarTireModel::updateSuspension(float dt) {
    compression = 0.0f;
    inContact = 0;
    if (body && (terrainContact || objectContact)) {
        const Vec3 offset{lowestOffset.x, lowestOffset.y, lowestOffset.z, 0};
        wheelCentre = worldPoint(mountPoint);
        lowestPoint = worldPoint(plus(mountPoint, offset));
        const Vec3 d = minus(wheelCentre, lowestPoint);
        const float dn = dot3(d, contactNormal);
        float t = 0.0f;
        if (dn > 0.0f) {
            t = dot3(minus(contactPoint, lowestPoint), contactNormal) / dn;
            if (t > 0.0f) {
                suspensionPoint = plus(lowestPoint, scaled(d, t));
                compression = engine::length3(scaled(d, t));
            }
        }
        if (compression > 0.0f) {
            inContact = 1;
            computeContactVelocity();
            if (compression > maxCompression) {
                // A far object contact (the wheel already past it) is not pushed out of.
                if (terrainContact || t < 2.0f) {
                    const float push = minFloat(maxFloat(compression - maxCompression, 0.0f), maxCompression);
                    body->position += scaled(contactNormal, push);
                    const float vn = dot3(bodyRelativeVelocity, contactNormal);
                    if (vn < 0.0f) body->addVelocity(scaled(contactNormal, -vn));
                }
                compression = maxCompression;
                computeContactVelocity();
            }
            const float rate =
                clampFloat(dot3(contactVelocity, contactNormal), -maxCompressionRate, maxCompressionRate);
            const float damping = rate > 0.0f ? bounceDamping : reboundDamping;
            suspensionForce = maxFloat(springStiffness * compression - damping * rate, 0.0f);
            body->addForceAtWorldPoint(scaled(contactNormal, suspensionForce), suspensionPoint,
                                       engine::OneVector);
        }
    }
    if (!inContact) {
        if (handOver && body) {
            suspensionForce = handOverForce;
            touchedModel = handOverModel;
            touchedBody = handOverBody;
            lowestPoint =
                worldPoint(plus(mountPoint, Vec3{lowestOffset.x, lowestOffset.y, lowestOffset.z, 0}));
            suspensionPoint = lowestPoint;
            computeContactVelocity();
        } else {
            suspensionForce = 0.0f;
            contactVelocity = Vec3{};
        }
    }
    if (compression < previousCompression)
        compression =
            previousCompression - minFloat(previousCompression - compression, dt * maxDecompressionRate);
    previousCompression = minFloat(compression, maxCompression);
}

void QvCarTireModel::applyBrakeTorque(float) {
    const QvTireSurface& s = surfaceEntry(surface);
    const float spin = clampFloat(omega * 0.5f, -1.0f, 1.0f);
    torque -= spin * s.wheelFriction;
    if (brakeInput && *brakeInput > 0.0f) {
        const float abs = absEnabled && inContact ? engine::remapClamped(std::fabs(slipRatio), minBrakingSlip,
                                                                         1.0f, maxBrakingSlip, 0.0f)
                                                  : 1.0f;
        torque -= maxFloat(*brakeInput, 0.0f) * s.maxBrakingTorque * abs * spin;
    }
}

void QvCarTireModel::buildContactFrame() {
    Vec3 heading{0, 0, 1, 0};
    if (steerAngle != 0.0f) {
        float s, c;
        engine::fastSinCos(steerAngle, s, c);
        heading = Vec3{s, 0, c, 0};
    }
    heading = rotated(body->orientation, heading);
    engine::basisFromVectors(contactFrame, Vec3{0, 0, 0, 1}, heading, contactNormal, 1, 0);
    engine::inverseTransformVector3(frameVelocity, contactVelocity, contactFrame);
    frameVelocity.w = 0.0f;
}

void QvCarTireModel::integrateWheel(float dt) {
    const float vx = frameVelocity.x;
    const float vz = frameVelocity.z;
    const float speed = std::fabs(vz);
    if (brakeInput && *brakeInput > 0.0f && slipRatio > 0.95f) {
        sliding = 0;
        locked = 1;
        omega = 0.0f;
    } else {
        locked = 0;
        sliding = std::fabs(slipRatio) > 0.2f ? 1 : 0;
        omega += (torque - lastForce.z * radius) * inverseInertia * dt;
        omega = clampFloat(omega, -maxOmega, maxOmega);
    }
    if (speed > HighSpeed) {
        slipAngle = signOf(vx) * engine::fastAcos(speed * engine::invSqrt(vx * vx + vz * vz));
        slipRatio = (vz - radius * omega) / speed;
        lateralSlip = engine::tableTan(slipAngle);
    } else {
        if (speed < LowSpeedDampingSpeed && previousFrameVelocity.x * vx < 0.0f) lowSpeedDamping = 1;
        if (speed > LowSpeedDampingSpeed) lowSpeedDamping = 0;
        previousFrameVelocity = frameVelocity;
        if (lowSpeedDamping) force.x -= engine::safeSqrt(100.0f * suspensionForce) * vx * 1.4f;
        lateralSlip += (vx - speed * lateralSlip) * dt;
        slipAngle = fastAtan(lateralSlip);
        slipRatio += ((vz - speed * slipRatio) - radius * omega) * dt * 5.0f;
    }
    slippingSideways = std::fabs(slipAngle) > 0.2f ? 1 : 0;
    const float gx = localGroundNormal.x, gy = localGroundNormal.y;
    float phi = engine::fastAcos(gy * engine::invSqrt(gx * gx + gy * gy));
    if (gx < 0.0f) phi = -phi;
    camber = -phi * camberRollRatio;
    slipAngle = clampFloat(slipAngle, -engine::HalfPi, engine::HalfPi);
    slipRatio = clampFloat(slipRatio, -0.98f, 0.98f);
    camber = clampFloat(camber, -0.09f, 0.09f);
}

void QvCarTireModel::computeTireForce() {
    const QvTireSurface& s = surfaceEntry(surface);
    float sinA, cosA;
    engine::coarseSinCos(slipAngle, sinA, cosA);
    const float tanA = cosA != 0.0f ? sinA / cosA : 0.0f;
    const float fz = minFloat(suspensionForce, s.maxNormalLoad);
    if (!(fz > 0.0f)) return;
    const float muPeak = s.frictionPeak * frictionScale;
    const float k = 2.0f * (s.a0 + s.a1 * fz - s.a1 * fz * fz * s.inverseA2);
    const float ca = 2.0f * s.corneringStiffness * fz;
    const float sigma = slipRatio;
    const float combined = engine::safeSqrt(sinA * sinA + sigma * sigma * cosA * cosA);
    const float c = ca + (k - ca) * combined;
    const float mu = muPeak * (1.0f - combined * s.frictionEndPoint);
    const float camberCoefficient = s.a3 * fz - s.a3 * fz * fz * s.inverseA4;
    float longitudinal = 0.0f;
    float lateral = -camberCoefficient * camber;
    // Without grip (an unloaded surface, a friction scale of 0) only the camber force is left.
    if (muPeak > 0.0f) {
        const float longSlip = ca * sigma / (1.0f - sigma);
        const float g = engine::safeSqrt(longSlip * longSlip + k * k * tanA * tanA);
        const float u = engine::Pi * g / (8.0f * muPeak * fz);
        const float u2 = u * u, u3 = u2 * u;
        const float denominator = s.c1 * u3 + s.c3 * u2 + s.c4 * u + 1.0f;
        const float f = denominator != 0.0f ? (s.c1 * u3 + s.c2 * u2 + 1.2732395f * u) / denominator : 0.0f;
        const float h = engine::safeSqrt(c * c * sigma * sigma + k * k * tanA * tanA);
        if (h > 0.0f && std::isfinite(f)) {
            longitudinal = -(c * sigma * f / h) * mu * fz;
            lateral += -(k * tanA * f / h) * mu * fz;
        }
    }
    force.x += lateral;
    force.z += longitudinal;
}

void QvCarTireModel::updateTireForces(float dt) {
    if (steerInput) steerAngle = maxSteerAngle * *steerInput;
    force = Vec3{};
    if (!inContact || !body) {
        frameVelocity = Vec3{};
        integrateWheel(dt);
    } else {
        buildContactFrame();
        integrateWheel(dt);
        computeTireForce();
        Vec3 worldForce;
        engine::transformVector3(worldForce, force, contactFrame);
        worldForce.w = 0.0f;
        body->addForce(worldForce);
        if (!frontOnlyNoTorque) {
            const Vec3 moment = crossed(minus(suspensionPoint, body->position), worldForce);
            body->addTorque(unrotated(body->orientation, moment));
        }
    }
    lastForce = force;
    wheelAngle = engine::wrapAngle(wheelAngle + clampFloat(omega, -maxSpinRate, maxSpinRate) * dt);
    lastTorque = torque;
    torque = 0.0f;
    lateralForcePerLoad = suspensionForce > 0.0f ? force.x / suspensionForce : 0.0f;
}

} // namespace game
