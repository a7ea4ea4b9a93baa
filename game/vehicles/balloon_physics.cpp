#include "game/vehicles/balloon_physics.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/gradient_noise.h"
#include "engine/core/math/math_random.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/particle_force.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_object.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/world/terrain_surface.h"
#include "engine/world/velmiran_object.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vec3;

namespace {

constexpr std::int32_t BalloonValue = 2;

// A balloon key's number in [low, high]: the current value when it is not a finite number,
// the nearest bound when it is beyond them, each traced.
float checked(engine::ParamFile& f, const char* fileName, const char* key, float v, float current, float low,
              float high) {
    const char* section = f.section().sectionName().c_str();
    if (!std::isfinite(v)) {
        platform::trace(platform::TraceLevel::Warning, "Physics", "%s: [%s] %s is not a finite number",
                        fileName, section, key);
        return current;
    }
    const float in = std::clamp(v, low, high);
    if (in != v)
        platform::trace(platform::TraceLevel::Warning, "Physics", "%s: [%s] %s of %g is taken as %g",
                        fileName, section, key, static_cast<double>(v), static_cast<double>(in));
    return in;
}

float readNumber(engine::ParamFile& f, const char* fileName, const char* key, float current, float low,
                 float high) {
    float v = current;
    f.readFloat(key, current, &v);
    return checked(f, fileName, key, v, current, low, high);
}

Vec3 readVector(engine::ParamFile& f, const char* fileName, const char* key, const Vec3& current,
                float bound) {
    Vec3 v = current;
    f.readVector(key, &current, &v);
    return Vec3{checked(f, fileName, key, v.x, current.x, -bound, bound),
                checked(f, fileName, key, v.y, current.y, -bound, bound),
                checked(f, fileName, key, v.z, current.z, -bound, bound), 0.0f};
}

} // namespace

BalloonPhysics::BalloonPhysics(bool active) : GameObject(active), system_(this, 8, 8, 2, 2, 2, 2, 4, 4) {}

BalloonPhysics::~BalloonPhysics() {
    // The bodies are the group's own, not its children: they leave the system before it goes.
    for (Balloon& b : balloons_)
        if (b.body) b.body->release();
    balloons_.clear();
}

int BalloonPhysics::create(int capacity, const char* name, engine::TerrainSurface* terrainIn,
                           engine::SearchNode* searchNodeIn, engine::SearchNode* collisionSearchNodeIn,
                           engine::GameObject* parent) {
    if (!terrainIn || force_) return 0;
    name_ = name ? name : "";
    terrain_ = terrainIn;
    searchNode_ = searchNodeIn;
    collisionSearchNode_ = collisionSearchNodeIn;
    capacity_ = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
    balloons_.reserve(capacity_);
    const Vec3 low = terrain_->boundsMinimum(), high = terrain_->boundsMaximum();
    worldCentre = Vec3{0.5f * (low.x + high.x), 0.5f * (low.y + high.y), 0.5f * (low.z + high.z), 1.0f};
    force_ = new engine::ParticleCallbackForce();
    force_->setListener(this);
    system_.addForce(force_);
    if (parent) parent->addChild(this, engine::EventTick);
    return 1;
}

bool BalloonPhysics::setSimulationRate(float hz) {
    if (engine::ParticleSystem::steppingProblem(system_.iterations, hz)) return false;
    system_.simulationRate = hz;
    return true;
}

int BalloonPhysics::addBalloon(engine::VelmiranObject* sceneObject, engine::ParamFile& paramFile,
                               const char* fileName) {
    if (!sceneObject || !terrain_ || balloons_.size() >= capacity_) return 0;
    auto* body = new engine::PhysicsObject(true);
    if (!body->createWithObject(sceneObject, terrain_, BalloonValue, sceneObject->getName(), searchNode_,
                                collisionSearchNode_, nullptr, nullptr, &system_)) {
        body->release();
        return 0;
    }
    body->enablePhysics();
    // The group pushes its balloons itself: the body's own weight and contact force stay
    // off (the system keeps the force, which goes with it), and the scene object follows the
    // body from the group's tick.
    for (int i = 0; i < system_.forceCount(); ++i) {
        auto* own = dynamic_cast<engine::ParticleCallbackForce*>(system_.force(i));
        if (own && own->listener == body) system_.deactivateForce(own);
    }
    system_.removePostProcessListener(body);
    body->readParameters(&paramFile);
    const char* file = fileName ? fileName : "";
    windStrength = readVector(paramFile, file, "WindStrength", windStrength, MaxWindStrength);
    windIntensity = readVector(paramFile, file, "WindIntensity", windIntensity, MaxWindIntensity);
    minBalloonCollisionDistance = readNumber(paramFile, file, "MinBalloonCollisionDistance",
                                             minBalloonCollisionDistance, 0.0f, MaxDistance);
    maxWorldCenterDistance =
        readNumber(paramFile, file, "MaxWorldCenterDistance", maxWorldCenterDistance, 0.0f, MaxDistance);
    minAltitude = readNumber(paramFile, file, "MinAltitude", minAltitude, -MaxDistance, MaxDistance);
    maxAltitude = readNumber(paramFile, file, "MaxAltitude", maxAltitude, -MaxDistance, MaxDistance);
    collisionForceStrength =
        readNumber(paramFile, file, "CollisionForceStrength", collisionForceStrength, 0.0f, MaxForceStrength);

    Balloon b;
    b.body = body;
    b.sceneObject = sceneObject;
    for (float& p : b.phase)
        p = engine::randomFloat() * 255.0f;
    if (engine::PhysicsRigidBodyParticle* particle = body->body()) {
        b.groundPoint = particle->position;
        terrain_->getHeight(b.groundPoint, &b.groundNormal, 0, nullptr);
        b.groundPoint.w = 1.0f;
    }
    balloons_.push_back(b);
    return 1;
}

void BalloonPhysics::applyForces(float) {
    for (Balloon& b : balloons_) {
        engine::PhysicsRigidBodyParticle* p = b.body ? b.body->body() : nullptr;
        if (!p || !p->enabled) continue;
        if (engine::CollisionModel* model = b.body->collisionModel()) model->resolveContacts(1);
        p->addForce(b.force);
    }
}

void BalloonPhysics::computeForce(int i) {
    if (i < 0 || i >= balloonCount()) return;
    Balloon& b = balloons_[static_cast<std::size_t>(i)];
    engine::PhysicsRigidBodyParticle* body = b.body ? b.body->body() : nullptr;
    if (!body) return;
    const Vec3 p = body->position;
    Vec3 f{engine::gradientNoise1D(windIntensity.x * windTime + b.phase[0]) * windStrength.x,
           engine::gradientNoise1D(windIntensity.y * windTime + b.phase[1]) * windStrength.y,
           engine::gradientNoise1D(windIntensity.z * windTime + b.phase[2]) * windStrength.z, 0.0f};

    // Back toward the middle of the level beyond the radius.
    Vec3 d{p.x - worldCentre.x, 0.0f, p.z - worldCentre.z, 0.0f};
    const float out = engine::length3(d);
    if (out > maxWorldCenterDistance && out > 0.0f) {
        const float push = (out - maxWorldCenterDistance) * collisionForceStrength / out;
        f.x -= d.x * push;
        f.z -= d.z * push;
    }

    // Between the altitudes, and never under the ground.
    b.groundPoint = Vec3{p.x, p.y, p.z, 1.0f};
    terrain_->getHeight(b.groundPoint, &b.groundNormal, 0, nullptr);
    b.groundPoint.w = 1.0f;
    const float altitude = p.y - b.groundPoint.y;
    if (altitude < 0.0f) {
        body->position.y = b.groundPoint.y;
        const Vec3& n = b.groundNormal;
        const float into = engine::dot3(body->velocity, n);
        body->velocity.x -= n.x * into;
        body->velocity.y -= n.y * into;
        body->velocity.z -= n.z * into;
    } else if (altitude < minAltitude) {
        f.y += (minAltitude - altitude) * collisionForceStrength;
    }
    if (altitude > maxAltitude) f.y -= (altitude - maxAltitude) * collisionForceStrength;

    // Apart from the others.
    for (int j = 0; j < balloonCount(); ++j) {
        if (j == i) continue;
        const engine::PhysicsRigidBodyParticle* other = balloons_[static_cast<std::size_t>(j)].body->body();
        if (!other) continue;
        const Vec3 e{other->position.x - p.x, other->position.y - p.y, other->position.z - p.z, 0.0f};
        const float distance = engine::length3(e);
        if (distance < minBalloonCollisionDistance && distance > 0.0f) {
            const float push = (minBalloonCollisionDistance - distance) * collisionForceStrength / distance;
            f.x -= e.x * push;
            f.y -= e.y * push;
            f.z -= e.z * push;
        }
    }
    b.force = f;
}

int BalloonPhysics::tick(float dt) {
    if (engine::physicsPaused(nullptr) || balloons_.empty()) return GameObject::tick(dt);
    for (Balloon& b : balloons_)
        if (engine::CollisionModel* model = b.body->collisionModel()) model->gatherContacts(dt);
    system_.step(dt);
    const int i = nextBalloon < balloonCount() ? nextBalloon : 0;
    computeForce(i);
    for (Balloon& b : balloons_) {
        const engine::PhysicsRigidBodyParticle* p = b.body->body();
        if (!p || !b.sceneObject) continue;
        Vec3 at = p->position;
        if (engine::VelmiranObject* parent = b.sceneObject->parent())
            parent->worldPointToLocal(at, p->position);
        b.sceneObject->setLocalPosition(at.x, at.y, at.z);
        b.sceneObject->updateSearchPosition();
        b.body->updateCollisionSearch();
    }
    windTime += dt;
    nextBalloon = (i + 1) % balloonCount();
    return GameObject::tick(dt);
}

} // namespace game
