#include "game/vehicles/biplane_models.h"

#include "engine/core/math/gradient_noise.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_result.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/world/searchable_object.h"
#include "engine/world/terrain_surface.h"
#include "game/vehicles/body_math.h"

#include <cmath>

namespace game {

using engine::Vec3;

float wrapTurn(float angle) {
    float a = angle - engine::TwoPi * std::trunc(angle / engine::TwoPi);
    if (a > engine::Pi) a -= engine::TwoPi;
    if (a < -engine::Pi) a += engine::TwoPi;
    return a;
}

float flowAngle(float side, float forward) {
    const float length = std::sqrt(side * side + forward * forward);
    if (!(length > 0.0f)) return 0.0f;
    const float a = engine::fastAcos(forward / length);
    return -side < 0.0f ? -a : a;
}

namespace {

float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 direction(float x, float y, float z) {
    return Vec3{x, y, z, 0};
}

} // namespace

// The aero model.

BiplaneAeroModel::BiplaneAeroModel() : GameObject(true) {}
BiplaneAeroModel::~BiplaneAeroModel() = default;

void BiplaneAeroModel::setup(engine::PhysicsRigidBodyParticle* bodyIn, const float* speedIn,
                             const float* alphaIn, const float* betaIn, const float* elevatorIn,
                             const float* aileronIn, const float* rudderIn, const Vec3* angularRateIn) {
    body = bodyIn;
    speed = speedIn;
    alpha = alphaIn;
    beta = betaIn;
    elevator = elevatorIn;
    aileron = aileronIn;
    rudder = rudderIn;
    angularRate = angularRateIn;
}

void AeroGeometry::setGeometry(float chordIn, float spanIn, float surfaceAreaIn, float aspectRatioIn,
                               float defaultAngleOfAttackIn) {
    chord = chordIn;
    span = spanIn;
    surfaceArea = surfaceAreaIn;
    aspectRatio = aspectRatioIn;
    defaultAngleOfAttack = defaultAngleOfAttackIn;
    if (chord == 0.0f && aspectRatio > 0.0f) chord = span / aspectRatio;
}

void BiplaneAeroModel::compute(Vec3& force, Vec3& moment) {
    const auto value = [](const float* p) { return p ? *p : 0.0f; };
    const float V = value(speed);
    const float a = value(alpha) + defaultAngleOfAttack;
    const float b = value(beta);
    const float de = value(elevator), da = value(aileron), dr = value(rudder);
    const Vec3 w = angularRate ? *angularRate : Vec3{};

    const float vYaw = groundMode ? V : engine::maxFloat(V, MinYawSpeed);
    float c2V = 0.0f, b2V = 0.0f;
    if (V > 1.0f) {
        c2V = 0.5f / V * chord;
        b2V = 0.5f / V * span;
    }
    // Linear near zero, falling off smoothly past the angle the round-off sets.
    const float scaledAngle = c.CLAngleScale * a;
    CL = c.CLScale / (1.0f + std::pow(std::fabs(c.CLRoundOff * scaledAngle), c.CLDropOff)) * scaledAngle +
         c.CLq * w.x * c2V + c.CLde * de;
    CD = c.CD0 + c.CD1 * CL * CL + c.CDde * std::fabs(de);
    CY = c.CYbeta * b + c.CYda * da + c.CYdr * dr + (c.CYp * w.z + c.CYr * w.y) * b2V;
    Cl = c.Clbeta * b + c.Clda * da + c.Cldr * dr + (c.Clp * w.z + c.Clr * w.y) * b2V;
    CM = c.CM0 + c.CMalpha * a + c.CMq * w.x * c2V + c.CMde * de;
    const float absAngle = std::fabs(a);
    if (cmBreakAngleOfAttack < absAngle && absAngle < 2.0f * cmBreakAngleOfAttack)
        CM += (absAngle - cmBreakAngleOfAttack) * c.CMstall * a;

    const float qS = 0.5f * airDensity * surfaceArea * V * V;
    const float qSyaw = 0.5f * airDensity * surfaceArea * vYaw * V;
    // Drag always opposes the forward motion.
    const float s = V >= 0.0f ? 1.0f : -1.0f;
    force = direction(qS * CY, qS * CL, -s * qS * CD);
    const float yaw =
        qSyaw * (c.Cnbeta * b + c.Cndr * dr + c.Cnr * w.y * b2V) + qS * (c.Cnda * da + c.Cnp * w.z * b2V);
    moment = direction(chord * CM * qS, span * yaw, span * Cl * qS);
}

void BiplaneAeroModel::step(float) {
    Vec3 force, moment;
    compute(force, moment);
    if (!body) return;
    body->addBodyForce(force);
    body->addTorque(moment);
}

// The engine model.

BiplaneEngineModel::BiplaneEngineModel() : GameObject(true) {}
BiplaneEngineModel::~BiplaneEngineModel() = default;

void BiplaneEngineModel::setup(engine::PhysicsRigidBodyParticle* bodyIn, const float* throttleIn,
                               const float* climbSineIn) {
    body = bodyIn;
    throttle = throttleIn;
    climbSine = climbSineIn;
}

float BiplaneEngineModel::thrustAt(float speedIn, float altitude) const {
    const float t = throttle ? *throttle : 0.0f;
    const float altitudeFactor = engine::remapClamped(altitude, ceilingBaseAltitude, 1.0f, maxAltitude, 0.0f);
    const float efficiency =
        engine::remapClamped(speedIn, 0.0f, minPropEfficiency, minPropEfficiencySpeed, 1.0f);
    const float s = speedIn <= 1.0f ? 1.0f : speedIn;
    return efficiency * altitudeFactor * maxPower * t / s * 550.0f;
}

void BiplaneEngineModel::step(float dt) {
    const float t = throttle ? *throttle : 0.0f;
    power = maxPower * t;
    rpm = engine::remapClamped(t, 0.0f, idleRpm, 1.0f, maxRpm);
    if (body) {
        thrust = thrustAt(engine::length3(body->velocity), body->position.y);
        body->addBodyForce(direction(0, 0, thrust));
    }
    propellerAngle = wrapTurn(propellerAngle + dt * PropellerSpinRpm * 0.1047198f);

    float f = engine::remapClamped(rpm, idleRpm, 0.1f, maxRpm, 0.9f);
    if (f > 0.75f)
        f += 0.05f * engine::gradientNoise1D(noiseTime * 0.5f);
    else if (f < 0.101f)
        f += 0.2f * engine::gradientNoise1D(noiseTime * 0.5f);
    noiseTime += dt;
    // The note rises in a dive and sinks in a climb by up to a tenth of the range.
    const float climb = climbSine ? *climbSine : 0.0f;
    soundRpm = engine::remapClamped(engine::remapClamped(climb, -1.0f, 0.1f, 1.0f, -0.1f) + f, 0.0f, 0.0f,
                                    1.0f, maxRpm);
}

// The tire model.

BiplaneTireModel::BiplaneTireModel() : GameObject(true) {}
BiplaneTireModel::~BiplaneTireModel() = default;

void BiplaneTireModel::setup(engine::TerrainSurface* terrainIn, QvVehicle* vehicleIn,
                             const float* brakeInputIn, const float* steerInputIn, int createProbe) {
    terrain = terrainIn;
    vehicle = vehicleIn;
    brakeInput = brakeInputIn;
    steerInput = steerInputIn;
    if (createProbe && !probe) {
        probe = new engine::RayCollisionObject(true);
        probe->setCollisionFlags(2);
        probe->owner = this;
        probe->addFilterTag(engine::collisionTypeRegistry().getTypeBit("TRIGGER"));
        addChild(probe, 0x402);
    }
}

void BiplaneTireModel::setWheel(float tireRadiusIn, float sideForceIn, float brakeFrictionIn,
                                float maxBrakingForceIn, float steeringMomentIn) {
    tireRadius = tireRadiusIn;
    invTireRadius = tireRadius > 0.0f ? 1.0f / tireRadius : 0.0f;
    sideForce = sideForceIn;
    brakeFriction = brakeFrictionIn;
    maxBrakingForce = maxBrakingForceIn;
    steeringMoment = steeringMomentIn;
}

void BiplaneTireModel::setStrut(float strutCompressionIn, float maxDecompressionRateIn,
                                float springCoefficient, float bounceDampingRatio,
                                float reboundDampingRatio) {
    strutCompression = strutCompressionIn;
    maxDecompressionRate = maxDecompressionRateIn;
    const float mass = body ? body->mass : 0.0f;
    springRate = std::fabs(springCoefficient * mass * 32.2f);
    const float critical = 2.0f * engine::safeSqrt(springRate * mass);
    bounceDamping = critical * bounceDampingRatio;
    reboundDamping = critical * reboundDampingRatio;
}

void BiplaneTireModel::buildProbe() {
    if (probe) {
        const engine::SegmentLeaf segment{Vec3{0, strutCompression, 0, 1}, Vec3{0, -tireRadius, 0, 1}};
        probe->buildFromSegments(1, &segment, 0, nullptr);
    }
    contactPointBody = Vec3{bodyTireCenter.x, bodyTireCenter.y - tireRadius, bodyTireCenter.z, 1};
}

engine::Matrix4 BiplaneTireModel::vehicleMatrix() const {
    engine::Matrix4 m = engine::IdentityMatrix4;
    if (!body) return m;
    Vec3 origin = minus(body->position, rotated(body->orientation, body->centerOfGravity));
    origin.w = 1.0f;
    engine::matrixFromQuaternion(m, body->orientation, origin);
    return m;
}

float BiplaneTireModel::forwardSpeed() const {
    return body ? unrotated(body->orientation, body->velocity).z : 0.0f;
}

void BiplaneTireModel::setSearchNode(engine::SearchNode* node) {
    searchNode = node;
    if (probe && node) probe->addToSearchNode(node, engine::SearchDynamic, true);
}

int BiplaneTireModel::findObjectContact() {
    if (!probe || !searchNode || !body || !probe->rayCount()) return 0;
    // The segment is in the wheel's frame: the vehicle's axes at the wheel's centre.
    engine::Matrix4 m = vehicleMatrix();
    Vec3 centre;
    engine::transformPoint(centre, bodyTireCenter, m);
    m.m[3][0] = centre.x;
    m.m[3][1] = centre.y;
    m.m[3][2] = centre.z;
    probe->setTransform(&m);
    probe->updateSearchPosition();
    probe->detectCollisions(0);
    const engine::SegmentSetResult* hits = probe->rayResult();
    if (!hits) return 0;
    int best = -1;
    for (int i = 0; i < hits->count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        if (!hits->objects[k] || hits->fractions[k] < 0.0f) continue;
        if (best < 0 || hits->fractions[k] < hits->fractions[static_cast<std::size_t>(best)]) best = i;
    }
    if (best < 0) return 0;
    const auto k = static_cast<std::size_t>(best);
    Vec3 normal = hits->normals[k];
    normal.w = 0.0f;
    engine::normalize3(normal, normal);
    if (!(normal.y > 0.0f)) return 0; // a wall or a ceiling holds no wheel up
    setObjectContact(hits->points[k], normal);
    // The strut leans toward the object's surface as toward the terrain's.
    contactOffset = scaled(Vec3{0, -1, 0, 0}, tireRadius);
    lastNormal = normal;
    return 1;
}

void BiplaneTireModel::clearContact() {
    terrainContact = 0;
    objectContact = 0;
}

void BiplaneTireModel::setObjectContact(const Vec3& point, const Vec3& normal) {
    objectContact = 1;
    groundPoint = Vec3{point.x, point.y, point.z, 1};
    groundNormal = Vec3{normal.x, normal.y, normal.z, 0};
}

void BiplaneTireModel::probeTerrain(float) {
    if (objectContact || !terrain || !body) return;
    terrainContact = 0;
    const engine::Matrix4 m = vehicleMatrix();
    // The strut leans only fore and aft toward the ground normal.
    Vec3 d = unrotated(body->orientation, lastNormal);
    d.x = 0.0f;
    d.w = 0.0f;
    engine::normalize3(d, d);
    contactOffset = scaled(d, -tireRadius);
    contactPointBody = plus(bodyTireCenter, contactOffset);
    contactPointBody.w = 1.0f;
    engine::transformPoint(contactPointWorld, contactPointBody, m);
    groundPoint = contactPointWorld;
    terrain->getHeight(groundPoint, &groundNormal, 0, &material);
    groundNormal.w = 0.0f;
    lastNormal = groundNormal;
    terrainContact = contactPointWorld.y <= groundPoint.y ? 1 : 0;
}

void BiplaneTireModel::strutStep(float dt) {
    compression = 0.0f;
    touching = 0;
    if (!body) return;
    const engine::Matrix4 m = vehicleMatrix();
    if (terrainContact || objectContact) {
        Vec3 centre, point;
        engine::transformPoint(centre, bodyTireCenter, m);
        contactPointBody = plus(bodyTireCenter, contactOffset);
        contactPointBody.w = 1.0f;
        engine::transformPoint(point, contactPointBody, m);
        const Vec3 e = minus(centre, point);
        const float den = dot(e, groundNormal);
        if (den > 0.0f) {
            const float t = dot(minus(groundPoint, point), groundNormal) / den;
            if (t > 0.0f) {
                strutPoint = plus(point, scaled(e, t));
                strutPoint.w = 1.0f;
                compression = engine::length3(minus(strutPoint, point));
            }
        }
    }
    if (compression > 0.0f) {
        touching = 1;
        // A ground tilted sideways against the wheel counts for half to full.
        Vec3 n = unrotated(body->orientation, groundNormal);
        n.z = 0.0f;
        n.w = 0.0f;
        engine::normalize3(n, n);
        compression *= engine::remapClamped(n.y, 0.5f, 0.5f, 0.64f, 1.0f);
    }
    if (compression > strutCompression) {
        // Bottomed out: out of the ground, no closing speed, no force into it.
        body->position = plus(body->position, scaled(groundNormal, 0.9f * (compression - strutCompression)));
        compression = strutCompression;
        const float into = dot(body->velocity, groundNormal);
        if (into < 0.0f) body->velocity = plus(body->velocity, scaled(groundNormal, -into));
        const float pushing = dot(body->force, groundNormal);
        if (pushing < 0.0f) body->addForce(scaled(groundNormal, -pushing));
    }
    const Vec3 worldRate = rotated(body->orientation, body->angularVelocity);
    contactVelocity = plus(body->velocity, crossed(worldRate, minus(strutPoint, body->position)));
    const float vn = dot(contactVelocity, groundNormal);
    const float damping = vn <= 0.0f ? reboundDamping : bounceDamping;
    normalForce = engine::maxFloat(springRate * compression - damping * vn, 0.0f);
    if (touching) {
        body->addForceAtWorldPoint(scaled(groundNormal, normalForce), strutPoint, engine::OneVector);
    } else {
        normalForce = 0.0f;
        contactVelocity = direction(0, 0, 0);
    }
    // Only the shown compression is limited; the force took the whole.
    if (compression < lastCompression)
        compression =
            lastCompression - engine::minFloat(dt * maxDecompressionRate, lastCompression - compression);
    lastCompression = engine::minFloat(compression, strutCompression);
}

void BiplaneTireModel::frictionStep(float dt) {
    if (!body) return;
    if (!touching) {
        frameVelocity = direction(0, 0, 0);
        frameForce = direction(0, 0, 0);
    } else {
        const Vec3 forward = rotated(body->orientation, engine::UnitZ);
        engine::basisFromVectors(contactFrame, engine::ZeroPoint, forward, groundNormal, 1, 0);
        engine::inverseTransformVector3(frameVelocity, contactVelocity, contactFrame);
        float b = brakeInput ? *brakeInput : 0.0f;
        b = engine::maxFloat(b, brakeFriction);
        const float V = forwardSpeed();
        const float s = engine::clampFloat(0.1f * V, -1.0f, 1.0f);
        frameForce = direction(frameVelocity.x * sideForce, 0, b * maxBrakingForce * s);
        if (steerInput) body->addTorque(direction(0, steeringMoment * *steerInput * s, 0));
    }
    Vec3 world;
    engine::transformVector3(world, frameForce, contactFrame);
    world.w = 0.0f;
    if (touching) body->addForceAtWorldPoint(world, strutPoint, engine::OneVector);
    wheelSpin = frameVelocity.z * invTireRadius;
    wheelAngle = wrapTurn(wheelAngle + wheelSpin * dt);
}

void BiplaneTireModel::step(float dt) {
    strutStep(dt);
    frictionStep(dt);
}

} // namespace game
