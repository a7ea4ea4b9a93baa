// The engine's view: a position with an orientation, a horizontal field of view, near and
// far planes and a viewport, and the view, projection and view-times-projection matrices
// built from them. It is a search entry (so the visibility pass knows the zone to start
// from) and a node of the object tree; behaviours hand it a pose each tick.
#pragma once

#include "engine/core/math/matrix4.h"
#include "engine/world/portal.h"
#include "engine/world/searchable_object.h"

#include <cstdint>

namespace engine {

class SearchNode;

struct CameraViewport {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

class Camera : public SearchableGameObject {
public:
    static constexpr float DefaultFieldOfView = 77.0f;

    explicit Camera(bool active);
    // Leaves the render target when it is its camera.
    ~Camera() override;

    // setScreen with the values given, then the matrices; an active camera becomes the
    // render target's. Null (the camera released) when the screen cannot be set.
    virtual GameObject* init(float aspect, std::int32_t width, std::int32_t height);
    // Writes the frame just drawn as a screenshot; nothing here.
    virtual void captureFrame() {}
    // One step of the capture of the six faces of a cube around the camera: the first call
    // pauses the game, the next six turn the camera to each face, the last resumes.
    virtual void stepCubeCapture();
    // Writes the face just drawn and steps the cube capture; nothing here.
    virtual void captureCubeFace() {}
    // One step of a turn of the camera about an axis through a centre, the game paused
    // until it has come full circle.
    virtual void stepOrbitCapture();
    virtual void startOrbitCapture(const Vec3& axis, const Vec3& centre, std::int32_t steps);
    // View, projection, view-projection and the pixel scale from the pose and the planes.
    virtual void updateMatrices();
    // view x (projection with its column 0 times sx and column 1 times sy); scratch receives
    // the scaled projection.
    virtual void getScaledViewProjection(Matrix4& out, Matrix4& scratch, float sx, float sy) const;
    // Only the projection's depth terms change.
    virtual void applyClipPlanes(float nearZ, float farZ);
    // 0 when the target is the position itself or while a capture holds the camera.
    virtual int lookAt(const Vec3& target, const Vec3& upVector);
    // The full render size and the display aspect; the viewport becomes the whole of it.
    virtual int setScreen(float aspect, std::int32_t width, std::int32_t height);

    // Sized to the render target's display.
    GameObject* initialize() override;
    // Becomes the render target's camera.
    void activate() override;
    int restore() override;
    int tick(float seconds) override;

    // Registers the camera in the node as a point.
    void setSearchNode(SearchNode* node, SearchMethodBits methods);
    // x and y relative to the screen origin.
    int setViewport(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    int setViewportClamped(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    void getViewport(CameraViewport& out) const;
    // Takes a temporary viewport (x, y relative to the screen origin), giving the old one.
    void exchangeViewport(const CameraViewport& in, CameraViewport* out);
    // Hands the viewport to the render target; both dirty counters are set.
    int applyViewport();
    // The visibility pass from the camera's zone, and the drawing of what it found.
    void gatherVisible();
    void drawVisible();

    // 0 keeps the field of view; the projection is rebuilt at the next update.
    void setFieldOfView(float degrees);
    void setClipPlanes(float nearZ, float farZ);
    void setFarPlane(float farZ);
    // Any argument may be null to keep its value; forward and up are stored normalised.
    // Nothing changes while a capture holds the camera.
    void setPose(const Vec3* positionIn, const Vec3* forwardIn, const Vec3* upIn, const float* rollIn,
                 const float* fieldOfViewIn);
    // What the zones' visibility code reads of the camera.
    SearchCamera searchCamera() const;
    // Pixels per unit at depth 1: half the viewport width over tan(half the field of view).
    float focalLength() const { return pixelScale; }
    // A cube or orbit capture runs: behaviours cannot move the camera.
    bool captureRunning() const { return cubeStep != NotCapturing || orbitStep != NotCapturing; }

    static constexpr std::uint8_t NotCapturing = 255;
    // captureFlags: the game was paused when the capture began.
    static constexpr std::uint8_t CaptureWasPaused = 0x4;

    SearchNode* searchNode = nullptr;
    Matrix4 projection = IdentityMatrix4;
    Matrix4 view = IdentityMatrix4;
    Matrix4 viewProjection = IdentityMatrix4;
    Vec3 position{0, 0, 0, 1};
    Vec3 forward{0, 0, 1, 1};
    Vec3 up{0, 1, 0, 1};
    float fieldOfView = DefaultFieldOfView;
    float roll = 0.0f;
    float pixelScale = 0.0f;
    float aspect = 1.0f;
    CameraViewport viewport; // x and y absolute
    float verticalScale = 1.0f;
    float nearPlane = 1.0f;
    float farPlane = 2.0f;
    std::int32_t maxWidth = 0, maxHeight = 0;
    std::int32_t viewportDirty = 0;
    std::int32_t projectionDirty = 0;
    Vec3 lastPosition{0, 0, 0, 1};
    Vec3 lastForward{0, 0, 1, 1};
    Vec3 motion{0, 0, 0, 1};
    float distanceMoved = 0.0f;
    float angleTurned = 0.0f;
    std::uint8_t cubeStep = NotCapturing;
    std::uint8_t orbitStep = NotCapturing;
    Vec3 savedPosition{0, 0, 0, 1}, savedForward{0, 0, 1, 1}, savedUp{0, 1, 0, 1};
    Vec3 orbitAxis{0, 1, 0, 1};
    Vec3 orbitCentre{0, 0, 0, 1};
    std::int32_t orbitSteps = 16;
    // Where the cube faces are taken from; null keeps the position.
    const Vec3* capturePosition = nullptr;
    std::uint8_t captureFlags = 0;

private:
    // The capture's pose, through the lock; the matrices follow at once, since the paused
    // game does not tick the camera.
    void applyCapturePose(const Vec3* positionIn, const Vec3& forwardIn, const Vec3& upIn,
                          const float* fieldOfViewIn);
    void pauseForCapture();
    void resumeAfterCapture();

    // Frames for which a change must still reach the device: the buffered frames plus one.
    std::int32_t dirtyFrames() const;
};

} // namespace engine
