#include "engine/scene/trigger_action.h"

#include "engine/core/data/name_mask_table.h"
#include "engine/core/data/param_file.h"
#include "engine/scene/toy_manager.h"
#include "engine/scene/toy_object.h"

namespace engine {

namespace {

std::uint32_t triggerActionBit() {
    static const std::uint32_t bit = toyKindTable().getMask("TriggerAction");
    return bit;
}

} // namespace

TriggerAction::TriggerAction() : kindBit(triggerActionBit()) {}

int TriggerAction::readParameters(ParamFile* file) {
    if (!file) return 0;
    int value = -1;
    file->readBool("TriggerCounterEquals", -1, &value);
    counterEquals = value;
    file->readBool("TriggerCounterGreaterThan", -1, &value);
    counterGreaterThan = value;
    file->readFloat("TriggerActionDelayTimer", 0.0f, &delay);
    eventFlags = 0;
    file->readBool("TriggerActionUponEntry", 1, &value);
    if (value == 1) eventFlags |= ActOnEntry;
    file->readBool("TriggerActionUponExit", 0, &value);
    if (value == 1) eventFlags |= ActOnExit;
    // With this game's empty test registry the test resolves to none, and the action runs
    // as if it passed.
    if (ToyManager::current && file->countKey("ActionTest") > 0)
        actionTest = ToyManager::current->parseTestExpression("ActionTest", file);
    return actionTest ? 1 : 0;
}

} // namespace engine
