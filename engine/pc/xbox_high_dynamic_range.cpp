// The bloom and the frame-alpha clear that materials' filter streams run.
#include "engine/pc/display_mode.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_filter_foundation.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/render/camera.h"
#include "engine/render/render_target.h"

namespace pc {

using namespace platform;

bool XboxHighDynamicRange::bloomEnabled = true;
bool XboxClearFrameAlpha::clearEnabled = true;

XboxHighDynamicRange::XboxHighDynamicRange() = default;

XboxHighDynamicRange::~XboxHighDynamicRange() {
    if (PcRenderTables* pc = PcRenderTables::current()) pc->pixelShaders.releaseShader(colourAlphaShader);
}

int XboxHighDynamicRange::setup(int widthIn, int heightIn, int passCount, std::uint32_t textureFormat) {
    bufferWidth = widthIn;
    bufferHeight = heightIn;
    passes = passCount;
    Device* device = renderDevice();
    if (!device) return 0;
    filter = std::make_unique<XboxFilterFoundation>();
    // The quad stays upright: the softening copies flip the picture twice, so a flipped quad
    // would add the bloom upside down.
    filter->init(device, widthIn, heightIn, textureFormat, passCount, false, 0.5f, false);
    filter->useShaders(XboxFilterFoundation::VertexShaderName, XboxFilterFoundation::PixelShaderName);
    if (PcRenderTables* pc = PcRenderTables::current()) {
        colourAlphaShader = pc->pixelShaders.add("DXPColorAlpha.xpu", nullptr);
        pc->pixelShaders.addUse(colourAlphaShader);
    }
    if (widthIn > 0 && heightIn > 0)
        bloomTexture = device->createTexture(std::uint32_t(widthIn), std::uint32_t(heightIn), 1,
                                             usage::RenderTarget, Format(textureFormat), Pool::Default);
    return 1;
}

int XboxHighDynamicRange::execute() {
    if (!bloomEnabled || !filter || !bloomTexture) return 1;
    const engine::RenderTarget* frame = engine::RenderTarget::current();
    const DisplayState& d = displayState();
    // No bloom in a split view.
    if (!frame || !frame->camera || frame->camera->viewport.width != d.activeWidth ||
        frame->camera->viewport.height != d.activeHeight)
        return 1;
    RenderStateCache* cache = renderStateCache();
    if (!cache) return 1;
    cache->setRenderState(rs::AlphaBlendEnable, 0);
    cache->setRenderState(rs::AlphaTestEnable, 0);
    cache->setRenderState(rs::ZEnable, 1);
    cache->setRenderState(rs::CullMode, std::uint32_t(Cull::Ccw));
    filter->saveRenderTarget();
    filter->copyBackBuffer(bloomTexture.get());
    filter->setSource(bloomTexture.get(), bufferWidth, bufferHeight);
    filter->smoothSource();
    filter->smoothSource();
    filter->restoreRenderTarget();
    filter->setCornerOffsets(0.5f);
    filter->drawFilterQuad(!debug, false, 0.5f, 1.0f);
    filter->releaseTarget();
    return 1;
}

int XboxClearFrameAlpha::execute() {
    if (!clearEnabled) return 1;
    if (Device* device = renderDevice()) device->clear(0, nullptr, clear::Target, 0, 1.0f, 0);
    return 1;
}

} // namespace pc
