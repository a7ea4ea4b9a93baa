// Flying over a 1 km by 1 km terrain (1025 by 1025 samples, 3.2 ft apart, 128 tiles) at
// 1024 x 768 with a sky cube and linear fog, drawn and presented through the pass list, each
// frame waited for until the driver has made it: the frames per second of the whole view, and
// of the same flight without the terrain, whose difference is the terrain's share of the frame.
// Repeated, with the minimum and the median.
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
#include "engine/pc/xbox_fog_target.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/render/fog.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/sky_cube.h"
#include "engine/render/sky_cube_file.h"
#include "engine/render/texture_file.h"
#include "engine/scene/terrain.h"
#include "engine/scene/terrain_file_writer.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace engine;

constexpr int kWidth = 1024, kHeight = 768;

const char* kSkyProgram = R"(void main() {
    vec4 p = vec4(aPosition.xyz, 1.0);
    vec4 clip = vec4(dot(p, reg(-72)), dot(p, reg(-71)), dot(p, reg(-70)), dot(p, reg(-69)));
    clip.z = clip.w * 0.99999;
    gl_Position = clip;
    oTexCoord[0] = aTexCoord0;
}
)";

float hills(float x, float z) {
    return 120.0f + 60.0f * std::sin(x * 0.004f) * std::cos(z * 0.005f) +
           15.0f * std::sin(x * 0.03f + z * 0.021f) + 4.0f * std::sin(x * 0.11f) * std::sin(z * 0.13f);
}

std::vector<std::uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

std::vector<std::uint8_t> contentFile(const char* relative) {
    std::ifstream in(std::string(KESTRUN_CONTENT) + "/" + relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TextureFileImage flatImage(std::uint32_t side, std::uint32_t argb) {
    TextureFileImage t;
    t.formatCode = 200;
    t.width = t.height = side;
    TextureFileLevel level{side, side, std::vector<std::uint8_t>(std::size_t(side) * side * 4)};
    for (std::size_t i = 0; i < std::size_t(side) * side; ++i)
        std::memcpy(level.bytes.data() + i * 4, &argb, 4);
    t.levels.push_back(std::move(level));
    return t;
}

struct Scene {
    bench::DrawingBench gpu{kWidth, kHeight};
    std::unique_ptr<pc::XboxFogTarget> fogTarget;
    std::unique_ptr<LightManager> lights;
    pc::XboxCamera* camera = nullptr;
    GameObject* root = nullptr;
    Terrain* terrain = nullptr;
    float angle = 0;

    Scene() {
        if (!gpu.device) return;
        PakWriter pak;
        writeContent(pak);
        gpu.mount(pak);
        lights = std::make_unique<LightManager>();
        bench::addSunAndAmbient(*lights, {200, 190, 170}, {70, 75, 90});
        camera = new pc::XboxCamera(true);
        camera->init(4.0f / 3.0f, kWidth, kHeight);
        camera->setClipPlanes(1.0f, 2000.0f);
        root = new GameObject(true);
        auto* fog = new Fog(true);
        fogTarget = std::make_unique<pc::XboxFogTarget>(*gpu.target);
        fog->setTarget(fogTarget.get());
        fog->init(0xFF9FB4C8u, 1.0f, 0.5f, 1500.0f, 64.0f, 64.0f);
        root->addChild(fog, EventPrepareGeometry | EventRender3D);
        for (const char* m : {"trk\\terrainlod", "skyastexture"})
            gpu.tables->materials.add(m, nullptr);
        terrain = new Terrain(true);
        terrain->textureFolder = "trk";
        if (!terrain->load("trk\\ground.dx.trn", 1, 0, "detail", 0, 0, 0, 4, 0, 0, 0)) {
            terrain = nullptr;
            return;
        }
        root->addChild(terrain, EventPrepareGeometry | EventRender3D);
        auto* sky = new SkyCube(true);
        if (GameObject* loaded = sky->load("sky.dx.cub", 1024.0f))
            root->addChild(loaded, EventPrepareGeometry | EventRender3D);
        gpu.loadReferenced();
    }

    static void writeContent(PakWriter& pak) {
        TerrainSource s = terrainFromFunction(1025, 1025, 3.2f, hills);
        s.lod = true;
        // The file holds at most 129 tiles: the first half of the terrain's nodes take them.
        for (int i = 0; i < 128; ++i) {
            const std::uint32_t g = 0x60u + std::uint32_t(i * 37 % 64);
            TerrainTexture t;
            t.format = 200;
            t.width = t.height = 32;
            TextureFileImage image = flatImage(32, 0xFF000000u | (g - 0x20) << 16 | g << 8 | 0x30u);
            t.levels.push_back({32, 32, image.levels[0].bytes});
            s.textures.push_back(std::move(t));
        }
        std::string error;
        pak.add("data\\trk\\ground.dx.trn", writeTerrainFile(s, &error));
        pak.add("data\\trk\\detail.dxt", writeTextureImage(flatImage(64, 0x20FFFFFFu)));
        pc::MaterialPassDesc ground;
        ground.vertexShaderName = "DXVTerrain.xvu";
        ground.pixelShaderName = "DXPTerrain.xpu";
        ground.textureMaps = {{"", 1, 0}, {"", 1, 1}};
        ground.shaderConstants = {{"TerrainColor", {1, 1, 1, 1}}};
        pc::MaterialFileDesc groundFile;
        groundFile.passes = {ground};
        pak.add("data\\trk\\terrainlod.dxm", bytesOf(pc::writeMaterialFile(groundFile)));
        pak.add("data\\shaders\\DXVTerrain.xvu", contentFile("common/shaders/DXVTerrain.xvu"));
        pak.add("data\\shaders\\DXPTerrain.xpu", contentFile("common/shaders/DXPTerrain.xpu"));

        SkyCubeRecord r;
        r.formatCode = 200;
        for (SkyCubeFace& face : r.faces) {
            face.mask = 0xFFFF;
            for (int k = 0; k < sky_cube_file::PanelsPerFace; ++k) {
                face.sizeCodes |= sky_cube_file::sizeCodeOf(128) << (8 * (k / 4) + 2 * (k % 4));
                face.panels[std::size_t(k)].image = flatImage(128, 0xFF6E9CD2u + std::uint32_t(k));
            }
        }
        SkyCubeFile sky;
        sky.frames.push_back(std::move(r));
        pak.add("data\\Skies\\sky.dx.cub", writeSkyCubeFile(sky));
        pc::MaterialPassDesc panel;
        panel.vertexShaderName = "dxvicon.xvu";
        panel.pixelShaderName = "dxpfiltersimple.xpu";
        panel.totalTextureMaps = 0;
        panel.renderStates[std::size_t(renderStateKeyIndex("ZWRITEENABLE"))] = 0;
        panel.renderStates[std::size_t(renderStateKeyIndex("CULLMODE"))] = 1;
        pc::MaterialFileDesc skyFile;
        skyFile.passes = {panel};
        pak.add("data\\skyastexture.dxm", bytesOf(pc::writeMaterialFile(skyFile)));
        pak.add("data\\shaders\\dxvicon.xvu", bytesOf(kSkyProgram));
        pak.add("data\\shaders\\dxpfiltersimple.xpu", {0});
    }

    // Circling the terrain 40 ft above the ground at 60 mph (88 ft/s), 30 frames a second.
    void frame() {
        angle += 88.0f / 30.0f / 1200.0f;
        Vec3 eye{1640 + 1200 * std::cos(angle), 0, 1640 + 1200 * std::sin(angle), 1};
        terrain->getHeight(eye, nullptr, 0, nullptr);
        eye.y += 40;
        const Vec3 forward{-std::sin(angle), -0.15f, std::cos(angle), 0}, up{0, 1, 0, 0};
        camera->setPose(&eye, &forward, &up, nullptr, nullptr);
        camera->updateMatrices();
        gpu.target->beginScene();
        root->prepareGeometry();
        root->render3D();
        gpu.target->renderQueue();
        gpu.device->present();
        gpu.device->finish(); // timed to the picture made, not to the commands queued
    }
};

Scene& scene() {
    static Scene* s = new Scene; // kept to the end: the driver's threads outlive static destructors
    return *s;
}

double minimum(const std::vector<double>& v) {
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

// Arg 1: the terrain drawn; 0: everything else only.
void BM_FlyingWithSkyAndFog(benchmark::State& state) {
    Scene& s = scene();
    if (!s.gpu.device || !s.terrain) {
        state.SkipWithError("no graphics device or no terrain");
        return;
    }
    Terrain::drawingSwitch = state.range(0) != 0;
    s.frame();
    double triangles = 0;
    for (auto _ : state) {
        s.frame();
        triangles += state.range(0) ? s.terrain->statistics.triangles : 0;
    }
    Terrain::drawingSwitch = true;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["terrain_triangles"] = benchmark::Counter(triangles, benchmark::Counter::kAvgIterations);
    state.SetLabel(state.range(0) ? "terrain, sky and fog" : "sky and fog, no terrain");
}
BENCHMARK(BM_FlyingWithSkyAndFog)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0)
    ->Repetitions(5)
    ->ComputeStatistics("min", minimum);

} // namespace

BENCHMARK_MAIN();
