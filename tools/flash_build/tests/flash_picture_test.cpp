// The strips the tool makes cover what the source outlines cover: each is rasterised from
// the movie's vertex buffer and compared, away from the edges, with FreeType's own
// rasterisation of the outline (or of the TrueType glyph itself).
#include "tools/flash_build/tests/flash_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace flashtest;

constexpr int kSize = 96;

// Pixels whose centres the triangles of strips cover.
struct Canvas {
    std::vector<std::uint8_t> covered = std::vector<std::uint8_t>(kSize * kSize, 0);

    void strip(const std::vector<engine::IconGeometryDataItem::Stored>& v, int first, int count,
               const engine::Matrix4& m) {
        for (int i = first; i + 2 < first + count; ++i) {
            double p[3][2];
            for (int k = 0; k < 3; ++k) {
                const auto& s = v[static_cast<std::size_t>(i + k)];
                p[k][0] = s.x * m.m[0][0] + s.y * m.m[1][0] + m.m[3][0];
                p[k][1] = s.x * m.m[0][1] + s.y * m.m[1][1] + m.m[3][1];
            }
            triangle(p);
        }
    }
    void triangle(const double p[3][2]) {
        const double area =
            (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]);
        if (std::fabs(area) < 1e-12) return;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const double cx = x + 0.5, cy = y + 0.5;
                bool inside = true;
                for (int e = 0; e < 3 && inside; ++e) {
                    const double* a = p[e];
                    const double* b = p[(e + 1) % 3];
                    const double side = (b[0] - a[0]) * (cy - a[1]) - (cx - a[0]) * (b[1] - a[1]);
                    inside = area > 0 ? side >= 0 : side <= 0;
                }
                if (inside) covered[static_cast<std::size_t>(y * kSize + x)] = 1;
            }
    }
};

void expectSameInside(const Coverage& reference, const Canvas& canvas, const char* what) {
    flashtest::expectSameInside(
        reference, kSize,
        [&](int x, int y) { return canvas.covered[static_cast<std::size_t>(y * kSize + x)] != 0; }, what);
}

engine::Matrix4 scaled(double s, double dx, double dy) {
    engine::Matrix4 m = engine::IdentityMatrix4;
    m.m[0][0] = m.m[1][1] = static_cast<float>(s);
    m.m[3][0] = static_cast<float>(dx);
    m.m[3][1] = static_cast<float>(dy);
    return m;
}

TEST(FlashPictures, FilledOutlinesCoverTheirPixels) {
    struct Case {
        const char* name;
        const char* outline;
    };
    const Case cases[] = {
        {"square", "move 2 2\nline 30 2\nline 30 30\nline 2 30\nclose\n"},
        {"concave", "move 2 2\nline 30 2\nline 30 10\nline 10 10\nline 10 30\nline 2 30\nclose\n"},
        {"ring", "move 2 2\nline 30 2\nline 30 30\nline 2 30\nclose\nmove 10 10\nline 22 10\nline 22 "
                 "22\nline 10 22\nclose\n"},
        {"curved", "move 4 16\ncurve 4 4 16 4\ncurve 28 4 28 16\ncurve 28 28 16 28\ncurve 4 28 4 16\n"},
        {"star", "move 16 1\nline 25 30\nline 1 12\nline 31 12\nline 7 30\nclose\n"},
        {"bowl", "move 2 4\ncurve 16 60 30 4\nline 26 4\ncurve 16 40 6 4\nclose\n"},
    };
    FreeType ft;
    for (const Case& c : cases) {
        Movie m(std::string("shape s\n  fill 0 0 0 255\n") + c.outline + "end\n");
        const auto& shape = *static_cast<const ui::SWFTagDefineShape3*>(m.movie.tags.at(0));
        ASSERT_EQ(shape.shape.records.size(), 1u) << c.name;
        Canvas canvas;
        const auto& r = shape.shape.records[0];
        canvas.strip(m.vertices(), r.firstVertex, r.vertexCount, scaled(3, 0.3, 0.7));
        expectSameInside(rasterise(ft.lib, kSize, m.source.shapes[0].regions[0].steps, 3, 0.3, 0.7, true),
                         canvas, c.name);
    }
}

TEST(FlashPictures, StrokesCoverTheirBands) {
    FreeType ft;
    // The band of an open polyline, drawn as its outline for the reference.
    Movie m("shape s\n  stroke 4 0 0 0 255\n  move 4 4\n  line 28 4\n  line 28 28\nend\n");
    const auto& r = static_cast<const ui::SWFTagDefineShape3*>(m.movie.tags.at(0))->shape.records[0];
    Canvas canvas;
    canvas.strip(m.vertices(), r.firstVertex, r.vertexCount, scaled(3, 0, 0));
    flashbuild::MovieSource band;
    std::string error;
    ASSERT_TRUE(flashbuild::parseMovieSource("shape b\n  fill 0 0 0 255\n  move 4 2\nline 30 2\nline 30 "
                                             "28\nline 26 28\nline 26 6\nline 4 6\nclose\nend\n",
                                             band, error));
    expectSameInside(rasterise(ft.lib, kSize, band.shapes[0].regions[0].steps, 3, 0, 0, false), canvas,
                     "stroke");
}

// The glyphs of a text placed as the display list places them: the run matrix, then each
// glyph's advance in twips.
void drawGlyphRun(Canvas& canvas, const std::vector<engine::IconGeometryDataItem::Stored>& vertices,
                  const std::vector<ui::SWFPlacedGlyph>& glyphs, ui::SWFMatrix run) {
    for (const auto& g : glyphs) {
        if (g.shape)
            for (const auto& r : g.shape->records)
                canvas.strip(vertices, r.firstVertex, r.vertexCount, run.toMatrix4());
        run.tx = static_cast<std::int16_t>(run.tx + static_cast<std::int16_t>(g.advance));
    }
}

TEST(FlashPictures, StaticTextMatchesTheTrueTypeRendering) {
    // A font of the font file, and one whose glyphs stand in the movie.
    for (const char* kind : {"", " \"&gK\" embedded"}) {
        Movie m(std::string("font sans \"") + KESTRUN_TTF + "\"" + kind +
                "\ntext t sans 40 0 0 0 255 3 60 \"Kg&\"\n");
        m.movie.linkTags(&m.fonts, nullptr);
        const auto& text = *static_cast<const ui::SWFTagDefineText*>(m.movie.tags.at(1));
        ASSERT_NE(text.layout, nullptr) << kind;
        Canvas canvas;
        drawGlyphRun(canvas, m.vertices(), text.layout->glyphs, text.layout->runMatrix);
        FreeType ft;
        expectSameInside(trueTypeText(ft.lib, kSize, "Kg&", 40, 3, 60), canvas, kind);
    }
}

TEST(FlashPictures, GlyphEditFieldMatchesTheTrueTypeRendering) {
    Movie m(std::string("font sans \"") + KESTRUN_TTF +
            "\"\nedit e glyph sans height 44 bounds 2 6 90 94 wrap var \"TXT___Field\"\n");
    auto* field = static_cast<ui::SWFTagDefineEditTextGlyph*>(m.movie.tags.at(1));
    field->setText("ab cd");
    m.movie.linkTags(&m.fonts, nullptr);
    ASSERT_EQ(field->lines.size(), 2u);
    Canvas canvas;
    for (const auto& line : field->lines)
        drawGlyphRun(canvas, m.vertices(), line.glyphs, line.matrix);
    FreeType ft;
    Coverage reference = trueTypeText(ft.lib, kSize, "ab", 44, 2, 50);
    const Coverage second = trueTypeText(ft.lib, kSize, "cd", 44, 2, 94);
    for (std::size_t i = 0; i < reference.size(); ++i)
        reference[i] = static_cast<std::uint8_t>(std::min(255, reference[i] + second[i]));
    expectSameInside(reference, canvas, "edit field");
}

} // namespace
