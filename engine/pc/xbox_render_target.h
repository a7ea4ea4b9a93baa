// The PC render target: begins each frame's scene on the device with the camera's viewport,
// draws the frame's shader pass list, draws textures into screen rectangles, and derives the
// fog constants that every renderable hands its shaders. The back buffer and depth surface
// are the device's own.
#pragma once

#include "engine/render/graphics_data_item.h"
#include "engine/render/render_target.h"
#include "platform/gfx/texture.h"

#include <cstdint>
#include <memory>

namespace pc {

class XboxRenderTarget;
class XboxFogTarget;

// Puts the back buffer, the depth surface and the current camera's viewport back after an
// epilogue drew into a texture of its own.
class RestoreFrameBufferDataItem : public engine::GraphicsDataItem {
public:
    explicit RestoreFrameBufferDataItem(XboxRenderTarget& target) : target_(target) {}
    void draw() override;

private:
    XboxRenderTarget& target_;
};

class XboxRenderTarget : public engine::RenderTarget {
public:
    // Its fog target becomes the one of fogs given none, until another render target's
    // replaces it; it is gone with the render target.
    XboxRenderTarget();
    ~XboxRenderTarget() override;

    // Sized to the display state, with the device's surfaces.
    int initialize(engine::VideoCard* card) override;
    int acquireSurfaces(engine::VideoCard* card) override;
    // Begins the device's scene, sets the camera's viewport and clears it to clearColour.
    // The frame has no fog until the scene's fog turns it on.
    int beginScene() override;
    // The global shader pass list, drawn as one unit, then the end of the scene. Without fog
    // in the frame the passes' fog switches do nothing.
    int renderQueue() override;
    // The global shader pass list drawn so far, the scene left open.
    int flushQueue() override;
    int drawScreenRect(const engine::ScreenRect* destination, engine::BaseTextureMap* texture,
                       const engine::ScreenRect* source, int unused, int linearFilter, int alphaBlend,
                       std::uint32_t colour) override;
    // The back buffer's pixels in lockedBackBuffer (rows top first, blue, green, red, alpha).
    int lockBackBuffer() override;
    int unlockBackBuffer() override;
    int clear() override;
    int supportsTextureFormat(std::uint32_t code) override;
    int setViewport(const engine::CameraViewport& viewport) override;
    // The device's fog start and end at once when they differ from what it has, recorded as
    // applied in the render state cache, and the fog vector: (start, end, 1 / (end - start),
    // depth factor), start and end swapped while the scene has a distance fade.
    void setFogRange(float start, float end) override;
    Display display() const override;

    engine::GraphicsDataItem& restoreFrameBuffer();

    float targetVector[4] = {0, 0, 0, 1};
    float depthFactor = 1.0f;
    std::uint32_t clearColour = 0xFF000000;
    float clearDepth = 1.0f;
    // Set by the fog target when the scene's fog is on in the frame being drawn.
    bool fogInFrame = false;
    platform::RefPtr<platform::Surface> backBuffer;
    platform::RefPtr<platform::Surface> depthSurface;
    platform::LockedRect lockedBackBuffer;

private:
    std::unique_ptr<RestoreFrameBufferDataItem> restore_;
    std::unique_ptr<XboxFogTarget> fog_;
};

class XboxTextureMap;

// The texture (null: the colour alone) into a rectangle of screen pixels (left, top, right,
// bottom) with the texture rectangle uv, modulated by the colour, in a scene of its own.
int drawPixelRect(const float screen[4], XboxTextureMap* texture, const float uv[4], bool linearFilter,
                  bool alphaBlend, std::uint32_t colour);

} // namespace pc
