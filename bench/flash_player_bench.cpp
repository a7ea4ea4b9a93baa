// A menu movie of 500 display-list nodes (50 sprites of 9 shapes each, every sprite moving a
// shape and running a small block every frame) stepped and drawn a frame at a time, with the
// heap allocations each frame makes and the materials the draw batches into.
#include "engine/core/data/byte_writer.h"
#include "engine/ui/flash/swf_player.h"
#include "platform/os/tests/support/heap_count.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

void matrix(engine::ByteWriter& w, int tx, int ty) {
    w.s16(static_cast<std::int16_t>(tx));
    w.s16(static_cast<std::int16_t>(ty));
    for (float v : {1.0f, 1.0f, 0.0f, 0.0f})
        w.f32(v);
}

void place(engine::ByteWriter& w, int depth, int character, int tx, int ty, const char* name) {
    w.u8(6);
    w.u16(static_cast<std::uint16_t>(depth));
    w.u16(static_cast<std::uint16_t>(character));
    w.u8(0);
    w.u8(1);
    matrix(w, tx, ty);
    w.u8(0);
    if (!name) {
        w.u8(0);
        return;
    }
    w.u8(1);
    const std::string n(name);
    w.u8(static_cast<std::uint8_t>(n.size() + 1));
    w.raw(n.c_str(), n.size() + 1);
}

constexpr int Sprites = 50, ShapesPerSprite = 9, Materials = 3;

std::vector<std::uint8_t> makeMenu() {
    engine::ByteWriter w;
    w.f32(1.44f);
    w.raw("FSH", 4);
    for (int v : {0, 0, 12800, 9600})
        w.s32(v);
    w.u16(30);
    // Three quads as strips of 4 vertices.
    w.u32(1);
    w.u32(12);
    w.u8(0);
    w.u32(0);
    w.u32(12);
    for (int q = 0; q < 3; ++q)
        for (int i = 0; i < 4; ++i) {
            w.f32(static_cast<float>(q * 20 + (i & 1) * 16));
            w.f32(static_cast<float>((i >> 1) * 16));
        }
    // Tags 1-3: one shape per material; tag 4: the item sprite.
    w.u32(4);
    for (int s = 0; s < 3; ++s) {
        w.u8(1);
        w.u16(static_cast<std::uint16_t>(s));
        for (int v : {0, 0, 320, 320})
            w.s32(v);
        w.u32(1);
        w.u8(0);
        w.u8(1);
        w.u32(static_cast<std::uint32_t>(s % Materials));
        w.u32(4);
        w.u32(static_cast<std::uint32_t>(s * 4));
        w.u32(0);
        w.raw("\x40\x80\xc0\xff", 4);
    }
    // The item: frame 0 places its shapes; frame 1 moves one and counts in a variable.
    const std::string code("\x96\x03\x00\x00n\x00"
                           "\x96\x03\x00\x00n\x00"
                           "\x1c"
                           "\x96\x05\x00\x07\x01\x00\x00\x00"
                           "\x47"
                           "\x1d\x00",
                           24);
    w.u8(14);
    w.u16(1);
    w.u16(2);
    w.u8(0);
    w.u32(ShapesPerSprite);
    for (int i = 0; i < ShapesPerSprite; ++i)
        place(w, i + 1, 1 + i % 3, (i % 3) * 400, (i / 3) * 400, nullptr);
    w.u8(0);
    w.u32(2);
    w.u8(7);
    w.u16(1);
    matrix(w, 40, 40);
    w.u8(5);
    w.u32(static_cast<std::uint32_t>(code.size()));
    w.raw(code.data(), code.size());
    // The root places the items.
    w.u32(1);
    w.u8(0);
    w.u32(Sprites);
    for (int s = 0; s < Sprites; ++s)
        place(w, s + 1, 4, (s % 10) * 1200, (s / 10) * 1200, "item");
    w.u32(0);
    w.u32(Materials);
    for (int m = 0; m < Materials; ++m) {
        w.u32(static_cast<std::uint32_t>(m));
        w.u32(100000);
    }
    return w.bytes;
}

void menuFrame(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = makeMenu();
    ui::SWFTagManager manager;
    manager.init(nullptr);
    ui::SWFMovie movie;
    std::string error;
    if (!movie.loadFromBytes(bytes, manager, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    movie.staticMovie = static_cast<std::uint8_t>(state.range(0));
    movie.createMaterialGeometry();
    ui::SWFPointerState pointer;
    ui::SWFBlockPlayer player;
    player.init(&movie, &manager, &pointer);
    player.attachPlayer();
    player.start();
    const auto frame = [&] {
        player.update(1.0f / 30);
        manager.resetFrameItems();
        player.draw();
        for (ui::SWFMaterial* m : player.queuedMaterials())
            m->entry->draw();
    };
    // The first frames grow the pools and the variables to their steady size.
    for (int i = 0; i < 4; ++i)
        frame();
    long made = 0, frames = 0;
    std::size_t nodes = player.root()->list->size();
    for (auto* n = player.root()->list->first; n; n = n->next)
        nodes += static_cast<ui::SWFDLDepthNodeSprite*>(n)->list->size();
    std::size_t batches = 0;
    for (auto _ : state) {
        const long before = platform::test::heapAllocations();
        frame();
        made += platform::test::heapAllocations() - before;
        ++frames;
        batches = player.queuedMaterials().size();
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["materials"] = static_cast<double>(batches);
    state.counters["allocations/frame"] =
        static_cast<double>(made) / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(menuFrame)->Arg(0)->Arg(1)->ArgName("static")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
