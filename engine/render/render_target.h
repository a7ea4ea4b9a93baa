// The object that owns the frame being drawn: the camera it draws with, the target's size, a
// ring index over the buffered frames and the fog range. The platform's form does the
// drawing; the newest one is the current render target that drawables read their camera
// and fog constants from, until it goes.
#pragma once

#include <cstdint>

namespace engine {

class BaseTextureMap;
class Camera;
class VideoCard;
struct CameraViewport;
struct SearchCamera;

// A rectangle of the screen in pixels.
struct ScreenRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class RenderTarget {
public:
    RenderTarget();
    virtual ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    // Null while there is none.
    static RenderTarget* current();

    virtual int initialize(VideoCard* card) = 0;
    virtual int acquireSurfaces(VideoCard* card) = 0;
    virtual int beginScene() = 0;
    // Draws the frame's shader pass list.
    virtual int renderQueue() = 0;
    // Draws what the frame has queued so far, inside its scene, so that what is queued after
    // draws over it whatever its pass (the interface's layers, in their order). Nothing here.
    virtual int flushQueue() { return 0; }
    // The texture (null: untextured) into the rectangle (null: the whole 640 x 480 interface
    // area) in a scene of its own, modulated by the colour.
    virtual int drawScreenRect(const ScreenRect* destination, BaseTextureMap* texture,
                               const ScreenRect* source, int unused, int linearFilter, int alphaBlend,
                               std::uint32_t colour) = 0;
    virtual int lockBackBuffer() = 0;
    virtual int unlockBackBuffer() = 0;
    virtual int clear() = 0;
    // Whether the device takes textures of a texture file's format code.
    virtual int supportsTextureFormat(std::uint32_t code) = 0;
    virtual int setViewport(const CameraViewport& viewport) = 0;
    // Stores the range; the platform also hands it to the device.
    virtual void setFogRange(float start, float end);

    // The camera the target draws with (null allowed). A camera whose screen size differs
    // from the target's is given the display's aspect and size first. Returns the camera.
    Camera* setCamera(Camera* cameraIn);
    // Once per frame: the next buffered frame.
    void advanceFrame();

    // The display the cameras are sized to: its aspect value, its size and the screen
    // origin added to viewports. The platform reads its display state.
    struct Display {
        float aspect = 4.0f / 3.0f;
        std::int32_t width = 640, height = 480;
        std::int32_t originX = 0, originY = 0;
    };
    virtual Display display() const;

    Camera* camera = nullptr;
    std::uint32_t width = 0, height = 0;
    std::int32_t ringSize = 0;
    std::int32_t ringIndex = 0;
    std::int32_t frameCount = 0;
    float fogStart = 0.0f, fogEnd = 0.0f;
};

// What the zones' code reads of the current render target's camera, written into out; null
// (out untouched) when there is no target or it has no camera.
const SearchCamera* targetSearchCamera(SearchCamera& out);

} // namespace engine
