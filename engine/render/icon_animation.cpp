#include "engine/render/icon_animation.h"

namespace engine {
namespace {

void setTrackTime(float seconds, float fromX, float fromY, float toX, float toY, std::uint16_t doneBits,
                  std::uint16_t& flags, float& stepX, float& stepY) {
    if (seconds > 0.0f) {
        flags = static_cast<std::uint16_t>(flags & ~doneBits);
        const float k = 1.0f / (seconds * IconAnimation::TicksPerSecond);
        stepX = (toX - fromX) * k;
        stepY = (toY - fromY) * k;
    } else {
        flags = static_cast<std::uint16_t>(flags | doneBits);
        stepX = 0.0f;
        stepY = 0.0f;
    }
}

} // namespace

void IconAnimation::setMoveTime(float seconds) {
    setTrackTime(seconds, moveFromX, moveFromY, moveToX, moveToY, MoveXDone | MoveYDone, flags, moveStepX,
                 moveStepY);
}

void IconAnimation::setSizeTime(float seconds) {
    setTrackTime(seconds, sizeFromX, sizeFromY, sizeToX, sizeToY, SizeXDone | SizeYDone, flags, sizeStepX,
                 sizeStepY);
}

} // namespace engine
