#include "engine/ui/flash/swf_font.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace ui {

bool SWFFontList::read(std::span<const std::uint8_t> bytes, std::string* error) {
    fonts_.clear();
    SWFReader in(bytes);
    // Glyph ranges index the buffer of the movie that draws them; they are checked there.
    in.vertexCount = SWFGraphicsBlock::MaxVertices;
    std::uint32_t count = 0;
    // A font is at least its name length, value and slot count.
    bool ok = in.count(count, 12, "font count beyond the file");
    for (std::uint32_t f = 0; ok && f < count; ++f) {
        auto font = std::make_unique<SWFFontData>();
        std::uint32_t n = 0, value = 0, slots = 0;
        std::string name;
        ok = in.u32(n) && in.bytes(n, name) && in.u32(value) && in.u32(slots);
        if (!ok) break;
        // The name is held zero-terminated; a terminator the writer kept is not part of it.
        font->name = name.c_str();
        font->value = static_cast<std::int32_t>(value);
        if (slots > MaxSlots) {
            ok = in.fail("more glyph slots than character codes");
            break;
        }
        font->slotCount = static_cast<std::int32_t>(slots);
        font->glyphs.resize(slots);
        for (auto& slot : font->glyphs) {
            std::uint8_t present = 0;
            if (!(ok = in.u8(present))) break;
            if (!present) continue;
            auto glyph = std::make_unique<SWFFontGlyph>();
            std::string metrics;
            if (!(ok = in.bytes(16, metrics) && in.u32(glyph->extra) && in.s32(glyph->advance) &&
                       glyph->shape.read(in)))
                break;
            std::copy(metrics.begin(), metrics.end(), glyph->metrics);
            slot = std::move(glyph);
        }
        if (ok) fonts_.push_back(std::move(font));
    }
    if (ok && in.remaining() != 0) ok = in.fail("bytes after the last font");
    if (!ok) {
        fonts_.clear();
        if (error) *error = "glyph font file: " + in.error();
    }
    return ok;
}

bool SWFFontList::load(engine::DataAccess& files, std::string_view name, std::string* error) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!readDataFile(files, name, bytes, &why)) {
        fonts_.clear();
        if (error) *error = "glyph font file: " + why;
        return false;
    }
    return read(bytes, error);
}

bool SWFFontList::loadHostFile(const std::string& path, std::string* error) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!readHostBytes(path, bytes, &why)) {
        fonts_.clear();
        if (error) *error = "glyph font file: " + why;
        return false;
    }
    return read(bytes, error);
}

const SWFFontData* SWFFontList::findFont(const char* fontName) const {
    if (!fontName) return nullptr;
    for (const auto& f : fonts_)
        if (strcasecmp(f->name.c_str(), fontName) == 0) return f.get();
    return nullptr;
}

const SWFFontGlyph* SWFFontList::getGlyph(const char* fontName, std::uint8_t code) const {
    const SWFFontData* font = findFont(fontName);
    if (!font || code >= font->slotCount) return nullptr;
    return font->glyphs[code].get();
}

bool SWFTagDefineFont1::read(SWFReader& in) {
    if (!in.u16(font.fontNumber) || !in.u16(font.glyphCount)) return false;
    // A glyph is at least its shape's record count and its u16 value.
    if (static_cast<std::size_t>(font.glyphCount) * 6 > in.remaining())
        return in.fail("glyph count beyond the file");
    font.glyphShapes.resize(font.glyphCount);
    for (auto& s : font.glyphShapes)
        if (!s.read(in)) return false;
    values.resize(font.glyphCount);
    for (auto& v : values)
        if (!in.u16(v)) return false;
    std::uint8_t n = 0;
    if (!in.u8(info.kind) || !in.u16(info.fontNumber) || !in.u8(n) || !in.bytes(n, info.name) ||
        !in.u8(info.flags))
        return false;
    info.name = info.name.c_str();
    info.codes.resize(font.glyphCount);
    for (auto& c : info.codes) {
        if (info.flags & 1) {
            if (!in.u16(c)) return false;
        } else {
            std::uint8_t b = 0;
            if (!in.u8(b)) return false;
            c = b;
        }
    }
    return true;
}

bool SWFTagDefineFont2::read(SWFReader& in) {
    std::uint8_t n = 0;
    if (!in.u16(fontNumber) || !in.u16(glyphCount) || !in.u16(value) || !in.u8(n) || !in.bytes(n, name))
        return false;
    name = name.c_str();
    return in.u32(values[0]) && in.u32(values[1]) && in.u32(values[2]);
}

bool SWFTextRecord::read(SWFReader& in) {
    if (!in.u8(type)) return false;
    if (type == StyleChange) {
        if (!in.u8(flags)) return false;
        if ((flags & HasColour) && !in.rgba(colour)) return false;
        if ((flags & HasX) && !in.s32(x)) return false;
        if ((flags & HasY) && !in.s32(y)) return false;
        if ((flags & HasFont) && !(in.u16(font) && in.u16(height))) return false;
        return true;
    }
    if (type == Glyphs) {
        std::uint8_t unused = 0, n = 0;
        if (!in.u8(unused) || !in.u8(n)) return false;
        if (static_cast<std::size_t>(n) * 12 > in.remaining()) return in.fail("glyph count beyond the file");
        glyphs.resize(n);
        for (auto& g : glyphs)
            if (!in.s32(g.glyphIndex) || !in.s32(g.advance) || !in.u8(g.code) || !in.skip(3)) return false;
        return true;
    }
    // Another type is no record; the next byte starts the next one.
    type = 0;
    return true;
}

bool SWFTagDefineText::read(SWFReader& in) {
    std::uint32_t r = 0;
    if (!in.u16(textNumber) || !bounds.read(in) || !in.matrix(matrix) ||
        !in.count(r, 1, "text record count beyond the file"))
        return false;
    records.resize(r < 1 ? 1 : r);
    for (auto& rec : records)
        if (!rec.read(in)) return false;
    return true;
}

const char* fontTagName(const SWFTag* fontTag) {
    if (fontTag && fontTag->kind == SWFKindDefineFont2)
        return static_cast<const SWFTagDefineFont2*>(fontTag)->name.c_str();
    return "";
}

const SWFShape* findGlyphShape(const SWFTag* fontTag, const SWFGlyphEntry& entry, const SWFFontList* fonts) {
    if (!fontTag) return nullptr;
    if (fontTag->kind == SWFKindDefineFont) {
        const auto& shapes = static_cast<const SWFTagDefineFont1*>(fontTag)->font.glyphShapes;
        if (entry.glyphIndex < 0 || static_cast<std::size_t>(entry.glyphIndex) >= shapes.size())
            return nullptr;
        return &shapes[static_cast<std::size_t>(entry.glyphIndex)];
    }
    if (fontTag->kind == SWFKindDefineFont2 && fonts) {
        const SWFFontGlyph* g = fonts->getGlyph(fontTagName(fontTag), entry.code);
        return g ? &g->shape : nullptr;
    }
    return nullptr;
}

void SWFTagDefineText::prepare(std::span<SWFTag* const> tags, const SWFFontList* fonts) {
    if (records.empty()) return;
    layout = std::make_unique<SWFTextLayout>();
    const SWFTag* font = nullptr;
    std::int32_t x = 0, y = 0;
    float scale = 1.0f;
    for (const auto& rec : records) {
        if (rec.type == SWFTextRecord::StyleChange) {
            if (rec.flags & SWFTextRecord::HasFont) {
                font = rec.font >= 1 && rec.font <= tags.size() ? tags[rec.font - 1u] : nullptr;
                scale = static_cast<float>(rec.height) / 1024.0f;
            }
            if (rec.flags & SWFTextRecord::HasColour) colour = rec.colour;
            if (rec.flags & SWFTextRecord::HasX) x = rec.x;
            if (rec.flags & SWFTextRecord::HasY) y = rec.y;
        } else if (rec.type == SWFTextRecord::Glyphs) {
            SWFMatrix step;
            step.scaleX = step.scaleY = scale;
            step.tx = static_cast<std::int16_t>(std::clamp(x, -32768, 32767));
            step.ty = static_cast<std::int16_t>(std::clamp(y, -32768, 32767));
            matrix.append(step);
            layout->runMatrix.append(matrix);
            for (const auto& g : rec.glyphs) {
                layout->glyphs.push_back({static_cast<float>(g.advance), findGlyphShape(font, g, fonts)});
                layout->totalAdvance = static_cast<std::int16_t>(layout->totalAdvance + g.advance);
            }
        }
    }
    records.clear();
    records.shrink_to_fit();
}

} // namespace ui
