// Screen transitions and post effects: each effect is a child of the video effects manager
// that runs a progress from 0 to 1 over its duration and, in the Render3D pass, queues one
// image icon or one surface geometry with a material of a fixed name, so that the material
// decides the look and the effect only when, where and how opaque it is drawn.
#pragma once

#include "engine/core/containers/grow_array.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_data_item.h"
#include "engine/render/icon.h"
#include "engine/render/surface_geometry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// The game's viewports and the one being drawn; the game sets them around each viewport's
// drawing pass.
struct ViewportPasses {
    std::int32_t count = 1;
    std::int32_t current = 0;
};
ViewportPasses& viewportPasses();

// An image icon of the named material under the icon folder; the material is added to the
// table and loaded first when the table does not hold it yet.
std::unique_ptr<DynamicImageIcon> createScreenIcon(const char* materialName, const IconPlacement& placement);

class ScreenTransition : public GameObject {
public:
    explicit ScreenTransition(bool active = false) : GameObject(active) {}
    ~ScreenTransition() override;

    virtual void setup(std::int32_t viewportIn) { viewport = viewportIn; }
    // While progress is below 1 and the duration is not 0, the elapsed time grows and
    // progress follows it up to 1; then the children.
    int tick(float seconds) override;

    // Starts a run: elapsed 0, the duration, progress 0 (1 when the duration is 0).
    void restart(float seconds);

    std::unique_ptr<DynamicImageIcon> icon;
    std::int32_t drawCount = 0; // icon draws so far
    float elapsed = 0.0f;
    float duration = 1.0f;
    float progress = 0.0f;
    std::int32_t viewport = -1;

protected:
    enum class Gate { Draw, PassOn, Skip };
    // Whether this viewport pass is the effect's to draw: a viewport effect outside its own
    // pass passes on to its children; a full-screen one before the last pass is skipped.
    Gate gate() const;
    // What render3D returns when the gate does not draw.
    int gated(Gate g) { return g == Gate::PassOn ? GameObject::render3D() : 1; }
    // Full-screen effects drawn in a split screen first widen the camera's viewport to the
    // whole render area, and put it back after queueing.
    class WholeScreen {
    public:
        explicit WholeScreen(const ScreenTransition& effect);
        ~WholeScreen();

    private:
        bool switched_ = false;
        std::int32_t saved_[4] = {};
        float savedZ_[2] = {};
    };
    // The icon over the camera's viewport with matching texture coordinates ("the usual
    // rectangle"); the full screen's coordinates for the full-screen effects.
    void usualRectangle();
    void fullScreenCoordinates();
    void fullScreenPlacement();
    // The icon made over the whole interface, in a colour.
    void makeIcon(const char* materialName, std::uint32_t colour);
    // The icon over a rectangle in pixels of the screen.
    void placeIcon(float x, float y, float width, float height);
    void setIconCoordinates(float uLeft, float vTop, float uRight, float vBottom);
    void setIconAlpha(std::int32_t alpha);
    void drawIcon();
};

class ViewportFadeListener {
public:
    virtual ~ViewportFadeListener() = default;
    virtual void onFadedOut(std::int32_t viewport) { (void)viewport; }
    virtual void onFadedIn(std::int32_t viewport) { (void)viewport; }
};

class ViewportFade : public ScreenTransition {
public:
    enum : std::uint32_t {
        FadingOut = 0x1,
        FadingIn = 0x2,
        FadeBackIn = 0x4,
        Covered = 0x8,
    };
    ViewportFade();
    void setup(std::int32_t viewportIn) override;
    int render3D() override;
    // 0 while a chained fade is running.
    int fadeOutAndIn(std::int32_t outMs, std::int32_t inMs);
    void fadeIn(std::int32_t ms);
    void addListener(ViewportFadeListener* listener) { listeners.append(listener); }
    void reset();

    std::uint32_t flags = 0;
    std::int32_t fadeInMs = 0;
    GrowArray<ViewportFadeListener*> listeners;
    std::int32_t lastAlpha = 0;
};

class CrossFade : public ScreenTransition {
public:
    void setup(std::int32_t viewportIn) override;
    int render3D() override;
};

class MotionBlur : public ScreenTransition {
public:
    void setup(std::int32_t viewportIn) override;
    int render3D() override;
    float amount = 0.0f;
    std::int32_t restartFlag = 1;
};

class DepthOfFieldEffect : public ScreenTransition {
public:
    void setup(std::int32_t viewportIn) override;
    int render3D() override;
};

class HdrBloomEffect : public ScreenTransition {
public:
    static constexpr const char* MaterialName = "FullSceneHdrBloom";
    ~HdrBloomEffect() override;
    void setup(std::int32_t viewportIn) override;
    int render3D() override;
    SurfaceGeometry* geometry = nullptr;
};

class FullSceneFilter : public ScreenTransition {
public:
    // The filter index the game draws (-1: none).
    static std::int32_t selectedFilter;
    ~FullSceneFilter() override;
    void setup(std::int32_t viewportIn) override { ScreenTransition::setup(viewportIn); }
    // The full-screen filter of an index is bound to the name under the icon folder and active.
    void setup(std::int32_t viewportIn, const char* name, std::int32_t index);
    int render3D() override;
    SurfaceGeometry* geometry = nullptr;
    std::string materialName;
    std::int32_t alwaysDraw = 0;
    std::int32_t filterIndex = 0;
};

// The render-state pairs a colour overlay's material draws with; kept, not sent.
class ColorOverlayRSTweak : public GraphicsDataItem {
public:
    void draw() override {}
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
};

class ColorOverlay : public ScreenTransition {
public:
    ColorOverlay();
    void setup(std::int32_t viewportIn) override;
    int render3D() override;
    std::array<std::unique_ptr<ColorOverlayRSTweak>, 4> tweaks;
    std::int32_t mode = 1;
};

class GaussianBlur : public ScreenTransition {
public:
    void setup(std::int32_t viewportIn) override;
    int render3D() override;
};

// What a viewport change pass draws: the viewport, in the device's pixels, set on the
// render target when the item is drawn.
class ViewportChangeSurfaceData : public GraphicsDataItem {
public:
    void draw() override;
    CameraViewport viewport;
};

// A pass of the frame that changes the viewport where its material's place in the pass list
// puts it: the manager widens the viewport to the whole screen before the frame's effects
// ("FSbegin") and puts the camera's back after them ("FSend").
class ViewportChangePass {
public:
    // A geometry bound to the name under the texture folder.
    static std::unique_ptr<ViewportChangePass> create(const char* materialName);
    ~ViewportChangePass();
    ViewportChangePass(const ViewportChangePass&) = delete;
    ViewportChangePass& operator=(const ViewportChangePass&) = delete;

    // With saved, the drawing camera's viewport goes there first, as the device takes it.
    void setViewport(const CameraViewport& viewportIn, CameraViewport* saved);
    // 0 when the material is not there to draw with.
    int queue();
    // The whole back buffer, depth 0 to 1.
    static CameraViewport wholeScreen();

    SurfaceGeometry* geometry = nullptr; // one reference
    ViewportChangeSurfaceData data;

private:
    ViewportChangePass() = default;
};

// A geometry bound to the material of the name under the folder, or null when the table
// does not hold it.
SurfaceGeometry* boundGeometry(const std::string& folder, const std::string& name);

} // namespace engine
