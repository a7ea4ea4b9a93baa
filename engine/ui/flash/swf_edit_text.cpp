#include "engine/ui/flash/swf_edit_text.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

std::int16_t wholeTwips(double v) {
    if (!(v == v)) return 0;
    return static_cast<std::int16_t>(std::clamp(std::trunc(v), -32768.0, 32767.0));
}

} // namespace

std::string_view SWFTagDefineEditText::textKey() const {
    if (variableName.size() <= KeyPrefix) return {};
    return std::string_view(variableName).substr(KeyPrefix);
}

bool SWFTagDefineEditText::readCommon(SWFReader& in) {
    if (!in.u16(flags) || !in.u16(identifier) || !bounds.read(in)) return false;
    hasColour = (flags & HasColour) != 0;
    if (hasColour && !in.rgba(colour)) return false;
    if ((flags & HasLayout) &&
        !(in.u8(alignment) && in.u16(leftMargin) && in.u16(rightMargin) && in.u16(indent) && in.s32(leading)))
        return false;
    if ((flags & HasFont) && !in.u16(fontHeight)) return false;
    return true;
}

bool SWFTagDefineEditTextGlyph::read(SWFReader& in) {
    if (!readCommon(in)) return false;
    if ((flags & HasFont) && !in.u16(fontReference)) return false;
    hasMaxLength = (flags & HasMaxLength) != 0;
    if (hasMaxLength && !in.u16(maxLength)) return false;
    return in.longText(variableName, "variable name without its terminator") && in.u8(materialNumber);
}

void SWFTagDefineEditTextGlyph::link(std::span<SWFTag* const> tags, const SWFFontList* fonts) {
    tags_ = tags;
    fonts_ = fonts;
}

const char* SWFTagDefineEditTextGlyph::fontName() const {
    if (fontReference < 1 || fontReference > tags_.size()) return "";
    return fontTagName(tags_[fontReference - 1u]);
}

double SWFTagDefineEditTextGlyph::measure(std::string_view text, const char* font) const {
    double width = 0;
    for (char c : text) {
        const SWFFontGlyph* g = fonts_ ? fonts_->getGlyph(font, static_cast<std::uint8_t>(c)) : nullptr;
        if (g) width += (g->advance + 30.0) * fontHeight / 1024.0;
    }
    return width;
}

std::size_t SWFTagDefineEditTextGlyph::fitLength(std::string_view text, std::string_view breaks,
                                                 const char* font, double width) const {
    if (measure(text, font) < width) return text.size();
    std::size_t prefix = 1;
    double sum = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        sum += measure(text.substr(i, 1), font);
        if (sum >= width) {
            prefix = i + 1;
            break;
        }
    }
    for (std::size_t i = prefix; i-- > 1;)
        if (breaks.find(text[i]) != std::string_view::npos) return i;
    // A first word wider than the line is not split: the rest of the text stays on its line.
    return text.size();
}

std::vector<SWFLineSpan> SWFTagDefineEditTextGlyph::splitLines(std::string_view text, const char* font,
                                                               double width) const {
    std::vector<SWFLineSpan> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('@', start);
        if (end == std::string_view::npos) end = text.size();
        std::size_t at = start;
        do {
            const std::size_t n = fitLength(text.substr(at, end - at), " ", font, width);
            out.push_back({at, n});
            at += n;
            // The break character after a line is dropped.
            if (at < end) ++at;
        } while (at < end);
        start = end + 1;
    }
    return out;
}

void SWFTagDefineEditTextGlyph::prepare() {
    if (fontHeight == 0) return;
    lines.clear();
    const char* font = fontName();
    const double h = fontHeight;
    const float scale = static_cast<float>(h / 1024.0);
    const double w = static_cast<double>(bounds.xMax) - rightMargin - bounds.xMin - leftMargin;
    const double x0 = static_cast<double>(bounds.xMin) + leftMargin;
    double y = static_cast<double>(bounds.yMin) + h;
    const std::string_view text = currentText;
    const std::vector<SWFLineSpan> spans =
        (flags & WordWrap) ? splitLines(text, font, w) : std::vector<SWFLineSpan>{{0, text.size()}};
    lines.reserve(spans.size());
    for (const auto& span : spans) {
        SWFEditTextLine line;
        line.glyphs.reserve(span.length);
        double lineWidth = 0;
        for (char c : text.substr(span.start, span.length)) {
            const SWFFontGlyph* g = fonts_ ? fonts_->getGlyph(font, static_cast<std::uint8_t>(c)) : nullptr;
            SWFPlacedGlyph placed;
            if (g) {
                placed.advance = static_cast<float>((g->advance + 30.0) * scale);
                placed.shape = &g->shape;
            }
            lineWidth += placed.advance;
            line.glyphs.push_back(placed);
        }
        double x = x0;
        if (alignment == AlignRight) x += std::trunc(w - lineWidth);
        if (alignment == AlignCentre) x += std::trunc((w - lineWidth) / 2);
        line.matrix.scaleX = line.matrix.scaleY = scale;
        line.matrix.tx = wholeTwips(x);
        line.matrix.ty = wholeTwips(y);
        lines.push_back(std::move(line));
        y += h;
    }
}

bool SWFTagDefineEditTextDevice::read(SWFReader& in) {
    if (!readCommon(in)) return false;
    if (!in.longText(instanceName, "instance name without its terminator") ||
        !in.longText(screenFontName, "screen font name without its terminator") ||
        !in.longText(fontMaterialName, "font material name without its terminator") ||
        !in.longText(textTableName, "text table name without its terminator") ||
        !in.longText(variableName, "variable name without its terminator") || !in.s32(maxLineCount) ||
        !in.s32(wrapMode))
        return false;
    if (maxLineCount < 0 || maxLineCount > MaxLines) return in.fail("device text line count out of range");
    lineSlots.clear();
    lineSlots.resize(static_cast<std::size_t>(maxLineCount));
    return true;
}

void SWFTagDefineEditTextDevice::link(SWFEditTextServices* services) {
    font_ = services ? services->findScreenFont(screenFontName) : nullptr;
    const int capacity =
        services && !textKey().empty() ? services->textCapacity(textTableName, textKey()) : -1;
    textCapacity = capacity >= 0 ? capacity : DefaultCapacity;
    for (Line& line : lineSlots)
        line.icon = font_ ? font_->makeLineIcon(fontMaterialName, std::max(textCapacity, 1)) : nullptr;
}

void SWFTagDefineEditTextDevice::draw(const engine::Matrix4& node, SWFRgba colour, float depth) {
    std::uint32_t argb = static_cast<std::uint32_t>(colour.a) << 24 |
                         static_cast<std::uint32_t>(colour.r) << 16 |
                         static_cast<std::uint32_t>(colour.g) << 8 | colour.b;
    if (colourOverride) argb = (overrideColour & 0x00FFFFFFu) | (argb & 0xFF000000u);
    const std::size_t used = std::min(static_cast<std::size_t>(std::max(linesUsed, 0)), lineSlots.size());
    for (std::size_t i = 0; i < used; ++i) {
        Line& line = lineSlots[i];
        if (line.icon)
            line.icon->draw(line.text, line.matrix.concatWithMatrix4(&node), line.alignment, argb, depth);
    }
}

void SWFTagDefineEditTextDevice::prepare() {
    linesUsed = 0;
    std::string copy;
    copy.reserve(currentText.size());
    for (std::size_t i = 0; i < currentText.size(); ++i) {
        if (currentText[i] == '\r' && i + 1 < currentText.size() && currentText[i + 1] == '\n') continue;
        copy.push_back(currentText[i]);
    }
    if (wrapMode == 1 && font_) {
        const double width = (static_cast<double>(bounds.xMax) - rightMargin -
                              (static_cast<double>(bounds.xMin) + leftMargin)) *
                             0.05;
        font_->wordWrap(copy, static_cast<float>(width), textCapacity, *this);
        return;
    }
    std::string_view rest = copy;
    for (;;) {
        const std::size_t end = rest.find('\n');
        if (!addLine(rest.substr(0, end))) return;
        if (end == std::string_view::npos) return;
        rest.remove_prefix(end + 1);
    }
}

int SWFTagDefineEditTextDevice::addLine(std::string_view text) {
    if (linesUsed >= maxLineCount) return 0;
    Line& line = lineSlots[static_cast<std::size_t>(linesUsed)];
    line.text.assign(text.substr(0, static_cast<std::size_t>(std::max(textCapacity, 0))));
    const double pitch = static_cast<double>(fontHeight) + leading;
    const double available =
        static_cast<double>(bounds.xMax) - rightMargin - (static_cast<double>(bounds.xMin) + leftMargin);
    double x = static_cast<double>(bounds.xMin) + leftMargin;
    const double y = bounds.yMin + pitch / 2 + linesUsed * pitch;
    switch (alignment) {
    case AlignLeft:
        line.alignment = 0;
        break;
    case AlignRight:
        line.alignment = 2;
        x += available;
        break;
    case AlignCentre:
        line.alignment = 1;
        x += available / 2;
        break;
    default:
        break;
    }
    line.matrix = SWFMatrix{};
    line.matrix.tx = wholeTwips(x);
    line.matrix.ty = wholeTwips(y);
    ++linesUsed;
    return linesUsed < maxLineCount;
}

} // namespace ui
