// A trigger zone of the level: an invisible sphere or oriented box in a zone whose shape
// reports the collision objects that start to overlap it; on entry, while overlapping and
// on exit it runs its actions, subject to repeat times, chance, counters and tests.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/matrix4.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class BasicScene;
class CollisionObject;
class ParamFile;
class ToyManager;
class SearchNode;
class TriggerAction;
class TriggerTest;
class VelmiranObject;

class TriggerObject : public GameObject {
public:
    enum : std::uint8_t {
        FlagOneTimeOnly = 0x01,
        FlagFired = 0x02,
        FlagWhileColliding = 0x04,
        FlagFireOnEntry = 0x08,
        FlagFireOnExit = 0x10,
    };
    enum : std::uint8_t { IgnoreAI = 0x1, IgnorePlayer = 0x2, IgnoreAnimation = 0x4 };
    enum : int { EventEntry = 1, EventExit = 2 };
    // Tick and key-down, as the manager adds its triggers.
    static constexpr std::uint32_t EventMask = 1026;
    static constexpr int HistorySlots = 5;

    explicit TriggerObject(bool active = true);
    ~TriggerObject() override;

    // The trigger's keys, shape and actions from the selected section; index is the
    // trigger's number less 1. 0, with a trace, for a section with neither a radius above
    // 0 nor a box: such a trigger has no shape and is not made.
    int load(ParamFile* file, int index);
    // Always 1. A sphere takes the position and radius, a box the half extents and the
    // orientation rebuilt from the position and the two vectors.
    int setShape(const Vec3& position, const Vec3& boxHalfExtents, const Vec3& look, const Vec3& up,
                 float radius);
    // The shape into the collision search node of the trigger's zone in the scene (none:
    // nowhere), then each action resolves its references.
    void place(BasicScene* scene);
    void placeInZone(SearchNode* node);
    void reset();
    int tick(float seconds) override;

    // From the collision system: another object started to overlap the shape.
    void onObjectEnter(CollisionObject* other);
    // From the collision system: an object standing in the trigger goes.
    void onObjectGone(CollisionObject* gone);
    // event 1 entry, 2 exit.
    void fire(CollisionObject* object, int event, std::int32_t entering);
    void recordValue();

    // Null when the file gives no name.
    const char* name() const { return name_ ? name_->c_str() : nullptr; }
    const char* parentName() const { return parentName_ ? parentName_->c_str() : nullptr; }
    const char* parentNodeName() const { return parentNodeName_ ? parentNodeName_->c_str() : nullptr; }
    CollisionObject* shape() const { return shape_; }
    int actionCount() const { return static_cast<int>(actions_.size()); }
    TriggerAction* action(int i) const { return actions_[static_cast<std::size_t>(i)].get(); }
    int contactCount() const { return static_cast<int>(contacts_.size()); }
    TriggerTest* enterTest() const { return enterTest_.get(); }
    TriggerTest* exitTest() const { return exitTest_.get(); }

    // The switch every trigger obeys; on from the start.
    static void setTriggersEnabled(bool on);

    Vec3 position{0, 0, 0, 1};
    Vec3 box{0, 0, 0, 1};
    Matrix4 orientation = IdentityMatrix4;
    float radius = 0.0f;
    std::int32_t zone = 0;
    std::int32_t startEnabled = 1;
    std::int32_t allowMultipleZones = 1;
    std::int32_t randomTriggerPercent = 100;
    float history[HistorySlots] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    // Each firing records its value; nothing attaches one yet.
    const float* valueSource = nullptr;
    std::int32_t entryCounter = 0;
    float repeatTimer = 0.0f;
    float minRepeatTime = 0.0f;
    CollisionObject* lastEntering = nullptr;
    VelmiranObject* parentNode = nullptr;
    std::uint8_t flags = FlagFireOnEntry | FlagFireOnExit;
    std::uint8_t ignoreMask = 0;

private:
    friend class ToyManager;

    int overlaps(CollisionObject* other) const;
    void removeContact(std::size_t i);
    void followParent();

    std::optional<std::string> name_;
    std::optional<std::string> parentName_;
    std::optional<std::string> parentNodeName_;
    std::unique_ptr<TriggerTest> enterTest_;
    std::unique_ptr<TriggerTest> exitTest_;
    std::vector<std::unique_ptr<TriggerAction>> actions_;
    CollisionObject* shape_ = nullptr; // a child of the trigger
    // The objects overlapping now; each is also in the shape's trigger filter list, so the
    // collision system does not report it again while it stays.
    std::vector<CollisionObject*> contacts_;
    // The manager whose list holds it (null outside any), and where.
    ToyManager* manager_ = nullptr;
    std::int32_t listPosition_ = -1;
};

} // namespace engine
