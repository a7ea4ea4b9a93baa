// The device's draws: states applied to GL, the program chosen and fed, and the draw calls.
#include "platform/gfx/device.h"

#include "platform/gfx/device_state.h"
#include "platform/gfx/gl.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/program_cache.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

using namespace device_state;

namespace {

GLenum glCompare(uint32_t v) {
    switch (Cmp(v)) {
    case Cmp::Never:
        return GL_NEVER;
    case Cmp::Less:
        return GL_LESS;
    case Cmp::Equal:
        return GL_EQUAL;
    case Cmp::LessEqual:
        return GL_LEQUAL;
    case Cmp::Greater:
        return GL_GREATER;
    case Cmp::NotEqual:
        return GL_NOTEQUAL;
    case Cmp::GreaterEqual:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

GLenum glBlendFactor(uint32_t v) {
    switch (Blend(v)) {
    case Blend::Zero:
        return GL_ZERO;
    case Blend::One:
        return GL_ONE;
    case Blend::SrcColor:
        return GL_SRC_COLOR;
    case Blend::InvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha:
        return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha:
        return GL_DST_ALPHA;
    case Blend::InvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor:
        return GL_DST_COLOR;
    case Blend::InvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    case Blend::SrcAlphaSat:
        return GL_SRC_ALPHA_SATURATE;
    case Blend::BlendFactor:
        return GL_CONSTANT_COLOR;
    case Blend::InvBlendFactor:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return GL_ONE;
    }
}

// The two legacy "both" factors set source and destination at once.
void blendPair(uint32_t src, uint32_t dst, GLenum& s, GLenum& d) {
    if (Blend(src) == Blend::BothSrcAlpha) {
        s = GL_SRC_ALPHA;
        d = GL_ONE_MINUS_SRC_ALPHA;
    } else if (Blend(src) == Blend::BothInvSrcAlpha) {
        s = GL_ONE_MINUS_SRC_ALPHA;
        d = GL_SRC_ALPHA;
    } else {
        s = glBlendFactor(src);
        d = glBlendFactor(dst);
    }
}

GLenum glBlendOp(uint32_t v) {
    switch (BlendOp(v)) {
    case BlendOp::Subtract:
        return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min:
        return GL_MIN;
    case BlendOp::Max:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

GLenum glStencilOp(uint32_t v) {
    switch (StencilOp(v)) {
    case StencilOp::Zero:
        return GL_ZERO;
    case StencilOp::Replace:
        return GL_REPLACE;
    case StencilOp::IncrSat:
        return GL_INCR;
    case StencilOp::DecrSat:
        return GL_DECR;
    case StencilOp::Invert:
        return GL_INVERT;
    case StencilOp::Incr:
        return GL_INCR_WRAP;
    case StencilOp::Decr:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

GLenum glAddress(uint32_t v) {
    switch (TextureAddress(v)) {
    case TextureAddress::Mirror:
        return GL_MIRRORED_REPEAT;
    case TextureAddress::Clamp:
        return GL_CLAMP_TO_EDGE;
    case TextureAddress::Border:
        return GL_CLAMP_TO_BORDER;
    case TextureAddress::MirrorOnce:
        return GL_MIRROR_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// Inverse transpose of the upper 3x3, rows in order, for transforming row-vector normals.
void normalMatrix(const Matrix& m, float out[9]) {
    const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
    const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
    const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
    const float co[9] = {e * i - f * h, f * g - d * i, d * h - e * g, c * h - b * i, a * i - c * g,
                         b * g - a * h, b * f - c * e, c * d - a * f, a * e - b * d};
    const float det = a * co[0] + b * co[1] + c * co[2];
    const float inv = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    // Cofactors over the determinant are the inverse transpose.
    for (int k = 0; k < 9; ++k)
        out[k] = co[k] * inv;
}

// Whether a stage operation reads the stage's texture, through an argument it uses or by
// blending with the texture's alpha.
bool readsTexture(uint32_t op, uint32_t arg0, uint32_t arg1, uint32_t arg2) {
    auto texture = [](uint32_t arg) { return (arg & ta::SelectMask) == ta::Texture; };
    if (op == top::Disable) return false;
    if (op == top::BlendTextureAlpha || op == top::BlendTextureAlphaPm) return true;
    if (texture(arg1) && op != top::SelectArg2) return true;
    if (texture(arg2) && op != top::SelectArg1) return true;
    return texture(arg0) && (op == top::MultiplyAdd || op == top::Lerp);
}

uint32_t verticesFor(PrimitiveType type, uint32_t primitives) {
    if (primitives == 0) return 0;
    switch (type) {
    case PrimitiveType::PointList:
        return primitives;
    case PrimitiveType::LineList:
        return primitives * 2;
    case PrimitiveType::LineStrip:
        return primitives + 1;
    case PrimitiveType::TriangleList:
        return primitives * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        return primitives + 2;
    default:
        return 0;
    }
}

GLenum glPrimitive(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::PointList:
        return GL_POINTS;
    case PrimitiveType::LineList:
        return GL_LINES;
    case PrimitiveType::LineStrip:
        return GL_LINE_STRIP;
    case PrimitiveType::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

int attributeLocation(const VertexElement& e) {
    switch (e.usage) {
    case DeclUsage::Position:
    case DeclUsage::PositionT:
        return e.usageIndex == 0 ? 0 : -1;
    case DeclUsage::Normal:
        return e.usageIndex == 0 ? 1 : -1;
    case DeclUsage::PSize:
        return 2;
    case DeclUsage::Color:
        return e.usageIndex < 2 ? 3 + e.usageIndex : -1;
    case DeclUsage::TexCoord:
        return e.usageIndex < 8 ? 5 + e.usageIndex : -1;
    default:
        return -1;
    }
}

uint8_t componentCount(DeclType t) {
    switch (t) {
    case DeclType::Float1:
        return 1;
    case DeclType::Float2:
    case DeclType::Short2:
    case DeclType::Short2N:
    case DeclType::UShort2N:
    case DeclType::Float16x2:
        return 2;
    case DeclType::Float3:
        return 3;
    default:
        return 4;
    }
}

void attributePointer(GLuint location, DeclType t, GLsizei stride, uintptr_t offset) {
    const void* p = reinterpret_cast<const void*>(offset);
    switch (t) {
    case DeclType::Color:
        glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, p);
        break;
    case DeclType::UByte4:
        glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, p);
        break;
    case DeclType::UByte4N:
        glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, p);
        break;
    case DeclType::Short2:
        glVertexAttribPointer(location, 2, GL_SHORT, GL_FALSE, stride, p);
        break;
    case DeclType::Short4:
        glVertexAttribPointer(location, 4, GL_SHORT, GL_FALSE, stride, p);
        break;
    case DeclType::Short2N:
        glVertexAttribPointer(location, 2, GL_SHORT, GL_TRUE, stride, p);
        break;
    case DeclType::Short4N:
        glVertexAttribPointer(location, 4, GL_SHORT, GL_TRUE, stride, p);
        break;
    case DeclType::UShort2N:
        glVertexAttribPointer(location, 2, GL_UNSIGNED_SHORT, GL_TRUE, stride, p);
        break;
    case DeclType::UShort4N:
        glVertexAttribPointer(location, 4, GL_UNSIGNED_SHORT, GL_TRUE, stride, p);
        break;
    case DeclType::Float16x2:
        glVertexAttribPointer(location, 2, GL_HALF_FLOAT, GL_FALSE, stride, p);
        break;
    case DeclType::Float16x4:
        glVertexAttribPointer(location, 4, GL_HALF_FLOAT, GL_FALSE, stride, p);
        break;
    default:
        glVertexAttribPointer(location, componentCount(t), GL_FLOAT, GL_FALSE, stride, p);
        break;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Drawing

void Device::applyRasterState() {
    const auto& r = renderStates_;
    if (dirty_ & kDepth) {
        if (r[rs::ZEnable] && depthStencil_) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(glCompare(r[rs::ZFunc]));
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        glDepthMask(r[rs::ZWriteEnable] && r[rs::ZEnable] ? GL_TRUE : GL_FALSE);
    }
    if (dirty_ & kBlend) {
        if (r[rs::AlphaBlendEnable]) {
            glEnable(GL_BLEND);
            GLenum s, d, sa, da;
            blendPair(r[rs::SrcBlend], r[rs::DestBlend], s, d);
            if (r[rs::SeparateAlphaBlendEnable]) {
                blendPair(r[rs::SrcBlendAlpha], r[rs::DestBlendAlpha], sa, da);
                glBlendEquationSeparate(glBlendOp(r[rs::BlendOp]), glBlendOp(r[rs::BlendOpAlpha]));
            } else {
                sa = s;
                da = d;
                glBlendEquation(glBlendOp(r[rs::BlendOp]));
            }
            glBlendFuncSeparate(s, d, sa, da);
            float c[4];
            colourFloats(r[rs::BlendFactor], c);
            glBlendColor(c[0], c[1], c[2], c[3]);
        } else {
            glDisable(GL_BLEND);
        }
    }
    if (dirty_ & kStencil) {
        if (r[rs::StencilEnable] && depthStencil_) {
            glEnable(GL_STENCIL_TEST);
            const GLint ref = GLint(r[rs::StencilRef] & 0xFF);
            const GLuint mask = r[rs::StencilMask] & 0xFF;
            // The device's front faces are clockwise on screen, GL's counter-clockwise ones
            // after the flip of rows.
            glStencilFuncSeparate(GL_FRONT, glCompare(r[rs::StencilFunc]), ref, mask);
            glStencilOpSeparate(GL_FRONT, glStencilOp(r[rs::StencilFail]), glStencilOp(r[rs::StencilZFail]),
                                glStencilOp(r[rs::StencilPass]));
            if (r[rs::TwoSidedStencilMode]) {
                glStencilFuncSeparate(GL_BACK, glCompare(r[rs::CcwStencilFunc]), ref, mask);
                glStencilOpSeparate(GL_BACK, glStencilOp(r[rs::CcwStencilFail]),
                                    glStencilOp(r[rs::CcwStencilZFail]), glStencilOp(r[rs::CcwStencilPass]));
            } else {
                glStencilFuncSeparate(GL_BACK, glCompare(r[rs::StencilFunc]), ref, mask);
                glStencilOpSeparate(GL_BACK, glStencilOp(r[rs::StencilFail]),
                                    glStencilOp(r[rs::StencilZFail]), glStencilOp(r[rs::StencilPass]));
            }
            glStencilMask(r[rs::StencilWriteMask] & 0xFF);
        } else {
            glDisable(GL_STENCIL_TEST);
        }
    }
    if (dirty_ & kRaster) {
        switch (Cull(r[rs::CullMode])) {
        case Cull::Cw:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            break;
        case Cull::Ccw:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            break;
        default:
            glDisable(GL_CULL_FACE);
            break;
        }
        const Fill fill = Fill(r[rs::FillMode]);
        glPolygonMode(GL_FRONT_AND_BACK, fill == Fill::Point       ? GL_POINT
                                         : fill == Fill::Wireframe ? GL_LINE
                                                                   : GL_FILL);
        const uint32_t m = r[rs::ColorWriteEnable];
        glColorMask(m & colorwrite::Red ? GL_TRUE : GL_FALSE, m & colorwrite::Green ? GL_TRUE : GL_FALSE,
                    m & colorwrite::Blue ? GL_TRUE : GL_FALSE, m & colorwrite::Alpha ? GL_TRUE : GL_FALSE);
        const float bias = bitsFloat(r[rs::DepthBias]), slope = bitsFloat(r[rs::SlopeScaleDepthBias]);
        if (bias != 0.0f || slope != 0.0f) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glEnable(GL_POLYGON_OFFSET_LINE);
            glEnable(GL_POLYGON_OFFSET_POINT);
            // The bias is in depth units: one unit of GL's is the 24-bit buffer's step.
            glPolygonOffset(slope, bias * 16777215.0f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
            glDisable(GL_POLYGON_OFFSET_LINE);
            glDisable(GL_POLYGON_OFFSET_POINT);
        }
        if (r[rs::ScissorTestEnable])
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
    }
}

void Device::applySamplers() {
    for (uint32_t i = 0; i < kStageCount; ++i)
        if (textures_[i] && textures_[i]->sampleStale_) {
            refreshSampleCopies();
            break;
        }
    for (uint32_t i = 0; i < kStageCount; ++i) {
        BaseTexture* t = textures_[i];
        const GLuint name = t ? t->sampledName() : 0;
        if (boundTextures_[i] != name) {
            glActiveTexture(GL_TEXTURE0 + i);
            if (t) glBindTexture(t->isCube() ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, name);
            boundTextures_[i] = name;
        }
        if (!(samplerDirty_ & (1u << i)) || !t) continue;
        samplerDirty_ &= ~(1u << i);
        const auto& s = samplerStates_[i];
        const GLuint so = samplers_[i];
        glSamplerParameteri(so, GL_TEXTURE_WRAP_S, GLint(glAddress(s[ss::AddressU])));
        glSamplerParameteri(so, GL_TEXTURE_WRAP_T, GLint(glAddress(s[ss::AddressV])));
        glSamplerParameteri(so, GL_TEXTURE_WRAP_R, GLint(glAddress(s[ss::AddressW])));
        float border[4];
        colourFloats(s[ss::BorderColor], border);
        glSamplerParameterfv(so, GL_TEXTURE_BORDER_COLOR, border);
        const TextureFilter mag = TextureFilter(s[ss::MagFilter]), min = TextureFilter(s[ss::MinFilter]),
                            mip = TextureFilter(s[ss::MipFilter]);
        glSamplerParameteri(so, GL_TEXTURE_MAG_FILTER,
                            mag == TextureFilter::Point || mag == TextureFilter::None ? GL_NEAREST
                                                                                      : GL_LINEAR);
        const bool linear = min != TextureFilter::Point && min != TextureFilter::None;
        GLint minFilter;
        if (mip == TextureFilter::None)
            minFilter = linear ? GL_LINEAR : GL_NEAREST;
        else if (mip == TextureFilter::Point)
            minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else
            minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(so, GL_TEXTURE_MIN_FILTER, minFilter);
        glSamplerParameterf(so, GL_TEXTURE_LOD_BIAS, bitsFloat(s[ss::MipMapLodBias]));
        glSamplerParameterf(so, GL_TEXTURE_MIN_LOD, float(s[ss::MaxMipLevel]));
        if (maxAnisotropy_ > 1.0f) {
            const float wanted =
                min == TextureFilter::Anisotropic ? float(std::max(1u, s[ss::MaxAnisotropy])) : 1.0f;
            glSamplerParameterf(so, GL_TEXTURE_MAX_ANISOTROPY, std::min(wanted, maxAnisotropy_));
        }
    }
}

Program* Device::selectProgram() {
    ProgramKey key;
    const auto& r = renderStates_;
    key.vertexShader = vertexShader_ ? vertexShader_->id() : 0;
    key.lightCount = programLightCount_;
    if (declaration_) {
        for (const VertexElement& e : declaration_->elements()) {
            switch (e.usage) {
            case DeclUsage::PositionT:
                key.positionT = 1;
                break;
            case DeclUsage::Normal:
                key.hasNormal = 1;
                break;
            case DeclUsage::PSize:
                key.hasPSize = 1;
                break;
            case DeclUsage::Color:
                if (e.usageIndex == 0)
                    key.hasColor0 = 1;
                else if (e.usageIndex == 1)
                    key.hasColor1 = 1;
                break;
            case DeclUsage::TexCoord:
                if (e.usageIndex < 8) key.texSize[e.usageIndex] = componentCount(e.type);
                break;
            default:
                break;
            }
        }
    }
    if (vertexShader_) key.positionT = 0;
    const bool fixedTransform = !vertexShader_ && !key.positionT;
    key.lighting = fixedTransform && r[rs::Lighting] ? 1 : 0;
    if (key.lighting) {
        key.colorVertex = r[rs::ColorVertex] ? 1 : 0;
        key.localViewer = r[rs::LocalViewer] ? 1 : 0;
        key.diffuseSource = uint8_t(r[rs::DiffuseMaterialSource]);
        key.ambientSource = uint8_t(r[rs::AmbientMaterialSource]);
        key.specularSource = uint8_t(r[rs::SpecularMaterialSource]);
        key.emissiveSource = uint8_t(r[rs::EmissiveMaterialSource]);
    }
    if (fixedTransform) key.normalizeNormals = r[rs::NormalizeNormals] ? 1 : 0;
    key.specular = r[rs::SpecularEnable] ? 1 : 0;
    if (r[rs::FogEnable]) {
        if (r[rs::FogTableMode] != uint32_t(FogMode::None)) {
            key.fogKind = 1;
            key.fogFormula = uint8_t(r[rs::FogTableMode]);
        } else if (vertexShader_) {
            // A vertex program writes no fog of its own: its vertices are fogged by their eye
            // depth, in the vertex mode, linearly from the fog's start to its end without one.
            key.fogKind = 2;
            key.fogFormula = r[rs::FogVertexMode] != uint32_t(FogMode::None) ? uint8_t(r[rs::FogVertexMode])
                                                                             : uint8_t(FogMode::Linear);
        } else if (r[rs::FogVertexMode] != uint32_t(FogMode::None) && !key.positionT) {
            key.fogKind = 2;
            key.fogFormula = uint8_t(r[rs::FogVertexMode]);
        } else {
            key.fogKind = 3;
        }
    }
    if (key.fogFormula > 3) key.fogFormula = 3;
    key.pointScale = r[rs::PointScaleEnable] ? 1 : 0;
    key.pointSprite = r[rs::PointSpriteEnable] ? 1 : 0;
    key.flat = Shade(r[rs::ShadeMode]) == Shade::Flat ? 1 : 0;
    key.alphaFunc = r[rs::AlphaTestEnable] ? uint8_t(std::clamp<uint32_t>(r[rs::AlphaFunc], 1, 8)) : 0;
    for (uint32_t i = 0; i < kStageCount; ++i) {
        const auto& t = stageStates_[i];
        StageKey& s = key.stages[i];
        s.colorOp = uint8_t(std::clamp<uint32_t>(t[tss::ColorOp], 1, 26));
        if (s.colorOp == top::Disable) break;
        s.colorArg0 = uint8_t(t[tss::ColorArg0]);
        s.colorArg1 = uint8_t(t[tss::ColorArg1]);
        s.colorArg2 = uint8_t(t[tss::ColorArg2]);
        s.alphaOp = uint8_t(std::clamp<uint32_t>(t[tss::AlphaOp], 1, 26));
        s.alphaArg0 = uint8_t(t[tss::AlphaArg0]);
        s.alphaArg1 = uint8_t(t[tss::AlphaArg1]);
        s.alphaArg2 = uint8_t(t[tss::AlphaArg2]);
        s.resultTemp = (t[tss::ResultArg] & ta::SelectMask) == ta::Temp ? 1 : 0;
        s.textureKind = textures_[i] ? (textures_[i]->isCube() ? 2 : 1) : 0;
        // A stage whose operation reads a texture it does not have passes the current
        // value on, so untextured passes draw in their diffuse colour.
        if (!s.textureKind) {
            if (readsTexture(s.colorOp, s.colorArg0, s.colorArg1, s.colorArg2)) {
                s.colorOp = top::SelectArg1;
                s.colorArg1 = ta::Current;
            }
            if (readsTexture(s.alphaOp, s.alphaArg0, s.alphaArg1, s.alphaArg2)) {
                s.alphaOp = top::SelectArg1;
                s.alphaArg1 = ta::Current;
            }
        }
        s.coordIndex = uint8_t(t[tss::TexCoordIndex] & 7);
        s.coordGen = uint8_t((t[tss::TexCoordIndex] >> 16) & 0xF);
        const uint32_t flags = t[tss::TextureTransformFlags];
        s.transformCount = uint8_t(std::min<uint32_t>(flags & 0xFF, 4));
        s.projected = (flags & ttff::Projected) ? 1 : 0;
        if (vertexShader_) {
            s.coordIndex = uint8_t(i);
            s.coordGen = 0;
            s.transformCount = 0;
        }
    }
    Program* p = programs_->get(key, vertexShader_ ? &vertexShader_->source() : nullptr);
    if (!p) return nullptr;
    if (program_ != p->name) ++counts_.programChanges;
    glUseProgram(p->name);
    program_ = p->name;
    return p;
}

void Device::applyUniforms(Program& prog) {
    const auto& r = renderStates_;
    const auto sent = [this](uint64_t bytes) {
        ++counts_.uniformUploads;
        counts_.uniformBytes += bytes;
    };
    // Uniform groups this program has not seen yet.
    if (prog.versions[kTransformGroup] != versions_[kTransformGroup]) {
        prog.versions[kTransformGroup] = versions_[kTransformGroup];
        sent(64 + 64 + 36 + 16);
        const Matrix wv = multiply(world_, view_);
        glUniformMatrix4fv(prog.worldView, 1, GL_FALSE, &wv.m[0][0]);
        glUniformMatrix4fv(prog.projection, 1, GL_FALSE, &projection_.m[0][0]);
        float n[9];
        normalMatrix(wv, n);
        glUniformMatrix3fv(prog.normalMatrix, 1, GL_FALSE, n);
        glUniform4f(prog.viewportRect, float(viewport_.x), float(viewport_.y),
                    2.0f / float(std::max(1u, viewport_.width)),
                    2.0f / float(std::max(1u, viewport_.height)));
    }
    if (prog.versions[kTexMatrixGroup] != versions_[kTexMatrixGroup]) {
        prog.versions[kTexMatrixGroup] = versions_[kTexMatrixGroup];
        sent(sizeof textureTransforms_);
        glUniformMatrix4fv(prog.texMatrix, 8, GL_FALSE, &textureTransforms_[0].m[0][0]);
    }
    if (prog.versions[kLightGroup] != versions_[kLightGroup]) {
        prog.versions[kLightGroup] = versions_[kLightGroup];
        glUniform4fv(prog.matDiffuse, 1, &material_.diffuse.r);
        glUniform4fv(prog.matAmbient, 1, &material_.ambient.r);
        glUniform4fv(prog.matSpecular, 1, &material_.specular.r);
        glUniform4fv(prog.matEmissive, 1, &material_.emissive.r);
        glUniform1f(prog.matPower, material_.power);
        float ambient[4];
        colourFloats(r[rs::Ambient], ambient);
        glUniform4fv(prog.globalAmbient, 1, ambient);
        float dirs[kMaxLights][3], diffuse[kMaxLights][4], specular[kMaxLights][4], amb[kMaxLights][4];
        int count = 0;
        for (uint32_t i = 0; i < kMaxLights; ++i) {
            if (!lightEnabled_[i] || lights_[i].type != LightType::Directional) continue;
            const Vector3& d = lights_[i].direction;
            float v[3];
            for (int k = 0; k < 3; ++k)
                v[k] = d.x * view_.m[0][k] + d.y * view_.m[1][k] + d.z * view_.m[2][k];
            const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            for (int k = 0; k < 3; ++k)
                dirs[count][k] = len > 0 ? v[k] / len : 0.0f;
            std::memcpy(diffuse[count], &lights_[i].diffuse.r, 16);
            std::memcpy(specular[count], &lights_[i].specular.r, 16);
            std::memcpy(amb[count], &lights_[i].ambient.r, 16);
            ++count;
        }
        glUniform1i(prog.lightCount, count);
        sent(4 * 16 + 4 + 16 + 4 + uint64_t(count) * (12 + 3 * 16));
        if (count) {
            glUniform3fv(prog.lightDir, count, dirs[0]);
            glUniform4fv(prog.lightDiffuse, count, diffuse[0]);
            glUniform4fv(prog.lightSpecular, count, specular[0]);
            glUniform4fv(prog.lightAmbient, count, amb[0]);
        }
    }
    if (prog.versions[kFogGroup] != versions_[kFogGroup]) {
        prog.versions[kFogGroup] = versions_[kFogGroup];
        sent(32);
        // Depth for fog is w under a perspective projection, z otherwise.
        const float useW = projection_.m[2][3] != 0.0f ? 1.0f : 0.0f;
        glUniform4f(prog.fogParams, bitsFloat(r[rs::FogStart]), bitsFloat(r[rs::FogEnd]),
                    bitsFloat(r[rs::FogDensity]), useW);
        float c[4];
        colourFloats(r[rs::FogColor], c);
        glUniform4fv(prog.fogColor, 1, c);
    }
    if (prog.versions[kPointGroup] != versions_[kPointGroup]) {
        prog.versions[kPointGroup] = versions_[kPointGroup];
        sent(28);
        glUniform4f(prog.pointParams, bitsFloat(r[rs::PointSize]), bitsFloat(r[rs::PointSizeMin]),
                    bitsFloat(r[rs::PointSizeMax]), float(viewport_.height));
        glUniform3f(prog.pointScale, bitsFloat(r[rs::PointScaleA]), bitsFloat(r[rs::PointScaleB]),
                    bitsFloat(r[rs::PointScaleC]));
    }
    if (prog.versions[kPixelGroup] != versions_[kPixelGroup]) {
        prog.versions[kPixelGroup] = versions_[kPixelGroup];
        sent(16 + 16 * kStageCount + 4);
        float c[4];
        colourFloats(r[rs::TextureFactor], c);
        glUniform4fv(prog.tfactor, 1, c);
        float constants[kStageCount][4];
        for (uint32_t i = 0; i < kStageCount; ++i)
            colourFloats(stageStates_[i][tss::Constant], constants[i]);
        glUniform4fv(prog.stageConstant, GLsizei(kStageCount), constants[0]);
        glUniform1f(prog.alphaRef, float(r[rs::AlphaRef] & 0xFF));
    }
    if (prog.constants >= 0 && prog.versions[kConstantGroup] != versions_[kConstantGroup]) {
        if (prog.constantCount && constantsSince_ != 0 && prog.versions[kConstantGroup] == constantsSince_) {
            // Registers past the program's highest are not its own.
            const uint32_t high = std::min(constantsDirtyHigh_, prog.constantCount);
            if (constantsDirtyLow_ < high) {
                glUniform4fv(prog.constants + GLint(constantsDirtyLow_), GLsizei(high - constantsDirtyLow_),
                             vertexConstants_[constantsDirtyLow_]);
                sent(16 * uint64_t(high - constantsDirtyLow_));
            }
        } else {
            glUniform4fv(prog.constants, GLsizei(kVertexConstantCount), vertexConstants_[0]);
            sent(sizeof vertexConstants_);
        }
        prog.versions[kConstantGroup] = versions_[kConstantGroup];
        constantsSince_ = versions_[kConstantGroup];
        constantsDirtyLow_ = kVertexConstantCount;
        constantsDirtyHigh_ = 0;
    }
}

bool Device::prepareDraw(const uint8_t* userVertices, uint32_t userStride, int32_t) {
    if (!declaration_ || !renderTarget_) return false;
    if (dirty_ & kTarget) applyTarget();
    applyRasterState();
    if ((dirty_ & kProgram) || program_ == ~0u || !activeProgram_) {
        activeProgram_ = selectProgram();
        if (!activeProgram_) return false;
    }
    applyUniforms(*activeProgram_);
    applySamplers();
    if ((dirty_ & kVertex) || userVertices) {
        ++counts_.vertexSetups;
        uint32_t enabled = 0;
        for (const VertexElement& e : declaration_->elements()) {
            const int loc = attributeLocation(e);
            if (loc < 0) continue;
            GLuint buffer;
            uintptr_t offset;
            GLsizei stride;
            if (userVertices) {
                if (e.stream != 0) continue;
                buffer = streamBuffer_;
                offset = e.offset;
                stride = GLsizei(userStride);
            } else {
                const Stream& s = streams_[e.stream];
                if (!s.buffer) return false;
                buffer = s.buffer->glName();
                offset = uintptr_t(s.offset) + e.offset;
                stride = GLsizei(s.stride);
            }
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            attributePointer(GLuint(loc), e.type, stride, offset);
            enabled |= 1u << loc;
        }
        for (int loc = 0; loc < 13; ++loc) {
            const uint32_t bit = 1u << loc;
            if ((enabled & bit) && !(enabledAttributes_ & bit))
                glEnableVertexAttribArray(GLuint(loc));
            else if (!(enabled & bit) && (enabledAttributes_ & bit))
                glDisableVertexAttribArray(GLuint(loc));
        }
        enabledAttributes_ = enabled;
    }
    dirty_ = userVertices ? uint32_t(kVertex) : 0u;
    return true;
}

// True when vertices first to first + count - 1 of every stream the declaration reads lie
// inside its buffer: a draw never makes GL read past a buffer's end.
void Device::countDraw(uint32_t primitives, uint32_t vertices, uint32_t indices, uint64_t userBytes) {
    ++counts_.draws;
    counts_.primitives += primitives;
    counts_.vertices += vertices;
    counts_.indices += indices;
    if (userBytes) {
        ++counts_.bufferUploads;
        counts_.bufferUploadBytes += userBytes;
    }
    // A software renderer draws nothing of a batch until it is flushed: handed the frame in
    // parts, its threads draw while this one still sends the rest.
    batchPrimitives_ += primitives;
    if (softwareRenderer_ && (batchPrimitives_ >= 16384 || ++batchDraws_ >= 64)) {
        glFlush();
        ++counts_.flushes;
        batchPrimitives_ = batchDraws_ = 0;
    }
}

bool Device::streamsHold(int64_t first, uint32_t count) const {
    if (!declaration_ || first < 0 || count == 0) return false;
    for (const VertexElement& e : declaration_->elements()) {
        const Stream& s = streams_[e.stream];
        // GL reads a stride of 0 as tightly packed, not as one vertex for all.
        if (!s.buffer || s.stride == 0) return false;
        const uint64_t end =
            uint64_t(s.offset) + uint64_t(first + count - 1) * s.stride + e.offset + declTypeSize(e.type);
        if (end > s.buffer->size()) return false;
    }
    return true;
}

// A user-memory vertex must hold what the declaration reads of it.
bool Device::userStrideHolds(uint32_t stride) const {
    return declaration_ && stride != 0 && stride >= declaration_->streamStride(0);
}

Result Device::drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    Guard guard(*this);
    const uint32_t count = verticesFor(type, primitiveCount);
    if (count == 0 || !streamsHold(startVertex, count)) return Result::InvalidCall;
    if (!prepareDraw(nullptr, 0, 0)) return Result::InvalidCall;
    glDrawArrays(glPrimitive(type), GLint(startVertex), GLsizei(count));
    countDraw(primitiveCount, count, 0, 0);
    return Result::Ok;
}

// The indices are the caller's promise to stay within minIndex to minIndex + vertexCount - 1.
Result Device::drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                    uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) {
    Guard guard(*this);
    const uint32_t count = verticesFor(type, primitiveCount);
    if (count == 0 || !indices_ || !streamsHold(int64_t(baseVertex) + minIndex, vertexCount))
        return Result::InvalidCall;
    const uint32_t indexBytes = indices_->format() == Format::Index32 ? 4 : 2;
    if ((uint64_t(startIndex) + count) * indexBytes > indices_->size()) return Result::InvalidCall;
    if (!prepareDraw(nullptr, 0, baseVertex)) return Result::InvalidCall;
    if (boundElements_ != indices_->glName()) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_->glName());
        boundElements_ = indices_->glName();
    }
    glDrawElementsBaseVertex(glPrimitive(type), GLsizei(count),
                             indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(uintptr_t(startIndex) * indexBytes), baseVertex);
    countDraw(primitiveCount, vertexCount, count, 0);
    return Result::Ok;
}

Result Device::drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                               uint32_t stride) {
    Guard guard(*this);
    const uint32_t count = verticesFor(type, primitiveCount);
    if (count == 0 || !vertices || !userStrideHolds(stride)) return Result::InvalidCall;
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(count) * stride), vertices, GL_STREAM_DRAW);
    if (!prepareDraw(static_cast<const uint8_t*>(vertices), stride, 0)) return Result::InvalidCall;
    glDrawArrays(glPrimitive(type), 0, GLsizei(count));
    countDraw(primitiveCount, count, 0, size_t(count) * stride);
    return Result::Ok;
}

Result Device::drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                      uint32_t primitiveCount, const void* indices, Format indexFormat,
                                      const void* vertices, uint32_t stride) {
    Guard guard(*this);
    const uint32_t count = verticesFor(type, primitiveCount);
    if (count == 0 || !indices || !vertices || !userStrideHolds(stride) ||
        (indexFormat != Format::Index16 && indexFormat != Format::Index32))
        return Result::InvalidCall;
    const uint32_t indexBytes = indexFormat == Format::Index32 ? 4 : 2;
    glBindBuffer(GL_ARRAY_BUFFER, streamBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr((uint64_t(minIndex) + vertexCount) * stride), vertices,
                 GL_STREAM_DRAW);
    if (!prepareDraw(static_cast<const uint8_t*>(vertices), stride, 0)) return Result::InvalidCall;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndexBuffer_);
    boundElements_ = streamIndexBuffer_;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(count) * indexBytes), indices, GL_STREAM_DRAW);
    glDrawElements(glPrimitive(type), GLsizei(count), indexBytes == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   nullptr);
    countDraw(primitiveCount, vertexCount, count,
              (uint64_t(minIndex) + vertexCount) * stride + uint64_t(count) * indexBytes);
    return Result::Ok;
}

} // namespace platform
