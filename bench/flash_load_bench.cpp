// Loading a Flash movie of 2,000 tags and 50,000 vertices from memory, with the number of
// heap allocations each load makes.
#include "engine/core/data/byte_writer.h"
#include "engine/ui/flash/swf_movie.h"
#include "platform/os/tests/support/heap_count.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::vector<std::uint8_t> makeMovie() {
    engine::ByteWriter w;
    w.f32(1.44f);
    w.raw("FSH", 4);
    for (int v : {0, 0, 12800, 9600})
        w.s32(v);
    w.u16(30);
    // The graphics block: 50 groups of 1,000 textured vertices.
    const int groups = 50, perGroup = 1000;
    w.u32(groups);
    w.u32(groups * perGroup);
    for (int g = 0; g < groups; ++g) {
        w.u8(1);
        w.u32(0);
        w.u32(perGroup);
        for (int i = 0; i < perGroup; ++i) {
            w.f32(static_cast<float>(i % 40));
            w.f32(static_cast<float>(i / 40));
            w.f32(0.5f);
            w.f32(0.5f);
        }
    }
    // 500 shapes of two strips each, then 1,500 placements in 100 frames of a sprite.
    const int shapes = 500;
    w.u32(shapes + 1);
    for (int s = 0; s < shapes; ++s) {
        w.u8(1);
        w.u16(static_cast<std::uint16_t>(s));
        for (int v : {0, 0, 800, 800})
            w.s32(v);
        w.u32(2);
        for (int r = 0; r < 2; ++r) {
            w.u8(0);
            w.u8(1);
            w.u32(0);
            w.u32(50);
            w.u32(static_cast<std::uint32_t>((s * 100 + r * 50) % 49950));
            w.u32(0);
            w.raw("\x10\x20\x30\xff", 4);
        }
    }
    w.u8(14);
    w.u16(1);
    const int frames = 100, perFrame = 15;
    w.u16(frames);
    for (int f = 0; f < frames; ++f) {
        w.u8(0);
        w.u32(perFrame);
        for (int p = 0; p < perFrame; ++p) {
            w.u8(6);
            w.u16(static_cast<std::uint16_t>(p + 1));
            w.u16(static_cast<std::uint16_t>(1 + (f * perFrame + p) % shapes));
            w.u8(0);
            w.u8(1);
            w.s16(static_cast<std::int16_t>(p * 20));
            w.s16(static_cast<std::int16_t>(f * 20));
            for (float v : {1.0f, 1.0f, 0.0f, 0.0f})
                w.f32(v);
            w.u8(0);
            w.u8(0);
        }
    }
    w.u32(1); // root: one frame placing the sprite
    w.u8(0);
    w.u32(1);
    w.u8(6);
    w.u16(1);
    w.u16(shapes + 1);
    w.u8(0);
    w.u8(0);
    w.u8(0);
    w.u8(0);
    w.u32(0); // edit texts
    w.u32(1); // materials
    w.u32(0);
    w.u32(100000);
    return w.bytes;
}

void loadMovie(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = makeMovie();
    ui::SWFTagManager manager;
    manager.init(nullptr);
    long made = 0;
    long loads = 0;
    for (auto _ : state) {
        ui::SWFMovie movie;
        std::string error;
        const long before = platform::test::heapAllocations();
        if (!movie.loadFromBytes(bytes, manager, &error)) state.SkipWithError(error.c_str());
        made += platform::test::heapAllocations() - before;
        ++loads;
        benchmark::DoNotOptimize(movie.tags.data());
        state.PauseTiming();
        movie.release();
        // A fresh manager each time, as its pools only grow.
        manager.init(nullptr);
        state.ResumeTiming();
    }
    state.counters["allocations"] = static_cast<double>(made) / static_cast<double>(loads ? loads : 1);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(loadMovie)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
