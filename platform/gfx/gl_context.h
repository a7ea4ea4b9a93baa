// The game window's drawing context as the video card uses it: a back buffer of the
// display mode's size, clears, presenting through the gamma ramp, swap interval, reset and
// read-backs. It is a narrow face of the graphics device, which it owns; the renderers
// draw through device().
#pragma once

#include "platform/gfx/device.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace platform {

class GlContext {
public:
    enum ClearFlags : std::uint32_t { ClearColor = 1, ClearDepth = 2, ClearStencil = 4 };

    // Null when no OpenGL 3.3 core context can be made for the window.
    static std::unique_ptr<GlContext> create(SDL_Window* window, int width, int height);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    Device& device() { return *device_; }

    // True when the device is able to draw.
    bool usable();
    // Makes the back buffer the draw target again (for code that switched targets).
    void bindBackBuffer();
    // argb: 0xAARRGGBB.
    void clear(std::uint32_t flags, std::uint32_t argb, float depth, std::uint8_t stencil);
    // Shows the back buffer.
    // keepBackBuffer false: the back buffer is cleared and drawn whole before the next present.
    bool present(bool keepBackBuffer = true);
    // Shows the last presented picture again, e.g. after a gamma change during a fade.
    bool presentAgain();
    // 0: no vertical sync; n: one picture per n refreshes. False when the driver refuses.
    bool setSwapInterval(int interval);
    void setGammaRamp(const GammaRamp& ramp);
    const GammaRamp& gammaRamp() const { return ramp_; }
    // A new back-buffer size for a new display mode.
    bool reset(int width, int height);

    // Rows top first, 4 bytes RGBA a pixel.
    bool readBackBuffer(std::vector<std::uint8_t>& rgba);
    // The last presented picture as the window shows it: through the gamma ramp.
    bool readPresented(std::vector<std::uint8_t>& rgba);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& renderer() const { return device_->rendererName(); }
    // llvmpipe and softpipe draw on the processor.
    bool isSoftwareRenderer() const { return device_->isSoftwareRenderer(); }

private:
    GlContext(std::unique_ptr<Device> device, int width, int height)
        : device_(std::move(device)), width_(width), height_(height) {}

    std::unique_ptr<Device> device_;
    int width_ = 0, height_ = 0;
    GammaRamp ramp_ = GammaRamp::identity();
};

} // namespace platform
