#include "engine/pc/action_map.h"

#include "engine/core/input_event.h"

namespace pc {
namespace {

bool validAction(int action) {
    return action >= 0 && action < ActionMap::ActionCount;
}

bool validSlot(int slot) {
    return slot >= 0 && slot < ActionMap::PadSlots;
}

} // namespace

void ActionMap::clear() {
    entries_.fill(-1);
}

std::int32_t ActionMap::entry(int index, int action) const {
    return validAction(action) ? entries_[static_cast<std::size_t>(index + action)] : -1;
}

std::int32_t ActionMap::getKeyBinding(int action) const {
    return entry(0, action);
}

std::int32_t ActionMap::getMouseBinding(int action) const {
    return entry(MouseBase, action);
}

std::int32_t ActionMap::getButtonBinding(int action, int slot) const {
    return validSlot(slot) ? entry(ButtonBase + slot * ActionCount, action) : -1;
}

std::int32_t ActionMap::getAxisBinding(int action, int slot) const {
    return validSlot(slot) ? entry(AxisBase + slot * ActionCount, action) : -1;
}

void ActionMap::setBinding(int action, std::int32_t code, int slot, std::int32_t kind, std::int32_t subKind) {
    if (!validAction(action)) return;
    auto set = [&](int index) { entries_[static_cast<std::size_t>(index + action)] = code; };
    switch (kind) {
    case engine::InputKindKeyboard:
        set(0);
        break;
    case engine::InputKindMouse:
        set(MouseBase);
        break;
    case engine::InputKindController: {
        const int base = subKind == AxisSubKind ? AxisBase : ButtonBase;
        if (slot < 0) {
            for (int s = 0; s < PadSlots; ++s)
                set(base + s * ActionCount);
        } else if (validSlot(slot)) {
            set(base + slot * ActionCount);
        }
        break;
    }
    default:
        break;
    }
}

} // namespace pc
