#include "engine/render/sun_flare.h"

#include "engine/render/render_target.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_geometry.h"
#include "engine/world/portal.h"
#include "engine/world/visibility_quad_tree.h"

#include <algorithm>
#include <cmath>

namespace engine {

void SunFlare::Sprite::update(std::uint8_t a) {
    alpha = a;
    for (std::uint32_t& c : colours) {
        c = (c & 0x00FFFFFFu) | static_cast<std::uint32_t>(a) << 24;
    }
}

namespace {
SunFlareDrawItemMaker gFlareItemMaker = nullptr;

ObjectRef<SurfaceGeometry> flareGeometry(SunFlare& flare, const std::string& material, bool retrieve) {
    SurfaceGeometry* g = createSurfaceGeometry();
    if (g == nullptr) {
        g = new SurfaceGeometry;
    }
    g->setMaterialByName(material.c_str(), &shaderPassTemplates().standard, nullptr);
    g->setSurfaceData(gFlareItemMaker != nullptr ? gFlareItemMaker(flare, retrieve)
                                                 : new SunFlareDrawItem(flare, retrieve),
                      true);
    return ObjectRef<SurfaceGeometry>::adopt(g);
}
} // namespace

SunFlareDrawItemMaker setSunFlareDrawItemMaker(SunFlareDrawItemMaker maker) {
    const SunFlareDrawItemMaker previous = gFlareItemMaker;
    gFlareItemMaker = maker;
    return previous;
}

SunFlare::SunFlare(bool active) : GameObject(active) {}

SunFlare::~SunFlare() = default;

SunFlare* SunFlare::setup(const char* spriteMaterial, const char* retrieveMaterialIn, const Vec3& direction,
                          float minimumScaleIn, float spriteScaleIn, int width, int height, int zoneCountIn,
                          int red, int green, int blue, int, bool spriteHidden) {
    zoneCount = zoneCountIn > 0 ? zoneCountIn : 1;
    sunDirection = direction;
    sunDirection.w = 0;
    normalize3(sunDirection, sunDirection);
    minimumScale = minimumScaleIn;
    spriteScale = spriteScaleIn;
    flags = static_cast<std::uint8_t>((flags & ~FlagSpriteHidden) | (spriteHidden ? FlagSpriteHidden : 0));
    sprite.material = spriteMaterial != nullptr ? spriteMaterial : "";
    sprite.scaleX = sprite.scaleY = spriteScale;
    const auto byte = [](int v) { return static_cast<std::uint32_t>(v) & 0xFFu; };
    for (std::uint32_t& c : sprite.colours) {
        c = 0xFF000000u | byte(red) << 16 | byte(green) << 8 | byte(blue);
    }
    sprite.update(0);
    sprite.width = width;
    sprite.height = height;
    sprite.x = sprite.y = 0;
    retrieveMaterial = retrieveMaterialIn != nullptr ? retrieveMaterialIn : "flarezretrieve";
    minimumColours.assign(static_cast<std::size_t>(zoneCount), {0, 0, 0, 0});
    maximumColours.assign(static_cast<std::size_t>(zoneCount), {0, 0, 0, 0});
    setDisplay(display_);
    if (!sprite.material.empty()) {
        spriteGeometry = flareGeometry(*this, sprite.material, false);
    }
    retrieveGeometry = flareGeometry(*this, retrieveMaterial, true);
    return this;
}

void SunFlare::setDisplay(const SunFlareDisplay& display) {
    display_ = display;
    const float w = display.screenWidth, h = display.screenHeight;
    const float W = display.settingsWidth > 0 ? display.settingsWidth : w;
    const float H = display.settingsHeight > 0 ? display.settingsHeight : h;
    float scaleX = 1, scaleY = 1;
    int sampleW = 16, sampleH = 16;
    if (display.aspectKind == 1) {
        scaleX = w * (w / W) / 640.0f;
        scaleY = h * (h / H) / 480.0f;
        sampleW = static_cast<int>(w * std::trunc(16.0f * w / W) / 640.0f);
        sampleH = static_cast<int>(h * std::trunc(16.0f * h / H) / 480.0f);
    } else if (display.aspectKind == 2) {
        switch (display.videoMode) {
        case 2:
            scaleX = w * 0.001171875f;
            scaleY = h / 480.0f;
            sampleW = static_cast<int>(w * 0.01875f);
            sampleH = static_cast<int>(h * 0.033333335f);
            break;
        case 3:
            scaleX = scaleY = 1.5f;
            sampleW = sampleH = 24;
            break;
        case 4:
            scaleX = 2.25f;
            scaleY = 1.125f;
            sampleW = 36;
            sampleH = 18;
            break;
        default:
            break;
        }
    }
    sprite.displayScaleX = scaleX;
    sprite.displayScaleY = scaleY;
    sprite.sampleWidth = sampleW;
    sprite.sampleHeight = sampleH;
}

void SunFlare::setColours(const int minimum[4], const int maximum[4], int zone) {
    if (zone < 0 || zone >= static_cast<int>(minimumColours.size())) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        minimumColours[static_cast<std::size_t>(zone)][static_cast<std::size_t>(i)] = minimum[i];
        maximumColours[static_cast<std::size_t>(zone)][static_cast<std::size_t>(i)] = maximum[i];
    }
    flags |= FlagColoursSet;
}

int SunFlare::prepareGeometry() {
    if (camera_ == nullptr && !targetCamera_) {
        targetCamera_ = std::make_unique<SearchCamera>();
    }
    const SearchCamera* view = camera_ != nullptr ? camera_ : targetSearchCamera(*targetCamera_);
    hasCamera = view != nullptr ? 1 : 0;
    sunInView = 0;
    visibility = 0.0f;
    if (view != nullptr) {
        const SearchCamera& camera = *view;
        const Vec3& p = camera.position;
        const Vec3& d = sunDirection;
        const Vec3 nearPoint{p.x - 20 * d.x, p.y - 20 * d.y, p.z - 20 * d.z, 1};
        const float reach = 20 * (camera.farPlane - 1);
        const Vec3 farPoint{p.x - reach * d.x, p.y - reach * d.y, p.z - reach * d.z, 1};
        // The view-projection of a projection whose x and y are scaled by 0.8.
        Matrix4 wide = camera.viewProjection;
        for (int r = 0; r < 4; ++r) {
            wide.m[r][0] *= 0.8f;
            wide.m[r][1] *= 0.8f;
        }
        sunInView = clipCodes(nearPoint, wide, nullptr) == 0 ? 1 : 0;
        Vec3 screen;
        projectPointToScreen(&camera, &camera.viewProjection, &farPoint, &screen, nullptr);
        const float toScreenX =
            display_.displayWidth > 0 ? display_.screenWidth / display_.displayWidth : 1.0f;
        const float toScreenY =
            display_.displayHeight > 0 ? display_.screenHeight / display_.displayHeight : 1.0f;
        sunScreenX = screen.x * toScreenX;
        // The projection counts y up from the viewport's bottom; screen rows run down.
        sunScreenY = (camera.viewportHeight - screen.y) * toScreenY;
        if (dot3(cameraAxis(camera, 2), Vec3{-d.x, -d.y, -d.z, 0}) > 0.0f) {
            const float dx = sunScreenX - display_.screenWidth / 2,
                        dy = sunScreenY - display_.screenHeight / 2;
            visibility = 1.0f - std::sqrt(dx * dx + dy * dy) * 0.0025f;
        }
    }
    return GameObject::prepareGeometry();
}

int SunFlare::render3D() {
    retrieveQueued = false;
    spriteQueued = false;
    if (sunInView != 0 || sprite.alpha != 0) {
        sprite.x = static_cast<std::int32_t>(sunScreenX - static_cast<float>(sprite.width) *
                                                              sprite.displayScaleX * sprite.scaleX / 2);
        sprite.y = static_cast<std::int32_t>(sunScreenY - static_cast<float>(sprite.height) *
                                                              sprite.displayScaleY * sprite.scaleY / 2);
    } else {
        sprite.scaleX = sprite.scaleY = spriteScale;
    }
    const float last = onScreen;
    onScreen = 0.0f;
    if (sunInView != 0) {
        sunX = static_cast<std::int32_t>(sunScreenX);
        sunY = static_cast<std::int32_t>(sunScreenY);
        sample.left = sunX - sprite.sampleWidth / 2;
        sample.top = sunY - sprite.sampleHeight / 2;
        sample.right = sample.left + sprite.sampleWidth;
        sample.bottom = sample.top + sprite.sampleHeight;
        retrieveQueued = true;
        if (retrieveGeometry) {
            retrieveGeometry->queueForRender(nullptr, this, -1, 1.0f);
        }
    } else if (sprite.alpha == 0) {
        return GameObject::render3D();
    }
    const float faded = std::min(255.0f, 0.75f * static_cast<float>(sprite.alpha) + 0.25f * last) * 0.9f;
    sprite.update(static_cast<std::uint8_t>(faded));
    if (sunInView != 0 && (flags & FlagSpriteHidden) == 0) {
        spriteQueued = true;
        if (spriteGeometry) {
            spriteGeometry->queueForRender(nullptr, this, -1, 1.0f);
        }
    }
    return GameObject::render3D();
}

SunFlare::Rectangle SunFlare::clampedSample() const {
    const int w = static_cast<int>(display_.screenWidth), h = static_cast<int>(display_.screenHeight);
    Rectangle r = sample;
    r.left = std::clamp(r.left, 0, std::max(w - 1, 0));
    r.right = std::clamp(r.right, 0, std::max(w - 1, 0));
    r.top = std::clamp(r.top, 0, std::max(h - 1, 0));
    r.bottom = std::clamp(r.bottom, 0, std::max(h - 1, 0));
    return r;
}

void SunFlare::measured(std::int32_t clampedArea, float openSkyIn) {
    const float full = static_cast<float>(sprite.sampleWidth) * static_cast<float>(sprite.sampleHeight);
    onScreen = full > 0 ? std::max(0.0f, static_cast<float>(clampedArea) / full * 255.0f) : 0.0f;
    openSky = openSkyIn > 0.0f ? std::min(openSkyIn, 1.0f) : 0.0f;
    sprite.update(static_cast<std::uint8_t>(std::min(onScreen * 0.9f, 255.0f)));
}

} // namespace engine
