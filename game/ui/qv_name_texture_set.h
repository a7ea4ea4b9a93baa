// The name-texture set of the interface: each rider's name, jersey number and plate
// number printed with a bitmap font into a texture of its own, made on the device when the
// set is finished and registered by name in the texture table, where the riders' materials
// find it.
#pragma once

#include "game/shell/world/qv_name_textures.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class ScreenTextFont;
class ScreenTextFontList;
class TextureMap;
class TextureMapStringTable;
} // namespace engine
namespace platform {
class Texture;
}

namespace game {

class QvUINameTextureSet : public QvNameTextureSet {
public:
    struct Size {
        std::int32_t width, height;
    };
    // The name textures from the largest capacity down, then the number textures of three,
    // two and other digit counts.
    static constexpr Size NameSizes[3] = {{256, 32}, {128, 32}, {64, 32}};
    static constexpr Size NumberSizes[3] = {{64, 32}, {64, 32}, {32, 32}};
    // Names no texture holds are cut to the largest (the print is clipped).
    static constexpr std::size_t MaxText = 31;

    // The glyph image of a font; none: the font's own texture.
    using GlyphImage = std::function<platform::Texture*(const engine::ScreenTextFont&)>;

    // textures may be null: the textures are then only the set's own.
    QvUINameTextureSet(engine::ScreenTextFontList& fonts, engine::TextureMapStringTable* textures,
                       GlyphImage glyphImage = {});
    ~QvUINameTextureSet() override;
    QvUINameTextureSet(const QvUINameTextureSet&) = delete;
    QvUINameTextureSet& operator=(const QvUINameTextureSet&) = delete;

    // The smallest of the name textures that holds the name in the font (the largest when
    // none does). The width is the room the name has where it is shown, which the material
    // scales the texture to; the texture does not depend on it.
    std::string nameTexture(std::string_view text, std::string_view font, int width) override;
    std::string numberTexture(std::string_view number, std::string_view font, int length) override;
    std::string plateTexture(std::string_view number, std::string_view font, int length) override;
    // Makes the device textures of every request not yet made and prints their texts; a
    // request whose texture the device refuses, or whose font is not loaded, stays blank.
    void finish() override;

    struct Request {
        std::string texture;
        std::string text;
        std::string font;
        Size size;
        // Set by finish: the texture, and whether its text was printed.
        engine::TextureMap* made = nullptr;
        bool printed = false;
    };
    const std::vector<Request>& requests() const { return requests_; }
    // The texture made for a name, or null.
    engine::TextureMap* texture(std::string_view name) const;

private:
    std::string request(const char* kind, std::string_view text, std::string_view font, Size size);
    engine::ScreenTextFont* fontOf(std::string_view font) const;

    engine::ScreenTextFontList& fonts_;
    engine::TextureMapStringTable* textures_;
    GlyphImage glyphImage_;
    std::vector<Request> requests_;
    // Unique per set: a race's set and the front end's never share a texture name.
    std::uint32_t serial_;
};

} // namespace game
