// The props an activity animates under its race status: the camera flashes of a crowd
// section, the drop gate's rotator, the leader indicator boards, the zone lights and the
// funnel blocks' mover. Each meets the scene through a small interface of its own.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"
#include "engine/core/virtual_network.h"

#include <cstdint>
#include <vector>

namespace game {

// A scene object a prop shows, hides, fades or turns.
class QvPropObject {
public:
    virtual ~QvPropObject() = default;
    virtual void setHidden(bool hidden) = 0;
    virtual void setFade(float fade) = 0;
    // About its own axis, by radians; its collision object follows.
    virtual void rotateLocal(const engine::Vec3& /*axis*/, float /*radians*/) {}
};

// Where a scene object (or a node of its model) stands: the drop gate and its slots, the end
// gate.
struct QvPropPose {
    engine::Vec3 position{0, 0, 0, 1};
    engine::Vec3 forward{0, 0, 1, 0};
    engine::Vec3 up{0, 1, 0, 0};
    float halfWidth = 0.0f;
};

// A toy the race puts back at its reset (the finish gate, the fireworks).
class QvPropToy {
public:
    virtual ~QvPropToy() = default;
    virtual void reset() = 0;
};

// A texture animator of the animator table.
struct QvPropAnimator {
    float value = 0.0f;
    float enable = 0.0f;
};

// Something a prop moves along a line (the parts of a physics collection).
class QvPropMovable {
public:
    virtual ~QvPropMovable() = default;
    virtual void moveBy(const engine::Vec3& offset) = 0;
};

class StadiumCameraFlashManager : public engine::GameObject {
public:
    static constexpr float FlashLifetime = 0.18f;
    explicit StadiumCameraFlashManager(bool active = true);
    ~StadiumCameraFlashManager() override;

    // A flash object of the group, hidden until its batch shows.
    void addFlash(QvPropObject* object);
    void burst(float burstTime, float targetLevel);
    // Every showing flash back to the pool, all hidden.
    void clear();
    void activate() override;
    void deactivate() override;
    int tick(float dt) override;

    std::int32_t objectCount() const { return static_cast<std::int32_t>(pool.size()) + showing; }

    std::vector<QvPropObject*> pool;
    std::int32_t spawnPending = 1;
    struct Flash {
        float timeLeft;
        QvPropObject* object;
    };
    std::vector<Flash> ring;
    std::int32_t ringStart = 0;
    std::int32_t ringCapacity = 0;
    std::int32_t showing = 0;
    float level = 0.2f;
    float baseLevel = 0.2f;
    float burstLeft = 0.0f;
    float rampRate = 0.0f;
    float burstHalf = 0.0f;
};

class ObjectRotator : public engine::GameObject {
public:
    ObjectRotator(QvPropObject* model, const engine::Vec3& axis, float angle, float rate);
    int tick(float dt) override;
    // Closed: back to rest; else fully turned. The rotator stops either way.
    void setPose(bool closed);

    QvPropObject* model;
    engine::Vec3 axis{1, 0, 0, 1};
    float angle = 0.7853982f;
    float rate = 2.0f;
    float turned = 0.0f;
};

class IndicatorEnabler : public engine::GameObject {
public:
    IndicatorEnabler(QvPropAnimator* animator, float showTime, bool holeShot);
    // Shows the board for the seconds; a hole-shot board only once until reset.
    void trigger(float seconds);
    void rearm() { fired = 0; }
    int tick(float dt) override;

    float showTime = 1.0f;
    float elapsed = 0.0f;
    float savedValue = 15.0f;
    QvPropAnimator* animator;
    std::int32_t holeShot = 0;
    std::int32_t fired = 0;
};

class TripleZoneLightController : public engine::GameObject, public engine::VNObject {
public:
    TripleZoneLightController(const engine::Vec3& centre, const engine::Vec3& look, float width, float length,
                              QvPropAnimator* animator);
    // A vehicle's position after its step.
    void vehicleMoved(std::int32_t vehicle, const engine::Vec3& position);
    // A vehicle put somewhere else.
    void vehiclePlaced(std::int32_t vehicle);
    void activityReset();

    engine::Vec3 centre;
    engine::Vec3 look;
    engine::Vec3 side;
    float halfLength;
    float halfWidth;
    std::vector<std::int32_t> inside;
    QvPropAnimator* animator;
};

class PhysicsCollectionMover : public engine::GameObject {
public:
    PhysicsCollectionMover(QvPropMovable* collection, const engine::Vec3& direction, float distance,
                           float rate);
    ~PhysicsCollectionMover() override;
    int tick(float dt) override;
    void move(float step);
    // Back to the start, stopped.
    void moveBack();

    QvPropMovable* collection;
    engine::Vec3 direction{0, -1, 0, 0};
    float moved = 0.0f;
    float distance = 5.0f;
    float rate = 1.0f;
};

} // namespace game
