#include "platform/gfx/gl_context.h"

#include "platform/os/driver_leaks.h"
#include "platform/os/trace.h"

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#include <SDL.h>

#include <cstring>

namespace platform {
namespace {

const char* const VertexSource = R"(#version 330 core
out vec2 uv;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Each channel is looked up in its row of the ramp: the ramp decides the picture.
const char* const FragmentSource = R"(#version 330 core
in vec2 uv;
out vec4 colour;
uniform sampler2D source;
uniform sampler2D ramp;
float lookUp(float value, float row) {
    return texture(ramp, vec2((value * 255.0 + 0.5) / 256.0, row)).r;
}
void main() {
    vec4 c = texture(source, uv);
    colour = vec4(lookUp(c.r, 1.0 / 6.0), lookUp(c.g, 0.5), lookUp(c.b, 5.0 / 6.0), 1.0);
}
)";

GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        trace(TraceLevel::Error, "GL", "present shader: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

GammaRamp GammaRamp::identity() { return scaled(1.0f); }

GammaRamp GammaRamp::scaled(float level) {
    if (level < 0) level = 0;
    if (level > 1) level = 1;
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
        const auto value = static_cast<std::uint16_t>(static_cast<float>(i * 257) * level);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = value;
    }
    return ramp;
}

std::unique_ptr<GlContext> GlContext::create(SDL_Window* window, int width, int height) {
    if (!window || width <= 0 || height <= 0) return nullptr;
    const DriverAllocations driverSetUp;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        trace(TraceLevel::Error, "GL", "no OpenGL 3.3 core context: %s", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<GlContext> gl(new GlContext(window, context));
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33) {
        trace(TraceLevel::Error, "GL", "OpenGL %d.%d is below 3.3", major, minor);
        return nullptr;
    }
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER))) gl->renderer_ = name;
    if (!gl->buildPresentPass() || !gl->reset(width, height)) return nullptr;
    return gl;
}

GlContext::~GlContext() {
    if (!context_) return;
    SDL_GL_MakeCurrent(window_, context_);
    freeSurface(surfaces_[0]);
    freeSurface(surfaces_[1]);
    freeSurface(scratch_);
    if (program_) glDeleteProgram(program_);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    if (rampTexture_) glDeleteTextures(1, &rampTexture_);
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

bool GlContext::buildPresentPass() {
    const DriverAllocations driverCode;
    const GLuint vertex = compile(GL_VERTEX_SHADER, VertexSource);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, FragmentSource);
    if (!vertex || !fragment) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vertex);
    glAttachShader(program_, fragment);
    glLinkProgram(program_);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        trace(TraceLevel::Error, "GL", "present pass does not link");
        return false;
    }
    sourceUniform_ = glGetUniformLocation(program_, "source");
    rampUniform_ = glGetUniformLocation(program_, "ramp");
    glGenVertexArrays(1, &vertexArray_);
    glGenTextures(1, &rampTexture_);
    glBindTexture(GL_TEXTURE_2D, rampTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    setGammaRamp(ramp_);
    return glGetError() == GL_NO_ERROR;
}

bool GlContext::makeSurface(Surface& surface, int width, int height) {
    glGenFramebuffers(1, &surface.framebuffer);
    glGenTextures(1, &surface.color);
    glGenRenderbuffers(1, &surface.depthStencil);
    glBindTexture(GL_TEXTURE_2D, surface.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.depthStencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface.depthStencil);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        const DriverAllocations driverCode;
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    return complete;
}

void GlContext::freeSurface(Surface& surface) {
    if (surface.framebuffer) glDeleteFramebuffers(1, &surface.framebuffer);
    if (surface.color) glDeleteTextures(1, &surface.color);
    if (surface.depthStencil) glDeleteRenderbuffers(1, &surface.depthStencil);
    surface = {};
}

bool GlContext::reset(int width, int height) {
    if (width <= 0 || height <= 0 || !usable()) return false;
    for (Surface& surface : surfaces_) freeSurface(surface);
    freeSurface(scratch_);
    width_ = width;
    height_ = height;
    back_ = 0;
    const bool ok = makeSurface(surfaces_[0], width, height) && makeSurface(surfaces_[1], width, height);
    if (!ok) trace(TraceLevel::Error, "GL", "cannot make a %dx%d back buffer", width, height);
    bindBackBuffer();
    return ok;
}

bool GlContext::usable() {
    if (!context_) return false;
    if (SDL_GL_GetCurrentContext() != context_ && SDL_GL_MakeCurrent(window_, context_) != 0) return false;
    return true;
}

void GlContext::bindBackBuffer() {
    glBindFramebuffer(GL_FRAMEBUFFER, surfaces_[back_].framebuffer);
    glViewport(0, 0, width_, height_);
}

std::uint32_t GlContext::backBufferFramebuffer() const { return surfaces_[back_].framebuffer; }

void GlContext::clear(std::uint32_t flags, std::uint32_t argb, float depth, std::uint8_t stencil) {
    GLbitfield mask = 0;
    if (flags & ClearColor) {
        glClearColor(static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
                     static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>(argb >> 24) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & ClearDepth) {
        glClearDepth(depth);
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & ClearStencil) {
        glClearStencil(stencil);
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, surfaces_[back_].framebuffer);
    glDisable(GL_SCISSOR_TEST);
    const DriverAllocations driverCode;
    if (mask) glClear(mask);
}

void GlContext::drawThroughRamp(const Surface& source, std::uint32_t targetFramebuffer, int width, int height) {
    // The software renderer compiles this draw's code on first use and keeps it.
    const DriverAllocations driverCode;
    glBindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, rampTexture_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source.color);
    glUniform1i(sourceUniform_, 0);
    glUniform1i(rampUniform_, 1);
    glBindVertexArray(vertexArray_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
}

bool GlContext::present() {
    if (!usable()) return false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    drawThroughRamp(surfaces_[back_], 0, w, h);
    SDL_GL_SwapWindow(window_);
    back_ ^= 1;
    bindBackBuffer();
    return glGetError() == GL_NO_ERROR;
}

bool GlContext::presentAgain() {
    if (!usable()) return false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    drawThroughRamp(surfaces_[back_ ^ 1], 0, w, h);
    SDL_GL_SwapWindow(window_);
    bindBackBuffer();
    return glGetError() == GL_NO_ERROR;
}

bool GlContext::setSwapInterval(int interval) {
    if (!usable()) return false;
    return SDL_GL_SetSwapInterval(interval) == 0;
}

void GlContext::setGammaRamp(const GammaRamp& ramp) {
    ramp_ = ramp;
    // Rows: red, green, blue, each 256 entries of 16 bits.
    std::uint16_t rows[3 * 256];
    std::memcpy(rows, ramp.red.data(), sizeof ramp.red);
    std::memcpy(rows + 256, ramp.green.data(), sizeof ramp.green);
    std::memcpy(rows + 512, ramp.blue.data(), sizeof ramp.blue);
    if (!usable()) return;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, rampTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R16, 256, 3, 0, GL_RED, GL_UNSIGNED_SHORT, rows);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glActiveTexture(GL_TEXTURE0);
}

namespace {

void readRows(GLuint framebuffer, int width, int height, std::vector<std::uint8_t>& rgba) {
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const DriverAllocations driverCode;
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // OpenGL counts rows from the bottom.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> swap(row);
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* top = rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* bottom = rgba.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::memcpy(swap.data(), top, row);
        std::memcpy(top, bottom, row);
        std::memcpy(bottom, swap.data(), row);
    }
}

} // namespace

bool GlContext::readBackBuffer(std::vector<std::uint8_t>& rgba) const {
    if (!context_ || SDL_GL_GetCurrentContext() != context_) return false;
    readRows(surfaces_[back_].framebuffer, width_, height_, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, surfaces_[back_].framebuffer);
    return glGetError() == GL_NO_ERROR;
}

bool GlContext::readPresented(std::vector<std::uint8_t>& rgba) {
    if (!usable()) return false;
    if (!scratch_.framebuffer && !makeSurface(scratch_, width_, height_)) return false;
    drawThroughRamp(surfaces_[back_ ^ 1], scratch_.framebuffer, width_, height_);
    readRows(scratch_.framebuffer, width_, height_, rgba);
    bindBackBuffer();
    return glGetError() == GL_NO_ERROR;
}

bool GlContext::isSoftwareRenderer() const {
    return renderer_.find("llvmpipe") != std::string::npos || renderer_.find("softpipe") != std::string::npos;
}

} // namespace platform
