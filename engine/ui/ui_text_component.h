// The text widgets: one line of localized text in a bitmap font, the same with one look per
// state, and a text laid out over several lines, split at its breaks or word-wrapped. Texts
// come from a text table through a text style, so a language change reaches them.
#pragma once

#include "engine/ui/screen_text_font.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_icon_component.h"
#include "engine/ui/ui_style.h"
#include "engine/ui/ui_text_draw.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Localization;

// One line of text as the widgets keep it: a buffer of fixed capacity (a longer text is cut),
// its font, material, placement and colour.
class UITextLine {
public:
    explicit UITextLine(int capacity = 80);
    ~UITextLine();
    UITextLine(UITextLine&&) noexcept;
    UITextLine& operator=(UITextLine&&) noexcept;
    // Cut at the capacity; allocates nothing.
    void setText(std::string_view text);
    const char* text() const { return buffer_.data(); }
    int length() const { return length_; }
    int capacity() const { return int(buffer_.size()) - 1; }
    float width() const;
    float height() const;
    // Queues the line with its font's glyphs; nothing without a font or text.
    void draw();
    // Makes the text icon now (at load), so that its material loads with the others.
    void prepareDraw();
    const UITextDrawer* drawer() const { return drawer_.get(); }

    ScreenTextFont* font = nullptr;
    std::string material;
    float x = 0, y = 0;
    std::int32_t horizontalJustification = 0, verticalJustification = 0;
    float angle = 0, scale = 1, depth = 0;
    std::uint32_t color = 0xFFFFFFFFu;
    Matrix4 transform = IdentityMatrix4;
    std::uint32_t draws = 0; // times drawn, for the page's tests

private:
    void fillDrawState(UITextDrawState& s);

    std::vector<char> buffer_;
    int length_ = 0;
    std::unique_ptr<UITextGlyphSource> glyphs_;
    std::unique_ptr<UITextDrawer> drawer_;
    std::string drawMaterial_, drawMaterialOf_;
};

class UITextComponent : public UIComponent,
                        public UIColorStyleChangedEventListener,
                        public UIFontStyleChangedEventListener,
                        public UITextStyleChangedEventListener {
public:
    // The cut texts of setText and setTextRaw fit this buffer with their terminator.
    static constexpr int CutBufferSize = 80;

    UITextComponent();
    ~UITextComponent() override;

    void getSize(float* w, float* h) const override;
    void getBounds(UIRect* out) const override;
    float getWidth() const override;
    float getHeight() const override;
    void getPosition(float* x, float* y) const override;
    void setPosition(float x, float y) override;
    void setTransform(const Matrix4* m) override;
    void updateWorldTransform(const Matrix4* parentWorld) override;
    void applyLayout(const UIComponentLayout* layout) override;
    std::uint32_t getColor() const override;
    void setColor(std::uint32_t argb) override;
    void setEnabled(int on) override;
    void enableEvents() override;
    void disableEvents() override;
    int getType() const override { return UITypeText; }
    void render() override;
    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override;

    void onColorStyleChanged(UIColorStyleChangedEvent* event) override;
    void onFontStyleChanged(UIFontStyleChangedEvent* event) override;
    int onTextStyleChanged(UITextStyleChangedEvent* event) override;

    void setText(const char* text);
    void setTextRaw(const char* text);
    void getText(char* out) const;
    const char* getEntryText() const;
    void setTextFromEntry(int id);
    void setTextById(const char* name);
    void setTextId(const char* name);
    UITextStyle* getTextStyle() const { return textStyle_; }
    UIColorStyle* getColorStyle() const { return colorStyle_; }
    UIFontStyle* getFontStyle() const { return fontStyle_; }

    const UITextLine& line() const { return line_; }
    std::int32_t stringId() const { return stringId_; }
    std::int32_t maxWidth = 0;

protected:
    Localization* table() const;
    // The text cut to the maximum width into out (CutBufferSize bytes).
    void cut(const char* text, char* out) const;
    void setFont(ScreenTextFont* font, const std::string& material);

    UITextLine line_;
    std::int32_t stringId_ = -1;
    UILayer* layer_ = nullptr;
    UIColorStyle* colorStyle_ = nullptr;
    UIFontStyle* fontStyle_ = nullptr;
    UITextStyle* textStyle_ = nullptr;
};

class UIMultiStateTextComponent : public UITextComponent {
public:
    UIMultiStateTextComponent();
    ~UIMultiStateTextComponent() override;
    void setEnabled(int on) override;
    void setFocused(int on) override;
    void setSelectable(int on) override;
    void setSelected(int on) override;
    void enableEvents() override;
    void disableEvents() override;
    int getType() const override { return UITypeMultiStateText; }
    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override;
    void onColorStyleChanged(UIColorStyleChangedEvent* event) override;
    void onFontStyleChanged(UIFontStyleChangedEvent* event) override;

    void setStateColor(int state, std::uint32_t color);
    int shownLook() const { return uiShownLook(selected, focused, selectable); }
    void applyLook(int look);

    std::string materials[4];
    ScreenTextFont* fonts[4] = {};
    std::uint32_t colors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    UIColorStyle* colorStyles[4] = {};
    UIFontStyle* fontStyles[4] = {};
};

class UIMultiLineTextComponent : public UIComponent,
                                 public UIColorStyleChangedEventListener,
                                 public UIFontStyleChangedEventListener,
                                 public UITextStyleChangedEventListener,
                                 public TextLineSink {
public:
    UIMultiLineTextComponent();
    ~UIMultiLineTextComponent() override;

    float getHeight() const override;
    void getPosition(float* x, float* y) const override;
    void setPosition(float x, float y) override;
    void setTransform(const Matrix4* m) override;
    void updateWorldTransform(const Matrix4* parentWorld) override;
    void applyLayout(const UIComponentLayout* layout) override;
    std::uint32_t getColor() const override { return color_; }
    void setColor(std::uint32_t argb) override;
    void enableEvents() override;
    void disableEvents() override;
    int getType() const override { return UITypeComponent; }
    void render() override;
    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override;

    void onColorStyleChanged(UIColorStyleChangedEvent* event) override;
    void onFontStyleChanged(UIFontStyleChangedEvent* event) override;
    int onTextStyleChanged(UITextStyleChangedEvent* event) override;
    // One line of the wrap: 1 while a line icon is free, else 0.
    int addLine(std::string_view text);
    int onLine(std::string_view line) override { return addLine(line); }

    void setText(const char* text);
    void setTextId(const char* name);

    int lineCount() const { return int(lines_.size()); }
    int linesUsed() const { return linesUsed_; }
    const UITextLine& lineAt(int i) const { return lines_[std::size_t(i)]; }
    std::int32_t stringId() const { return stringId_; }
    float lineSpacing = 20.0f;
    std::int32_t wordWrap = 0;
    float maxLineWidth = 0.0f;

protected:
    Localization* table() const;
    void layOut(const char* text);

    std::vector<UITextLine> lines_;
    int linesUsed_ = 0;
    std::uint32_t color_ = 0xFFFFFFFFu;
    std::int32_t stringId_ = -1;
    ScreenTextFont* font_ = nullptr;
    UILayer* layer_ = nullptr;
    UIColorStyle* colorStyle_ = nullptr;
    UIFontStyle* fontStyle_ = nullptr;
    UITextStyle* textStyle_ = nullptr;
    float x_ = 0, y_ = 0, baseY_ = 0;
    std::string layoutBuffer_; // reused: laying out allocates only when a text outgrows it
};

// The multi-line text with the four state looks of the multi-state text.
class UIMultiStateMultiLineTextComponent : public UIMultiLineTextComponent {
public:
    UIMultiStateMultiLineTextComponent();
    ~UIMultiStateMultiLineTextComponent() override;
    void setFocused(int on) override;
    void setSelectable(int on) override;
    void setSelected(int on) override;
    void enableEvents() override;
    void disableEvents() override;
    int getType() const override { return UITypeMultiStateMultiLineText; }
    int load(std::string_view name, ParamFile& cfg, UILayer* layer) override;
    void onColorStyleChanged(UIColorStyleChangedEvent* event) override;
    void onFontStyleChanged(UIFontStyleChangedEvent* event) override;

    int shownLook() const { return uiShownLook(selected, focused, selectable); }
    void applyLook(int look);

    std::string materials[4];
    ScreenTextFont* fonts[4] = {};
    std::uint32_t colors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    UIColorStyle* colorStyles[4] = {};
    UIFontStyle* fontStyles[4] = {};
};

} // namespace engine
