// The device's own cost: one frame of 10,000 state changes and draws through the device,
// against the same work issued to GL directly. Compare the two times per frame.
//
// And the draws of a model's pieces as the race sends them: lit, each with its own world
// matrix and the view, projection, light and material set again; the pieces' vertices in
// one shared buffer (argument 0) or a buffer each (1). The uniforms and vertex setups a
// draw sends are counters.
#include "platform/gfx/device.h"
#include "platform/gfx/gl.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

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

// A device on a small hidden window, presenting without waiting for the display.
struct SmallDevice {
    SDL_Window* window = makeWindow();
    std::unique_ptr<Device> device;

    SmallDevice() {
        PresentParameters params;
        params.backBufferWidth = params.backBufferHeight = 64;
        params.presentationInterval = 0;
        device = Device::create(window, params);
    }
    ~SmallDevice() {
        device.reset();
        SDL_DestroyWindow(window);
    }
};

void BM_DeviceFrame(benchmark::State& state) {
    SmallDevice small;
    Device* device = small.device.get();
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
}
BENCHMARK(BM_DeviceFrame)->Unit(benchmark::kMillisecond);

struct LitVertex {
    float x, y, z, nx, ny, nz;
};

void BM_DeviceDrawsOfModelPieces(benchmark::State& state) {
    constexpr int kPieces = 1000;
    SmallDevice small;
    Device* device = small.device.get();
    if (!device) {
        state.SkipWithError("no device");
        return;
    }
    const bool own = state.range(0) != 0;
    // A small quad a piece, facing the viewer.
    const LitVertex piece[4] = {{-0.1f, 0.1f, 0, 0, 0, -1},
                                {0.1f, 0.1f, 0, 0, 0, -1},
                                {-0.1f, -0.1f, 0, 0, 0, -1},
                                {0.1f, -0.1f, 0, 0, 0, -1}};
    std::vector<RefPtr<VertexBuffer>> buffers(own ? kPieces : 1);
    for (RefPtr<VertexBuffer>& vb : buffers) {
        const uint32_t count = own ? 1 : kPieces;
        vb = device->createVertexBuffer(count * sizeof piece, 0, fvf::Xyz | fvf::Normal, Pool::Managed);
        void* p = nullptr;
        vb->lock(0, 0, &p, 0);
        for (uint32_t i = 0; i < count; ++i)
            __builtin_memcpy(static_cast<LitVertex*>(p) + i * 4, piece, sizeof piece);
        vb->unlock();
    }
    device->setFVF(fvf::Xyz | fvf::Normal);
    device->setRenderState(rs::Lighting, 1);
    device->setRenderState(rs::ZEnable, 0);
    device->setRenderState(rs::CullMode, uint32_t(Cull::None));
    Material material;
    material.diffuse = material.ambient = {1, 1, 1, 1};
    Light sun;
    sun.diffuse = {1, 1, 1, 1};
    sun.direction = {0, -0.6f, 0.8f};
    Matrix view, projection;
    view.m[3][2] = 1;
    DeviceCounts sent;
    for (auto _ : state) {
        const DeviceCounts before = device->counts();
        for (int i = 0; i < kPieces; ++i) {
            Matrix world;
            world.m[3][0] = float(i % 10) * 0.2f - 0.9f;
            world.m[3][1] = float(i / 10 % 10) * 0.2f - 0.9f;
            device->setTransform(TransformState::View, view);
            device->setTransform(TransformState::Projection, projection);
            device->setTransform(TransformState::World, world);
            device->setLight(0, sun);
            device->lightEnable(0, true);
            device->setMaterial(material);
            device->setStreamSource(0, buffers[own ? std::size_t(i) : 0].get(), 0, sizeof(LitVertex));
            device->drawPrimitive(PrimitiveType::TriangleStrip, own ? 0 : uint32_t(i) * 4, 2);
        }
        device->present();
        device->finish();
        const DeviceCounts frame = device->counts() - before;
        sent.uniformUploads += frame.uniformUploads;
        sent.vertexSetups += frame.vertexSetups;
    }
    state.SetItemsProcessed(state.iterations() * kPieces);
    const auto perDraw = [&](uint64_t total) {
        return benchmark::Counter(double(total) / double(kPieces), benchmark::Counter::kAvgIterations);
    };
    state.counters["uniform_uploads_per_draw"] = perDraw(sent.uniformUploads);
    state.counters["vertex_setups_per_draw"] = perDraw(sent.vertexSetups);
    buffers.clear();
}
BENCHMARK(BM_DeviceDrawsOfModelPieces)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
