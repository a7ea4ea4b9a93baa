#include "engine/ui/ui_text_component.h"

#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

UIRect justifiedBounds(float x, float y, float w, float h, int hj, int vj);

namespace {

UIManager* manager() {
    return UIManager::instance();
}

const UIStyleSheet* globalSheet() {
    UIManager* m = manager();
    return m ? m->styleSheet() : nullptr;
}

const UIStyleSheet* sheetOf(const UILayer* layer) {
    return layer ? layer->styleSheet() : nullptr;
}

int readColor(ParamFile& cfg, const char* key, const UILayer* layer, std::uint32_t* color,
              UIColorStyle** style) {
    if (!hasUIKey(cfg, key)) return 0;
    const std::string text = readUIText(cfg, key, "255,255,255,255", 79);
    const UIColorStyle* found = nullptr;
    if (!parseUIColor(text, color, globalSheet(), sheetOf(layer), &found)) return 0;
    *style = const_cast<UIColorStyle*>(found);
    return 1;
}

int readInt(ParamFile& cfg, const char* key, int fallback) {
    int v = fallback;
    if (!hasUIKey(cfg, key) || cfg.readInts(key, &v, 1) != 1) return fallback;
    return v;
}

ScreenTextFont* findFont(const std::string& name) {
    UIManager* m = manager();
    return m && !isUINone(name) ? m->fontList().findFont(name.c_str()) : nullptr;
}

// "Font": a font name or a font style reference; the style found, when any, goes to style.
std::string readFontName(ParamFile& cfg, const char* key, const UILayer* layer, UIFontStyle** style) {
    const std::string value = readUIText(cfg, key, UINone, 79);
    UIFontStyle* found = nullptr;
    if (lookupUIStyle(value, globalSheet(), sheetOf(layer), &found) && found) {
        *style = found;
        return found->fontName;
    }
    return value;
}

std::string fontMaterial(const ScreenTextFont* font) {
    return font ? std::string(FontBaseFolder) + font->name() : std::string();
}

std::string styleMaterial(const UIFontStyle* style) {
    if (!style) return {};
    return style->material >= 0 ? std::string(FontBaseFolder) + style->fontName : std::string();
}

// A style keeps the listener part it was given; these name the part to take it out again.
template <class T> UIStyleChangedEventListener* asColor(T* t) {
    return static_cast<UIColorStyleChangedEventListener*>(t);
}
template <class T> UIStyleChangedEventListener* asFont(T* t) {
    return static_cast<UIFontStyleChangedEventListener*>(t);
}

// The multi-state texts listen to the styles of each of their four looks.
template <class T>
void subscribeStateStyles(T* t, UIColorStyle* const (&colors)[4], UIFontStyle* const (&fonts)[4]) {
    for (UIColorStyle* s : colors)
        if (s) s->subscribe(t);
    for (UIFontStyle* s : fonts)
        if (s) s->subscribe(t);
}

template <class T>
void unsubscribeStateStyles(T* t, UIColorStyle* const (&colors)[4], UIFontStyle* const (&fonts)[4]) {
    for (UIColorStyle* s : colors)
        if (s) s->unsubscribe(asColor(t));
    for (UIFontStyle* s : fonts)
        if (s) s->unsubscribe(asFont(t));
}
template <class T> UIStyleChangedEventListener* asText(T* t) {
    return static_cast<UITextStyleChangedEventListener*>(t);
}

} // namespace

// One line.

namespace {

// The bitmap font's measures as the renderer's text icon reads them.
class BitmapGlyphs final : public UITextGlyphSource {
public:
    const char* fontName() const override { return font ? font->name().c_str() : ""; }
    float textWidth(const char* text, int length) const override {
        return font && text ? font->getTextWidth(std::string_view(text, std::size_t(std::max(length, 0))))
                            : 0.0f;
    }
    float textHeight(const char* text, int) const override {
        return font && text ? font->getLineHeight(text) : 0.0f;
    }
    Glyph glyph(unsigned char c) const override {
        Glyph g;
        if (!font) return g;
        const CelGlyph& cel = font->glyphFor(c);
        g.width = float(cel.advance);
        g.height = float(cel.height);
        g.u0 = cel.left;
        g.v0 = cel.top;
        g.u1 = cel.right;
        g.v1 = cel.bottom;
        g.leftBearing = float(cel.leadingOffset);
        g.rightBearing = float(cel.trailingOffset);
        const GlyphInk& ink = font->inkFor(c);
        g.inkLeft = ink.left;
        g.inkTop = ink.top;
        g.inkRight = ink.right;
        g.inkBottom = ink.bottom;
        return g;
    }
    float spacing() const override { return font ? float(font->spacing()) : 0.0f; }
    float kerning(unsigned char first, unsigned char second) const override {
        return font ? float(font->kerning(font->glyphFor(first), second)) : 0.0f;
    }
    const ScreenTextFont* font = nullptr;
};

// The text icon's material is named below the font folder.
std::string belowFontFolder(const std::string& material) {
    const std::string_view base = FontBaseFolder;
    return material.compare(0, base.size(), base) == 0 ? material.substr(base.size()) : material;
}

} // namespace

UITextLine::UITextLine(int capacity) : buffer_(std::size_t(std::max(capacity, 1)) + 1, '\0') {}
UITextLine::~UITextLine() = default;
UITextLine::UITextLine(UITextLine&&) noexcept = default;
UITextLine& UITextLine::operator=(UITextLine&&) noexcept = default;

void UITextLine::fillDrawState(UITextDrawState& s) {
    if (!glyphs_) glyphs_ = std::make_unique<BitmapGlyphs>();
    if (!drawer_) drawer_ = std::make_unique<UITextDrawer>();
    static_cast<BitmapGlyphs&>(*glyphs_).font = font;
    if (drawMaterial_.empty() || drawMaterialOf_ != material) {
        drawMaterialOf_ = material;
        drawMaterial_ = belowFontFolder(material);
    }
    s.glyphs = glyphs_.get();
    s.material = &drawMaterial_;
    s.text = buffer_.data();
    s.capacity = capacity();
    s.x = x;
    s.y = y;
    s.horizontalJustification = horizontalJustification;
    s.verticalJustification = verticalJustification;
    s.angle = angle;
    s.scale = scale;
    s.depth = depth;
    s.color = color;
    s.transform = &transform;
}

void UITextLine::prepareDraw() {
    if (material.empty()) return;
    UITextDrawState s;
    fillDrawState(s);
    drawer_->prepare(s);
}

void UITextLine::draw() {
    if (!font || length_ < 1) return;
    ++draws;
    UITextDrawState s;
    fillDrawState(s);
    drawer_->draw(s);
}

void UITextLine::setText(std::string_view text) {
    const std::size_t n = std::min(text.size(), buffer_.size() - 1);
    // An empty view may hold no data at all.
    if (n > 0) std::memcpy(buffer_.data(), text.data(), n);
    buffer_[n] = '\0';
    length_ = int(n);
}

float UITextLine::width() const {
    return font ? font->getTextWidth(std::string_view(buffer_.data(), std::size_t(length_))) : 0.0f;
}

float UITextLine::height() const {
    return font ? font->getLineHeight(buffer_.data()) : 0.0f;
}

// Text.

UITextComponent::UITextComponent() = default;

UITextComponent::~UITextComponent() {
    UITextComponent::disableEvents();
}

Localization* UITextComponent::table() const {
    UIManager* m = manager();
    return m && textStyle_ ? m->findTextTable(textStyle_->tableName) : nullptr;
}

void UITextComponent::getSize(float* w, float* h) const {
    if (w) *w = line_.width();
    if (h) *h = line_.height();
}

void UITextComponent::getBounds(UIRect* out) const {
    if (out)
        *out = justifiedBounds(line_.x, line_.y, line_.width(), line_.height(), line_.horizontalJustification,
                               line_.verticalJustification);
}

float UITextComponent::getWidth() const {
    return line_.width();
}
float UITextComponent::getHeight() const {
    return line_.height();
}

void UITextComponent::getPosition(float* x, float* y) const {
    if (x) *x = line_.x;
    if (y) *y = line_.y;
}

void UITextComponent::setPosition(float x, float y) {
    if (std::isfinite(x)) line_.x = x;
    if (std::isfinite(y)) line_.y = y;
}

void UITextComponent::setTransform(const Matrix4* m) {
    if (!m) return;
    local_ = *m;
    line_.transform = *m;
}

void UITextComponent::updateWorldTransform(const Matrix4* parentWorld) {
    Matrix4 world = local_;
    if (parentWorld) multiplyMatrix4(world, local_, *parentWorld);
    line_.transform = world;
}

void UITextComponent::applyLayout(const UIComponentLayout* layout) {
    UIComponent::applyLayout(layout);
    const auto* l = dynamic_cast<const UITextComponentLayout*>(layout);
    if (!l) return;
    setPosition(l->x, l->y);
    line_.horizontalJustification = l->horizontalJustification;
    line_.verticalJustification = l->verticalJustification;
    line_.angle = l->angle;
    line_.scale = l->scale;
    line_.depth = l->depth;
    maxWidth = l->maxWidth;
    if (!isUINone(l->stringName)) setTextId(l->stringName.c_str());
}

std::uint32_t UITextComponent::getColor() const {
    return line_.color;
}
void UITextComponent::setColor(std::uint32_t argb) {
    line_.color = argb;
}

void UITextComponent::setEnabled(int on) {
    if (on != enabled) {
        // The styles re-send their values to a listener switched on.
        if (colorStyle_) colorStyle_->setListenerEnabled(asColor(this), on);
        if (fontStyle_) fontStyle_->setListenerEnabled(asFont(this), on);
        if (textStyle_) textStyle_->setListenerEnabled(asText(this), on);
    }
    enabled = on;
}

void UITextComponent::enableEvents() {
    if (colorStyle_) colorStyle_->subscribe(this);
    if (fontStyle_) fontStyle_->subscribe(this);
    if (textStyle_ && stringId_ >= 0) textStyle_->subscribe(this, stringId_);
}

void UITextComponent::disableEvents() {
    if (colorStyle_) colorStyle_->unsubscribe(asColor(this));
    if (fontStyle_) fontStyle_->unsubscribe(asFont(this));
    if (textStyle_ && stringId_ >= 0) textStyle_->unsubscribe(this, stringId_);
}

void UITextComponent::render() {
    line_.draw();
}

void UITextComponent::onColorStyleChanged(UIColorStyleChangedEvent* event) {
    if (event && event->style) setColor(event->style->color);
}

void UITextComponent::onFontStyleChanged(UIFontStyleChangedEvent* event) {
    if (!event || !event->style) return;
    setFont(findFont(event->style->fontName), styleMaterial(event->style));
}

int UITextComponent::onTextStyleChanged(UITextStyleChangedEvent* event) {
    if (!event || !event->style) return 0;
    UIManager* m = manager();
    Localization* texts = m ? m->findTextTable(event->style->tableName) : nullptr;
    if (!texts) return 0;
    const Localization::Entry* entry = texts->entry(event->id);
    if (!entry || entry->text < 0) return 0;
    char cutText[CutBufferSize];
    cut(texts->text(event->id), cutText);
    line_.setText(cutText);
    refresh();
    return 1;
}

void UITextComponent::cut(const char* text, char* out) const {
    if (!text) text = "";
    if (maxWidth <= 0 || !line_.font) {
        // No limit: the line's buffer cuts at its capacity; only the cut buffer is bounded.
        std::strncpy(out, text, CutBufferSize - 1);
        out[CutBufferSize - 1] = '\0';
        return;
    }
    std::strncpy(out, text, CutBufferSize - 1);
    out[CutBufferSize - 1] = '\0';
    truncateTextWithEllipsis(out, float(maxWidth), *line_.font);
}

void UITextComponent::setText(const char* text) {
    if (!text) text = "";
    if (maxWidth > 0 && line_.font) {
        char cutText[CutBufferSize];
        cut(text, cutText);
        if (Localization* t = table(); t && stringId_ >= 0) t->setText(stringId_, cutText);
        line_.setText(cutText);
    } else {
        if (Localization* t = table(); t && stringId_ >= 0) t->setText(stringId_, text);
        line_.setText(text);
    }
}

void UITextComponent::setTextRaw(const char* text) {
    if (!text) text = "";
    if (maxWidth > 0 && line_.font) {
        char cutText[CutBufferSize];
        cut(text, cutText);
        line_.setText(cutText);
    } else {
        line_.setText(text);
    }
}

void UITextComponent::getText(char* out) const {
    if (out) std::memcpy(out, line_.text(), std::size_t(line_.length()) + 1);
}

const char* UITextComponent::getEntryText() const {
    Localization* t = table();
    return t ? t->text(stringId_) : "";
}

void UITextComponent::setTextFromEntry(int id) {
    Localization* t = table();
    if (!t || !t->entry(id)) return;
    char cutText[CutBufferSize];
    cut(t->text(id), cutText);
    setText(cutText);
}

void UITextComponent::setTextById(const char* name) {
    Localization* t = table();
    if (!t || !name) return;
    char cutText[CutBufferSize];
    cut(t->getText(name), cutText);
    setText(cutText);
}

void UITextComponent::setTextId(const char* name) {
    Localization* t = table();
    if (!t || !name) return;
    const int found = t->indexOf(name);
    const int id = found >= 0 ? found : 0;
    if (textStyle_ && stringId_ >= 0) textStyle_->unsubscribe(this, stringId_);
    stringId_ = id;
    if (textStyle_) textStyle_->subscribe(this, stringId_);
}

void UITextComponent::setFont(ScreenTextFont* font, const std::string& material) {
    line_.font = font;
    line_.material = material.empty() ? fontMaterial(font) : material;
}

int UITextComponent::load(std::string_view name, ParamFile& cfg, UILayer* layer) {
    setName(name);
    layer_ = layer;
    const std::string fontName = readFontName(cfg, "Font", layer, &fontStyle_);
    ScreenTextFont* font = findFont(fontName);
    const bool hasMaterial = hasUIKey(cfg, "Material");
    const std::string material = readUIText(cfg, "Material", fontName.c_str(), 79);
    std::uint32_t color = 0xFFFFFFFFu;
    const int hasColor = readColor(cfg, "Color", layer, &color, &colorStyle_);

    const std::string styleName = readUIText(cfg, "GameText", UINone, 79);
    if (!lookupUITextStyle(styleName, globalSheet(), sheetOf(layer), &textStyle_)) textStyle_ = nullptr;
    Localization* texts = table();
    if (!texts) {
        // Content error: the text shows what the game sets directly and nothing from a table.
        textStyle_ = nullptr;
    }
    // A text without an id is the game's to write: it follows no entry, so what the game set
    // stays when the text is shown again (an id the table lacks still takes entry 0).
    const std::string idName = readUIText(cfg, "TextID", UINone, 79);
    stringId_ = -1;
    if (texts && !isUINone(idName)) {
        const int found = texts->indexOf(idName.c_str());
        stringId_ = found >= 0 ? found : 0;
    }
    // Without a table entry to size it, a text holds what the cut buffer holds.
    int capacity = std::clamp(readInt(cfg, "MaxTextLength", 0), 0, 4096);
    if (!texts || stringId_ < 0) capacity = std::max(capacity, CutBufferSize - 1);
    if (texts) {
        if (const Localization::Entry* e = texts->entry(stringId_))
            capacity = std::max(capacity, int(std::min<std::uint32_t>(e->room, 4096)) + 1);
    }
    maxWidth = readInt(cfg, "Width", 0);

    line_ = UITextLine(std::max(capacity, 1));
    line_.font = font;
    line_.material = isUINone(material) ? std::string() : std::string(FontBaseFolder) + material;
    if (!hasMaterial && fontStyle_) setFont(font, styleMaterial(fontStyle_));
    if (hasColor) line_.color = color;
    line_.prepareDraw();
    return 1;
}

// Multi-state text.

UIMultiStateTextComponent::UIMultiStateTextComponent() {
    selectable = 1;
}

UIMultiStateTextComponent::~UIMultiStateTextComponent() {
    UIMultiStateTextComponent::disableEvents();
}

void UIMultiStateTextComponent::applyLook(int look) {
    if (look < 0 || look > 3) return;
    line_.font = fonts[look];
    line_.material = materials[look];
    setColor(colors[look]);
}

void UIMultiStateTextComponent::setEnabled(int on) {
    UITextComponent::setEnabled(on);
    setSelectable(on);
}

void UIMultiStateTextComponent::setFocused(int on) {
    if (on != focused && !selected) applyLook(on ? UILookFocused : UILookNormal);
    if (focusable) focused = on;
}

void UIMultiStateTextComponent::setSelectable(int on) {
    if (!selected && !focused) applyLook(on ? UILookNormal : UILookUnselectable);
    selectable = on;
}

void UIMultiStateTextComponent::setSelected(int on) {
    if (on)
        applyLook(UILookSelected);
    else
        applyLook(selectable ? UILookNormal : UILookUnselectable);
    if (on && !selectable) return; // the look changed, the flag stays
    selected = on;
    refresh();
}

void UIMultiStateTextComponent::enableEvents() {
    subscribeStateStyles(this, colorStyles, fontStyles);
    if (textStyle_ && stringId_ >= 0) textStyle_->subscribe(this, stringId_);
}

void UIMultiStateTextComponent::disableEvents() {
    unsubscribeStateStyles(this, colorStyles, fontStyles);
    if (textStyle_ && stringId_ >= 0) textStyle_->unsubscribe(this, stringId_);
}

void UIMultiStateTextComponent::setStateColor(int state, std::uint32_t color) {
    if (state < 0 || state > 3) return;
    colors[state] = color;
    if (shownLook() == state) setColor(color);
}

void UIMultiStateTextComponent::onColorStyleChanged(UIColorStyleChangedEvent* event) {
    if (!event || !event->style) return;
    for (int i = 0; i < 4; ++i)
        if (colorStyles[i] == event->style) {
            setStateColor(i, event->style->color);
            return;
        }
}

void UIMultiStateTextComponent::onFontStyleChanged(UIFontStyleChangedEvent* event) {
    if (!event || !event->style) return;
    for (int i = 0; i < 4; ++i)
        if (fontStyles[i] == event->style) {
            fonts[i] = findFont(event->style->fontName);
            if (shownLook() == i) setFont(fonts[i], styleMaterial(event->style));
            return;
        }
}

namespace {

struct StateLooks {
    std::string* materials;
    ScreenTextFont** fonts;
    std::uint32_t* colors;
    UIColorStyle** colorStyles;
    UIFontStyle** fontStyles;
};

// The state keys of the multi-state texts; the normal look is filled in already.
void readStateLooks(ParamFile& cfg, UILayer* layer, const StateLooks& looks) {
    const char* const fontKeys[4] = {"SelectedFont", "FocusedFont", nullptr, "UnselectableFont"};
    const char* const materialKeys[4] = {"SelectedMaterial", "FocusedMaterial", nullptr,
                                         "UnselectableMaterial"};
    const char* const colorKeys[4] = {"SelectedColor", "FocusedColor", nullptr, "UnselectableColor"};
    for (int i = 0; i < 4; ++i) {
        if (i == UILookNormal) continue;
        UIFontStyle* style = nullptr;
        const bool hasFont = hasUIKey(cfg, fontKeys[i]);
        if (hasFont) {
            const std::string fontName = readFontName(cfg, fontKeys[i], layer, &style);
            looks.fonts[i] = findFont(fontName);
            looks.fontStyles[i] = style;
        } else {
            looks.fonts[i] = looks.fonts[UILookNormal];
            looks.fontStyles[i] = looks.fontStyles[UILookNormal];
        }
        const std::string m = readUIText(cfg, materialKeys[i], UINone, 79);
        if (!isUINone(m))
            looks.materials[i] = std::string(FontBaseFolder) + m;
        else if (i == UILookSelected && hasFont && style)
            looks.materials[i] = styleMaterial(style);
        else if (looks.fonts[i] == looks.fonts[UILookNormal])
            // Also the selected state that inherits the normal font style: the normal material.
            looks.materials[i] = looks.materials[UILookNormal];
        else
            looks.materials[i] = fontMaterial(looks.fonts[i]);
        looks.colors[i] = looks.colors[UILookNormal];
        looks.colorStyles[i] = looks.colorStyles[UILookNormal];
        std::uint32_t c = 0xFFFFFFFFu;
        UIColorStyle* s = nullptr;
        if (readColor(cfg, colorKeys[i], layer, &c, &s)) {
            looks.colors[i] = c;
            looks.colorStyles[i] = s;
        }
    }
}

} // namespace

int UIMultiStateTextComponent::load(std::string_view name, ParamFile& cfg, UILayer* layer) {
    UITextComponent::load(name, cfg, layer);
    materials[UILookNormal] = line_.material;
    fonts[UILookNormal] = line_.font;
    colors[UILookNormal] = line_.color;
    colorStyles[UILookNormal] = colorStyle_;
    fontStyles[UILookNormal] = fontStyle_;
    readStateLooks(cfg, layer, {materials, fonts, colors, colorStyles, fontStyles});
    return 1;
}

// Multi-line text.

UIMultiLineTextComponent::UIMultiLineTextComponent() = default;

UIMultiLineTextComponent::~UIMultiLineTextComponent() {
    UIMultiLineTextComponent::disableEvents();
}

Localization* UIMultiLineTextComponent::table() const {
    UIManager* m = manager();
    return m && textStyle_ ? m->findTextTable(textStyle_->tableName) : nullptr;
}

float UIMultiLineTextComponent::getHeight() const {
    return float(linesUsed_) * lineSpacing;
}

void UIMultiLineTextComponent::getPosition(float* x, float* y) const {
    if (x) *x = x_;
    if (y) *y = y_;
}

void UIMultiLineTextComponent::setPosition(float x, float y) {
    if (std::isfinite(x)) x_ = x;
    if (std::isfinite(y)) y_ = y;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        lines_[i].x = x_;
        lines_[i].y = y_ + float(i) * lineSpacing;
    }
}

void UIMultiLineTextComponent::setTransform(const Matrix4* m) {
    if (!m) return;
    local_ = *m;
    for (UITextLine& l : lines_)
        l.transform = *m;
}

void UIMultiLineTextComponent::updateWorldTransform(const Matrix4* parentWorld) {
    Matrix4 world = local_;
    if (parentWorld) multiplyMatrix4(world, local_, *parentWorld);
    for (UITextLine& l : lines_)
        l.transform = world;
}

void UIMultiLineTextComponent::applyLayout(const UIComponentLayout* layout) {
    UIComponent::applyLayout(layout);
    const auto* l = dynamic_cast<const UITextComponentLayout*>(layout);
    if (!l) return;
    setPosition(l->x, l->y);
    for (UITextLine& line : lines_) {
        line.horizontalJustification = l->horizontalJustification;
        line.verticalJustification = l->verticalJustification;
        line.angle = l->angle;
        line.scale = l->scale;
        line.depth = l->depth;
    }
    baseY_ = y_;
}

void UIMultiLineTextComponent::setColor(std::uint32_t argb) {
    color_ = argb;
    for (UITextLine& l : lines_)
        l.color = argb;
}

void UIMultiLineTextComponent::enableEvents() {
    if (colorStyle_) colorStyle_->subscribe(this);
    if (fontStyle_) fontStyle_->subscribe(this);
    if (textStyle_ && stringId_ >= 0) textStyle_->subscribe(this, stringId_);
}

void UIMultiLineTextComponent::disableEvents() {
    if (colorStyle_) colorStyle_->unsubscribe(asColor(this));
    if (fontStyle_) fontStyle_->unsubscribe(asFont(this));
    if (textStyle_ && stringId_ >= 0) textStyle_->unsubscribe(this, stringId_);
}

void UIMultiLineTextComponent::render() {
    for (int i = 0; i < linesUsed_; ++i)
        lines_[std::size_t(i)].draw();
}

void UIMultiLineTextComponent::onColorStyleChanged(UIColorStyleChangedEvent* event) {
    if (event && event->style) setColor(event->style->color);
}

void UIMultiLineTextComponent::onFontStyleChanged(UIFontStyleChangedEvent* event) {
    if (!event || !event->style) return;
    font_ = findFont(event->style->fontName);
    for (UITextLine& l : lines_) {
        l.font = font_;
        l.material = styleMaterial(event->style);
    }
}

int UIMultiLineTextComponent::onTextStyleChanged(UITextStyleChangedEvent* event) {
    if (!event || !event->style) return 0;
    UIManager* m = manager();
    Localization* texts = m ? m->findTextTable(event->style->tableName) : nullptr;
    const Localization::Entry* entry = texts ? texts->entry(event->id) : nullptr;
    if (!entry || entry->text < 0) return 0;
    layOut(texts->text(event->id));
    return 1;
}

int UIMultiLineTextComponent::addLine(std::string_view text) {
    if (linesUsed_ >= int(lines_.size())) return 0;
    lines_[std::size_t(linesUsed_++)].setText(text);
    return 1;
}

void UIMultiLineTextComponent::layOut(const char* text) {
    linesUsed_ = 0;
    layoutBuffer_.clear();
    for (const char* p = text ? text : ""; *p; ++p)
        if (!(p[0] == '\r' && p[1] == '\n')) layoutBuffer_.push_back(*p);
    const std::string_view all(layoutBuffer_);
    if (wordWrap && font_) {
        const float width = std::isfinite(maxLineWidth) ? std::trunc(maxLineWidth) : 0.0f;
        const int capacity = lines_.empty() ? 0 : lines_.front().capacity();
        wrapText(all, width, capacity, *font_, *this);
        return;
    }
    std::size_t start = 0;
    while (start <= all.size() && linesUsed_ < int(lines_.size())) {
        const std::size_t end = std::min(all.find('\n', start), all.size());
        if (end > start) addLine(all.substr(start, end - start));
        start = end + 1;
    }
}

void UIMultiLineTextComponent::setText(const char* text) {
    if (!text) text = "";
    if (Localization* t = table(); t && stringId_ >= 0) t->setText(stringId_, text);
    layOut(text);
    if (!lines_.empty() && lines_.front().verticalJustification == 2 && linesUsed_ > 0) {
        setPosition(x_, baseY_ + lineSpacing / 2 - lineSpacing * float(linesUsed_ - 1));
        refresh();
    }
}

void UIMultiLineTextComponent::setTextId(const char* name) {
    Localization* t = table();
    if (!t || !name) return;
    if (textStyle_ && stringId_ >= 0) textStyle_->unsubscribe(this, stringId_);
    const int found = t->indexOf(name);
    stringId_ = found >= 0 ? found : 0;
    if (textStyle_) textStyle_->subscribe(this, stringId_);
}

int UIMultiLineTextComponent::load(std::string_view name, ParamFile& cfg, UILayer* layer) {
    setName(name);
    layer_ = layer;
    const bool hasLineCount = hasUIKey(cfg, "MaxNumberOfLines");
    int count = readInt(cfg, "MaxNumberOfLines", 0);
    const int capacity = std::clamp(readInt(cfg, "MaxLineLength", 80), 1, 4096);
    float spacing = 20.0f;
    cfg.readFloat("LineSpacing", 20.0f, &spacing);
    lineSpacing = std::isfinite(spacing) ? spacing : 20.0f;
    if (hasUIKey(cfg, "WordWrap")) {
        wordWrap = readInt(cfg, "WordWrap", 0) != 0;
        float w = 0.0f;
        cfg.readFloat("MaxLineWidth", 0.0f, &w);
        maxLineWidth = std::isfinite(w) ? w : 0.0f;
    }
    const std::string fontName = readFontName(cfg, "Font", layer, &fontStyle_);
    font_ = findFont(fontName);
    const bool hasMaterial = hasUIKey(cfg, "Material");
    const std::string material = readUIText(cfg, "Material", fontName.c_str(), 79);
    std::uint32_t color = 0xFFFFFFFFu;
    if (readColor(cfg, "Color", layer, &color, &colorStyle_)) color_ = color;
    const std::string styleName = readUIText(cfg, "GameText", UINone, 79);
    if (!lookupUITextStyle(styleName, globalSheet(), sheetOf(layer), &textStyle_)) textStyle_ = nullptr;
    Localization* texts = table();
    if (!texts) textStyle_ = nullptr;
    stringId_ = -1;
    if (const std::string idName = readUIText(cfg, "TextID", UINone, 79); texts && !isUINone(idName)) {
        const int found = texts->indexOf(idName.c_str());
        stringId_ = found >= 0 ? found : 0;
    }
    if (!hasLineCount) {
        // One more than the entry's non-empty lines; one line when there is no entry.
        count = 1;
        if (texts && stringId_ >= 0) {
            const std::string text = normalizeNewlines(texts->text(stringId_));
            std::size_t start = 0;
            while (start < text.size()) {
                const std::size_t end = std::min(text.find('\n', start), text.size());
                if (end > start) ++count;
                start = end + 1;
            }
        }
    }
    count = std::clamp(count, 0, 256);
    lines_.clear();
    lines_.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        lines_.emplace_back(capacity);
    for (UITextLine& l : lines_) {
        l.font = font_;
        l.material = isUINone(material) ? std::string() : std::string(FontBaseFolder) + material;
        if (!hasMaterial && fontStyle_) l.material = styleMaterial(fontStyle_);
        l.color = color_;
        l.prepareDraw();
    }
    layoutBuffer_.reserve(std::size_t(count) * std::size_t(capacity) + 64);
    setPosition(0, 0);
    return 1;
}

// Multi-state multi-line text.

UIMultiStateMultiLineTextComponent::UIMultiStateMultiLineTextComponent() {
    selectable = 1;
}

UIMultiStateMultiLineTextComponent::~UIMultiStateMultiLineTextComponent() {
    UIMultiStateMultiLineTextComponent::disableEvents();
}

void UIMultiStateMultiLineTextComponent::applyLook(int look) {
    if (look < 0 || look > 3) return;
    font_ = fonts[look];
    for (UITextLine& l : lines_) {
        l.font = fonts[look];
        l.material = materials[look];
    }
    setColor(colors[look]);
}

void UIMultiStateMultiLineTextComponent::setFocused(int on) {
    if (on != focused && !selected) applyLook(on ? UILookFocused : UILookNormal);
    if (focusable) focused = on;
}

void UIMultiStateMultiLineTextComponent::setSelectable(int on) {
    if (on != selectable && !selected && !focused) applyLook(on ? UILookNormal : UILookUnselectable);
    selectable = on;
}

void UIMultiStateMultiLineTextComponent::setSelected(int on) {
    if (selectable) {
        applyLook(on ? UILookSelected : UILookNormal);
        selected = on;
        refresh();
    } else if (!on) {
        selected = 0;
        refresh();
    }
}

void UIMultiStateMultiLineTextComponent::enableEvents() {
    subscribeStateStyles(this, colorStyles, fontStyles);
    if (textStyle_ && stringId_ >= 0) textStyle_->subscribe(this, stringId_);
}

void UIMultiStateMultiLineTextComponent::disableEvents() {
    unsubscribeStateStyles(this, colorStyles, fontStyles);
    if (textStyle_ && stringId_ >= 0) textStyle_->unsubscribe(this, stringId_);
}

void UIMultiStateMultiLineTextComponent::onColorStyleChanged(UIColorStyleChangedEvent* event) {
    if (!event || !event->style) return;
    for (int i = 0; i < 4; ++i)
        if (colorStyles[i] == event->style) {
            colors[i] = event->style->color;
            if (shownLook() == i) setColor(colors[i]);
            return;
        }
}

void UIMultiStateMultiLineTextComponent::onFontStyleChanged(UIFontStyleChangedEvent* event) {
    if (!event || !event->style) return;
    for (int i = 0; i < 4; ++i)
        if (fontStyles[i] == event->style) {
            fonts[i] = findFont(event->style->fontName);
            if (shownLook() == i) applyLook(i);
            return;
        }
}

int UIMultiStateMultiLineTextComponent::load(std::string_view name, ParamFile& cfg, UILayer* layer) {
    UIMultiLineTextComponent::load(name, cfg, layer);
    materials[UILookNormal] = lines_.empty() ? std::string() : lines_.front().material;
    fonts[UILookNormal] = font_;
    colors[UILookNormal] = color_;
    colorStyles[UILookNormal] = colorStyle_;
    fontStyles[UILookNormal] = fontStyle_;
    readStateLooks(cfg, layer, {materials, fonts, colors, colorStyles, fontStyles});
    return 1;
}

} // namespace engine
