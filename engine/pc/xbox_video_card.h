// The PC video card: the OpenGL device on the game window, presenting frames, the
// vertical-sync modes and the gamma-ramp fades to and from black.
#pragma once

#include "engine/pc/render_state_cache.h"
#include "engine/render/video_card.h"
#include "platform/gfx/gl_context.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class Window;
}

namespace pc {

class XboxVideoCard : public engine::VideoCard {
public:
    XboxVideoCard() = default;
    ~XboxVideoCard() override;

    // Creates the device for the window at the display state's back-buffer size, with the
    // render state cache, and makes it the device textures and materials draw with.
    // Returns false (and holds no device) when it cannot be created.
    bool init(platform::Window* window);

    void releaseDevice() override;
    int resetForMode() override;
    // Shows the frame, runs a requested fade-in and clears the next frame to black.
    int present() override;
    void startFadeOut(std::uint32_t milliseconds) override { fadeOut(milliseconds); }
    void requestFadeIn(std::uint32_t milliseconds) override;
    void fadeOut(std::uint32_t milliseconds) override;
    void fadeIn(std::uint32_t milliseconds) override;

    // False while the device cannot draw.
    bool restoreLostDevice();
    std::uint32_t presentedFrames() const { return presentedFrames_; }
    bool gammaDark() const override { return gammaDark_; }
    platform::GlContext* context() const { return context_.get(); }
    RenderStateCache* stateCache() const { return stateCache_.get(); }

    // The millisecond clock the fades run on (tests give their own).
    std::function<std::uint32_t()> fadeClock;

private:
    // Runs the ramp from one level to another over the duration, showing the last frame.
    void fade(float from, float to, std::uint32_t milliseconds);
    void applySwapInterval();

    platform::Window* window_ = nullptr;
    std::unique_ptr<platform::GlContext> context_;
    std::unique_ptr<RenderStateTarget> stateTarget_;
    std::unique_ptr<RenderStateCache> stateCache_;
    std::uint32_t presentedFrames_ = 0;
    bool gammaDark_ = false;
    std::uint32_t pendingFadeIn_ = 0;
    bool fadeInPending_ = false;
    std::int32_t appliedVSync_ = -1;
};

// The process's video card: set while one exists.
XboxVideoCard* videoCard();

} // namespace pc
