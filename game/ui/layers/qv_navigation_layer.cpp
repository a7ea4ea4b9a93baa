#include "game/ui/layers/qv_navigation_layer.h"

#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/core/qv_ui_globals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

int QvBaseNavigationLayer::iconAction(int icon) {
    static constexpr int Actions[] = {4, 5, 6, 7, 12, 10, 11};
    return icon >= 0 && icon < 7 ? Actions[icon] : -1;
}

QvBaseNavigationLayer::QvBaseNavigationLayer() {
    qvUIGlobals().navigationBar = this;
}

QvBaseNavigationLayer::~QvBaseNavigationLayer() {
    if (qvUIGlobals().navigationBar == this) qvUIGlobals().navigationBar = nullptr;
}

int QvBaseNavigationLayer::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = UILayer::load(name, cfg);
    int count = 4;
    if (cfg.selectSection("General")) {
        cfg.readFloat("RightMargin", 615.0f, &rightMargin);
        cfg.readFloat("TextHeight", 390.0f, &textHeight);
        cfg.readFloat("IconHeight", 390.0f, &iconHeight);
        cfg.readFloat("IconTextSpacing", -10.0f, &iconTextSpacing);
        cfg.readFloat("ButtonSpacing", -10.0f, &buttonSpacing);
        cfg.readFloat("NavigationPanelSpacing", 15.0f, &panelSpacing);
        // Where the band behind the hints ends on the right: the screen's edge, or short of a
        // HUD that stands beside the bar (the race's speed).
        cfg.readFloat("PanelRight", 640.0f, &panelRight);
        count = engine::readParamInt(cfg, "NumButtons", 4);
    }
    count = std::clamp(count, 0, 16);
    buttons_.assign(std::size_t(count), Button{});
    parts_.assign(std::size_t(count), Parts{});
    hintNames_.assign(std::size_t(count), std::string());
    char text[64];
    for (int i = 0; i < count; ++i) {
        Parts& p = parts_[std::size_t(i)];
        std::snprintf(text, sizeof text, "Button %d", i + 1);
        p.button = findComponent(text);
        std::snprintf(text, sizeof text, "Button Key Text %d", i + 1);
        p.key = dynamic_cast<engine::UITextComponent*>(findComponent(text));
        std::snprintf(text, sizeof text, "Button Text %d", i + 1);
        p.hint = dynamic_cast<engine::UITextComponent*>(findComponent(text));
    }
    panel_ = findComponent("Navigation Background Panel");
    visible_ = 0;
    return loaded;
}

void QvBaseNavigationLayer::onPageActivated() {
    UILayer::onPageActivated();
    for (const Parts& p : parts_)
        for (engine::UIComponent* c :
             {p.button, static_cast<engine::UIComponent*>(p.key), static_cast<engine::UIComponent*>(p.hint)})
            if (c) c->setVisible(0);
    if (panel_) panel_->setVisible(0);
}

void QvBaseNavigationLayer::onPageDeactivated() {
    UILayer::onPageDeactivated();
    setButtonCount(0);
}

void QvBaseNavigationLayer::setButtonCount(int n) {
    visible_ = std::clamp(n, 0, buttonCount());
    for (int i = 0; i < buttonCount(); ++i) {
        const Parts& p = parts_[std::size_t(i)];
        const int on = i < visible_ ? 1 : 0;
        for (engine::UIComponent* c :
             {p.button, static_cast<engine::UIComponent*>(p.key), static_cast<engine::UIComponent*>(p.hint)})
            if (c) c->setVisible(on);
    }
    // The band behind the hints shows only under some.
    if (panel_) panel_->setVisible(visible_ > 0 ? 1 : 0);
    layOut();
}

void QvBaseNavigationLayer::setButtonIcon(int i, int icon) {
    if (i < 0 || i >= buttonCount()) return;
    buttons_[std::size_t(i)].icon = icon;
    if (engine::UITextComponent* key = parts_[std::size_t(i)].key) {
        std::string name = bindingName ? bindingName(iconAction(icon)) : std::string();
        if (name.size() > 99) name.resize(99);
        key->setTextRaw(name.c_str());
        key->setColor(KeyColor);
    }
    layOut();
}

void QvBaseNavigationLayer::showHint(int i) {
    engine::UITextComponent* hint = parts_[std::size_t(i)].hint;
    if (!hint || buttons_[std::size_t(i)].text < 0) return;
    // The text follows its own entry: a hint moved to another button must not write its text
    // into the entry that button showed before (the table's other pages read it).
    hint->setTextId(hintNames_[std::size_t(i)].c_str());
    hint->setTextFromEntry(buttons_[std::size_t(i)].text);
}

void QvBaseNavigationLayer::setButton(int index, int icon, const char* hintName, int code) {
    if (index < 0 || index >= buttonCount()) return;
    Button& b = buttons_[std::size_t(index)];
    engine::UITextComponent* hint = parts_[std::size_t(index)].hint;
    // A hint the table lacks shows its string 0.
    int text = 0;
    if (hint && hintName) {
        hint->setTextId(hintName);
        text = hint->stringId() < 0 ? 0 : hint->stringId();
    }
    setButtonIcon(index, icon);
    b.text = text;
    hintNames_[std::size_t(index)] = hintName ? hintName : "";
    showHint(index);
    b.code = code;
    layOut();
}

void QvBaseNavigationLayer::insertButton(int index, int icon, const char* hint, int code) {
    if (index < 0 || index >= buttonCount()) return;
    for (int i = 0; i < visible_; ++i)
        if (buttons_[std::size_t(i)].icon == icon) {
            removeButton(i);
            break;
        }
    const int count = std::min(visible_ + 1, buttonCount());
    setButtonCount(count);
    for (int i = count - 1; i > index; --i) {
        buttons_[std::size_t(i)] = buttons_[std::size_t(i - 1)];
        hintNames_[std::size_t(i)] = hintNames_[std::size_t(i - 1)];
        setButtonIcon(i, buttons_[std::size_t(i)].icon);
        showHint(i);
    }
    setButton(index, icon, hint, code);
}

void QvBaseNavigationLayer::removeButton(int i) {
    if (i < 0 || i >= visible_) return;
    for (int k = i; k + 1 < buttonCount(); ++k) {
        buttons_[std::size_t(k)] = buttons_[std::size_t(k + 1)];
        hintNames_[std::size_t(k)] = hintNames_[std::size_t(k + 1)];
        setButtonIcon(k, buttons_[std::size_t(k)].icon);
        showHint(k);
    }
    setButtonCount(visible_ - 1);
}

const QvBaseNavigationLayer::Button* QvBaseNavigationLayer::getButton(int i) const {
    return i >= 0 && i < buttonCount() ? &buttons_[std::size_t(i)] : nullptr;
}

int QvBaseNavigationLayer::iconCode(int icon) {
    // The pad's A, B, X and Y; the other icons stand for keys the pages read by their own code.
    static constexpr int Codes[] = {56, 58, 57, 60};
    return icon >= 0 && icon < 4 ? Codes[icon] : -1;
}

int QvBaseNavigationLayer::clickCode(int i) const {
    const Button* b = i < visible_ ? getButton(i) : nullptr;
    if (!b || !b->enabled) return -1;
    // A click does what the key it shows does: some pages store a code that differs from it
    // (a Back hint stored with the accept code), and the hint the player reads must not lie.
    const int code = iconCode(b->icon);
    return code >= 0 ? code : b->code;
}

std::string QvBaseNavigationLayer::keyText(int i) const {
    const engine::UITextComponent* key = i >= 0 && i < buttonCount() ? parts_[std::size_t(i)].key : nullptr;
    return key ? key->line().text() : "";
}

std::string QvBaseNavigationLayer::hintText(int i) const {
    const engine::UITextComponent* hint = i >= 0 && i < buttonCount() ? parts_[std::size_t(i)].hint : nullptr;
    return hint ? hint->line().text() : "";
}

float QvBaseNavigationLayer::keyX(int i) const {
    float x = 0, y = 0;
    if (const engine::UITextComponent* key =
            i >= 0 && i < buttonCount() ? parts_[std::size_t(i)].key : nullptr)
        key->getPosition(&x, &y);
    return x;
}

float QvBaseNavigationLayer::hintX(int i) const {
    float x = 0, y = 0;
    if (const engine::UITextComponent* hint =
            i >= 0 && i < buttonCount() ? parts_[std::size_t(i)].hint : nullptr)
        hint->getPosition(&x, &y);
    return x;
}

int QvBaseNavigationLayer::buttonAt(float px, float py) const {
    for (int i = 0; i < visible_; ++i) {
        const Parts& p = parts_[std::size_t(i)];
        for (const engine::UITextComponent* t : {p.key, p.hint}) {
            if (!t) continue;
            // Where it is drawn: a hint stands right-justified against its key.
            engine::UIRect r;
            t->getBounds(&r);
            const float bottom = std::max(float(r.bottom), float(r.top) + 1.0f);
            if (px >= float(r.left) && px <= float(r.right) && py >= float(r.top) && py <= bottom) return i;
        }
    }
    return -1;
}

void QvBaseNavigationLayer::layOut() {
    float x = rightMargin;
    for (int i = 0; i < visible_; ++i) {
        const Parts& p = parts_[std::size_t(i)];
        const float keyWidth = p.key ? p.key->line().width() : 0.0f;
        const float keyX = x - (keyWidth - buttonSpacing);
        if (p.key) p.key->setPosition(keyX, textHeight);
        x = keyX;
        const float hintWidth = p.hint ? p.hint->line().width() : 0.0f;
        if (p.hint) p.hint->setPosition(x - 3.0f, textHeight);
        x = i + 1 < visible_ ? x - (hintWidth - buttonSpacing) : x - (hintWidth + panelSpacing);
    }
    // The band spans from the last hint's left to its right end.
    if (panel_ && visible_ > 0 && std::isfinite(x)) {
        float px = 0, py = 0, pw = 0, ph = 0;
        panel_->getPosition(&px, &py);
        panel_->getSize(&pw, &ph);
        const float right = std::isfinite(panelRight) ? std::clamp(panelRight, 0.0f, 640.0f) : 640.0f;
        const float left = std::clamp(x, 0.0f, std::min(rightMargin, right));
        panel_->setPosition(left, py);
        panel_->setSize(std::max(right - left, 0.0f), ph);
    }
}

} // namespace game
