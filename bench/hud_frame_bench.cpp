// The race's heads-up display alone, as the game draws it over the race, at 1024 x 768 on the
// device (the software renderer where that is the machine's driver): the built-in interface
// "InGame" from the data folder, its lap race page attached to six racers that the bench moves
// (the lap time runs, a lap is done every ten seconds, two racers swap places every second,
// the speed changes, the six markers go round the racing map over the valley's map picture),
// each frame ticked and drawn and
// waited for until the driver has made it. Goal: under 1.5 ms a frame more than the empty frame
// (argument 0). The race frame with the HUD on is race_world_bench's BM_RaceFramesAt1024x768.
// "pixels" counts the pixels the draws shade: on the software renderer the HUD's time follows
// them (about 14 ns a pixel on one of its threads), far more than the number of draws.
//   SDL_VIDEODRIVER=offscreen build/dev/game/ui/hud_frame_bench
//   LP_NUM_THREADS=0 SDL_VIDEODRIVER=offscreen build/dev/game/ui/hud_frame_bench  (one thread, steadier)
#include "engine/core/data/data_access.h"
#include "engine/core/data/string_table.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/pc/shader_tables.h"
#include "engine/pc/tests/offscreen_drawing.h"
#include "engine/pc/xbox_surface_material.h"
#include "engine/race/racer_record.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/shader_pass_params.h"
#include "game/shell/activities/activity_types.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/hud/qv_page_activity.h"
#include "platform/gfx/query.h"
#include "platform/os/trace.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr int Width = 1024, Height = 768;
constexpr float Step = 1.0f / 30.0f;

struct Hud {
    Hud() {
        platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
        if (!drawing.open("hud bench", Width, Height, pc::test::OffscreenDrawing::Display::Screen).empty())
            return;
        for (const char* archive : {"Common.pak", "FrontEnd.pak", "Valley.pak"})
            if (files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive) < 0) return;
        pcTables = std::make_unique<pc::PcRenderTables>();
        tables = std::make_unique<engine::RenderStringTables>();
        passes = std::make_unique<pc::XboxSurfaceShaderList>();
        for (const char* bundle : {"startup.res", "WorldShaders.res"})
            engine::mountBundle(bundle);
        pc::loadShaderPassTemplates();
        // The valley's map picture first, as the race loads it, so that the markers draw over it.
        const int map = tables->materials.add("UI\\Tex\\Valley", nullptr);
        tables->materials.setUser(map, &engine::shaderPassTemplates().icon);
        tables->materials.load("MST\\UI_FrontEnd.mst");
        ui = std::make_unique<game::QvUIManager>();
        ui->init(1);
        engine::mountBundle("Loc\\ingame.res");
        if (ui->loadTextTables("Loc\\ingame.lst", 0) <= 0 || !ui->loadUI("InGame")) return;
        for (const char* group : {"Fonts", "InGame"})
            if (!ui->loadGroup(group)) return;
        engine::mountBundle("Env\\Valley\\Valley_mat.res");
        tables->materials.loadReferencedMaterials();
        tables->textures.loadReferencedTextures();
        pcTables->vertexShaders.loadReferencedShaders(drawing.device.get());
        pcTables->pixelShaders.loadReferencedShaders();
        tables->materials.rebuildShaderPasses();
        page = dynamic_cast<game::QvPageActivity*>(ui->findPage("Activity Race"));
        if (!page) return;
        for (int i = 0; i < 6; ++i)
            order[i] = &racers[i];
        relink();
        game::QvHudRaceLink link;
        link.racer = &racers[4];
        link.firstRacer = [this] { return order[0]; };
        link.racerName = [this](const engine::RacerRecord* r) { return names[r - racers]; };
        link.speed = [this] { return speed; };
        link.activityType = game::ActivityNational;
        link.raceMode = 0;
        link.laps = 3;
        link.vehicleType = 4; // a buggy: no stunt score
        // The map with the six racers' markers, each going round a loop of its own.
        link.mapBounds = game::QvMapBounds{0.0f, 1024.0f, 1024.0f, 0.0f};
        link.mapMaterial = "Valley";
        link.racerPlace = [this](const engine::RacerRecord* r, float* x, float* z, float* heading) {
            const float a = 0.01f * float(steps) + float(r - racers);
            *x = 512.0f + 400.0f * std::cos(a);
            *z = 512.0f + 400.0f * std::sin(a);
            *heading = a;
            return true;
        };
        page->attachPlayer(link, 0);
        samples = drawing.device->createQuery(platform::QueryType::Occlusion);
        for (int i = 0; i < 30; ++i)
            frame();
        ready = true;
    }
    void relink() {
        for (int i = 0; i < 6; ++i) {
            order[i]->next = i + 1 < 6 ? order[i + 1] : nullptr;
            order[i]->position = i + 1;
        }
    }
    // The race moves on a step: the clocks run, the field changes places and laps.
    void race() {
        ++steps;
        engine::RacerRecord& me = racers[4];
        me.lapTime += Step;
        me.raceTime += Step;
        me.gap = 1.5f + 0.01f * float(steps % 100);
        speed = 40.0f + float(steps % 60);
        if (steps % 30 == 0) {
            const int a = (steps / 30) % 5;
            std::swap(order[a], order[a + 1]);
            relink();
        }
        if (steps % 300 == 0) {
            me.lastLapTime = me.lapTime;
            me.bestLapTime = me.bestLapTime == 0.0f ? me.lapTime : std::min(me.bestLapTime, me.lapTime);
            me.lapTime = 0.0f;
            me.laps = (me.laps + 1) % 3;
        }
    }
    // hud false: the frame's clear and queue alone, which the HUD's cost is over. The pixels
    // the frame's draws shade are counted into *pixels (read after the time is taken).
    double frame(bool hud = true, std::uint32_t* pixels = nullptr) {
        race();
        const auto start = std::chrono::steady_clock::now();
        if (hud) ui->tick(Step);
        drawing.target->clearColour = 0xFF304050;
        drawing.target->beginScene();
        if (hud) ui->render3D();
        if (pixels && samples) samples->issue(platform::issue::Begin);
        drawing.target->renderQueue();
        if (pixels && samples) samples->issue(platform::issue::End);
        drawing.device->finish();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (pixels && samples && samples->getData(pixels, true) != platform::Result::Ok) *pixels = 0;
        return seconds;
    }

    pc::test::OffscreenDrawing drawing;
    engine::test::FileSystemFixture files;
    std::unique_ptr<pc::PcRenderTables> pcTables;
    std::unique_ptr<engine::RenderStringTables> tables;
    std::unique_ptr<pc::XboxSurfaceShaderList> passes;
    std::unique_ptr<game::QvUIManager> ui;
    platform::RefPtr<platform::Query> samples;
    game::QvPageActivity* page = nullptr;
    engine::RacerRecord racers[6];
    engine::RacerRecord* order[6] = {};
    const std::string names[6] = {"Teo Markham", "Otto Brandt", "June Halloway",
                                  "Kara Quill",  "You",         "Ravi Sorel"};
    float speed = 0.0f;
    int steps = 0;
    bool ready = false;
};

Hud& theHud() {
    static Hud* hud = new Hud();
    return *hud;
}

void BM_HudFrameOfASixCarLapRaceAt1024x768(benchmark::State& state) {
    Hud& h = theHud();
    if (!h.ready) {
        state.SkipWithError("the HUD could not be drawn: build the content first");
        return;
    }
    double slowest = 0;
    platform::DeviceCounts sent;
    double shaded = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const platform::DeviceCounts before = h.drawing.device->counts();
        std::uint32_t pixels = 0;
        const double seconds = h.frame(state.range(0) != 0, &pixels);
        shaded += pixels;
        state.SetIterationTime(seconds);
        slowest = std::max(slowest, seconds * 1000);
        const platform::DeviceCounts frame = h.drawing.device->counts() - before;
        sent.draws += frame.draws;
        sent.primitives += frame.primitives;
        sent.flushes += frame.flushes;
        sent.textureUploads += frame.textureUploads;
        sent.bufferUploads += frame.bufferUploads;
        sent.programChanges += frame.programChanges;
        sent.framebufferChanges += frame.framebufferChanges;
        ++frames;
    }
    if (frames == 0) return;
    state.counters["slowest_ms"] = slowest;
    state.counters["draws"] = double(sent.draws) / double(frames);
    state.counters["primitives"] = double(sent.primitives) / double(frames);
    // A software renderer's time goes with the pixels the draws shade, not with their number.
    state.counters["pixels"] = shaded / double(frames);
    // What makes a software renderer work beyond its draws: flushes, uploads, program changes.
    state.counters["flushes"] = double(sent.flushes) / double(frames);
    state.counters["texture_uploads"] = double(sent.textureUploads) / double(frames);
    state.counters["buffer_uploads"] = double(sent.bufferUploads) / double(frames);
    state.counters["programs"] = double(sent.programChanges) / double(frames);
    state.counters["targets"] = double(sent.framebufferChanges) / double(frames);
}
// Argument 1: the HUD ticked and drawn; 0: the empty frame it is drawn into.
BENCHMARK(BM_HudFrameOfASixCarLapRaceAt1024x768)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

BENCHMARK_MAIN();
