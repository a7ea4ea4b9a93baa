// Plays arbitrary Flash movies and action blocks: the input is a u16 length, that many
// bytes of action code, and a movie (a small one of our own when the rest does not load).
// The movie plays a few hundred frames with the pointer and keys taken from the input,
// runs the block on its root and on every named sprite, draws, and is released.
#include "fuzz/fuzz_quiet.h"

#include "engine/core/data/byte_writer.h"
#include "engine/ui/flash/swf_edit_text.h"
#include "engine/ui/flash/swf_player.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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

// A screen font of fixed-width characters whose line icons only look at what they are given,
// so that device fields wrap and draw.
class FixedFont : public ui::SWFScreenFontLink, public ui::SWFEditTextServices {
public:
    class Icon : public ui::SWFTextLineIcon {
    public:
        void draw(std::string_view text, const engine::Matrix4& at, std::int32_t, std::uint32_t,
                  float) override {
            for (char c : text)
                seen += static_cast<unsigned char>(c);
            // The place's bits, whatever the number: a cast of one out of range would be undefined.
            std::uint32_t bits = 0;
            std::memcpy(&bits, &at.m[3][0], sizeof bits);
            seen += bits;
        }
        unsigned seen = 0;
    };
    void wordWrap(std::string_view text, float width, int capacity,
                  ui::SWFWordWrapListener& listener) override {
        const std::size_t perLine = width > 8 && width < 1e6f ? static_cast<std::size_t>(width / 8) : 1;
        if (capacity >= 0 && text.size() > static_cast<std::size_t>(capacity))
            text = text.substr(0, capacity);
        do {
            if (!listener.addLine(text.substr(0, perLine))) return;
            text.remove_prefix(std::min(perLine, text.size()));
        } while (!text.empty());
    }
    std::unique_ptr<ui::SWFTextLineIcon> makeLineIcon(std::string_view, int) override {
        return std::make_unique<Icon>();
    }
    ui::SWFScreenFontLink* findScreenFont(std::string_view) override { return this; }
    int textCapacity(std::string_view, std::string_view) override { return 40; }
};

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
    FixedFont font;
    for (ui::SWFTagDefineEditText* field : movie.editTexts)
        field->setText("Some words for the lines\nand a second one");
    movie.linkTags(nullptr, &font);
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
