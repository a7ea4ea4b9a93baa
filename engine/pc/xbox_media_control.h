// The PC movie player: one movie played into a 32-bit texture through the movie layer, its
// frames paced by the movie's rate, its sound through the sound device at the player's
// volume, and drawn into a screen rectangle. The video card runs at 30 Hz while it plays.
#pragma once

#include "engine/render/media_control.h"

#include <memory>

namespace engine {
class BaseTextureMap;
class VideoCard;
} // namespace engine

namespace platform {
class Movie;
class SoundDevice;
} // namespace platform

namespace pc {

class XboxMediaControl : public engine::MediaControl {
public:
    XboxMediaControl();
    ~XboxMediaControl() override;

    // The sound output every player plays its movie's sound through (null: silent).
    static void setSoundSystem(platform::SoundDevice* device);

    int setup(const char* path, float x, float y, float w, float h) override;
    void close() override;
    // Stops what plays and opens the movie (a game path); 0 when it does not open, which
    // leaves the player without a movie.
    int open(const char* path) override;
    // 0 without a movie or while playing (which stops the playback).
    int play(int volumePercent) override;
    void stop() override;
    // A paused player holds its movie on the current frame.
    int pause(bool paused) override;
    // The next frame into the texture, once it is due; the end of the movie stops it.
    int renderPre3D() override;
    int render3D() override;

    bool playing() const { return playing_ != 0; }
    platform::Movie* movie() const { return movie_.get(); }
    engine::BaseTextureMap* texture() const { return texture_; }

    // The card whose vertical sync the player sets; the process's card unless given.
    engine::VideoCard* card = nullptr;
    float left = -1.0f, top = -1.0f, right = -1.0f, bottom = -1.0f;

private:
    engine::VideoCard* videoCard() const;
    void releaseTexture();
    void copyFrame();

    engine::BaseTextureMap* texture_ = nullptr;
    std::unique_ptr<platform::Movie> movie_;
    std::int32_t playing_ = 0;
};

} // namespace pc
