// The sun flare: a glare sprite where the sun stands on the screen, dimmed by how much of
// a small rectangle around the sun shows open sky. Each frame the flare places the sun on
// the screen and asks for the rectangle to be measured after the scene is drawn; the
// drawing measures it and hands the result back, which sets the next frame's brightness.
#pragma once

#include "engine/core/game_object.h"
#include "engine/core/math/vec3.h"
#include "engine/render/graphics_data_item.h"
#include "engine/render/object_ref.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct SearchCamera;
class SunFlare;
class SurfaceGeometry;

// What the render queue runs for a flare: the measurement of the sample rectangle (after
// the scene, at the retrieve material's place) or the sprite. The drawing side installs the
// form that draws; without one nothing is measured or drawn.
class SunFlareDrawItem : public GraphicsDataItem {
public:
    SunFlareDrawItem(SunFlare& flareIn, bool retrieveIn) : flare(flareIn), retrieve(retrieveIn) {}
    void draw() override {}
    SunFlare& flare;
    bool retrieve;
};
// The retrieve material's entry point of the queue is the draw item with retrieve set.
using RetrieveTweak = SunFlareDrawItem;
using SunFlareDrawItemMaker = SunFlareDrawItem* (*)(SunFlare& flare, bool retrieve);
// Returns the previous maker.
SunFlareDrawItemMaker setSunFlareDrawItemMaker(SunFlareDrawItemMaker maker);

// What the flare needs of the display: the screen's size and the one the settings ask
// for, the size the cameras project to, the aspect kind and the video mode.
struct SunFlareDisplay {
    float screenWidth = 640, screenHeight = 480;
    float settingsWidth = 640, settingsHeight = 480;
    float displayWidth = 640, displayHeight = 480;
    int aspectKind = 1;
    int videoMode = 7;
};

class SunFlare : public GameObject {
public:
    enum : std::uint8_t { FlagColoursSet = 0x1, FlagSpriteHidden = 0x2 };
    struct Rectangle {
        std::int32_t left = -1, top = -1, right = -1, bottom = -1;
        std::int32_t area() const {
            return right > left && bottom > top ? (right - left) * (bottom - top) : 0;
        }
    };
    // The glare's quad as the drawing sets it.
    struct Sprite {
        std::int32_t x = 0, y = 0;
        std::int32_t width = 128, height = 128;
        std::int32_t sampleWidth = 16, sampleHeight = 16;
        float scaleX = 1, scaleY = 1;
        float displayScaleX = 1, displayScaleY = 1;
        std::uint32_t colours[4] = {0x80808080u, 0x80808080u, 0x80808080u, 0x80808080u};
        std::uint8_t alpha = 255;
        std::string material;
        // Sets the alpha and the top byte of the four colours.
        void update(std::uint8_t a);
    };

    // Starts inactive, with one zone.
    explicit SunFlare(bool active = false);
    ~SunFlare() override;

    // direction points from the sun into the scene. The sprite and the retrieve geometries
    // take their materials (the retrieve's "flarezretrieve" when none is named). Returns
    // this flare.
    SunFlare* setup(const char* spriteMaterial, const char* retrieveMaterial, const Vec3& direction,
                    float minimumScale, float spriteScale, int width, int height, int zoneCountIn, int red,
                    int green, int blue, int alpha, bool spriteHidden);
    // The sample size and display scale by the display.
    void setDisplay(const SunFlareDisplay& display);
    // The saturation colours of one zone (0-based); others are ignored.
    void setColours(const int minimum[4], const int maximum[4], int zone);
    // The view the next frame measures from; without one the render target's camera.
    void setRenderCamera(const SearchCamera* camera) { camera_ = camera; }
    const SunFlareDisplay& display() const { return display_; }

    // Places the sun on the screen.
    int prepareGeometry() override;
    // Places the sprite, queues the measurement and the sprite and fades the sprite toward
    // the last measurement.
    int render3D() override;

    // The sample rectangle clamped to the screen (left and right to 0 .. width - 1, top and
    // bottom to 0 .. height - 1).
    Rectangle clampedSample() const;
    // The measurement: the clamped rectangle's area and the share of it showing open sky
    // (0 to 1). Sets the on-screen value and the sprite alpha.
    void measured(std::int32_t clampedArea, float openSky);

    std::int32_t zoneCount = 1;
    float minimumScale = 4.0f;
    float spriteScale = 4.0f;
    float visibility = 0.0f;
    std::int32_t hasCamera = 0;
    std::vector<std::array<std::int32_t, 4>> minimumColours, maximumColours;
    Vec3 sunDirection{0, -1, 0, 0};
    Sprite sprite;
    std::string retrieveMaterial;
    float onScreen = 0.0f;
    // The share of the sample rectangle that showed open sky in the last measurement.
    float openSky = 0.0f;
    Rectangle sample;
    float sunScreenX = 0.0f, sunScreenY = 0.0f;
    std::int32_t sunInView = 0;
    std::uint8_t flags = 0;
    std::int32_t sunX = 0, sunY = 0;
    // What render3D asked of the drawing this frame.
    bool retrieveQueued = false;
    bool spriteQueued = false;
    ObjectRef<SurfaceGeometry> retrieveGeometry;
    ObjectRef<SurfaceGeometry> spriteGeometry;

private:
    const SearchCamera* camera_ = nullptr;
    std::unique_ptr<SearchCamera> targetCamera_;
    SunFlareDisplay display_;
};

// The sprite's quad, its sample size, scales, colours and alpha.
using SpriteTweak = SunFlare::Sprite;

} // namespace engine
