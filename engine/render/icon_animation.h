// One animation section of the loading icon: movement and sizing tracks between two
// ends per axis, advanced once per 17 ms tick by the icon's update.
#pragma once

#include <cstdint>

namespace engine {

struct IconAnimation {
    // Finished-track bits of flags: the icon leaves a track alone while its bit is set.
    static constexpr std::uint16_t MoveXDone = 0x02;
    static constexpr std::uint16_t MoveYDone = 0x04;
    static constexpr std::uint16_t SizeXDone = 0x08;
    static constexpr std::uint16_t SizeYDone = 0x10;
    // Ticks per second of the icon's 17 ms step, as the icon has always divided by it.
    static constexpr float TicksPerSecond = 58.82353f;

    // Per-tick steps covering each track in the given time; a time that is not
    // positive (or not a number) stops the track instead.
    void setMoveTime(float seconds);
    void setSizeTime(float seconds);

    float moveFromX = 0.0f, moveFromY = 0.0f;
    float moveToX = 0.0f, moveToY = 0.0f;
    float sizeFromX = 0.0f, sizeFromY = 0.0f;
    float sizeToX = 0.0f, sizeToY = 0.0f;
    std::uint16_t flags = 0;
    float moveStepX = 0.0f, moveStepY = 0.0f;
    float sizeStepX = 0.0f, sizeStepY = 0.0f;
};

} // namespace engine
