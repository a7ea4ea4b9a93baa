// The device's own cost: one frame of 10,000 state changes and draws through the device,
// against the same work issued to GL directly. Compare the two times per frame.
#include "platform/gfx/device.h"
#include "platform/gfx/gl.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace platform;

constexpr int kDrawsPerFrame = 10000;

struct Vertex {
    float x, y, z, rhw;
    uint32_t diffuse;
};

SDL_Window* makeWindow() {
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    return SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

void BM_DeviceFrame(benchmark::State& state) {
    SDL_Window* window = makeWindow();
    PresentParameters params;
    params.backBufferWidth = params.backBufferHeight = 64;
    params.presentationInterval = 0;
    auto device = Device::create(window, params);
    if (!device) {
        state.SkipWithError("no device");
        return;
    }
    const Vertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF},
                            {2, 0, 0.5f, 1, 0xFFFFFFFF},
                            {0, 2, 0.5f, 1, 0xFFFFFFFF},
                            {2, 2, 0.5f, 1, 0xFFFFFFFF}};
    RefPtr<VertexBuffer> vb =
        device->createVertexBuffer(sizeof quad, 0, fvf::XyzRhw | fvf::Diffuse, Pool::Managed);
    void* p;
    vb->lock(0, 0, &p, 0);
    __builtin_memcpy(p, quad, sizeof quad);
    vb->unlock();
    device->setFVF(fvf::XyzRhw | fvf::Diffuse);
    device->setStreamSource(0, vb.get(), 0, sizeof(Vertex));
    device->setRenderState(rs::Lighting, 0);
    device->setRenderState(rs::ZEnable, 0);
    device->setTextureStageState(0, tss::ColorOp, top::Modulate);
    device->setTextureStageState(0, tss::ColorArg1, ta::TFactor);
    device->setTextureStageState(0, tss::ColorArg2, ta::Diffuse);
    for (auto _ : state) {
        for (int i = 0; i < kDrawsPerFrame; ++i) {
            device->setRenderState(rs::TextureFactor, 0xFF000000u | uint32_t(i));
            device->setRenderState(rs::AlphaBlendEnable, i & 1);
            device->drawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
        }
        device->present();
        device->finish(); // timed to the picture made, not to the commands queued
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
    vb.reset();
    device.reset();
    SDL_DestroyWindow(window);
}
BENCHMARK(BM_DeviceFrame)->Unit(benchmark::kMillisecond);

const char* kVertexSource = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 3) in vec4 colour;
out vec4 c;
void main() {
    c = colour;
    gl_Position = vec4(position.xy / 32.0 - 1.0, 0.0, 1.0);
})";
const char* kFragmentSource = R"(#version 330 core
in vec4 c;
uniform vec4 factor;
out vec4 o;
void main() { o = c * factor; })";

GLuint shader(GLenum type, const char* source) {
    const GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

void BM_DirectGlFrame(benchmark::State& state) {
    SDL_Window* window = makeWindow();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        state.SkipWithError("no context");
        return;
    }
    SDL_GL_SetSwapInterval(0);
    const GLuint program = glCreateProgram();
    const GLuint vs = shader(GL_VERTEX_SHADER, kVertexSource),
                 fs = shader(GL_FRAGMENT_SHADER, kFragmentSource);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glUseProgram(program);
    const GLint factor = glGetUniformLocation(program, "factor");
    const Vertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF},
                            {2, 0, 0.5f, 1, 0xFFFFFFFF},
                            {0, 2, 0.5f, 1, 0xFFFFFFFF},
                            {2, 2, 0.5f, 1, 0xFFFFFFFF}};
    GLuint vao, vbo;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glVertexAttribPointer(3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(3);
    for (auto _ : state) {
        for (int i = 0; i < kDrawsPerFrame; ++i) {
            glUniform4f(factor, float((i >> 16) & 255) / 255.0f, float((i >> 8) & 255) / 255.0f,
                        float(i & 255) / 255.0f, 1.0f);
            if (i & 1)
                glEnable(GL_BLEND);
            else
                glDisable(GL_BLEND);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        SDL_GL_SwapWindow(window);
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}
BENCHMARK(BM_DirectGlFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
