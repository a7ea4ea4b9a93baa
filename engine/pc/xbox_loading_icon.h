// The loading icon on the PC: a background picture copied into a screen-sized texture, the
// package's frame textures, and a thread of its own that draws and presents one frame every
// 17 ms while the main thread loads, until it is stopped.
//
// Both threads draw through the one render state cache, constant table and device: a frame
// of the icon is one unit of drawing under RenderDrawLock, so that the GL context moves
// between the threads only between such units. The icon's records have a lock of their
// own, always taken by the frame and by the setters, and always before the drawing lock.
#pragma once

#include "engine/render/loading_icon.h"
#include "platform/os/sync.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace engine {
class BaseTextureMap;
}

namespace pc {

// Set by the loading manager before its first load: that load shows the title picture.
bool& loadingTitlePicture();

class XboxLoadingIcon : public engine::LoadingIcon {
public:
    static constexpr std::int32_t BackgroundWidth = 640;
    static constexpr std::int32_t BackgroundHeight = 480;

    XboxLoadingIcon();
    // Stops the icon first when it runs.
    ~XboxLoadingIcon() override;

    int start() override;
    // Ends the thread (waiting for a frame in progress) and releases the background.
    void stop() override;
    void setAnimationPosition(const char* name, float x, float y) override;
    void setAnimationSize(const char* name, float w, float h) override;
    void setAnimationOpacity(const char* name, float value) override;
    void setAnimationColor(const char* name, std::uint32_t rgb) override;
    // Background, every animation advanced and drawn, then the back buffer presented.
    void drawFrame() override;
    void drawSprite(const engine::LoadingIconAnimation& animation, const engine::LoadingIconFrame& frame,
                    float x, float y, float w, float h, std::uint32_t argb) override;
    // The package's reading, then "frame01.dxt" and on; a frame that does not load stays
    // empty.
    int readInfo(engine::ParamFile& file) override;

    engine::BaseTextureMap* background() const { return background_; }
    // Frames drawn, and the icon thread's ticks on which the device could not draw.
    std::uint32_t framesDrawn() const { return framesDrawn_.load(); }
    std::uint32_t framesSkipped() const { return framesSkipped_.load(); }
    // The records' lock, for a caller reading them while the icon runs.
    std::recursive_mutex& recordsLock() { return records_; }

private:
    // The picture into a 640 x 480 texture: converted to 32 bits, rows from the screen
    // viewport's x, no more than the picture has. Null when it does not load.
    engine::BaseTextureMap* loadBackground(const char* name);
    void run();

    engine::BaseTextureMap* background_ = nullptr;
    platform::Thread thread_;
    platform::Event end_;
    std::recursive_mutex records_;
    std::atomic<std::uint32_t> framesDrawn_{0};
    std::atomic<std::uint32_t> framesSkipped_{0};
};

} // namespace pc
