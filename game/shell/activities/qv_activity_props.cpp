#include "game/shell/activities/qv_activity_props.h"

#include "platform/os/random.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vec3;

StadiumCameraFlashManager::StadiumCameraFlashManager(bool active) : GameObject(active) {}

StadiumCameraFlashManager::~StadiumCameraFlashManager() {
    clear();
}

void StadiumCameraFlashManager::addFlash(QvPropObject* object) {
    if (!object) return;
    object->setHidden(true);
    pool.push_back(object);
}

void StadiumCameraFlashManager::burst(float burstTime, float targetLevel) {
    burstLeft = std::max(burstTime, burstLeft);
    burstHalf = burstLeft / 2.0f;
    rampRate = burstHalf > 0.0f ? (targetLevel - level) / burstHalf : 0.0f;
}

void StadiumCameraFlashManager::clear() {
    for (std::int32_t k = 0; k < showing && ringCapacity > 0; ++k)
        pool.push_back(ring[static_cast<std::size_t>((ringStart + k) % ringCapacity)].object);
    for (QvPropObject* o : pool)
        o->setHidden(true);
    ringStart = 0;
    showing = 0;
}

void StadiumCameraFlashManager::activate() {
    spawnPending = 1;
    GameObject::activate();
}

void StadiumCameraFlashManager::deactivate() {
    clear();
    GameObject::deactivate();
}

int StadiumCameraFlashManager::tick(float dt) {
    const float f = std::max(burstLeft - dt, 0.0f);
    if (burstLeft > burstHalf) {
        burstLeft = f;
        const float l = level + dt * rampRate;
        level = l > 0.0f ? std::min(l, 1.0f) : 0.0f;
    } else if (burstLeft > 0.0f) {
        burstLeft = f;
        const float l = level - dt * rampRate;
        level = l > 0.0f ? std::min(l, 1.0f) : 0.0f;
    } else {
        level = baseLevel;
    }
    if (ring.empty()) {
        ringCapacity = objectCount();
        ring.assign(static_cast<std::size_t>(ringCapacity), Flash{0.0f, nullptr});
        ringStart = 0;
    }
    // A group without flash objects has nothing to show (and no ring to wrap).
    if (ringCapacity <= 0) return GameObject::tick(dt);
    const auto at = [&](std::int32_t k) -> Flash& {
        return ring[static_cast<std::size_t>((ringStart + k) % ringCapacity)];
    };
    float e = dt;
    std::int32_t expired = 0;
    for (; expired < showing; ++expired) {
        Flash& flash = at(expired);
        e -= flash.timeLeft;
        if (e < 0.0f) {
            flash.timeLeft = -e;
            break;
        }
        spawnPending = 1;
    }
    for (std::int32_t k = expired; k < showing; ++k)
        if (at(k).object) at(k).object->setFade(at(k).timeLeft / FlashLifetime);
    // The expired go back to the pool before the next batch is drawn, so that every batch of
    // a group is as large as its level makes it.
    for (std::int32_t k = 0; k < expired; ++k) {
        Flash& flash = at(k);
        flash.object->setHidden(true);
        pool.push_back(flash.object);
    }
    showing -= expired;
    ringStart = (ringStart + expired) % ringCapacity;
    if (spawnPending && !pool.empty()) {
        const std::int32_t n = static_cast<std::int32_t>(std::floor(static_cast<float>(pool.size()) * level));
        std::int32_t spawned = 0;
        for (std::int32_t k = 0; k < n && !pool.empty() && showing + spawned < ringCapacity; ++k) {
            const std::size_t pick =
                static_cast<std::size_t>(platform::random15()) * pool.size() / (platform::RandomMax + 1u);
            QvPropObject* o = pool[pick];
            o->setHidden(false);
            pool[pick] = pool.back();
            pool.pop_back();
            at(showing + spawned) = Flash{0.0f, o};
            ++spawned;
        }
        if (spawned > 0) {
            spawnPending = 0;
            at(showing).timeLeft = FlashLifetime;
            showing += spawned;
        }
    }
    return GameObject::tick(dt);
}

ObjectRotator::ObjectRotator(QvPropObject* m, const Vec3& a, float ang, float r)
    : GameObject(false), model(m), axis(a), angle(ang), rate(r) {}

int ObjectRotator::tick(float dt) {
    if (angle <= turned) {
        deactivate();
        return GameObject::tick(dt);
    }
    const float step = rate > 0.0f ? std::min(angle * dt / rate, angle - turned) : angle - turned;
    turned += step;
    if (model) model->rotateLocal(axis, step);
    return GameObject::tick(dt);
}

void ObjectRotator::setPose(bool closed) {
    const float step = closed ? -turned : angle - turned;
    turned = closed ? 0.0f : angle;
    if (model && step != 0.0f) model->rotateLocal(axis, step);
    deactivate();
}

IndicatorEnabler::IndicatorEnabler(QvPropAnimator* a, float seconds, bool hole)
    : GameObject(false), showTime(seconds), animator(a), holeShot(hole ? 1 : 0) {
    if (animator) {
        savedValue = animator->value;
        animator->enable = 0.0f;
    }
}

void IndicatorEnabler::trigger(float seconds) {
    if (fired || seconds <= 0.0f) return;
    showTime = seconds;
    elapsed = 0.0f;
    if (animator) {
        animator->enable = 1.0f;
        animator->value = savedValue;
    }
    activate();
    if (holeShot) fired = 1;
}

int IndicatorEnabler::tick(float dt) {
    elapsed += dt;
    if (elapsed > showTime) {
        elapsed = 0.0f;
        if (animator) animator->value = animator->enable = 0.0f;
        deactivate();
    }
    return GameObject::tick(dt);
}

TripleZoneLightController::TripleZoneLightController(const Vec3& c, const Vec3& l, float width, float length,
                                                     QvPropAnimator* a)
    : VNObject(0), centre(c), halfLength(length / 2.0f), halfWidth(width / 2.0f), animator(a) {
    look = Vec3{l.x, l.y, l.z, 0};
    const float n = std::sqrt(look.x * look.x + look.y * look.y + look.z * look.z);
    if (n > 0.0f) look = Vec3{look.x / n, look.y / n, look.z / n, 0};
    // up x look
    side = Vec3{look.z, 0.0f, -look.x, 0};
}

void TripleZoneLightController::vehicleMoved(std::int32_t vehicle, const Vec3& p) {
    const Vec3 d{p.x - centre.x, p.y - centre.y, p.z - centre.z, 0};
    const float across = d.x * side.x + d.y * side.y + d.z * side.z;
    const float along = d.x * look.x + d.y * look.y + d.z * look.z;
    if (std::fabs(across) > halfWidth || std::fabs(along) > halfLength) return;
    if (std::find(inside.begin(), inside.end(), vehicle) == inside.end()) inside.push_back(vehicle);
    if (animator) animator->enable = 1.0f;
}

void TripleZoneLightController::vehiclePlaced(std::int32_t vehicle) {
    inside.erase(std::remove(inside.begin(), inside.end(), vehicle), inside.end());
    if (inside.empty() && animator) animator->enable = 0.0f;
}

void TripleZoneLightController::activityReset() {
    inside.clear();
    if (animator) animator->enable = 0.0f;
}

PhysicsCollectionMover::PhysicsCollectionMover(QvPropMovable* c, const Vec3& d, float dist, float r)
    : GameObject(false), collection(c), direction(d), distance(dist), rate(r) {}

PhysicsCollectionMover::~PhysicsCollectionMover() {
    moveBack();
}

int PhysicsCollectionMover::tick(float dt) {
    if (moved >= distance) {
        deactivate();
        return GameObject::tick(dt);
    }
    move(std::min(distance - moved, dt * rate));
    return GameObject::tick(dt);
}

void PhysicsCollectionMover::move(float step) {
    moved += step;
    if (collection) collection->moveBy(Vec3{direction.x * step, direction.y * step, direction.z * step, 0});
}

void PhysicsCollectionMover::moveBack() {
    if (moved != 0.0f) move(-moved);
    deactivate();
}

} // namespace game
