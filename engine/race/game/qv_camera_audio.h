// What the game's camera controller asks of the game's audio: quiet while a preset bundle
// loads, and a fresh listener after a camera cut. The game audio manager implements it.
#pragma once

#include <cstdint>

namespace engine {

class QvCameraAudio {
public:
    virtual ~QvCameraAudio() = default;
    virtual void pauseGameSounds(std::int32_t paused, std::int32_t withMusic) = 0;
    // The listener of that viewport jumps to its camera instead of gliding there.
    virtual void resetListener(std::int32_t viewport) = 0;
};

} // namespace engine
