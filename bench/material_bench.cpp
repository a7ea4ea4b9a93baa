// Materials at load time and at draw time: loading 500 materials with their textures and
// shaders from a compressed bundle onto the device; and one frame of 5,000 pass changes
// through the render state cache against setting the same states on the device directly.
#include "engine/core/data/bundle_writer.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/pc/material_file_writer.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/shader_pass_params.h"
#include "engine/render/texture_file.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace engine;

constexpr int kMaterials = 500;
constexpr int kPassChanges = 5000;
constexpr int kLooks = 12; // distinct pass set-ups in a frame

std::unique_ptr<platform::Device> makeDevice() {
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    platform::PresentParameters params;
    params.backBufferWidth = params.backBufferHeight = 64;
    params.presentationInterval = 0;
    return platform::Device::create(window, params);
}

platform::Device* device() {
    static std::unique_ptr<platform::Device> d = makeDevice();
    return d.get();
}

// A pass of one of the looks: its own blend, depth and cull states and texture filters.
pc::MaterialPassDesc lookPass(int look, const std::string& texture) {
    pc::MaterialPassDesc p;
    p.vertexShaderName = "dxvprelit.xvu";
    p.pixelShaderName = "dxpixelshaderps2_10000000000000000.xpu";
    p.textureMaps = {{texture, 1, 0}};
    const auto set = [&p](const char* key, std::uint32_t v) {
        p.renderStates[std::size_t(renderStateKeyIndex(key))] = v;
    };
    set("ALPHABLENDENABLE", std::uint32_t(look & 1));
    set("SRCBLEND", 1 + std::uint32_t(look % 11));
    set("ZWRITEENABLE", std::uint32_t(look % 3 != 0));
    set("CULLMODE", 1 + std::uint32_t(look % 3));
    set("ALPHAREF", std::uint32_t(look * 16));
    p.samplers[0][SamplerMagFilter] = 1 + std::uint32_t(look % 2);
    p.samplers[0][SamplerAddressU] = 1 + std::uint32_t(look % 3);
    return p;
}

struct Content {
    std::string folder;
    std::unique_ptr<PakFileSystem> paks;
    std::unique_ptr<DataAccess> data;

    Content() {
        platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
        char pattern[] = "/tmp/kestrun-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        BundleWriter bundle;
        for (int i = 0; i < kMaterials; ++i) {
            const std::string n = std::to_string(i);
            pc::MaterialFileDesc file;
            file.passes = {lookPass(i % kLooks, "t" + n)};
            const std::string text = pc::writeMaterialFile(file);
            bundle.add("mat\\m" + n + ".dxm", {text.begin(), text.end()});
            TextureFileImage t;
            t.width = t.height = 32;
            t.levels.push_back({32, 32, std::vector<std::uint8_t>(32 * 32 * 4, std::uint8_t(i))});
            bundle.add("mat\\t" + n + ".dxt", writeTextureImage(t));
        }
        const std::string program = "void main() { gl_Position = aPosition; oTexCoord[0] = aTexCoord0; }\n";
        bundle.add("shaders\\dxvprelit.xvu", {program.begin(), program.end()});
        bundle.add("shaders\\dxpixelshaderps2_10000000000000000.xpu", {0, 0, 0, 0});
        BundleOptions options;
        options.blocked = options.blockTable = options.compress = true;
        PakWriter pak;
        pak.add("data\\materials.res", bundle.build(options));
        pak.write(folder + "/bench.pak");
        paks = std::make_unique<PakFileSystem>();
        paks->addArchive(folder + "/bench.pak");
        data = std::make_unique<DataAccess>();
    }
    ~Content() {
        data.reset();
        paks.reset();
        std::filesystem::remove_all(folder);
    }
};

void BM_Load500MaterialsFromABundle(benchmark::State& state) {
    if (!device()) return state.SkipWithError("no device");
    static Content content;
    pc::setRenderDevice(device());
    pc::installRenderForms();
    for (auto _ : state) {
        content.data->mount("materials.res");
        pc::PcRenderTables pcTables;
        RenderStringTables tables;
        pc::XboxSurfaceShaderList list;
        for (int i = 0; i < kMaterials; ++i)
            tables.materials.setUser(tables.materials.add(("mat\\m" + std::to_string(i)).c_str(), nullptr),
                                     &shaderPassTemplates().standard);
        tables.materials.loadReferencedMaterials();
        tables.textures.loadReferencedTextures();
        pcTables.vertexShaders.loadReferencedShaders(device());
        pcTables.pixelShaders.loadReferencedShaders();
        tables.materials.rebuildShaderPasses();
        benchmark::DoNotOptimize(list.count());
        content.data->unmount("materials.res", true);
    }
    state.counters["materials"] = kMaterials;
    pc::setRenderDevice(nullptr);
}
BENCHMARK(BM_Load500MaterialsFromABundle)->Unit(benchmark::kMillisecond)->Iterations(5);

// The states a pass begin records: the 53 render states and the ten sampler states of a stage.
struct PassStates {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> render;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sampler;
};

std::vector<PassStates> looks() {
    std::vector<PassStates> out;
    for (int look = 0; look < kLooks; ++look) {
        const pc::MaterialPassDesc p = lookPass(look, "t");
        PassStates s;
        for (int k = 0; k < RenderStateKeyCount; ++k)
            if (renderStateKeys[std::size_t(k)].state != NoDeviceState)
                s.render.emplace_back(renderStateKeys[std::size_t(k)].state, p.renderStates[std::size_t(k)]);
        for (int k = 0; k < SamplerKeyCount; ++k)
            if (samplerKeys[std::size_t(k)].state != NoDeviceState)
                s.sampler.emplace_back(samplerKeys[std::size_t(k)].state, p.samplers[0][std::size_t(k)]);
        out.push_back(std::move(s));
    }
    return out;
}

void BM_PassChangesThroughTheCache(benchmark::State& state) {
    if (!device()) return state.SkipWithError("no device");
    const std::vector<PassStates> passes = looks();
    pc::DeviceStateTarget target(*device());
    pc::RenderStateCache cache(target);
    cache.setVertexKind(6); // lighting, fog, stage 0 texture x diffuse, stage 1 off
    cache.setPixelKind(2);
    for (auto _ : state) {
        for (int i = 0; i < kPassChanges; ++i) {
            const PassStates& s = passes[std::size_t(i % kLooks)];
            for (const auto& [st, v] : s.render)
                cache.setRenderState(st, v);
            for (const auto& [st, v] : s.sampler)
                cache.setSamplerState(0, st, v);
            cache.applyPreset();
        }
    }
    state.counters["passes"] = kPassChanges;
}
BENCHMARK(BM_PassChangesThroughTheCache)->Unit(benchmark::kMillisecond);

void BM_PassChangesOnTheDevice(benchmark::State& state) {
    if (!device()) return state.SkipWithError("no device");
    const std::vector<PassStates> passes = looks();
    platform::Device& d = *device();
    for (auto _ : state) {
        for (int i = 0; i < kPassChanges; ++i) {
            const PassStates& s = passes[std::size_t(i % kLooks)];
            for (const auto& [st, v] : s.render)
                d.setRenderState(st, v);
            for (const auto& [st, v] : s.sampler)
                d.setSamplerState(0, st, v);
            // The preset's own states, as the device would be told them.
            using namespace platform;
            d.setRenderState(rs::Lighting, 0);
            d.setRenderState(rs::FogEnable, 1);
            d.setRenderState(rs::FogTableMode, std::uint32_t(FogMode::Linear));
            d.setTextureStageState(0, tss::TextureTransformFlags, 0);
            d.setTextureStageState(0, tss::TexCoordIndex, 0);
            for (std::uint32_t alpha = 0; alpha < 2; ++alpha) {
                d.setTextureStageState(0, alpha ? tss::AlphaOp : tss::ColorOp, top::Modulate);
                d.setTextureStageState(0, alpha ? tss::AlphaArg1 : tss::ColorArg1, ta::Texture);
                d.setTextureStageState(0, alpha ? tss::AlphaArg2 : tss::ColorArg2, ta::Diffuse);
            }
            d.setTextureStageState(1, tss::ColorOp, top::Disable);
        }
    }
    state.counters["passes"] = kPassChanges;
}
BENCHMARK(BM_PassChangesOnTheDevice)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
