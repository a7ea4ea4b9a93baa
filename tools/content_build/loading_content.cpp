#include "tools/content_build/loading_content.h"

#include "engine/core/data/param_file_writer.h"
#include "engine/render/loading_icon.h"
#include "engine/render/texture_file.h"
#include "tools/content_build/common_content.h"
#include "tools/font_build/bitmap_font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <numbers>
#include <sstream>

namespace content {
namespace {

namespace fs = std::filesystem;

constexpr int PictureWidth = 640, PictureHeight = 480;

bool failAt(int line, const std::string& reason, std::string* error) {
    if (error) *error = "ui/loading.txt line " + std::to_string(line) + ": " + reason;
    return false;
}

bool colour(const std::string& word, int rgb[3]) {
    char rest = 0;
    return std::sscanf(word.c_str(), "%d,%d,%d%c", &rgb[0], &rgb[1], &rgb[2], &rest) == 3 &&
           std::all_of(rgb, rgb + 3, [](int c) { return c >= 0 && c <= 255; });
}

std::uint8_t blend(int a, int b, float t) {
    return std::uint8_t(std::lround(float(a) + (float(b) - float(a)) * t));
}

// The text's width in the font: the cells and their side offsets, as the screen font adds them.
int textWidth(const tools::BitmapFont& font, const std::string& text) {
    int width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        for (const engine::CelGlyph& g : font.cel.glyphs)
            if (g.code == std::uint8_t(text[i])) {
                width +=
                    g.advance + (i > 0 ? g.leadingOffset : 0) + (i + 1 < text.size() ? g.trailingOffset : 0);
                break;
            }
    }
    return width;
}

// The text's glyphs laid over the picture in white by their coverage.
void drawText(const tools::BitmapFont& font, const std::string& text, int x, int y,
              std::vector<std::uint8_t>& bgra) {
    const engine::TextureFileLevel& atlas = font.texture.levels.front();
    const int side = int(atlas.width);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const engine::CelGlyph* glyph = nullptr;
        for (const engine::CelGlyph& g : font.cel.glyphs)
            if (g.code == std::uint8_t(text[i])) glyph = &g;
        if (!glyph) continue;
        if (i > 0) x += glyph->leadingOffset;
        const int u0 = int(std::lround(glyph->left * float(side))),
                  v0 = int(std::lround(glyph->top * float(side)));
        for (int row = 0; row < glyph->height; ++row)
            for (int col = 0; col < glyph->advance; ++col) {
                const int px = x + col, py = y + row;
                if (px < 0 || py < 0 || px >= PictureWidth || py >= PictureHeight) continue;
                const std::uint8_t a =
                    atlas.bytes[(std::size_t(v0 + row) * std::size_t(side) + std::size_t(u0 + col)) * 4 + 3];
                std::uint8_t* p = &bgra[(std::size_t(py) * PictureWidth + std::size_t(px)) * 4];
                for (int c = 0; c < 3; ++c)
                    p[c] = std::uint8_t((p[c] * (255 - a) + 240 * a) / 255);
            }
        x += glyph->advance + glyph->trailingOffset;
    }
}

std::vector<std::uint8_t> picture(const tools::BitmapFont& font, const std::string& text, const int top[3],
                                  const int bottom[3]) {
    std::vector<std::uint8_t> bgra(std::size_t(PictureWidth) * PictureHeight * 4);
    for (int y = 0; y < PictureHeight; ++y) {
        const float t = float(y) / float(PictureHeight - 1);
        for (int x = 0; x < PictureWidth; ++x) {
            std::uint8_t* p = &bgra[(std::size_t(y) * PictureWidth + std::size_t(x)) * 4];
            p[0] = blend(top[2], bottom[2], t);
            p[1] = blend(top[1], bottom[1], t);
            p[2] = blend(top[0], bottom[0], t);
            p[3] = 255;
            // The band climbs from the lower left to the right.
            const float centre = 300.0f - 0.35f * float(x);
            if (std::fabs(float(y) - centre) < 22.0f) {
                p[0] = blend(p[0], 40, 0.35f);
                p[1] = blend(p[1], 120, 0.35f);
                p[2] = blend(p[2], 180, 0.35f);
            }
        }
    }
    drawText(font, text, (PictureWidth - textWidth(font, text)) / 2,
             PictureHeight / 2 - 60 - font.lineHeight / 2, bgra);
    return bgra;
}

// A wheel of six spokes in amber, turned by the angle, on a clear square; each pixel
// sampled 4 x 4 times.
engine::TextureFileImage wheelFrame(int size, double angle) {
    engine::TextureFileImage image;
    image.formatCode = engine::CodeArgb8888;
    image.width = image.height = std::uint32_t(size);
    engine::TextureFileLevel level;
    level.width = level.height = std::uint32_t(size);
    level.bytes.assign(std::size_t(size) * std::size_t(size) * 4, 0);
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const double dx = (x + (sx + 0.5) / 4) - r, dy = (y + (sy + 0.5) / 4) - r;
                    const double d = std::hypot(dx, dy) / r;
                    bool ink = (d > 0.78 && d < 0.96) || d < 0.16;
                    if (!ink && d < 0.8) {
                        const double a = std::atan2(dy, dx) - angle;
                        const double spoke = std::remainder(a, std::numbers::pi / 3);
                        ink = std::fabs(spoke) * d * r < size * 0.035;
                    }
                    hits += ink ? 1 : 0;
                }
            std::uint8_t* p = &level.bytes[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4];
            p[0] = 64;
            p[1] = 196;
            p[2] = 255;
            p[3] = std::uint8_t(hits * 255 / 16);
        }
    image.levels.push_back(std::move(level));
    return image;
}

ContentBundle& bundleOf(ContentArchive& out, const std::string& name) {
    for (ContentBundle& b : out.bundles)
        if (b.name == name) return b;
    out.bundles.push_back({name, {}});
    return out.bundles.back();
}

} // namespace

std::vector<std::uint8_t> tgaImage(int width, int height, const std::vector<std::uint8_t>& bgra) {
    std::vector<std::uint8_t> out(18 + bgra.size(), 0);
    out[2] = 2; // uncompressed true colour
    out[12] = std::uint8_t(width & 0xFF);
    out[13] = std::uint8_t(width >> 8);
    out[14] = std::uint8_t(height & 0xFF);
    out[15] = std::uint8_t(height >> 8);
    out[16] = 32;
    out[17] = 0x20 | 8; // top row first, eight alpha bits
    std::copy(bgra.begin(), bgra.end(), out.begin() + 18);
    return out;
}

bool addLoadingScreens(const fs::path& file, const std::map<std::string, tools::BitmapFont>& fonts,
                       ContentArchive& out, std::string* error) {
    std::string text;
    if (!readSourceFile(file, text, error)) return false;
    std::istringstream lines(text);
    std::string line;
    int number = 0, pictures = 0, icons = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') continue;
        std::string name, extra;
        if (kind == "picture") {
            std::string font, shown, top, bottom;
            if (!(words >> name >> font >> std::quoted(shown) >> top >> bottom) || (words >> extra))
                return failAt(number,
                              "a picture is: picture <name> <font> \"<text>\" <top r,g,b> <bottom r,g,b>",
                              error);
            int a[3], b[3];
            if (!colour(top, a) || !colour(bottom, b))
                return failAt(number, "a colour is r,g,b of 0 to 255", error);
            const auto found = fonts.find(font);
            if (found == fonts.end()) return failAt(number, "fonts.txt makes no font " + font, error);
            if (textWidth(found->second, shown) > PictureWidth)
                return failAt(number, "the text is wider than the picture", error);
            const std::vector<std::uint8_t> tga =
                tgaImage(PictureWidth, PictureHeight, picture(found->second, shown, a, b));
            const std::string path = "UI\\Tex\\" + name + ".tga";
            out.loose.push_back({path, tga, {"tga"}});
            bundleOf(out, "UI\\Res\\" + name + ".res").files.push_back({path, tga, {"tga"}});
            if (name == "titlescreen") bundleOf(out, "titlescreen.res").files.push_back({path, tga, {"tga"}});
            ++pictures;
        } else if (kind == "icon") {
            int frames = 0;
            float x = 0, y = 0, size = 0, seconds = 0;
            if (!(words >> name >> frames >> x >> y >> size >> seconds) || (words >> extra))
                return failAt(number, "an icon is: icon <name> <frames> <x> <y> <size> <seconds a turn>",
                              error);
            if (frames < 1 || frames > 99) return failAt(number, "an icon has 1 to 99 frames", error);
            if (!(size >= 8 && size <= 256))
                return failAt(number, "an icon is 8 to 256 pixels across", error);
            if (!(seconds > 0 && seconds < 60) || !std::isfinite(x) || !std::isfinite(y))
                return failAt(number, "the place and the turn's seconds are finite, the seconds above 0",
                              error);
            engine::LoadingIconPackage package;
            package.general.set("NumberOfFrames", frames)
                .set("NumberOfAnimations", 1)
                .set("RefreshDisplay", 1);
            engine::ParamSectionSource wheel;
            wheel.set("ReferenceName", "wheel")
                .set("StartFrame", 1)
                .set("EndFrame", frames)
                .set("LoopAnimation", 1)
                // The six spokes look alike every sixth of a turn: the frames span that.
                .set("AnimateTime", seconds / 6)
                .set("StartPosX", x)
                .set("EndPosX", x)
                .set("StartPosY", y)
                .set("EndPosY", y)
                .set("StartSizeX", size)
                .set("EndSizeX", size)
                .set("StartSizeY", size)
                .set("EndSizeY", size);
            package.animations.push_back(wheel);
            const int pixels = int(size) <= 64 ? 64 : 128;
            for (int f = 0; f < frames; ++f)
                package.frames.push_back(
                    engine::writeTextureImage(wheelFrame(pixels, std::numbers::pi / 3 * f / frames)));
            out.loose.push_back({"UI\\" + name + ".lsi",
                                 engine::writeLoadingIconPackage(package),
                                 {"loading_icon", "bundle"}});
            ++icons;
        } else {
            return failAt(number, "a line is a picture or an icon", error);
        }
    }
    if (pictures == 0 || icons == 0) {
        if (error) *error = "ui/loading.txt: it makes no picture or no icon";
        return false;
    }
    return true;
}

} // namespace content
