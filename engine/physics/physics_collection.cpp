#include "engine/physics/physics_collection.h"

#include "engine/core/data/param_file.h"
#include "engine/physics/body_torsion_spring.h"
#include "engine/physics/physics_level.h"
#include "engine/physics/physics_manager.h"
#include "engine/physics/physics_object.h"
#include "engine/physics/physics_rigid_body_particle.h"
#include "engine/physics/ray_collision_object.h"
#include "engine/physics/rigid_body_pin_constraint.h"
#include "engine/render/renderable_object.h"
#include "engine/world/velmiran_object.h"
#include "platform/os/trace.h"

#include <cstdio>
#include <strings.h>

namespace engine {

namespace {

constexpr float DegreesToRadians = 0.01745329f;
// Counts beyond any real collection are a damaged file: each would be another search of it.
constexpr std::int32_t MaxFileCount = 4096;

Vec3 readVec(ParamFile& f, const char* key) {
    Vec3 v = ZeroPoint;
    f.readVector(key, &ZeroPoint, &v);
    v.w = 1.0f;
    return v;
}

Vec3 degrees(const Vec3& v) {
    return Vec3{v.x * DegreesToRadians, v.y * DegreesToRadians, v.z * DegreesToRadians, 1.0f};
}

std::int32_t readI(ParamFile& f, const char* key, std::int32_t fallback) {
    std::uint32_t v = static_cast<std::uint32_t>(fallback);
    f.readUInt(key, static_cast<std::uint32_t>(fallback), &v);
    return static_cast<std::int32_t>(v);
}

bool sameName(const char* a, const char* b) {
    return a && b && strcasecmp(a, b) == 0;
}

// The node itself or a descendant of that name.
VelmiranObject* findInSubtree(VelmiranObject* node, const char* name) {
    if (!node) return nullptr;
    if (sameName(node->getName(), name)) return node;
    for (VelmiranObject* c = node->firstChildNode(); c != nullptr; c = c->nextSiblingNode()) {
        if (VelmiranObject* found = findInSubtree(c, name)) return found;
    }
    return nullptr;
}

} // namespace

PhysicsCollection::PhysicsCollection() : GameObject(true), system(nullptr, 4, 2, 4, 2, 4, 2, 4, 2) {
    parts_.reserve(64);
}

PhysicsCollection::~PhysicsCollection() {
    if (manager) manager->removeDisableListener(&restListener_);
    // The parts are children of the collection; they go with the object tree, before the
    // system they live in.
    parts_.clear();
    while (GameObject* child = firstChild()) {
        child->detach();
        child->release();
    }
}

PhysicsObject* PhysicsCollection::findPart(const char* name) const {
    for (PhysicsObject* p : parts_) {
        if (sameName(p->getName(), name)) return p;
    }
    return nullptr;
}

void PhysicsCollection::setup(const char* file, const char* node, PhysicsManager* managerIn,
                              PhysicsLevel* sceneIn) {
    fileName = file ? file : "";
    nodeName = node ? node : "";
    manager = managerIn;
    scene = sceneIn;
}

PhysicsObject* PhysicsCollection::createPart() {
    return new PhysicsObject(true);
}

void PhysicsCollection::disableAll() {
    for (PhysicsObject* p : parts_) {
        p->disablePhysics();
        p->resetToStart();
    }
    stopTicking();
}

void PhysicsCollection::stopTicking() {
    if (ticking()) removeEventMask(EventTick);
}

void PhysicsCollection::wake() {
    if (ticking()) return;
    addEventMask(EventTick);
    if (manager) manager->addDisableListener(&restListener_);
    if (hasJoints) {
        for (PhysicsObject* p : parts_)
            p->enablePhysics();
        timer = -1.0f;
    }
}

bool PhysicsCollection::refuses(VelmiranObject* node) const {
    if (!node || parts_.empty()) return false;
    return !(singlePart && sameName(node->getName(), nodeName.c_str()));
}

VelmiranObject* PhysicsCollection::findNode(VelmiranObject* given, const char* name, bool first,
                                            std::string& suffix, int* model, bool dryRun) {
    *model = -1;
    if (given) {
        VelmiranObject* found = findInSubtree(given, name);
        return found ? found : given;
    }
    if (!scene) return nullptr;
    auto& models = scene->levelStaticModels();
    for (std::size_t i = 0; i < models.size(); ++i) {
        LevelStaticModel& m = models[i];
        if (m.used || !m.object) continue;
        const bool match = suffix.empty()
                               ? sameName(m.object->getName(), name)
                               : sameName(m.instanceName.c_str(), (std::string(name) + suffix).c_str());
        if (!match) continue;
        if (first && suffix.empty() && m.instanceName.size() > std::strlen(name) &&
            strncasecmp(m.instanceName.c_str(), name, std::strlen(name)) == 0) {
            suffix = m.instanceName.substr(std::strlen(name));
        }
        if (!dryRun) m.used = 1;
        *model = static_cast<int>(i);
        return m.object;
    }
    return nullptr;
}

int PhysicsCollection::canLoad(VelmiranObject* node) {
    if (refuses(node)) return 0;
    ParamFile file;
    if (!file.load(fileName)) return 0;
    if (node) return 1;
    std::int32_t count = 0;
    if (file.selectSection("PhysicsParts")) count = readI(file, "NumberOfPhysicsParts", 0);
    std::string suffix;
    for (std::int32_t i = 1; i <= count; ++i) {
        char section[48], type[64] = {}, name[64] = {};
        std::snprintf(section, sizeof section, "PhysicsPart%d", i);
        if (!file.selectSection(section)) return 0;
        file.readString("Type", "", type, sizeof type);
        file.readString("Name", "", name, sizeof name);
        int model = -1;
        if (!findNode(nullptr, name, i == 1, suffix, &model, true)) return 0;
    }
    return 1;
}

int PhysicsCollection::load(VelmiranObject* node) {
    if (refuses(node)) return 0;
    ParamFile file;
    if (!file.load(fileName)) {
        platform::trace(platform::TraceLevel::Warning, "Physics", "cannot read the collection %s",
                        fileName.c_str());
        return 0;
    }
    std::int32_t count = 0, constraints = 0, iterations = 1;
    float hz = 55.0f;
    if (file.selectSection("PhysicsParts")) {
        count = readI(file, "NumberOfPhysicsParts", 0);
        constraints = readI(file, "NumberOfConstraints", 0);
        iterations = readI(file, "NumberOfIterations", 1);
        file.readFloat("SimulationHz", 55.0f, &hz);
        file.readFloat("ResetTime", -1.0f, &resetTime);
    }
    if (count > MaxFileCount || constraints > MaxFileCount) {
        platform::trace(platform::TraceLevel::Warning, "Physics", "%s: part or constraint count too large",
                        fileName.c_str());
        return 0;
    }
    if (const char* problem = ParticleSystem::steppingProblem(iterations, hz)) {
        platform::trace(platform::TraceLevel::Warning, "Physics", "%s: %s", fileName.c_str(), problem);
        return 0;
    }
    system.iterations = iterations;
    system.simulationRate = hz;
    if (parts_.empty() && node && count == 1 && constraints == 0) singlePart = 1;

    const int before = partCount();
    bool allFound = true;
    std::string suffix;
    for (std::int32_t i = 1; i <= count; ++i) {
        char section[48], type[64] = {}, name[64] = {};
        std::snprintf(section, sizeof section, "PhysicsPart%d", i);
        if (!file.selectSection(section)) {
            allFound = false;
            continue;
        }
        file.readString("Type", "", type, sizeof type);
        file.readString("Name", "", name, sizeof name);
        if (strcasecmp(type, "RigidBody") != 0) continue;
        int model = -1;
        VelmiranObject* found = findNode(node, name, i == 1, suffix, &model, false);
        if (!found) {
            allFound = false;
            continue;
        }
        // The model found for the part gets its part; further free models of the same node
        // name get theirs.
        buildPart(file, found, name);
        if (!node && scene) {
            const char* foundName = found->getName();
            for (auto& m : scene->levelStaticModels()) {
                if (m.used || !m.object || !sameName(m.object->getName(), foundName)) continue;
                const int had = partCount();
                buildPart(file, m.object, name);
                if (partCount() > had) m.used = 1;
            }
        }
    }
    if (allFound) {
        for (std::int32_t k = 1; k <= constraints; ++k) {
            char section[48], type[64] = {};
            std::snprintf(section, sizeof section, "Constraint%d", k);
            if (!file.selectSection(section)) continue;
            file.readString("Type", "", type, sizeof type);
            readConstraint(file, type, k);
        }
    }
    if (hasJoints) {
        for (PhysicsObject* p : parts_)
            p->flags &= static_cast<std::uint8_t>(~PhysicsObject::FlagRegisterRestListener);
    }
    return partCount() > before ? 1 : 0;
}

void PhysicsCollection::buildPart(ParamFile& file, VelmiranObject* on, const char* name) {
    PhysicsObject* part = createPart();
    SearchNode* render = scene ? scene->getRenderSearchNode(0) : nullptr;
    SearchNode* collision = scene ? scene->getCollisionSearchNode(0) : nullptr;
    TerrainSurface* terrain = scene ? scene->levelTerrain() : nullptr;
    const std::int32_t value = scene ? scene->levelTerrainValue() : 0;
    // Each part keeps its own parameter record: thresholds, reset settings and the name
    // would otherwise be those of the part read last.
    GameObject* made = nullptr;
    if (readI(file, "Create", 0)) {
        // A new model at a pose given in the found node's frame.
        Vec3 look = readVec(file, "Look"), up = readVec(file, "Up");
        // A direction left out would make no orientation: the node's own axes stand in.
        if (lengthSquared3(look) == 0.0f) look = UnitZ;
        if (lengthSquared3(up) == 0.0f) up = UnitY;
        Vec3 position, forward, upward;
        on->localPointToWorld(position, readVec(file, "Position"));
        on->localDirectionToWorld(forward, look);
        on->localDirectionToWorld(upward, up);
        // Without a node of its own the collection names the model by the found node.
        const char* model = !nodeName.empty() ? nodeName.c_str() : on->getName();
        const auto* shown = dynamic_cast<RenderableObject*>(on);
        const std::int32_t loadValue = shown ? shown->getLightingMode() : 0;
        made = part->create(position, forward, upward, terrain, value, model, render, collision, loadValue,
                            manager, nullptr, &system);
        if (!made) {
            platform::trace(platform::TraceLevel::Warning, "Physics", "%s: part %s: no model %s",
                            fileName.c_str(), name, model ? model : "");
        }
    } else {
        made = part->createWithObject(on, terrain, value, on->getName(), render, collision, manager, nullptr,
                                      &system);
    }
    if (!made) {
        part->release();
        return;
    }
    part->setName(name);
    part->readParameters(&file);
    addChild(part, 0);
    if (part->plane()) part->plane()->addListener(this);
    if (part->mesh()) part->mesh()->addListener(this);
    parts_.push_back(part);
}

void PhysicsCollection::readConstraint(ParamFile& file, const char* type, int index) {
    if (strcasecmp(type, "PinToBody") == 0) {
        char n1[64] = {}, n2[64] = {};
        file.readString("Name1", "", n1, sizeof n1);
        file.readString("Name2", "", n2, sizeof n2);
        PhysicsObject* a = findPart(n1);
        PhysicsObject* b = findPart(n2);
        if (!a || !b) return;
        auto* pin = new RigidBodyPinConstraint();
        pin->attachBodies(a->body(), readVec(file, "BodyPinPosition1"), b->body(),
                          readVec(file, "BodyPinPosition2"));
        pin->setAngleLimits(degrees(readVec(file, "MinAngles")), degrees(readVec(file, "MaxAngles")), 1, 1,
                            1);
        pin->id = index;
        pin->constrainAngles = readI(file, "ConstrainAngles", 0) != 0;
        if (readI(file, "DisablePartCollision", 0)) {
            if (a->mesh() && b->plane()) a->mesh()->addIgnoredObject(b->plane());
            if (b->mesh() && a->plane()) b->mesh()->addIgnoredObject(a->plane());
        }
        hasJoints = 1;
        system.addConstraint(pin);
        return;
    }
    if (strcasecmp(type, "Pin") == 0) {
        char n[64] = {};
        file.readString("Name", "", n, sizeof n);
        PhysicsObject* a = findPart(n);
        if (!a) return;
        Vec3 world = readVec(file, "PinPosition");
        if (a->sceneNode()) a->sceneNode()->localPointToWorld(world, readVec(file, "PinPosition"));
        auto* pin = new RigidBodyPinConstraint();
        pin->attachToWorldPoint(a->body(), readVec(file, "BodyPinPosition"), world);
        pin->setAngleLimits(degrees(readVec(file, "MinAngles")), degrees(readVec(file, "MaxAngles")), 1, 1,
                            1);
        pin->id = index;
        pin->constrainAngles = readI(file, "ConstrainAngles", 0) != 0;
        system.addConstraint(pin);
        return;
    }
    if (strcasecmp(type, "BodyTorsionSpring") == 0) {
        char n[64] = {};
        file.readString("Name", "", n, sizeof n);
        PhysicsObject* a = findPart(n);
        if (!a) return;
        auto* spring = new BodyTorsionSpring();
        spring->body = a->body();
        spring->id = index;
        spring->readParameters(&file);
        system.addForce(spring);
    }
}

std::int32_t PhysicsCollection::restTick(float dt) {
    auto countDown = [this, dt]() -> std::int32_t {
        timer -= dt;
        if (timer >= 0.0f) return 0;
        for (PhysicsObject* p : parts_)
            p->resetToStart();
        stopTicking();
        return 1;
    };
    if (!hasJoints) {
        for (PhysicsObject* p : parts_) {
            if (p->body() && p->body()->enabled) {
                if (resetTime >= 0.0f) timer = resetTime;
                return 0;
            }
        }
        if (timer < 0.0f) {
            stopTicking();
            return 1;
        }
        return countDown();
    }
    if (timer >= 0.0f) return countDown();
    for (PhysicsObject* p : parts_) {
        if (!p->isAtRest()) return 0;
    }
    for (PhysicsObject* p : parts_)
        p->disablePhysics();
    if (resetTime >= 0.0f) {
        timer = resetTime;
        return 0;
    }
    stopTicking();
    return 1;
}

int PhysicsCollection::tick(float seconds) {
    if (physicsPaused(gameFlags_)) return 1;
    system.step(seconds);
    return GameObject::tick(seconds);
}

void PhysicsCollection::collided(CollisionObject* /*self*/, CollisionObject* /*other*/) {
    wake();
}

void PhysicsCollection::hit(CollisionObject* /*self*/, CollisionObject* /*other*/) {
    wake();
}

} // namespace engine
