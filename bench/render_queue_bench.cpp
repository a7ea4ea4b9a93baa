// One frame of 2,000 renderables of three materials each (a box model of three geometries,
// one per material) queued and drawn through the shader pass list at 1024 x 768: the CPU time
// of the frame per object, and the frames per second of the same scene with presenting.
#include "bench/render_bench_support.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/game_object.h"
#include "engine/pc/display_mode.h"
#include "engine/pc/material_file_writer.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_camera.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/renderable_object.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/texture_file.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace engine;

constexpr int kObjects = 2000;
constexpr int kWidth = 1024, kHeight = 768;

const char* kProgram = R"(void main() {
    vec4 p = vec4(aPosition.xyz, 1.0);
    gl_Position = vec4(dot(p, reg(-72)), dot(p, reg(-71)), dot(p, reg(-70)), dot(p, reg(-69)));
    vec3 n = normalize(uNormalMatrix * aNormal);
    float lit = uLightCount > 0 ? max(dot(n, -uLightDir[0]), 0.0) : 0.0;
    oDiffuse = vec4(clamp(uGlobalAmbient.rgb + uLightDiffuse[0].rgb * lit, 0.0, 1.0), 1.0);
    oSpecular = vec4(0.0);
    oTexCoord[0] = vec4(aTexCoord0.xy, 0.0, 1.0);
}
)";

std::vector<std::uint8_t> textureOf(std::uint32_t argb) {
    TextureFileImage t;
    t.width = t.height = 4;
    TextureFileLevel level{4, 4, std::vector<std::uint8_t>(64)};
    for (int i = 0; i < 16; ++i)
        std::memcpy(level.bytes.data() + i * 4, &argb, 4);
    t.levels.push_back(std::move(level));
    return writeTextureImage(t);
}

// The device, the tables and 2,000 boxes in a grid before the camera, made once.
struct Scene : bench::DrawingBench {
    std::unique_ptr<LightManager> lights;
    pc::XboxCamera* camera = nullptr;
    GameObject* root = nullptr;

    Scene() : DrawingBench(kWidth, kHeight) {
        if (!device) return;
        writeContent();
        lights = std::make_unique<LightManager>();
        bench::addSunAndAmbient(*lights, {180, 180, 180}, {60, 60, 60});
        camera = bench::makeBenchCamera(kWidth, kHeight, 4.0f / 3.0f, 1.0f, 2000.0f, Vec3{0, 60, -40, 1},
                                        Vec3{0, -0.6f, 0.8f, 1});
        for (const char* m : {"wood", "metal", "glass"})
            tables->materials.add(m, nullptr);
        root = new GameObject(true);
        for (int i = 0; i < kObjects; ++i) {
            RenderableObject* r = createRenderableObject(true);
            if (!r->load("crate", 0, 0)) continue;
            r->setLocalPosition(float(i % 50 - 25) * 3.0f, 0.0f, float(i / 50) * 3.0f);
            root->addChild(r, EventPrepareGeometry | EventRender3D);
        }
        loadReferenced();
    }

    void writeContent() {
        GeometryFileSource model;
        model.materials = {"wood", "metal", "glass"};
        GeometrySurfaceSource lid = boxSurface(1.0f, 0.2f, 1.0f, 0);
        GeometrySurfaceSource body = boxSurface(0.8f, 0.6f, 0.8f, 1);
        GeometrySurfaceSource pane = boxSurface(0.3f, 0.3f, 1.1f, 2);
        for (Vec3& p : lid.positions)
            p.y += 0.8f;
        model.nodes[0].halfExtent = Vec3{1.1f, 1.0f, 1.1f, 1};
        model.levels = {GeometryLevelSource{0.0f, {lid, body, pane}}};
        PakWriter pak;
        pak.add("data\\crate.dxg", writeGeometryFile(model));
        const std::uint32_t colours[3] = {0xFF8B5A2Bu, 0xFF9090A0u, 0xFF60A0E0u};
        const char* names[3] = {"wood", "metal", "glass"};
        for (int i = 0; i < 3; ++i) {
            pc::MaterialPassDesc pass;
            pass.vertexShaderName = "dxvlit.xvu";
            pass.pixelShaderName = "default.xpu";
            pass.textureMaps = {{std::string(names[i]) + "_tex", 0, 0}};
            pass.renderStates[std::size_t(renderStateKeyIndex("FOGENABLE"))] = 0;
            pc::MaterialFileDesc file;
            file.passes = {pass};
            const std::string text = pc::writeMaterialFile(file);
            pak.add("data\\" + std::string(names[i]) + ".dxm",
                    std::vector<std::uint8_t>(text.begin(), text.end()));
            pak.add("data\\" + std::string(names[i]) + "_tex.dxt", textureOf(colours[i]));
        }
        pak.add("data\\shaders\\dxvlit.xvu",
                std::vector<std::uint8_t>(kProgram, kProgram + std::strlen(kProgram)));
        pak.add("data\\shaders\\default.xpu", {0, 0, 0, 0});
        mount(pak);
    }

    void frame() {
        target->beginScene();
        root->prepareGeometry();
        root->render3D();
        target->renderQueue();
    }
};

Scene& scene() {
    static Scene* s = new Scene; // kept to the end: the driver's threads outlive static destructors
    return *s;
}

void BM_QueueAndDrawFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.device) {
        state.SkipWithError("no graphics device");
        return;
    }
    s.frame();
    for (auto _ : state)
        s.frame();
    state.counters["objects"] = kObjects;
    state.counters["per_object"] = benchmark::Counter(
        double(state.iterations()) * kObjects, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_QueueAndDrawFrame)->Unit(benchmark::kMillisecond);

void BM_FramesPerSecond(benchmark::State& state) {
    Scene& s = scene();
    if (!s.device) {
        state.SkipWithError("no graphics device");
        return;
    }
    for (auto _ : state) {
        s.frame();
        s.device->present();
        s.device->finish(); // timed to the picture made, not to the commands queued
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FramesPerSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
