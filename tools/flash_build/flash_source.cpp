#include "tools/flash_build/flash_source.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <numbers>
#include <set>

namespace flashbuild {

ui::SWFMatrix Transform::matrix() const {
    const double a = degrees * std::numbers::pi / 180.0;
    ui::SWFMatrix m;
    m.scaleX = static_cast<float>(scaleX * std::cos(a));
    m.rotateSkew0 = static_cast<float>(scaleX * std::sin(a));
    m.rotateSkew1 = static_cast<float>(-scaleY * std::sin(a));
    m.scaleY = static_cast<float>(scaleY * std::cos(a));
    m.tx = static_cast<std::int16_t>(std::lround(x * 20));
    m.ty = static_cast<std::int16_t>(std::lround(y * 20));
    return m;
}

namespace {

// Words of a line; a double-quoted word keeps its spaces and the escapes \n, \" and \\.
bool splitWords(std::string_view line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size()) {
                    c = line[i++];
                    if (c == 'n')
                        c = '\n';
                    else if (c == 'r')
                        c = '\r';
                }
                word.push_back(c);
            }
            if (!closed) {
                error = "text without its closing quote";
                return false;
            }
            words.push_back("\"" + word);
            continue;
        }
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            word.push_back(line[i++]);
        words.push_back(word);
    }
    return true;
}

bool isQuoted(const std::string& w) {
    return !w.empty() && w[0] == '"';
}
std::string unquote(const std::string& w) {
    return isQuoted(w) ? w.substr(1) : w;
}

bool number(const std::string& w, double& out) {
    if (w.empty() || isQuoted(w)) return false;
    char* end = nullptr;
    out = std::strtod(w.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

class Parser {
public:
    Parser(std::string_view text, MovieSource& movie, std::string& error) : movie_(movie), error_(error) {
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            lines_.emplace_back(text.substr(start, end - start));
            start = end + 1;
        }
    }

    bool run() {
        while (next()) {
            const std::string& k = w_[0];
            if (k == "movie") {
                if (!need(4) || !num(1, movie_.width) || !num(2, movie_.height) || !u16(3, movie_.rate))
                    return false;
            } else if (k == "background") {
                ui::SWFRgba c;
                if (!colour(1, c)) return false;
                define(Definition::Background, movie_.backgrounds.size(), "");
                movie_.backgrounds.push_back(c);
            } else if (k == "shape") {
                if (!need(2) || !shape()) return false;
            } else if (k == "empty") {
                // A tag of no body that only takes a place in the tag list.
                define(Definition::Empty, 0, "");
            } else if (k == "morph") {
                if (!need(2) || !morph()) return false;
            } else if (k == "font") {
                if (!need(3)) return false;
                FontSource f{w_[1], unquote(w_[2]), "", false};
                for (std::size_t i = 3; i < w_.size(); ++i) {
                    if (w_[i] == "embedded")
                        f.embedded = true;
                    else if (i == 3 && isQuoted(w_[i]))
                        f.codes = unquote(w_[i]);
                    else
                        return fail("a font is a name, a file, its quoted codes and \"embedded\"");
                }
                if (f.codes.empty())
                    for (int c = 32; c < 127; ++c)
                        f.codes.push_back(static_cast<char>(c));
                if (!define(Definition::Font, movie_.fonts.size(), f.name)) return false;
                movie_.fonts.push_back(f);
            } else if (k == "text") {
                if (!text()) return false;
            } else if (k == "edit") {
                if (!edit()) return false;
            } else if (k == "sprite") {
                if (!need(2)) return false;
                SpriteSource s{w_[1], {}};
                if (!timeline(s.frames, true)) return false;
                if (!define(Definition::Sprite, movie_.sprites.size(), s.name)) return false;
                movie_.sprites.push_back(std::move(s));
            } else if (k == "button") {
                if (!need(2) || !button()) return false;
            } else if (k == "frame") {
                --line_;
                if (!timeline(movie_.frames, false)) return false;
            } else {
                return fail("unknown definition \"" + k + "\"");
            }
        }
        if (!error_.empty()) return false;
        if (movie_.frames.empty()) movie_.frames.emplace_back();
        return true;
    }

private:
    bool next() {
        while (line_ < lines_.size()) {
            std::string e;
            if (!splitWords(lines_[line_++], w_, e)) return fail(e);
            if (!w_.empty()) return true;
        }
        return false;
    }
    bool fail(const std::string& what) {
        if (error_.empty()) error_ = "line " + std::to_string(line_) + ": " + what;
        return false;
    }
    bool need(std::size_t n) { return w_.size() >= n ? true : fail("\"" + w_[0] + "\" needs more values"); }
    bool num(std::size_t i, double& out) {
        if (i < w_.size() && number(w_[i], out)) return true;
        return fail("\"" + w_[0] + "\" needs a number");
    }
    bool integer(std::size_t i, long lo, long hi, long& out) {
        double v = 0;
        if (!num(i, v)) return false;
        if (v != std::floor(v) || v < lo || v > hi) return fail("\"" + w_[0] + "\" value out of range");
        out = static_cast<long>(v);
        return true;
    }
    bool u16(std::size_t i, std::uint16_t& out) {
        long v = 0;
        if (!integer(i, 0, 65535, v)) return false;
        out = static_cast<std::uint16_t>(v);
        return true;
    }
    bool colour(std::size_t i, ui::SWFRgba& c) {
        long v[4];
        for (int k = 0; k < 4; ++k)
            if (!integer(i + static_cast<std::size_t>(k), 0, 255, v[k])) return false;
        c = {static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]),
             static_cast<std::uint8_t>(v[2]), static_cast<std::uint8_t>(v[3])};
        return true;
    }
    bool define(Definition::Kind kind, std::size_t index, const std::string& name) {
        if (!name.empty() && !names_.emplace(name, kind).second)
            return fail("\"" + name + "\" defined twice");
        movie_.definitions.push_back({kind, index});
        return true;
    }
    bool known(const std::string& name) {
        return names_.count(name) ? true : fail("\"" + name + "\" is not defined before this line");
    }

    bool shape() {
        ShapeSource s{w_[1], {}};
        std::string last;
        if (!regions(s, false, last)) return false;
        if (!define(Definition::Shape, movie_.shapes.size(), s.name)) return false;
        movie_.shapes.push_back(std::move(s));
        return true;
    }

    // Start regions, "to", end regions, "end"; both outlines need the same regions in the
    // same order, since each start region morphs into its end region.
    bool morph() {
        MorphSource m{w_[1], {w_[1], {}}, {w_[1], {}}};
        std::string last;
        if (!regions(m.start, true, last)) return false;
        if (last != "to") return fail("a morph needs its \"to\" before its end outline");
        if (!regions(m.end, false, last)) return false;
        if (m.start.regions.size() != m.end.regions.size())
            return fail("a morph's start and end have different region counts");
        for (std::size_t i = 0; i < m.start.regions.size(); ++i) {
            const ShapeRegion &a = m.start.regions[i], &b = m.end.regions[i];
            if (a.kind != b.kind || a.material != b.material || a.bitmap != b.bitmap)
                return fail("a morph's end region differs in kind or material from its start");
            if (a.kind == ShapeRegion::Gradient) return fail("a morph has no gradients");
        }
        if (!define(Definition::Morph, movie_.morphs.size(), m.name)) return false;
        movie_.morphs.push_back(std::move(m));
        return true;
    }

    // Regions until "end" (or "to" when allowed), which last names.
    bool regions(ShapeSource& s, bool toEnds, std::string& last) {
        ShapeRegion* region = nullptr;
        while (next()) {
            const std::string& k = w_[0];
            if (k == "end" || (toEnds && k == "to")) {
                if (region && region->kind == ShapeRegion::Gradient && region->stops.size() < 2)
                    return fail("a gradient needs two stops");
                last = k;
                return true;
            }
            if (k == "stop") {
                long ratio = 0;
                ui::SWFRgba c;
                if (!region || region->kind != ShapeRegion::Gradient)
                    return fail("a stop outside a gradient");
                if (!region->steps.empty()) return fail("a gradient's stops come before its outline");
                if (!integer(1, 0, 255, ratio) || !colour(2, c)) return false;
                if (!region->stops.empty() && ratio < region->stops.back().first)
                    return fail("gradient stops out of order");
                region->stops.emplace_back(static_cast<std::uint8_t>(ratio), c);
                continue;
            }
            if (k == "fill" || k == "bitmap" || k == "stroke" || k == "gradient") {
                if (region && region->kind == ShapeRegion::Gradient && region->stops.size() < 2)
                    return fail("a gradient needs two stops");
                ShapeRegion p;
                std::size_t at = 1;
                if (k == "fill") {
                    if (!colour(1, p.colour)) return false;
                    at = 5;
                } else if (k == "bitmap") {
                    p.kind = ShapeRegion::Bitmap;
                    p.colour = {255, 255, 255, 255};
                    if (!u16(1, p.bitmap)) return false;
                    at = 2;
                } else if (k == "gradient") {
                    p.kind = ShapeRegion::Gradient;
                    p.colour = {255, 255, 255, 255};
                    if (!need(3) || (w_[1] != "linear" && w_[1] != "radial"))
                        return fail("a gradient is \"linear\" or \"radial\" with a texture name");
                    p.radial = w_[1] == "radial";
                    p.texture = unquote(w_[2]);
                    if (p.texture.empty() || p.texture.find_first_of("/\\.") != std::string::npos)
                        return fail("a gradient's texture name is a plain name");
                    at = 3;
                } else {
                    p.kind = ShapeRegion::Stroke;
                    if (!num(1, p.width) || !colour(2, p.colour)) return false;
                    if (p.width <= 0) return fail("a stroke needs a width");
                    at = 6;
                }
                if (at < w_.size()) {
                    long m = 0;
                    if (w_[at] != "material" || !integer(at + 1, 0, 255, m))
                        return fail("expected \"material <n>\"");
                    p.material = static_cast<std::int32_t>(m);
                }
                s.regions.push_back(std::move(p));
                region = &s.regions.back();
                continue;
            }
            if (!region) return fail("an outline before its fill or stroke");
            PathStep step;
            if (k == "move" || k == "line") {
                step.kind = k == "move" ? PathStep::Move : PathStep::Line;
                if (!num(1, step.to.x) || !num(2, step.to.y)) return false;
            } else if (k == "curve") {
                step.kind = PathStep::Curve;
                if (!num(1, step.control.x) || !num(2, step.control.y) || !num(3, step.to.x) ||
                    !num(4, step.to.y))
                    return false;
            } else if (k == "close") {
                step.kind = PathStep::Close;
            } else {
                return fail("unknown outline command \"" + k + "\"");
            }
            if (step.kind != PathStep::Move &&
                (region->steps.empty() || region->steps.back().kind == PathStep::Close) &&
                step.kind != PathStep::Close)
                return fail("an edge before its \"move\"");
            region->steps.push_back(step);
        }
        return fail("shape without its \"end\"");
    }

    bool text() {
        TextSource t;
        if (!need(9)) return false;
        t.name = w_[1];
        t.font = w_[2];
        if (!known(t.font) || names_[t.font] != Definition::Font)
            return fail("\"" + t.font + "\" is not a font");
        if (!num(3, t.height) || !colour(4, t.colour) || !num(8, t.x) || !num(9, t.y)) return false;
        if (w_.size() < 11 || !isQuoted(w_[10])) return fail("text needs its quoted string");
        t.text = unquote(w_[10]);
        if (t.height <= 0 || t.height > 1000) return fail("text height out of range");
        if (!define(Definition::Text, movie_.texts.size(), t.name)) return false;
        movie_.texts.push_back(t);
        return true;
    }

    bool edit() {
        EditSource e;
        if (!need(4)) return false;
        e.name = w_[1];
        e.device = w_[2] == "device";
        if (!e.device && w_[2] != "glyph") return fail("edit fields are \"glyph\" or \"device\"");
        e.font = unquote(w_[3]);
        if (!e.device && (!known(e.font) || names_[e.font] != Definition::Font))
            return fail("\"" + e.font + "\" is not a font");
        // Glyph fields find their glyphs by name in the font file.
        if (!e.device)
            for (const FontSource& f : movie_.fonts)
                if (f.name == e.font && f.embedded)
                    return fail("a glyph edit field needs a font that is not embedded");
        for (std::size_t i = 4; i < w_.size(); ++i) {
            const std::string& k = w_[i];
            long v = 0;
            if (k == "height") {
                if (!num(++i, e.height)) return false;
            } else if (k == "bounds") {
                if (!num(i + 1, e.x0) || !num(i + 2, e.y0) || !num(i + 3, e.x1) || !num(i + 4, e.y1))
                    return false;
                i += 4;
            } else if (k == "margins") {
                if (!num(i + 1, e.leftMargin) || !num(i + 2, e.rightMargin)) return false;
                i += 2;
            } else if (k == "leading") {
                if (!num(++i, e.leading)) return false;
            } else if (k == "wrap") {
                e.wrap = true;
            } else if (k == "align") {
                const std::string a = i + 1 < w_.size() ? w_[++i] : "";
                e.alignment = a == "right" ? 1 : a == "centre" ? 2 : 0;
                if (a != "left" && a != "right" && a != "centre")
                    return fail("align is left, right or centre");
            } else if (k == "colour") {
                if (!colour(i + 1, e.colour)) return false;
                e.hasColour = true;
                i += 4;
            } else if (k == "material") {
                if (!integer(++i, 0, 255, v)) return false;
                e.material = static_cast<std::int32_t>(v);
            } else if (k == "lines") {
                if (!integer(++i, 1, 64, v)) return false;
                e.lines = static_cast<std::int32_t>(v);
            } else if (k == "var" || k == "instance" || k == "table" || k == "fontmaterial") {
                if (i + 1 >= w_.size()) return fail("\"" + k + "\" needs a text");
                std::string& t = k == "var"        ? e.variable
                                 : k == "instance" ? e.instance
                                 : k == "table"    ? e.table
                                                   : e.fontMaterial;
                t = unquote(w_[++i]);
            } else {
                return fail("unknown edit field setting \"" + k + "\"");
            }
        }
        if (e.height <= 0 || e.height > 1000) return fail("edit field needs a height");
        if (!define(Definition::Edit, movie_.edits.size(), e.name)) return false;
        movie_.edits.push_back(e);
        return true;
    }

    // Transform and colour words from position i: at, scale, rotate, multiply, add, name.
    bool placement(std::size_t i, Command& c) {
        for (; i < w_.size(); ++i) {
            const std::string& k = w_[i];
            ui::SWFRgba rgba;
            if (k == "at") {
                if (!num(i + 1, c.transform.x) || !num(i + 2, c.transform.y)) return false;
                c.transform.present = true;
                i += 2;
            } else if (k == "scale") {
                if (!num(i + 1, c.transform.scaleX) || !num(i + 2, c.transform.scaleY)) return false;
                c.transform.present = true;
                i += 2;
            } else if (k == "rotate") {
                if (!num(++i, c.transform.degrees)) return false;
                c.transform.present = true;
            } else if (k == "multiply" || k == "add") {
                if (!colour(i + 1, rgba)) return false;
                i += 4;
                c.hasColour = true;
                if (k == "multiply") {
                    c.colour.hasMultiply = 1;
                    c.colour.mulR = rgba.r, c.colour.mulG = rgba.g, c.colour.mulB = rgba.b,
                    c.colour.mulA = rgba.a;
                } else {
                    c.colour.hasAdd = 1;
                    c.colour.addR = rgba.r, c.colour.addG = rgba.g, c.colour.addB = rgba.b,
                    c.colour.addA = rgba.a;
                }
            } else if (k == "name") {
                if (i + 1 >= w_.size()) return fail("\"name\" needs a text");
                c.hasName = true;
                c.name = unquote(w_[++i]);
            } else {
                return fail("unknown placement setting \"" + k + "\"");
            }
        }
        if (std::fabs(c.transform.x) * 20 > 32767 || std::fabs(c.transform.y) * 20 > 32767)
            return fail("placement beyond 1638 pixels");
        if (std::fabs(c.transform.scaleX) > 1000 || std::fabs(c.transform.scaleY) > 1000)
            return fail("scale beyond 1000");
        return true;
    }

    bool actionBlock(std::string& code) {
        std::vector<std::string> lines;
        const std::size_t first = line_;
        while (line_ < lines_.size()) {
            std::vector<std::string> words;
            std::string e;
            if (!splitWords(lines_[line_++], words, e)) return fail(e);
            if (!words.empty() && words[0] == "end" && words.size() == 1) {
                std::string error;
                if (!assembleActions(lines, code, error)) {
                    line_ = first;
                    return fail(error);
                }
                return true;
            }
            lines.emplace_back(lines_[line_ - 1]);
        }
        return fail("actions without their \"end\"");
    }

    // Frames until "end" (sprites) or the next definition (the root).
    bool timeline(std::vector<FrameSource>& frames, bool ended) {
        while (next()) {
            const std::string& k = w_[0];
            if (k == "end" && ended) return !frames.empty() ? true : fail("a sprite needs a frame");
            if (k == "frame") {
                FrameSource f;
                if (w_.size() > 1) f.label = unquote(w_[1]);
                if (f.label.size() > 254) return fail("label longer than 254 characters");
                frames.push_back(std::move(f));
                continue;
            }
            if (frames.empty()) {
                if (!ended) {
                    --line_;
                    return true;
                }
                return fail("a command before its \"frame\"");
            }
            Command c;
            if (k == "place") {
                if (!need(3) || !known(w_[1]) || !u16(2, c.depth) || !placement(3, c)) return false;
                c.character = w_[1];
            } else if (k == "move") {
                c.kind = Command::Move;
                if (!need(2) || !u16(1, c.depth) || !placement(2, c)) return false;
                if (!c.transform.present && !c.hasColour)
                    return fail("\"move\" needs a transform or a colour");
                if (c.hasName) return fail("\"move\" takes no name");
            } else if (k == "remove") {
                c.kind = Command::Remove;
                if (!need(2) || !u16(1, c.depth)) return false;
            } else if (k == "label") {
                c.kind = Command::Label;
                if (!need(2)) return false;
                c.name = unquote(w_[1]);
            } else if (k == "actions") {
                c.kind = Command::Actions;
                if (!actionBlock(c.code)) return false;
            } else if (!ended) {
                --line_;
                return true;
            } else {
                return fail("unknown frame command \"" + k + "\"");
            }
            if ((c.kind == Command::Place || c.kind == Command::Move || c.kind == Command::Remove) &&
                c.depth == 0)
                return fail("depth 0 holds nothing");
            frames.back().commands.push_back(std::move(c));
        }
        return ended ? fail("sprite without its \"end\"") : true;
    }

    bool button() {
        ButtonSource b{w_[1], {}, {}};
        while (next()) {
            const std::string& k = w_[0];
            if (k == "end") {
                if (!define(Definition::Button, movie_.buttons.size(), b.name)) return false;
                movie_.buttons.push_back(std::move(b));
                return true;
            }
            if (k == "show") {
                ButtonRecordSource r;
                if (!need(4) || !known(w_[1]) || !u16(2, r.depth)) return false;
                r.character = w_[1];
                std::size_t at = 0;
                const std::string& states = w_[3];
                while (at <= states.size()) {
                    std::size_t end = states.find(',', at);
                    if (end == std::string::npos) end = states.size();
                    const std::string s = states.substr(at, end - at);
                    if (s == "up")
                        r.states |= 1;
                    else if (s == "over")
                        r.states |= 2;
                    else if (s == "down")
                        r.states |= 4;
                    else if (s == "hit")
                        r.states |= 8;
                    else
                        return fail("button states are up, over, down and hit");
                    at = end + 1;
                }
                Command c;
                if (!placement(4, c)) return false;
                if (c.hasColour || c.hasName) return fail("a button record takes a transform only");
                r.transform = c.transform;
                b.records.push_back(r);
            } else if (k == "on") {
                ButtonActionSource a;
                if (!need(2) || !u16(1, a.conditions) || !actionBlock(a.code)) return false;
                if (a.code.size() > 65535) return fail("button action longer than 65535 bytes");
                b.actions.push_back(std::move(a));
            } else {
                return fail("unknown button command \"" + k + "\"");
            }
        }
        return fail("button without its \"end\"");
    }

    MovieSource& movie_;
    std::string& error_;
    std::vector<std::string> lines_;
    std::size_t line_ = 0;
    std::vector<std::string> w_;
    std::map<std::string, Definition::Kind> names_;
};

struct ActionName {
    const char* name;
    std::uint8_t code;
};

// The actions the player runs; those of 0x80 and more carry a payload.
constexpr ActionName actionNames[] = {
    {"nextFrame", 0x04},   {"prevFrame", 0x05},    {"play", 0x06},        {"stop", 0x07},
    {"add", 0x0A},         {"subtract", 0x0B},     {"multiply", 0x0C},    {"equals", 0x0E},
    {"less", 0x0F},        {"and", 0x10},          {"not", 0x12},         {"pop", 0x17},
    {"toInteger", 0x18},   {"getVariable", 0x1C},  {"setVariable", 0x1D}, {"stringAdd", 0x21},
    {"getProperty", 0x22}, {"setProperty", 0x23},  {"cloneSprite", 0x24}, {"trace", 0x26},
    {"startDrag", 0x27},   {"endDrag", 0x28},      {"add2", 0x47},        {"less2", 0x48},
    {"equals2", 0x49},     {"toNumber", 0x4A},     {"getMember", 0x4E},   {"setMember", 0x4F},
    {"gotoFrame", 0x81},   {"constantPool", 0x88}, {"setTarget", 0x8B},   {"goToLabel", 0x8C},
    {"push", 0x96},        {"jump", 0x99},         {"if", 0x9D},          {"gotoFrame2", 0x9F},
};

void put16(std::string& s, unsigned v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

} // namespace

bool parseMovieSource(std::string_view text, MovieSource& out, std::string& error) {
    out = MovieSource{};
    error.clear();
    Parser parser(text, out, error);
    return parser.run();
}

bool assembleActions(const std::vector<std::string>& lines, std::string& code, std::string& error) {
    struct Pending {
        std::size_t at;  // where the offset goes
        std::size_t end; // the end of the jump action
        std::string label;
    };
    std::map<std::string, std::size_t> labels;
    std::vector<Pending> pending;
    code.clear();
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::vector<std::string> w;
        if (!splitWords(lines[n], w, error)) return false;
        if (w.empty()) continue;
        const auto bad = [&](const std::string& what) {
            error = "action line " + std::to_string(n + 1) + ": " + what;
            return false;
        };
        if (w[0].back() == ':' && w.size() == 1) {
            if (!labels.emplace(w[0].substr(0, w[0].size() - 1), code.size()).second)
                return bad("label defined twice");
            continue;
        }
        const ActionName* action = nullptr;
        for (const auto& a : actionNames)
            if (w[0] == a.name) action = &a;
        if (!action) return bad("unknown action \"" + w[0] + "\"");
        code.push_back(static_cast<char>(action->code));
        if (action->code < 0x80) {
            if (w.size() != 1) return bad("\"" + w[0] + "\" takes no operand");
            continue;
        }
        std::string payload;
        double v = 0;
        switch (action->code) {
        case 0x81:
            if (w.size() != 2 || !number(w[1], v) || v < 0 || v > 65535 || v != std::floor(v))
                return bad("frame number");
            put16(payload, static_cast<unsigned>(v));
            break;
        case 0x88:
            put16(payload, static_cast<unsigned>(w.size() - 1));
            for (std::size_t i = 1; i < w.size(); ++i) {
                if (!isQuoted(w[i])) return bad("constants are quoted texts");
                payload += unquote(w[i]);
                payload.push_back('\0');
            }
            break;
        case 0x8B:
        case 0x8C:
            if (w.size() != 2 || !isQuoted(w[1])) return bad("\"" + w[0] + "\" takes one quoted text");
            payload = unquote(w[1]);
            payload.push_back('\0');
            break;
        case 0x96:
            if (w.size() < 2) return bad("\"push\" needs a value");
            for (std::size_t i = 1; i < w.size(); ++i) {
                const std::string& t = w[i];
                if (isQuoted(t)) {
                    payload.push_back(0);
                    payload += unquote(t);
                    payload.push_back('\0');
                } else if (t == "true" || t == "false") {
                    payload.push_back(5);
                    payload.push_back(t == "true" ? 1 : 0);
                } else if (t == "undefined") {
                    payload.push_back(3);
                } else if (t.size() > 1 && t[0] == 'c' && number(t.substr(1), v) && v >= 0 && v < 256) {
                    payload.push_back(8);
                    payload.push_back(static_cast<char>(static_cast<int>(v)));
                } else if (number(t, v) && v == std::floor(v) && v >= -2147483648.0 && v <= 2147483647.0) {
                    payload.push_back(7);
                    const auto i32 = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
                    for (int b = 0; b < 4; ++b)
                        payload.push_back(static_cast<char>((i32 >> (8 * b)) & 0xFF));
                } else if (number(t, v)) {
                    payload.push_back(1);
                    const float f = static_cast<float>(v);
                    std::uint32_t bits;
                    std::memcpy(&bits, &f, 4);
                    for (int b = 0; b < 4; ++b)
                        payload.push_back(static_cast<char>((bits >> (8 * b)) & 0xFF));
                } else {
                    return bad("unknown push value \"" + t + "\"");
                }
            }
            break;
        case 0x99:
        case 0x9D:
            if (w.size() != 2) return bad("\"" + w[0] + "\" takes a label");
            pending.push_back({code.size() + 2, code.size() + 4, w[1]});
            put16(payload, 0);
            break;
        default: // gotoFrame2
            if (w.size() != 2 || (w[1] != "play" && w[1] != "stop"))
                return bad("\"gotoFrame2\" takes play or stop");
            payload.push_back(w[1] == "play" ? 1 : 0);
            break;
        }
        if (payload.size() > 65535) return bad("payload longer than 65535 bytes");
        put16(code, static_cast<unsigned>(payload.size()));
        code += payload;
    }
    for (const Pending& p : pending) {
        const auto it = labels.find(p.label);
        if (it == labels.end()) {
            error = "jump to an unknown label \"" + p.label + "\"";
            return false;
        }
        const long offset = static_cast<long>(it->second) - static_cast<long>(p.end);
        if (offset < -32768 || offset > 32767) {
            error = "jump too far";
            return false;
        }
        code[p.at] = static_cast<char>(offset & 0xFF);
        code[p.at + 1] = static_cast<char>((offset >> 8) & 0xFF);
    }
    code.push_back('\0');
    return true;
}

} // namespace flashbuild
