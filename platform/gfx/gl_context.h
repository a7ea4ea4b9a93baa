// An OpenGL 3.3 core context on the game window with a back buffer of the display
// mode's size. Presenting draws the back buffer to the window through the gamma ramp
// (a lookup in the final full-screen pass, so it works on every driver) and swaps.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace platform {

struct GammaRamp {
    std::array<std::uint16_t, 256> red{}, green{}, blue{};
    static GammaRamp identity();
    // Every entry of identity() scaled by level (0 black .. 1 identity).
    static GammaRamp scaled(float level);
};

class GlContext {
public:
    enum ClearFlags : std::uint32_t { ClearColor = 1, ClearDepth = 2, ClearStencil = 4 };

    // Null when no OpenGL 3.3 core context can be made for the window.
    static std::unique_ptr<GlContext> create(SDL_Window* window, int width, int height);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // True when the context is current and able to draw.
    bool usable();
    // Makes the back buffer the draw target again (for code that switched targets).
    void bindBackBuffer();
    // argb: 0xAARRGGBB.
    void clear(std::uint32_t flags, std::uint32_t argb, float depth, std::uint8_t stencil);
    // Shows the back buffer; the previous front buffer becomes the new back buffer.
    bool present();
    // Shows the front buffer again, e.g. after a gamma change during a fade.
    bool presentAgain();
    // 0: no vertical sync; n: one picture per n refreshes. False when the driver refuses.
    bool setSwapInterval(int interval);
    void setGammaRamp(const GammaRamp& ramp);
    const GammaRamp& gammaRamp() const { return ramp_; }
    // A new back-buffer size for a new display mode.
    bool reset(int width, int height);

    // Rows top first, 4 bytes RGBA a pixel.
    bool readBackBuffer(std::vector<std::uint8_t>& rgba) const;
    // The front buffer as the window shows it: through the gamma ramp, at back-buffer size.
    bool readPresented(std::vector<std::uint8_t>& rgba);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& renderer() const { return renderer_; }
    // llvmpipe and softpipe draw on the processor.
    bool isSoftwareRenderer() const;
    // The framebuffer object that is the back buffer.
    std::uint32_t backBufferFramebuffer() const;

private:
    struct Surface {
        std::uint32_t framebuffer = 0, color = 0, depthStencil = 0;
    };

    GlContext(SDL_Window* window, void* context) : window_(window), context_(context) {}
    bool buildPresentPass();
    bool makeSurface(Surface& surface, int width, int height);
    void freeSurface(Surface& surface);
    void drawThroughRamp(const Surface& source, std::uint32_t targetFramebuffer, int width, int height);

    SDL_Window* window_;
    void* context_;
    std::string renderer_;
    int width_ = 0, height_ = 0;
    Surface surfaces_[2];
    int back_ = 0; // index of the back buffer in surfaces_
    Surface scratch_;
    std::uint32_t program_ = 0, vertexArray_ = 0, rampTexture_ = 0;
    int sourceUniform_ = -1, rampUniform_ = -1;
    GammaRamp ramp_ = GammaRamp::identity();
};

} // namespace platform
