// The race as the game runs it, from the data folder the build made.
//
// Headless (no window, no sound): six buggies, every one with its computer driver, race three
// laps of the valley with race status and the drivers' paths: race seconds per wall second;
// and a soak of 30 race minutes, race after race, with the resident memory at its first and
// its last minute.
//
// With the picture, at 1024 x 768 on whatever device the machine has (the software renderer
// here): each frame of the race drawn and presented, waited for until the driver has made it
// (uncapped), with the steps between the frames untimed; and a minute of the game's own
// loop at its 30 steps a second with its window in the foreground, with the longest time
// between two presented frames and the frames that missed a step. The windowed race is the
// valley's, or the stadium's with KESTRUN_BENCH_TRACK=Arena. KESTRUN_BENCH_PHASES=1 has the
// minute tell what each late frame was made of (=all: every frame). KESTRUN_BENCH_PASSES=1 has
// the frames print, per part of the frame and per material's pass of the render queue, the main
// thread's processor time and the device's draws, vertices and triangles. The windowed race
// draws its heads-up display, as the game does; KESTRUN_BENCH_HUD=0 races without it.
#include "bench/game_bench_support.h"
#include "engine/core/data/pak_file_system.h"
#include "engine/core/frame_parts.h"
#include "engine/core/math/math_random.h"
#include "engine/core/math/trig_tables.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/core/virtual_network.h"
#include "engine/pc/render_device.h"
#include "engine/race/race_status_class.h"
#include "engine/render/picture_random.h"
#include "game/shell/activities/qv_activity.h"
#include "game/shell/qv_game.h"
#include "game/shell/world/qv_world.h"
#include "game/ui/qv_ui.h"
#include "platform/gfx/device.h"
#include "platform/os/memory_use.h"
#include "platform/os/random.h"
#include "platform/os/tests/support/heap_count.h"
#include "platform/os/trace.h"
#include "platform/os/window.h"
#include "platform/sound/sound_device.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr float Step = 1.0f / 30.0f;
double residentMiB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double cpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6;
}
double processCpuMs() {
    return cpuMs(CLOCK_PROCESS_CPUTIME_ID);
}
double threadCpuMs() {
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}

double peakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A race without a window: the data folder's archives, the bus, and the world under a root.
struct HeadlessRace {
    engine::test::FileSystemFixture files;
    engine::VirtualNetwork bus{true};
    engine::GameObject root{true};
    game::QvWorld* world = nullptr;
    std::string error;

    explicit HeadlessRace(game::RaceSetup setup) {
        engine::buildMathTables();
        // The engine's generator seeds itself from the date the first time it is asked, as
        // the game has it do before it seeds the race: every run is then the same race.
        engine::randomInt(0, 0);
        platform::seedRandom(1);
        engine::seedPictureRandom(1);
        for (const char* archive : {"Common.pak", "Valley.pak", "Arena.pak"})
            files.paks->addArchive(std::string(KESTRUN_DATA) + "/" + archive);
        world = new game::QvWorld();
        if (!world->load(setup, &root, nullptr, nullptr, nullptr, error)) {
            world->detach();
            world->release();
            world = nullptr;
        }
    }
    ~HeadlessRace() {
        if (!world) return;
        world->detach();
        world->release();
    }
};

// Each part of the race's step (its nested parts' time taken out) on the steady clock, cheap
// enough to stay on while the race is timed: a step makes about 16 parts.
class StepParts : public engine::FramePartListener {
public:
    using Clock = std::chrono::steady_clock;
    void begin(std::string_view part) override { open_.push_back({part, Clock::now(), {}}); }
    void end() override {
        if (open_.empty()) return;
        const Open o = open_.back();
        open_.pop_back();
        const Clock::duration spent = Clock::now() - o.start;
        Row* row = nullptr;
        for (Row& r : rows_)
            if (r.name.data() == o.name.data()) row = &r;
        if (!row) row = &rows_.emplace_back(Row{o.name, {}});
        row->own += spent - o.children;
        if (!open_.empty()) open_.back().children += spent;
    }
    // Microseconds a step of each part, and of the rest of the step (what no part covers).
    void count(benchmark::State& state, Clock::duration whole, int steps) const {
        const double n = std::max(steps, 1);
        const auto us = [n](Clock::duration d) {
            return std::chrono::duration<double, std::micro>(d).count() / n;
        };
        Clock::duration parts{};
        for (const Row& r : rows_) {
            std::string name(r.name);
            std::replace(name.begin(), name.end(), ' ', '_');
            state.counters[name + "_us_per_step"] = us(r.own);
            parts += r.own;
        }
        state.counters["other_us_per_step"] = us(whole - parts);
        state.counters["step_us"] = us(whole);
    }

private:
    struct Open {
        std::string_view name;
        Clock::time_point start;
        Clock::duration children;
    };
    struct Row {
        std::string_view name;
        Clock::duration own;
    };
    std::vector<Open> open_;
    std::vector<Row> rows_;
};

void BM_HeadlessValleyRace(benchmark::State& state) {
    platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
    double raced = 0, wall = 0;
    for (auto _ : state) {
        game::RaceSetup setup;
        setup.laps = 3;
        setup.computerDrivesPlayer = true;
        setup.races = 1;
        state.PauseTiming();
        auto race = std::make_unique<HeadlessRace>(setup);
        state.ResumeTiming();
        if (!race->world) {
            state.SkipWithError(race->error.c_str());
            return;
        }
        StepParts parts;
        engine::setFramePartListener(&parts);
        const auto start = std::chrono::steady_clock::now();
        const std::int64_t allocationsBefore = platform::test::heapAllocations();
        int steps = 0;
        // At most an hour of race.
        while (!race->world->finished() && steps < 30 * 3600) {
            race->root.tick(Step);
            ++steps;
        }
        const auto raceWall = std::chrono::steady_clock::now() - start;
        engine::setFramePartListener(nullptr);
        wall += std::chrono::duration<double>(raceWall).count();
        parts.count(state, raceWall, steps);
        raced += steps * double(Step);
        state.counters["finished"] = race->world->finished() ? 1 : 0;
        state.counters["race_seconds"] = steps * double(Step);
        state.counters["allocs_per_step"] =
            double(platform::test::heapAllocations() - allocationsBefore) / double(std::max(steps, 1));
        // The same race every run: a build that changes it shows here.
        std::fprintf(stderr, "headless valley race: %d steps, state %016llx\n", steps,
                     static_cast<unsigned long long>(race->world->stateHash()));
        // The teardown is not the race's.
        state.PauseTiming();
        race.reset();
        state.ResumeTiming();
    }
    state.counters["race_s_per_wall_s"] = wall > 0 ? raced / wall : 0;
}
BENCHMARK(BM_HeadlessValleyRace)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The race's load, headless, step by step: each step's mean milliseconds as a counter.
void BM_RaceLoadSteps(benchmark::State& state) {
    platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
    game::RaceSetup setup;
    setup.track = state.range(0) ? "Arena" : "Valley";
    std::map<std::string, double> total;
    for (auto _ : state) {
        HeadlessRace race(setup);
        if (!race.world) {
            state.SkipWithError(race.error.c_str());
            return;
        }
        for (const game::QvWorld::LoadStep& s : race.world->loadSteps())
            total[s.name] += s.seconds * 1000.0;
    }
    for (const auto& [name, ms] : total)
        state.counters[name + "_ms"] = ms / double(state.iterations());
    state.SetLabel(setup.track);
}
BENCHMARK(BM_RaceLoadSteps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_SoakThirtyRaceMinutes(benchmark::State& state) {
    platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
    for (auto _ : state) {
        game::RaceSetup setup;
        setup.computerDrivesPlayer = true;
        setup.restartDelay = 1.0f;
        HeadlessRace race(setup);
        if (!race.world) {
            state.SkipWithError(race.error.c_str());
            return;
        }
        double afterFirstMinute = 0, highest = 0;
        for (int step = 0; step < 30 * 60 * 30; ++step) {
            race.root.tick(Step);
            if (step % (30 * 10) == 0) highest = std::max(highest, residentMiB());
            if (step == 30 * 60) afterFirstMinute = residentMiB();
        }
        state.counters["races"] = race.world->racesFinished();
        state.counters["resident_MiB_at_1_min"] = afterFirstMinute;
        state.counters["resident_MiB_at_30_min"] = residentMiB();
        state.counters["growth_MiB"] = residentMiB() - afterFirstMinute;
        state.counters["highest_MiB"] = highest;
    }
}
BENCHMARK(BM_SoakThirtyRaceMinutes)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Times a small fixed piece of arithmetic every few milliseconds on a thread of its own: where
// it takes several times its usual time, the machine itself ran slow (every thread of it, the
// game's or not), and a frame late then was not made late by its own work.
class MachineProbe {
public:
    using Clock = std::chrono::steady_clock;
    MachineProbe() : thread_([this] { run(); }) {}
    ~MachineProbe() {
        stop_ = true;
        thread_.join();
    }
    // How many times slower than usual the slowest probe that ran between the two times was;
    // 1 when none was slow.
    double slowdownBetween(Clock::time_point from, Clock::time_point to) {
        std::lock_guard lock(mutex_);
        double worst = 1;
        for (const Slow& s : slow_)
            if (s.end > from && s.start < to) worst = std::max(worst, s.factor);
        return worst;
    }

private:
    struct Slow {
        Clock::time_point start, end;
        double factor;
    };
    static double work() {
        volatile double x = 1;
        for (int i = 0; i < 100000; ++i)
            x = x * 1.0000001 + 0.5e-7;
        return x;
    }
    void run() {
        std::vector<double> first;
        double usual = 0;
        while (!stop_) {
            const auto t0 = Clock::now();
            work();
            const auto t1 = Clock::now();
            const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
            if (first.size() < 64) {
                first.push_back(ms);
                if (first.size() == 64) {
                    std::nth_element(first.begin(), first.begin() + 32, first.end());
                    usual = first[32];
                }
            } else if (ms > 3 * usual) {
                std::lock_guard lock(mutex_);
                slow_.push_back({t0, t1, ms / usual});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
    }
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Slow> slow_;
    std::thread thread_;
};

// Each part's own cost (its nested parts' taken out), summed over the frames.
class PartTable : public engine::FramePartListener {
public:
    explicit PartTable(platform::Device& device) : device_(device) {}

    void begin(std::string_view part) override {
        open_.push_back({std::string(part), threadCpuMs(), device_.counts(), 0, {}});
    }
    void end() override {
        if (open_.empty()) return;
        Open o = std::move(open_.back());
        open_.pop_back();
        const double cpu = threadCpuMs() - o.cpu;
        const platform::DeviceCounts made = device_.counts() - o.counts;
        Row& row = rows_[o.name];
        row.cpu += cpu - o.childCpu;
        add(row.counts, made, o.childCounts);
        ++row.times;
        if (!open_.empty()) {
            open_.back().childCpu += cpu;
            add(open_.back().childCounts, made, {});
        }
    }
    void print(int frames) const {
        std::vector<std::pair<std::string, Row>> sorted(rows_.begin(), rows_.end());
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.second.cpu > b.second.cpu; });
        const double n = frames > 0 ? double(frames) : 1.0;
        std::fprintf(stderr, "%-40s %8s %7s %9s %9s %9s %7s %7s %7s %9s\n", "part (per frame)", "cpu_ms",
                     "draws", "vertices", "indices", "triangles", "flushes", "progs", "clears", "clear_kpx");
        const auto line = [n](const char* name, const Row& r) {
            const platform::DeviceCounts& c = r.counts;
            std::fprintf(stderr, "%-40s %8.3f %7.1f %9.0f %9.0f %9.0f %7.2f %7.1f %7.2f %9.0f\n", name,
                         r.cpu / n, double(c.draws) / n, double(c.vertices) / n, double(c.indices) / n,
                         double(c.primitives) / n, double(c.flushes) / n, double(c.programChanges) / n,
                         double(c.clears) / n, double(c.clearedPixels) / n / 1000.0);
        };
        Row total;
        for (const auto& [name, r] : sorted) {
            line(name.c_str(), r);
            total.cpu += r.cpu;
            add(total.counts, r.counts, {});
        }
        line("(all parts)", total);
    }

private:
    struct Open {
        std::string name;
        double cpu;
        platform::DeviceCounts counts;
        double childCpu;
        platform::DeviceCounts childCounts;
    };
    struct Row {
        double cpu = 0;
        platform::DeviceCounts counts;
        int times = 0;
    };
    static void add(platform::DeviceCounts& to, const platform::DeviceCounts& made,
                    const platform::DeviceCounts& less) {
        to.draws += made.draws - less.draws;
        to.vertices += made.vertices - less.vertices;
        to.indices += made.indices - less.indices;
        to.primitives += made.primitives - less.primitives;
        to.flushes += made.flushes - less.flushes;
        to.programChanges += made.programChanges - less.programChanges;
        to.clears += made.clears - less.clears;
        to.clearedPixels += made.clearedPixels - less.clearedPixels;
    }

    platform::Device& device_;
    std::vector<Open> open_;
    std::map<std::string, Row> rows_;
};

using Game = bench::WindowedGame;

Game& theGame() {
    // The race draws its HUD as the game does; KESTRUN_BENCH_HUD=0 races without it.
    if (const char* hud = std::getenv("KESTRUN_BENCH_HUD"); !hud || std::string_view(hud) != "0")
        game::QvGame::uiMaker = &game::QvUI::make;
    return bench::windowedGame("race bench", true);
}

void BM_RaceFramesAt1024x768(benchmark::State& state) {
    Game& g = theGame();
    platform::Device* device = pc::renderDevice();
    if (!g.ready || !device) {
        state.SkipWithError("the game could not start its race");
        return;
    }
    engine::GameObject* root = g.game->root();
    // Into the race: the countdown over, the field moving.
    for (int step = 0; step < 30 * 8; ++step)
        root->tick(Step);
    double slowest = 0, cpu = 0, own = 0;
    // The race's first frame comes in the benchmark's first run, which only sizes the next.
    static double firstMs = 0, firstBuilt = 0;
    static bool first = true;
    platform::DeviceCounts sent;
    std::unique_ptr<PartTable> parts;
    if (std::getenv("KESTRUN_BENCH_PASSES")) parts = std::make_unique<PartTable>(*device);
    int partFrames = 0;
    for (auto _ : state) {
        // The first frame (programs built, first uploads) is not an ordinary frame's.
        if (parts && !first) {
            engine::setFramePartListener(parts.get());
            ++partFrames;
        }
        const platform::DeviceCounts before = device->counts();
        const double cpuBefore = processCpuMs(), ownBefore = threadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        g.game->render();
        device->finish();
        cpu += processCpuMs() - cpuBefore;
        own += threadCpuMs() - ownBefore;
        slowest = std::max(
            slowest,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        engine::setFramePartListener(nullptr);
        state.PauseTiming();
        const platform::DeviceCounts frame = device->counts() - before;
        if (first) {
            // The race's first frame: the programs the load left to build, and its time.
            first = false;
            firstBuilt = double(frame.programsBuilt);
            firstMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        sent.draws += frame.draws;
        sent.primitives += frame.primitives;
        sent.vertices += frame.vertices;
        sent.indices += frame.indices;
        sent.clears += frame.clears;
        sent.clearedPixels += frame.clearedPixels;
        sent.programChanges += frame.programChanges;
        sent.programsBuilt += frame.programsBuilt;
        sent.targetChanges += frame.targetChanges;
        sent.framebufferChanges += frame.framebufferChanges;
        sent.framebuffersMade += frame.framebuffersMade;
        sent.blits += frame.blits;
        sent.blitPixels += frame.blitPixels;
        sent.textureUploads += frame.textureUploads;
        sent.textureUploadBytes += frame.textureUploadBytes;
        sent.bufferUploads += frame.bufferUploads;
        sent.bufferUploadBytes += frame.bufferUploadBytes;
        sent.flushes += frame.flushes;
        sent.uniformUploads += frame.uniformUploads;
        sent.uniformBytes += frame.uniformBytes;
        sent.vertexSetups += frame.vertexSetups;
        root->tick(Step);
        state.ResumeTiming();
    }
    // KESTRUN_BENCH_CAPTURE=FILE writes the last picture presented (a binary PPM), so that two
    // builds' pictures of the same frame of the race can be compared pixel for pixel.
    if (const char* capture = std::getenv("KESTRUN_BENCH_CAPTURE"); capture && *capture) {
        std::vector<uint8_t> bgra;
        const platform::PresentParameters shown = device->presentParameters();
        const uint32_t w = shown.backBufferWidth, h = shown.backBufferHeight;
        if (device->readPresented(bgra) && bgra.size() == size_t(w) * h * 4)
            if (std::FILE* out = std::fopen(capture, "wb")) {
                std::fprintf(out, "P6\n%u %u\n255\n", w, h);
                std::vector<uint8_t> row(size_t(w) * 3);
                for (uint32_t y = 0; y < h; ++y) {
                    for (uint32_t x = 0; x < w; ++x)
                        for (int c = 0; c < 3; ++c)
                            row[size_t(x) * 3 + size_t(c)] = bgra[(size_t(y) * w + x) * 4 + size_t(2 - c)];
                    std::fwrite(row.data(), 1, row.size(), out);
                }
                std::fclose(out);
            }
    }
    // What a frame sends to the driver, on average.
    const auto perFrame = [&](uint64_t total) {
        return benchmark::Counter(double(total), benchmark::Counter::kAvgIterations);
    };
    state.counters["draws"] = perFrame(sent.draws);
    state.counters["triangles"] = perFrame(sent.primitives);
    state.counters["vertices"] = perFrame(sent.vertices);
    state.counters["indices"] = perFrame(sent.indices);
    if (parts) parts->print(partFrames);
    state.counters["clears"] = perFrame(sent.clears);
    state.counters["cleared_Mpx"] = perFrame(sent.clearedPixels / 1000000);
    state.counters["program_changes"] = perFrame(sent.programChanges);
    state.counters["programs_built"] = perFrame(sent.programsBuilt);
    state.counters["target_changes"] = perFrame(sent.targetChanges);
    state.counters["framebuffer_changes"] = perFrame(sent.framebufferChanges);
    state.counters["framebuffers_made"] = perFrame(sent.framebuffersMade);
    state.counters["blits"] = perFrame(sent.blits);
    state.counters["texture_uploads"] = perFrame(sent.textureUploads);
    state.counters["texture_upload_KiB"] = perFrame(sent.textureUploadBytes / 1024);
    state.counters["buffer_uploads"] = perFrame(sent.bufferUploads);
    state.counters["buffer_upload_KiB"] = perFrame(sent.bufferUploadBytes / 1024);
    state.counters["flushes"] = perFrame(sent.flushes);
    state.counters["uniform_uploads"] = perFrame(sent.uniformUploads);
    state.counters["uniform_KiB"] = perFrame(sent.uniformBytes / 1024);
    state.counters["vertex_setups"] = perFrame(sent.vertexSetups);
    state.counters["slowest_frame_ms"] = slowest;
    state.counters["first_frame_ms"] = firstMs;
    state.counters["first_frame_programs_built"] = firstBuilt;
    // The processor time of every thread, the driver's too: what a frame costs on a machine
    // shared with other work, whose wall time swings with the load.
    state.counters["cpu_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    // The game's own thread, which sends the frame (and on a software renderer transforms and
    // bins its triangles): past the frame's wall time the frame waits on it alone.
    state.counters["main_thread_cpu_ms"] = benchmark::Counter(own, benchmark::Counter::kAvgIterations);
    state.counters["peak_MiB"] = peakMiB();
    // What holds the memory: the resident set now, the heap, and the device's resources (the
    // driver's storage as their formats size it, and the copies kept beside it).
    constexpr double MiB = 1024.0 * 1024.0;
    const platform::DeviceMemory held = device->memory();
    state.counters["resident_MiB"] = residentMiB();
    state.counters["heap_MiB"] = double(platform::test::heapLiveBytes()) / MiB;
    state.counters["heap_peak_MiB"] = double(platform::test::heapPeakBytes()) / MiB;
    state.counters["textures"] = double(held.textures);
    state.counters["textures_MiB"] = double(held.textureBytes) / MiB;
    state.counters["texture_copies_MiB"] = double(held.textureCopyBytes) / MiB;
    state.counters["buffers_MiB"] = double(held.bufferBytes) / MiB;
    state.counters["buffer_copies_MiB"] = double(held.bufferCopyBytes) / MiB;
    state.counters["sounds_MiB"] = double(platform::soundBytesHeld()) / MiB;
    // The rest of the resident set: what malloc holds (the driver's too), in use and free,
    // and the mapped files (the driver's code, the game's own).
    const platform::MemoryUse use = platform::memoryUse();
    state.counters["malloc_in_use_MiB"] = use.heapInUseMiB;
    state.counters["malloc_free_MiB"] = use.heapFreeMiB;
    state.counters["anonymous_MiB"] = use.anonymousMiB;
    state.counters["files_MiB"] = use.fileMiB;
}
// KESTRUN_BENCH_FRAMES=N draws exactly N frames, so that two builds are compared on the same
// stretch of the race (how many frames a time-bound run takes moves the camera on).
BENCHMARK(BM_RaceFramesAt1024x768)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Apply([](benchmark::internal::Benchmark* b) {
        if (const char* n = std::getenv("KESTRUN_BENCH_FRAMES"); n && std::atoi(n) > 0)
            b->Iterations(std::atoi(n));
    });

// The game's own loop for a minute of wall time, vertical sync at 30 Hz as the game sets it:
// the frames presented a second and the longest time between two of them.
void BM_RaceMinuteAt30Hz(benchmark::State& state) {
    Game& g = theGame();
    if (!g.ready) {
        state.SkipWithError("the game could not start its race");
        return;
    }
    if (g.game->card()) g.game->card()->setVSync30Hz(true);
    // The window has the focus, as a player's has: the loop waits for its next step, not the
    // longer turn of a game in the background.
    platform::suppressStickyKeys();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto last = start;
        double longest = 0;
        std::uint32_t frames = 0, late = 0, longestStep = 0;
        engine::Game* base = g.game.get();
        std::uint32_t counted = base->frameCounter();
        // KESTRUN_BENCH_PHASES=1: a late frame lists the loop's turns since the last picture
        // (S a step, R a render, I a wait) with their milliseconds, and the render's device work.
        // KESTRUN_BENCH_PHASES=all lists every frame so.
        const char* phasesSetting = std::getenv("KESTRUN_BENCH_PHASES");
        const bool phases = phasesSetting != nullptr;
        const bool everyFrame = phases && std::string_view(phasesSetting) == "all";
        // With the phases, a late frame also tells how much slower the machine itself ran
        // meanwhile ("machine x4.2"), and the frames late in such a stretch are counted.
        std::unique_ptr<MachineProbe> probe = phases ? std::make_unique<MachineProbe>() : nullptr;
        std::uint32_t lateInSlowMachine = 0;
        std::string calls;
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
            const std::uint32_t before = g.game->card() ? g.game->card()->presentedFrames() : 0;
            const std::uint32_t stepBefore = base->frameCounter();
            platform::Device* device = phases ? pc::renderDevice() : nullptr;
            const platform::DeviceCounts countsBefore = device ? device->counts() : platform::DeviceCounts{};
            rusage ownBefore{}, allBefore{};
            if (phases) {
                getrusage(RUSAGE_THREAD, &ownBefore);
                getrusage(RUSAGE_SELF, &allBefore);
            }
            const double cpuBefore = phases ? threadCpuMs() : 0;
            const double allCpuBefore = phases ? processCpuMs() : 0;
            const auto callStart = std::chrono::steady_clock::now();
            if (!g.game->runFrame()) break;
            const auto callEnd = std::chrono::steady_clock::now();
            const std::uint32_t after = g.game->card() ? g.game->card()->presentedFrames() : 0;
            if (phases) {
                const char kind = after != before ? 'R' : base->frameCounter() != stepBefore ? 'S' : 'I';
                char piece[160];
                std::snprintf(piece, sizeof piece, " %c%.1f", kind,
                              std::chrono::duration<double, std::milli>(callEnd - callStart).count());
                calls += piece;
                // A render's start on the monotonic clock, as perf's -k CLOCK_MONOTONIC stamps it.
                if (kind == 'R')
                    std::snprintf(piece, sizeof piece, "@%.4f",
                                  std::chrono::duration<double>(callStart.time_since_epoch()).count());
                else
                    piece[0] = 0;
                calls += piece;
                if (kind == 'R' && device) {
                    // What the picture cost the device: draws, thousands of triangles, flushes,
                    // programs built, uploads (KiB); then the game's thread: its processor
                    // milliseconds, its waits (voluntary switches) and page faults; the
                    // processor milliseconds of the other threads (the driver's), and the
                    // page faults of every thread.
                    const platform::DeviceCounts c = device->counts() - countsBefore;
                    rusage own{}, all{};
                    getrusage(RUSAGE_THREAD, &own);
                    getrusage(RUSAGE_SELF, &all);
                    std::snprintf(piece, sizeof piece,
                                  "[d%llu k%llu f%llu p%llu t%llu b%llu c%.1f w%ld r%.1f pf%ld/%ld]",
                                  static_cast<unsigned long long>(c.draws),
                                  static_cast<unsigned long long>(c.primitives / 1000),
                                  static_cast<unsigned long long>(c.flushes),
                                  static_cast<unsigned long long>(c.programsBuilt),
                                  static_cast<unsigned long long>(c.textureUploadBytes / 1024),
                                  static_cast<unsigned long long>(c.bufferUploadBytes / 1024),
                                  threadCpuMs() - cpuBefore, own.ru_nvcsw - ownBefore.ru_nvcsw,
                                  processCpuMs() - allCpuBefore - (threadCpuMs() - cpuBefore),
                                  own.ru_minflt - ownBefore.ru_minflt, all.ru_minflt - allBefore.ru_minflt);
                    calls += piece;
                }
            }
            if (after != before) {
                const auto now = std::chrono::steady_clock::now();
                if (frames > 0) {
                    const double gap = std::chrono::duration<double, std::milli>(now - last).count();
                    if (gap > longest) {
                        longest = gap;
                        longestStep = base->frameCounter() - counted;
                    }
                    // A frame that missed the step after its own: one of 30 a second is 33.3 ms.
                    if (everyFrame && gap <= 1.5 * 1000.0 * Step)
                        std::fprintf(stderr, "frame: %.1f ms at race step %u:%s\n", gap,
                                     base->frameCounter() - counted, calls.c_str());
                    if (gap > 1.5 * 1000.0 * Step) {
                        ++late;
                        char machine[48] = "";
                        if (probe)
                            if (const double slower = probe->slowdownBetween(last, now); slower > 1) {
                                ++lateInSlowMachine;
                                std::snprintf(machine, sizeof machine, " machine x%.1f", slower);
                            }
                        // Which step was late tells work done once (a first sight, a load) from
                        // the machine's load.
                        std::fprintf(stderr, "late frame: %.1f ms at race step %u%s%s%s\n", gap,
                                     base->frameCounter() - counted, machine, phases ? ":" : "",
                                     calls.c_str());
                    }
                }
                last = now;
                ++frames;
                calls.clear();
            }
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["frames_per_s"] = frames / seconds;
        state.counters["steps_per_s"] = (base->frameCounter() - counted) / seconds;
        state.counters["longest_frame_ms"] = longest;
        state.counters["frames_over_50ms"] = late;
        state.counters["longest_frame_step"] = longestStep;
        if (probe) state.counters["late_while_machine_slow"] = lateInSlowMachine;
    }
}
BENCHMARK(BM_RaceMinuteAt30Hz)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
