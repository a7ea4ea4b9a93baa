#include "engine/pc/xbox_render_target.h"

#include "engine/pc/display_mode.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/xbox_fog_target.h"
#include "engine/pc/xbox_texture_map.h"
#include "engine/render/camera.h"
#include "engine/render/distance_fade.h"
#include "engine/render/render_scene.h"
#include "engine/render/surface_shader_list.h"
#include "platform/gfx/device.h"

#include <algorithm>

namespace pc {

using namespace platform;

namespace {

// Texture file format codes the device takes.
bool deviceTakesFormatCode(std::uint32_t code) {
    switch (code) {
    case 16:
    case 17:
    case 18:
    case 19:
    case 28:
    case 29:
    case 30:
    case 34:
    case 36:
    case 38:
    case 40:
    case 42:
    case 46:
    case 48:
    case 50:
    case 52:
    case 54:
    case 56:
    case 59:
        return true;
    default:
        return false;
    }
}

// The 640 x 480 interface area on the screen.
void toScreen(const engine::ScreenRect& r, float out[4]) {
    const DisplayState& d = displayState();
    out[0] = float(d.activeOffsetX) + float(r.left) * d.uiScaleX;
    out[1] = float(d.activeOffsetY) + float(r.top) * d.uiScaleY;
    out[2] = float(d.activeOffsetX) + float(r.right) * d.uiScaleX;
    out[3] = float(d.activeOffsetY) + float(r.bottom) * d.uiScaleY;
}

} // namespace

void RestoreFrameBufferDataItem::draw() {
    Device* device = renderDevice();
    if (!device) return;
    device->setRenderTarget(0, target_.backBuffer.get());
    if (target_.depthSurface) device->setDepthStencilSurface(target_.depthSurface.get());
    if (target_.camera) target_.setViewport(target_.camera->viewport);
}

XboxRenderTarget::XboxRenderTarget() : fog_(std::make_unique<XboxFogTarget>(*this)) {
    engine::Fog::setDefaultTarget(fog_.get());
}

XboxRenderTarget::~XboxRenderTarget() {
    if (engine::Fog::defaultTarget() == fog_.get()) engine::Fog::setDefaultTarget(nullptr);
}

engine::GraphicsDataItem& XboxRenderTarget::restoreFrameBuffer() {
    if (!restore_) restore_ = std::make_unique<RestoreFrameBufferDataItem>(*this);
    return *restore_;
}

int XboxRenderTarget::initialize(engine::VideoCard* card) {
    ringSize = 1;
    return acquireSurfaces(card);
}

int XboxRenderTarget::acquireSurfaces(engine::VideoCard*) {
    Device* device = renderDevice();
    if (!device) return 0;
    backBuffer = device->getBackBuffer();
    depthSurface = device->getDepthStencilSurface();
    if (!backBuffer) return 0;
    width = backBuffer->width();
    height = backBuffer->height();
    return 1;
}

engine::RenderTarget::Display XboxRenderTarget::display() const {
    const DisplayState& d = displayState();
    Display out;
    out.aspect = d.aspectKind == 2 ? d.widescreenAspect() : d.standardAspect();
    out.width = d.activeWidth;
    out.height = d.activeHeight;
    out.originX = d.activeOffsetX;
    out.originY = d.activeOffsetY;
    return out;
}

int XboxRenderTarget::setViewport(const engine::CameraViewport& v) {
    Device* device = renderDevice();
    if (!device) return 0;
    const Viewport viewport{std::uint32_t(std::max(v.x, 0)),
                            std::uint32_t(std::max(v.y, 0)),
                            std::uint32_t(std::max(v.width, 0)),
                            std::uint32_t(std::max(v.height, 0)),
                            v.minZ,
                            v.maxZ};
    return succeeded(device->setViewport(viewport)) ? 1 : 0;
}

int XboxRenderTarget::clear() {
    Device* device = renderDevice();
    if (!device) return 0;
    const std::uint32_t flags = clear::Target | (depthSurface ? clear::ZBuffer | clear::Stencil : 0);
    return succeeded(device->clear(0, nullptr, flags, clearColour, clearDepth, 0)) ? 1 : 0;
}

int XboxRenderTarget::beginScene() {
    Device* device = renderDevice();
    if (!device || !succeeded(device->beginScene())) return 0;
    fogInFrame = false;
    if (camera) setViewport(camera->viewport);
    return clear();
}

int XboxRenderTarget::renderQueue() {
    Device* device = renderDevice();
    if (!device) return 0;
    // A scene without fog leaves the device's fog range at its defaults, which would fog
    // everything past a foot.
    if (RenderStateCache* cache = renderStateCache()) cache->setFogAllowed(fogInFrame);
    if (engine::SurfaceShaderList* list = engine::SurfaceShaderList::global()) {
        const RenderDrawLock lock(*device);
        list->render();
    }
    return succeeded(device->endScene()) ? 1 : 0;
}

int XboxRenderTarget::flushQueue() {
    Device* device = renderDevice();
    engine::SurfaceShaderList* list = engine::SurfaceShaderList::global();
    if (!device || !list) return 0;
    if (RenderStateCache* cache = renderStateCache()) cache->setFogAllowed(fogInFrame);
    const RenderDrawLock lock(*device);
    list->render();
    return 1;
}

int XboxRenderTarget::drawScreenRect(const engine::ScreenRect* destination, engine::BaseTextureMap* texture,
                                     const engine::ScreenRect* source, int, int linearFilter, int alphaBlend,
                                     std::uint32_t colour) {
    Device* device = renderDevice();
    RenderStateCache* cache = renderStateCache();
    if (!device || !cache) return 0;
    const RenderDrawLock lock(*device);
    float screen[4];
    toScreen(destination ? *destination : engine::ScreenRect{0, 0, 640, 480}, screen);
    auto* shown = dynamic_cast<XboxTextureMap*>(texture);
    float uv[4] = {0, 0, 1, 1};
    if (shown && source && shown->width > 0 && shown->height > 0) {
        uv[0] = float(source->left) / float(shown->width);
        uv[1] = float(source->top) / float(shown->height);
        uv[2] = float(source->right) / float(shown->width);
        uv[3] = float(source->bottom) / float(shown->height);
    }
    return drawPixelRect(screen, shown, uv, linearFilter != 0, alphaBlend != 0, colour);
}

int drawPixelRect(const float screen[4], XboxTextureMap* shown, const float uv[4], bool linearFilter,
                  bool alphaBlend, std::uint32_t colour) {
    Device* device = renderDevice();
    RenderStateCache* cache = renderStateCache();
    if (!device || !cache) return 0;
    const RenderDrawLock lock(*device);
    device->beginScene();
    device->setTexture(0, nullptr);
    if (shown) shown->bindToStage(0);
    const std::uint32_t colourOp = shown ? top::Modulate : top::SelectArg2;
    cache->setTextureStageState(0, tss::ColorOp, colourOp);
    cache->setTextureStageState(0, tss::ColorArg1, ta::Texture);
    cache->setTextureStageState(0, tss::ColorArg2, ta::TFactor);
    cache->setTextureStageState(0, tss::AlphaOp, colourOp);
    cache->setTextureStageState(0, tss::AlphaArg1, ta::Texture);
    cache->setTextureStageState(0, tss::AlphaArg2, ta::TFactor);
    cache->setTextureStageState(0, tss::TexCoordIndex, 0);
    cache->setTextureStageState(0, tss::TextureTransformFlags, ttff::Disable);
    cache->setTextureStageState(1, tss::ColorOp, top::Disable);
    const std::uint32_t filter = std::uint32_t(linearFilter ? TextureFilter::Linear : TextureFilter::Point);
    cache->setSamplerState(0, ss::MagFilter, filter);
    cache->setSamplerState(0, ss::MinFilter, filter);
    cache->setSamplerState(0, ss::MipFilter, std::uint32_t(TextureFilter::None));
    cache->setRenderState(rs::TextureFactor, colour);
    cache->setRenderState(rs::AlphaBlendEnable, alphaBlend ? 1 : 0);
    cache->setRenderState(rs::SrcBlend, std::uint32_t(Blend::SrcAlpha));
    cache->setRenderState(rs::DestBlend, std::uint32_t(Blend::InvSrcAlpha));
    cache->setRenderState(rs::ZEnable, 0);
    cache->setRenderState(rs::CullMode, std::uint32_t(Cull::None));
    cache->setRenderState(rs::Lighting, 0);
    cache->setRenderState(rs::FogEnable, 0);
    cache->flush();
    struct Vertex {
        float x, y, z, rhw;
        float u, v;
    };
    // Pixel centres sit on whole coordinates: the quad's edges half a pixel before them.
    const Vertex quad[4] = {{screen[0] - 0.5f, screen[1] - 0.5f, 0, 1, uv[0], uv[1]},
                            {screen[2] - 0.5f, screen[1] - 0.5f, 0, 1, uv[2], uv[1]},
                            {screen[0] - 0.5f, screen[3] - 0.5f, 0, 1, uv[0], uv[3]},
                            {screen[2] - 0.5f, screen[3] - 0.5f, 0, 1, uv[2], uv[3]}};
    device->setVertexShader(nullptr);
    device->setFVF(fvf::XyzRhw | fvf::Tex1);
    const bool drawn =
        succeeded(device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex)));
    device->setTexture(0, nullptr);
    device->endScene();
    return drawn ? 1 : 0;
}

int XboxRenderTarget::lockBackBuffer() {
    if (!backBuffer) return 0;
    return succeeded(backBuffer->lockRect(&lockedBackBuffer, nullptr, lock::ReadOnly)) ? 1 : 0;
}

int XboxRenderTarget::unlockBackBuffer() {
    if (!backBuffer) return 0;
    lockedBackBuffer = {};
    return succeeded(backBuffer->unlockRect()) ? 1 : 0;
}

int XboxRenderTarget::supportsTextureFormat(std::uint32_t code) {
    return deviceTakesFormatCode(code) ? 1 : 0;
}

void XboxRenderTarget::setFogRange(float start, float end) {
    RenderTarget::setFogRange(start, end);
    if (RenderStateCache* cache = renderStateCache()) {
        cache->applyRenderStateNow(rs::FogStart, floatBits(start));
        cache->applyRenderStateNow(rs::FogEnd, floatBits(end));
    }
    const engine::RenderScene* scene = engine::RenderScene::current();
    // A distance fade fades objects in toward the camera: its range runs the other way.
    const bool turned = scene && scene->distanceFade();
    const float from = turned ? end : start;
    const float to = turned ? start : end;
    targetVector[0] = from;
    targetVector[1] = to;
    targetVector[2] = to != from ? 1.0f / (to - from) : 0.0f;
    targetVector[3] = depthFactor;
}

} // namespace pc
