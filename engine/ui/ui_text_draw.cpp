#include "engine/ui/ui_text_draw.h"

#include "engine/render/icon.h"

#include <cstring>

namespace engine {

// The renderer's font over a glyph source.
class UITextDrawer::Font : public TextIconFont {
public:
    const char* name() const override { return source ? source->fontName() : ""; }
    float getTextWidth(const char* text, int length) override {
        return source ? source->textWidth(text, length) : 0.0f;
    }
    float getTextHeight(const char* text, int length) override {
        return source ? source->textHeight(text, length) : 0.0f;
    }
    Glyph glyph(unsigned char c) const override {
        Glyph g;
        if (!source) return g;
        const UITextGlyphSource::Glyph s = source->glyph(c);
        g.width = s.width;
        g.height = s.height;
        g.u0 = s.u0;
        g.v0 = s.v0;
        g.u1 = s.u1;
        g.v1 = s.v1;
        g.leftBearing = s.leftBearing;
        g.rightBearing = s.rightBearing;
        g.inkLeft = s.inkLeft;
        g.inkTop = s.inkTop;
        g.inkRight = s.inkRight;
        g.inkBottom = s.inkBottom;
        return g;
    }
    float extraSpacing() const override { return source ? source->spacing() : 0.0f; }
    float kerning(unsigned char first, unsigned char second) const override {
        return source ? source->kerning(first, second) : 0.0f;
    }

    const UITextGlyphSource* source = nullptr;
};

UITextDrawer::UITextDrawer() : font_(std::make_unique<Font>()) {}
UITextDrawer::~UITextDrawer() = default;

void UITextDrawer::prepare(const UITextDrawState& s) {
    if (!s.glyphs || !s.material || s.capacity < 1) return;
    if (!icon_ || *s.material != material_ || s.capacity != capacity_) {
        material_ = *s.material;
        capacity_ = s.capacity;
        shown_.clear();
        shown_.reserve(std::size_t(capacity_) + 1);
        font_->source = s.glyphs;
        TextIconData data(capacity_);
        data.font = font_.get();
        icon_ = std::make_unique<DynamicTextIcon>();
        icon_->createText(material_.c_str(), data, capacity_, false);
    }
}

void UITextDrawer::draw(const UITextDrawState& s) {
    if (!s.glyphs || !s.material || !s.text || s.capacity < 1) return;
    prepare(s);
    TextIconData* data = icon_->text();
    bool changed = font_->source != s.glyphs || std::strcmp(shown_.c_str(), s.text) != 0;
    if (font_->source != s.glyphs) {
        font_->source = s.glyphs;
        icon_->setFont(font_.get(), -2);
    }
    if (data->x != s.x || data->y != s.y || data->horizontalAlignment != s.horizontalJustification ||
        data->verticalAlignment != s.verticalJustification) {
        data->x = s.x;
        data->y = s.y;
        data->horizontalAlignment = s.horizontalJustification;
        data->verticalAlignment = s.verticalJustification;
        changed = true;
    }
    if (changed) {
        shown_.assign(s.text, std::min(std::strlen(s.text), std::size_t(capacity_)));
        icon_->setText(shown_.c_str());
    }
    if (icon_->rotation != s.angle) icon_->setRotation(s.angle);
    if (icon_->scale != s.scale) icon_->setScale(s.scale);
    if (icon_->depthValue != s.depth) icon_->setDepthValue(s.depth);
    if (icon_->colour != s.color) icon_->setColour(s.color);
    if (s.transform) icon_->setIconMatrix(*s.transform);
    icon_->render();
}

} // namespace engine
