#include "tools/content_build/name_number_content.h"

#include "engine/core/data/source_text.h"
#include "engine/pc/material_file_writer.h"
#include "engine/render/material_keys.h"
#include "engine/render/texture_file.h"
#include "engine/ui/cel_file.h"
#include "game/shell/world/qv_name_numbers.h"
#include "tools/content_build/common_content.h"
#include "tools/content_build/source_values.h"
#include "tools/content_build/texture_levels.h"
#include "tools/content_build/ui_content.h"
#include "tools/font_build/bitmap_font.h"

#include <cmath>
#include <cstdio>
#include <map>

namespace content {
namespace {

namespace fs = std::filesystem;
using engine::SourceLine;

constexpr const char* SourceFile = "name_numbers.txt";
using game::NameNumberLayout;
constexpr const char* FontBundle = game::NameNumberFontBundle;
constexpr const char* PlateBundle = game::NameNumberMaterialBundle;
constexpr const char* PlateFolder = game::NameNumberFolder;

bool failIn(const std::string& where, const std::string& reason, std::string* error) {
    if (error) *error = where + ": " + reason;
    return false;
}

const engine::CelGlyph* glyphOf(const engine::CelFile& cel, unsigned char code) {
    const engine::CelGlyph* fallback = nullptr;
    for (const engine::CelGlyph& g : cel.glyphs) {
        if (g.code == code) return &g;
        if (g.code == 0) fallback = &g;
    }
    return fallback;
}

int kerningOf(const engine::CelGlyph& g, unsigned char next) {
    for (const engine::CelKerningPair& pair : g.kerning)
        if (pair.nextCode == next) return pair.adjust;
    return 0;
}

// One plate as the race reads it: its material drawing the plate's texture with the lit model
// shader, filtered as the vehicles' materials are.
std::string plateMaterial(const std::string& texture) {
    return pc::writeMaterialFile(texturedMaterial(texture));
}

} // namespace

bool parseNameNumberSource(const std::string& text, NameNumberSource& out, std::string* error) {
    std::vector<std::string> words;
    bool fonts[3] = {false, false, false}, plate = false;
    for (const SourceLine& line : engine::sourceLines(text)) {
        if (!engine::sourceWords(line, words, error)) return false;
        if (words[0] == "font") {
            if (words.size() != 5)
                return engine::sourceError(
                    line, "a font is \"font <name|number|plate> <font name> <TrueType file> <pixels>\"",
                    error);
            const int kind = words[1] == "name" ? 0 : words[1] == "number" ? 1 : words[1] == "plate" ? 2 : -1;
            if (kind < 0)
                return engine::sourceError(line, "a font is for the name, the number or the plate", error);
            if (fonts[kind]) return engine::sourceError(line, "the " + words[1] + " font comes twice", error);
            char* end = nullptr;
            const long pixels = std::strtol(words[4].c_str(), &end, 10);
            if (!end || *end || pixels < 6 || pixels > 64)
                return engine::sourceError(line, "a font is 6 to 64 pixels", error);
            out.fonts[std::size_t(kind)] = {words[2], words[3], int(pixels)};
            fonts[kind] = true;
        } else if (words[0] == "plate") {
            StatementOptions o;
            std::array<float, 4> colour{}, border{};
            if (!o.read(line, words, 1, {"size", "colour", "border", "width"}, error) ||
                !o.require("size", error) || !o.integer("size", 128, 512, out.plateSize, error) ||
                (out.plateSize & (out.plateSize - 1)) != 0 ||
                !o.integer("width", 0, 16, out.borderWidth, error) ||
                (o.has("colour") && !o.colour("colour", colour, error)) ||
                (o.has("border") && !o.colour("border", border, error)))
                return error && !error->empty()
                           ? false
                           : engine::sourceError(line, "the size is a power of two", error);
            const auto bytes = [](const std::array<float, 4>& c) {
                return std::array<std::uint8_t, 3>{std::uint8_t(std::lround(c[0])),
                                                   std::uint8_t(std::lround(c[1])),
                                                   std::uint8_t(std::lround(c[2]))};
            };
            if (o.has("colour")) out.plateColour = bytes(colour);
            if (o.has("border")) out.borderColour = bytes(border);
            plate = true;
        } else if (words[0] == "slots") {
            char* end = nullptr;
            const long slots = words.size() == 2 ? std::strtol(words[1].c_str(), &end, 10) : 0;
            if (!end || *end || slots < 1 || slots > 16)
                return engine::sourceError(line, "\"slots <n>\": 1 to 16 blank plates", error);
            out.slots = int(slots);
        } else {
            return engine::sourceError(line, "a line is a font, the plate or the slots", error);
        }
    }
    for (int k = 0; k < 3; ++k)
        if (!fonts[k]) {
            if (error)
                *error = std::string("there is no ") +
                         (k == 0   ? "name"
                          : k == 1 ? "number"
                                   : "plate") +
                         " font";
            return false;
        }
    if (!plate) {
        if (error) *error = "there is no plate";
        return false;
    }
    return true;
}

std::vector<std::uint8_t> blankPlate(const NameNumberSource& source) {
    const int side = source.plateSize;
    std::vector<std::uint8_t> bgra(std::size_t(side) * std::size_t(side) * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const bool edge = x < source.borderWidth || y < source.borderWidth ||
                              x >= side - source.borderWidth || y >= side - source.borderWidth;
            const std::array<std::uint8_t, 3>& c = edge ? source.borderColour : source.plateColour;
            std::uint8_t* p = &bgra[(std::size_t(y) * std::size_t(side) + std::size_t(x)) * 4];
            p[0] = c[2], p[1] = c[1], p[2] = c[0], p[3] = 0xFF;
        }
    return bgra;
}

void printOnPlate(const tools::BitmapFont& font, const std::string& text, int x, int y, int plateSize,
                  std::vector<std::uint8_t>& bgra) {
    if (font.texture.levels.empty()) return;
    const engine::TextureFileLevel& atlas = font.texture.levels.front();
    const std::int64_t srcW = atlas.width, srcH = atlas.height;
    std::int64_t pen = x;
    for (std::size_t j = 0; j < text.size(); ++j) {
        const engine::CelGlyph* g = glyphOf(font.cel, static_cast<unsigned char>(text[j]));
        if (!g) continue;
        if (j > 0) pen += g->leadingOffset;
        const auto sx0 = std::int64_t(std::floor(double(srcW) * g->left));
        const auto sy0 = std::int64_t(std::floor(double(srcH) * g->top));
        for (std::int64_t row = 0; row < g->height; ++row) {
            const std::int64_t sy = sy0 + row, dy = std::int64_t(y) + row;
            if (sy < 0 || sy >= srcH || dy < 0 || dy >= plateSize) continue;
            for (std::int64_t col = 0; col < g->advance; ++col) {
                const std::int64_t sx = sx0 + col, dx = pen + col;
                if (sx < 0 || sx >= srcW || dx < 0 || dx >= plateSize) continue;
                const std::uint8_t* s = &atlas.bytes[std::size_t(sy * srcW + sx) * 4];
                // The race's printing copies every glyph pixel with any ink as it stands.
                if (s[3] == 0) continue;
                std::uint8_t* d = &bgra[std::size_t(dy * plateSize + dx) * 4];
                for (int c = 0; c < 4; ++c)
                    d[c] = s[c];
            }
        }
        pen += g->advance + g->trailingOffset + font.cel.spacing;
        if (j + 1 < text.size()) pen += kerningOf(*g, static_cast<unsigned char>(text[j + 1]));
    }
}

namespace {

bool readSource(const fs::path& common, NameNumberSource& source, std::string* error) {
    std::string text, reason;
    if (!readSourceFile(common / "riders" / SourceFile, text, error)) return false;
    return parseNameNumberSource(text, source, &reason) || failIn(SourceFile, reason, error);
}

std::string plateName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "NN%02d", n);
    return name;
}

} // namespace

bool plateMaterials(const fs::path& common, std::vector<std::string>& out, std::string* error) {
    NameNumberSource source;
    if (!readSource(common, source, error)) return false;
    for (int n = 0; n <= 99; ++n)
        out.push_back(PlateFolder + plateName(n));
    for (int slot = 0; slot < source.slots; ++slot)
        out.push_back(std::string(PlateFolder) + "NameDefault" + std::to_string(slot));
    return true;
}

bool buildNameNumbers(const fs::path& common, ContentArchive& out, std::string* error) {
    std::string reason;
    NameNumberSource source;
    if (!readSource(common, source, error)) return false;

    ContentBundle fonts{FontBundle, {}};
    std::array<tools::BitmapFont, 3> made;
    for (std::size_t k = 0; k < 3; ++k) {
        const NameNumberSource::Font& f = source.fonts[k];
        const fs::path path = findHostFont(f.file);
        if (path.empty())
            return failIn(SourceFile, f.file + " is not among the host's fonts (fonts-dejavu-core holds it)",
                          error);
        tools::BitmapFontOptions options;
        options.pixelSize = f.pixels;
        options.characters = tools::printableAscii();
        std::vector<std::uint8_t> cel;
        if (!tools::makeBitmapFont(path.string(), options, made[k], &reason) ||
            !engine::writeCelFile(made[k].cel, cel, &reason))
            return failIn(SourceFile, f.name + ": " + reason, error);
        fonts.files.push_back({"Font\\" + f.name + ".cel", std::move(cel), {"cel"}});
        fonts.files.push_back(
            {"Font\\" + f.name + ".dxt", engine::writeTextureImage(made[k].texture), {"dxt"}});
    }

    ContentBundle plates{PlateBundle, {}};
    const std::uint32_t side = std::uint32_t(source.plateSize);
    const std::vector<std::uint8_t> blank = blankPlate(source);
    char name[32];
    for (int n = 0; n <= 99; ++n) {
        std::snprintf(name, sizeof name, "NN%02d", n);
        std::vector<std::uint8_t> bgra = blank;
        const std::string number = std::to_string(n), plate = name + 2;
        printOnPlate(made[1], number, NameNumberLayout::NumberX, NameNumberLayout::NumberY, source.plateSize,
                     bgra);
        for (int y : NameNumberLayout::PlateY)
            printOnPlate(made[2], plate, NameNumberLayout::PlateX, y, source.plateSize, bgra);
        plates.files.push_back(
            {std::string(PlateFolder) + name + ".dxt",
             engine::writeTextureImage(textureFromImage(bgra, side, side, engine::CodeDxt1, true)),
             {"dxt"}});
        plates.files.push_back(
            textFile(std::string(PlateFolder) + name + ".dxm", plateMaterial(name), {"dxm", "param_file"}));
    }
    // The blank plates are printed on in place: their pixels as they stand, one level only.
    for (int slot = 0; slot < source.slots; ++slot) {
        std::snprintf(name, sizeof name, "NameDefault%d", slot);
        plates.files.push_back(
            {std::string(PlateFolder) + name + ".dxt",
             engine::writeTextureImage(textureFromImage(blank, side, side, engine::CodeArgb8888, false)),
             {"dxt"}});
        plates.files.push_back(
            textFile(std::string(PlateFolder) + name + ".dxm", plateMaterial(name), {"dxm", "param_file"}));
    }
    out.bundles.push_back(std::move(fonts));
    out.bundles.push_back(std::move(plates));
    return true;
}

} // namespace content
