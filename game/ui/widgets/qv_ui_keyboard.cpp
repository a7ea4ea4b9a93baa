#include "game/ui/widgets/qv_ui_keyboard.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/saves/qv_save_names.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/layers/qv_small_layers.h"
#include "game/ui/widgets/qv_ui_layouts.h"
#include "platform/os/sync.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace game {
namespace {

struct KeyboardState {
    platform::CriticalSection lock;
    QvUIVisualKeyboard* active = nullptr;
    bool rightClick = false;
};

KeyboardState& keyboardState() {
    static KeyboardState state;
    return state;
}

void showComponent(engine::UIComponent* c, int on) {
    if (c) c->setVisible(on);
}

} // namespace

QvUIVisualKeyboard* qvActiveKeyboard() {
    std::lock_guard lock(keyboardState().lock);
    return keyboardState().active;
}

void qvHandleTypedCharacter(int character, bool (*filter)(std::int32_t)) {
    KeyboardState& s = keyboardState();
    std::lock_guard lock(s.lock);
    if (!s.active) return;
    if (character == 8)
        s.active->eraseCharacter();
    else if (character == 13)
        qvUIInputLatches().enter = true;
    else if (character > 0 && character < 256 && (!filter || filter(character)))
        s.active->typeCharacter(char(character));
}

void qvSetKeyboardRightClick(bool on) {
    std::lock_guard lock(keyboardState().lock);
    keyboardState().rightClick = on;
}

// Cursor grid.

int QvUICursorGrid::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer*) {
    setName(name);
    cfg.selectSection(name);
    loadListener(cfg);
    allowVertWrap = engine::readParamInt(cfg, "AllowVertWrap", 1);
    allowHorizWrap = engine::readParamInt(cfg, "AllowHorizWrap", 1);
    leftRightSound = qvReadUISound(cfg, "LeftRightSound", "LeftRight");
    upDownSound = qvReadUISound(cfg, "UpDownSound", "UpDown");
    return 1;
}

void QvUICursorGrid::applyLayout(const engine::UIComponentLayout* layout) {
    engine::UIComponent::applyLayout(layout);
    if (auto* grid = dynamic_cast<const QvUICursorGridLayout*>(layout)) {
        // The layout keeps the cursor layer it last placed: the grid holds it as its own.
        layout_ = const_cast<QvUICursorGridLayout*>(grid);
        // A layout without rows leaves the grid the component gave itself.
        if (grid->numRows > 0) {
            rowCount = grid->numRows;
            rowSizes = grid->rowSizes;
        }
        refresh();
    }
}

void QvUICursorGrid::setVisible(int on) {
    engine::UIComponent::setVisible(on);
    if (layout_ && layout_->getCurrentCursorLayer()) layout_->getCurrentCursorLayer()->setVisible(on);
}

int QvUICursorGrid::rowLength(int r) const {
    return r >= 0 && r < int(rowSizes.size()) ? std::max(rowSizes[std::size_t(r)], 0) : 0;
}

bool QvUICursorGrid::moveColumn(int d) {
    const int length = rowLength(row);
    if (length < 1) return false;
    int c = column + d;
    if (c < 0) c = allowHorizWrap ? length - 1 : 0;
    if (c >= length) c = allowHorizWrap ? 0 : length - 1;
    const bool moved = c != column;
    column = c;
    return moved;
}

bool QvUICursorGrid::moveRow(int d) {
    if (rowCount < 1) return false;
    int r = row + d;
    if (r < 0) r = allowVertWrap ? rowCount - 1 : 0;
    if (r >= rowCount) r = allowVertWrap ? 0 : rowCount - 1;
    if (r == row) return false;
    if (r == rememberedRow && column == clampedColumn) {
        column = rememberedColumn;
    } else {
        rememberedRow = row;
        rememberedColumn = column;
        column = std::clamp(column, 0, std::max(rowLength(r) - 1, 0));
        clampedColumn = column;
    }
    row = r;
    return true;
}

void QvUICursorGrid::onOtherInput(engine::UIInputEvent*) {}

void QvUICursorGrid::onInputPressed(engine::UIInputEvent* event) {
    if (!event || (!focused && !selected)) return;
    if (qvPressed(event, QvCodeLeft))
        moveColumn(-1);
    else if (qvPressed(event, QvCodeRight))
        moveColumn(1);
    else if (qvPressed(event, QvCodeUp))
        moveRow(-1);
    else if (qvPressed(event, QvCodeDown))
        moveRow(1);
    else
        onOtherInput(event);
    refresh();
}

// Keyboard.

QvUIVisualKeyboard::~QvUIVisualKeyboard() {
    std::lock_guard lock(keyboardState().lock);
    if (keyboardState().active == this) keyboardState().active = nullptr;
}

int QvUIVisualKeyboard::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    QvUICursorGrid::load(name, cfg, layer);
    cfg.selectSection(name);
    layer_ = layer;
    float blink = engine::readParamFloat(cfg, "CursorBlinkTime", 0.5f);
    if (!std::isfinite(blink) || blink <= 0) blink = 0.5f;
    blinkRate = -255.0f / blink;
    // Room for the terminator and at least one character.
    textArraySize = std::clamp(engine::readParamInt(cfg, "TextArraySize", 80), 2, 4096);
    maxLength = std::clamp(engine::readParamInt(cfg, "MaxLength", textArraySize), 0, textArraySize);
    textComponentName = engine::readUIText(cfg, "TextComponent", "", 79);
    keyTextComponentName = engine::readUIText(cfg, "KeyTextComponent", "", 79);
    caretComponentName = engine::readUIText(cfg, "CaretComponent", "", 79);
    showNavigation = engine::readParamInt(cfg, "SetNavigationLayer", 0);
    pixelMode = engine::hasUIKey(cfg, "MaxPixelLength") ? 1 : 0;
    maxPixelLength = engine::readParamFloat(cfg, "MaxPixelLength", 50);
    scrollMode = engine::hasUIKey(cfg, "ScrollWidth") ? 1 : 0;
    scrollWidth = engine::readParamFloat(cfg, "ScrollWidth", 0);
    text_.clear();
    keyPressSound = qvReadUISound(cfg, "KeyPressSound", "KeyPress");
    keyEraseSound = qvReadUISound(cfg, "KeyEraseSound", "KeyErase");
    keyShiftSound = qvReadUISound(cfg, "KeyShiftSound", "KeyShift");
    keyErrorSound = qvReadUISound(cfg, "KeyErrorSound", "KeyError");
    const int modes = std::clamp(engine::readParamInt(cfg, "NumKeyModes", 1), 1, 16);
    const std::string own = cfg.section().sectionName();
    modes_.assign(std::size_t(modes), KeyMode{});
    for (int m = 0; m < modes; ++m) {
        KeyMode& k = modes_[std::size_t(m)];
        k.rowCount = std::clamp(engine::readParamInt(cfg, "NumKeyRows", 1), 1, 64);
        k.rowSize = std::clamp(engine::readParamInt(cfg, "KeyRowSize", 1), 1, 256);
        char key[16];
        std::snprintf(key, sizeof key, "Mode%d", m);
        k.keys = engine::readRepeatedValues(cfg, own, key, std::size_t(k.rowSize));
        std::snprintf(key, sizeof key, "SKey%d", m);
        k.special = engine::readRepeatedValues(cfg, own, key, std::size_t(k.rowSize));
        k.keys.resize(std::size_t(k.rowCount));
        k.special.resize(std::size_t(k.rowCount));
        cfg.selectSection(own);
    }
    mode_ = 0;
    selectKeyMode(0);
    // Until a layout says otherwise the cursor walks the first mode's rows of keys as written.
    if (!layout_ || rowCount < 1) {
        rowCount = modes_[0].rowCount;
        rowSizes.clear();
        for (const std::string& keys : modes_[0].keys)
            rowSizes.push_back(int(keys.size()));
    }
    return 1;
}

QvUIVisualKeyboard::Key QvUIVisualKeyboard::keyAt(int mode, int r, int c) const {
    Key key;
    if (mode < 0 || mode >= int(modes_.size())) return key;
    const KeyMode& k = modes_[std::size_t(mode)];
    if (r < 0 || r >= int(k.keys.size()) || c < 0) return key;
    const std::string& keys = k.keys[std::size_t(r)];
    const std::string& special = k.special[std::size_t(r)];
    // A place the row's text does not reach holds no key.
    if (c >= int(keys.size())) return key;
    const char ch = keys[std::size_t(c)];
    if (c >= int(special.size()) || special[std::size_t(c)] != '*') return {Normal, ch};
    switch (ch) {
    case 'S':
        return {Normal, ' '};
    case 'Q':
        return {Normal, '"'};
    case 'B':
        return {Erase, 0};
    case 'D':
        return {Done, 0};
    case 'E':
        return {Empty, 0};
    default:
        return {Normal, ch};
    }
}

bool QvUIVisualKeyboard::isCursorOnDone() const {
    return qvUIInputLatches().enter || keyUnderCursor().kind == Done;
}

void QvUIVisualKeyboard::setMaxLength(int n) {
    maxLength = std::clamp(n, 0, textArraySize);
    pixelMode = 0;
}

void QvUIVisualKeyboard::setMaxPixelLength(int pixels) {
    maxPixelLength = float(pixels);
    pixelMode = 1;
}

int QvUIVisualKeyboard::nextKeyMode() const {
    const int n = keyModeCount();
    if (n == 3) return (mode_ + 1) % 2;
    return n > 0 ? (mode_ + 1) % n : 0;
}

void QvUIVisualKeyboard::selectKeyMode(int m) {
    if (m < 0 || m >= keyModeCount()) return;
    mode_ = m;
    // One round of rows at most.
    for (int tries = 0; tries < std::max(rowCount, 1) && keyUnderCursor().kind == Empty; ++tries)
        row = rowCount > 0 ? (row + 1) % rowCount : 0;
    refresh();
    if (focused) qvPlayUISound(keyShiftSound);
}

float QvUIVisualKeyboard::textWidth(const std::string& text) const {
    const engine::ScreenTextFont* font = text_component_ ? text_component_->line().font : nullptr;
    return font ? font->getTextWidth(text) : 0.0f;
}

bool QvUIVisualKeyboard::fits(char c) const {
    const int length = int(text_.size()) + 1;
    if (length + 1 >= textArraySize) return false;
    if (nameEntry && !isSaveNameCharacter(static_cast<unsigned char>(c))) return false;
    if (pixelMode) return !text_component_ || textWidth(text_ + c) <= maxPixelLength;
    return length <= maxLength;
}

void QvUIVisualKeyboard::typeCharacter(char c) {
    if (!fits(c)) {
        qvPlayUISound(keyErrorSound);
        return;
    }
    text_ += c;
    redraw();
    qvPlayUISound(keyPressSound);
}

void QvUIVisualKeyboard::eraseCharacter() {
    if (text_.empty()) {
        qvPlayUISound(keyErrorSound);
        return;
    }
    text_.pop_back();
    redraw();
    qvPlayUISound(keyEraseSound);
    clearOnFirstKey = 0;
}

void QvUIVisualKeyboard::setText(const char* text) {
    text_.assign(text ? text : "");
    // The same bound as typing: the field's size less the terminator and one.
    if (int(text_.size()) > textArraySize - 2) text_.resize(std::size_t(std::max(textArraySize - 2, 0)));
    redraw();
}

std::string QvUIVisualKeyboard::windowed(std::string* cutFrom) const {
    std::string shown = passwordMode ? std::string(std::min<std::size_t>(text_.size(), 49), '*') : text_;
    if (cutFrom) *cutFrom = shown;
    if (scrollMode && text_component_)
        while (!shown.empty() && textWidth(shown) > scrollWidth)
            shown.erase(0, 1);
    return shown;
}

void QvUIVisualKeyboard::redraw() {
    if (!text_component_) {
        shown_ = windowed();
        return;
    }
    scrollPosition = 0;
    shown_ = windowed();
    text_component_->setText(shown_.c_str());
    updateCaret();
}

void QvUIVisualKeyboard::scrollText(bool back) {
    if (!scrollMode || !text_component_) return;
    std::string whole;
    const std::string fitted = windowed(&whole);
    if (fitted.size() == whole.size()) return;
    const int before = scrollPosition;
    if (scrollPosition == 0) {
        if (!back) return;
        scrollPosition = -1;
    } else {
        scrollPosition += back ? -1 : 1;
    }
    // The window's end moves back by the position's size from the end of the text.
    const int end = int(whole.size()) + scrollPosition;
    if (end <= 0 || end > int(whole.size())) {
        scrollPosition = before;
        return;
    }
    std::string part = whole.substr(0, std::size_t(end));
    while (!part.empty() && textWidth(part) > scrollWidth)
        part.erase(0, 1);
    shown_ = part;
    text_component_->setText(shown_.c_str());
    updateCaret();
}

void QvUIVisualKeyboard::updateCaret() {
    caretDirty = 0;
    if (scrollPosition < 0) {
        showComponent(caret_, 0);
        if (ellipsis_ && text_component_) {
            engine::UIRect r;
            text_component_->getBounds(&r);
            ellipsis_->setPosition(float(r.right), float(r.top) + 5);
            ellipsis_->setVisible(1);
        }
        return;
    }
    showComponent(ellipsis_, 0);
    if (!text_component_ || !caret_) return;
    const Key k = keyUnderCursor();
    if (int(text_.size()) + 2 >= textArraySize || (k.kind == Normal && !fits(k.character))) {
        caret_->setVisible(0);
        return;
    }
    caret_->setVisible(visible);
    engine::UIRect r;
    text_component_->getBounds(&r);
    float x = 0, y = 0;
    caret_->getPosition(&x, &y);
    caret_->setPosition(float(r.right), y);
}

void QvUIVisualKeyboard::update(float dt) {
    QvUICursorGrid::update(dt);
    if (caret_ && std::isfinite(dt)) {
        float alpha = float(caret_->getAlpha()) + blinkRate * dt;
        if (alpha < 0 || alpha > 255) {
            alpha = std::clamp(alpha, 0.0f, 255.0f);
            blinkRate = -blinkRate;
        }
        caret_->setAlpha(int(alpha));
    }
    if (caretDirty) updateCaret();
}

void QvUIVisualKeyboard::refresh() {
    auto* layout = dynamic_cast<QvUIVisualKeyboardLayout*>(layout_);
    if (keyText_ && layout) {
        const Key k = keyUnderCursor();
        int r = row, c = column;
        const char* word = nullptr;
        if (k.kind == Erase) {
            word = "STR_KEY_WORD_BACK";
            layout->elementCell(layout->back, &r, &c);
        } else if (k.kind == Done) {
            word = "STR_KEY_WORD_DONE";
            layout->elementCell(layout->done, &r, &c);
        } else if (k.kind == Normal && k.character == ' ') {
            word = "STR_KEY_WORD_SPACE";
            layout->elementCell(layout->space, &r, &c);
        }
        const char one[2] = {k.kind == Normal ? k.character : '\0', 0};
        // The special keys' words come from the text tables, the others show their character.
        if (word)
            keyText_->setTextById(word);
        else
            keyText_->setText(one);
        float x = 0, y = 0, w = 0, h = 0;
        layout->cellPosition(r, c, &x, &y);
        layout->cellSize(r, c, &w, &h);
        const QvUIKeyboardGridData* e = layout->keyEntryAt(r, c, mode_);
        keyText_->setPosition(x + w / 2 + (e ? e->keyTextOffset[0] : 0),
                              y + h / 2 + (e ? e->keyTextOffset[1] : 0));
    }
    if (visible && layout_) layout_->placeCursor(row, column);
}

void QvUIVisualKeyboard::onInputPressed(engine::UIInputEvent* event) {
    if (!event || (!focused && !selected)) return;
    int d = 0;
    bool horizontal = false;
    if (qvPressed(event, QvCodeLeft)) {
        d = -1;
        horizontal = true;
    } else if (qvPressed(event, QvCodeRight)) {
        d = 1;
        horizontal = true;
    } else if (qvPressed(event, QvCodeUp)) {
        d = -1;
    } else if (qvPressed(event, QvCodeDown)) {
        d = 1;
    }
    if (d == 0) {
        QvUICursorGrid::onInputPressed(event);
        return;
    }
    const int start = horizontal ? column : row;
    const Key left = keyUnderCursor();
    auto step = [&] { return horizontal ? moveColumn(d) : moveRow(d); };
    // Every walk is bounded by the cells of the grid: data without a key in a line ends it.
    int cells = 1;
    for (int r = 0; r < rowCount; ++r)
        cells += std::max(rowLength(r), 1);
    bool moved = step();
    for (int i = 0; moved && i < cells && keyUnderCursor().kind == Empty; ++i)
        moved = step();
    for (int i = 0; moved && i < cells; ++i) {
        const Key k = keyUnderCursor();
        if (k.kind != left.kind || k.character != left.character) break;
        moved = step();
    }
    refresh();
    if ((horizontal ? column : row) == start) return;
    if (focused) qvPlayUISound(horizontal ? leftRightSound : upDownSound);
    caretDirty = 1;
}

void QvUIVisualKeyboard::onOtherInput(engine::UIInputEvent* event) {
    if (qvPressed(event, QvCodeAccept)) {
        const Key k = keyUnderCursor();
        if (k.kind == Empty || k.kind == Done) return;
        if (k.kind == Erase) {
            eraseCharacter();
            return;
        }
        if (clearOnFirstKey) {
            if (!text_.empty()) setText("");
            clearOnFirstKey = 0;
        }
        typeCharacter(k.character);
    } else if (qvPressed(event, QvCodeButtonY)) {
        bool rightClick = false;
        {
            std::lock_guard lock(keyboardState().lock);
            rightClick = keyboardState().rightClick;
        }
        if (rightClick) selectKeyMode(nextKeyMode());
    } else if (qvPressed(event, 65)) {
        scrollText(true);
    } else if (qvPressed(event, 64)) {
        scrollText(false);
    }
}

void QvUIVisualKeyboard::onActivate() {
    QvUICursorGrid::onActivate();
    clearOnFirstKey = 1;
}

void QvUIVisualKeyboard::setVisible(int on) {
    // Shown again, it starts on its first key.
    if (on && !visible) row = column = 0;
    {
        KeyboardState& s = keyboardState();
        std::lock_guard lock(s.lock);
        if (on)
            s.active = this;
        else if (s.active == this)
            s.active = nullptr;
    }
    QvUICursorGrid::setVisible(on);
    showComponent(text_component_, on);
    showComponent(keyText_, on);
    showComponent(caret_, on);
    if (!on) showComponent(ellipsis_, 0);
}

void QvUIVisualKeyboard::enableEvents() {
    QvUICursorGrid::enableEvents();
    if (layer_) {
        text_component_ = dynamic_cast<engine::UITextComponent*>(layer_->findComponent(textComponentName));
        keyText_ = dynamic_cast<engine::UITextComponent*>(layer_->findComponent(keyTextComponentName));
        ellipsis_ = layer_->findComponent("Ellipse");
        caret_ = layer_->findComponent(caretComponentName);
    }
    if (auto* e = dynamic_cast<engine::UITextComponent*>(ellipsis_)) e->setText("...");
    if (showNavigation)
        if (auto* bar = dynamic_cast<QvBaseNavigationLayer*>(qvFindRegisteredLayer("QvNavigation"))) {
            bar->setButtonCount(2);
            bar->setButton(0, 1, "STR_BACK", QvCodeButtonX);
            bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
        }
    redraw();
}

void QvUIVisualKeyboard::disableEvents() {
    QvUICursorGrid::disableEvents();
}

int QvUIVisualKeyboard::onTextStyleChanged(engine::UITextStyleChangedEvent*) {
    caretDirty = 1;
    return 0;
}

} // namespace game
