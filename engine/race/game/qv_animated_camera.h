// The game's animated camera (the intro flight of an activity): its motion list's messages
// go out on the virtual network as message kind 15, the text as data.
#pragma once

#include "engine/core/virtual_network.h"
#include "engine/race/animated_camera.h"

namespace engine {

class QvAnimatedCamera : public AnimatedCamera, public VNObject {
public:
    static constexpr std::int32_t MessageText = 15;

    QvAnimatedCamera();

    void sendMessage(const char* text) override;
};

} // namespace engine
