#include "game/vehicles/car_procedural.h"

#include "engine/anim/character.h"
#include "engine/anim/motion.h"
#include "engine/anim/motion_library.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/core/game.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/trig_tables.h"
#include "engine/physics/collision_mesh.h"
#include "engine/physics/collision_model.h"
#include "engine/physics/collision_result.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_object.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/render/renderable_object.h"
#include "engine/world/terrain_surface.h"
#include "engine/world/velmiran_object.h"
#include "game/vehicles/node_pose.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vec3;

namespace {

// Points sampled along a segment to measure its length.
constexpr int LengthSamples = 10;

Vec3 lerp(const Vec3& a, const Vec3& b, float t) {
    return Vec3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w};
}

float distance(const Vec3& a, const Vec3& b) {
    const Vec3 d{b.x - a.x, b.y - a.y, b.z - a.z, 0};
    return engine::length3(d);
}

// A unit horizontal direction, or zero.
Vec3 horizontal(const Vec3& v) {
    Vec3 h{v.x, 0.0f, v.z, 0.0f};
    if (engine::lengthSquared3(h) > 0.0f) engine::normalize3(h, h);
    h.w = 0.0f;
    return h;
}

std::string withoutExtension(const char* name) {
    std::string s = name ? name : "";
    const std::size_t slash = s.find_last_of("\\/");
    const std::size_t dot = s.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) s.resize(dot);
    return s;
}

} // namespace

int CarProcedural::lightingTypeOf(const char* name) {
    if (name && engine::equalsNoCase(name, "default")) return LightingDefault;
    if (name && engine::equalsNoCase(name, "dynamic")) return LightingDynamic;
    return LightingOther;
}

CarProcedural::CarProcedural(bool active) : PhysicsAnimatedBody(active) {}

CarProcedural::~CarProcedural() {
    releaseCollision();
    if (motion_) engine::motionLibrary().releaseMotion(motion_);
}

void CarProcedural::releaseCollision() {
    if (ray_) ray_->release();
    if (modelCollision_) modelCollision_->release();
    if (meshCollision_) meshCollision_->release();
    ray_ = nullptr;
    modelCollision_ = meshCollision_ = nullptr;
}

CarProcedural* CarProcedural::create(const char* modelName, const char* collisionName,
                                     engine::TerrainSurface* terrain, const char* motionName,
                                     engine::SearchNode* searchNode, engine::SearchNode* collisionSearchNode,
                                     int lightingType, float headingFilterIn, float normalFilterIn,
                                     float timeScaleIn, int pathIsLevelIn, int steerFrontTiresIn,
                                     float lagDistanceIn, int driveOnGroundIn, int collidesWithOthers,
                                     int presampleTerrainIn) {
    auto* car = new CarProcedural(true);
    if (!car->setup(modelName, collisionName, terrain, motionName, searchNode, collisionSearchNode,
                    lightingType, headingFilterIn, normalFilterIn, timeScaleIn, pathIsLevelIn,
                    steerFrontTiresIn, lagDistanceIn, driveOnGroundIn, collidesWithOthers,
                    presampleTerrainIn)) {
        car->release();
        return nullptr;
    }
    return car;
}

int CarProcedural::setup(const char* modelName, const char* collisionName, engine::TerrainSurface* terrain,
                         const char* motionName, engine::SearchNode* searchNode,
                         engine::SearchNode* collisionSearchNode, int lightingType, float headingFilterIn,
                         float normalFilterIn, float timeScaleIn, int pathIsLevelIn, int steerFrontTiresIn,
                         float lagDistanceIn, int driveOnGroundIn, int collidesWithOthers,
                         int presampleTerrainIn) {
    if (model_) return 0;
    terrain_ = terrain;
    headingFilter = headingFilterIn;
    normalFilter = normalFilterIn;
    timeScale = timeScaleIn;
    pathIsLevel = pathIsLevelIn;
    steerFrontTires = steerFrontTiresIn;
    lagDistance = lagDistanceIn;
    driveOnGround = driveOnGroundIn;
    presampleTerrain = presampleTerrainIn;

    // The collision name counts only when its file is there.
    std::string collision;
    if (collisionName && collisionName[0]) {
        engine::DataAccess* files = engine::DataAccess::current();
        const std::string path = engine::collisionFilePath(collisionName, ".col");
        if (files && files->exists(path)) collision = collisionName;
    }

    engine::RenderableObject* renderable = engine::createRenderableObject(true);
    if (!renderable || !renderable->load(modelName, 0, lightingType)) return 0;
    model_ = renderable;
    addChild(renderable, engine::EventAll);
    if (searchNode) renderable->insertIntoSearchTree(searchNode, engine::SearchDynamic, true);
    setNode(model_);

    engine::VelmiranObject* body = model_->findByName(BodyTrack);
    bodyOffset = (body ? body : model_)->getLocalPosition();
    bodyOffset.w = 1.0f;
    Vec3 centre, extent;
    model_->getHierarchyLocalBounds(&centre, &extent);
    const float x = centre.x + extent.x, y = centre.y + extent.y, z = centre.z + extent.z;
    const float k = mass / 12.0f;
    engine::Matrix4 inertia = engine::IdentityMatrix4;
    inertia.m[0][0] = k * (y * y + z * z);
    inertia.m[1][1] = k * (x * x + z * z);
    inertia.m[2][2] = k * (x * x + y * y);
    if (mass > 0.0f) setInertiaTensor(inertia);

    wheelCount_ = 0;
    while (wheelCount_ < MaxWheels) {
        engine::VelmiranObject* w = model_->findByName(WheelNames[wheelCount_]);
        if (!w) break;
        wheels_[wheelCount_++] = w;
    }
    inverseWheelRadius = 1.0f;
    if (wheelCount_ > 0) {
        Vec3 c, e;
        wheels_[0]->getHierarchyLocalBounds(&c, &e);
        const float top = c.y + e.y;
        if (top > 0.0f) inverseWheelRadius = 1.0f / top;
    }

    // The ground ray, the model's collision and, against others, the mesh; each ignores the
    // others.
    auto* ray = new engine::RayCollisionObject(true);
    const engine::SegmentLeaf segment{Vec3{0, RayReach, 0, 1}, Vec3{0, -RayReach, 0, 1}};
    if (ray->buildFromSegments(1, &segment, 0, nullptr)) {
        ray->setCollisionFlags(2);
        ray->owner = this;
        ray_ = ray;
    } else {
        ray->release();
    }
    if (!collision.empty()) {
        auto* mesh = new engine::VelmiranCollisionObject(true);
        if (mesh->loadCollisionFile(model_, collision.c_str())) {
            mesh->typeBits = engine::collisionTypeRegistry().getTypeBit("DYNAMICOBJECT") |
                             engine::collisionTypeRegistry().getTypeBit("PHYSICSBODY");
            mesh->owner = this;
            modelCollision_ = mesh;
            if (collisionSearchNode) mesh->addToSearchNode(collisionSearchNode, engine::SearchDynamic, true);
        } else {
            mesh->release();
        }
        if (collidesWithOthers) {
            auto* rays = new engine::RayCollisionObject(true);
            if (rays->loadCollisionFile(model_, (withoutExtension(collision.c_str()) + "m.col").c_str(), 0)) {
                rays->typeBits = engine::collisionTypeRegistry().getTypeBit("PHYSICSBODY");
                rays->owner = this;
                meshCollision_ = rays;
                if (collisionSearchNode)
                    rays->addToSearchNode(collisionSearchNode, engine::SearchDynamic, true);
            } else {
                rays->release();
            }
        }
    }
    engine::CollisionObject* objects[3] = {ray_, modelCollision_, meshCollision_};
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            if (a != b && objects[a] && objects[b]) objects[a]->addIgnoredObject(objects[b]);

    const std::string path = engine::animationFolderPrefix() + (motionName ? motionName : "");
    return loadPath(path.c_str());
}

int CarProcedural::loadPath(const char* path) {
    engine::Motion* m = engine::motionLibrary().loadMotion(std::string(), std::string(path ? path : ""));
    if (!m) return 0;
    if (!loadPathFromMotion(*m)) {
        engine::motionLibrary().releaseMotion(m);
        return 0;
    }
    if (motion_) engine::motionLibrary().releaseMotion(motion_);
    motion_ = m;
    return 1;
}

int CarProcedural::loadPathFromMotion(const engine::Motion& m) {
    // The track named exactly "Body".
    const engine::MotionTrack* found = nullptr;
    for (const engine::MotionTrack& track : m.tracks)
        if (track.node == BodyTrack && !found) found = &track;
    if (!found) return 0;
    const engine::MotionTrack& t = *found;
    const std::size_t n = std::min(t.translationTimes.size(), t.translations.size());
    if (n == 0) return 0;
    // The motion reader takes any finite key; the spline and its lengths stay finite only
    // for points within the world.
    for (std::size_t i = 0; i < n; ++i) {
        const engine::Vec3& p = t.translations[i];
        if (!(std::fabs(p.x) <= MaxCoordinate && std::fabs(p.y) <= MaxCoordinate &&
              std::fabs(p.z) <= MaxCoordinate)) {
            platform::trace(platform::TraceLevel::Warning, "Toys",
                            "motion %s: key %zu of its path lies beyond %g ft", m.name.c_str(), i,
                            static_cast<double>(MaxCoordinate));
            return 0;
        }
    }
    keys_.assign(n, PathKey{});
    for (std::size_t i = 0; i < n; ++i) {
        keys_[i].time = t.translationTimes[i];
        keys_[i].position = Vec3{t.translations[i].x, t.translations[i].y, t.translations[i].z, 1.0f};
    }
    duration_ = keys_.back().time;
    segment_ = 0;
    tangentsStale_ = true;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const float t0 = keys_[i].time, t1 = keys_[i + 1].time;
        Vec3 last = positionAt(t0);
        float length = 0.0f;
        for (int k = 1; k <= LengthSamples; ++k) {
            const Vec3 p = positionAt(t0 + static_cast<float>(k) * (t1 - t0) / LengthSamples);
            length += distance(last, p);
            last = p;
        }
        keys_[i].segmentLength = length;
    }
    keys_.back().segmentLength = 0.0f;
    segment_ = 0;
    tangentsStale_ = true;
    return 1;
}

float CarProcedural::pathLength() const {
    float total = 0.0f;
    for (const PathKey& k : keys_)
        total += k.segmentLength;
    return total;
}

void CarProcedural::setPathTime(float time, int snapIn) {
    time_ = time;
    snap = snapIn;
}

void CarProcedural::selectSegment(float t) {
    const int last = static_cast<int>(keys_.size()) - 1;
    while (segment_ < last - 1 && t > keys_[static_cast<std::size_t>(segment_ + 1)].time) {
        ++segment_;
        tangentsStale_ = true;
    }
    while (segment_ > 0 && t < keys_[static_cast<std::size_t>(segment_)].time) {
        --segment_;
        tangentsStale_ = true;
    }
}

void CarProcedural::computeTangents() {
    const int n = static_cast<int>(keys_.size());
    const int i = segment_;
    const PathKey& k0 = keys_[static_cast<std::size_t>(i)];
    const PathKey& k1 = keys_[static_cast<std::size_t>(i + 1 < n ? i + 1 : i)];
    const Vec3 chord{k1.position.x - k0.position.x, k1.position.y - k0.position.y,
                     k1.position.z - k0.position.z, 0};
    const float span = k1.time - k0.time;
    tangent0_ = chord;
    tangent1_ = chord;
    if (i > 0) {
        const PathKey& before = keys_[static_cast<std::size_t>(i - 1)];
        const float wide = k1.time - before.time;
        if (wide > 0.0f) {
            const float s = span / wide;
            tangent0_ = Vec3{(k1.position.x - before.position.x) * s, (k1.position.y - before.position.y) * s,
                             (k1.position.z - before.position.z) * s, 0};
        }
    }
    if (i + 2 < n) {
        const PathKey& after = keys_[static_cast<std::size_t>(i + 2)];
        const float wide = after.time - k0.time;
        if (wide > 0.0f) {
            const float s = span / wide;
            tangent1_ = Vec3{(after.position.x - k0.position.x) * s, (after.position.y - k0.position.y) * s,
                             (after.position.z - k0.position.z) * s, 0};
        }
    }
    tangentsStale_ = false;
}

Vec3 CarProcedural::positionAt(float t) {
    if (keys_.empty()) return Vec3{0, 0, 0, 1};
    if (keys_.size() == 1) {
        segmentFraction_ = 0.0f;
        return keys_[0].position;
    }
    selectSegment(t);
    if (tangentsStale_) computeTangents();
    const PathKey& k0 = keys_[static_cast<std::size_t>(segment_)];
    const PathKey& k1 = keys_[static_cast<std::size_t>(segment_ + 1)];
    const float span = k1.time - k0.time;
    // Keys at one time make no span: the segment's start.
    const float u = span > 0.0f ? (t - k0.time) / span : 0.0f;
    segmentFraction_ = u;
    const float u2 = u * u, u3 = u2 * u;
    const float h00 = 2 * u3 - 3 * u2 + 1, h01 = 3 * u2 - 2 * u3, h10 = u3 - 2 * u2 + u, h11 = u3 - u2;
    const Vec3 &p0 = k0.position, &p1 = k1.position;
    return Vec3{h00 * p0.x + h01 * p1.x + h10 * tangent0_.x + h11 * tangent1_.x,
                h00 * p0.y + h01 * p1.y + h10 * tangent0_.y + h11 * tangent1_.y,
                h00 * p0.z + h01 * p1.z + h10 * tangent0_.z + h11 * tangent1_.z, 1.0f};
}

float CarProcedural::timeBehind(float t, float d) {
    const int segments = static_cast<int>(keys_.size()) - 1;
    const float total = pathLength();
    if (!(d > 0.0f) || segments < 1 || !(total > 0.0f)) return t;
    // The path is a loop: a lag of several laps lands where the laps beyond whole ones do,
    // and a lag of whole laps on the point itself.
    d = std::fmod(d, total);
    if (!(d > 0.0f)) return t;
    selectSegment(t);
    int c = segment_;
    const auto span = [this](int i) {
        return keys_[static_cast<std::size_t>(i + 1)].time - keys_[static_cast<std::size_t>(i)].time;
    };
    const auto length = [this](int i) { return keys_[static_cast<std::size_t>(i)].segmentLength; };
    float covered =
        span(c) > 0.0f ? length(c) * (t - keys_[static_cast<std::size_t>(c)].time) / span(c) : 0.0f;
    // Less than a lap back: every segment at most once, the one of t twice.
    for (int steps = 0; covered < d && steps <= segments; ++steps) {
        c = c > 0 ? c - 1 : segments - 1;
        covered += length(c);
    }
    const float l = length(c);
    if (!(l > 0.0f)) return keys_[static_cast<std::size_t>(c)].time;
    return keys_[static_cast<std::size_t>(c)].time + (covered - d) / l * span(c);
}

void CarProcedural::advancePathTime(float dt) {
    if (duration_ > 0.0f) {
        time_ = std::fmod(time_ + dt * timeScale, duration_);
        if (time_ < 0.0f) time_ += duration_;
    }
}

void CarProcedural::setCollisionActive(bool on) {
    for (engine::CollisionObject* o : {modelCollision_, meshCollision_}) {
        if (!o) continue;
        if (on)
            o->activate();
        else
            o->deactivate();
    }
}

void CarProcedural::placeOnGround(const Vec3& p, Vec3& newUp) {
    Vec3 ground{p.x, p.y, p.z, 1.0f};
    newUp = AxisY;
    if (terrain_) terrain_->getHeight(ground, &newUp, 0, nullptr);
    height = ground.y;
    if (driveOnGround && ray_) {
        engine::Matrix4 at = engine::IdentityMatrix4;
        at.m[3][0] = p.x;
        at.m[3][1] = p.y;
        at.m[3][2] = p.z;
        ray_->setTransform(&at);
        ray_->updateSearchPosition();
        ray_->detectCollisions(0);
        const engine::SegmentSetResult* hits = ray_->rayResult();
        if (hits && hits->count > 0 && hits->fractions[0] >= 0.0f) {
            const float f = hits->fractions[0];
            const float hitHeight = p.y + (1.0f - f) * 2.0f * RayReach - RayReach;
            if (hitHeight > height) {
                height = hitHeight;
                newUp = hits->normals[0];
            }
        }
    }
    newUp.w = 0.0f;
}

int CarProcedural::tick(float dt) {
    if (engine::physicsPaused(nullptr) || !(dt > 0.0f) || !model_) return PhysicsAnimatedBody::tick(dt);
    advancePathTime(dt);
    if (firstTick) {
        firstTick = 0;
        if (presampleTerrain && terrain_ && !keys_.empty()) {
            for (PathKey& k : keys_) {
                Vec3 n = AxisY;
                terrain_->getHeight(k.position, &n, 0, nullptr);
                k.normal = Vec3{n.x, n.y, n.z, 0.0f};
            }
            tangentsStale_ = true;
        } else {
            presampleTerrain = 0;
        }
    }
    previousPosition = position;
    const Vec3 p = positionAt(lagDistance > 0.0f ? timeBehind(time_, lagDistance) : time_);
    position = p;
    const Vec3 moved{p.x - previousPosition.x, 0.0f, p.z - previousPosition.z, 0.0f};
    const Vec3 travel = horizontal(moved);
    const Vec3 oldHeading = heading;
    if (engine::lengthSquared3(travel) > 0.0f) {
        heading = snap ? travel : horizontal(lerp(travel, heading, headingFilter));
        if (engine::lengthSquared3(heading) == 0.0f) heading = travel;
    }

    Vec3 newUp = AxisY;
    if (presampleTerrain) {
        const int next = segment_ + 1 < keyCount() ? segment_ + 1 : segment_;
        const float f = engine::clampFloat(segmentFraction_, 0.0f, 1.0f);
        newUp = lerp(keys_[static_cast<std::size_t>(segment_)].normal,
                     keys_[static_cast<std::size_t>(next)].normal, f);
        if (engine::lengthSquared3(newUp) > 0.0f) engine::normalize3(newUp, newUp);
        height = p.y;
    } else if (levelHeightFrozen) {
        height = levelHeight;
    } else {
        placeOnGround(p, newUp);
        if (pathIsLevel) {
            if (height == previousLevelHeight_) levelHeightFrozen = 1;
            previousLevelHeight_ = height;
            levelHeight = height;
        }
    }
    if (pathIsLevel) {
        up = AxisY;
    } else if (snap) {
        up = newUp;
    } else if (engine::dot3(newUp, up) > UpBlendCosine) {
        up = lerp(newUp, up, normalFilter);
        if (engine::lengthSquared3(up) > 0.0f) engine::normalize3(up, up);
        up.w = 0.0f;
    }

    engine::Matrix4 pose;
    engine::basisFromVectors(pose, Vec3{0, 0, 0, 1}, heading, up, 1, 0);
    Vec3 offset;
    engine::transformVector3(offset, Vec3{bodyOffset.x, bodyOffset.y, bodyOffset.z, 0}, pose);
    pose.m[3][0] = p.x - offset.x;
    pose.m[3][1] = height - offset.y;
    pose.m[3][2] = p.z - offset.z;
    model_->setMatrixRelativeTo(nullptr, pose);

    wheelSpin = engine::wrapAngle(wheelSpin - engine::length3(moved) * inverseWheelRadius);
    if (steerFrontTires) {
        const float turn = oldHeading.z * heading.x - oldHeading.x * heading.z;
        const float steer = engine::clampFloat(SteerGain * turn, -MaxSteer, MaxSteer);
        wheelSteer = snap ? steer : steer * (1.0f - headingFilter) + wheelSteer * headingFilter;
    }
    for (int i = 0; i < wheelCount_; ++i) {
        engine::Matrix4 spin = engine::IdentityMatrix4;
        engine::rotationMatrixFromAxisAngle(wheelSpin, AxisX, &spin);
        engine::Matrix4 local;
        wheels_[i]->getLocalMatrix(local);
        if (i < 2 && steerFrontTires) {
            engine::Matrix4 steer = engine::IdentityMatrix4, both;
            engine::rotationMatrixFromAxisAngle(wheelSteer, AxisY, &steer);
            engine::multiplyMatrix(both, spin, steer);
            spin = both;
        }
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                local.m[r][c] = spin.m[r][c];
        wheels_[i]->setLocalMatrix(local);
    }

    for (engine::CollisionObject* o : {modelCollision_, meshCollision_})
        if (o) o->updateSearchPosition();
    model_->updateSearchPosition();
    if (meshCollision_ && meshCollision_->isActive()) meshCollision_->detectCollisions(0);
    return PhysicsAnimatedBody::tick(dt);
}

// The physics form.

PhysicsCarProcedural::PhysicsCarProcedural(bool active) : CarProcedural(active) {}

PhysicsCarProcedural::~PhysicsCarProcedural() {
    if (manager_) manager_->removeDisableListener(&restListener_);
    // The body goes with the car's children, its objects' listener lists with it.
    for (engine::CollisionObject* o : {modelCollision(), meshCollision()})
        if (o) o->removeListener(this);
}

PhysicsCarProcedural* PhysicsCarProcedural::create(
    const char* modelName, const char* collisionName, engine::TerrainSurface* terrain, const char* motionName,
    engine::SearchNode* searchNode, engine::SearchNode* collisionSearchNode, int lightingType,
    float headingFilterIn, float normalFilterIn, float timeScaleIn, int pathIsLevelIn, int steerFrontTiresIn,
    float lagDistanceIn, int driveOnGroundIn, int collidesWithOthers, int presampleTerrainIn,
    engine::PhysicsManager* manager, const char* sceneFolder) {
    auto* car = new PhysicsCarProcedural(true);
    if (!car->setup(modelName, collisionName, terrain, motionName, searchNode, collisionSearchNode,
                    lightingType, headingFilterIn, normalFilterIn, timeScaleIn, pathIsLevelIn,
                    steerFrontTiresIn, lagDistanceIn, driveOnGroundIn, collidesWithOthers,
                    presampleTerrainIn) ||
        !car->setupPhysics(manager, modelName, sceneFolder, terrain, collisionSearchNode)) {
        car->release();
        return nullptr;
    }
    return car;
}

int PhysicsCarProcedural::setupPhysics(engine::PhysicsManager* manager, const char* modelName,
                                       const char* sceneFolder, engine::TerrainSurface* terrain,
                                       engine::SearchNode* collisionSearchNode) {
    if (physics_ || !model() || !manager) return 0;
    manager_ = manager;
    auto* body = new engine::PhysicsObject(true);
    if (!body->createWithObjectUnmanaged(model(), terrain, 0, model()->getName(), nullptr,
                                         collisionSearchNode, manager, nullptr, nullptr)) {
        body->release();
        return 0;
    }
    physics_ = body;
    addChild(body, 0);
    engine::ParamFile file;
    const std::string path =
        std::string(sceneFolder ? sceneFolder : "") + withoutExtension(modelName) + ".pco";
    // Without its file the body keeps its defaults.
    if (file.load(path)) {
        file.selectSection("PhysicsPart1");
        body->readParameters(&file);
    }
    if (body->parameters().resetTime >= 0.0f) restDelay = body->parameters().resetTime;
    body->removeFromWorld(0);
    if (modelCollision()) modelCollision()->addListener(this);
    if (body->mesh()) body->mesh()->addListener(this);
    for (engine::CollisionObject* own : {modelCollision(), meshCollision()}) {
        if (!own) continue;
        for (engine::CollisionObject* other :
             {static_cast<engine::CollisionObject*>(body->mesh()), body->plane()}) {
            if (!other) continue;
            own->addIgnoredObject(other);
            other->addIgnoredObject(own);
        }
    }
    return 1;
}

void PhysicsCarProcedural::collided(engine::CollisionObject*, engine::CollisionObject*) {
    startTumbling();
}

void PhysicsCarProcedural::hit(engine::CollisionObject*, engine::CollisionObject*) {
    startTumbling();
}

void PhysicsCarProcedural::startTumbling() {
    if (hitFlag || !physics_ || !physics_->body()) return;
    hitFlag = 1;
    ++handOvers;
    // The body starts where the car is, moving as the car moved.
    Vec3 v, w;
    getWorldVelocity(v);
    getWorldAngularVelocity(w);
    setCollisionActive(false);
    physics_->activate();
    engine::PhysicsRigidBodyParticle& b = *physics_->body();
    const Vec3 origin{currentMatrix.m[3][0], currentMatrix.m[3][1], currentMatrix.m[3][2], 1.0f};
    physics_->placeAt(origin, heading, up);
    b.velocity = Vec3{v.x, v.y, v.z, 0.0f};
    engine::inverseRotateByQuaternion(b.angularVelocity, b.orientation, Vec3{w.x, w.y, w.z, 0.0f});
    restTimer_ = -1.0f;
    if (manager_) manager_->addDisableListener(&restListener_);
}

std::int32_t PhysicsCarProcedural::RestListener::tick(float dt) {
    return owner.restTick(dt);
}

std::int32_t PhysicsCarProcedural::restTick(float dt) {
    engine::PhysicsRigidBodyParticle* b = physics_ ? physics_->body() : nullptr;
    if (!b) return 1;
    if (b->enabled) {
        if (physics_->isAtRest()) {
            physics_->disablePhysics();
            restTimer_ = restDelay;
        }
        return 0;
    }
    restTimer_ -= dt;
    if (restTimer_ > 0.0f) return 0;
    // Back on the path: the body leaves the world and the car's collision takes over again.
    physics_->removeFromWorld(0);
    hitFlag = 0;
    wasHit = 1;
    setCollisionActive(true);
    return 1;
}

int PhysicsCarProcedural::tick(float dt) {
    if (!hitFlag) {
        if (wasHit) {
            // The car picks up from where it is now: no velocity from the jump back.
            wasHit = 0;
            if (model()) model()->getMatrixRelativeTo(nullptr, currentMatrix);
            previousMatrix = currentMatrix;
        }
        return CarProcedural::tick(dt);
    }
    if (engine::physicsPaused(nullptr) || !(dt > 0.0f)) return PhysicsAnimatedBody::tick(dt);
    advancePathTime(dt);
    if (physics_ && physics_->body() && !physics_->body()->enabled) physics_->updateCollisionSearch();
    return PhysicsAnimatedBody::tick(dt);
}

} // namespace game
