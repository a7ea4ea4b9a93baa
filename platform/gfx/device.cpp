// The device: its creation and reset, the one caller at a time, its back buffer and counts.
#include "platform/gfx/device.h"

#include "platform/gfx/device_state.h"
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

using namespace device_state;

namespace {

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

    presentProgram_ = buildProgram(kPresentVertex, kPresentFragment);
    if (!presentProgram_) return false;
    copyProgram_ = buildProgram(kCopyVertex, kCopyFragment);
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

} // namespace platform
