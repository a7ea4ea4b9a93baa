#include "game/ui/widgets/qv_ui_small_widgets.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/ui/ui_style.h"
#include "game/shell/profile/qv_championship.h"
#include "game/ui/core/qv_page.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace game {

// Spinner.

int QvUISpinner::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const int loaded = QvUIArrowText::load(name, cfg, layer);
    cfg.selectSection(name);
    horizontal = engine::readParamInt(cfg, "Horizontal", 1);
    min = engine::readParamInt(cfg, "Min", 0);
    max = engine::readParamInt(cfg, "Max", 100);
    interval = engine::readParamInt(cfg, "Interval", 5);
    suffix = engine::readUIText(cfg, "Suffix", "", 79);
    prefix = engine::readUIText(cfg, "Prefix", "", 79);
    naughtString = engine::readUIText(cfg, "NaughtString", "", 79);
    allowWrap = engine::readParamInt(cfg, "AllowWrap", 0);
    defaultValue = engine::readParamInt(cfg, "Default", min);
    setValue(defaultValue, 0);
    return loaded;
}

void QvUISpinner::setValue(int v, int keepOutOfRange) {
    // Within the bounds, the upper one winning when they cross.
    if (!keepOutOfRange && (v < min || v > max)) v = std::min(std::max(defaultValue, min), max);
    value = v;
    if (v == min && !naughtString.empty() && showNaughtString) {
        shown_ = naughtString;
    } else {
        char text[80];
        std::snprintf(text, sizeof text, "%s%d%s", prefix.c_str(), v, suffix.c_str());
        shown_ = text;
    }
    setText(shown_.c_str());
    refresh();
}

int QvUISpinner::getDisplayedValue() const {
    const char* t = shown_.c_str();
    while (*t && !std::isdigit(static_cast<unsigned char>(*t)) &&
           !(*t == '-' && std::isdigit(static_cast<unsigned char>(t[1]))))
        ++t;
    return std::atoi(t);
}

void QvUISpinner::setShowNaughtString(int on) {
    showNaughtString = on;
    setValue(value, 1);
}

void QvUISpinner::refresh() {
    if (visible) placeArrows();
}

void QvUISpinner::onInputPressed(engine::UIInputEvent* event) {
    if (!selected && !focused) return;
    int d = 0;
    if (horizontal) {
        if (qvPressed(event, QvCodeLeft)) d = -1;
        if (qvPressed(event, QvCodeRight)) d = 1;
    } else {
        if (qvPressed(event, QvCodeDown)) d = -1;
        if (qvPressed(event, QvCodeUp)) d = 1;
    }
    if (d == 0) return;
    const long long next = (long long)value + (long long)d * interval;
    int v = value;
    if (next >= min && next <= max)
        v = int(next);
    else if (allowWrap)
        v = d > 0 ? min : max;
    if (v == value) return;
    setValue(v, 1);
    qvPlayUISound(leftRightSound);
}

// Check box.

int QvUICheckBox::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const int loaded = engine::UIIconComponent::load(name, cfg, layer);
    cfg.selectSection(name);
    loadListener(cfg);
    checkSound = qvReadUISound(cfg, "CheckSound", "KeyShift");
    checked = engine::readParamInt(cfg, "Checked", 0);
    const std::string material = engine::readUIText(cfg, "CheckedMaterial", engine::UINone, 79);
    checkedMaterial = engine::isUINone(material) ? std::string() : material;
    const std::string color = engine::readUIText(cfg, "SelectedColor", "255,255,255,255", 79);
    engine::UIManager* manager = engine::UIManager::instance();
    const engine::UIColorStyle* style = nullptr;
    if (!engine::parseUIColor(color, &selectedColor, manager ? manager->styleSheet() : nullptr,
                              layer ? layer->styleSheet() : nullptr, &style))
        selectedColor = 0xFFFFFFFFu;
    uncheckedMaterial = materialName();
    normalColor = getColor();
    setMaterial(checked ? checkedMaterial : uncheckedMaterial);
    return loaded;
}

void QvUICheckBox::setChecked(int on) {
    checked = on ? 1 : 0;
    setMaterial(checked ? checkedMaterial : uncheckedMaterial);
}

void QvUICheckBox::setSelected(int on) {
    setColor(on ? selectedColor : normalColor);
    if (selectable || !on) {
        selected = on;
        refresh();
    }
}

void QvUICheckBox::onInputPressed(engine::UIInputEvent* event) {
    if ((!selected && !focused) || !qvPressed(event, QvCodeButtonY)) return;
    qvPlayUISound(checkSound);
    setChecked(!checked);
}

void QvUICheckBox::onColorStyleChanged(engine::UIColorStyleChangedEvent* event) {
    engine::UIIconComponent::onColorStyleChanged(event);
    setColor(selected ? selectedColor : normalColor);
}

// Timer.

void QvUITimer::reset() {
    elapsed = 0;
    setText(timeText().c_str());
}

std::string QvUITimer::timeText() const {
    char a[32], b[32], both[80];
    formatRaceTime(a, sizeof a, elapsed, true);
    formatRaceTime(b, sizeof b, limit, true);
    std::snprintf(both, sizeof both, "%s / %s", a, b);
    return both;
}

void QvUITimer::update(float dt) {
    engine::UIMultiStateTextComponent::update(dt);
    if (!running) return;
    if (std::isfinite(dt) && dt > 0) elapsed = std::min(elapsed + dt, limit);
    setText(timeText().c_str());
}

// Icon strip.

int QvUIScrollingIconLayout::load(engine::ParamFile& cfg) {
    engine::UIIconComponentLayout::load(cfg);
    float scrollTime = engine::readParamFloat(cfg, "ScrollTime", 10);
    if (!std::isfinite(scrollTime) || scrollTime <= 0) scrollTime = 10;
    speed = DisplayWidth / scrollTime;
    margin = engine::readParamFloat(cfg, "Margin", 0);
    if (!std::isfinite(margin)) margin = 0;
    resetOnStart = engine::readParamInt(cfg, "ResetOnStart", 0);
    return 1;
}

int QvUIScrollingIconComponent::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    setName(name);
    a_ = std::make_unique<engine::UIIconComponent>();
    b_ = std::make_unique<engine::UIIconComponent>();
    cfg.selectSection(name);
    a_->load(name, cfg, layer);
    cfg.selectSection(name);
    b_->load(name, cfg, layer);
    addChild(a_.get());
    addChild(b_.get());
    return 1;
}

float QvUIScrollingIconComponent::step() const {
    return (a_ ? a_->getWidth() : 0.0f) + (layout_ ? layout_->margin : 0.0f);
}

void QvUIScrollingIconComponent::applyLayout(const engine::UIComponentLayout* layout) {
    auto* own = dynamic_cast<const QvUIScrollingIconLayout*>(layout);
    if (!own || !a_) {
        engine::UIContainer::applyLayout(layout);
        return;
    }
    layout_ = own;
    a_->applyLayout(own);
    b_->applyLayout(own);
    float x = 0, y = 0, ax = 0, ay = 0;
    getPosition(&x, &y);
    a_->getPosition(&ax, &ay);
    setPosition(x, ay);
    a_->setPosition(0, 0);
    b_->setPosition(step(), 0);
}

void QvUIScrollingIconComponent::onActivate() {
    engine::UIContainer::onActivate();
    if (layout_ && layout_->resetOnStart) {
        float x = 0, y = 0;
        getPosition(&x, &y);
        setPosition(QvUIScrollingIconLayout::DisplayWidth, y);
    }
}

void QvUIScrollingIconComponent::update(float dt) {
    engine::UIContainer::update(dt);
    if (!layout_ || !std::isfinite(dt)) return;
    float x = 0, y = 0;
    getPosition(&x, &y);
    const float s = step();
    // B has taken A's place: start again from A, however far a long frame carried it.
    if (s > 0 && x + s <= 0) x += s * std::floor(-x / s);
    setPosition(x - dt * layout_->speed, y);
}

} // namespace game
