// The activity manager: it makes the race-mode object of each activity definition of the
// selected track, keeps it (its race status a child of the manager, ticked with it), restarts,
// pauses and resumes every activity and switches the input map between the race and the menus.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"
#include "engine/core/virtual_network.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class TerrainSurface;
}

namespace game {

class QvActivity;
class QvActivitySession;
struct QvActivityInfo;
struct QvTrackInfo;

class QvPropObject;
class QvPropMovable;
struct QvPropAnimator;
struct QvPropPose;
class QvPropToy;

// A waypoint static model of an activity: its model, flags (Gate: it is a gate; Fades: it
// fades when not next), its number in the series, and its place and bounds.
struct QvWaypointModel {
    enum : std::uint32_t { Fades = 0x4, Gate = 0x10 };
    QvPropObject* model = nullptr;
    std::uint32_t flags = 0;
    std::int32_t number = 0;
    engine::Vec3 position{0, 0, 0, 1};
    engine::Vec3 forward{0, 0, 1, 0};
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
};

// What the manager and the activities need of the race scene: the ground, the track's
// default start, the objects of a name (camera flashes, crowds, seats), the stadium's flash
// settings and the crowd of the race setup.
class QvActivityScene {
public:
    virtual ~QvActivityScene() = default;
    virtual engine::TerrainSurface* terrain() const = 0;
    virtual engine::Vec3 defaultStartPosition() const = 0;
    virtual engine::Vec3 defaultStartDirection() const = 0;
    // Every scene object of the name, appended.
    virtual void findObjects(const std::string& /*name*/, std::vector<QvPropObject*>& /*out*/) {}
    // The flash level of a burst for a local racer and for the others, its time, and the
    // levels of a winner's and a finisher's burst.
    virtual float flashLevel(bool /*local*/) const { return 1.0f; }
    virtual float flashBurstTime() const { return 1.0f; }
    virtual float winnerFlashLevel() const { return 1.0f; }
    virtual float finisherFlashLevel() const { return 0.6f; }
    // The physics collection toy and the texture animator of a name, or null.
    virtual QvPropMovable* findCollection(const std::string& /*name*/) { return nullptr; }
    virtual QvPropAnimator* findAnimator(const std::string& /*name*/) { return nullptr; }
    // The scene object of the name with where it stands (a drop gate, an end gate), or null.
    virtual QvPropObject* findPlacedObject(const std::string& /*name*/, QvPropPose* /*pose*/) {
        return nullptr;
    }
    // Where the node of the name of an object's model stands (a drop gate's slot "G01");
    // false when it has none.
    virtual bool findObjectNode(QvPropObject* /*object*/, const std::string& /*node*/, QvPropPose* /*pose*/) {
        return false;
    }
    // The collision objects loaded from the collision file of the name (without its folder or
    // regard to case) follow the placed object as it turns; without any, those of the
    // object's own place do.
    virtual void attachCollision(QvPropObject* /*object*/, const std::string& /*file*/) {}
    // Every collision object loaded from the collision file of the name (without its folder
    // or regard to case) gets the type bit; how many did.
    virtual int addCollisionType(const std::string& /*file*/, std::uint32_t /*typeBit*/) { return 0; }
    // The highest surface of the scene's collision (not the vehicles' or riders') that a ray
    // straight down from the point meets within the length: its height into *y; false when
    // none.
    virtual bool highestSurface(const engine::Vec3& /*from*/, float /*length*/, float* /*y*/) {
        return false;
    }
    // The material of the name found or made in the material table, with one more use and
    // loaded: its row, -1 when there is no table. releaseMaterial gives the use back.
    virtual std::int32_t useMaterial(const std::string& /*name*/) { return -1; }
    virtual void releaseMaterial(std::int32_t /*row*/) {}
    // The toy of the name (exactly), or null.
    virtual QvPropToy* findToy(const std::string& /*name*/) { return nullptr; }
    // The waypoint static models of the activity of the name, appended; the scene's name.
    virtual void findWaypoints(const std::string& /*activity*/, std::vector<QvWaypointModel>& /*out*/) {}
    virtual std::string sceneName() const { return {}; }
    // The race setup's crowd level (0 to 2).
    virtual std::int32_t crowdLevel() const { return 2; }
    // Every crowd sound stopped, then the one of the level started when there is one.
    virtual void playCrowdSound(std::int32_t /*level*/) {}
};

// The track's activity of the name (without regard to case), else the first whose name
// holds it; null when none.
const QvActivityInfo* findActivityNamed(const QvTrackInfo& track, std::string_view name);

class QvActivityManager : public engine::GameObject, public engine::VNObject {
public:
    static constexpr std::uint32_t MessageGroup = 0x8;
    // Sent to the manager's group when an activity is destroyed (data: the activity).
    static constexpr std::int32_t DestroyMessageKind = 7;
    // The menu-input reason that lasts until a key goes down that is of neither of the kinds
    // KeepReasonKinds (the keyboard's, 0x10, and 0x20).
    static constexpr std::uint32_t ReasonUntilKey = 0x2;
    static constexpr std::int32_t KeepReasonKinds = 0x30;
    // The race status's events under the manager: tick and prepare geometry.
    static constexpr std::uint32_t ActivityEventMask = 0x1002;

    QvActivityManager();
    ~QvActivityManager() override;

    // The race-mode object of an activity type, or null (type 12, types beyond 17).
    static std::unique_ptr<QvActivity> newActivityOfType(std::int32_t type, std::int32_t raceMode);

    // The scene (not owned; may be null) and the definitions of the track (null or empty:
    // none).
    using engine::GameObject::initialize;
    void initialize(QvActivityScene* scene, QvTrackInfo* track);
    std::int32_t getCount() const;
    // Counting from the definition after `after` (the first when null), the n-th one, of
    // those with an activity only when asked; null past the end.
    QvActivityInfo* findDefinition(const QvActivityInfo* after, bool withActivityOnly, std::int32_t n) const;
    // The first definition whose name holds the text, without regard to case.
    QvActivityInfo* findDefinitionByName(std::string_view text) const;
    // The definition's activity, or null.
    QvActivity* activityOf(const QvActivityInfo* definition) const;

    // The activity of the definition, made, set up and loaded when it has none yet; null for
    // a definition whose type makes none.
    QvActivity* createActivity(QvActivityInfo* definition);
    // 1; the definition keeps no activity afterwards.
    std::int32_t destroyActivity(const QvActivityInfo* definition);
    void resetAll();
    void pauseActivities();
    void resumeActivities();
    void addMenuInputReason(std::uint32_t bits);
    // With bits above 0 only those are cleared (the menu map stays); else every reason goes
    // and the race's map comes back.
    void clearMenuInput(std::int32_t bits);

    int keyDown(const engine::InputEvent& event, const engine::ControlState* control) override;
    int keyUp(const engine::InputEvent& event, const engine::ControlState* control) override;

    // The game's network session the activities are set up with (null: offline).
    QvActivitySession* session = nullptr;
    std::uint32_t menuInputReasons = 0;
    // Which input map is active.
    bool menuInput = false;
    bool inRaceInput = true;
    // Told when the active map changes (true: the menus').
    std::function<void(bool menu)> onInputMap;

private:
    void useMenuMap(bool menu);

    struct Entry {
        QvActivityInfo* definition;
        std::unique_ptr<QvActivity> activity;
    };
    QvActivityScene* scene_ = nullptr;
    QvTrackInfo* track_ = nullptr;
    std::vector<Entry> activities_;
};

} // namespace game
