#include "tools/font_build/medal_font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace tools {

namespace {

bool fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return false;
}

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A medal's metal (rim, face, shine) and its ribbon.
struct Metal {
    Rgb rim, face, shine, ribbon;
};

constexpr Metal Gold{{176, 128, 24}, {244, 196, 48}, {255, 238, 150}, {196, 40, 40}};
constexpr Metal Silver{{118, 124, 134}, {196, 200, 210}, {244, 246, 250}, {40, 84, 196}};
constexpr Metal Bronze{{112, 60, 26}, {192, 112, 56}, {232, 170, 116}, {40, 132, 64}};

float length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

// Distance from (u, v) to the segment (ax, ay)-(bx, by).
float toSegment(float u, float v, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return length(u - ax - t * dx, v - ay - t * dy);
}

std::optional<Rgb> medal(const Metal& m, float u, float v) {
    const float d = length(u - 0.5f, v - 0.64f);
    if (d < 0.33f) {
        if (d > 0.265f) return m.rim;
        if (length(u - 0.43f, v - 0.57f) < 0.1f) return m.shine;
        return m.face;
    }
    // The ribbon's two bands meet behind the medal's top.
    if (v < 0.5f && (toSegment(u, v, 0.26f, 0.02f, 0.46f, 0.44f) < 0.075f ||
                     toSegment(u, v, 0.74f, 0.02f, 0.54f, 0.44f) < 0.075f))
        return m.ribbon;
    return std::nullopt;
}

std::optional<Rgb> glyphAt(char code, float u, float v) {
    switch (code) {
    case '1':
        return medal(Gold, u, v);
    case '2':
        return medal(Silver, u, v);
    case '3':
        return medal(Bronze, u, v);
    case '4':
        if (std::fabs(length(u - 0.5f, v - 0.6f) - 0.29f) < 0.045f) return Rgb{150, 150, 150};
        return std::nullopt;
    case '5': {
        if (u > 0.24f && u < 0.76f && v > 0.48f && v < 0.9f) {
            const bool hole = length(u - 0.5f, v - 0.63f) < 0.065f ||
                              (std::fabs(u - 0.5f) < 0.03f && v > 0.63f && v < 0.78f);
            return hole ? Rgb{60, 60, 66} : Rgb{150, 150, 158};
        }
        if (v < 0.48f && std::fabs(length(u - 0.5f, v - 0.46f) - 0.17f) < 0.055f) return Rgb{196, 196, 204};
        return std::nullopt;
    }
    case '6': {
        if (toSegment(u, v, 0.32f, 0.58f, 0.45f, 0.72f) < 0.055f ||
            toSegment(u, v, 0.45f, 0.72f, 0.70f, 0.42f) < 0.055f)
            return Rgb{245, 245, 240};
        const float d = length(u - 0.5f, v - 0.58f);
        if (d < 0.36f) return d > 0.3f ? Rgb{32, 112, 48} : Rgb{48, 160, 72};
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// One glyph's cell: its code, its width in pixels and where it lies in the texture.
struct Cell {
    unsigned char code = 0;
    int width = 0;
    bool drawn = false;
    int x = 0, y = 0;
};

} // namespace

bool makeMedalFont(int pixelSize, BitmapFont& out, std::string* error) {
    out = BitmapFont{};
    if (pixelSize < 8 || pixelSize > 256) return fail(error, "the pixel size must be 8 to 256");
    const int size = pixelSize;
    out.lineHeight = size;
    // The pictures stand on the baseline a little below a capital's height beside them.
    out.ascender = (size * 4 + 2) / 5;
    const int blank = std::max(1, size / 2), gap = std::max(1, size / 8), padding = 1;

    std::vector<Cell> cells{{0, blank, false}, {' ', blank, false}};
    for (const char* c = MedalGlyphs; *c; ++c)
        cells.push_back({static_cast<unsigned char>(*c), size, true});

    int side = 64;
    for (;; side *= 2) {
        if (side > 4096) return fail(error, "the glyphs do not fit a 4096 x 4096 texture");
        int x = padding, y = padding;
        bool fits = true;
        for (Cell& c : cells) {
            if (x + c.width + padding > side) {
                x = padding;
                y += size + padding;
            }
            if (c.width + 2 * padding > side || y + size + padding > side) {
                fits = false;
                break;
            }
            c.x = x;
            c.y = y;
            x += c.width + padding;
        }
        if (fits) break;
    }

    engine::TextureFileImage& t = out.texture;
    t.formatCode = engine::CodeArgb8888;
    t.width = t.height = std::uint32_t(side);
    engine::TextureFileLevel level;
    level.width = level.height = std::uint32_t(side);
    level.bytes.assign(std::size_t(side) * std::size_t(side) * 4, 0);
    // Clear texels are white, as in the outline fonts: filtering at a glyph's edge fades it
    // toward white, not toward black.
    for (std::size_t i = 0; i < level.bytes.size(); i += 4)
        level.bytes[i] = level.bytes[i + 1] = level.bytes[i + 2] = 0xFF;

    // Four by four samples a pixel smooth the edges.
    constexpr int Samples = 4;
    for (const Cell& c : cells) {
        if (!c.drawn) continue;
        for (int py = 0; py < size; ++py)
            for (int px = 0; px < size; ++px) {
                int hits = 0, r = 0, g = 0, b = 0;
                for (int sy = 0; sy < Samples; ++sy)
                    for (int sx = 0; sx < Samples; ++sx) {
                        const float u = (float(px) + (float(sx) + 0.5f) / Samples) / float(size);
                        const float v = (float(py) + (float(sy) + 0.5f) / Samples) / float(size);
                        if (const std::optional<Rgb> colour = glyphAt(char(c.code), u, v)) {
                            ++hits;
                            r += colour->r;
                            g += colour->g;
                            b += colour->b;
                        }
                    }
                if (!hits) continue;
                std::uint8_t* texel =
                    &level.bytes[(std::size_t(c.y + py) * std::size_t(side) + std::size_t(c.x + px)) * 4];
                // Stored blue, green, red, alpha.
                texel[0] = std::uint8_t((b + hits / 2) / hits);
                texel[1] = std::uint8_t((g + hits / 2) / hits);
                texel[2] = std::uint8_t((r + hits / 2) / hits);
                texel[3] = std::uint8_t((hits * 255 + Samples * Samples / 2) / (Samples * Samples));
            }
    }

    for (const Cell& c : cells) {
        engine::CelGlyph g;
        g.code = c.code;
        g.left = float(c.x) / float(side);
        g.top = float(c.y) / float(side);
        g.right = float(c.x + c.width) / float(side);
        g.bottom = float(c.y + size) / float(side);
        g.advance = std::int16_t(c.width);
        g.trailingOffset = std::int16_t(c.drawn ? gap : 0);
        g.height = std::int16_t(size);
        out.cel.glyphs.push_back(std::move(g));
    }
    t.levels.push_back(std::move(level));
    return true;
}

} // namespace tools
