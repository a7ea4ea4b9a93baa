// The full post-effect chain at 1024 x 768 on the software renderer: a frame with every
// screen effect on (fade, cross fade, motion blur, blur, depth of field, colour overlay and
// the bloom of its material) queued and drawn, against the same frame with the effects off;
// both presented and waited for, so that each frame is finished. The chain's cost per frame is
// the difference of the two.
#include "bench/render_bench_support.h"
#include "engine/core/game_object.h"
#include "engine/pc/display_mode.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/tests/post_effect_content.h"
#include "engine/pc/xbox_camera.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/render/video_fx_manager.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace engine;

constexpr int kWidth = 1024, kHeight = 768;

struct Chain : bench::ContentBench {
    pc::XboxCamera* camera = nullptr;
    GameObject* root = nullptr;
    VideoFXManager* fx = nullptr;

    Chain() : ContentBench(kWidth, kHeight) {
        if (!device) return;
        pc::DisplayState& d = pc::displayState();
        d.activeWidth = d.backBufferWidth = d.screenViewport.width = kWidth;
        d.activeHeight = d.backBufferHeight = d.screenViewport.height = kHeight;
        // The effects' icons over the whole picture.
        d.displayWidth = kWidth;
        d.displayHeight = kHeight;
        d.uiScaleX = float(kWidth) / 640.0f;
        d.uiScaleY = float(kHeight) / 480.0f;
        pc::test::addTransitionContent(*content);
        target->clearColour = 0xFF406080;
        camera = new pc::XboxCamera(true);
        camera->init(4.0f / 3.0f, kWidth, kHeight);
        content->loadMaterial("FullSceneHdrBloom");
        root = new GameObject(true);
        fx = new VideoFXManager(true);
        fx->init(1, 0x3F);
        root->addChild(fx, VideoFXManager::EffectMask);
        content->tables.materials.loadReferencedMaterials();
        content->loadReferenced(device.get());
        content->tables.materials.rebuildShaderPasses();
    }

    // Every effect on and held part of the way through its run.
    void effectsOn() {
        fx->fadeScreen(100000, 100000, true);
        fx->startCrossFade(100000);
        fx->startMotionBlur(50.0f, 100.0f);
        fx->startGaussianBlur(100.0f);
        fx->enableDepthOfField(true);
        fx->setColorOverlay(0, 0, 255, 64, 0);
        fx->showColorOverlay();
        fx->setHdrBloom(100.0f, 0.1f);
        root->tick(10.0f);
    }
    void effectsOff() {
        for (GameObject* c = fx->firstChild(); c; c = c->nextSibling())
            c->deactivate();
    }
    void frame() {
        target->beginScene();
        root->render3D();
        target->renderQueue();
        device->present();
        device->finish(); // timed to the picture made, not to the commands queued
    }
};

Chain& chain() {
    static Chain* c = new Chain; // kept to the end: the driver's threads outlive static destructors
    return *c;
}

void BM_PostEffectChain(benchmark::State& state) {
    Chain& c = chain();
    if (!c.device) {
        state.SkipWithError("no graphics device");
        return;
    }
    c.effectsOn();
    c.frame();
    for (auto _ : state)
        c.frame();
}
BENCHMARK(BM_PostEffectChain)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameWithoutEffects(benchmark::State& state) {
    Chain& c = chain();
    if (!c.device) {
        state.SkipWithError("no graphics device");
        return;
    }
    c.effectsOff();
    c.frame();
    for (auto _ : state)
        c.frame();
}
BENCHMARK(BM_FrameWithoutEffects)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
