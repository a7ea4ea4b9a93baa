#include "platform/gfx/device.h"

#include "platform/gfx/gl.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/program_cache.h"
#include "platform/os/display_connection.h"
#include "platform/os/driver_leaks.h"
#include "platform/os/trace.h"
#include "platform/os/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>

namespace platform {

namespace {

// What a change of state makes stale.
enum Dirty : uint32_t {
    kTarget = 1u << 0,
    kDepth = 1u << 1,
    kBlend = 1u << 2,
    kStencil = 1u << 3,
    kRaster = 1u << 4,
    kProgram = 1u << 5,
    kVertex = 1u << 6,
    kTextures = 1u << 7,
};

// Uniform groups, each with a version the programs compare against.
enum Group : uint32_t {
    kTransformGroup,
    kTexMatrixGroup,
    kLightGroup,
    kFogGroup,
    kPointGroup,
    kPixelGroup,
    kConstantGroup,
    kGroupCount,
};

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

void colourFloats(uint32_t argb, float out[4]) {
    out[0] = float((argb >> 16) & 255) / 255.0f;
    out[1] = float((argb >> 8) & 255) / 255.0f;
    out[2] = float(argb & 255) / 255.0f;
    out[3] = float(argb >> 24) / 255.0f;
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

// The back buffer's rows are stored top first, the window's bottom first: the window's
// top takes the picture's first row.
const char* kPresentVertex = R"(#version 330 core
out vec2 uv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    uv = vec2(p.x, 1.0 - p.y);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kPresentFragment = R"(#version 330 core
in vec2 uv;
uniform sampler2D uImage;
uniform sampler2D uRamp;
out vec4 colour;
void main() {
    vec3 c = texture(uImage, uv).rgb;
    vec3 i = (floor(c * 255.0 + 0.5) + 0.5) / 256.0;
    colour = vec4(texture(uRamp, vec2(i.r, 0.5)).r, texture(uRamp, vec2(i.g, 0.5)).g,
                  texture(uRamp, vec2(i.b, 0.5)).b, 1.0);
}
)";

const char* kCopyVertex = R"(#version 330 core
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kCopyFragment = R"(#version 330 core
uniform sampler2D uImage;
out vec4 colour;
void main() {
    colour = texelFetch(uImage, ivec2(gl_FragCoord.xy), 0);
}
)";

uint64_t nowMs() {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Resources

Resource::Resource(Device* device, Pool pool) : device_(device), pool_(pool) {
    if (device_) device_->track(this);
}

Resource::~Resource() = default;

uint32_t Resource::release() {
    const uint32_t left = --refs_;
    if (left == 0) {
        if (Device* d = device_) {
            Device::Guard guard(*d);
            destroyGl();
            d->untrack(this);
        }
        delete this;
    }
    return left;
}

void Device::track(Resource* r) {
    resources_.insert(r);
}
void Device::untrack(Resource* r) {
    resources_.erase(r);
}

void Device::textureDestroyed(BaseTexture* t) {
    for (uint32_t i = 0; i < kStageCount; ++i)
        if (textures_[i] == t) textures_[i] = nullptr;
    staleSamples_.erase(std::remove(staleSamples_.begin(), staleSamples_.end(), t), staleSamples_.end());
    boundTextures_.fill(~0u);
}

void Device::surfaceDestroyed(Surface* s) {
    for (auto it = framebuffers_.begin(); it != framebuffers_.end();) {
        if (it->first.first == s || it->first.second == s) {
            glDeleteFramebuffers(1, &it->second);
            it = framebuffers_.erase(it);
        } else {
            ++it;
        }
    }
    dirty_ |= kTarget;
}

// ---------------------------------------------------------------------------------------------
// Threads: one caller at a time; the context follows the caller.

void Device::enter() {
    const auto me = std::this_thread::get_id();
    std::unique_lock lock(mutex_);
    if (busy_ && busyThread_ == me) {
        ++depth_;
        return;
    }
    ++waiters_;
    for (;;) {
        // Someone holding the device waits for the context this thread still has current.
        if (contextThread_ == me && releaseRequested_) {
            SDL_GL_MakeCurrent(window_, nullptr);
            contextThread_ = {};
            releaseRequested_ = false;
            cv_.notify_all();
        }
        if (!busy_) break;
        cv_.wait(lock);
    }
    --waiters_;
    busy_ = true;
    busyThread_ = me;
    depth_ = 1;
    if (me != homeThread_) lastGuestEntry_ = nowMs();
    if (contextThread_ != me) {
        if (contextThread_ != std::thread::id()) {
            releaseRequested_ = true;
            cv_.notify_all();
            cv_.wait(lock, [&] { return contextThread_ == std::thread::id(); });
        }
        SDL_GL_MakeCurrent(window_, context_);
        contextThread_ = me;
    }
}

void Device::leave() {
    std::unique_lock lock(mutex_);
    if (--depth_ > 0) return;
    const auto me = std::this_thread::get_id();
    // A guest thread, or the home thread while a guest is active, lets the context go so
    // that the other side need not wait for this thread's next call.
    const bool guestActive = me == homeThread_ && nowMs() - lastGuestEntry_ < 250;
    if (contextThread_ == me && (waiters_ > 0 || releaseRequested_ || me != homeThread_ || guestActive)) {
        glFlush();
        ++counts_.flushes;
        SDL_GL_MakeCurrent(window_, nullptr);
        contextThread_ = {};
        releaseRequested_ = false;
    }
    busy_ = false;
    cv_.notify_all();
}

void Device::releaseContext() {
    Guard guard(*this);
    std::lock_guard lock(mutex_);
    glFlush();
    SDL_GL_MakeCurrent(window_, nullptr);
    contextThread_ = {};
    releaseRequested_ = false;
    cv_.notify_all();
}

Device::ScopedLock::ScopedLock(Device& device) : device_(device) {
    device_.enter();
}
Device::ScopedLock::~ScopedLock() {
    device_.leave();
}

// ---------------------------------------------------------------------------------------------
// Lifetime

std::unique_ptr<Device> Device::create(SDL_Window* window, const PresentParameters& params) {
    if (!window) return nullptr;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // What the driver allocates for itself lives as long as the process.
    const DriverAllocations driverSetUp;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        trace(TraceLevel::Error, "Gfx", "no OpenGL 3.3 core context: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<Device> device(new Device(window, context));
    if (!device->init(params)) return nullptr;
    return device;
}

Device::Device(SDL_Window* window, void* context)
    : window_(window), context_(context), homeThread_(std::this_thread::get_id()) {
    contextThread_ = homeThread_;
}

bool Device::init(const PresentParameters& params) {
    Guard guard(*this);
    clearGlErrors();
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    renderer_ = renderer ? renderer : "";
    softwareRenderer_ =
        renderer_.find("llvmpipe") != std::string::npos || renderer_.find("softpipe") != std::string::npos;
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    bool anisotropic = false, copyImage = false;
    for (GLint i = 0; i < extensions; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (!e) continue;
        // A software renderer decodes a compressed block at every fetch: its textures are
        // decoded once, at upload, instead (the same texels, a third of the frame's time).
        if (!std::strcmp(e, "GL_EXT_texture_compression_s3tc") && !softwareRenderer_) nativeS3tc_ = true;
        if (!std::strcmp(e, "GL_ARB_copy_image")) copyImage = true;
        if (!std::strcmp(e, "GL_EXT_texture_filter_anisotropic") ||
            !std::strcmp(e, "GL_ARB_texture_filter_anisotropic"))
            anisotropic = true;
    }
    sampleCopies_ = softwareRenderer_ && copyImage;
    if (anisotropic && !softwareRenderer_) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &maxAnisotropy_);
    GLint textureSize = 0, renderbufferSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &textureSize);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSize);
    maxSurfaceSize_ = uint32_t(std::max(1, std::min(textureSize, renderbufferSize)));
    // Anisotropic filtering on a software renderer costs seconds a frame.
    if (softwareRenderer_) maxAnisotropy_ = 1.0f;

    programs_ = std::make_unique<ProgramCache>();
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenVertexArrays(1, &presentArray_);
    glGenBuffers(1, &streamBuffer_);
    glGenBuffers(1, &streamIndexBuffer_);
    glGenSamplers(GLsizei(kStageCount), samplers_.data());
    for (uint32_t i = 0; i < kStageCount; ++i)
        glBindSampler(i, samplers_[i]);
    glGenFramebuffers(1, &readFramebuffer_);
    glGenFramebuffers(1, &drawFramebuffer_);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glEnable(GL_PROGRAM_POINT_SIZE);
    // Rows are stored top first, so sprite coordinates start at the stored first row.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    glFrontFace(GL_CCW);

    const GLuint vs = compileShader(GL_VERTEX_SHADER, kPresentVertex);
    const GLuint fs = compileShader(GL_FRAGMENT_SHADER, kPresentFragment);
    presentProgram_ = vs && fs ? linkProgram(vs, fs) : 0;
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!presentProgram_) return false;
    const GLuint copyVs = compileShader(GL_VERTEX_SHADER, kCopyVertex);
    const GLuint copyFs = compileShader(GL_FRAGMENT_SHADER, kCopyFragment);
    copyProgram_ = copyVs && copyFs ? linkProgram(copyVs, copyFs) : 0;
    glDeleteShader(copyVs);
    glDeleteShader(copyFs);
    if (!copyProgram_) return false;
    glUseProgram(copyProgram_);
    glUniform1i(glGetUniformLocation(copyProgram_, "uImage"), 0);
    glUseProgram(presentProgram_);
    glUniform1i(glGetUniformLocation(presentProgram_, "uImage"), 0);
    glUniform1i(glGetUniformLocation(presentProgram_, "uRamp"), 1);
    glUseProgram(0);
    glGenTextures(1, &gammaTexture_);
    gamma_ = GammaRamp::identity();

    params_ = params;
    backBuffer_ = new Surface(this, Surface::Kind::BackBuffer);
    front_ = new Surface(this, Surface::Kind::RenderTarget);
    autoDepth_ = new Surface(this, Surface::Kind::DepthStencil);
    if (!backBufferFits(params_) || !createBackBuffer()) return false;
    setGammaRamp(gamma_);
    setDefaultStates();
    SDL_GL_SetSwapInterval(int(params_.presentationInterval));
    trace(TraceLevel::Info, "Gfx", "device on %s%s", renderer_.c_str(),
          softwareRenderer_ ? " (software, anisotropy off)" : "");
    return noGlErrors();
}

bool Device::backBufferFits(const PresentParameters& params) const {
    return std::max(1u, params.backBufferWidth) <= maxSurfaceSize_ &&
           std::max(1u, params.backBufferHeight) <= maxSurfaceSize_;
}

void Device::releaseBindings() {
    for (auto& t : textures_)
        if (t) t->release();
    textures_.fill(nullptr);
    for (auto& s : streams_)
        if (s.buffer) s.buffer->release();
    streams_.fill({});
    if (indices_) indices_->release();
    indices_ = nullptr;
    if (declaration_) declaration_->release();
    declaration_ = nullptr;
    if (vertexShader_) vertexShader_->release();
    vertexShader_ = nullptr;
    if (renderTarget_) renderTarget_->release();
    renderTarget_ = nullptr;
    if (depthStencil_) depthStencil_->release();
    depthStencil_ = nullptr;
}

Device::~Device() {
    {
        Guard guard(*this);
        releaseBindings();
        for (auto& [fvf, decl] : fvfDeclarations_)
            decl->release();
        fvfDeclarations_.clear();
        destroyBackBuffer();
        backBuffer_->release();
        front_->release();
        autoDepth_->release();
        if (!resources_.empty())
            trace(TraceLevel::Warning, "Gfx", "%zu resources outlive the device", resources_.size());
        for (Resource* r : resources_) {
            r->destroyGl();
            r->device_ = nullptr;
        }
        resources_.clear();
        for (auto& [key, fb] : framebuffers_)
            glDeleteFramebuffers(1, &fb);
        framebuffers_.clear();
        programs_.reset();
        glDeleteProgram(presentProgram_);
        glDeleteProgram(copyProgram_);
        glDeleteTextures(1, &gammaTexture_);
        glDeleteSamplers(GLsizei(kStageCount), samplers_.data());
        glDeleteFramebuffers(1, &readFramebuffer_);
        glDeleteFramebuffers(1, &drawFramebuffer_);
        glDeleteBuffers(1, &streamBuffer_);
        glDeleteBuffers(1, &streamIndexBuffer_);
        glDeleteVertexArrays(1, &vertexArray_);
        glDeleteVertexArrays(1, &presentArray_);
    }
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

bool Device::createBackBuffer() {
    const Format f = params_.backBufferFormat == Format::R5G6B5     ? Format::R5G6B5
                     : params_.backBufferFormat == Format::A8R8G8B8 ? Format::A8R8G8B8
                                                                    : Format::X8R8G8B8;
    const uint32_t w = std::max(1u, params_.backBufferWidth), h = std::max(1u, params_.backBufferHeight);
    backBuffer_->format_ = f;
    backBuffer_->width_ = w;
    backBuffer_->height_ = h;
    glGenTextures(1, &backBuffer_->glName_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, backBuffer_->glName_);
    boundTextures_[0] = ~0u;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, f == Format::R5G6B5 ? GL_RGB565 : GL_RGBA8, GLsizei(w), GLsizei(h), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    front_->format_ = Format::X8R8G8B8;
    front_->width_ = w;
    front_->height_ = h;
    glGenTextures(1, &front_->glName_);
    glBindTexture(GL_TEXTURE_2D, front_->glName_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Black until the first present, cleared by GL rather than from a copy in memory.
    glBindFramebuffer(GL_FRAMEBUFFER, framebufferFor(front_, nullptr));
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    dirty_ |= kTarget | kRaster;
    autoDepth_->format_ = Format::D24S8;
    autoDepth_->width_ = w;
    autoDepth_->height_ = h;
    glGenRenderbuffers(1, &autoDepth_->glName_);
    glBindRenderbuffer(GL_RENDERBUFFER, autoDepth_->glName_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(w), GLsizei(h));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return noGlErrors();
}

void Device::destroyBackBuffer() {
    surfaceDestroyed(backBuffer_);
    surfaceDestroyed(front_);
    surfaceDestroyed(autoDepth_);
    glDeleteTextures(1, &front_->glName_);
    front_->glName_ = 0;
    glDeleteTextures(1, &backBuffer_->glName_);
    glDeleteRenderbuffers(1, &autoDepth_->glName_);
    backBuffer_->glName_ = 0;
    autoDepth_->glName_ = 0;
}

void Device::setDefaultStates() {
    renderStates_.fill(0);
    auto r = [&](uint32_t s, uint32_t v) { renderStates_[s] = v; };
    r(rs::ZEnable, params_.enableAutoDepthStencil ? 1 : 0);
    r(rs::FillMode, uint32_t(Fill::Solid));
    r(rs::ShadeMode, uint32_t(Shade::Gouraud));
    r(rs::ZWriteEnable, 1);
    r(rs::LastPixel, 1);
    r(rs::SrcBlend, uint32_t(Blend::One));
    r(rs::DestBlend, uint32_t(Blend::Zero));
    r(rs::CullMode, uint32_t(Cull::Ccw));
    r(rs::ZFunc, uint32_t(Cmp::LessEqual));
    r(rs::AlphaFunc, uint32_t(Cmp::Always));
    r(rs::FogEnd, floatBits(1.0f));
    r(rs::FogDensity, floatBits(1.0f));
    for (uint32_t s : {rs::StencilFail, rs::StencilZFail, rs::StencilPass, rs::CcwStencilFail,
                       rs::CcwStencilZFail, rs::CcwStencilPass})
        r(s, uint32_t(StencilOp::Keep));
    r(rs::StencilFunc, uint32_t(Cmp::Always));
    r(rs::CcwStencilFunc, uint32_t(Cmp::Always));
    r(rs::StencilMask, 0xFFFFFFFF);
    r(rs::StencilWriteMask, 0xFFFFFFFF);
    r(rs::TextureFactor, 0xFFFFFFFF);
    r(rs::Clipping, 1);
    r(rs::Lighting, 1);
    r(rs::ColorVertex, 1);
    r(rs::LocalViewer, 1);
    r(rs::DiffuseMaterialSource, uint32_t(MaterialSource::Color1));
    r(rs::SpecularMaterialSource, uint32_t(MaterialSource::Color2));
    r(rs::PointSize, floatBits(1.0f));
    r(rs::PointSizeMin, floatBits(1.0f));
    r(rs::PointSizeMax, floatBits(64.0f));
    r(rs::PointScaleA, floatBits(1.0f));
    r(rs::MultisampleAntialias, 1);
    r(rs::MultisampleMask, 0xFFFFFFFF);
    r(rs::ColorWriteEnable, colorwrite::All);
    r(rs::ColorWriteEnable + 22, colorwrite::All);
    r(rs::ColorWriteEnable + 23, colorwrite::All);
    r(rs::ColorWriteEnable + 24, colorwrite::All);
    r(rs::BlendOp, uint32_t(BlendOp::Add));
    r(rs::BlendFactor, 0xFFFFFFFF);
    r(rs::SrcBlendAlpha, uint32_t(Blend::One));
    r(rs::DestBlendAlpha, uint32_t(Blend::Zero));
    r(rs::BlendOpAlpha, uint32_t(BlendOp::Add));
    for (uint32_t s = 0; s < kStageCount; ++s) {
        auto& t = stageStates_[s];
        t.fill(0);
        t[tss::ColorOp] = s == 0 ? top::Modulate : top::Disable;
        t[tss::ColorArg1] = ta::Texture;
        t[tss::ColorArg2] = ta::Current;
        t[tss::AlphaOp] = s == 0 ? top::SelectArg1 : top::Disable;
        t[tss::AlphaArg1] = ta::Texture;
        t[tss::AlphaArg2] = ta::Current;
        t[tss::TexCoordIndex] = s;
        t[tss::ColorArg0] = ta::Current;
        t[tss::AlphaArg0] = ta::Current;
        t[tss::ResultArg] = ta::Current;
        auto& p = samplerStates_[s];
        p.fill(0);
        p[ss::AddressU] = p[ss::AddressV] = p[ss::AddressW] = uint32_t(TextureAddress::Wrap);
        p[ss::MagFilter] = p[ss::MinFilter] = uint32_t(TextureFilter::Point);
        p[ss::MipFilter] = uint32_t(TextureFilter::None);
        p[ss::MaxAnisotropy] = 1;
        textureTransforms_[s] = Matrix();
    }
    world_ = view_ = projection_ = Matrix();
    lights_.fill(Light());
    lightEnabled_.fill(false);
    lightsChanged();
    material_ = Material();
    std::memset(vertexConstants_, 0, sizeof vertexConstants_);

    releaseBindings();
    renderTarget_ = backBuffer_;
    renderTarget_->addRef();
    depthStencil_ = params_.enableAutoDepthStencil ? autoDepth_ : nullptr;
    if (depthStencil_) depthStencil_->addRef();
    viewport_ = {0, 0, backBuffer_->width_, backBuffer_->height_, 0.0f, 1.0f};
    scissor_ = {0, 0, int32_t(backBuffer_->width_), int32_t(backBuffer_->height_)};
    markAllDirty();
}

void Device::markAllDirty() {
    dirty_ = ~0u;
    samplerDirty_ = ~0u;
    for (auto& v : versions_)
        ++v;
    constantsSince_ = 0; // every program takes all its registers again
    boundTextures_.fill(~0u);
    program_ = ~0u;
}

Result Device::testCooperativeLevel() {
    Guard guard(*this);
    return lost_ ? Result::DeviceNotReset : Result::Ok;
}

Result Device::reset(const PresentParameters& params) {
    Guard guard(*this);
    if (params.backBufferFormat != Format::A8R8G8B8 && params.backBufferFormat != Format::X8R8G8B8 &&
        params.backBufferFormat != Format::R5G6B5) {
        return Result::InvalidCall;
    }
    // A size no surface can have is refused with the device as it was.
    if (!backBufferFits(params)) return Result::InvalidCall;
    clearGlErrors();
    destroyBackBuffer();
    const bool resized = params.backBufferWidth != params_.backBufferWidth ||
                         params.backBufferHeight != params_.backBufferHeight;
    params_ = params;
    // A full screen follows the picture's size, as a mode of its own where the screen has one.
    if (resized) fitScreenMode(window_, int(params_.backBufferWidth), int(params_.backBufferHeight));
    if (!createBackBuffer()) {
        lost_ = true;
        return Result::DeviceLost;
    }
    lost_ = false;
    setDefaultStates();
    SDL_GL_SetSwapInterval(int(params_.presentationInterval));
    return Result::Ok;
}

PresentParameters Device::presentParameters() {
    Guard guard(*this);
    return params_;
}

uint64_t Device::presentCount() {
    Guard guard(*this);
    return presents_;
}

DeviceCounts Device::counts() {
    Guard guard(*this);
    DeviceCounts c = counts_;
    c.programsBuilt = programs_->builtCount();
    return c;
}

DeviceMemory Device::memory() {
    Guard guard(*this);
    DeviceMemory m;
    for (Resource* r : resources_) {
        if (const auto* t = dynamic_cast<const BaseTexture*>(r)) {
            ++m.textures;
            m.textureBytes += t->driverBytes();
            m.textureCopyBytes += t->copyBytes();
        } else if (const auto* b = dynamic_cast<const GpuBuffer*>(r)) {
            ++m.buffers;
            m.bufferBytes += b->size();
            m.bufferCopyBytes += b->copyBytes();
        }
    }
    return m;
}

DeviceCounts operator-(const DeviceCounts& a, const DeviceCounts& b) {
    DeviceCounts d;
    d.draws = a.draws - b.draws;
    d.primitives = a.primitives - b.primitives;
    d.clears = a.clears - b.clears;
    d.clearedPixels = a.clearedPixels - b.clearedPixels;
    d.programChanges = a.programChanges - b.programChanges;
    d.programsBuilt = a.programsBuilt - b.programsBuilt;
    d.targetChanges = a.targetChanges - b.targetChanges;
    d.framebufferChanges = a.framebufferChanges - b.framebufferChanges;
    d.framebuffersMade = a.framebuffersMade - b.framebuffersMade;
    d.blits = a.blits - b.blits;
    d.blitPixels = a.blitPixels - b.blitPixels;
    d.textureUploads = a.textureUploads - b.textureUploads;
    d.textureUploadBytes = a.textureUploadBytes - b.textureUploadBytes;
    d.bufferUploads = a.bufferUploads - b.bufferUploads;
    d.bufferUploadBytes = a.bufferUploadBytes - b.bufferUploadBytes;
    d.flushes = a.flushes - b.flushes;
    d.vertices = a.vertices - b.vertices;
    d.indices = a.indices - b.indices;
    d.swaps = a.swaps - b.swaps;
    d.uniformUploads = a.uniformUploads - b.uniformUploads;
    d.uniformBytes = a.uniformBytes - b.uniformBytes;
    d.vertexSetups = a.vertexSetups - b.vertexSetups;
    d.sampleCopies = a.sampleCopies - b.sampleCopies;
    return d;
}

void Device::setGammaRamp(const GammaRamp& ramp) {
    Guard guard(*this);
    gamma_ = ramp;
    std::array<uint16_t, 256 * 3> texels;
    for (int i = 0; i < 256; ++i) {
        texels[i * 3] = ramp.red[i];
        texels[i * 3 + 1] = ramp.green[i];
        texels[i * 3 + 2] = ramp.blue[i];
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, gammaTexture_);
    boundTextures_[0] = ~0u;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16, 256, 1, 0, GL_RGB, GL_UNSIGNED_SHORT, texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

GammaRamp Device::gammaRamp() {
    Guard guard(*this);
    return gamma_;
}

// The largest centred rectangle of the picture's shape on a window of w x h.
PictureArea pictureArea(int w, int h, uint32_t pictureWidth, uint32_t pictureHeight) {
    PictureArea area{0, 0, w, h};
    if (w <= 0 || h <= 0 || !pictureWidth || !pictureHeight) return area;
    const int64_t wide = int64_t(w) * pictureHeight, high = int64_t(h) * pictureWidth;
    if (wide > high) {
        area.width = int((int64_t(h) * pictureWidth + pictureHeight / 2) / pictureHeight);
        area.x = (w - area.width) / 2;
    } else if (wide < high) {
        area.height = int((int64_t(w) * pictureHeight + pictureWidth / 2) / pictureWidth);
        area.y = (h - area.height) / 2;
    }
    return area;
}

// Draws the last presented picture to the window through the gamma ramp and swaps. A
// window of another shape than the picture shows it whole between black bars.
void Device::showFront() {
    // Nothing is drawn on or shown in a window that another client destroyed: the driver
    // asks the server about a drawable that is gone, gets no answer it can use, and may
    // crash on it. The picture stays in the front surface.
    if (windowDestroyedElsewhere()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        markAllDirty();
        return;
    }
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const PictureArea area = pictureArea(w, h, front_->width_, front_->height_);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (area.width != w || area.height != h) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    // GL counts the window's rows from its bottom.
    glViewport(area.x, h - area.y - area.height, area.width, area.height);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glUseProgram(presentProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, front_->glName_);
    glBindSampler(0, 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gammaTexture_);
    glBindSampler(1, 0);
    glBindVertexArray(presentArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(vertexArray_);
    glBindSampler(0, samplers_[0]);
    glBindSampler(1, samplers_[1]);
    SDL_GL_SwapWindow(window_);
    ++counts_.swaps;
    markAllDirty();
}

Result Device::present() {
    Guard guard(*this);
    if (lost_) return Result::DeviceLost;
    // Looked up first: making a framebuffer binds it to both targets.
    // Drawn, not blitted: a software renderer blits on this thread, after waiting for the
    // frame's drawing to finish, where a draw is its own threads' work and waits for nothing.
    glBindFramebuffer(GL_FRAMEBUFFER, framebufferFor(front_, nullptr));
    const GLint w = GLint(backBuffer_->width_), h = GLint(backBuffer_->height_);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glUseProgram(copyProgram_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, backBuffer_->glName_);
    glBindSampler(0, 0);
    glBindVertexArray(presentArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(vertexArray_);
    glBindSampler(0, samplers_[0]);
    ++counts_.blits;
    counts_.blitPixels += uint64_t(w) * uint64_t(h);
    showFront();
    ++presents_;
    return Result::Ok;
}

bool Device::setSwapInterval(int interval) {
    Guard guard(*this);
    if (SDL_GL_SetSwapInterval(interval) != 0) return false;
    params_.presentationInterval = uint32_t(interval);
    return true;
}

Result Device::presentAgain() {
    Guard guard(*this);
    if (lost_) return Result::DeviceLost;
    showFront();
    return Result::Ok;
}

void Device::finish() {
    Guard guard(*this);
    glFinish();
}

bool Device::readPresented(std::vector<uint8_t>& bgra) {
    Guard guard(*this);
    const uint32_t w = front_->width_, h = front_->height_;
    try {
        bgra.assign(size_t(w) * h * 4, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    clearGlErrors();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebufferFor(front_, nullptr));
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    dirty_ |= kTarget;
    // The same lookup as the window's pass.
    for (size_t i = 0; i < bgra.size(); i += 4) {
        bgra[i] = uint8_t(gamma_.blue[bgra[i]] >> 8);
        bgra[i + 1] = uint8_t(gamma_.green[bgra[i + 1]] >> 8);
        bgra[i + 2] = uint8_t(gamma_.red[bgra[i + 2]] >> 8);
        bgra[i + 3] = 255;
    }
    return noGlErrors();
}

// ---------------------------------------------------------------------------------------------
// Targets

Result Device::beginScene() {
    Guard guard(*this);
    return Result::Ok;
}

Result Device::endScene() {
    Guard guard(*this);
    glFlush();
    ++counts_.flushes;
    return Result::Ok;
}

uint32_t Device::framebufferFor(const Surface* colour, const Surface* depth) {
    const auto key = std::make_pair(colour, depth);
    if (auto it = framebuffers_.find(key); it != framebuffers_.end()) return it->second;
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    ++counts_.framebuffersMade;
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    if (colour) {
        if (colour->kind_ == Surface::Kind::TextureLevel) {
            const BaseTexture* t = colour->texture_;
            const GLenum target =
                t->isCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + colour->face_ : GL_TEXTURE_2D;
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, t->glName(),
                                   GLint(colour->level_));
        } else {
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour->glName_, 0);
        }
    } else {
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }
    if (depth)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth->glName_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        trace(TraceLevel::Warning, "Gfx", "render target incomplete (0x%x)", status);
    framebuffers_[key] = fb;
    dirty_ |= kTarget;
    return fb;
}

void Device::markDrawnInto(const Surface* surface) {
    if (!surface || surface->kind_ != Surface::Kind::TextureLevel) return;
    BaseTexture* t = surface->texture_;
    if (!t || !t->sampleName_ || t->sampleStale_) return;
    t->sampleStale_ = true;
    staleSamples_.push_back(t);
}

void Device::refreshSampleCopies() {
    const BaseTexture* target = renderTarget_ && renderTarget_->kind_ == Surface::Kind::TextureLevel
                                    ? renderTarget_->texture_
                                    : nullptr;
    // The current target may still be drawn into: it stays out of date until it is left.
    auto kept = staleSamples_.begin();
    for (BaseTexture* t : staleSamples_) {
        if (t == target) {
            *kept++ = t;
            continue;
        }
        glCopyImageSubData(t->name_, GL_TEXTURE_2D, 0, 0, 0, 0, t->sampleName_, GL_TEXTURE_2D, 0, 0, 0, 0,
                           GLsizei(t->width_), GLsizei(t->height_), 1);
        t->sampleStale_ = false;
        ++counts_.sampleCopies;
    }
    staleSamples_.erase(kept, staleSamples_.end());
}

void Device::applyTarget() {
    ++counts_.targetChanges;
    markDrawnInto(renderTarget_);
    // Textures drawn into before a target of another kind (the back buffer after the
    // shadows) are copied while the driver has little else queued: the first draw that
    // samples one would otherwise wait for all that is queued by then.
    if (!staleSamples_.empty() && !(renderTarget_ && renderTarget_->kind_ == Surface::Kind::TextureLevel &&
                                    renderTarget_->texture_->sampleName_))
        refreshSampleCopies();
    const uint32_t framebuffer = framebufferFor(renderTarget_, depthStencil_);
    if (framebuffer != targetFramebuffer_) ++counts_.framebufferChanges;
    targetFramebuffer_ = framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(GLint(viewport_.x), GLint(viewport_.y), GLsizei(viewport_.width), GLsizei(viewport_.height));
    glDepthRange(viewport_.minZ, viewport_.maxZ);
    glScissor(scissor_.left, scissor_.top, scissor_.right - scissor_.left, scissor_.bottom - scissor_.top);
    ++versions_[kTransformGroup]; // the viewport is part of the transform uniforms
    ++versions_[kPointGroup];
}

Result Device::clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t color, float z,
                     uint32_t stencil) {
    Guard guard(*this);
    if (!renderTarget_ && !(flags & (clear::ZBuffer | clear::Stencil))) return Result::InvalidCall;
    if ((flags & (clear::ZBuffer | clear::Stencil)) && !depthStencil_) return Result::InvalidCall;
    if (dirty_ & kTarget) {
        applyTarget();
        dirty_ &= ~kTarget;
    }
    GLbitfield mask = 0;
    if (flags & clear::Target) {
        float c[4];
        colourFloats(color, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & clear::ZBuffer) {
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & clear::Stencil) {
        glClearStencil(GLint(stencil & 0xFF));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    // A clear covers the viewport, cut further by the rectangles when given and, as the
    // scissor test limits every write, by the scissor rectangle while that test is on.
    glEnable(GL_SCISSOR_TEST);
    int32_t vx0 = int32_t(viewport_.x), vy0 = int32_t(viewport_.y);
    int32_t vx1 = vx0 + int32_t(viewport_.width), vy1 = vy0 + int32_t(viewport_.height);
    if (renderStates_[rs::ScissorTestEnable]) {
        vx0 = std::max(vx0, scissor_.left);
        vy0 = std::max(vy0, scissor_.top);
        vx1 = std::min(vx1, scissor_.right);
        vy1 = std::min(vy1, scissor_.bottom);
    }
    auto clearRect = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        x0 = std::max(x0, vx0);
        y0 = std::max(y0, vy0);
        x1 = std::min(x1, vx1);
        y1 = std::min(y1, vy1);
        if (x0 >= x1 || y0 >= y1) return;
        glScissor(x0, y0, x1 - x0, y1 - y0);
        glClear(mask);
        ++counts_.clears;
        counts_.clearedPixels += uint64_t(x1 - x0) * uint64_t(y1 - y0);
    };
    if (rectCount && rects) {
        for (uint32_t i = 0; i < rectCount; ++i)
            clearRect(rects[i].left, rects[i].top, rects[i].right, rects[i].bottom);
    } else {
        clearRect(vx0, vy0, vx1, vy1);
    }
    glScissor(scissor_.left, scissor_.top, scissor_.right - scissor_.left, scissor_.bottom - scissor_.top);
    dirty_ |= kDepth | kStencil | kRaster;
    return Result::Ok;
}

Result Device::setViewport(const Viewport& vp) {
    Guard guard(*this);
    // The same viewport again has nothing to apply: presets set theirs before every draw.
    const Viewport& v = viewport_;
    if (vp.x == v.x && vp.y == v.y && vp.width == v.width && vp.height == v.height && vp.minZ == v.minZ &&
        vp.maxZ == v.maxZ)
        return Result::Ok;
    viewport_ = vp;
    dirty_ |= kTarget;
    return Result::Ok;
}

Viewport Device::getViewport() {
    Guard guard(*this);
    return viewport_;
}

Result Device::setScissorRect(const Rect& rect) {
    Guard guard(*this);
    scissor_ = rect;
    dirty_ |= kTarget;
    return Result::Ok;
}

Result Device::setRenderTarget(uint32_t index, Surface* surface) {
    Guard guard(*this);
    if (index != 0 || (surface && surface->kind_ == Surface::Kind::DepthStencil) || !surface)
        return Result::InvalidCall;
    if (surface->kind_ == Surface::Kind::TextureLevel && !(surface->texture_->usage() & usage::RenderTarget))
        return Result::InvalidCall;
    surface->addRef();
    if (renderTarget_) renderTarget_->release();
    renderTarget_ = surface;
    viewport_ = {0, 0, surface->width_, surface->height_, 0.0f, 1.0f};
    scissor_ = {0, 0, int32_t(surface->width_), int32_t(surface->height_)};
    dirty_ |= kTarget;
    return Result::Ok;
}

RefPtr<Surface> Device::getRenderTarget(uint32_t index) {
    Guard guard(*this);
    return index == 0 ? RefPtr<Surface>::share(renderTarget_) : nullptr;
}

Result Device::setDepthStencilSurface(Surface* surface) {
    Guard guard(*this);
    if (surface && surface->kind_ != Surface::Kind::DepthStencil) return Result::InvalidCall;
    if (surface) surface->addRef();
    if (depthStencil_) depthStencil_->release();
    depthStencil_ = surface;
    dirty_ |= kTarget;
    return Result::Ok;
}

RefPtr<Surface> Device::getDepthStencilSurface() {
    Guard guard(*this);
    return RefPtr<Surface>::share(depthStencil_);
}

RefPtr<Surface> Device::getBackBuffer() {
    Guard guard(*this);
    return RefPtr<Surface>::share(backBuffer_);
}

Result Device::stretchRect(Surface* source, const Rect* sourceRect, Surface* dest, const Rect* destRect,
                           TextureFilterType filter) {
    Guard guard(*this);
    if (!source || !dest || source->kind_ == Surface::Kind::DepthStencil ||
        dest->kind_ == Surface::Kind::DepthStencil)
        return Result::InvalidCall;
    const Rect s = sourceRect ? *sourceRect : Rect{0, 0, int32_t(source->width_), int32_t(source->height_)};
    const Rect d = destRect ? *destRect : Rect{0, 0, int32_t(dest->width_), int32_t(dest->height_)};
    auto inside = [](const Rect& r, const Surface* sf) {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
               r.right <= int32_t(sf->width_) && r.bottom <= int32_t(sf->height_);
    };
    if (!inside(s, source) || !inside(d, dest)) return Result::InvalidCall;
    const GLuint from = framebufferFor(source, nullptr);
    const GLuint to = framebufferFor(dest, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                      filter == TextureFilterType::Linear ? GL_LINEAR : GL_NEAREST);
    markDrawnInto(dest);
    ++counts_.blits;
    counts_.blitPixels += uint64_t(d.right - d.left) * uint64_t(d.bottom - d.top);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    dirty_ |= kTarget | kRaster;
    return Result::Ok;
}

// ---------------------------------------------------------------------------------------------
// Resource creation

// The resource's storage and GL objects; false (traced) when memory for them cannot be had,
// and the caller's reference then frees what was made.
template <class T> bool Device::createdGl(T& resource) {
    try {
        if (resource.createGl()) return true;
    } catch (const std::bad_alloc&) {
    }
    trace(TraceLevel::Warning, "Gfx", "out of memory for a new resource");
    return false;
}

RefPtr<Texture> Device::createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t use,
                                      Format format, Pool pool) {
    Guard guard(*this);
    if (width == 0 || height == 0 || width > 8192 || height > 8192 || !isTextureFormat(format) ||
        format == Format::P8 || ((use & usage::RenderTarget) && isCompressedFormat(format)))
        return nullptr;
    auto t = RefPtr<Texture>::adopt(new Texture(this, false, width, height, levels, use, format, pool));
    if (!createdGl(*t)) return nullptr;
    return t;
}

RefPtr<CubeTexture> Device::createCubeTexture(uint32_t edge, uint32_t levels, uint32_t use, Format format,
                                              Pool pool) {
    Guard guard(*this);
    if (edge == 0 || edge > 8192 || !isTextureFormat(format) || format == Format::P8 ||
        ((use & usage::RenderTarget) && isCompressedFormat(format)))
        return nullptr;
    auto t = RefPtr<CubeTexture>::adopt(new CubeTexture(this, true, edge, edge, levels, use, format, pool));
    if (!createdGl(*t)) return nullptr;
    return t;
}

RefPtr<VertexBuffer> Device::createVertexBuffer(uint32_t bytes, uint32_t use, uint32_t fvf, Pool pool) {
    Guard guard(*this);
    if (bytes == 0) return nullptr;
    auto b = RefPtr<VertexBuffer>::adopt(new VertexBuffer(this, bytes, use, fvf, pool));
    if (!createdGl(*b)) return nullptr;
    return b;
}

RefPtr<IndexBuffer> Device::createIndexBuffer(uint32_t bytes, uint32_t use, Format format, Pool pool) {
    Guard guard(*this);
    if (bytes == 0 || (format != Format::Index16 && format != Format::Index32)) return nullptr;
    auto b = RefPtr<IndexBuffer>::adopt(new IndexBuffer(this, bytes, use, format, pool));
    if (!createdGl(*b)) return nullptr;
    return b;
}

RefPtr<Surface> Device::createDepthStencilSurface(uint32_t width, uint32_t height, Format format) {
    Guard guard(*this);
    if (width == 0 || height == 0 || width > 8192 || height > 8192) return nullptr;
    if (format != Format::D24S8 && format != Format::D24X8 && format != Format::D16 && format != Format::D32)
        return nullptr;
    auto s = RefPtr<Surface>::adopt(new Surface(this, Surface::Kind::DepthStencil));
    s->width_ = width;
    s->height_ = height;
    s->format_ = format;
    glGenRenderbuffers(1, &s->glName_);
    glBindRenderbuffer(GL_RENDERBUFFER, s->glName_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, GLsizei(width), GLsizei(height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return s;
}

RefPtr<Surface> Device::createRenderTarget(uint32_t width, uint32_t height, Format format) {
    Guard guard(*this);
    if (width == 0 || height == 0 || width > 8192 || height > 8192) return nullptr;
    if (format != Format::A8R8G8B8 && format != Format::X8R8G8B8 && format != Format::R5G6B5) return nullptr;
    auto s = RefPtr<Surface>::adopt(new Surface(this, Surface::Kind::RenderTarget));
    s->width_ = width;
    s->height_ = height;
    s->format_ = format;
    glGenTextures(1, &s->glName_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, s->glName_);
    boundTextures_[0] = ~0u;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, format == Format::R5G6B5 ? GL_RGB565 : GL_RGBA8, GLsizei(width),
                 GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return s;
}

RefPtr<VertexDeclaration> Device::createVertexDeclaration(const VertexElement* elements, uint32_t count) {
    Guard guard(*this);
    if (!elements || count == 0) return nullptr;
    std::vector<VertexElement> list;
    for (uint32_t i = 0; i < count && elements[i].type != DeclType::Unused; ++i) {
        if (elements[i].stream >= kMaxStreams || declTypeSize(elements[i].type) == 0) return nullptr;
        list.push_back(elements[i]);
    }
    if (list.empty()) return nullptr;
    return RefPtr<VertexDeclaration>::adopt(new VertexDeclaration(this, std::move(list)));
}

RefPtr<Query> Device::createQuery(QueryType type) {
    Guard guard(*this);
    if (type != QueryType::Occlusion) return nullptr;
    auto* q = new Query(this, type);
    if (!q->createGl()) {
        q->release();
        return nullptr;
    }
    return RefPtr<Query>::adopt(q);
}

RefPtr<VertexShader> Device::createVertexShader(std::string_view glsl) {
    Guard guard(*this);
    std::string source(glsl);
    if (!ProgramCache::checkVertexSource(source)) return nullptr;
    return RefPtr<VertexShader>::adopt(new VertexShader(this, std::move(source), nextShaderId_++));
}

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
