#include "engine/pc/xbox_sun_flare.h"

#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "platform/gfx/device.h"

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

using namespace platform;

struct RectVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u0, v0, u1, v1;
};

// A rectangle of whole pixels: its edges half a pixel before the pixel centres.
void drawRect(Device& device, float left, float top, float right, float bottom, float z) {
    const RectVertex quad[4] = {{left - 0.5f, top - 0.5f, z, 1, 0xFFFFFFFF, 0, 0, 0.5f, 0.5f},
                                {right - 0.5f, top - 0.5f, z, 1, 0xFFFFFFFF, 1, 0, 0.5f, 0.5f},
                                {left - 0.5f, bottom - 0.5f, z, 1, 0xFFFFFFFF, 0, 1, 0.5f, 0.5f},
                                {right - 0.5f, bottom - 0.5f, z, 1, 0xFFFFFFFF, 1, 1, 0.5f, 0.5f}};
    device.setVertexShader(nullptr);
    device.setFVF(fvf::XyzRhw | fvf::Diffuse | fvf::Tex2);
    device.drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(RectVertex));
}

} // namespace

void XboxSunFlareDrawItem::draw() {
    if (retrieve)
        measure();
    else
        drawSprite();
}

void XboxSunFlareDrawItem::measure() {
    const engine::SunFlare::Rectangle r = flare.clampedSample();
    const std::int32_t area = r.area();
    Device* device = renderDevice();
    RenderStateCache* cache = renderStateCache();
    if (!device || !cache || area == 0) {
        flare.measured(area, 0.0f);
        return;
    }
    if (!query_) query_ = device->createQuery(QueryType::Occlusion);
    // Only the depth test: open sky is where the far plane still passes.
    cache->setRenderState(rs::ColorWriteEnable, 0);
    cache->setRenderState(rs::ZEnable, std::uint32_t(ZBuffer::True));
    cache->setRenderState(rs::ZWriteEnable, 0);
    cache->setRenderState(rs::ZFunc, std::uint32_t(Cmp::LessEqual));
    cache->setRenderState(rs::AlphaBlendEnable, 0);
    cache->setRenderState(rs::AlphaTestEnable, 0);
    cache->setRenderState(rs::StencilEnable, 0);
    cache->setRenderState(rs::FogEnable, 0);
    cache->setRenderState(rs::CullMode, std::uint32_t(Cull::None));
    cache->flush();
    std::uint32_t samples = 0;
    bool counted = false;
    if (query_ && succeeded(query_->issue(issue::Begin))) {
        drawRect(*device, float(r.left), float(r.top), float(r.right), float(r.bottom), 1.0f);
        if (succeeded(query_->issue(issue::End))) {
            // The measurement feeds this frame's sprite: wait for it.
            counted = succeeded(query_->getData(&samples, true));
        }
    }
    cache->setRenderState(rs::ColorWriteEnable, 0xF);
    cache->setRenderState(rs::ZWriteEnable, 1);
    cache->flush();
    flare.measured(area, counted ? float(samples) / float(area) : 0.0f);
}

void XboxSunFlareDrawItem::drawSprite() {
    Device* device = renderDevice();
    RenderStateCache* cache = renderStateCache();
    if (!device || !cache) return;
    if (!visibility_) visibility_ = device->createTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed);
    if (!visibility_) return;
    LockedRect locked;
    if (succeeded(visibility_->lockRect(0, &locked, nullptr, 0))) {
        const std::uint32_t alpha = std::uint32_t(std::clamp(flare.openSky, 0.0f, 1.0f) * 255.0f + 0.5f);
        const std::uint32_t texel = alpha << 24 | 0x00FFFFFFu;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch + x * 4, &texel, 4);
        visibility_->unlockRect(0);
    }
    const engine::SunFlare::Sprite& s = flare.sprite;
    const float left = float(s.x), top = float(s.y);
    const float right = float(s.width) * s.displayScaleX * s.scaleX + left;
    const float bottom = float(s.height) * s.displayScaleY * s.scaleY + top;
    device->setTexture(1, visibility_.get());
    // The glare's texture (bound by the sprite material's pass) on stage 0; its alpha the
    // texture's times the sprite's times the visibility.
    cache->setTextureStageState(0, tss::ColorOp, top::SelectArg1);
    cache->setTextureStageState(0, tss::ColorArg1, ta::Texture);
    cache->setTextureStageState(0, tss::AlphaOp, top::Modulate);
    cache->setTextureStageState(0, tss::AlphaArg1, ta::Texture);
    cache->setTextureStageState(0, tss::AlphaArg2, ta::TFactor);
    cache->setTextureStageState(0, tss::TexCoordIndex, 0);
    cache->setTextureStageState(0, tss::TextureTransformFlags, ttff::Disable);
    cache->setTextureStageState(1, tss::TexCoordIndex, 1);
    cache->setTextureStageState(1, tss::ColorOp, top::SelectArg1);
    cache->setTextureStageState(1, tss::ColorArg1, ta::Current);
    cache->setTextureStageState(1, tss::AlphaOp, top::Modulate);
    cache->setTextureStageState(1, tss::AlphaArg1, ta::Texture);
    cache->setTextureStageState(1, tss::AlphaArg2, ta::Current);
    cache->setTextureStageState(1, tss::TextureTransformFlags, ttff::Disable);
    cache->setTextureStageState(2, tss::ColorOp, top::Disable);
    cache->setRenderState(rs::TextureFactor, s.colours[0]);
    cache->setRenderState(rs::AlphaBlendEnable, 1);
    cache->setRenderState(rs::SrcBlend, std::uint32_t(Blend::SrcAlpha));
    cache->setRenderState(rs::DestBlend, std::uint32_t(Blend::One));
    cache->setRenderState(rs::ZEnable, 0);
    cache->setRenderState(rs::AlphaTestEnable, 0);
    cache->setRenderState(rs::FogEnable, 0);
    cache->setRenderState(rs::Lighting, 0);
    cache->setRenderState(rs::CullMode, std::uint32_t(Cull::None));
    cache->flush();
    drawRect(*device, left, top, right, bottom, 1.0f);
    device->setTexture(1, nullptr);
    cache->setTextureStageState(1, tss::ColorOp, top::Disable);
    cache->setRenderState(rs::AlphaBlendEnable, 0);
    cache->setRenderState(rs::ZEnable, std::uint32_t(ZBuffer::True));
    cache->setRenderState(rs::ZFunc, std::uint32_t(Cmp::LessEqual));
    cache->flush();
}

} // namespace pc
