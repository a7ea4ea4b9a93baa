// The timing meter: converts processor cycle counts to milliseconds, calibrated against
// the high-resolution counter when it is made, with slots for measurements.
#pragma once

#include "engine/core/game_object.h"

#include <array>
#include <cstdint>

namespace engine {

class HiResMeter : public GameObject {
public:
    HiResMeter();

    GameObject* initialize() override { return this; }

    bool available() const { return available_; }
    float millisecondsPerCycle() const { return millisecondsPerCycle_; }
    std::int32_t index() const { return index_; }
    static std::uint64_t cycles();

    static constexpr int SlotCount = 150;

private:
    bool available_ = false;
    float millisecondsPerCycle_ = 0;
    std::int32_t index_ = -1;
    std::array<std::uint64_t, SlotCount> slots_{};
};

} // namespace engine
