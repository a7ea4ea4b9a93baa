#include "engine/ui/cel_file.h"

#include "engine/core/data/byte_reader.h"
#include "engine/core/data/byte_writer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

void note(std::string* error, const std::string& text) {
    if (error && error->empty()) *error = text;
}

// A texture coordinate inside the texture.
bool clampCoordinate(float& value) {
    if (std::isfinite(value) && value >= 0.0f && value <= 1.0f) return true;
    value = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    return false;
}

} // namespace

bool readCelFile(std::span<const std::uint8_t> bytes, CelFile& out, std::string* error) {
    out = CelFile{};
    std::string problem;
    std::string* const reason = &problem;
    ByteReader in(bytes);
    std::uint32_t reserved32 = 0;
    std::uint16_t reserved16 = 0;
    std::uint32_t count = 0;
    if (!in.readU32(reserved32) || !in.readU16(reserved16) || !in.readS16(out.spacing) ||
        !in.readU32(count)) {
        if (error) *error = "the header is cut short";
        return false;
    }
    const bool withMetrics = count < CelSlotCount;
    if (!withMetrics) note(reason, "a font of 256 or more glyphs has no glyph metrics");
    // Each record takes at least 20 bytes, so a count beyond the data ends at its end.
    for (std::uint32_t i = 0; i < count; ++i) {
        CelGlyph glyph;
        if (!in.readU32(glyph.code) || !in.readF32(glyph.left) || !in.readF32(glyph.top) ||
            !in.readF32(glyph.right) || !in.readF32(glyph.bottom)) {
            note(reason, "glyph " + std::to_string(i) + " of " + std::to_string(count) + " is cut short");
            break;
        }
        if (!withMetrics) continue;
        std::uint32_t reserved = 0;
        std::uint16_t pairs = 0;
        if (!in.readU32(reserved) || !in.readS16(glyph.advance) || !in.readS16(glyph.leadingOffset) ||
            !in.readS16(glyph.trailingOffset) || !in.readS16(glyph.height) || !in.readU16(pairs)) {
            note(reason, "the metrics of glyph " + std::to_string(glyph.code) + " are cut short");
            break;
        }
        bool cut = false;
        glyph.kerning.reserve(std::min<std::size_t>(pairs, in.remaining() / 4));
        for (std::uint16_t p = 0; p < pairs; ++p) {
            CelKerningPair pair;
            if (!in.readU16(pair.nextCode) || !in.readS16(pair.adjust)) {
                cut = true;
                break;
            }
            glyph.kerning.push_back(pair);
        }
        if (cut)
            note(reason, "the kerning pairs of glyph " + std::to_string(glyph.code) + " run past the file");
        if (!std::is_sorted(
                glyph.kerning.begin(), glyph.kerning.end(),
                [](const CelKerningPair& a, const CelKerningPair& b) { return a.nextCode < b.nextCode; })) {
            std::stable_sort(
                glyph.kerning.begin(), glyph.kerning.end(),
                [](const CelKerningPair& a, const CelKerningPair& b) { return a.nextCode < b.nextCode; });
            note(reason, "the kerning pairs of glyph " + std::to_string(glyph.code) + " are out of order");
        }
        bool inside = clampCoordinate(glyph.left);
        inside = clampCoordinate(glyph.top) && inside;
        inside = clampCoordinate(glyph.right) && inside;
        inside = clampCoordinate(glyph.bottom) && inside;
        if (!inside)
            note(reason,
                 "the rectangle of glyph " + std::to_string(glyph.code) + " lies outside the texture");
        if (glyph.advance < 0 || glyph.height < 0) {
            glyph.advance = std::max<std::int16_t>(glyph.advance, 0);
            glyph.height = std::max<std::int16_t>(glyph.height, 0);
            note(reason, "glyph " + std::to_string(glyph.code) + " has a negative size");
        }
        if (glyph.code >= CelSlotCount)
            note(reason, "glyph code " + std::to_string(glyph.code) + " has no slot");
        else
            out.glyphs.push_back(std::move(glyph));
        if (cut) break;
    }
    if (error) *error = problem;
    return problem.empty();
}

bool writeCelFile(const CelFile& file, std::vector<std::uint8_t>& out, std::string* error) {
    if (file.glyphs.size() >= CelSlotCount) {
        if (error) *error = "a font holds at most 255 glyphs";
        return false;
    }
    ByteWriter w;
    w.u32(0);
    w.u16(0);
    w.s16(file.spacing);
    w.u32(std::uint32_t(file.glyphs.size()));
    for (const CelGlyph& g : file.glyphs) {
        if (g.code >= CelSlotCount || g.kerning.size() > 0xFFFF) {
            if (error) *error = "glyph code " + std::to_string(g.code) + " cannot be written";
            return false;
        }
        w.u32(g.code);
        w.f32(g.left);
        w.f32(g.top);
        w.f32(g.right);
        w.f32(g.bottom);
        w.u32(0);
        w.s16(g.advance);
        w.s16(g.leadingOffset);
        w.s16(g.trailingOffset);
        w.s16(g.height);
        std::vector<CelKerningPair> pairs = g.kerning;
        std::stable_sort(pairs.begin(), pairs.end(), [](const CelKerningPair& a, const CelKerningPair& b) {
            return a.nextCode < b.nextCode;
        });
        w.u16(std::uint16_t(pairs.size()));
        for (const CelKerningPair& p : pairs) {
            w.u16(p.nextCode);
            w.s16(p.adjust);
        }
    }
    out = std::move(w.bytes);
    return true;
}

} // namespace engine
