#include "engine/pc/xbox_icon.h"

#include "engine/pc/display_mode.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_registers.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_render_target.h"
#include "platform/gfx/device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace pc {

using namespace platform;

namespace {

constexpr std::uint32_t kIconStride = 20;

// Depth testing off for one draw, and the cache's depth entry as it was afterwards.
class DepthTestOff {
public:
    explicit DepthTestOff(RenderStateCache& cache)
        : cache_(cache), saved_(cache.renderState(rs::ZEnable).wanted) {
        cache_.applyRenderStateNow(rs::ZEnable, 0);
    }
    ~DepthTestOff() {
        if (saved_ != RenderStateCache::Unknown) cache_.setRenderState(rs::ZEnable, saved_);
    }
    DepthTestOff(const DepthTestOff&) = delete;
    DepthTestOff& operator=(const DepthTestOff&) = delete;

private:
    RenderStateCache& cache_;
    std::uint32_t saved_;
};

// The item's colour (the texture factor) modulates the texture on stage 0, or stands alone
// when no texture is bound there.
void modulateTextureByFactor(Device& device, RenderStateCache& cache) {
    const std::uint32_t op = device.getTexture(0) ? top::Modulate : top::SelectArg2;
    cache.setTextureStageState(0, tss::ColorOp, op);
    cache.setTextureStageState(0, tss::ColorArg1, ta::Texture);
    cache.setTextureStageState(0, tss::ColorArg2, ta::TFactor);
    cache.setTextureStageState(0, tss::AlphaOp, op);
    cache.setTextureStageState(0, tss::AlphaArg1, ta::Texture);
    cache.setTextureStageState(0, tss::AlphaArg2, ta::TFactor);
}

} // namespace

int iconVertexFormat() {
    PcRenderTables* tables = PcRenderTables::current();
    if (!tables) return -1;
    return tables->vertexFormats.getFormat(
        "XboxIcon", {{AttributeFloat3, 0, DeclUsage::Position}, {AttributeFloat2, 12, DeclUsage::TexCoord}});
}

// --- Geometry ------------------------------------------------------------------------------

int XboxIconGeometryDataItem::create(int count, int kind) {
    IconGeometryDataItem::create(count, kind);
    buffer_.reset();
    if (Device* device = renderDevice(); device && !vertices_.empty())
        buffer_ = device->createVertexBuffer(std::uint32_t(vertices_.size()) * kIconStride,
                                             usage::Dynamic | usage::WriteOnly, 0, Pool::Default);
    return iconVertexFormat();
}

bool XboxIconGeometryDataItem::unlockVertices() {
    if (!IconGeometryDataItem::unlockVertices()) return false;
    void* bits = nullptr;
    const std::uint32_t bytes = std::uint32_t(vertices_.size()) * kIconStride;
    if (buffer_ && succeeded(buffer_->lock(0, bytes, &bits, lock::Discard)) && bits) {
        static_assert(sizeof(Stored) == kIconStride);
        std::memcpy(bits, vertices_.data(), bytes);
        buffer_->unlock();
    }
    return true;
}

bool XboxIconGeometryDataItem::bind() {
    Device* device = renderDevice();
    PcRenderTables* tables = PcRenderTables::current();
    if (!device || !tables || !buffer_) return false;
    VertexDeclaration* declaration = tables->vertexFormats.declaration(iconVertexFormat());
    if (!declaration) return false;
    device->setVertexDeclaration(declaration);
    device->setStreamSource(0, buffer_.get(), 0, kIconStride);
    return true;
}

void XboxIconGeometryDataItem::drawWithDepthOff(PrimitiveType type, std::uint32_t first,
                                                std::uint32_t primitives) {
    RenderStateCache* cache = renderStateCache();
    Device* device = renderDevice();
    if (!cache || !device || primitives == 0) return;
    const DepthTestOff depthOff(*cache);
    device->drawPrimitive(type, first, primitives);
}

void XboxIconGeometryDataItem::draw() {
    RenderStateCache* cache = renderStateCache();
    Device* device = renderDevice();
    if (!cache || !device || !bind()) return;
    const RenderDrawLock lock(*device);
    cache->applyPreset();
    modulateTextureByFactor(*device, *cache);
    cache->flush();
    if (kind_ == QuadList)
        drawWithDepthOff(PrimitiveType::TriangleList, 0, std::uint32_t(triangles_));
    else if (vertexCount_ > 2)
        drawWithDepthOff(kind_ == TriangleList ? PrimitiveType::TriangleList
                         : kind_ == LineStrip  ? PrimitiveType::LineStrip
                                               : PrimitiveType::TriangleStrip,
                         0, std::uint32_t(vertexCount_ - 2));
}

void XboxIconGeometryDataItem::drawRange(int first, int count) {
    RenderStateCache* cache = renderStateCache();
    Device* device = renderDevice();
    if (!cache || !device || first < 0 || count < 3 ||
        std::size_t(first) + std::size_t(count) > vertices_.size() || !bind())
        return;
    const RenderDrawLock lock(*device);
    cache->applyPreset();
    cache->setRenderState(rs::Lighting, 0);
    modulateTextureByFactor(*device, *cache);
    cache->setTextureStageState(1, tss::ColorOp, top::Disable);
    cache->flush();
    const PrimitiveType type = kind_ == TriangleList ? PrimitiveType::TriangleList
                               : kind_ == LineStrip  ? PrimitiveType::LineStrip
                                                     : PrimitiveType::TriangleStrip;
    drawWithDepthOff(type, std::uint32_t(first), std::uint32_t(count - 2));
}

// --- Transform -----------------------------------------------------------------------------

XboxIconVSDataItem::XboxIconVSDataItem() {
    view_ = engine::IdentityMatrix4;
    view_.m[1][1] = -1.0f;
    buildProjection();
}

void XboxIconVSDataItem::buildProjection() {
    const DisplayState& d = displayState();
    projectionWidth_ = d.displayWidth;
    // Left-handed orthographic, near 0, far 1.
    projection_ = engine::IdentityMatrix4;
    projection_.m[0][0] = 2.0f / float(std::max(d.displayWidth, 1));
    projection_.m[1][1] = 2.0f / float(std::max(d.displayHeight, 1));
}

namespace {

std::optional<InterfaceArea>& chosenArea() {
    static std::optional<InterfaceArea> area;
    return area;
}

} // namespace

void setInterfaceArea(const InterfaceArea* area) {
    const bool usable = area && std::isfinite(area->scaleX) && std::isfinite(area->scaleY) &&
                        std::isfinite(area->offsetX) && std::isfinite(area->offsetY) && area->scaleX > 0.0f &&
                        area->scaleY > 0.0f;
    if (usable)
        chosenArea() = *area;
    else
        chosenArea().reset();
}

InterfaceArea interfaceArea() {
    if (chosenArea()) return *chosenArea();
    const DisplayState& d = displayState();
    return {d.uiScaleX, d.uiScaleY, 0.0f, 0.0f};
}

InterfaceArea splitInterfaceArea(int player, bool leftAndRight) {
    const DisplayState& d = displayState();
    InterfaceArea a{d.uiScaleX, d.uiScaleY, 0.0f, 0.0f};
    if (leftAndRight) {
        a.scaleX *= 0.5f;
        if (player == 2) a.offsetX = 320.0f * d.uiScaleX;
    } else {
        a.scaleY *= 0.5f;
        if (player == 2) a.offsetY = 240.0f * d.uiScaleY;
    }
    return a;
}

void XboxIconVSDataItem::setTransform(const engine::Matrix4& matrix) {
    transform = matrix;
    const InterfaceArea a = interfaceArea();
    for (int r = 0; r < 4; ++r) {
        transform.m[r][0] *= a.scaleX;
        transform.m[r][1] *= a.scaleY;
    }
    transform.m[3][0] += a.offsetX;
    transform.m[3][1] += a.offsetY;
}

void XboxIconVSDataItem::draw() {
    VertexShaderConstantTable& constants = vertexShaderConstants();
    float tint[4];
    constants.getConstants(reg::ColourScale, tint, 1);
    const float own[4] = {float((colour >> 16) & 0xFF) / 255.0f * colourScales[0],
                          float((colour >> 8) & 0xFF) / 255.0f * colourScales[1],
                          float(colour & 0xFF) / 255.0f * colourScales[2],
                          float(colour >> 24) / 255.0f * colourScales[3]};
    for (int i = 0; i < 4; ++i)
        tint[i] *= own[i];
    float depthFactor = 1.0f;
    if (auto* target = dynamic_cast<XboxRenderTarget*>(engine::RenderTarget::current()))
        depthFactor = target->depthFactor;
    const float iconConstants[4] = {0.0625f, 1.0f / 4096.0f, 0, 0};
    const float depth[4] = {0, 0, depthFactor * depthValue, 0};
    constants.setRegisters(reg::IconConstants, iconConstants, 1);
    constants.setRegisters(reg::IconDepth, depth, 1);
    constants.setSecondBankRegisters(0, tint, 1);
    constants.setRegisters(reg::IconTransform, &transform.m[0][0], 4);

    const DisplayState& d = displayState();
    if (d.displayWidth != projectionWidth_) buildProjection();
    engine::Matrix4 world = transform;
    world.m[2][0] -= float(d.displayWidth);
    world.m[2][1] -= float(d.displayHeight);

    const auto channel = [](float v) { return std::uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    lastFactor_ = channel(tint[3]) << 24 | channel(tint[0]) << 16 | channel(tint[1]) << 8 | channel(tint[2]);
    Device* device = renderDevice();
    RenderStateCache* cache = renderStateCache();
    if (!device || !cache) return;
    const RenderDrawLock lock(*device);
    device->setTransform(TransformState::View, deviceMatrix(view_));
    device->setTransform(TransformState::Projection, deviceMatrix(projection_));
    device->setTransform(TransformState::World, deviceMatrix(world));
    cache->applyRenderStateNow(rs::TextureFactor, lastFactor_);
}

} // namespace pc
