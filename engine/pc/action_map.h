// The action map: which key, pad button, pad axis and mouse input each of the 80 game
// actions is bound to; pad bindings per pad slot. -1 is unbound.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// The sub-kind of an axis binding.
inline constexpr std::int32_t AxisSubKind = 6;

class ActionMap {
public:
    static constexpr int ActionCount = 80;
    static constexpr int PadSlots = 4;

    ActionMap() { clear(); }
    void clear();

    // -1 for an action outside 0-79 or a slot outside 0-3.
    std::int32_t getKeyBinding(int action) const;
    std::int32_t getMouseBinding(int action) const;
    std::int32_t getButtonBinding(int action, int slot) const;
    std::int32_t getAxisBinding(int action, int slot) const;

    // kind 16 the key, 1 the mouse input, 2 the pad button (the axis with AxisSubKind) of
    // pad slot `slot`, of all four for a negative slot. Other kinds and out-of-range
    // actions or slots change nothing.
    void setBinding(int action, std::int32_t code, int slot, std::int32_t kind, std::int32_t subKind);

private:
    static constexpr int ButtonBase = ActionCount;
    static constexpr int AxisBase = ButtonBase + PadSlots * ActionCount;
    static constexpr int MouseBase = AxisBase + PadSlots * ActionCount;

    std::int32_t entry(int index, int action) const;

    std::array<std::int32_t, MouseBase + ActionCount> entries_;
};

} // namespace pc
