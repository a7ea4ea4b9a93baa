#include "engine/pc/xbox_media_control.h"

#include "engine/core/data/host_path.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/xbox_texture_map.h"
#include "engine/pc/xbox_video_card.h"
#include "engine/render/render_target.h"
#include "engine/render/texture_map.h"
#include "platform/movie/movie.h"

#include <vector>

namespace pc {
namespace {

platform::SoundDevice*& soundSystem() {
    static platform::SoundDevice* device = nullptr;
    return device;
}

// The open flag the game has always given; the movie layer plays alike without it.
constexpr std::uint32_t kOpenFlags = 0x80000;

} // namespace

XboxMediaControl::XboxMediaControl() = default;

XboxMediaControl::~XboxMediaControl() {
    close();
}

void XboxMediaControl::setSoundSystem(platform::SoundDevice* device) {
    soundSystem() = device;
}

engine::VideoCard* XboxMediaControl::videoCard() const {
    return card ? card : pc::videoCard();
}

void XboxMediaControl::releaseTexture() {
    if (texture_) texture_->release();
    texture_ = nullptr;
}

int XboxMediaControl::setup(const char* path, float x, float y, float w, float h) {
    if (path && *path) open(path);
    left = x;
    top = y;
    right = x + w;
    bottom = y + h;
    return 1;
}

int XboxMediaControl::open(const char* path) {
    if (playing_) close();
    if (!path) return 0;
    std::unique_ptr<platform::Movie> opened =
        platform::Movie::open(engine::hostPath(path), kOpenFlags, soundSystem());
    if (!opened) return 0;
    movie_ = std::move(opened);
    releaseTexture();
    engine::TextureMap* texture = engine::createTextureMap(false);
    const std::vector<std::uint8_t> black(std::size_t(movie_->width()) * movie_->height() * 4, 0);
    if (!texture->createFromPixels(black.data(), movie_->width(), movie_->height(), movie_->width() * 4,
                                   engine::Source8888, 0)) {
        texture->release();
        return 1;
    }
    texture_ = texture;
    return 1;
}

int XboxMediaControl::play(int volumePercent) {
    if (!movie_ || playing_) {
        playing_ = 0;
        return 0;
    }
    playing_ = 1;
    if (engine::VideoCard* c = videoCard()) c->setVSync30Hz(false);
    movie_->setVolume(0, std::int32_t(std::int64_t(volumePercent) * platform::MovieVolumeFull / 100));
    return 1;
}

void XboxMediaControl::stop() {
    playing_ = 0;
    if (engine::VideoCard* c = videoCard()) c->restoreDefaultVSync();
    if (movie_) {
        movie_.reset();
        releaseTexture();
    }
}

void XboxMediaControl::close() {
    stop();
}

int XboxMediaControl::pause(bool paused) {
    return GameObject::pause(paused);
}

void XboxMediaControl::copyFrame() {
    auto* map = dynamic_cast<XboxTextureMap*>(texture_);
    auto* texture = map ? dynamic_cast<platform::Texture*>(map->deviceTexture()) : nullptr;
    platform::Device* device = renderDevice();
    if (!texture || !device) return;
    const RenderDrawLock lock(*device);
    platform::LockedRect locked;
    if (!platform::succeeded(texture->lockRect(0, &locked, nullptr, 0)) || !locked.bits) return;
    movie_->copyToBuffer(locked.bits, locked.pitch, movie_->height(), 0, 0, platform::MovieSurface32);
    texture->unlockRect(0);
}

int XboxMediaControl::renderPre3D() {
    if (playing_ && !isPaused() && movie_) {
        movie_->decodeFrame();
        while (movie_->wait()) {
        }
        copyFrame();
        movie_->nextFrame();
        if (movie_->frameNumber() + 1 == movie_->frameCount()) stop();
    }
    return GameObject::renderPre3D();
}

int XboxMediaControl::render3D() {
    if (texture_)
        if (engine::RenderTarget* target = engine::RenderTarget::current()) {
            const engine::ScreenRect rect{std::int32_t(left), std::int32_t(top), std::int32_t(right),
                                          std::int32_t(bottom)};
            target->drawScreenRect(&rect, texture_, nullptr, 0, 1, 0, 0xFFFFFFFF);
        }
    return GameObject::render3D();
}

} // namespace pc
