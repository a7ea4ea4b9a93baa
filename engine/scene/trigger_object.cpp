#include "engine/scene/trigger_object.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/math_random.h"
#include "engine/core/math/matrix_builders.h"
#include "engine/physics/collision_shapes.h"
#include "engine/physics/collision_type_registry.h"
#include "engine/scene/basic_scene.h"
#include "engine/scene/matrix_toy.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/trigger_action.h"
#include "engine/world/velmiran_object.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {

bool triggersEnabled = true;

constexpr std::uint32_t TriggerShapeFlags = 7;
// The shape's own passes: it wants ticks.
constexpr std::uint32_t ShapeEvents = EventTick;

bool isUnitW(const Vec3& v) {
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f && v.w == 1.0f;
}

void triggerShapeCallback(CollisionObject* shape, CollisionObject* other) {
    auto* trigger = static_cast<TriggerObject*>(shape->owner);
    if (triggersEnabled && trigger && trigger->isActive()) trigger->onObjectEnter(other);
}

void triggerShapeGoneCallback(CollisionObject* shape, CollisionObject* gone) {
    if (auto* trigger = static_cast<TriggerObject*>(shape->owner)) trigger->onObjectGone(gone);
}

std::optional<std::string> readName(ParamFile* file, const char* key, int capacity) {
    std::string text = readToyText(*file, key, capacity);
    if (text.empty()) return std::nullopt;
    return text;
}

} // namespace

void TriggerObject::setTriggersEnabled(bool on) {
    triggersEnabled = on;
}

TriggerObject::TriggerObject(bool active) : GameObject(active) {}

TriggerObject::~TriggerObject() {
    for (CollisionObject* other : contacts_)
        if (other && shape_) other->removeTriggerFilterObject(shape_);
    if (manager_) manager_->removeTrigger(this);
}

int TriggerObject::load(ParamFile* file, int index) {
    if (!file) return 0;
    name_ = readName(file, "Name", 63);
    int actionCount = 0, value = 0;
    file->readBool("NumberOfActions", 0, &actionCount);
    file->readBool("Zone", 1, &value);
    zone = indexFromNumber(value);
    file->readBool("AllowMultipleZones", 1, &value);
    allowMultipleZones = value;
    char ignore[64] = {};
    file->readString("IgnoreTrigger", "", ignore, sizeof ignore);
    file->readBool("StartEnabled", 1, &value);
    startEnabled = value;
    parentName_ = readName(file, "ParentName", 259);
    parentNodeName_ = readName(file, "ParentNodeName", 259);
    if (std::strstr(ignore, "AI")) ignoreMask |= IgnoreAI;
    if (std::strstr(ignore, "PLAYER")) ignoreMask |= IgnorePlayer;
    if (std::strstr(ignore, "ANIMATION")) ignoreMask |= IgnoreAnimation;

    file->readBool("RandomTriggerPercent", 100, &value);
    randomTriggerPercent = value;
    const Vec3 origin{0, 0, 0, 1};
    file->readVector("Position", &origin, &position);
    position.w = 1.0f;
    file->readVector("Box", &origin, &box);
    file->readFloat("Radius", 0.0f, &radius);
    Vec3 look, up;
    readLookAndUp(file, &look, &up);

    const std::uint32_t triggerType = collisionTypeRegistry().getTypeBit("TRIGGER");
    if (radius > 0.0f) {
        auto* sphere = new SphereCollisionObject(true);
        sphere->createEmptyResult(7);
        sphere->setSphere(position, radius, nullptr);
        shape_ = sphere;
    } else if (!isUnitW(box)) {
        auto* cube = new BoxCollisionObject(true);
        cube->setCollisionFlags(TriggerShapeFlags);
        cube->setBox(origin, box);
        basisFromVectors(orientation, position, look, up, 1, 1);
        cube->setTransform(&orientation);
        shape_ = cube;
    } else {
        platform::trace(platform::TraceLevel::Warning, "Triggers",
                        "trigger %d (%s) has neither a radius nor a box and is left out", index + 1,
                        name() ? name() : "no name");
        return 0;
    }
    shape_->updateTransform();
    shape_->setOwnerAndType(this, triggerType);
    shape_->hitCallback = triggerShapeCallback;
    shape_->goneCallback = triggerShapeGoneCallback;
    addChild(shape_, ShapeEvents);

    file->readBool("OneTimeOnly", 0, &value);
    if (value) flags |= FlagOneTimeOnly;
    file->readBool("TriggerWhileColliding", 0, &value);
    if (value) flags |= FlagWhileColliding;
    file->readFloat("MinRepeatTime", 0.0f, &minRepeatTime);
    repeatTimer = minRepeatTime;
    if (!startEnabled) deactivate();

    ToyManager* manager = manager_ ? manager_ : ToyManager::current;
    if (manager && file->countKey("EnterTest") > 0)
        enterTest_ = manager->parseTestExpression("EnterTest", file);
    if (manager && file->countKey("ExitTest") > 0) exitTest_ = manager->parseTestExpression("ExitTest", file);

    char section[64];
    std::snprintf(section, sizeof section, "Trigger%dAction", index + 1);
    actionCount = boundedSectionCount(*file, actionCount, section);
    for (int j = 1; j <= actionCount && manager; ++j) {
        std::snprintf(section, sizeof section, "Trigger%dAction%d", index + 1, j);
        file->selectSection(section);
        actions_.push_back(manager->createTriggerAction(file));
    }
    return 1;
}

int TriggerObject::setShape(const Vec3& positionIn, const Vec3& boxIn, const Vec3& look, const Vec3& up,
                            float radiusIn) {
    position = positionIn;
    box = boxIn;
    radius = radiusIn;
    if (!shape_) return 1;
    if (radius > 0.0f && shape_->shapeKind == ShapeSphere) {
        auto* sphere = static_cast<SphereCollisionObject*>(shape_);
        sphere->moveSphere(&position, &radius);
        shape_->updateSearchPosition();
    } else if (!isUnitW(box) && shape_->shapeKind == ShapeBox) {
        auto* cube = static_cast<BoxCollisionObject*>(shape_);
        cube->setCenterAndExtents(nullptr, &box);
        basisFromVectors(orientation, position, look, up, 1, 1);
        shape_->setTransformAndUpdateSearch(&orientation);
    }
    return 1;
}

void TriggerObject::place(BasicScene* scene) {
    placeInZone(scene ? scene->getCollisionSearchNode(zone) : nullptr);
    for (auto& action : actions_)
        if (action) action->resolveReferences(this);
}

void TriggerObject::placeInZone(SearchNode* node) {
    if (!shape_) return;
    Matrix4 m = orientation;
    if (parentNode) multiplyMatrix(m, orientation, parentNode->worldMatrix());
    shape_->setTransform(&m);
    if (node)
        shape_->addToSearchNode(node, parentNode ? SearchDynamic : SearchStatic, allowMultipleZones != 0);
}

void TriggerObject::followParent() {
    if (!parentNode || !shape_) return;
    Matrix4 m;
    multiplyMatrix(m, orientation, parentNode->worldMatrix());
    shape_->setTransformAndUpdateSearch(&m);
}

int TriggerObject::overlaps(CollisionObject* other) const {
    if (!shape_ || !other) return 0;
    if (shape_->shapeKind == ShapeSphere)
        return static_cast<SphereCollisionObject*>(shape_)->overlapsObject(other);
    return static_cast<BoxCollisionObject*>(shape_)->overlapsObject(other);
}

void TriggerObject::removeContact(std::size_t i) {
    CollisionObject* other = contacts_[i];
    contacts_.erase(contacts_.begin() + static_cast<std::ptrdiff_t>(i));
    shape_->removeTriggerFilterObject(other);
    other->removeTriggerFilterObject(shape_);
}

void TriggerObject::onObjectEnter(CollisionObject* other) {
    if (!other || !shape_) return;
    if ((flags & FlagOneTimeOnly) && (flags & FlagFired)) return;
    if (std::find(contacts_.begin(), contacts_.end(), other) != contacts_.end()) return;
    // An entry action may let go of the object or of this trigger; the collision pass that
    // calls here need not be one of the tree's, which would hold them meanwhile.
    const GameObject::HeldReleases held;
    ++entryCounter;
    lastEntering = other;
    // Tested again at its next new overlap.
    if (enterTest_ && !enterTest_->evaluate(other, this)) return;
    if (flags & FlagFireOnEntry) fire(other, EventEntry, 1);
    if (other->isReleased()) {
        // It goes as the scope ends, without having stood in the trigger.
        onObjectGone(other);
        return;
    }
    if (isReleased() || !shape_) return;
    contacts_.push_back(other);
    shape_->addTriggerFilterObject(other);
    other->addTriggerFilterObject(shape_);
}

void TriggerObject::onObjectGone(CollisionObject* gone) {
    // It leaves without an exit: its actions could not use it any more.
    contacts_.erase(std::remove(contacts_.begin(), contacts_.end(), gone), contacts_.end());
    if (lastEntering == gone) lastEntering = nullptr;
    for (auto& action : actions_)
        if (action && action->pendingObject == gone) action->pendingObject = nullptr;
}

int TriggerObject::tick(float seconds) {
    followParent();
    if (repeatTimer < minRepeatTime) repeatTimer += seconds;
    for (std::size_t i = 0; i < contacts_.size();) {
        CollisionObject* other = contacts_[i];
        if (overlaps(other)) {
            if ((flags & FlagWhileColliding) && (flags & FlagFireOnEntry)) fire(other, EventEntry, 1);
            ++i;
            continue;
        }
        removeContact(i);
        if ((!exitTest_ || exitTest_->evaluate(other, this)) && (flags & FlagFireOnExit))
            fire(other, EventExit, 0);
    }
    for (auto& action : actions_) {
        if (!action || action->remainingDelay <= 0.0f) continue;
        action->remainingDelay -= seconds;
        if (action->remainingDelay > 0.0f) continue;
        action->remainingDelay = 0.0f;
        flags |= FlagFired;
        action->execute(action->pendingObject, this, action->pendingEntering);
    }
    return GameObject::tick(seconds);
}

void TriggerObject::fire(CollisionObject* object, int event, std::int32_t entering) {
    if (repeatTimer < minRepeatTime) return;
    repeatTimer = 0.0f;
    if (randomTriggerPercent != 100 && randomTriggerPercent < randomInt(1, 100)) return;
    recordValue();
    for (auto& action : actions_) {
        if (!action || !(action->eventFlags & event)) continue;
        if (action->actionTest && !action->actionTest->evaluate(object, this)) continue;
        const bool counters = (action->counterEquals == -1 && action->counterGreaterThan == -1) ||
                              entryCounter == action->counterEquals ||
                              (action->counterGreaterThan != -1 && entryCounter > action->counterGreaterThan);
        if (!counters) continue;
        if (action->delay > 0.0f) {
            action->pendingObject = object;
            action->pendingEntering = entering;
            action->remainingDelay = action->delay;
            continue;
        }
        flags |= FlagFired;
        action->execute(object, this, entering);
    }
}

void TriggerObject::recordValue() {
    if (!valueSource) return;
    for (float& slot : history) {
        if (slot == -1.0f) {
            slot = *valueSource;
            return;
        }
    }
}

void TriggerObject::reset() {
    flags &= static_cast<std::uint8_t>(~FlagFired);
    lastEntering = nullptr;
    entryCounter = 0;
    repeatTimer = minRepeatTime;
    while (!contacts_.empty())
        removeContact(contacts_.size() - 1);
    if (startEnabled)
        activate();
    else
        deactivate();
    for (auto& action : actions_)
        if (action) action->reset();
}

} // namespace engine
