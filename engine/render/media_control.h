// The engine's movie player: a game object that plays one movie into a texture and draws
// it into a screen rectangle; the platform's form plays it.
#pragma once

#include "engine/core/game_object.h"

namespace engine {

class MediaControl : public GameObject {
public:
    explicit MediaControl(bool active = true) : GameObject(active) {}

    // Opens the movie (none: only the rectangle) and places it at (x, y), w by h.
    virtual int setup(const char* path, float x, float y, float w, float h) = 0;
    // Stops and closes the movie.
    virtual void close() {}
    virtual int open(const char* path) = 0;
    // 1 when playback starts at the volume in percent.
    virtual int play(int volumePercent) = 0;
    virtual void stop() = 0;
    int pause(bool paused) override = 0;
};

} // namespace engine
