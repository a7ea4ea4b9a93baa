// The device's state model: render, stage and sampler states, transforms, lights and bindings.
#include "platform/gfx/device.h"

#include "platform/gfx/device_state.h"
#include "platform/gfx/gl.h"
#include "platform/gfx/program_cache.h"

#include <array>
#include <cstring>

namespace platform {

using namespace device_state;

namespace {

struct StateEffect {
    uint32_t dirty = 0;
    int group = -1;
};

const std::array<StateEffect, kRenderStateCount>& renderStateEffects() {
    static const auto table = [] {
        std::array<StateEffect, kRenderStateCount> t{};
        for (uint32_t s : {rs::ZEnable, rs::ZWriteEnable, rs::ZFunc})
            t[s].dirty = kDepth;
        for (uint32_t s :
             {rs::AlphaBlendEnable, rs::SrcBlend, rs::DestBlend, rs::BlendOp, rs::SeparateAlphaBlendEnable,
              rs::SrcBlendAlpha, rs::DestBlendAlpha, rs::BlendOpAlpha, rs::BlendFactor})
            t[s].dirty = kBlend;
        for (uint32_t s :
             {rs::StencilEnable, rs::StencilFail, rs::StencilZFail, rs::StencilPass, rs::StencilFunc,
              rs::StencilRef, rs::StencilMask, rs::StencilWriteMask, rs::TwoSidedStencilMode,
              rs::CcwStencilFail, rs::CcwStencilZFail, rs::CcwStencilPass, rs::CcwStencilFunc})
            t[s].dirty = kStencil;
        for (uint32_t s : {rs::CullMode, rs::FillMode, rs::ColorWriteEnable, rs::DepthBias,
                           rs::SlopeScaleDepthBias, rs::ScissorTestEnable})
            t[s].dirty = kRaster;
        for (uint32_t s :
             {rs::Lighting, rs::FogEnable, rs::FogTableMode, rs::FogVertexMode, rs::SpecularEnable,
              rs::ColorVertex, rs::LocalViewer, rs::NormalizeNormals, rs::DiffuseMaterialSource,
              rs::AmbientMaterialSource, rs::SpecularMaterialSource, rs::EmissiveMaterialSource,
              rs::AlphaTestEnable, rs::AlphaFunc, rs::ShadeMode, rs::PointSpriteEnable, rs::PointScaleEnable})
            t[s].dirty = kProgram;
        for (uint32_t s : {rs::FogColor, rs::FogStart, rs::FogEnd, rs::FogDensity})
            t[s].group = kFogGroup;
        t[rs::Ambient].group = kLightGroup;
        for (uint32_t s : {rs::PointSize, rs::PointSizeMin, rs::PointSizeMax, rs::PointScaleA,
                           rs::PointScaleB, rs::PointScaleC})
            t[s].group = kPointGroup;
        for (uint32_t s : {rs::TextureFactor, rs::AlphaRef})
            t[s].group = kPixelGroup;
        return t;
    }();
    return table;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// States

Result Device::setRenderState(uint32_t state, uint32_t value) {
    Guard guard(*this);
    if (state >= kRenderStateCount) return Result::InvalidCall;
    if (renderStates_[state] == value) return Result::Ok;
    renderStates_[state] = value;
    const StateEffect& e = renderStateEffects()[state];
    dirty_ |= e.dirty;
    if (e.group >= 0) ++versions_[e.group];
    return Result::Ok;
}

uint32_t Device::getRenderState(uint32_t state) {
    Guard guard(*this);
    return state < kRenderStateCount ? renderStates_[state] : 0;
}

Result Device::setTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
    Guard guard(*this);
    if (stage >= kStageCount || type >= kTextureStageStateCount) return Result::InvalidCall;
    if (stageStates_[stage][type] == value) return Result::Ok;
    stageStates_[stage][type] = value;
    if (type == tss::Constant)
        ++versions_[kPixelGroup];
    else
        dirty_ |= kProgram;
    return Result::Ok;
}

uint32_t Device::getTextureStageState(uint32_t stage, uint32_t type) {
    Guard guard(*this);
    return stage < kStageCount && type < kTextureStageStateCount ? stageStates_[stage][type] : 0;
}

Result Device::setSamplerState(uint32_t sampler, uint32_t type, uint32_t value) {
    Guard guard(*this);
    if (sampler >= kStageCount || type >= kSamplerStateCount) return Result::InvalidCall;
    if (samplerStates_[sampler][type] == value) return Result::Ok;
    samplerStates_[sampler][type] = value;
    samplerDirty_ |= 1u << sampler;
    return Result::Ok;
}

uint32_t Device::getSamplerState(uint32_t sampler, uint32_t type) {
    Guard guard(*this);
    return sampler < kStageCount && type < kSamplerStateCount ? samplerStates_[sampler][type] : 0;
}

BaseTexture* Device::getTexture(uint32_t stage) {
    Guard guard(*this);
    return stage < kStageCount ? textures_[stage] : nullptr;
}

Result Device::setTexture(uint32_t stage, BaseTexture* texture) {
    Guard guard(*this);
    if (stage >= kStageCount) return Result::InvalidCall;
    BaseTexture*& slot = textures_[stage];
    if (slot == texture) return Result::Ok;
    const bool kindChanged = !slot || !texture || slot->isCube() != texture->isCube();
    if (texture) texture->addRef();
    if (slot) slot->release();
    slot = texture;
    dirty_ |= kTextures | (kindChanged ? uint32_t(kProgram) : 0u);
    return Result::Ok;
}

Result Device::setTransform(TransformState state, const Matrix& matrix) {
    Guard guard(*this);
    const uint32_t s = uint32_t(state);
    // The same matrix again leaves every program's uniforms as they are: objects set their
    // view and projection for each of their draws.
    const auto same = [&matrix](const Matrix& held) { return std::memcmp(&held, &matrix, sizeof held) == 0; };
    if (state == TransformState::World) {
        if (same(world_)) return Result::Ok;
        world_ = matrix;
    } else if (state == TransformState::View) {
        if (same(view_)) return Result::Ok;
        view_ = matrix;
        ++versions_[kLightGroup]; // lights are sent in camera space
    } else if (state == TransformState::Projection) {
        if (same(projection_)) return Result::Ok;
        projection_ = matrix;
        ++versions_[kFogGroup];
    } else if (s >= uint32_t(TransformState::Texture0) && s < uint32_t(TransformState::Texture0) + 8) {
        Matrix& held = textureTransforms_[s - uint32_t(TransformState::Texture0)];
        if (same(held)) return Result::Ok;
        held = matrix;
        ++versions_[kTexMatrixGroup];
        return Result::Ok;
    } else {
        return Result::InvalidCall;
    }
    ++versions_[kTransformGroup];
    return Result::Ok;
}

Matrix Device::getTransform(TransformState state) {
    Guard guard(*this);
    const uint32_t s = uint32_t(state);
    if (state == TransformState::World) return world_;
    if (state == TransformState::View) return view_;
    if (state == TransformState::Projection) return projection_;
    if (s >= uint32_t(TransformState::Texture0) && s < uint32_t(TransformState::Texture0) + 8)
        return textureTransforms_[s - uint32_t(TransformState::Texture0)];
    return Matrix();
}

Result Device::setLight(uint32_t index, const Light& light) {
    Guard guard(*this);
    if (index >= kMaxLights) return Result::InvalidCall;
    if (std::memcmp(&lights_[index], &light, sizeof light) == 0) return Result::Ok;
    lights_[index] = light;
    ++versions_[kLightGroup];
    lightsChanged();
    return Result::Ok;
}

uint8_t Device::directionalLightCount() const {
    uint8_t count = 0;
    for (uint32_t i = 0; i < kMaxLights; ++i)
        if (lightEnabled_[i] && lights_[i].type == LightType::Directional) ++count;
    return count;
}

void Device::lightsChanged() {
    // Programs are built for a count of lights.
    const uint8_t count = directionalLightCount();
    if (count != programLightCount_) dirty_ |= kProgram;
    programLightCount_ = count;
}

Result Device::lightEnable(uint32_t index, bool enable) {
    Guard guard(*this);
    if (index >= kMaxLights) return Result::InvalidCall;
    if (lightEnabled_[index] == enable) return Result::Ok;
    lightEnabled_[index] = enable;
    ++versions_[kLightGroup];
    lightsChanged();
    return Result::Ok;
}

Result Device::setMaterial(const Material& material) {
    Guard guard(*this);
    if (std::memcmp(&material_, &material, sizeof material) == 0) return Result::Ok;
    material_ = material;
    ++versions_[kLightGroup];
    return Result::Ok;
}

Result Device::setVertexShader(VertexShader* shader) {
    Guard guard(*this);
    if (shader == vertexShader_) return Result::Ok;
    if (shader) shader->addRef();
    if (vertexShader_) vertexShader_->release();
    vertexShader_ = shader;
    dirty_ |= kProgram;
    return Result::Ok;
}

Result Device::setVertexShaderConstantF(uint32_t first, const float* values, uint32_t count) {
    Guard guard(*this);
    if (!values || first > kVertexConstantCount || count > kVertexConstantCount - first)
        return Result::InvalidCall;
    // The same values again change nothing a program has.
    if (count == 0 || std::memcmp(vertexConstants_[first], values, size_t(count) * 16) == 0)
        return Result::Ok;
    std::memcpy(vertexConstants_[first], values, size_t(count) * 16);
    ++versions_[kConstantGroup];
    constantsDirtyLow_ = std::min(constantsDirtyLow_, first);
    constantsDirtyHigh_ = std::max(constantsDirtyHigh_, first + count);
    return Result::Ok;
}

Result Device::setVertexDeclaration(VertexDeclaration* declaration) {
    Guard guard(*this);
    if (declaration == declaration_) return Result::Ok;
    if (declaration) declaration->addRef();
    if (declaration_) declaration_->release();
    declaration_ = declaration;
    dirty_ |= kVertex | kProgram;
    return Result::Ok;
}

Result Device::setFVF(uint32_t fvfCode) {
    Guard guard(*this);
    VertexDeclaration*& d = fvfDeclarations_[fvfCode];
    if (!d) {
        std::vector<VertexElement> elements = elementsForFvf(fvfCode);
        if (elements.empty()) {
            fvfDeclarations_.erase(fvfCode);
            return Result::InvalidCall;
        }
        d = new VertexDeclaration(this, std::move(elements));
    }
    return setVertexDeclaration(d);
}

Result Device::setStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride) {
    Guard guard(*this);
    if (stream >= kMaxStreams) return Result::InvalidCall;
    Stream& s = streams_[stream];
    // The same stream again keeps the vertex setup: draws of geometries sharing a buffer.
    if (s.buffer == buffer && s.offset == offset && s.stride == stride) return Result::Ok;
    if (s.buffer != buffer) {
        if (buffer) buffer->addRef();
        if (s.buffer) s.buffer->release();
        s.buffer = buffer;
    }
    s.offset = offset;
    s.stride = stride;
    dirty_ |= kVertex;
    return Result::Ok;
}

Result Device::setIndices(IndexBuffer* buffer) {
    Guard guard(*this);
    if (buffer == indices_) return Result::Ok;
    if (buffer) buffer->addRef();
    if (indices_) indices_->release();
    indices_ = buffer;
    return Result::Ok;
}

} // namespace platform
