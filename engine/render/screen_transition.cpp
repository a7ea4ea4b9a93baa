#include "engine/render/screen_transition.h"

#include "engine/render/camera.h"
#include "engine/render/material_string_table.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/render_target.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/surface_material.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

RenderTarget::Display display() {
    const RenderTarget* target = RenderTarget::current();
    return target ? target->display() : RenderTarget::Display{};
}

const Camera* drawingCamera() {
    const RenderTarget* target = RenderTarget::current();
    return target ? target->camera : nullptr;
}

// The screen's size: the target's, or the display's when the target has none.
void screenSize(float& w, float& h) {
    const RenderTarget* target = RenderTarget::current();
    const RenderTarget::Display d = display();
    w = float(target && target->width ? target->width : std::uint32_t(d.width + d.originX));
    h = float(target && target->height ? target->height : std::uint32_t(d.height + d.originY));
    if (w <= 0) w = 1;
    if (h <= 0) h = 1;
}

std::int32_t truncated(float v) {
    return std::int32_t(std::clamp(v, -1.0f, 256.0f));
}

} // namespace

ViewportPasses& viewportPasses() {
    static ViewportPasses passes;
    return passes;
}

SurfaceGeometry* boundGeometry(const std::string& folder, const std::string& name) {
    RenderStringTables* tables = RenderStringTables::current();
    std::string path = folder;
    if (!path.empty() && path.back() != '\\') path += '\\';
    path += name;
    if (!tables || tables->materials.findMaterial(path.c_str(), 0) < 0) return nullptr;
    SurfaceGeometry* g = createSurfaceGeometry();
    g->setMaterialByName(name.c_str(), &shaderPassTemplates().standard, folder.c_str());
    return g;
}

// --- Viewport change passes --------------------------------------------------------------

void ViewportChangeSurfaceData::draw() {
    if (RenderTarget* target = RenderTarget::current()) target->setViewport(viewport);
}

std::unique_ptr<ViewportChangePass> ViewportChangePass::create(const char* materialName) {
    std::unique_ptr<ViewportChangePass> pass(new ViewportChangePass);
    pass->geometry = createSurfaceGeometry();
    pass->geometry->setMaterialByName(materialName ? materialName : "", &shaderPassTemplates().standard,
                                      textureFolderPrefix().c_str());
    return pass;
}

ViewportChangePass::~ViewportChangePass() {
    if (geometry) geometry->release();
}

void ViewportChangePass::setViewport(const CameraViewport& viewportIn, CameraViewport* saved) {
    // The camera's own viewport carries the render area's offset that the device needs back.
    if (saved) {
        const Camera* camera = drawingCamera();
        *saved = camera ? camera->viewport : wholeScreen();
    }
    data.viewport = viewportIn;
}

int ViewportChangePass::queue() {
    return geometry ? geometry->queueForRender(&data, nullptr, -1, 1.0f) : 0;
}

CameraViewport ViewportChangePass::wholeScreen() {
    float w, h;
    screenSize(w, h);
    return CameraViewport{0, 0, std::int32_t(w), std::int32_t(h), 0.0f, 1.0f};
}

// --- The icon ----------------------------------------------------------------------------

std::unique_ptr<DynamicImageIcon> createScreenIcon(const char* materialName, const IconPlacement& placement) {
    RenderStringTables* tables = RenderStringTables::current();
    const std::string path = iconTextureFolder() + (materialName ? materialName : "");
    auto icon = std::make_unique<DynamicImageIcon>();
    if (tables && tables->materials.find(path.c_str()) < 0) {
        // The icon's use keeps the material loaded once the loading use goes.
        const int row = tables->materials.add(path.c_str(), nullptr);
        tables->materials.setUser(row, &shaderPassTemplates().icon);
        tables->materials.loadMaterial(row);
        icon->create(materialName, placement);
        tables->materials.releaseObject(row);
    } else {
        icon->create(materialName, placement);
    }
    return icon;
}

// --- The base ----------------------------------------------------------------------------

ScreenTransition::~ScreenTransition() = default;

int ScreenTransition::tick(float seconds) {
    if (progress < 1.0f && duration != 0.0f) {
        elapsed += seconds;
        progress = std::min(elapsed / duration, 1.0f);
    }
    return GameObject::tick(seconds);
}

void ScreenTransition::restart(float seconds) {
    elapsed = 0.0f;
    duration = seconds;
    progress = seconds == 0.0f ? 1.0f : 0.0f;
}

ScreenTransition::Gate ScreenTransition::gate() const {
    const ViewportPasses& v = viewportPasses();
    if (viewport != -1) return v.current == viewport ? Gate::Draw : Gate::PassOn;
    return v.current >= v.count - 1 ? Gate::Draw : Gate::Skip;
}

ScreenTransition::WholeScreen::WholeScreen(const ScreenTransition& effect) {
    RenderTarget* target = RenderTarget::current();
    Camera* camera = target ? target->camera : nullptr;
    if (effect.viewport != -1 || viewportPasses().count < 2 || !camera) return;
    const RenderTarget::Display d = display();
    CameraViewport saved;
    camera->exchangeViewport({0, 0, d.width, d.height, camera->viewport.minZ, camera->viewport.maxZ}, &saved);
    saved_[0] = saved.x, saved_[1] = saved.y, saved_[2] = saved.width, saved_[3] = saved.height;
    savedZ_[0] = saved.minZ, savedZ_[1] = saved.maxZ;
    switched_ = true;
}

ScreenTransition::WholeScreen::~WholeScreen() {
    RenderTarget* target = RenderTarget::current();
    if (!switched_ || !target || !target->camera) return;
    target->camera->exchangeViewport({saved_[0], saved_[1], saved_[2], saved_[3], savedZ_[0], savedZ_[1]},
                                     nullptr);
}

void ScreenTransition::usualRectangle() {
    const Camera* camera = drawingCamera();
    if (!camera || !icon) return;
    const CameraViewport& v = camera->viewport;
    placeIcon(float(v.x), float(v.y), float(v.width), float(v.height));
    if (viewport == -1) {
        fullScreenCoordinates();
        return;
    }
    float w, h;
    screenSize(w, h);
    setIconCoordinates(float(v.x) / w, float(v.y) / h, float(v.x + v.width) / w, float(v.y + v.height) / h);
}

void ScreenTransition::fullScreenCoordinates() {
    if (!icon) return;
    const RenderTarget::Display d = display();
    float w, h;
    screenSize(w, h);
    setIconCoordinates(0.0f, float(d.originY) / h, float(d.width) / w, float(d.originY + d.height) / h);
}

void ScreenTransition::fullScreenPlacement() {
    // The console's 640 x 448 screen: here the whole render area.
    const RenderTarget::Display d = display();
    if (icon) placeIcon(float(d.originX), float(d.originY), float(d.width), float(d.height));
}

void ScreenTransition::makeIcon(const char* materialName, std::uint32_t colour) {
    IconPlacement p;
    p.width = 640.0f;
    p.height = 480.0f;
    icon = createScreenIcon(materialName, p);
    icon->setColour(colour);
}

void ScreenTransition::placeIcon(float px, float py, float pw, float ph) {
    if (!icon) return;
    // Pixels of the render area into the interface's 640 x 480 units that icons are placed in.
    const RenderTarget::Display d = display();
    const float sx = 640.0f / float(std::max(d.width, 1)), sy = 480.0f / float(std::max(d.height, 1));
    IconPlacement p = icon->placement();
    p.x = px * sx;
    p.y = py * sy;
    p.width = pw * sx;
    p.height = ph * sy;
    icon->setPlacement(p);
}

void ScreenTransition::setIconCoordinates(float uLeft, float vTop, float uRight, float vBottom) {
    if (!icon) return;
    IconPlacement p = icon->placement();
    p.uLeft = uLeft;
    p.vTop = vTop;
    p.uRight = uRight;
    p.vBottom = vBottom;
    icon->setPlacement(p);
}

void ScreenTransition::setIconAlpha(std::int32_t alpha) {
    if (icon) icon->setColour((icon->colour & 0x00FFFFFFu) | (std::uint32_t(alpha) & 0xFF) << 24);
}

void ScreenTransition::drawIcon() {
    if (!icon) return;
    icon->render();
    ++drawCount;
}

// --- Fades -------------------------------------------------------------------------------

ViewportFade::ViewportFade() {
    listeners.init(2, 2, 0x7FFFFFFF);
}

void ViewportFade::setup(std::int32_t viewportIn) {
    ScreenTransition::setup(viewportIn);
    makeIcon(viewportIn == -1 ? "FSfade" : "VPfade", 0xFF000000);
    fullScreenPlacement();
    deactivate();
}

int ViewportFade::fadeOutAndIn(std::int32_t outMs, std::int32_t inMs) {
    if (flags & FadeBackIn) return 0;
    fadeInMs = inMs;
    flags = (flags | FadingOut | FadeBackIn) & ~std::uint32_t(FadingIn);
    restart(float(outMs) * 0.001f);
    activate();
    return 1;
}

void ViewportFade::fadeIn(std::int32_t ms) {
    flags = (flags | FadingIn) & ~std::uint32_t(FadingOut);
    restart(float(ms) * 0.001f);
    activate();
}

void ViewportFade::reset() {
    flags = 0;
    listeners.setCount(0);
    deactivate();
}

int ViewportFade::render3D() {
    const Gate g = gate();
    if (g != Gate::Draw) return gated(g);
    const WholeScreen whole(*this);
    std::int32_t alpha = 0;
    if (flags & FadingOut) {
        alpha = truncated(progress * 255.0f);
        if (alpha >= 255) {
            flags &= ~std::uint32_t(FadingOut);
            for (ViewportFadeListener* l : listeners)
                l->onFadedOut(viewport);
            if (flags & FadeBackIn) {
                flags |= FadingIn;
                restart(float(fadeInMs) * 0.001f);
                activate();
            } else {
                listeners.setCount(0);
            }
        }
    } else if (flags & FadingIn) {
        alpha = truncated(255.0f - progress * 255.0f);
        if (alpha < 1) {
            flags &= ~std::uint32_t(FadingIn | FadeBackIn | Covered);
            deactivate();
            for (ViewportFadeListener* l : listeners)
                l->onFadedIn(viewport);
            listeners.setCount(0);
        }
    } else if (flags & Covered) {
        alpha = 255;
    } else {
        return GameObject::render3D();
    }
    alpha = std::clamp(alpha, 0, 255);
    if (alpha > 0) flags |= Covered;
    lastAlpha = alpha;
    const RenderTarget::Display d = display();
    const Camera* camera = drawingCamera();
    const float vw = camera ? float(camera->viewport.width) : float(d.width);
    const float vh = camera ? float(camera->viewport.height) : float(d.height);
    const float renderW = float(std::max(d.width, 1)), renderH = float(std::max(d.height, 1));
    placeIcon(camera ? float(camera->viewport.x) : float(d.originX),
              camera ? float(camera->viewport.y) : float(d.originY), float(d.width) * vw / renderW,
              float(d.height) * vh / renderH);
    setIconAlpha(alpha);
    drawIcon();
    return GameObject::render3D();
}

// --- Cross fade, motion blur, blur, depth of field --------------------------------------

void CrossFade::setup(std::int32_t viewportIn) {
    ScreenTransition::setup(viewportIn);
    makeIcon(viewportIn == -1 ? "FSxfade" : "VPxfade", 0xFFFFFFFF);
    fullScreenCoordinates();
    deactivate();
}

int CrossFade::render3D() {
    const Gate g = gate();
    if (g != Gate::Draw) return gated(g);
    const std::int32_t alpha = truncated(200.0f - progress * progress * progress * 200.0f);
    if (alpha <= 0) {
        deactivate();
        return GameObject::render3D();
    }
    const WholeScreen whole(*this);
    usualRectangle();
    setIconAlpha(alpha);
    drawIcon();
    return GameObject::render3D();
}

void MotionBlur::setup(std::int32_t viewportIn) {
    ScreenTransition::setup(viewportIn);
    makeIcon(viewportIn == -1 ? "FSxfade" : "VPxfade", 0xFFFFFFFF);
    fullScreenCoordinates();
    deactivate();
}

int MotionBlur::render3D() {
    const Gate g = gate();
    if (g != Gate::Draw) return gated(g);
    const std::int32_t alpha = truncated((1.0f - progress) * amount * 255.0f);
    if (alpha <= 0) {
        deactivate();
        return GameObject::render3D();
    }
    const WholeScreen whole(*this);
    if (viewport == -1)
        fullScreenPlacement();
    else
        usualRectangle();
    setIconAlpha(std::min(alpha, 255));
    // The first frame after a start has no earlier picture to blend with.
    if (!restartFlag) drawIcon();
    restartFlag = 0;
    return GameObject::render3D();
}

void GaussianBlur::setup(std::int32_t viewportIn) {
    ScreenTransition::setup(viewportIn);
    makeIcon("BlurScreen", 0xFFFFFFFF);
    deactivate();
}

int GaussianBlur::render3D() {
    const Gate g = gate();
    if (g != Gate::Draw) return gated(g);
    const std::int32_t alpha = truncated((1.0f - progress) * 255.0f);
    if (alpha <= 0) {
        deactivate();
        return GameObject::render3D();
    }
    const WholeScreen whole(*this);
    const Camera* camera = drawingCamera();
    if (viewport == -1 || !camera)
        fullScreenPlacement();
    else
        placeIcon(float(camera->viewport.x), float(camera->viewport.y), float(camera->viewport.width),
                  float(camera->viewport.height));
    setIconAlpha(std::min(alpha, 255));
    drawIcon();
    return GameObject::render3D();
}

void DepthOfFieldEffect::setup(std::int32_t viewportIn) {
    ScreenTransition::setup(viewportIn);
    makeIcon(viewportIn == -1 ? "FSDepthOfField" : "VPDepthOfField", 0xFFFFFFFF);
    fullScreenCoordinates();
    deactivate();
}

int DepthOfFieldEffect::render3D() {
    const Gate g = gate();
    if (g != Gate::Draw) return gated(g);
    if (progress == 0.0f) {
        deactivate();
        return GameObject::render3D();
    }
    const WholeScreen whole(*this);
    usualRectangle();
    drawIcon();
    return GameObject::render3D();
}

// --- Bloom and full-scene filters --------------------------------------------------------

HdrBloomEffect::~HdrBloomEffect() {
    if (geometry) geometry->release();
}

void HdrBloomEffect::setup(std::int32_t viewportIn) {
    ScreenTransition::setup(viewportIn);
    geometry = boundGeometry(textureFolderPrefix(), MaterialName);
    deactivate();
}

int HdrBloomEffect::render3D() {
    const Gate g = gate();
    if (g != Gate::Draw) return gated(g);
    if (progress > 1.0f || progress <= 0.0f) {
        deactivate();
        return GameObject::render3D();
    }
    if (geometry) geometry->queueForRender(nullptr, nullptr, -1, 1.0f);
    return GameObject::render3D();
}

std::int32_t FullSceneFilter::selectedFilter = -1;

FullSceneFilter::~FullSceneFilter() {
    if (geometry) geometry->release();
}

void FullSceneFilter::setup(std::int32_t viewportIn, const char* name, std::int32_t index) {
    ScreenTransition::setup(viewportIn);
    materialName = name ? name : "";
    filterIndex = index;
    if (viewportIn == -1) {
        geometry = boundGeometry(iconTextureFolder(), materialName);
        activate();
    } else {
        geometry = boundGeometry(textureFolderPrefix(), materialName);
    }
}

int FullSceneFilter::render3D() {
    const Gate g = gate();
    if (g != Gate::Draw) return gated(g);
    if (geometry && (selectedFilter == filterIndex || alwaysDraw))
        geometry->queueForRender(nullptr, nullptr, -1, 1.0f);
    return GameObject::render3D();
}

// --- Colour overlay ----------------------------------------------------------------------

ColorOverlay::ColorOverlay() {
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs[4] = {
        {{19, 5}, {20, 6}}, {}, {}, {{27, 0}}};
    for (int i = 0; i < 4; ++i) {
        tweaks[std::size_t(i)] = std::make_unique<ColorOverlayRSTweak>();
        tweaks[std::size_t(i)]->pairs = pairs[i];
    }
}

void ColorOverlay::setup(std::int32_t viewportIn) {
    ScreenTransition::setup(viewportIn);
    makeIcon(viewportIn == -1 ? "FSColor" : "VPColor", 0xFF000000);
    fullScreenPlacement();
    fullScreenCoordinates();
    deactivate();
}

int ColorOverlay::render3D() {
    if (mode >= 0 && mode <= 3) {
        const RenderStringTables* tables = RenderStringTables::current();
        if (SurfaceMaterial* m = tables ? tables->materials.material(icon->geometry()->materialRow) : nullptr)
            m->renderStateTweak = tweaks[std::size_t(mode)].get();
    }
    if (mode != 1 && mode != 2) {
        fullScreenPlacement();
        if (viewport == -1) fullScreenCoordinates();
        drawIcon();
    }
    return GameObject::render3D();
}

} // namespace engine
