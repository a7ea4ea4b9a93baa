// Text entry with the controller: a grid of keys with a cursor moved by the directions, keys
// typed with accept, special keys for space, erase, done and the double quote, key modes, a
// blinking caret, a password mask and a window over text wider than its field. Characters
// typed on the PC keyboard reach the keyboard that is shown through the same operations.
#pragma once

#include "engine/ui/ui_component.h"
#include "engine/ui/ui_style.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/widgets/qv_ui_widget_support.h"

#include <string>
#include <vector>

namespace engine {
class UITextComponent;
}

namespace game {

class QvUICursorGridLayout;
class QvUIVisualKeyboardLayout;

class QvUICursorGrid : public engine::UIComponent, public QvUIInputEventListener {
public:
    static constexpr int Type = 5;
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void applyLayout(const engine::UIComponentLayout* layout) override;
    void setVisible(int on) override;
    void onInputPressed(engine::UIInputEvent* event) override;
    int getType() const override { return Type; }
    engine::UIComponent* component() override { return this; }
    // What the grid does with an input that is no direction: nothing.
    virtual void onOtherInput(engine::UIInputEvent* event);

    // One step; false when the coordinate stayed (an edge without wrap, or no rows).
    bool moveColumn(int d);
    bool moveRow(int d);
    int rowLength(int r) const;

    int row = 0, column = 0;
    int rememberedRow = -1, rememberedColumn = -1, clampedColumn = -1;
    std::vector<int> rowSizes;
    int allowVertWrap = 1, allowHorizWrap = 1;
    int rowCount = 0;
    int leftRightSound = 0, upDownSound = 0;

protected:
    QvUICursorGridLayout* layout_ = nullptr;
};

// The text entry pages reach it as their keyboard (QvTextEntryKeyboard).
class QvUIVisualKeyboard : public QvUICursorGrid,
                           public engine::UITextStyleChangedEventListener,
                           public QvTextEntryKeyboard {
public:
    static constexpr int Type = 19;
    enum KeyKind : int { Normal, Erase, Done, Empty };
    struct Key {
        KeyKind kind = Empty;
        char character = 0;
    };
    struct KeyMode {
        std::vector<std::string> keys, special;
        int rowCount = 1, rowSize = 1;
    };

    ~QvUIVisualKeyboard() override;
    int load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) override;
    void onActivate() override;
    void setVisible(int on) override;
    void enableEvents() override;
    void disableEvents() override;
    void refresh() override;
    void update(float dt) override;
    void onOtherInput(engine::UIInputEvent* event) override;
    void onInputPressed(engine::UIInputEvent* event) override;
    int getType() const override { return Type; }
    int onTextStyleChanged(engine::UITextStyleChangedEvent* event) override;

    // At most the field's size less the terminator and one spare, as typing allows.
    void setText(const char* text) override;
    const char* getText() const { return text_.c_str(); }
    const char* text() const override { return getText(); }
    bool isCursorOnDone() const;
    bool cursorOnDoneKey() const override { return isCursorOnDone(); }
    void setKeyMode(int mode) override { selectKeyMode(mode); }
    void setMaxLength(int n);
    void setMaxPixelLength(int pixels);
    void selectKeyMode(int mode);
    int nextKeyMode() const;
    // Appends when it fits, with the key-press sound; else the error sound.
    void typeCharacter(char c);
    void eraseCharacter();
    void scrollText(bool back);
    bool fits(char c) const;
    Key keyAt(int mode, int r, int c) const;
    Key keyUnderCursor() const { return keyAt(mode_, row, column); }
    int keyMode() const override { return mode_; }
    int keyModeCount() const override { return int(modes_.size()); }
    const std::string& shownText() const { return shown_; }
    // The field names a save folder: only characters of the save-name rule are typed.
    int nameEntry = 0;

    int passwordMode = 0;
    int scrollMode = 0;
    float scrollWidth = 0;
    int pixelMode = 0;
    float maxPixelLength = 50;
    int textArraySize = 80;
    int maxLength = 80;
    int scrollPosition = 0;
    int showNavigation = 0;
    float blinkRate = -510;
    int clearOnFirstKey = 0;
    int caretDirty = 0;
    int keyPressSound = 0, keyEraseSound = 0, keyShiftSound = 0, keyErrorSound = 0;
    std::string textComponentName, keyTextComponentName, caretComponentName;

private:
    void redraw();
    void updateCaret();
    float textWidth(const std::string& text) const;
    // The text as shown (asterisks in password mode) cut at its start to the scroll width.
    std::string windowed(std::string* cutFrom = nullptr) const;
    engine::UILayer* layer_ = nullptr;
    engine::UITextComponent* text_component_ = nullptr;
    engine::UITextComponent* keyText_ = nullptr;
    engine::UIComponent* ellipsis_ = nullptr;
    engine::UIComponent* caret_ = nullptr;
    std::string text_;
    std::string shown_;
    std::vector<KeyMode> modes_;
    int mode_ = 0;
};

// The keyboard that is shown, and the characters the window's message loop hands it: 8
// erases, 13 sets the Enter latch, others go through the filter of the page's text entry.
QvUIVisualKeyboard* qvActiveKeyboard();
void qvHandleTypedCharacter(int character, bool (*filter)(std::int32_t));
// Set while a right mouse button release is handed to the interface.
void qvSetKeyboardRightClick(bool on);

} // namespace game
