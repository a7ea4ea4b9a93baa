// The particles' cost per frame at 1024 x 768 on the machine's renderer (llvmpipe without
// a GPU): 20,000 CPU particles stepped, sorted, built into quads, transformed and drawn,
// the same without the device's draw, and the GPU simulation's full ring (460 pages of 10)
// evaluated by its vertex program.
// Reports milliseconds per frame; the frame budget is 33 ms.
#include "bench/render_bench_support.h"
#include "engine/core/game_object.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/pc/display_mode.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/tests/render_content.h"
#include "engine/pc/xbox_camera.h"
#include "engine/pc/xbox_particle_manager.h"
#include "engine/pc/xbox_particle_simulation.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/render/particle_atlas.h"
#include "platform/gfx/device.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Vec3;
using namespace pc;

constexpr int Width = 1024, Height = 768;
constexpr int CpuParticles = 20000;

std::string shaderSource(const char* name) {
    std::ifstream in(std::string(KESTRUN_SHADERS) + "/" + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

MaterialFileDesc material(const char* vertexShader, const char* pixelShader, std::uint32_t blend) {
    MaterialPassDesc pass;
    pass.vertexShaderName = vertexShader;
    pass.pixelShaderName = pixelShader;
    pass.textureMaps = {{"atlas", 0, 0}};
    for (const char* key : {"FOGENABLE", "ZENABLE"})
        pass.renderStates[std::size_t(engine::renderStateKeyIndex(key))] = 0;
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("ALPHABLENDENABLE"))] = blend;
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("CULLMODE"))] =
        std::uint32_t(platform::Cull::None);
    MaterialFileDesc file;
    file.passes = {pass};
    return file;
}

// A hidden 1024 x 768 window with the PC render forms, a render target and its camera,
// and a particle manager under a root.
struct Scene : bench::ContentBench {
    explicit Scene(int cpuCapacity, int gpu) : ContentBench(Width, Height) {
        if (!device) return;
        target->setFogRange(1000.0f, 2000.0f);
        camera =
            bench::makeBenchCamera(Width, Height, 1.0f, 1.0f, 500.0f, Vec3{0, 0, -10, 1}, Vec3{0, 0, 1, 1});

        engine::ParticleGroupFileSource frames;
        frames.frames = {{0, 0, 32, 32}, {32, 0, 64, 32}};
        frames.groups = {{true, "dust", 0, 1}};
        content->addMaterial("Part\\particles.dxm", material("dxvparticles.xvu", "default.xpu", 1));
        content->addMaterial("Part\\particles_gpu.dxm", material(XboxParticleSimulation::VertexShaderName,
                                                                 XboxParticleSimulation::PixelShaderName, 0));
        content->add({{"Part\\atlas.dxt", test::argbTexture(64, 32,
                                                            [](std::uint32_t x, std::uint32_t y) {
                                                                return 0x80000000u | (x * 4) << 16 |
                                                                       (y * 8) << 8;
                                                            })},
                      {"Part\\level.prt", engine::test::bytesOf(engine::writeParticleGroupFile(frames))},
                      {"shaders\\dxvparticles.xvu",
                       engine::test::bytesOf("void main() { gl_Position = vec4(aPosition.xyz, 1.0); }\n")},
                      {"shaders\\default.xpu", {0, 0, 0, 0}},
                      {std::string("shaders\\") + XboxParticleSimulation::VertexShaderName,
                       engine::test::bytesOf(shaderSource(XboxParticleSimulation::VertexShaderName))},
                      {std::string("shaders\\") + XboxParticleSimulation::PixelShaderName, {0, 0, 0, 0}}});
        content->tables.materials.add("Part\\particles", nullptr);
        content->tables.materials.add("Part\\particles_gpu", nullptr);
        root = new engine::GameObject(true);
        manager = new XboxParticleManager(true);
        manager->init("level.prt", "particles.dxm", cpuCapacity, gpu, 460, 1000);
        root->addChild(manager, engine::EventPrepareGeometry | engine::EventRender3D);
        content->tables.materials.loadReferencedMaterials();
        content->loadReferenced(device.get());
        content->tables.materials.rebuildShaderPasses();
        manager->tick(0.0f); // the atlas meets its texture
    }
    ~Scene() {
        if (root) root->release();
        if (camera) camera->release();
    }
    void frame() {
        target->beginScene();
        root->prepareGeometry();
        root->render3D();
        target->renderQueue();
        device->present();
        device->finish(); // timed to the picture made, not to the commands queued
    }

    XboxCamera* camera = nullptr;
    engine::GameObject* root = nullptr;
    XboxParticleManager* manager = nullptr;
};

// A slowly drifting cloud 10 to 110 feet ahead, a quarter of it additive.
void fillCloud(XboxParticleManager& m) {
    for (int i = 0; i < CpuParticles; ++i) {
        engine::Particle* p = m.freeParticle();
        *p = engine::Particle{};
        p->position = Vec3{float(i % 200) * 0.5f - 50.0f, float((i / 200) % 10) * 2.0f - 10.0f,
                           float(i / 2000) * 10.0f + 1.0f, 1.0f};
        p->velocity = Vec3{0.1f, 0.05f, 0.0f, 0.0f};
        p->size = p->initialSize = 0.5f;
        p->life = 1.0e12f;
        p->inverseLife = 1.0e-12f;
        p->frame = std::int16_t(i & 1);
        p->flags =
            engine::ParticleMoves | engine::ParticleFades | (i % 4 == 0 ? engine::ParticleAdditive : 0u);
        m.addLive();
    }
}

// The whole frame: the step, the sort, the quads, their screen vertices and the draws.
void cpuParticlesStepAndDraw(benchmark::State& state) {
    Scene scene(CpuParticles, 0);
    if (!scene.device) {
        state.SkipWithError("no device");
        return;
    }
    XboxParticleManager& m = *scene.manager;
    fillCloud(m);
    for (auto _ : state) {
        m.tick(1.0f / 30.0f);
        scene.frame();
    }
    state.counters["live"] = double(m.liveCount());
    state.counters["queued"] = double(m.queuedCount());
}
BENCHMARK(cpuParticlesStepAndDraw)->Unit(benchmark::kMillisecond);

// The CPU's share alone: the step, the sort, the quads and their screen vertices, without
// the device's draw.
void cpuParticlesStepAndBuild(benchmark::State& state) {
    Scene scene(CpuParticles, 0);
    if (!scene.device) {
        state.SkipWithError("no device");
        return;
    }
    XboxParticleManager& m = *scene.manager;
    fillCloud(m);
    const std::uint32_t colours[4] = {0x80808080u, 0x80808080u, 0x80808080u, 0x80808080u};
    const ParticleScreenParams params = particleScreenParams(*scene.camera, colours, Width, Height, 1.0f);
    std::vector<ParticleScreenVertex> screen(std::size_t(CpuParticles) * 6);
    for (auto _ : state) {
        m.tick(1.0f / 30.0f);
        m.prepareGeometry();
        m.buildVertices();
        std::size_t n = 0;
        for (const auto* stream : {&m.alphaVertices(), &m.additiveVertices()}) {
            const int count = stream == &m.alphaVertices() ? m.alphaCount() : m.additiveCount();
            for (std::size_t i = 0; i < std::size_t(count) * 6; ++i)
                screen[n++] = transformParticleVertex((*stream)[i], params);
        }
        benchmark::DoNotOptimize(screen.data());
    }
    state.counters["live"] = double(m.liveCount());
}
BENCHMARK(cpuParticlesStepAndBuild)->Unit(benchmark::kMillisecond);

void gpuParticlesFrame(benchmark::State& state) {
    Scene scene(16, 1);
    auto* simulation =
        scene.device ? static_cast<XboxParticleSimulation*>(scene.manager->simulation()) : nullptr;
    if (!simulation || !simulation->materialHolder()) {
        state.SkipWithError("no device or no GPU particle material");
        return;
    }
    simulation->enable();
    simulation->setColour(1, 0.8f, 0.4f, 1);
    simulation->setAlphaRange(0.2f, 1.0f);
    simulation->setGravity(Vec3{0, -32.2f, 0, 0});
    // The whole ring, long-lived: 4600 sparks thrown up from a line of points.
    const int pages = simulation->pageCount();
    for (int round = 0; round < 5; ++round) {
        const int n =
            std::min(simulation->capacity(), pages * XboxParticleSimulation::ParticlesPerPage - round * 1000);
        if (n <= 0) break;
        engine::ParticleSimulationRecord* r = simulation->addRecords(n);
        for (int i = 0; i < n; ++i) {
            r[i].start[0] = float((round * 1000 + i) % 100) * 0.4f - 20.0f;
            r[i].start[2] = float((round * 1000 + i) / 100) * 0.5f + 5.0f;
            r[i].velocity[0] = float(i % 7) - 3.0f;
            r[i].velocity[1] = 30.0f + float(i % 11);
            r[i].life = 1.0e9f;
            r[i].size = 0.1f;
            r[i].frame = i & 1;
        }
        simulation->closeBatch(n);
        simulation->flush(true);
    }
    for (auto _ : state) {
        scene.manager->tick(1.0f / 30.0f);
        scene.frame();
    }
    state.counters["drawn"] = double(simulation->drawnParticles());
    state.counters["pages"] = double(simulation->drawnPages());
}
BENCHMARK(gpuParticlesFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
