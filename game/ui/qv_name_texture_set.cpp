#include "game/ui/qv_name_texture_set.h"

#include "engine/pc/xbox_texture_map.h"
#include "engine/render/texture_map.h"
#include "engine/render/texture_map_string_table.h"
#include "engine/ui/screen_text_font.h"
#include "platform/gfx/texture.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace game {
namespace {

std::uint32_t nextSerial() {
    static std::atomic<std::uint32_t> serial{0};
    return serial.fetch_add(1, std::memory_order_relaxed);
}

// Text ends at a NUL (the print reads a C string) and is cut to what a texture holds.
std::string printable(std::string_view text) {
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    return std::string(text.substr(0, std::min(text.size(), QvUINameTextureSet::MaxText)));
}

std::size_t sizeIndex(int length) {
    return length == 3 ? 0 : length == 2 ? 1 : 2;
}

} // namespace

QvUINameTextureSet::QvUINameTextureSet(engine::ScreenTextFontList& fonts,
                                       engine::TextureMapStringTable* textures, GlyphImage glyphImage)
    : fonts_(fonts), textures_(textures), glyphImage_(std::move(glyphImage)), serial_(nextSerial()) {}

QvUINameTextureSet::~QvUINameTextureSet() {
    // The table keeps its own reference to each texture it was given.
    for (Request& r : requests_)
        if (r.made) r.made->release();
}

engine::ScreenTextFont* QvUINameTextureSet::fontOf(std::string_view font) const {
    // A font material is named below the font folder; the font list by the name alone.
    std::string name(font);
    const std::string folder = engine::FontBaseFolder;
    if (name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0)
        name.erase(0, folder.size());
    if (engine::ScreenTextFont* found = fonts_.findFont(name.c_str())) return found;
    return fonts_.findFont(std::string(font).c_str());
}

std::string QvUINameTextureSet::request(const char* kind, std::string_view text, std::string_view font,
                                        Size size) {
    Request r;
    r.texture = "qv" + std::string(kind) + std::to_string(serial_) + "_" + std::to_string(requests_.size());
    r.text = printable(text);
    r.font = std::string(font);
    r.size = size;
    requests_.push_back(std::move(r));
    return requests_.back().texture;
}

std::string QvUINameTextureSet::nameTexture(std::string_view text, std::string_view font, int) {
    const engine::ScreenTextFont* printed = fontOf(font);
    const float width = printed ? printed->getTextWidth(std::string_view(printable(text))) : 0.0f;
    Size size = NameSizes[0];
    for (const Size& candidate : NameSizes)
        if (static_cast<float>(candidate.width) >= width) size = candidate;
    return request("name", text, font, size);
}

std::string QvUINameTextureSet::numberTexture(std::string_view number, std::string_view font, int length) {
    return request("num", number, font, NumberSizes[sizeIndex(length)]);
}

std::string QvUINameTextureSet::plateTexture(std::string_view number, std::string_view font, int length) {
    return request("plate", number, font, NumberSizes[sizeIndex(length)]);
}

void QvUINameTextureSet::finish() {
    for (Request& r : requests_) {
        if (r.made) continue;
        engine::TextureMap* made = engine::createTextureMap(false);
        if (!made) continue;
        // Clear and fully transparent: only the printed glyphs show.
        const std::vector<std::uint8_t> clear(std::size_t(r.size.width) * std::size_t(r.size.height) * 4, 0);
        if (!made->createFromPixels(clear.data(), std::uint32_t(r.size.width), std::uint32_t(r.size.height),
                                    std::uint32_t(r.size.width) * 4, engine::Source8888, 0)) {
            made->release();
            continue;
        }
        made->name = r.texture;
        made->flags |= engine::TextureKeepOnReload;
        r.made = made;
        auto* device = dynamic_cast<pc::XboxTextureMap*>(made);
        auto* target = device ? dynamic_cast<platform::Texture*>(device->deviceTexture()) : nullptr;
        const engine::ScreenTextFont* font = fontOf(r.font);
        if (target && font && !r.text.empty()) {
            platform::Texture* glyphs = glyphImage_ ? glyphImage_(*font) : nullptr;
            const int x = r.size.width / 2, y = r.size.height / 2;
            r.printed = (glyphs ? font->drawTextToTexture(target, glyphs, r.text.c_str(), x, y, 1, 1)
                                : font->drawTextToTexture(target, r.text.c_str(), x, y, 1, 1)) == 1;
        }
        if (textures_) {
            const int row = textures_->add(r.texture.c_str(), nullptr);
            if (row >= 0) {
                if (engine::BaseTextureMap* old = textures_->texture(row)) old->release();
                made->addRef();
                textures_->setColumn(row, 0, made);
            }
        }
    }
}

engine::TextureMap* QvUINameTextureSet::texture(std::string_view name) const {
    for (const Request& r : requests_)
        if (r.texture == name) return r.made;
    return nullptr;
}

} // namespace game
