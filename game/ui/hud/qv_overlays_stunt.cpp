#include "game/ui/hud/qv_overlays_stunt.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/screen_text_font.h"
#include "engine/ui/ui_text_component.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

namespace {

// The whole part of a value as "%d"; what is not finite or beyond an int is cut to it.
std::string wholeText(double v) {
    if (!std::isfinite(v)) v = 0.0;
    v = std::clamp(v, -2147483648.0, 2147483647.0);
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(v));
    return text;
}

int wholeOf(float v) {
    if (!std::isfinite(v)) return 0;
    return int(std::clamp(double(v), -2147483648.0, 2147483647.0));
}

std::string cut(std::string text, std::size_t capacity) {
    if (text.size() > capacity) text.resize(capacity);
    return text;
}

// Appends at most what the text's room leaves.
void appendBounded(std::string& to, std::string_view what, std::size_t capacity) {
    if (to.size() >= capacity) return;
    to.append(what.substr(0, capacity - to.size()));
}

void setAnyText(engine::UIComponent* c, const std::string& text) {
    if (auto* line = dynamic_cast<engine::UITextComponent*>(c))
        line->setText(text.c_str());
    else if (auto* lines = dynamic_cast<engine::UIMultiLineTextComponent*>(c))
        lines->setText(text.c_str());
}

void bindAnyText(engine::UIComponent* c, const std::string& id) {
    if (auto* line = dynamic_cast<engine::UITextComponent*>(c))
        line->setTextId(id.c_str());
    else if (auto* lines = dynamic_cast<engine::UIMultiLineTextComponent*>(c))
        lines->setTextId(id.c_str());
}

float widthIn(const engine::UITextComponent* text, std::string_view s) {
    const engine::ScreenTextFont* font = text ? text->line().font : nullptr;
    if (!font || s.empty()) return 0.0f;
    const float w = font->getTextWidth(s);
    return std::isfinite(w) ? w : 0.0f;
}

// Spaces per pixel of a text's font: 1 / the width of a space; 0 without a font.
float spacesPerPixel(const engine::UITextComponent* text) {
    const float w = widthIn(text, " ");
    return w > 0.0f ? 1.0f / w : 0.0f;
}

} // namespace

const char* buttonGlyphForStuntButton(int bit, int configuration) {
    static constexpr const char* Low[3][6] = {
        {"3", "3", "3", "3", "1", "1"}, {"1", "1", "1", "1", "3", "3"}, {"4", "4", "6", "0", "2", "2"}};
    const bool known = configuration >= 0 && configuration <= 5;
    switch (bit) {
    case 1:
        return known ? Low[0][configuration] : "0";
    case 2:
        return known ? Low[1][configuration] : "0";
    case 4:
        return known ? Low[2][configuration] : "0";
    case 8:
        return "5";
    case 16:
        return "D";
    case 32:
        return "C";
    case 64:
        return "A";
    case 128:
        return "B";
    default:
        return "0";
    }
}

// Stunt score -----------------------------------------------------------------------

void QvOverlayStuntScore::loadSettings(engine::ParamFile&) {
    display_ = findText("Display");
}

void QvOverlayStuntScore::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    bindText(display_, "STR_DYN_STUNT_DISPLAY");
}

void QvOverlayStuntScore::showScore(float score) {
    shown_ = wholeText(std::isfinite(score) ? double(score) : 0.0);
    setText(display_, shown_.c_str());
}

// Stunt display ---------------------------------------------------------------------

void QvOverlayStuntDisplay::loadSettings(engine::ParamFile&) {
    stunt_ = findComponent("Stunt");
    score_ = findText("Score");
}

void QvOverlayStuntDisplay::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    if (slot >= 0) bindAnyText(stunt_, slotStringId("STR_DYN_STUNT_NAME", slot));
    bindText(score_, "STR_DYN_STUNT_SCORE");
}

void QvOverlayStuntDisplay::show(const std::string& name, const std::string& score) {
    nameShown_ = name;
    scoreShown_ = score;
    setAnyText(stunt_, nameShown_);
    setText(score_, scoreShown_.c_str());
}

void QvOverlayStuntDisplay::reset() {
    holding_ = false;
    hold_ = 0.0f;
    hasCurrent_ = false;
    currentName_.clear();
    currentPoints_ = 0;
    landedNameValid_ = comboNameValid_ = landed_ = false;
    landedName_.clear();
    comboName_.clear();
    comboCount_ = comboValue_ = 0;
    show("", "");
}

void QvOverlayStuntDisplay::showBonus(const std::string& text, int points) {
    show(cut(text, NameCapacity), wholeText(points));
    holding_ = true;
    hold_ = 0.0f;
}

void QvOverlayStuntDisplay::showCamera(const std::string& name) {
    show(cut(name, NameCapacity), "");
    holding_ = true;
    hold_ = 0.0f;
}

void QvOverlayStuntDisplay::setCurrent(const std::string& name, int points) {
    hasCurrent_ = true;
    currentName_ = cut(name, NameCapacity);
    currentPoints_ = points;
}

void QvOverlayStuntDisplay::showCurrent(bool flag) {
    if (holding_) return;
    std::string name, score;
    const bool result = flag || landed_;
    if (result) {
        if (comboCount_ <= 0)
            name = hasCurrent_ ? currentName_ : std::string();
        else
            name = tableText(comboCount_ == 1 ? "STR_STUNT_SCORE_LABEL" : "STR_COMBO_SCORE_LABEL");
        score =
            wholeText(double(hasCurrent_ ? currentPoints_ : 0) + double(comboValue_) * double(comboCount_));
    }
    show(name, score);
    holding_ = true;
    // A result stays 1.5 s; an empty show is gone at the next update.
    hold_ = result ? 0.0f : HoldSeconds;
}

void QvOverlayStuntDisplay::onStuntFlags(const Trick* tricks, int count, int trickCount, float pendingValue,
                                         int id1, int id2, int id3) {
    if (holding_ || !tricks) return;
    const auto named = [&](int id) { return id == id1 || id == id2 || id == id3; };
    const auto nameOf = [this](int id) {
        return cut(stuntName ? stuntName(id) : std::string(), NameCapacity);
    };
    for (int i = 0; i < count; ++i)
        if (named(tricks[i].id)) {
            landedName_ = nameOf(tricks[i].id);
            landedNameValid_ = true;
            break;
        }
    for (int i = 0; i < count; ++i) {
        if (!tricks[i].inCombination) continue;
        comboValue_ = wholeOf(pendingValue);
        comboCount_ = trickCount;
        if (!named(tricks[i].id)) {
            comboName_ = nameOf(tricks[i].id);
            comboNameValid_ = true;
        }
        break;
    }
}

void QvOverlayStuntDisplay::setLanded(bool landed) {
    landed_ = landed;
    if (comboCount_ == 0) showCurrent(landed);
}

void QvOverlayStuntDisplay::update(float dt) {
    QvOverlay::update(dt);
    if (holding_) {
        if (std::isfinite(dt)) hold_ += dt;
        if (hold_ >= HoldSeconds) reset();
        return;
    }
    std::string name;
    const auto join = [&name](const std::string& part) {
        if (!name.empty()) name += "+\n";
        name += part;
    };
    if (landedNameValid_) join(landedName_);
    if (comboNameValid_) join(comboName_);
    if (hasCurrent_) join(currentName_);
    char score[48] = {};
    const bool names = landedNameValid_ || comboNameValid_;
    if (names && hasCurrent_)
        std::snprintf(score, sizeof score, "%dx%d+%d", comboCount_, comboValue_, currentPoints_);
    else if (names)
        std::snprintf(score, sizeof score, "%dx%d", comboCount_, comboValue_);
    else if (hasCurrent_)
        std::snprintf(score, sizeof score, "%d", currentPoints_);
    if (name != nameShown_ || scoreShown_ != score) show(name, score);
}

// Run scores ------------------------------------------------------------------------

void QvOverlayRunScore::loadSettings(engine::ParamFile&) {
    char name[16];
    for (int i = 0; i < Lines; ++i) {
        std::snprintf(name, sizeof name, "Score%d", i + 1);
        lines_[std::size_t(i)] = findText(name);
    }
}

void QvOverlayRunScore::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    if (slot < 0) return;
    char id[48];
    for (int i = 0; i < Lines; ++i)
        if (engine::UITextComponent* line = lines_[std::size_t(i)]) {
            std::snprintf(id, sizeof id, "STR_DYN_RUN_SCORE_DISPLAY_%d_%d", i + 1, slot == 2 ? 2 : 1);
            line->setTextId(id);
        }
}

void QvOverlayRunScore::reset() {
    for (engine::UITextComponent* line : lines_)
        setText(line, "");
}

// Combo list ------------------------------------------------------------------------

void QvOverlayComboList::loadSettings(engine::ParamFile&) {
    char name[24];
    for (int i = 0; i < Rows; ++i) {
        std::snprintf(name, sizeof name, "Button Combo %d", i + 1);
        rows_[std::size_t(i)] = findText(name);
        std::snprintf(name, sizeof name, "Button Arrow %d", i + 1);
        glyphs_[std::size_t(i)] = findText(name);
    }
}

void QvOverlayComboList::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    char id[48];
    for (int i = 0; i < Rows; ++i) {
        std::snprintf(id, sizeof id, "STR_DYN_COMBO_LIST_%d", i + 1);
        bindText(rows_[std::size_t(i)], id);
        std::snprintf(id, sizeof id, "STR_DYN_COMBO_LIST_ARROWS_%d", i + 1);
        bindText(glyphs_[std::size_t(i)], id);
    }
}

void QvOverlayComboList::showCombos(const QvComboMoves* combos, int count) {
    for (int i = 0; i < Rows; ++i) {
        rowShown_[std::size_t(i)].clear();
        glyphShown_[std::size_t(i)].clear();
        setText(rows_[std::size_t(i)], "");
        setText(glyphs_[std::size_t(i)], "");
    }
    if (!combos) return;
    int row = 0;
    for (int c = 0; c < count && row < Rows; ++c)
        if (!combos[c].done) buildRow(row++, combos[c]);
}

void QvOverlayComboList::buildRow(int row, const QvComboMoves& combo) {
    static constexpr struct {
        std::uint32_t bit;
        const char* id;
    } Named[] = {{QvComboMoves::Backflip, "STR_MOVE_BACKFLIP"},
                 {QvComboMoves::Wheelie, "STR_MOVE_WHEELIE"},
                 {QvComboMoves::Stoppie, "STR_MOVE_STOPPIE"},
                 {QvComboMoves::Left360, "STR_MOVE_LEFT_360"},
                 {QvComboMoves::Right360, "STR_MOVE_RIGHT_360"}};
    static constexpr int ActionOfBit[3] = {5, 7, 11};
    engine::UITextComponent* rowText = rows_[std::size_t(row)];
    engine::UITextComponent* glyphText = glyphs_[std::size_t(row)];
    std::string text, part, glyphs;
    float previousWidth = 0.0f;
    const float rowSpaces = spacesPerPixel(rowText), glyphSpaces = spacesPerPixel(glyphText);
    const int moves = std::clamp(combo.count, 0, QvComboMoves::MaxMoves);
    for (int m = 0; m < moves; ++m) {
        const std::uint32_t move = combo.moves[std::size_t(m)];
        const char* namedId = nullptr;
        for (const auto& n : Named)
            if (move & n.bit) {
                namedId = n.id;
                break;
            }
        if (namedId) {
            appendBounded(text, cut(tableText(namedId), NamedMoveCapacity), RowCapacity);
            continue;
        }
        // A stunt the table does not know shows nothing.
        const int buttons = stuntButtons ? stuntButtons(int(move & 0xFFu)) : -1;
        if (buttons < 0) continue;
        const char* glyph = nullptr;
        for (int bit = 0; bit < 8; ++bit) {
            if (!(buttons & (1 << bit))) continue;
            if (bit < 3)
                part += "+" + (bindingName ? bindingName(ActionOfBit[bit]) : std::string());
            else if (bit >= 4)
                glyph = buttonGlyphForStuntButton(1 << bit, configuration);
        }
        if (glyph) {
            const float spaces = previousWidth * glyphSpaces;
            const int n = std::isfinite(spaces) ? std::clamp(int(spaces), 0, RowCapacity) : 0;
            appendBounded(glyphs, std::string(std::size_t(n), ' '), RowCapacity);
            appendBounded(glyphs, glyph, RowCapacity);
        }
        float gap = (widthIn(glyphText, glyphs) - widthIn(rowText, text)) * rowSpaces;
        if (m + 1 < moves) part += ", ";
        previousWidth = widthIn(rowText, part);
        appendBounded(text, part, RowCapacity);
        part.clear();
        for (; gap > 0.0f && int(part.size()) < RowCapacity; gap -= 1.0f)
            part += ' ';
    }
    rowShown_[std::size_t(row)] = text;
    glyphShown_[std::size_t(row)] = glyphs;
    setText(rowText, text.c_str());
    setText(glyphText, glyphs.c_str());
}

std::string QvOverlayComboList::rowText(int row) const {
    return row >= 0 && row < Rows ? rowShown_[std::size_t(row)] : std::string();
}

std::string QvOverlayComboList::glyphText(int row) const {
    return row >= 0 && row < Rows ? glyphShown_[std::size_t(row)] : std::string();
}

// Combo remain ----------------------------------------------------------------------

void QvOverlayComboRemain::loadSettings(engine::ParamFile&) {
    remain_ = findText("Remain");
}

void QvOverlayComboRemain::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    bindText(remain_, "STR_DYN_COMBO_COUNT_LABEL");
}

void QvOverlayComboRemain::showRemaining(int n) {
    setText(remain_, wholeText(n).c_str());
}

} // namespace game
