#include "engine/pc/render_state_cache.h"

#include "engine/pc/shader_tables.h"

#include <cstring>

namespace pc {

using namespace platform;

namespace {

RenderStateCache* gCache = nullptr;

// The orthographic projection of vertex kind 18: a 128 x 128 area onto the viewport.
Matrix shadowCasterProjection() {
    Matrix m;
    const float rows[4][4] = {{1.0f / 64, 0, 0, 0}, {0, -1.0f / 64, 0, 0}, {0, 0, 2, 0}, {-1, 1, -1, 1}};
    std::memcpy(m.m, rows, sizeof rows);
    return m;
}

} // namespace

void DeviceStateTarget::setRenderState(std::uint32_t state, std::uint32_t value) {
    device_.setRenderState(state, value);
}
void DeviceStateTarget::setTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value) {
    device_.setTextureStageState(stage, type, value);
}
void DeviceStateTarget::setSamplerState(std::uint32_t sampler, std::uint32_t type, std::uint32_t value) {
    device_.setSamplerState(sampler, type, value);
}
void DeviceStateTarget::setTransform(TransformState state, const Matrix& matrix) {
    device_.setTransform(state, matrix);
}
void DeviceStateTarget::setViewport(const Viewport& viewport) {
    device_.setViewport(viewport);
}
void DeviceStateTarget::targetSize(std::uint32_t& width, std::uint32_t& height) {
    RefPtr<Surface> target = device_.getRenderTarget(0);
    width = target ? target->width() : 0;
    height = target ? target->height() : 0;
}
void DeviceStateTarget::setVertexConstants(std::uint32_t first, const float* values, std::uint32_t count) {
    device_.setVertexShaderConstantF(first, values, count);
}

std::recursive_mutex& renderStateMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// --- Constant registers ----------------------------------------------------------------

VertexShaderConstantTable::VertexShaderConstantTable() {
    std::memset(registers_, 0, sizeof registers_);
}

void VertexShaderConstantTable::write(int entry, const float* values, int count) {
    if (!values || count <= 0 || entry < 0 || entry + count > RegisterCount + SecondBankCount) return;
    std::memcpy(registers_[entry], values, std::size_t(count) * sizeof registers_[0]);
    dirtyLow_ = entry < dirtyLow_ ? entry : dirtyLow_;
    dirtyHigh_ = entry + count - 1 > dirtyHigh_ ? entry + count - 1 : dirtyHigh_;
}

void VertexShaderConstantTable::setRegisters(int first, const float* values, int count) {
    std::lock_guard lock(renderStateMutex());
    if (first < FirstRegister || first - FirstRegister + count > RegisterCount) return;
    write(first - FirstRegister, values, count);
}

void VertexShaderConstantTable::getConstants(int first, float* out, int count) const {
    std::lock_guard lock(renderStateMutex());
    if (!out || count <= 0 || first < FirstRegister || first - FirstRegister + count > RegisterCount) return;
    std::memcpy(out, registers_[first - FirstRegister], std::size_t(count) * sizeof registers_[0]);
}

void VertexShaderConstantTable::setSecondBankRegisters(int first, const float* values, int count) {
    std::lock_guard lock(renderStateMutex());
    if (first < 0 || first + count > SecondBankCount) return;
    write(RegisterCount + first, values, count);
}

void VertexShaderConstantTable::upload(RenderStateTarget& target) {
    std::lock_guard lock(renderStateMutex());
    if (dirtyLow_ > dirtyHigh_) return;
    target.setVertexConstants(std::uint32_t(dirtyLow_), registers_[dirtyLow_],
                              std::uint32_t(dirtyHigh_ - dirtyLow_ + 1));
    dirtyLow_ = RegisterCount + SecondBankCount;
    dirtyHigh_ = -1;
}

VertexShaderConstantTable& vertexShaderConstants() {
    static VertexShaderConstantTable table;
    return table;
}

// --- The cache -------------------------------------------------------------------------

RenderStateCache::RenderStateCache(RenderStateTarget& target) : target_(target) {
    reset(true);
}

void RenderStateCache::setRenderState(std::uint32_t state, std::uint32_t value) {
    std::lock_guard lock(renderStateMutex());
    if (state >= RenderCount) return;
    if (state == rs::FogEnable && !fogAllowed_) value = 0;
    Record& r = render_[state];
    r.set = 1;
    r.wanted = value;
    if (value != r.applied) renderRange_.add(state);
}

void RenderStateCache::applyRenderStateNow(std::uint32_t state, std::uint32_t value) {
    std::lock_guard lock(renderStateMutex());
    if (state >= RenderCount) return;
    Record& r = render_[state];
    if (r.applied != value) target_.setRenderState(state, value);
    send(r, value);
}

void RenderStateCache::setTextureStageState(std::uint32_t stage, std::uint32_t type, std::uint32_t value) {
    std::lock_guard lock(renderStateMutex());
    if (stage >= StageCount || type >= StageStateCount) return;
    Record& r = stages_[stage][type];
    r.set = 1;
    r.wanted = value;
    if (value == r.applied) return;
    stageRange_.add(stage);
    stageTypeRanges_[stage].add(type);
}

void RenderStateCache::setSamplerState(std::uint32_t sampler, std::uint32_t type, std::uint32_t value) {
    std::lock_guard lock(renderStateMutex());
    if (sampler >= StageCount || type >= SamplerStateCount) return;
    Record& r = samplers_[sampler][type];
    r.set = 1;
    r.wanted = value;
    if (value == r.applied) return;
    samplerRange_.add(sampler);
    samplerTypeRanges_[sampler].add(type);
}

void RenderStateCache::flush() {
    std::lock_guard lock(renderStateMutex());
    for (std::uint32_t s = renderRange_.low; !renderRange_.empty() && s <= renderRange_.high; ++s) {
        Record& r = render_[s];
        if (r.set && r.wanted != r.applied) {
            target_.setRenderState(s, r.wanted);
            r.applied = r.wanted;
        }
    }
    renderRange_ = {RenderCount, 0};
    for (std::uint32_t i = samplerRange_.low; !samplerRange_.empty() && i <= samplerRange_.high; ++i) {
        Range& types = samplerTypeRanges_[i];
        for (std::uint32_t t = types.low; !types.empty() && t <= types.high; ++t) {
            Record& r = samplers_[i][t];
            if (r.set && r.wanted != r.applied) {
                target_.setSamplerState(i, t, r.wanted);
                r.applied = r.wanted;
            }
        }
        types = {SamplerStateCount, 0};
    }
    samplerRange_ = {StageCount, 0};
    for (std::uint32_t i = stageRange_.low; !stageRange_.empty() && i <= stageRange_.high; ++i) {
        Range& types = stageTypeRanges_[i];
        for (std::uint32_t t = types.low; !types.empty() && t <= types.high; ++t) {
            Record& r = stages_[i][t];
            if (r.set && r.wanted != r.applied) {
                target_.setTextureStageState(i, t, r.wanted);
                r.applied = r.wanted;
            }
        }
        types = {StageStateCount, 0};
    }
    stageRange_ = {StageCount, 0};
}

void RenderStateCache::applyAll() {
    std::lock_guard lock(renderStateMutex());
    const auto settle = [](Record& r, auto sendIt) {
        if (!r.set) return;
        if (r.wanted != r.applied) sendIt(r.wanted);
        r.applied = r.wanted;
    };
    for (std::uint32_t s = 0; s < RenderCount; ++s)
        settle(render_[s], [&](std::uint32_t v) { target_.setRenderState(s, v); });
    for (std::uint32_t i = 0; i < StageCount; ++i)
        for (std::uint32_t t = 0; t < StageStateCount; ++t)
            settle(stages_[i][t], [&](std::uint32_t v) { target_.setTextureStageState(i, t, v); });
    for (std::uint32_t i = 0; i < StageCount; ++i)
        for (std::uint32_t t = 0; t < SamplerStateCount; ++t)
            settle(samplers_[i][t], [&](std::uint32_t v) { target_.setSamplerState(i, t, v); });
    resetDirtyRanges();
}

void RenderStateCache::send(Record& r, std::uint32_t value) {
    r = {1, value, value};
}

void RenderStateCache::reset(bool skipApply) {
    std::lock_guard lock(renderStateMutex());
    if (!skipApply) applyAll();
    render_.fill(Record{});
    for (auto& stage : stages_)
        stage.fill(Record{});
    for (auto& sampler : samplers_)
        sampler.fill(Record{});
    for (std::uint32_t s :
         {rs::AlphaRef, rs::StencilRef, rs::BlendFactor, rs::Ambient, rs::FogColor, rs::TextureFactor}) {
        target_.setRenderState(s, 0);
        send(render_[s], 0);
    }
    for (std::uint32_t s : {rs::StencilMask, rs::StencilWriteMask, rs::MultisampleMask})
        send(render_[s], 0xFFFFFFFF);
    for (std::uint32_t i = 0; i < StageCount; ++i) {
        target_.setSamplerState(i, ss::BorderColor, 0);
        send(samplers_[i][ss::BorderColor], 0);
    }
    resetDirtyRanges();
}

void RenderStateCache::resetDirtyRanges() {
    std::lock_guard lock(renderStateMutex());
    renderRange_ = {RenderCount, 0};
    stageRange_ = {StageCount, 0};
    samplerRange_ = {StageCount, 0};
    stageTypeRanges_.fill({StageStateCount, 0});
    samplerTypeRanges_.fill({SamplerStateCount, 0});
}

bool RenderStateCache::clean() const {
    std::lock_guard lock(renderStateMutex());
    return renderRange_.empty() && stageRange_.empty() && samplerRange_.empty();
}

RenderStateCache::Record RenderStateCache::renderState(std::uint32_t state) const {
    std::lock_guard lock(renderStateMutex());
    return state < RenderCount ? render_[state] : Record{};
}
RenderStateCache::Record RenderStateCache::textureStageState(std::uint32_t stage, std::uint32_t type) const {
    std::lock_guard lock(renderStateMutex());
    return stage < StageCount && type < StageStateCount ? stages_[stage][type] : Record{};
}
RenderStateCache::Record RenderStateCache::samplerState(std::uint32_t sampler, std::uint32_t type) const {
    std::lock_guard lock(renderStateMutex());
    return sampler < StageCount && type < SamplerStateCount ? samplers_[sampler][type] : Record{};
}

void RenderStateCache::setVertexKind(std::int32_t kind) {
    std::lock_guard lock(renderStateMutex());
    vertexKind_ = kind;
}
void RenderStateCache::setPixelKind(std::int32_t kind) {
    std::lock_guard lock(renderStateMutex());
    pixelKind_ = kind;
}
std::int32_t RenderStateCache::vertexKind() const {
    std::lock_guard lock(renderStateMutex());
    return vertexKind_;
}
std::int32_t RenderStateCache::pixelKind() const {
    std::lock_guard lock(renderStateMutex());
    return pixelKind_;
}
void RenderStateCache::setLightPoleTexture(bool on) {
    std::lock_guard lock(renderStateMutex());
    lightPoleTexture_ = on;
}
void RenderStateCache::setColourScale(bool on) {
    std::lock_guard lock(renderStateMutex());
    colourScale_ = on;
}
void RenderStateCache::setSpecialSurface(bool on) {
    std::lock_guard lock(renderStateMutex());
    specialSurface_ = on;
}
void RenderStateCache::setShadowColour(bool on) {
    std::lock_guard lock(renderStateMutex());
    shadowColour_ = on;
}

void RenderStateCache::setFogAllowed(bool on) {
    std::lock_guard lock(renderStateMutex());
    fogAllowed_ = on;
    if (!on) setRenderState(rs::FogEnable, 0);
}

bool RenderStateCache::fogAllowed() const {
    std::lock_guard lock(renderStateMutex());
    return fogAllowed_;
}

// --- Presets ---------------------------------------------------------------------------

void RenderStateCache::applyPreset() {
    std::lock_guard lock(renderStateMutex());
    setTextureStageState(0, tss::TextureTransformFlags, ttff::Disable);
    setTextureStageState(0, tss::TexCoordIndex, 0);
    applyKindPreset();
    // Set for one draw only: a decal drawn next with the same preset keeps its texture's colour.
    shadowColour_ = false;
    flush();
    vertexShaderConstants().upload(target_);
}

void RenderStateCache::applyKindPreset() {
    const std::int32_t p = pixelKind_;
    const auto state = [this](std::uint32_t s, std::uint32_t v) { setRenderState(s, v); };
    const auto noFogNoLight = [&] {
        state(rs::Lighting, 0);
        state(rs::FogEnable, 0);
    };
    const auto tableFog = [&](std::uint32_t lighting) {
        state(rs::Lighting, lighting);
        state(rs::FogEnable, 1);
        state(rs::FogTableMode, std::uint32_t(FogMode::Linear));
    };
    // colour (alpha false) or alpha (true) of a stage: A x B, or A alone (as the second argument).
    const auto modulate = [this](std::uint32_t stage, bool alpha, std::uint32_t a, std::uint32_t b) {
        setTextureStageState(stage, alpha ? tss::AlphaOp : tss::ColorOp, top::Modulate);
        setTextureStageState(stage, alpha ? tss::AlphaArg1 : tss::ColorArg1, a);
        setTextureStageState(stage, alpha ? tss::AlphaArg2 : tss::ColorArg2, b);
    };
    const auto select = [this](std::uint32_t stage, bool alpha, std::uint32_t a, bool second = false) {
        setTextureStageState(stage, alpha ? tss::AlphaOp : tss::ColorOp,
                             second ? top::SelectArg2 : top::SelectArg1);
        setTextureStageState(stage,
                             alpha ? (second ? tss::AlphaArg2 : tss::AlphaArg1)
                                   : (second ? tss::ColorArg2 : tss::ColorArg1),
                             a);
    };
    const auto both = [&](std::uint32_t a, std::uint32_t b) {
        modulate(0, false, a, b);
        modulate(0, true, a, b);
    };
    const auto applyTextureTransform = [this] {
        float r[4][4];
        vertexShaderConstants().getConstants(-84, &r[0][0], 4);
        Matrix m;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                m.m[i][j] = r[j][i];
        target_.setTransform(platform::textureTransform(0), m);
        setTextureStageState(0, tss::TextureTransformFlags, ttff::Count2);
    };
    const auto wrapOrClamp = [this](std::uint32_t sampler, TextureAddress mode) {
        setSamplerState(sampler, ss::AddressU, std::uint32_t(mode));
        setSamplerState(sampler, ss::AddressV, std::uint32_t(mode));
    };
    constexpr std::uint32_t T = ta::Texture, D = ta::Diffuse, F = ta::TFactor, C = ta::Current;

    // The stage disabled after the rows that use stages; 0: flush only.
    std::uint32_t disableStage = 0;
    switch (vertexKind_) {
    case 1:
        noFogNoLight();
        if (p == 1) {
            both(T, F);
        } else if (p == 4) {
            select(0, false, F, true);
            select(0, true, F, true);
        } else if (p == 6) {
            select(0, false, T);
            select(0, true, T);
        } else {
            break;
        }
        disableStage = 1;
        break;
    case 3:
        tableFog(0);
        if (p == 2 && lightPoleTexture_) {
            state(rs::TextureFactor, 0xFF7090B0);
            both(F, D);
        } else if (p == 2 || p == 9) {
            both(T, D);
        }
        // Other pixel kinds set no stage, but the stage after still goes off.
        disableStage = 1;
        break;
    case 5:
        state(rs::FogEnable, 1);
        state(rs::FogTableMode, std::uint32_t(FogMode::Linear));
        state(rs::Lighting, 1);
        state(rs::SpecularEnable, 0);
        if (p == 2 && !colourScale_) {
            modulate(0, false, T, D);
        } else {
            modulate(0, false, T, F);
            if (p == 2) colourScale_ = false;
        }
        modulate(0, true, T, F);
        disableStage = 1;
        break;
    case 6:
    case 24:
        tableFog(0);
        if (p == 2) {
            both(T, D);
            disableStage = 1;
        }
        break;
    case 7:
        tableFog(1);
        state(rs::SpecularEnable, 1);
        state(rs::SpecularMaterialSource, std::uint32_t(MaterialSource::Material));
        if (p == 10 || p == 11 || p == 16) {
            both(T, F);
            disableStage = 1;
        }
        break;
    case 9:
        state(rs::Lighting, 1);
        state(rs::FogEnable, 1);
        setTextureStageState(0, tss::TexCoordIndex, tci::CameraSpaceNormal);
        if (p == 2) {
            both(T, D);
            disableStage = 1;
        }
        break;
    case 10:
        noFogNoLight();
        if (p == 9) {
            both(T, D);
            setTextureStageState(1, tss::ColorOp, top::Disable);
            wrapOrClamp(0, TextureAddress::Wrap);
        }
        break;
    case 11:
        tableFog(0);
        if (p == 5) {
            select(0, false, T);
            modulate(0, true, T, D);
            disableStage = 1;
        }
        break;
    case 12:
        if (p == 6) {
            select(0, false, T);
            select(0, true, T);
            disableStage = 1;
        }
        break;
    case 13:
        noFogNoLight();
        if (p == 7) {
            select(0, false, D, true);
            select(0, true, D, true);
            disableStage = 1;
        }
        break;
    case 14:
        tableFog(0);
        if (p == 8) {
            // The tile lit by the vertex colour the terrain program computes.
            modulate(0, false, T, D);
            select(0, true, T);
            setTextureStageState(1, tss::TexCoordIndex, 1);
            setTextureStageState(1, tss::ColorOp, top::Lerp);
            setTextureStageState(1, tss::ColorArg0, ta::Texture | ta::AlphaReplicate);
            setTextureStageState(1, tss::ColorArg1, T);
            setTextureStageState(1, tss::ColorArg2, C);
            select(1, true, C);
            setTextureStageState(2, tss::ColorOp, top::Disable);
            for (std::uint32_t s = 0; s < 2; ++s) {
                wrapOrClamp(s, TextureAddress::Wrap);
                setSamplerState(s, ss::MinFilter, std::uint32_t(TextureFilter::Linear));
                setSamplerState(s, ss::MagFilter, std::uint32_t(TextureFilter::Linear));
            }
        }
        break;
    case 16:
        tableFog(0);
        if (p == 2) {
            both(T, F);
            disableStage = 1;
        } else if (p == 12) {
            setTextureStageState(0, tss::ColorOp, top::Modulate2x);
            setTextureStageState(0, tss::ColorArg1, T);
            setTextureStageState(0, tss::ColorArg2, D);
            setTextureStageState(0, tss::AlphaOp, top::Modulate2x);
            setTextureStageState(0, tss::AlphaArg1, T);
            setTextureStageState(0, tss::AlphaArg2, D);
            disableStage = 1;
        }
        break;
    case 17:
        state(rs::CullMode, std::uint32_t(Cull::None));
        state(rs::FogEnable, 0);
        state(rs::AlphaTestEnable, 0);
        state(rs::ZEnable, 0);
        state(rs::Lighting, 0);
        if (p == 14) {
            select(0, false, T);
            select(0, true, T);
            setTextureStageState(1, tss::TexCoordIndex, 1);
            select(1, false, C);
            modulate(1, true, T, F);
            disableStage = 2;
        }
        break;
    case 18: {
        target_.setTransform(TransformState::Projection, shadowCasterProjection());
        target_.setTransform(TransformState::View, Matrix{});
        state(rs::FogEnable, 0);
        std::uint32_t w = 0, h = 0;
        target_.targetSize(w, h);
        if (w > 2 && h > 2) target_.setViewport(Viewport{1, 1, w - 2, h - 2, 0.0f, 1.0f});
        if (p == 15) {
            state(rs::TextureFactor, 0xFF000000);
            select(0, false, F);
            select(0, true, F);
            disableStage = 1;
        }
        break;
    }
    case 19:
        wrapOrClamp(0, TextureAddress::Clamp);
        tableFog(0);
        if (p == 2) {
            // The shadow's colour rides in the vertex colour and its texture gives only the
            // coverage: texture x a zero factor would leave every shadow black.
            select(0, false, D);
            modulate(0, true, T, D);
            disableStage = 1;
        }
        break;
    case 20:
        wrapOrClamp(0, TextureAddress::Clamp);
        noFogNoLight();
        if (p == 2 && shadowColour_) {
            // An object shadow: the casters are drawn black, so the colour is the shadow's
            // own from the diffuse and the texture gives only the coverage.
            select(0, false, D);
            modulate(0, true, T, D);
            disableStage = 1;
        } else if (p == 2) {
            modulate(0, false, T, D);
            if (specialSurface_) {
                state(rs::TextureFactor, 0);
                modulate(0, true, T, F);
            } else {
                modulate(0, true, T, D);
            }
            disableStage = 1;
        }
        break;
    case 21:
        noFogNoLight();
        if (p == 1) {
            both(T, F);
            disableStage = 1;
        }
        break;
    case 23:
        tableFog(1);
        if (p == 2) both(T, D);
        disableStage = 1;
        break;
    case 25:
        state(rs::Lighting, 0);
        applyTextureTransform();
        if (p == 2) {
            both(T, D);
            disableStage = 1;
        }
        break;
    case 27:
        tableFog(0);
        both(T, p == 2 ? D : F);
        disableStage = 1;
        break;
    case 29:
        state(rs::FogEnable, 1);
        state(rs::FogTableMode, std::uint32_t(FogMode::Linear));
        state(rs::Lighting, 1);
        applyTextureTransform();
        if (p == 2) {
            both(T, D);
            disableStage = 1;
        }
        break;
    default:
        break;
    }
    if (disableStage) setTextureStageState(disableStage, tss::ColorOp, top::Disable);
}

RenderStateCache* renderStateCache() {
    return gCache;
}

void setRenderStateCache(RenderStateCache* cache) {
    gCache = cache;
}

void setCurrentPixelKind(const PixelShaderRecord* record) {
    if (record && gCache) gCache->setPixelKind(record->kind);
}

} // namespace pc
