// What the drawing benchmarks stand on: a hidden window with the graphics device at a size,
// the PC render forms, the platform's and the render model's tables, the render state cache,
// the shader pass list and the render target; the content in an archive of a temporary folder
// (DrawingBench) or made in memory by the PC tests' content (ContentBench); a sun with its
// ambient light and a posed camera.
#pragma once

#include "engine/core/data/data_access.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/data/pak_writer.h"
#include "engine/pc/display_mode.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/tests/render_content.h"
#include "engine/pc/xbox_camera.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/render/light_emitter.h"
#include "engine/render/light_manager.h"
#include "engine/render/render_string_tables.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace bench {

// A hidden window of that size and the graphics device on it, presenting without waiting for
// the display; no device when there is no window or no GL.
inline std::unique_ptr<platform::Device> openBenchDevice(int width, int height, SDL_Window*& window) {
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return nullptr;
    platform::PresentParameters params;
    params.backBufferWidth = std::uint32_t(width);
    params.backBufferHeight = std::uint32_t(height);
    params.presentationInterval = 0;
    return platform::Device::create(window, params);
}

// A camera of that size and clip range looking from eye along forward (y up).
inline pc::XboxCamera* makeBenchCamera(int width, int height, float aspect, float nearPlane, float farPlane,
                                       const engine::Vec3& eye, const engine::Vec3& forward) {
    auto* camera = new pc::XboxCamera(true);
    camera->init(aspect, width, height);
    camera->setClipPlanes(nearPlane, farPlane);
    const engine::Vec3 up{0, 1, 0, 1};
    camera->setPose(&eye, &forward, &up, nullptr, nullptr);
    camera->updateMatrices();
    return camera;
}

// A sun shining down at a slant and an ambient light of those colours, in zone 0.
struct LightColour {
    float red, green, blue;
};
inline void addSunAndAmbient(engine::LightManager& lights, LightColour sun, LightColour ambient) {
    const engine::Vec3 down{0.3f, -0.8f, 0.5f, 0};
    auto* sunLight = new engine::LightEmitter(true);
    sunLight->setup(engine::LightEmitter::TypeDirectional, sun.red, sun.green, sun.blue, 255, nullptr, &down,
                    nullptr, 0);
    auto* ambientLight = new engine::LightEmitter(true);
    ambientLight->setup(engine::LightEmitter::TypeAmbient, ambient.red, ambient.green, ambient.blue, 255,
                        nullptr, nullptr, nullptr, 0);
    lights.addLight(sunLight, 0);
    lights.addLight(ambientLight, 0);
}

// A hidden window with the graphics device, the state cache, the pass list and the render
// target, released in the order they need; what each kind of content adds comes between the
// device and the targets.
struct DeviceBench {
    DeviceBench(int width, int height) {
        platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        device = openBenchDevice(width, height, window);
        if (!device) return;
        pc::displayState().activeWidth = width;
        pc::displayState().activeHeight = height;
    }
    ~DeviceBench() {
        closeTargets();
        pc::setRenderStateCache(nullptr);
        cache.reset();
        stateTarget.reset();
        device.reset();
        if (window) SDL_DestroyWindow(window);
    }
    DeviceBench(const DeviceBench&) = delete;
    DeviceBench& operator=(const DeviceBench&) = delete;

    void openTargets() {
        stateTarget = std::make_unique<pc::DeviceStateTarget>(*device);
        cache = std::make_unique<pc::RenderStateCache>(*stateTarget);
        pc::setRenderStateCache(cache.get());
        list = std::make_unique<pc::XboxSurfaceShaderList>();
        target = std::make_unique<pc::XboxRenderTarget>();
        target->initialize(nullptr);
    }
    void closeTargets() {
        target.reset();
        list.reset();
    }

    SDL_Window* window = nullptr;
    std::unique_ptr<platform::Device> device;
    std::unique_ptr<pc::DeviceStateTarget> stateTarget;
    std::unique_ptr<pc::RenderStateCache> cache;
    std::unique_ptr<pc::XboxSurfaceShaderList> list;
    std::unique_ptr<pc::XboxRenderTarget> target;
};

// The device with content made in memory by the PC tests' content.
struct ContentBench : DeviceBench {
    ContentBench(int width, int height) : DeviceBench(width, height) {
        if (!device) return;
        content = std::make_unique<pc::test::RenderContent>(device.get());
        openTargets();
    }
    ~ContentBench() {
        closeTargets();
        content.reset();
    }

    std::unique_ptr<pc::test::RenderContent> content;
};

// The device with the render tables and content in an archive of a temporary folder.
struct DrawingBench : DeviceBench {
    DrawingBench(int width, int height) : DeviceBench(width, height) {
        if (!device) return;
        pc::setRenderDevice(device.get());
        pc::installRenderForms();
        char pattern[] = "/tmp/kestrun-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        pcTables = std::make_unique<pc::PcRenderTables>();
        tables = std::make_unique<engine::RenderStringTables>();
        openTargets();
    }

    // The archive's files become the data folder's.
    void mount(const engine::PakWriter& pak) {
        pak.write(folder + "/content.pak");
        paks = std::make_unique<engine::PakFileSystem>();
        paks->addArchive(folder + "/content.pak");
        data = std::make_unique<engine::DataAccess>();
    }
    // The materials in use with their textures and shaders, registered in the pass list.
    void loadReferenced() {
        tables->materials.loadReferencedMaterials();
        tables->textures.loadReferencedTextures();
        pcTables->vertexShaders.loadReferencedShaders(device.get());
        pcTables->pixelShaders.loadReferencedShaders();
        tables->materials.rebuildShaderPasses();
    }

    std::string folder;
    std::unique_ptr<engine::PakFileSystem> paks;
    std::unique_ptr<engine::DataAccess> data;
    std::unique_ptr<pc::PcRenderTables> pcTables;
    std::unique_ptr<engine::RenderStringTables> tables;
};

} // namespace bench
