#include "engine/race/game/qv_animated_camera.h"

namespace engine {
namespace {

// The group the animated cameras send under.
constexpr std::uint32_t AnimatedCameraGroup = 0x40;

} // namespace

QvAnimatedCamera::QvAnimatedCamera() : VNObject(AnimatedCameraGroup) {}

void QvAnimatedCamera::sendMessage(const char* text) {
    if (VirtualNetwork* bus = VirtualNetwork::instance())
        bus->send(this, MessageText, 0, const_cast<char*>(text ? text : ""), 0);
}

} // namespace engine
