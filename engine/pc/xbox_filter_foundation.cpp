#include "engine/pc/xbox_filter_foundation.h"

#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/vertex_formats.h"
#include "platform/os/trace.h"

#include <algorithm>

namespace pc {

using namespace platform;

namespace {

constexpr float DefaultWeights[4] = {0.207f, 0.433f, 0.433f, 0.207f};
constexpr int SmoothSize = 128;

// One save for every filter: the surfaces the frame was drawing into.
RefPtr<Surface>& savedRenderTarget() {
    static RefPtr<Surface> surface;
    return surface;
}
RefPtr<Surface>& savedDepthStencil() {
    static RefPtr<Surface> surface;
    return surface;
}
bool& saveHeld() {
    static bool held = false;
    return held;
}

void setState(std::uint32_t state, std::uint32_t value) {
    if (RenderStateCache* cache = renderStateCache()) cache->setRenderState(state, value);
}
void setStage(std::uint32_t stage, std::uint32_t type, std::uint32_t value) {
    if (RenderStateCache* cache = renderStateCache()) cache->setTextureStageState(stage, type, value);
}
void setSampler(std::uint32_t sampler, std::uint32_t type, std::uint32_t value) {
    if (RenderStateCache* cache = renderStateCache()) cache->setSamplerState(sampler, type, value);
}
void flushStates() {
    if (RenderStateCache* cache = renderStateCache()) cache->flush();
}

} // namespace

XboxFilterFoundation::~XboxFilterFoundation() {
    if (PcRenderTables* pc = PcRenderTables::current()) {
        pc->vertexShaders.releaseShader(vertexShader);
        pc->pixelShaders.releaseShader(pixelShader);
    }
}

int XboxFilterFoundation::init(Device* deviceIn, int width, int height, std::uint32_t format, int count,
                               bool halve, float offset, bool flipQuad) {
    device = deviceIn;
    const float top = flipQuad ? -1.0f : 1.0f;
    quad = {{{-1, -top, 0, 0, 1}, {1, -top, 0, 1, 1}, {1, top, 0, 1, 0}, {-1, top, 0, 0, 0}}};
    setCornerOffsets(offset);
    setTapWeights(DefaultWeights);
    if (format == 6) format = std::uint32_t(Format::A8R8G8B8);
    textureCount = 0;
    count = std::clamp(count, 0, MaxTextures);
    for (int i = 0; i < count; ++i) {
        RefPtr<Texture> t;
        if (device && width > 0 && height > 0)
            t = device->createTexture(std::uint32_t(width), std::uint32_t(height), 1, usage::RenderTarget,
                                      Format(format), Pool::Default);
        if (!t) {
            trace(TraceLevel::Warning, "Filter", "no %d x %d filter texture of format %u", width, height,
                  format);
            return 0;
        }
        textures[std::size_t(i)] = std::move(t);
        widths[std::size_t(i)] = width;
        heights[std::size_t(i)] = height;
        textureCount = i + 1;
        if (halve) {
            width = std::max(width / 2, 1);
            height = std::max(height / 2, 1);
        }
    }
    vertexFormat();
    return 1;
}

int XboxFilterFoundation::vertexFormat() const {
    PcRenderTables* pc = PcRenderTables::current();
    if (!pc) return -1;
    return pc->vertexFormats.getFormat(VertexFormatName, {{AttributeFloat3, 0, DeclUsage::Position},
                                                          {AttributeFloat2, 12, DeclUsage::TexCoord}});
}

void XboxFilterFoundation::useShaders(const char* vertexName, const char* pixelName) {
    PcRenderTables* pc = PcRenderTables::current();
    if (!pc) return;
    pc->vertexShaders.releaseShader(vertexShader);
    pc->pixelShaders.releaseShader(pixelShader);
    vertexShader = pc->vertexShaders.add(vertexName, nullptr);
    pc->vertexShaders.addUse(vertexShader);
    pixelShader = pc->pixelShaders.add(pixelName, nullptr);
    pc->pixelShaders.addUse(pixelShader);
}

int XboxFilterFoundation::acquireSurfaces() {
    for (int i = 0; i < textureCount; ++i) {
        surfaces[std::size_t(i)] = textures[std::size_t(i)]->getSurfaceLevel(0);
        if (!surfaces[std::size_t(i)]) return 0;
    }
    return 1;
}

void XboxFilterFoundation::releaseSurfaces() {
    for (auto& s : surfaces)
        s.reset();
}

void XboxFilterFoundation::setTapOffsets(const float pairs[4][2]) {
    for (int i = 0; i < 4; ++i) {
        tapOffsets[i][0] = pairs[i][0];
        tapOffsets[i][1] = pairs[i][1];
        tapOffsets[i][2] = tapOffsets[i][3] = 0.0f;
    }
}

void XboxFilterFoundation::setCornerOffsets(float offset) {
    const float pairs[4][2] = {{-offset, -offset}, {offset, -offset}, {offset, offset}, {-offset, offset}};
    setTapOffsets(pairs);
}

void XboxFilterFoundation::setTapWeights(const float weights[4]) {
    for (int i = 0; i < 4; ++i)
        std::fill(std::begin(tapWeights[i]), std::end(tapWeights[i]), weights[i]);
}

bool XboxFilterFoundation::setSource(Texture* texture, int width, int height) {
    releaseTarget();
    source = texture;
    sourceWidth = width;
    sourceHeight = height;
    if (texture) target = texture->getSurfaceLevel(0);
    return bool(target);
}

void XboxFilterFoundation::releaseTarget() {
    target.reset();
}

bool XboxFilterFoundation::saveOutstanding() {
    return saveHeld();
}

int XboxFilterFoundation::saveRenderTarget() {
    if (saveHeld() || !device) return 0;
    savedViewport = device->getViewport();
    savedRenderTarget() = device->getRenderTarget(0);
    savedDepthStencil() = device->getDepthStencilSurface();
    saveHeld() = true;
    return 1;
}

int XboxFilterFoundation::restoreRenderTarget() {
    if (!saveHeld() || !device) return 0;
    device->setRenderTarget(0, savedRenderTarget().get());
    if (savedDepthStencil()) device->setDepthStencilSurface(savedDepthStencil().get());
    device->setViewport(savedViewport);
    savedRenderTarget().reset();
    savedDepthStencil().reset();
    saveHeld() = false;
    return 1;
}

Texture* XboxFilterFoundation::copyBackBuffer(Texture* texture) {
    if (!device || !texture) return texture;
    RefPtr<Surface> back = device->getBackBuffer();
    RefPtr<Surface> level = texture->getSurfaceLevel(0);
    if (back && level)
        device->stretchRect(back.get(), nullptr, level.get(), nullptr, TextureFilterType::Linear);
    return texture;
}

int XboxFilterFoundation::smoothSource() {
    if (!target || !device || textureCount < 1) return 0;
    if (!acquireSurfaces()) {
        releaseSurfaces();
        return 0;
    }
    RefPtr<Surface> previous = device->getRenderTarget(0);
    RefPtr<Surface> previousDepth = device->getDepthStencilSurface();
    const Viewport previousViewport = device->getViewport();
    // A depth surface smaller than a texture would cut the copies to its size.
    device->setDepthStencilSurface(nullptr);
    struct Vertex {
        float x, y, z, rhw, u, v;
    };
    constexpr float lo = 1.0f / SmoothSize, hi = (SmoothSize - 1.0f) / SmoothSize;
    // v runs opposite to y: two copies flip the picture twice.
    const Vertex copy[4] = {
        {1, 127, 0, 1, lo, lo}, {127, 127, 0, 1, hi, lo}, {127, 1, 0, 1, hi, hi}, {1, 1, 0, 1, lo, hi}};
    setSamplerStates(1);
    setStage(1, tss::ColorOp, top::Disable);
    setStage(1, tss::AlphaOp, top::Disable);
    setState(rs::AlphaBlendEnable, 0);
    setState(rs::AlphaTestEnable, 0);
    setState(rs::ZEnable, 0);
    setState(rs::CullMode, std::uint32_t(Cull::None));
    setState(rs::Lighting, 0);
    setState(rs::FogEnable, 0);
    flushStates();
    device->setVertexShader(nullptr);
    device->setFVF(fvf::XyzRhw | fvf::Tex1);
    const auto draw = [&](Surface* into, BaseTexture* from, bool clearFirst) {
        device->setRenderTarget(0, into);
        if (clearFirst) device->clear(0, nullptr, clear::Target, 0xFF000000, 1.0f, 0);
        device->setTexture(0, from);
        device->drawPrimitiveUP(PrimitiveType::TriangleFan, 2, copy, sizeof(Vertex));
    };
    draw(surfaces[0].get(), source, true);
    draw(target.get(), textures[0].get(), false);
    device->setTexture(0, nullptr);
    device->setRenderTarget(0, previous.get());
    device->setDepthStencilSurface(previousDepth.get());
    device->setViewport(previousViewport);
    releaseSurfaces();
    return 1;
}

void XboxFilterFoundation::setSamplerStates(int stages) {
    for (int i = 0; i < stages; ++i) {
        const auto s = std::uint32_t(i);
        setStage(s, tss::ColorOp, top::SelectArg1);
        setStage(s, tss::ColorArg1, ta::Texture);
        setStage(s, tss::AlphaOp, top::SelectArg1);
        setStage(s, tss::AlphaArg1, ta::Texture);
        setStage(s, tss::TextureTransformFlags, ttff::Disable);
        setSampler(s, ss::AddressU, std::uint32_t(TextureAddress::Clamp));
        setSampler(s, ss::AddressV, std::uint32_t(TextureAddress::Clamp));
        setSampler(s, ss::MaxMipLevel, 0);
        setSampler(s, ss::MipFilter, std::uint32_t(TextureFilter::None));
        setSampler(s, ss::MinFilter, std::uint32_t(TextureFilter::Linear));
        setSampler(s, ss::MagFilter, std::uint32_t(TextureFilter::Linear));
        setSampler(s, ss::MaxAnisotropy, 1);
    }
}

void XboxFilterFoundation::applyBlurStages() {
    float total = 0.0f;
    for (const auto& w : tapWeights)
        total += w[0];
    if (total <= 0.0f) total = 1.0f;
    for (std::uint32_t s = 0; s < 4; ++s) {
        // Each stage reads its own tap (its coordinate set) and adds its share.
        setStage(s, tss::TexCoordIndex, s);
        const float w = tapWeights[s][0] / total;
        const auto byte = std::uint32_t(std::clamp(w, 0.0f, 1.0f) * 255.0f + 0.5f);
        setStage(s, tss::Constant, byte << 24 | byte << 16 | byte << 8 | byte);
        // The first tap times its weight; each further one times its weight plus the sum so far.
        const std::uint32_t op = s == 0 ? top::Modulate : top::MultiplyAdd;
        for (bool alpha : {false, true}) {
            setStage(s, alpha ? tss::AlphaOp : tss::ColorOp, op);
            setStage(s, alpha ? tss::AlphaArg0 : tss::ColorArg0, ta::Current);
            setStage(s, alpha ? tss::AlphaArg1 : tss::ColorArg1, ta::Texture);
            setStage(s, alpha ? tss::AlphaArg2 : tss::ColorArg2, ta::Constant);
        }
    }
    setStage(4, tss::ColorOp, top::Disable);
    setStage(4, tss::AlphaOp, top::Disable);
}

void XboxFilterFoundation::drawFilterQuad(bool additive, bool flipUV, float shiftU, float shiftV) {
    PcRenderTables* pc = PcRenderTables::current();
    RenderStateCache* cache = renderStateCache();
    if (!device || !pc || !cache) return;
    const std::array<QuadVertex, 4> kept = quad;
    if (flipUV) {
        const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            quad[std::size_t(i)].u = uv[i][0];
            quad[std::size_t(i)].v = uv[i][1];
        }
    }
    const float w = float(std::max(sourceWidth, 1)), h = float(std::max(sourceHeight, 1));
    float taps[4][4];
    for (int i = 0; i < 4; ++i) {
        taps[i][0] = tapOffsets[i][0] / w;
        taps[i][1] = tapOffsets[i][1] / h;
        taps[i][2] = tapOffsets[i][2];
        taps[i][3] = tapOffsets[i][3];
    }
    vertexShaderConstants().setRegisters(-36, &taps[0][0], 4);
    if (shiftU != 0.0f || shiftV != 0.0f)
        for (QuadVertex& q : quad) {
            q.u += shiftU / w;
            q.v += shiftV / h;
        }
    if (additive) {
        cache->setRenderState(rs::AlphaBlendEnable, 1);
        cache->setRenderState(rs::BlendOp, std::uint32_t(BlendOp::Add));
        cache->setRenderState(rs::SrcBlend, std::uint32_t(Blend::One));
        cache->setRenderState(rs::DestBlend, std::uint32_t(Blend::One));
    }
    cache->setRenderState(rs::CullMode, std::uint32_t(Cull::None));
    cache->setRenderState(rs::ZEnable, 0);
    cache->setRenderState(rs::Lighting, 0);
    cache->setRenderState(rs::FogEnable, 0);
    const VertexShaderRecord* vs = pc->vertexShaders.record(vertexShader);
    const PixelShaderRecord* ps = pc->pixelShaders.record(pixelShader);
    device->setVertexShader(vs ? vs->variants[0].get() : nullptr);
    if (!vs || !vs->variants[0]) {
        // Without its program the quad is still drawn, in clip space, with every tap at 0.
        device->setTransform(TransformState::World, Matrix{});
        device->setTransform(TransformState::View, Matrix{});
        device->setTransform(TransformState::Projection, Matrix{});
    }
    device->setVertexDeclaration(pc->vertexFormats.declaration(vertexFormat()));
    cache->setVertexKind(vs ? vs->kind : -1);
    cache->setPixelKind(ps ? ps->kind : -1);
    setSamplerStates(4);
    applyBlurStages();
    for (std::uint32_t s = 0; s < 4; ++s)
        device->setTexture(s, source);
    cache->applyPreset();
    device->drawPrimitiveUP(PrimitiveType::TriangleFan, 2, quad.data(), sizeof(QuadVertex));
    for (std::uint32_t s = 0; s < 4; ++s)
        device->setTexture(s, nullptr);
    quad = kept;
}

void XboxFilterFoundation::renderTextureTo(Texture* targetTexture, int maxWidth, int maxHeight, Texture* from,
                                           float u, float v, float du, float dv) {
    PcRenderTables* pc = PcRenderTables::current();
    RenderStateCache* cache = renderStateCache();
    if (!device || !pc || !cache || !targetTexture) return;
    RefPtr<Surface> into = targetTexture->getSurfaceLevel(0);
    if (!into) return;
    std::uint32_t width = into->width(), height = into->height();
    if (int(width) >= maxWidth && int(height) >= maxHeight) {
        width = std::uint32_t(std::max(maxWidth, 0));
        height = std::uint32_t(std::max(maxHeight, 0));
    }
    const float hw = float(width) / 2, hh = float(height) / 2;
    quad = {
        {{-hw, -hh, 0, u, v + dv}, {hw, -hh, 0, u + du, v + dv}, {hw, hh, 0, u + du, v}, {-hw, hh, 0, u, v}}};
    cache->setRenderState(rs::CullMode, std::uint32_t(Cull::None));
    cache->setRenderState(rs::AlphaBlendEnable, 0);
    cache->setRenderState(rs::ZEnable, 0);
    cache->setRenderState(rs::ZWriteEnable, 0);
    cache->setRenderState(rs::Lighting, 0);
    cache->setRenderState(rs::FogEnable, 0);
    device->setVertexDeclaration(pc->vertexFormats.declaration(vertexFormat()));
    Matrix ortho;
    ortho.m[0][0] = width ? 2.0f / float(width) : 1.0f;
    ortho.m[1][1] = height ? 2.0f / float(height) : 1.0f;
    device->setTransform(TransformState::World, Matrix{});
    device->setTransform(TransformState::View, Matrix{});
    device->setTransform(TransformState::Projection, ortho);
    // The positions are in pixels around the centre: the fixed-function transform draws them.
    device->setVertexShader(nullptr);
    const PixelShaderRecord* ps = pc->pixelShaders.record(pixelShader);
    cache->setVertexKind(-1);
    cache->setPixelKind(ps ? ps->kind : -1);
    device->setRenderTarget(0, into.get());
    // No depth test: a depth surface smaller than the target would only cut the draw.
    device->setDepthStencilSurface(nullptr);
    device->setViewport({0, 0, width, height, 0.0f, 1.0f});
    device->clear(0, nullptr, clear::Target, 0, 1.0f, 0);
    setSamplerStates(1);
    cache->setTextureStageState(1, tss::ColorOp, top::Disable);
    cache->setTextureStageState(1, tss::AlphaOp, top::Disable);
    device->setTexture(0, from);
    cache->applyPreset();
    device->drawPrimitiveUP(PrimitiveType::TriangleFan, 2, quad.data(), sizeof(QuadVertex));
    device->setTexture(0, nullptr);
}

} // namespace pc
