#include "engine/pc/xbox_loading_icon.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/tga_image.h"
#include "engine/pc/display_mode.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/render/render_target.h"
#include "engine/render/texture_map.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <vector>

namespace pc {

bool& loadingTitlePicture() {
    static bool flag = false;
    return flag;
}

XboxLoadingIcon::XboxLoadingIcon() = default;

XboxLoadingIcon::~XboxLoadingIcon() {
    if (running || thread_.running()) stop();
}

engine::BaseTextureMap* XboxLoadingIcon::loadBackground(const char* name) {
    engine::DataAccess* fs = engine::DataAccess::current();
    const int item = fs ? fs->open(name) : -1;
    if (item < 0) {
        platform::trace(platform::TraceLevel::Warning, "LoadingIcon", "%s: no background picture", name);
        return nullptr;
    }
    engine::TgaImage picture;
    const int read = engine::tgaLoad(item, picture);
    fs->close(item);
    if (!read) {
        platform::trace(platform::TraceLevel::Warning, "LoadingIcon", "%s: not a picture the icon reads",
                        name);
        return nullptr;
    }
    const std::uint32_t depth = picture.header.depth;
    const std::size_t bytes = depth / 8;
    const std::size_t width = picture.header.width, height = picture.header.height;
    const std::uint32_t layout = depth == 16   ? engine::Source555
                                 : depth == 24 ? engine::Source888
                                               : engine::Source8888;
    // Only what both the picture and the texture hold is copied, from the viewport's x on.
    const std::size_t rowBytes = std::size_t(BackgroundWidth) * bytes;
    std::vector<std::uint8_t> rows(rowBytes * std::size_t(BackgroundHeight), 0);
    const std::size_t fromX = std::size_t(std::clamp(displayState().screenViewport.x, 0, BackgroundWidth));
    const std::size_t toX = std::min(width, std::size_t(BackgroundWidth));
    const std::size_t rowCount = std::min(height, std::size_t(BackgroundHeight));
    if (fromX < toX && picture.pixels.size() >= width * height * bytes)
        for (std::size_t y = 0; y < rowCount; ++y)
            std::memcpy(rows.data() + y * rowBytes + fromX * bytes,
                        picture.pixels.data() + (y * width + fromX) * bytes, (toX - fromX) * bytes);
    engine::TextureMap* texture = engine::createTextureMap(false);
    texture->name = name;
    if (!texture->createFromPixels(rows.data(), BackgroundWidth, BackgroundHeight, std::uint32_t(rowBytes),
                                   layout, 0)) {
        texture->release();
        return nullptr;
    }
    return texture;
}

int XboxLoadingIcon::readInfo(engine::ParamFile& file) {
    if (!LoadingIcon::readInfo(file)) return 0;
    for (int i = 0; i < frameCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%02d.dxt", i + 1);
        engine::LoadingIconFrame& frame = frames[std::size_t(i)];
        frame.texture = engine::loadTextureFile(name, 0, 0);
        if (!frame.texture) continue;
        frame.width = frame.texture->width;
        frame.height = frame.texture->height;
        if (auto* map = dynamic_cast<engine::TextureMap*>(frame.texture)) frame.format = map->imageFormat;
    }
    return 1;
}

int XboxLoadingIcon::start() {
    if (refreshDisplay) {
        const bool title = loadingTitlePicture();
        loadingTitlePicture() = false;
        if (background_) background_->release();
        background_ = loadBackground(title ? "UI\\tex\\titlescreen.tga" : "UI\\tex\\ld_logo.tga");
        if (background_) {
            background_->width = displayState().screenViewport.width;
            background_->height = displayState().screenViewport.height;
        }
    }
    end_.reset();
    thread_.start("LoadingIcon", [this] { run(); });
    const std::lock_guard<std::recursive_mutex> lock(records_);
    return LoadingIcon::start();
}

void XboxLoadingIcon::run() {
    // The C locale for this thread alone: the process's setting belongs to the main thread.
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const locale_t previous = c ? uselocale(c) : locale_t(0);
    for (;;) {
        if (end_.wait(TickMilliseconds)) break;
        platform::Device* device = renderDevice();
        if (device && device->testCooperativeLevel() == platform::Result::Ok)
            drawFrame();
        else
            framesSkipped_.fetch_add(1);
    }
    if (c) {
        uselocale(previous);
        freelocale(c);
    }
}

void XboxLoadingIcon::stop() {
    end_.signal();
    // The thread may be waiting for the GL context, which this thread keeps current between
    // its draws: let it go, or the join waits for ever.
    if (thread_.running())
        if (platform::Device* device = renderDevice()) device->releaseContext();
    thread_.join();
    end_.reset();
    if (background_) background_->release();
    background_ = nullptr;
    const std::lock_guard<std::recursive_mutex> lock(records_);
    LoadingIcon::stop();
}

void XboxLoadingIcon::setAnimationPosition(const char* name, float x, float y) {
    const std::lock_guard<std::recursive_mutex> lock(records_);
    LoadingIcon::setAnimationPosition(name, x, y);
}

void XboxLoadingIcon::setAnimationSize(const char* name, float w, float h) {
    const std::lock_guard<std::recursive_mutex> lock(records_);
    LoadingIcon::setAnimationSize(name, w, h);
}

void XboxLoadingIcon::setAnimationOpacity(const char* name, float value) {
    const std::lock_guard<std::recursive_mutex> lock(records_);
    LoadingIcon::setAnimationOpacity(name, value);
}

void XboxLoadingIcon::setAnimationColor(const char* name, std::uint32_t rgb) {
    const std::lock_guard<std::recursive_mutex> lock(records_);
    LoadingIcon::setAnimationColor(name, rgb);
}

void XboxLoadingIcon::drawFrame() {
    platform::Device* device = renderDevice();
    engine::RenderTarget* target = engine::RenderTarget::current();
    if (!device || !target) return;
    const std::lock_guard<std::recursive_mutex> records(records_);
    const RenderDrawLock drawing(*device);
    LoadingIcon::drawFrame();
    if (background_) target->drawScreenRect(nullptr, background_, nullptr, 0, 1, 1, 0xFFFFFFFF);
    const std::uint32_t time = now();
    for (engine::LoadingIconAnimation& a : animations) {
        advanceAnimation(a, time);
        drawAnimation(a);
    }
    device->present();
    framesDrawn_.fetch_add(1);
}

void XboxLoadingIcon::drawSprite(const engine::LoadingIconAnimation& animation,
                                 const engine::LoadingIconFrame& frame, float x, float y, float w, float h,
                                 std::uint32_t argb) {
    engine::RenderTarget* target = engine::RenderTarget::current();
    if (!frame.texture || !target) return;
    // The target maps 640 x 480 units onto the screen by the interface's scale and offset.
    const engine::ScreenRect rect{std::int32_t(x), std::int32_t(y), std::int32_t(x + w), std::int32_t(y + h)};
    target->drawScreenRect(&rect, frame.texture, nullptr, 0, 1, animation.alphaBlending, argb);
}

} // namespace pc
