#include "tools/flash_build/flash_writer.h"

#include "engine/core/data/byte_writer.h"
#include "engine/ui/flash/swf_movie.h"

#include <GL/glu.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <limits>
#include <map>

namespace flashbuild {

namespace {

void addCurve(std::vector<Point>& poly, Point from, Point control, Point to, double tolerance) {
    // A quadratic strays from its chord by at most a quarter of |from - 2 control + to|.
    const double dx = from.x - 2 * control.x + to.x, dy = from.y - 2 * control.y + to.y;
    const double deviation = std::sqrt(dx * dx + dy * dy) / 4;
    const int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(deviation / tolerance))), 1, 64);
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n, s = 1 - t;
        poly.push_back({s * s * from.x + 2 * s * t * control.x + t * t * to.x,
                        s * s * from.y + 2 * s * t * control.y + t * t * to.y});
    }
}

} // namespace

std::vector<std::vector<Point>> flattenOutline(const std::vector<PathStep>& steps, double tolerance) {
    std::vector<std::vector<Point>> out;
    for (const PathStep& s : steps) {
        switch (s.kind) {
        case PathStep::Move:
            out.push_back({s.to});
            break;
        case PathStep::Line:
            if (!out.empty()) out.back().push_back(s.to);
            break;
        case PathStep::Curve:
            if (!out.empty()) addCurve(out.back(), out.back().back(), s.control, s.to, tolerance);
            break;
        case PathStep::Close:
            if (!out.empty() && out.back().size() > 1) out.back().push_back(out.back().front());
            break;
        }
    }
    return out;
}

namespace {

struct TessState {
    std::deque<std::array<GLdouble, 3>> coords;
    std::vector<std::size_t> triangles;
};

void GLAPIENTRY tessBegin(GLenum) {}
void GLAPIENTRY tessEdge(GLboolean) {}
void GLAPIENTRY tessVertex(void* vertex, void* state) {
    static_cast<TessState*>(state)->triangles.push_back(reinterpret_cast<std::uintptr_t>(vertex));
}
void GLAPIENTRY tessCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
    auto* state = static_cast<TessState*>(data);
    state->coords.push_back({coords[0], coords[1], 0});
    *out = reinterpret_cast<void*>(static_cast<std::uintptr_t>(state->coords.size() - 1));
}
void GLAPIENTRY tessError(GLenum, void*) {}

void appendTriangleStrip(Strip& strip, const Point* p, std::size_t n) {
    if (n < 3) return;
    if (!strip.points.empty()) {
        // Repeated points join the strips with triangles of no area; the next strip starts
        // at an even place so that its triangles keep their winding.
        strip.points.push_back(strip.points.back());
        strip.points.push_back(p[0]);
        if (strip.points.size() % 2 == 1) strip.points.push_back(p[0]);
    }
    strip.points.insert(strip.points.end(), p, p + n);
}

} // namespace

Strip tessellate(const std::vector<std::vector<Point>>& polygons, bool nonZero) {
    TessState state;
    GLUtesselator* tess = gluNewTess();
    if (!tess) return {};
    using Callback = void(GLAPIENTRY*)();
    gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Callback>(&tessBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<Callback>(&tessEdge));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&tessVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&tessCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&tessError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, nonZero ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
    gluTessNormal(tess, 0, 0, 1);
    for (const auto& poly : polygons)
        for (const Point& p : poly)
            state.coords.push_back({p.x, p.y, 0});
    gluTessBeginPolygon(tess, &state);
    std::size_t at = 0;
    for (const auto& poly : polygons) {
        gluTessBeginContour(tess);
        for (std::size_t i = 0; i < poly.size(); ++i, ++at) {
            // A closing point that repeats the first adds nothing to a fill.
            if (i + 1 == poly.size() && poly.size() > 1 && poly[i].x == poly[0].x && poly[i].y == poly[0].y)
                continue;
            gluTessVertex(tess, state.coords[at].data(),
                          reinterpret_cast<void*>(static_cast<std::uintptr_t>(at)));
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    Strip strip;
    for (std::size_t t = 0; t + 2 < state.triangles.size(); t += 3) {
        Point tri[3];
        for (int k = 0; k < 3; ++k) {
            const auto& c = state.coords[state.triangles[t + static_cast<std::size_t>(k)]];
            tri[k] = {c[0], c[1]};
        }
        appendTriangleStrip(strip, tri, 3);
    }
    return strip;
}

Strip widen(const std::vector<std::vector<Point>>& polylines, bool, double width) {
    Strip strip;
    const double half = width / 2;
    for (const auto& line : polylines) {
        std::vector<Point> pts;
        for (const Point& p : line)
            if (pts.empty() || std::hypot(p.x - pts.back().x, p.y - pts.back().y) > 1e-9) pts.push_back(p);
        if (pts.size() < 2) continue;
        const bool closed =
            pts.size() > 2 && std::hypot(pts.front().x - pts.back().x, pts.front().y - pts.back().y) < 1e-9;
        const std::size_t n = pts.size();
        const auto normal = [&](std::size_t a, std::size_t b) {
            const double dx = pts[b].x - pts[a].x, dy = pts[b].y - pts[a].y, l = std::hypot(dx, dy);
            return Point{-dy / l, dx / l};
        };
        std::vector<Point> band;
        for (std::size_t i = 0; i < n; ++i) {
            Point nin, nout;
            if (i == 0)
                nin = closed ? normal(n - 2, 0) : normal(0, 1);
            else
                nin = normal(i - 1, i);
            if (i + 1 == n)
                nout = closed ? normal(0, 1) : nin;
            else
                nout = normal(i, i + 1);
            if (i == 0 && !closed) nin = nout;
            // The mitre of the two edges, limited so that sharp corners stay near the line.
            Point m{nin.x + nout.x, nin.y + nout.y};
            const double ml = std::hypot(m.x, m.y);
            double scale = half;
            if (ml > 1e-9) {
                m = {m.x / ml, m.y / ml};
                const double cosHalf = m.x * nout.x + m.y * nout.y;
                scale = half / std::max(cosHalf, 0.25);
            } else {
                m = nout;
            }
            band.push_back({pts[i].x + m.x * scale, pts[i].y + m.y * scale});
            band.push_back({pts[i].x - m.x * scale, pts[i].y - m.y * scale});
        }
        appendTriangleStrip(strip, band.data(), band.size());
    }
    return strip;
}

std::vector<std::uint8_t> bakeGradient(const ShapeRegion& g) {
    const int w = g.radial ? 64 : 256, h = g.radial ? 64 : 1;
    engine::ByteWriter out;
    out.u8(0), out.u8(0), out.u8(2);
    for (int i = 0; i < 5; ++i)
        out.u8(0);
    out.u16(0), out.u16(0), out.u16(static_cast<std::uint16_t>(w)), out.u16(static_cast<std::uint16_t>(h));
    out.u8(32);
    out.u8(0x20 | 8); // top row first, 8 bits of alpha
    const auto at = [&](double ratio) {
        const auto& s = g.stops;
        if (s.empty()) return ui::SWFRgba{};
        if (ratio <= s.front().first) return s.front().second;
        for (std::size_t i = 1; i < s.size(); ++i)
            if (ratio <= s[i].first) {
                const double span = s[i].first - s[i - 1].first;
                const double t = span > 0 ? (ratio - s[i - 1].first) / span : 1;
                const auto mix = [&](std::uint8_t a, std::uint8_t b) {
                    return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
                };
                const ui::SWFRgba &a = s[i - 1].second, &b = s[i].second;
                return ui::SWFRgba{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
            }
        return s.back().second;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double t = (x + 0.5) / w;
            if (g.radial) t = std::min(1.0, std::hypot(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0) / (w / 2.0));
            const ui::SWFRgba c = at(t * 255);
            out.u8(c.b), out.u8(c.g), out.u8(c.r), out.u8(c.a);
        }
    return out.bytes;
}

namespace {

using engine::ByteWriter;

struct Range {
    std::uint32_t first = 0, count = 0;
    std::int32_t material = 0;
};

struct Glyph {
    bool present = false;
    double advance = 0; // font units of the face
    float box[4] = {};
    Range range;
    bool hasStrip = false;
};

struct BuiltFont {
    double unitsPerEm = 1;
    std::array<Glyph, 256> glyphs;
};

// The vertex groups of the graphics block, in order, and what each material draws.
struct Vertices {
    struct Group {
        std::vector<Point> points;
        std::vector<Point> uv;
    };
    std::vector<Group> groups;
    std::uint64_t total = 0;
    std::map<std::int32_t, std::uint64_t> perMaterial;

    Range add(const Strip& s, std::int32_t material, const std::vector<Point>* uv) {
        Range r{static_cast<std::uint32_t>(total), static_cast<std::uint32_t>(s.points.size()), material};
        groups.push_back({s.points, uv ? *uv : std::vector<Point>{}});
        total += s.points.size();
        perMaterial[material] += s.points.size();
        return r;
    }
};

struct FtLibrary {
    FT_Library lib = nullptr;
    FtLibrary() { FT_Init_FreeType(&lib); }
    ~FtLibrary() {
        if (lib) FT_Done_FreeType(lib);
    }
};

struct Decompose {
    std::vector<PathStep> steps;
    double scale = 1;
    Point last;
    Point at(const FT_Vector* v) const { return {v->x * scale, -v->y * scale}; }
};

int ftMove(const FT_Vector* to, void* user) {
    auto* d = static_cast<Decompose*>(user);
    if (!d->steps.empty()) d->steps.push_back({PathStep::Close, {}, {}});
    d->last = d->at(to);
    d->steps.push_back({PathStep::Move, {}, d->last});
    return 0;
}
int ftLine(const FT_Vector* to, void* user) {
    auto* d = static_cast<Decompose*>(user);
    d->last = d->at(to);
    d->steps.push_back({PathStep::Line, {}, d->last});
    return 0;
}
int ftConic(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* d = static_cast<Decompose*>(user);
    d->last = d->at(to);
    d->steps.push_back({PathStep::Curve, d->at(control), d->last});
    return 0;
}
int ftCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* d = static_cast<Decompose*>(user);
    const Point p0 = d->last, p1 = d->at(c1), p2 = d->at(c2), p3 = d->at(to);
    for (int i = 1; i <= 16; ++i) {
        const double t = i / 16.0, s = 1 - t;
        d->steps.push_back(
            {PathStep::Line,
             {},
             {s * s * s * p0.x + 3 * s * s * t * p1.x + 3 * s * t * t * p2.x + t * t * t * p3.x,
              s * s * s * p0.y + 3 * s * s * t * p1.y + 3 * s * t * t * p2.y + t * t * t * p3.y}});
    }
    d->last = p3;
    return 0;
}

// Glyph outlines in pixels of a font 1024 twips high (51.2 pixels to the em), y down from
// the baseline: the player scales them by the font height in twips over 1024.
bool buildFont(FT_Library lib, const FontSource& source, Vertices& vertices, BuiltFont& out,
               std::string& error) {
    FT_Face face = nullptr;
    if (!lib || FT_New_Face(lib, source.file.c_str(), 0, &face) != 0) {
        error = "font \"" + source.name + "\": cannot read " + source.file;
        return false;
    }
    out.unitsPerEm = face->units_per_EM ? face->units_per_EM : 1;
    const double scale = 1024.0 / 20.0 / out.unitsPerEm;
    for (unsigned char code : source.codes) {
        if (FT_Load_Char(face, code, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) continue;
        Glyph& g = out.glyphs[code];
        g.present = true;
        g.advance = static_cast<double>(face->glyph->advance.x);
        Decompose d;
        d.scale = scale;
        FT_Outline_Funcs funcs{&ftMove, &ftLine, &ftConic, &ftCubic, 0, 0};
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &d);
        if (!d.steps.empty()) d.steps.push_back({PathStep::Close, {}, {}});
        const Strip strip = tessellate(flattenOutline(d.steps, 0.05), true);
        if (strip.points.size() >= 3) {
            g.range = vertices.add(strip, 1, nullptr);
            g.hasStrip = true;
            float box[4] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
            for (const Point& p : strip.points) {
                box[0] = std::min(box[0], static_cast<float>(p.x));
                box[1] = std::min(box[1], static_cast<float>(p.y));
                box[2] = std::max(box[2], static_cast<float>(p.x));
                box[3] = std::max(box[3], static_cast<float>(p.y));
            }
            std::copy(box, box + 4, g.box);
        }
    }
    FT_Done_Face(face);
    return true;
}

void writeMatrix(ByteWriter& w, const ui::SWFMatrix& m) {
    w.s16(m.tx);
    w.s16(m.ty);
    w.f32(m.scaleX);
    w.f32(m.scaleY);
    w.f32(m.rotateSkew0);
    w.f32(m.rotateSkew1);
}

void writeRgba(ByteWriter& w, ui::SWFRgba c) {
    w.u8(c.r), w.u8(c.g), w.u8(c.b), w.u8(c.a);
}

void writeColorTransform(ByteWriter& w, const ui::SWFColorTransform& cx) {
    w.u8(cx.hasMultiply);
    if (cx.hasMultiply) writeRgba(w, {cx.mulR, cx.mulG, cx.mulB, cx.mulA});
    w.u8(cx.hasAdd);
    if (cx.hasAdd) writeRgba(w, {cx.addR, cx.addG, cx.addB, cx.addA});
}

void writeRecord(ByteWriter& w, const Range& r, std::uint32_t styleKind, ui::SWFRgba colour,
                 std::uint16_t extra) {
    w.u8(0);
    w.u8(1);
    w.u32(static_cast<std::uint32_t>(r.material));
    w.u32(r.count);
    w.u32(r.first);
    w.u32(styleKind);
    if (styleKind == 3) {
        w.u16(extra);
        writeMatrix(w, ui::SWFMatrix{});
    } else {
        writeRgba(w, colour);
        if (styleKind == 10) w.u16(extra);
    }
}

void longText(ByteWriter& w, const std::string& s) {
    w.u32(static_cast<std::uint32_t>(s.size() + 1));
    w.raw(s.c_str(), s.size() + 1);
}

std::int32_t twips(double pixels) {
    return static_cast<std::int32_t>(std::lround(pixels * 20));
}

class MovieWriter {
public:
    MovieWriter(const MovieSource& s, std::string& error) : s_(s), error_(error) {}

    bool run(BuiltMovie& out) {
        for (std::size_t i = 0; i < s_.definitions.size(); ++i) {
            const Definition& d = s_.definitions[i];
            const std::string* name = nullptr;
            switch (d.kind) {
            case Definition::Shape:
                name = &s_.shapes[d.index].name;
                break;
            case Definition::Font:
                name = &s_.fonts[d.index].name;
                break;
            case Definition::Text:
                name = &s_.texts[d.index].name;
                break;
            case Definition::Edit:
                name = &s_.edits[d.index].name;
                break;
            case Definition::Sprite:
                name = &s_.sprites[d.index].name;
                break;
            case Definition::Button:
                name = &s_.buttons[d.index].name;
                break;
            case Definition::Morph:
                name = &s_.morphs[d.index].name;
                break;
            case Definition::Background:
            case Definition::Empty:
                break;
            }
            if (name) positions_[*name] = static_cast<std::uint16_t>(i + 1);
        }
        if (s_.definitions.size() > 0xFFFF) return fail("more definitions than the movie holds");
        if (!s_.fonts.empty() && !fonts()) return false;
        ByteWriter tags;
        for (const Definition& d : s_.definitions)
            if (!definition(tags, d)) return false;
        if (vertices_.total > ui::SWFGraphicsBlock::MaxVertices)
            return fail("more vertices than the player holds");

        ByteWriter w;
        w.f32(ui::SWFMovie::Version);
        w.raw("FSH", 4);
        w.s32(0);
        w.s32(0);
        w.s32(twips(s_.width));
        w.s32(twips(s_.height));
        w.u16(s_.rate);
        w.u32(static_cast<std::uint32_t>(vertices_.groups.size()));
        if (!vertices_.groups.empty()) {
            w.u32(static_cast<std::uint32_t>(vertices_.total));
            for (const auto& g : vertices_.groups) {
                const bool textured = !g.uv.empty();
                w.u8(textured ? 1 : 0);
                w.u32(0);
                w.u32(static_cast<std::uint32_t>(g.points.size()));
                for (std::size_t i = 0; i < g.points.size(); ++i) {
                    w.f32(static_cast<float>(g.points[i].x));
                    w.f32(static_cast<float>(g.points[i].y));
                    if (textured) {
                        w.f32(static_cast<float>(g.uv[i].x));
                        w.f32(static_cast<float>(g.uv[i].y));
                    }
                }
            }
        }
        w.u32(static_cast<std::uint32_t>(s_.definitions.size()));
        w.raw(tags.bytes);
        if (!timeline(w, s_.frames, true)) return false;
        w.u32(static_cast<std::uint32_t>(s_.edits.size()));
        const std::int32_t materials =
            vertices_.perMaterial.empty() ? 1 : vertices_.perMaterial.rbegin()->first + 1;
        w.u32(static_cast<std::uint32_t>(materials));
        for (std::int32_t m = 0; m < materials; ++m) {
            w.u32(static_cast<std::uint32_t>(m));
            const auto it = vertices_.perMaterial.find(m);
            w.u32(static_cast<std::uint32_t>(it == vertices_.perMaterial.end() ? 0 : it->second));
        }
        out.movie = std::move(w.bytes);
        out.fonts = std::move(fontFile_.bytes);
        out.textures = std::move(textures_);
        return true;
    }

private:
    bool fail(const std::string& what) {
        error_ = what;
        return false;
    }

    bool fonts() {
        FtLibrary ft;
        std::uint32_t named = 0;
        for (const FontSource& f : s_.fonts)
            if (!f.embedded) ++named;
        if (named > 0) fontFile_.u32(named);
        for (const FontSource& f : s_.fonts) {
            BuiltFont& built = built_[f.name];
            if (!buildFont(ft.lib, f, vertices_, built, error_)) return false;
            if (f.embedded) continue;
            longText(fontFile_, f.name);
            fontFile_.u32(0);
            fontFile_.u32(256);
            for (const Glyph& g : built.glyphs) {
                fontFile_.u8(g.present);
                if (!g.present) continue;
                for (float v : g.box)
                    fontFile_.f32(v);
                fontFile_.u32(0);
                // The edit fields add 30 units to every advance.
                fontFile_.s32(static_cast<std::int32_t>(std::lround(g.advance * 1024.0 / built.unitsPerEm)) -
                              30);
                fontFile_.u32(g.hasStrip ? 1 : 0);
                if (g.hasStrip) writeRecord(fontFile_, g.range, 0, {255, 255, 255, 255}, 0);
            }
        }
        return true;
    }

    bool definition(ByteWriter& w, const Definition& d) {
        switch (d.kind) {
        case Definition::Background:
            w.u8(ui::SWFKindSetBackgroundColor);
            writeRgba(w, s_.backgrounds[d.index]);
            return true;
        case Definition::Shape:
            return shape(w, s_.shapes[d.index], static_cast<std::uint16_t>(d.index));
        case Definition::Empty:
            w.u8(ui::SWFKindTag);
            return true;
        case Definition::Morph:
            return morph(w, s_.morphs[d.index], static_cast<std::uint16_t>(d.index));
        case Definition::Font: {
            const FontSource& f = s_.fonts[d.index];
            if (f.name.size() > 254) return fail("font name longer than 254 characters");
            if (f.embedded) return embeddedFont(w, f, static_cast<std::uint16_t>(d.index));
            w.u8(ui::SWFKindDefineFont2);
            w.u16(static_cast<std::uint16_t>(d.index));
            w.u16(static_cast<std::uint16_t>(f.codes.size()));
            w.u16(0);
            w.u8(static_cast<std::uint8_t>(f.name.size() + 1));
            w.raw(f.name.c_str(), f.name.size() + 1);
            w.u32(0), w.u32(0), w.u32(0);
            return true;
        }
        case Definition::Text:
            return text(w, s_.texts[d.index], static_cast<std::uint16_t>(d.index));
        case Definition::Edit:
            return edit(w, s_.edits[d.index], static_cast<std::uint16_t>(d.index));
        case Definition::Sprite: {
            const SpriteSource& sp = s_.sprites[d.index];
            w.u8(ui::SWFKindDefineSprite);
            w.u16(static_cast<std::uint16_t>(d.index));
            if (sp.frames.size() > 0xFFFF) return fail("sprite with more than 65535 frames");
            w.u16(static_cast<std::uint16_t>(sp.frames.size()));
            return frames(w, sp.frames);
        }
        case Definition::Button:
            return button(w, s_.buttons[d.index], static_cast<std::uint16_t>(d.index));
        }
        return true;
    }

    struct Region {
        Range range;
        const ShapeRegion* source;
        std::uint16_t bitmap;
    };

    bool shape(ByteWriter& w, const ShapeSource& shape, std::uint16_t number) {
        std::vector<Region> regions;
        double box[4];
        build(shape, regions, box);
        w.u8(ui::SWFKindDefineShape);
        w.u16(number);
        for (double v : box)
            w.s32(twips(v));
        writeRecords(w, regions);
        return true;
    }

    static std::uint32_t styleKind(const ShapeRegion& s) {
        // A gradient is drawn as the bitmap of its baked texture.
        return s.kind == ShapeRegion::Fill ? 0 : s.kind == ShapeRegion::Stroke ? 10 : 3;
    }

    void writeRecords(ByteWriter& w, const std::vector<Region>& regions) {
        w.u32(static_cast<std::uint32_t>(regions.size()));
        for (const Region& p : regions) {
            const ShapeRegion& s = *p.source;
            writeRecord(w, p.range, styleKind(s), s.colour,
                        s.kind == ShapeRegion::Stroke ? static_cast<std::uint16_t>(std::lround(s.width * 20))
                                                      : p.bitmap);
        }
    }

    // Kind 16: the styles pair each start region with its end region; both outlines'
    // strips go into the graphics block though the player draws neither. A region whose
    // outline encloses nothing at either end is left out at both.
    bool morph(ByteWriter& w, const MorphSource& m, std::uint16_t number) {
        std::vector<Region> start, end;
        double startBox[4], endBox[4];
        build(m.start, start, startBox);
        build(m.end, end, endBox);
        std::vector<Region> keptStart, keptEnd;
        for (const Region& a : start)
            for (const Region& b : end)
                if (a.source - m.start.regions.data() == b.source - m.end.regions.data()) {
                    keptStart.push_back(a);
                    keptEnd.push_back(b);
                }
        w.u8(ui::SWFKindDefineMorphShape);
        w.u16(number);
        for (double v : startBox)
            w.s32(twips(v));
        for (double v : endBox)
            w.s32(twips(v));
        std::vector<std::size_t> fills, lines;
        for (std::size_t i = 0; i < keptStart.size(); ++i)
            (keptStart[i].source->kind == ShapeRegion::Stroke ? lines : fills).push_back(i);
        w.u16(static_cast<std::uint16_t>(fills.size()));
        for (std::size_t i : fills) {
            const ShapeRegion &a = *keptStart[i].source, &b = *keptEnd[i].source;
            if (a.kind == ShapeRegion::Bitmap) {
                w.u32(8);
                w.u16(a.bitmap);
                writeMatrix(w, ui::SWFMatrix{});
                writeMatrix(w, ui::SWFMatrix{});
            } else {
                w.u32(5);
                writeRgba(w, a.colour);
                writeRgba(w, b.colour);
            }
        }
        w.u16(static_cast<std::uint16_t>(lines.size()));
        for (std::size_t i : lines) {
            const ShapeRegion &a = *keptStart[i].source, &b = *keptEnd[i].source;
            w.u32(11);
            w.u32(10);
            writeRgba(w, a.colour);
            writeRgba(w, b.colour);
            w.u16(static_cast<std::uint16_t>(std::lround(a.width * 20)));
            w.u16(static_cast<std::uint16_t>(std::lround(b.width * 20)));
        }
        writeRecords(w, keptStart);
        writeRecords(w, keptEnd);
        return true;
    }

    // Kind 3: the glyph shapes in code order, their advances, and the font info with the
    // codes as one byte each.
    bool embeddedFont(ByteWriter& w, const FontSource& f, std::uint16_t number) {
        const BuiltFont& font = built_[f.name];
        if (f.codes.size() > 0xFFFF) return fail("font with more than 65535 glyphs");
        w.u8(ui::SWFKindDefineFont);
        w.u16(number);
        w.u16(static_cast<std::uint16_t>(f.codes.size()));
        for (unsigned char c : f.codes) {
            const Glyph& g = font.glyphs[c];
            w.u32(g.hasStrip ? 1 : 0);
            if (g.hasStrip) writeRecord(w, g.range, 0, {255, 255, 255, 255}, 0);
        }
        for (unsigned char c : f.codes) {
            const Glyph& g = font.glyphs[c];
            w.u16(static_cast<std::uint16_t>(
                g.present ? std::clamp(std::lround(g.advance * 1024.0 / font.unitsPerEm), 0l, 65535l) : 0));
        }
        w.u8(ui::SWFKindDefineFont);
        w.u16(number);
        w.u8(static_cast<std::uint8_t>(f.name.size() + 1));
        w.raw(f.name.c_str(), f.name.size() + 1);
        w.u8(0);
        w.raw(f.codes.data(), f.codes.size());
        return true;
    }

    // The strips of a shape's regions in the graphics block, and the bounds of them all.
    void build(const ShapeSource& shape, std::vector<Region>& regions, double (&box)[4]) {
        box[0] = box[1] = std::numeric_limits<double>::max();
        box[2] = box[3] = std::numeric_limits<double>::lowest();
        for (const ShapeRegion& p : shape.regions) {
            const auto outline = flattenOutline(p.steps, 0.05);
            Strip strip =
                p.kind == ShapeRegion::Stroke ? widen(outline, false, p.width) : tessellate(outline, false);
            if (strip.points.size() < 3) continue;
            for (const Point& q : strip.points) {
                box[0] = std::min(box[0], q.x), box[1] = std::min(box[1], q.y);
                box[2] = std::max(box[2], q.x), box[3] = std::max(box[3], q.y);
            }
            std::vector<Point> uv;
            if (p.kind == ShapeRegion::Gradient) textures_.emplace_back(p.texture, bakeGradient(p));
            if (p.kind == ShapeRegion::Bitmap || p.kind == ShapeRegion::Gradient) {
                // The bitmap spans the region's own bounds.
                double b[4] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                               std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
                for (const Point& q : strip.points) {
                    b[0] = std::min(b[0], q.x), b[1] = std::min(b[1], q.y);
                    b[2] = std::max(b[2], q.x), b[3] = std::max(b[3], q.y);
                }
                for (const Point& q : strip.points)
                    uv.push_back({(q.x - b[0]) / std::max(b[2] - b[0], 1e-9),
                                  (q.y - b[1]) / std::max(b[3] - b[1], 1e-9)});
            }
            const auto bitmap =
                p.kind == ShapeRegion::Gradient ? static_cast<std::uint16_t>(textures_.size() - 1) : p.bitmap;
            regions.push_back({vertices_.add(strip, p.material, uv.empty() ? nullptr : &uv), &p, bitmap});
        }
        if (regions.empty()) box[0] = box[1] = box[2] = box[3] = 0;
    }

    bool text(ByteWriter& w, const TextSource& t, std::uint16_t number) {
        const BuiltFont& font = built_[t.font];
        if (t.text.size() > 255) return fail("text \"" + t.name + "\" longer than 255 characters");
        std::vector<std::int32_t> advances;
        double width = 0;
        for (unsigned char c : t.text) {
            const Glyph& g = font.glyphs[c];
            const double a = g.present ? g.advance / font.unitsPerEm * t.height : 0;
            advances.push_back(twips(a));
            width += a;
        }
        w.u8(ui::SWFKindDefineText);
        w.u16(number);
        w.s32(twips(t.x));
        w.s32(twips(t.y - t.height));
        w.s32(twips(t.x + width));
        w.s32(twips(t.y + t.height / 4));
        writeMatrix(w, ui::SWFMatrix{});
        w.u32(2);
        w.u8(1);
        w.u8(1 | 2 | 4 | 8);
        writeRgba(w, t.colour);
        w.s32(twips(t.x));
        w.s32(twips(t.y));
        w.u16(positions_[t.font]);
        w.u16(static_cast<std::uint16_t>(twips(t.height)));
        w.u8(2);
        w.u8(0);
        w.u8(static_cast<std::uint8_t>(t.text.size()));
        // Glyphs of an embedded font go by their place in its codes, the others by code.
        const FontSource* embedded = nullptr;
        for (const FontSource& f : s_.fonts)
            if (f.name == t.font && f.embedded) embedded = &f;
        for (std::size_t i = 0; i < t.text.size(); ++i) {
            const std::size_t at = embedded ? embedded->codes.find(t.text[i]) : std::string::npos;
            w.s32(at == std::string::npos ? -1 : static_cast<std::int32_t>(at));
            w.s32(advances[i]);
            w.u8(static_cast<std::uint8_t>(t.text[i]));
            w.u8(0), w.u8(0), w.u8(0);
        }
        return true;
    }

    bool edit(ByteWriter& w, const EditSource& e, std::uint16_t number) {
        using Field = ui::SWFTagDefineEditText;
        std::uint16_t flags = Field::HasFont | Field::HasLayout;
        if (e.hasColour) flags |= Field::HasColour;
        if (e.wrap && !e.device) flags |= Field::WordWrap;
        w.u8(e.device ? ui::SWFKindDefineEditTextDevice : ui::SWFKindDefineEditTextGlyph);
        w.u16(flags);
        w.u16(number);
        w.s32(twips(e.x0)), w.s32(twips(e.y0)), w.s32(twips(e.x1)), w.s32(twips(e.y1));
        if (e.hasColour) writeRgba(w, e.colour);
        w.u8(e.alignment);
        w.u16(static_cast<std::uint16_t>(twips(e.leftMargin)));
        w.u16(static_cast<std::uint16_t>(twips(e.rightMargin)));
        w.u16(0);
        w.s32(twips(e.leading));
        w.u16(static_cast<std::uint16_t>(twips(e.height)));
        if (!e.device) {
            w.u16(positions_[e.font]);
            longText(w, e.variable);
            w.u8(static_cast<std::uint8_t>(e.material));
            return true;
        }
        longText(w, e.instance);
        longText(w, e.font);
        longText(w, e.fontMaterial);
        longText(w, e.table);
        longText(w, e.variable);
        w.s32(e.lines);
        w.s32(e.wrap ? 1 : 0);
        return true;
    }

    bool button(ByteWriter& w, const ButtonSource& b, std::uint16_t number) {
        w.u8(ui::SWFKindDefineButton);
        w.u16(number);
        w.u8(0);
        w.u16(0);
        w.u32(static_cast<std::uint32_t>(b.records.size()));
        for (const auto& r : b.records) {
            w.u16(positions_[r.character]);
            w.u16(r.depth);
            w.u8(r.states);
            writeMatrix(w, r.transform.matrix());
            writeColorTransform(w, ui::SWFColorTransform{});
        }
        w.u32(static_cast<std::uint32_t>(b.actions.size()));
        for (const auto& a : b.actions) {
            w.u16(a.conditions);
            w.u16(static_cast<std::uint16_t>(a.code.size()));
            w.raw(a.code.data(), a.code.size());
        }
        return true;
    }

    bool frames(ByteWriter& w, const std::vector<FrameSource>& frames) {
        for (const FrameSource& f : frames) {
            if (f.label.empty()) {
                w.u8(0);
            } else {
                w.u8(static_cast<std::uint8_t>(f.label.size() + 1));
                w.raw(f.label.c_str(), f.label.size() + 1);
            }
            w.u32(static_cast<std::uint32_t>(f.commands.size()));
            for (const Command& c : f.commands)
                if (!command(w, c)) return false;
        }
        return true;
    }

    bool timeline(ByteWriter& w, const std::vector<FrameSource>& root, bool) {
        w.u32(static_cast<std::uint32_t>(root.size()));
        return frames(w, root);
    }

    bool command(ByteWriter& w, const Command& c) {
        switch (c.kind) {
        case Command::Place:
            w.u8(ui::SWFKindPlaceObject);
            w.u16(c.depth);
            w.u16(positions_[c.character]);
            w.u8(0);
            w.u8(c.transform.present);
            if (c.transform.present) writeMatrix(w, c.transform.matrix());
            w.u8(c.hasColour);
            if (c.hasColour) writeColorTransform(w, c.colour);
            w.u8(c.hasName);
            if (c.hasName) {
                if (c.name.size() > 254) return fail("instance name longer than 254 characters");
                w.u8(static_cast<std::uint8_t>(c.name.size() + 1));
                w.raw(c.name.c_str(), c.name.size() + 1);
            }
            return true;
        case Command::Move:
            w.u8(c.transform.present && c.hasColour ? ui::SWFKindPlaceObjectMMCX
                 : c.transform.present              ? ui::SWFKindPlaceObjectMM
                                                    : ui::SWFKindPlaceObjectMCX);
            w.u16(c.depth);
            if (c.transform.present) writeMatrix(w, c.transform.matrix());
            if (c.hasColour) writeColorTransform(w, c.colour);
            return true;
        case Command::Remove:
            w.u8(ui::SWFKindRemoveObject);
            w.u16(c.depth);
            return true;
        case Command::Label:
            if (c.name.size() > 254) return fail("label longer than 254 characters");
            w.u8(ui::SWFKindFrameLabel);
            w.u8(static_cast<std::uint8_t>(c.name.size() + 1));
            w.raw(c.name.c_str(), c.name.size() + 1);
            return true;
        case Command::Actions:
            w.u8(ui::SWFKindDoAction);
            w.u32(static_cast<std::uint32_t>(c.code.size()));
            w.raw(c.code.data(), c.code.size());
            return true;
        }
        return true;
    }

    const MovieSource& s_;
    std::string& error_;
    std::map<std::string, std::uint16_t> positions_;
    std::map<std::string, BuiltFont> built_;
    Vertices vertices_;
    ByteWriter fontFile_;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> textures_;
};

} // namespace

bool buildMovie(const MovieSource& source, BuiltMovie& out, std::string& error) {
    out = BuiltMovie{};
    error.clear();
    MovieWriter writer(source, error);
    return writer.run(out);
}

} // namespace flashbuild
