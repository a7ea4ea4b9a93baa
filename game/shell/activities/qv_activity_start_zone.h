// The start zones a free ride shows: a rider driving into one hears, on the message bus, the
// name of the activity that starts there (kind 12: type 0 entering, 1 leaving), so that the
// in-race interface can offer the switch to it.
#pragma once

#include "engine/core/virtual_network.h"
#include "engine/scene/trigger_action.h"

#include <cstdint>
#include <string>

namespace engine {
class CollisionObject;
class ToyManager;
} // namespace engine

namespace game {

class StartZoneTriggerAction : public engine::TriggerAction, public engine::VNObject {
public:
    static constexpr std::int32_t MessageKind = 12;
    static constexpr std::uint32_t MessageGroup = 0x2;
    static constexpr int MaxNameLength = 255;
    enum : std::int32_t { MessageEntered = 0, MessageLeft = 1 };
    // What the message carries.
    struct Zone {
        const char* activityName;
        engine::CollisionObject* object;
    };

    StartZoneTriggerAction();

    // The action's keys, then "ActivityName" (at most 255 characters); it acts on leaving too.
    int readParameters(engine::ParamFile* file) override;
    void execute(engine::CollisionObject* object, engine::TriggerObject* trigger,
                 std::int32_t entering) override;
    // The result of the last announcement.
    std::int32_t lastSend = 0;

    std::string activityName;
};

// The toy manager's "StartZone" type makes this action (done once at program start).
void installStartZoneTriggerAction();
// Every trigger of the manager with a start zone among its actions, reset and switched on,
// or switched off.
void enableStartZones(engine::ToyManager* toys, bool on);

} // namespace game
