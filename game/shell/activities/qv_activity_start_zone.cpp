#include "game/shell/activities/qv_activity_start_zone.h"

#include "engine/core/data/param_file.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/trigger_object.h"

#include <memory>

namespace game {

StartZoneTriggerAction::StartZoneTriggerAction() : VNObject(MessageGroup) {}

int StartZoneTriggerAction::readParameters(engine::ParamFile* file) {
    const int made = TriggerAction::readParameters(file);
    if (file) activityName = engine::readToyText(*file, "ActivityName", MaxNameLength);
    eventFlags |= ActOnExit;
    return made;
}

void StartZoneTriggerAction::execute(engine::CollisionObject* object, engine::TriggerObject*,
                                     std::int32_t entering) {
    engine::VirtualNetwork* bus = engine::VirtualNetwork::instance();
    Zone zone{activityName.c_str(), object};
    lastSend = bus ? bus->send(this, MessageKind, entering ? MessageEntered : MessageLeft, &zone, 0) : 0;
}

void installStartZoneTriggerAction() {
    engine::installTriggerActionMaker("StartZone", []() -> std::unique_ptr<engine::TriggerAction> {
        return std::make_unique<StartZoneTriggerAction>();
    });
}

namespace {
// At program start, before any track's toys are read.
[[maybe_unused]] const bool installed = (installStartZoneTriggerAction(), true);
} // namespace

void enableStartZones(engine::ToyManager* toys, bool on) {
    if (!toys) return;
    for (int n = 0; n < toys->triggerCount(); ++n) {
        engine::TriggerObject* t = toys->trigger(n);
        if (!t) continue;
        bool zone = false;
        for (int i = 0; i < t->actionCount() && !zone; ++i)
            zone = dynamic_cast<StartZoneTriggerAction*>(t->action(i)) != nullptr;
        if (!zone) continue;
        if (on) {
            // A reset puts a trigger back as its file starts it, which for a start zone is off
            // outside a free ride: reset first, then switch on.
            t->reset();
            t->activate();
        } else {
            t->deactivate();
        }
    }
}

} // namespace game
