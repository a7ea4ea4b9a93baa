// Plays arbitrary Flash movies and action blocks: the input is a u16 length, that many
// bytes of action code, and a movie (a small one of our own when the rest does not load).
// The movie plays a few hundred frames with the pointer and keys taken from the input,
// runs the block on its root and on every named sprite, draws, and is released.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/data/byte_writer.h"
#include "engine/ui/flash/swf_player.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// One root frame holding nothing: a movie any action block can run on.
std::vector<std::uint8_t> emptyMovie() {
    engine::ByteWriter w;
    w.f32(1.44f);
    w.raw("FSH", 4);
    for (int v : {0, 0, 2000, 2000})
        w.s32(v);
    w.u16(30);
    w.u32(0); // no vertices
    w.u32(0); // no tags
    w.u32(2);
    for (int f = 0; f < 2; ++f) {
        w.u8(0);
        w.u32(0);
    }
    w.u32(0);
    w.u32(0);
    return w.bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::fuzz::quietTraces();
    if (size < 2) return 0;
    std::size_t length = static_cast<std::size_t>(data[0] | data[1] << 8);
    if (length > size - 2) length = size - 2;
    const std::string code(reinterpret_cast<const char*>(data + 2), length);
    const std::uint8_t* rest = data + 2 + length;
    const std::size_t restSize = size - 2 - length;

    ui::SWFTagManager manager;
    manager.init(nullptr);
    ui::SWFMovie movie;
    std::string error;
    if (!movie.loadFromBytes({rest, restSize}, manager, &error)) {
        const std::vector<std::uint8_t> fallback = emptyMovie();
        if (!movie.loadFromBytes(fallback, manager, &error)) return 0;
    }
    movie.createMaterialGeometry();
    movie.linkTags(nullptr, nullptr);
    ui::SWFPointerState pointer;
    ui::SWFBlockPlayer player;
    player.init(&movie, &manager, &pointer);
    player.attachPlayer();
    player.start();
    for (int frame = 0; frame < 300; ++frame) {
        const std::uint8_t b = size ? data[frame % size] : 0;
        pointer.pointerButtonState = (b & 3) == 1 ? 2u : (b & 3) == 2 ? 4u : 0u;
        pointer.keyBits = (b & 4) ? static_cast<std::uint32_t>(b) << 9 : 0;
        player.setPointerPosition(b * 3 - 100, (b >> 2) * 5);
        if (frame % 50 == 0) {
            player.actionModel().queueBlock(&code, player.root());
            if (player.root()->list)
                for (auto* n = player.root()->list->first; n; n = n->next)
                    if (n->kind() == ui::SWFKindDefineSprite)
                        player.actionModel().queueBlock(&code, static_cast<ui::SWFDLDepthNodeSprite*>(n));
        }
        if (frame == 120) player.restart();
        player.update(frame % 7 == 0 ? 0.5f : 1.0f / 30);
        manager.resetFrameItems();
        player.draw();
        for (int i = 0; i < movie.materials.slotCount(); ++i)
            movie.materials.getAt(i)->entry->draw();
    }
    player.release();
    movie.release();
    return 0;
}
