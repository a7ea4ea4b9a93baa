#include "engine/ui/screen_text_font.h"

#include "engine/core/data/data_access.h"
#include "engine/pc/xbox_texture_map.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/texture_map.h"
#include "engine/ui/ui_names.h"
#include "platform/gfx/texture.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

const CelGlyph kEmptyGlyph{};

// Reads one pixel of a 3- or 4-byte layout as 0xAARRGGBB.
std::uint32_t readPixel(const std::uint8_t* p, int bytesPerPixel) {
    if (bytesPerPixel == 3) return 0xFF000000u | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

void writePixel(std::uint8_t* p, int bytesPerPixel, std::uint32_t argb) {
    p[0] = std::uint8_t(argb);
    p[1] = std::uint8_t(argb >> 8);
    p[2] = std::uint8_t(argb >> 16);
    if (bytesPerPixel == 4) p[3] = std::uint8_t(argb >> 24);
}

int bytesPerPixelOf(platform::Format format, bool source) {
    switch (format) {
    case platform::Format::R8G8B8:
        return 3;
    case platform::Format::A8R8G8B8:
        return 4;
    case platform::Format::X8R8G8B8:
        return source ? 4 : 0;
    default:
        return 0;
    }
}

// Rounds half away from zero, as the alignments want; huge values stay in int range.
int roundToInt(float value) {
    if (!std::isfinite(value)) return 0;
    return int(std::clamp(std::round(value), -1.0e9f, 1.0e9f));
}

// The glyph image locked for reading while it lives.
class ReadLock {
public:
    explicit ReadLock(platform::Texture* t) : texture_(t) {
        ok_ = platform::succeeded(t->lockRect(0, &rect_, nullptr, platform::lock::ReadOnly));
    }
    ~ReadLock() {
        if (ok_) texture_->unlockRect(0);
    }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;
    bool ok() const { return ok_; }
    const platform::LockedRect& rect() const { return rect_; }

private:
    platform::Texture* texture_;
    platform::LockedRect rect_;
    bool ok_ = false;
};

platform::Texture* glyphImageOfRow(int row) {
    RenderStringTables* tables = RenderStringTables::current();
    if (!tables || row < 0) return nullptr;
    auto* map = dynamic_cast<pc::XboxTextureMap*>(tables->textures.texture(row));
    return map ? dynamic_cast<platform::Texture*>(map->deviceTexture()) : nullptr;
}

} // namespace

ScreenTextFont::ScreenTextFont(std::string_view name) : name_(name) {}

ScreenTextFont::~ScreenTextFont() {
    release();
}

void ScreenTextFont::release() {
    for (auto& g : glyphs_)
        g.reset();
    ink_.fill(GlyphInk{});
    spacing_ = 0;
    if (textureRow_ >= 0)
        if (RenderStringTables* tables = RenderStringTables::current())
            tables->textures.releaseObject(textureRow_);
    textureRow_ = -1;
    textureName_.clear();
}

void ScreenTextFont::adopt(CelFile& file) {
    spacing_ = file.spacing;
    for (CelGlyph& g : file.glyphs)
        if (g.code < CelSlotCount) glyphs_[g.code] = std::make_unique<CelGlyph>(std::move(g));
}

int ScreenTextFont::loadImage(std::span<const std::uint8_t> bytes) {
    for (auto& g : glyphs_)
        g.reset();
    ink_.fill(GlyphInk{});
    CelFile file;
    std::string error;
    const bool ok = readCelFile(bytes, file, &error);
    adopt(file);
    if (!ok)
        platform::trace(platform::TraceLevel::Warning, "UI", "font %s: %s", name_.c_str(), error.c_str());
    return ok ? 1 : 0;
}

int ScreenTextFont::load(const char* fileName, const char* textureName, int reload) {
    if (reload) release();
    DataAccess* files = DataAccess::current();
    if (!files || !fileName) return 0;
    const std::string path = folder_ + fileName;
    const int item = files->open(path);
    if (item < 0) return 0;
    const std::vector<std::uint8_t> bytes = readItemBytes(*files, item);
    files->close(item);
    loadImage(bytes);

    if (textureName && *textureName && textureRow_ < 0)
        if (RenderStringTables* tables = RenderStringTables::current()) {
            textureName_ = std::string(FontBaseFolder) + textureName;
            if (textureName_.size() > MaxTextureName) textureName_.resize(MaxTextureName);
            TextureMapStringTable& textures = tables->textures;
            int row = textures.find(textureName_.c_str());
            if (row < 0) row = textures.add(textureName_.c_str(), nullptr);
            if (row >= 0) {
                textures.setUser(row, std::uint32_t(0));
                // A language folder supplies its own image under the same texture name.
                const std::string image = folder_ + textureName;
                if (!sameUIName(image, textureName_)) textures.setAlternateName(row, image.c_str());
                if (!textures.texture(row)) textures.setColumn(row, 0, loadTextureFile(image.c_str(), 0, 0));
                textureRow_ = row;
            }
        }
    if (textureRow_ >= 0) measureInk(glyphImageOfRow(textureRow_));
    return 1;
}

const CelGlyph* ScreenTextFont::glyph(int code) const {
    return code >= 0 && code < int(CelSlotCount) ? glyphs_[std::size_t(code)].get() : nullptr;
}

const CelGlyph& ScreenTextFont::glyphFor(unsigned char code) const {
    if (const CelGlyph* g = glyphs_[code].get()) return *g;
    if (const CelGlyph* g = glyphs_[0].get()) return *g;
    return kEmptyGlyph;
}

const GlyphInk& ScreenTextFont::inkFor(unsigned char code) const {
    static const GlyphInk whole{};
    if (glyphs_[code]) return ink_[code];
    if (glyphs_[0]) return ink_[0];
    return whole;
}

void ScreenTextFont::measureInk(platform::Texture* glyphImage) {
    ink_.fill(GlyphInk{});
    // Only an image with alpha has transparent texels to leave out; a smaller level of a mip
    // chain blends texels from further than half a texel away.
    if (!glyphImage || glyphImage->format() != platform::Format::A8R8G8B8 || glyphImage->levelCount() > 1)
        return;
    const std::int64_t w = glyphImage->width(), h = glyphImage->height();
    if (w < 1 || h < 1) return;
    const ReadLock source(glyphImage);
    if (!source.ok()) return;
    const auto* bits = static_cast<const std::uint8_t*>(source.rect().bits);
    const std::int64_t pitch = source.rect().pitch;
    for (std::size_t code = 0; code < CelSlotCount; ++code) {
        const CelGlyph* g = glyphs_[code].get();
        // A flipped or empty cell is drawn whole, as it always was.
        if (!g || !(g->right > g->left) || !(g->bottom > g->top)) continue;
        const double x0 = double(g->left) * double(w), x1 = double(g->right) * double(w);
        const double y0 = double(g->top) * double(h), y1 = double(g->bottom) * double(h);
        // The texels the cell touches and those beside it, which a filtered draw at its edge
        // also blends in.
        const std::int64_t tx0 = std::clamp<std::int64_t>(std::int64_t(std::floor(x0)) - 1, 0, w);
        const std::int64_t tx1 = std::clamp<std::int64_t>(std::int64_t(std::ceil(x1)) + 1, 0, w);
        const std::int64_t ty0 = std::clamp<std::int64_t>(std::int64_t(std::floor(y0)) - 1, 0, h);
        const std::int64_t ty1 = std::clamp<std::int64_t>(std::int64_t(std::ceil(y1)) + 1, 0, h);
        std::int64_t left = tx1, right = tx0, top = ty1, bottom = ty0;
        for (std::int64_t y = ty0; y < ty1; ++y) {
            const std::uint8_t* row = bits + y * pitch;
            for (std::int64_t x = tx0; x < tx1; ++x)
                if (row[x * 4 + 3] != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
        }
        GlyphInk& ink = ink_[code];
        if (left >= right) {
            ink = GlyphInk{0, 0, 0, 0};
            continue;
        }
        // Half a texel more each way: a filtered sample that far out still takes some ink.
        auto fraction = [](double at, double from, double to) {
            return float(std::clamp((at - from) / (to - from), 0.0, 1.0));
        };
        ink.left = fraction(double(left) - 0.5, x0, x1);
        ink.right = fraction(double(right) + 0.5, x0, x1);
        ink.top = fraction(double(top) - 0.5, y0, y1);
        ink.bottom = fraction(double(bottom) + 0.5, y0, y1);
    }
}

int ScreenTextFont::glyphCount() const {
    return int(std::count_if(glyphs_.begin(), glyphs_.end(), [](const auto& g) { return g != nullptr; }));
}

int ScreenTextFont::kerning(const CelGlyph& g, unsigned char next) const {
    for (const CelKerningPair& pair : g.kerning) {
        if (pair.nextCode == next) return pair.adjust;
        if (pair.nextCode > next) break;
    }
    return 0;
}

float ScreenTextFont::pairGap(const CelGlyph& first, unsigned char next) const {
    return float(kerning(first, next) + glyphFor(next).leadingOffset + spacing_ + first.trailingOffset);
}

float ScreenTextFont::getTextWidth(std::string_view text) const {
    float width = 0.0f;
    for (std::size_t j = 0; j < text.size(); ++j) {
        const CelGlyph& g = glyphFor(static_cast<unsigned char>(text[j]));
        if (j + 1 < text.size()) width += pairGap(g, static_cast<unsigned char>(text[j + 1]));
        width += float(g.advance);
    }
    return width;
}

float ScreenTextFont::getTextWidth(const char* text) const {
    return text ? getTextWidth(std::string_view(text)) : 0.0f;
}

float ScreenTextFont::getLineHeight(const char* text) const {
    if (!text || !*text) return 0.0f;
    return float(glyphFor(static_cast<unsigned char>(text[0])).height);
}

int ScreenTextFont::getGlyphInfo(int code, float* advance, float* height, float* left, float* right,
                                 float* top, float* bottom) const {
    const CelGlyph& g = glyphFor(static_cast<unsigned char>(code));
    if (advance) *advance = float(g.advance);
    if (height) *height = float(g.height);
    if (left) *left = g.left;
    if (right) *right = g.right;
    if (top) *top = g.top;
    if (bottom) *bottom = g.bottom;
    return 1;
}

int ScreenTextFont::getGlyphPairInfo(int code, int nextCode, float* advance, float* height, float* gap,
                                     float* left, float* right, float* top, float* bottom) const {
    getGlyphInfo(code, advance, height, left, right, top, bottom);
    if (gap) *gap = pairGap(glyphFor(static_cast<unsigned char>(code)), static_cast<unsigned char>(nextCode));
    return 1;
}

int ScreenTextFont::drawTextToTexture(platform::Texture* texture, const char* text, int x, int y,
                                      int verticalAlign, int horizontalAlign) const {
    return drawTextToTexture(texture, glyphImageOfRow(textureRow_), text, x, y, verticalAlign,
                             horizontalAlign);
}

namespace {

// Places the glyphs of text at their pens, aligned, and hands each pixel of a cell that
// has ink and lies inside both images to write(dx, dy, argb).
template <class Read, class Write>
void placeGlyphs(const ScreenTextFont& font, const char* text, int x, int y, int verticalAlign,
                 int horizontalAlign, std::int64_t srcW, std::int64_t srcH, std::int64_t destW,
                 std::int64_t destH, Read read, Write write) {
    const int h = font.glyphFor(0).height;
    const int w = roundToInt(font.getTextWidth(text));
    if (verticalAlign == 1)
        y -= roundToInt(float(h) / 2.0f);
    else if (verticalAlign == 2)
        y -= h;
    if (horizontalAlign == 1)
        x -= roundToInt(float(w) / 2.0f);
    else if (horizontalAlign == 2)
        x -= w;
    std::int64_t pen = x;
    const std::size_t length = std::strlen(text);
    for (std::size_t j = 0; j < length; ++j) {
        const CelGlyph& g = font.glyphFor(static_cast<unsigned char>(text[j]));
        if (j > 0) pen += g.leadingOffset;
        const std::int64_t srcX = std::int64_t(std::floor(double(srcW) * g.left));
        const std::int64_t srcY = std::int64_t(std::floor(double(srcH) * g.top));
        for (std::int64_t row = 0; row < g.height; ++row) {
            const std::int64_t sy = srcY + row, dy = std::int64_t(y) + row;
            if (sy < 0 || sy >= srcH || dy < 0 || dy >= destH) continue;
            for (std::int64_t col = 0; col < g.advance; ++col) {
                const std::int64_t sx = srcX + col, dx = pen + col;
                if (sx < 0 || sx >= srcW || dx < 0 || dx >= destW) continue;
                const std::uint32_t pixel = read(sx, sy);
                // A cell's empty pixels would erase the ink of the neighbour it is kerned into.
                if ((pixel >> 24) == 0) continue;
                write(dx, dy, pixel);
            }
        }
        pen += g.advance + g.trailingOffset + font.spacing();
        if (j + 1 < length) pen += font.kerning(g, static_cast<unsigned char>(text[j + 1]));
    }
}

int channel(std::uint32_t argb, int shift) {
    return int(argb >> shift & 0xFF);
}

// The palette entry for a colour: the first free one takes it, else the first within 4 in
// every channel, else the nearest.
std::uint8_t paletteEntryFor(std::array<std::uint32_t, 256>& palette, std::uint32_t argb) {
    for (std::size_t i = 0; i < palette.size(); ++i) {
        if (palette[i] == FreePaletteEntry) {
            palette[i] = argb;
            return std::uint8_t(i);
        }
        bool close = true;
        for (int shift = 0; shift < 32 && close; shift += 8)
            close = std::abs(channel(palette[i], shift) - channel(argb, shift)) <= 4;
        if (close) return std::uint8_t(i);
    }
    std::size_t best = 0;
    int bestDistance = 1 << 30;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        int d = 0;
        for (int shift = 0; shift < 32; shift += 8)
            d += std::abs(channel(palette[i], shift) - channel(argb, shift));
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return std::uint8_t(best);
}

} // namespace

int ScreenTextFont::drawTextToTexture(platform::Texture* texture, platform::Texture* glyphImage,
                                      const char* text, int x, int y, int verticalAlign,
                                      int horizontalAlign) const {
    if (!texture || !glyphImage || !text || texture == glyphImage) return 0;
    const int destBytes = bytesPerPixelOf(texture->format(), false);
    const int sourceBytes = bytesPerPixelOf(glyphImage->format(), true);
    if (destBytes == 0 || sourceBytes == 0) return 0;
    const ReadLock source(glyphImage);
    if (!source.ok()) return 0;
    platform::LockedRect dest;
    if (!platform::succeeded(texture->lockRect(0, &dest, nullptr, 0))) return 0;
    auto* destBits = static_cast<std::uint8_t*>(dest.bits);
    const auto* srcBits = static_cast<const std::uint8_t*>(source.rect().bits);
    const std::int64_t srcPitch = source.rect().pitch;
    placeGlyphs(
        *this, text, x, y, verticalAlign, horizontalAlign, glyphImage->width(), glyphImage->height(),
        texture->width(), texture->height(),
        [&](std::int64_t sx, std::int64_t sy) {
            return readPixel(srcBits + sy * srcPitch + sx * sourceBytes, sourceBytes);
        },
        [&](std::int64_t dx, std::int64_t dy, std::uint32_t argb) {
            writePixel(destBits + dy * dest.pitch + dx * destBytes, destBytes, argb);
        });
    texture->unlockRect(0);
    return 1;
}

int ScreenTextFont::drawTextToImage(PalettedImage& image, platform::Texture* glyphImage, const char* text,
                                    int x, int y, int verticalAlign, int horizontalAlign) const {
    if (!glyphImage || !text || image.indices.size() != std::size_t(image.width) * image.height) return 0;
    const int sourceBytes = bytesPerPixelOf(glyphImage->format(), true);
    if (sourceBytes == 0) return 0;
    const ReadLock source(glyphImage);
    if (!source.ok()) return 0;
    const auto* srcBits = static_cast<const std::uint8_t*>(source.rect().bits);
    const std::int64_t srcPitch = source.rect().pitch;
    placeGlyphs(
        *this, text, x, y, verticalAlign, horizontalAlign, glyphImage->width(), glyphImage->height(),
        image.width, image.height,
        [&](std::int64_t sx, std::int64_t sy) {
            return readPixel(srcBits + sy * srcPitch + sx * sourceBytes, sourceBytes);
        },
        [&](std::int64_t dx, std::int64_t dy, std::uint32_t argb) {
            std::uint8_t& index = image.indices[std::size_t(dy) * image.width + std::size_t(dx)];
            const std::uint32_t under = image.palette[index];
            // Weighted by the two alphas; the glyph's alpha is kept.
            const float a = float(channel(argb, 24)) / 255.0f, b = float(channel(under, 24)) / 255.0f;
            std::uint32_t blended = argb & 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const float c =
                    (a * float(channel(argb, shift)) + b * float(channel(under, shift))) / (a + b);
                blended |= std::uint32_t(std::clamp(int(c + 0.5f), 0, 255)) << shift;
            }
            index = paletteEntryFor(image.palette, blended);
        });
    return 1;
}

// The list.

ScreenTextFontList::ScreenTextFontList() = default;
ScreenTextFontList::~ScreenTextFontList() = default;

ScreenTextFont* ScreenTextFontList::findFont(const char* name) const {
    if (!name) return nullptr;
    for (const auto& f : fonts_)
        if (sameUIName(f->name(), name)) return f.get();
    return nullptr;
}

ScreenTextFont* ScreenTextFontList::fontAt(int index) const {
    return index >= 0 && index < count() ? fonts_[std::size_t(index)].get() : nullptr;
}

ScreenTextFont* ScreenTextFontList::loadFont(const char* name, int reload) {
    if (!name || !*name) return nullptr;
    const std::string file = std::string(name) + ".cel";
    if (ScreenTextFont* font = findFont(name)) {
        if (reload) font->load(file.c_str(), name, 1);
        return font;
    }
    auto font = std::make_unique<ScreenTextFont>(name);
    font->setFolder(folder_);
    font->load(file.c_str(), name, 0);
    fonts_.push_back(std::move(font));
    return fonts_.back().get();
}

int ScreenTextFontList::unloadFont(const char* name) {
    for (auto it = fonts_.begin(); it != fonts_.end(); ++it)
        if (name && sameUIName((*it)->name(), name)) {
            fonts_.erase(it);
            return 1;
        }
    return 0;
}

void ScreenTextFontList::reloadAll() {
    for (auto& f : fonts_) {
        const std::string name = f->name();
        f->load((name + ".cel").c_str(), name.c_str(), 1);
    }
}

void ScreenTextFontList::clear() {
    fonts_.clear();
}

void ScreenTextFontList::setFontFolder(std::string folder) {
    folder_ = std::move(folder);
    for (auto& f : fonts_)
        f->setFolder(folder_);
}

// Text helpers.

namespace {

// The line being built by wrapLine, never longer than its character limit.
struct WrapState {
    std::string line;
    float width = 0.0f;
    int result = 1;
};

} // namespace

int wrapLine(std::string_view text, float maxWidth, int maxChars, const ScreenTextFont& font,
             TextLineSink& sink) {
    const std::size_t limit = maxChars > 0 ? std::size_t(maxChars) : std::string_view::npos;
    WrapState s;
    s.line.reserve(std::min<std::size_t>(limit, text.size()));
    if (text.empty()) return sink.onLine({});

    // Starts a new line with the word alone; a word past the limit goes out in pieces.
    auto startWith = [&](std::string_view word) {
        while (word.size() > limit) {
            if ((s.result = sink.onLine(word.substr(0, limit))) == 0) return false;
            word.remove_prefix(limit);
        }
        s.line.assign(word);
        s.width = font.getTextWidth(word);
        return true;
    };

    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(start, end - start);
        start = end + 1;

        const std::size_t candidateLength = word.size() + (s.line.empty() ? 0 : 1);
        // The candidate is the word after one space when the line has text already.
        float candidateWidth = font.getTextWidth(word);
        if (!s.line.empty()) {
            const CelGlyph& space = font.glyphFor(' ');
            candidateWidth += float(space.advance);
            if (!word.empty()) {
                const auto first = static_cast<unsigned char>(word[0]);
                candidateWidth += float(font.kerning(space, first) + font.glyphFor(first).leadingOffset +
                                        font.spacing() + space.trailingOffset);
            }
        }
        const float total = s.width + candidateWidth;
        if (s.line.size() + candidateLength > limit) {
            // An empty line has nothing to hand on: the word alone is cut into pieces.
            if (!s.line.empty() && (s.result = sink.onLine(s.line)) == 0) return 0;
            if (!startWith(word)) return 0;
        } else if (total > maxWidth) {
            if (!s.line.empty()) {
                if ((s.result = sink.onLine(s.line)) == 0) return 0;
                if (!startWith(word)) return 0;
            } else {
                if ((s.result = sink.onLine(word)) == 0) return 0;
                s.line.clear();
                s.width = 0.0f;
            }
        } else {
            if (!s.line.empty()) s.line += ' ';
            s.line.append(word);
            s.width = total;
        }
        if (end == text.size()) break;
    }
    return s.result = sink.onLine(s.line);
}

int wrapText(std::string_view text, float maxWidth, int maxChars, const ScreenTextFont& font,
             TextLineSink& sink) {
    int result = 1;
    std::size_t start = 0;
    while (start < text.size() || (start == 0 && text.empty())) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        result = wrapLine(text.substr(start, end - start), maxWidth, maxChars, font, sink);
        if (result == 0 || end == text.size()) break;
        start = end + 1;
    }
    return result;
}

int fitTextToWidth(std::string_view text, float maxWidth, const ScreenTextFont& font) {
    int best = 0;
    float width = 0.0f;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const CelGlyph& g = font.glyphFor(static_cast<unsigned char>(text[k]));
        if (k > 0) {
            const CelGlyph& previous = font.glyphFor(static_cast<unsigned char>(text[k - 1]));
            width += float(font.kerning(previous, static_cast<unsigned char>(text[k])) + g.leadingOffset +
                           font.spacing() + previous.trailingOffset);
        }
        width += float(g.advance);
        if (std::trunc(width) <= maxWidth) best = int(k);
    }
    return best;
}

void truncateTextWithEllipsis(std::string& text, float maxWidth, const ScreenTextFont& font) {
    const std::size_t keep = std::size_t(fitTextToWidth(text, maxWidth, font)) + 1;
    if (keep > 2 && keep < text.size()) {
        text.resize(keep);
        text.replace(keep - 3, 3, "...");
    }
}

void truncateTextWithEllipsis(char* text, float maxWidth, const ScreenTextFont& font) {
    if (!text) return;
    const std::size_t length = std::strlen(text);
    const std::size_t keep = std::size_t(fitTextToWidth({text, length}, maxWidth, font)) + 1;
    if (keep > 2 && keep < length) {
        std::memcpy(text + keep - 3, "...", 3);
        text[keep] = '\0';
    }
}

std::string normalizeNewlines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i];
    }
    return out;
}

} // namespace engine
