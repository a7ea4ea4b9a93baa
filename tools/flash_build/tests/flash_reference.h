// What the Flash picture tests compare with: FreeType's rasterisation of a source outline
// and of TrueType text, and a movie built from a source and read back.
#pragma once

#include "engine/render/icon.h"
#include "engine/ui/flash/swf_movie.h"
#include "tools/flash_build/flash_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace flashtest {

// FreeType's coverage of the image, 0-255 a pixel, y down.
using Coverage = std::vector<std::uint8_t>;

struct FreeType {
    FT_Library lib = nullptr;
    FreeType() { FT_Init_FreeType(&lib); }
    ~FreeType() { FT_Done_FreeType(lib); }
};

// The source outline as FreeType's own outline (curves as conic arcs), scaled and moved.
inline Coverage rasterise(FT_Library lib, int size, const std::vector<flashbuild::PathStep>& steps,
                          double scale, double dx, double dy, bool evenOdd) {
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    std::vector<short> ends;
    const auto add = [&](flashbuild::Point p, char tag) {
        points.push_back({static_cast<FT_Pos>(std::lround((p.x * scale + dx) * 64)),
                          static_cast<FT_Pos>(std::lround((size - (p.y * scale + dy)) * 64))});
        tags.push_back(tag);
    };
    for (const auto& s : steps) {
        if (s.kind == flashbuild::PathStep::Move) {
            if (!points.empty()) ends.push_back(static_cast<short>(points.size() - 1));
            add(s.to, FT_CURVE_TAG_ON);
        } else if (s.kind == flashbuild::PathStep::Line) {
            add(s.to, FT_CURVE_TAG_ON);
        } else if (s.kind == flashbuild::PathStep::Curve) {
            add(s.control, FT_CURVE_TAG_CONIC);
            add(s.to, FT_CURVE_TAG_ON);
        }
    }
    ends.push_back(static_cast<short>(points.size() - 1));
    FT_Outline outline{};
    outline.n_points = static_cast<short>(points.size());
    outline.n_contours = static_cast<short>(ends.size());
    outline.points = points.data();
    outline.tags = tags.data();
    outline.contours = ends.data();
    outline.flags = evenOdd ? FT_OUTLINE_EVEN_ODD_FILL : FT_OUTLINE_NONE;
    Coverage out(size * size, 0);
    FT_Bitmap bitmap{};
    bitmap.rows = size;
    bitmap.width = size;
    bitmap.pitch = size; // the top row first: y down, as ours
    bitmap.buffer = out.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    EXPECT_EQ(FT_Outline_Get_Bitmap(lib, &outline, &bitmap), 0);
    return out;
}

struct Movie {
    flashbuild::MovieSource source;
    flashbuild::BuiltMovie built;
    ui::SWFTagManager manager;
    ui::SWFMovie movie;
    ui::SWFFontList fonts;
    std::string error;

    explicit Movie(const std::string& text) {
        manager.init(nullptr);
        EXPECT_TRUE(flashbuild::parseMovieSource(text, source, error) &&
                    flashbuild::buildMovie(source, built, error) &&
                    movie.loadFromBytes(built.movie, manager, &error) &&
                    (built.fonts.empty() || fonts.read(built.fonts, &error)))
            << error;
    }
    const auto& vertices() const { return movie.graphics.geometry->vertices(); }
};

// FreeType's own rendering of a text at a pixel height, unhinted, from a baseline start.
inline Coverage trueTypeText(FT_Library lib, int size, const char* text, int pixels, double x,
                             double baseline) {
    Coverage out(size * size, 0);
    FT_Face face = nullptr;
    EXPECT_EQ(FT_New_Face(lib, KESTRUN_TTF, 0, &face), 0);
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels));
    double pen = x;
    for (const char* c = text; *c; ++c) {
        FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_NO_HINTING);
        // The glyph moved by the pen's fraction of a pixel, rendered into the image.
        FT_Outline_Translate(&face->glyph->outline, static_cast<FT_Pos>(std::lround(pen * 64)),
                             static_cast<FT_Pos>(std::lround((size - baseline) * 64)));
        Coverage glyph(size * size, 0);
        FT_Bitmap bitmap{};
        bitmap.rows = size;
        bitmap.width = size;
        bitmap.pitch = size;
        bitmap.buffer = glyph.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        FT_Outline_Get_Bitmap(lib, &face->glyph->outline, &bitmap);
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = static_cast<std::uint8_t>(std::min(255, out[i] + glyph[i]));
        pen += face->glyph->linearHoriAdvance / 65536.0;
    }
    FT_Done_Face(face);
    return out;
}

// Pixels inside by the reference must be drawn and pixels outside must not. The edge pixels
// the reference cuts, and their neighbours (a flattened curve strays by a fraction of a
// pixel once scaled up), may go either way.
template <typename Drawn>
void expectSameInside(const Coverage& reference, int size, Drawn drawn, const char* what) {
    const auto all = [&](int x, int y, auto test) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = std::clamp(x + dx, 0, size - 1), py = std::clamp(y + dy, 0, size - 1);
                if (!test(reference[static_cast<std::size_t>(py * size + px)])) return false;
            }
        return true;
    };
    int inside = 0, missed = 0, spilled = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            if (all(x, y, [](std::uint8_t c) { return c >= 250; })) {
                ++inside;
                missed += !drawn(x, y);
            } else if (all(x, y, [](std::uint8_t c) { return c <= 5; })) {
                spilled += drawn(x, y);
            }
        }
    EXPECT_GT(inside, 20) << what;
    EXPECT_EQ(missed, 0) << what;
    EXPECT_EQ(spilled, 0) << what;
}

} // namespace flashtest
