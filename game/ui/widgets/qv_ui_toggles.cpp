#include "game/ui/widgets/qv_ui_toggles.h"

#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"
#include "game/ui/core/qv_ui_random.h"
#include "game/ui/layers/qv_small_layers.h"

#include <algorithm>

namespace game {
namespace {

QvTextArrowsLayer* arrowsLayer() {
    return dynamic_cast<QvTextArrowsLayer*>(qvFindRegisteredLayer("TextArrows"));
}

} // namespace

// Arrow text.

int QvUIArrowText::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const std::string own = cfg.section().sectionName();
    const int loaded = engine::UIMultiStateTextComponent::load(name, cfg, layer);
    // The text's load reads its styles' sections.
    cfg.selectSection(own);
    loadListener(cfg);
    leftRightSound = qvReadUISound(cfg, "LeftRightSound", "LeftRight");
    return loaded;
}

void QvUIArrowText::arrowPositions(int justification, float x, float width, float* left, float* right) {
    switch (justification) {
    case 2:
        *left = x - width - 4;
        *right = x + 4;
        break;
    case 1:
        *left = x - (width / 2 + 4);
        *right = x + width / 2 + 4;
        break;
    default:
        *left = x - 4;
        *right = x + width + 4;
        break;
    }
}

void QvUIArrowText::placeArrows() {
    QvTextArrowsLayer* arrows = arrowsLayer();
    if (!arrows || (!selected && !focused)) return;
    float w = 0, h = 0, x = 0, y = 0;
    getSize(&w, &h);
    getScreenPosition(&x, &y);
    float left = 0, right = 0;
    arrowPositions(line_.horizontalJustification, x, w, &left, &right);
    arrows->placeArrows(left, y + h / 2, right, y + h / 2);
    arrows->showArrows(isVisibleInTree() ? 1 : 0);
}

void QvUIArrowText::setSelected(int on) {
    engine::UIMultiStateTextComponent::setSelected(on);
    if (QvTextArrowsLayer* arrows = arrowsLayer()) {
        refresh();
        arrows->showArrows(on);
    }
}

void QvUIArrowText::setVisible(int on) {
    if (!selected) return;
    if (QvTextArrowsLayer* arrows = arrowsLayer()) arrows->showArrows(on);
}

int QvUIArrowText::onTextStyleChanged(engine::UITextStyleChangedEvent* event) {
    const int handled = engine::UIMultiStateTextComponent::onTextStyleChanged(event);
    refresh();
    return handled;
}

// Text toggle.

int QvUITextToggle::load(std::string_view name, engine::ParamFile& cfg, engine::UILayer* layer) {
    const std::string own = cfg.section().sectionName();
    const int loaded = QvUIArrowText::load(name, cfg, layer);
    cfg.selectSection(own);
    horizontal = engine::readParamInt(cfg, "Horizontal", 1);
    allowWrap = engine::readParamInt(cfg, "AllowWrap", 1);
    const std::vector<std::string> options = engine::readRepeatedValues(cfg, own, "Option", 255);
    if (options.empty()) return loaded;
    allocateOptions(int(options.size()));
    for (std::size_t i = 0; i < options.size(); ++i)
        setOptionText(int(i), options[i]);
    setAllOptionsEnabled(1);
    const std::string wanted = engine::readUIText(cfg, "Default", options.front().c_str(), 255);
    selected_ = 0;
    selectByText(wanted);
    defaultIndex = selected_;
    return loaded;
}

const char* QvUITextToggle::optionText(int index) const {
    if (index < 0 || index >= count_) return "";
    if (borrowed_) return borrowed_[index] ? borrowed_[index] : "";
    return owned_[std::size_t(index)].c_str();
}

bool QvUITextToggle::isOptionEnabled(int index) const {
    return index >= 0 && index < count_ && enabled_[std::size_t(index)] != 0;
}

const char* QvUITextToggle::getSelectedText() const {
    return optionText(selected_);
}

bool QvUITextToggle::isSelectedText(std::string_view text) const {
    return count_ > 0 && engine::sameUIName(getSelectedText(), text);
}

std::string QvUITextToggle::localize(const char* id) const {
    engine::Localization* t = table();
    return t && t->indexOf(id) >= 0 ? std::string(t->getText(id)) : std::string();
}

std::string QvUITextToggle::getDisplayText() const {
    return localize(getSelectedText());
}

std::string QvUIDynamicTextToggle::getDisplayText() const {
    return getSelectedText();
}

int QvUITextToggle::findText(std::string_view text) const {
    for (int i = 0; i < count_; ++i)
        if (engine::sameUIName(optionText(i), text)) return i;
    return -1;
}

void QvUITextToggle::selectByText(std::string_view text) {
    if (const int i = findText(text); i >= 0) selectIndex(i);
}

void QvUITextToggle::selectByDisplayText(std::string_view text) {
    for (int i = 0; i < count_; ++i)
        if (engine::sameUIName(localize(optionText(i)), text)) {
            selectIndex(i);
            return;
        }
}

void QvUITextToggle::step(int d) {
    if (count_ <= 0 || (d != 1 && d != -1)) return;
    const int start = selected_;
    int index = start;
    // One round: every option is visited at most once, so a search that starts outside the
    // options (-1) on a toggle with none enabled ends too.
    for (int tries = 0; tries <= count_; ++tries) {
        index += d;
        if (index < 0 || index >= count_) {
            if (!allowWrap) {
                index = start;
                break;
            }
            index = index < 0 ? count_ - 1 : 0;
        }
        if (index == start || isOptionEnabled(index)) break;
    }
    if (!isOptionEnabled(index)) index = start;
    if (index != start) selectIndex(index);
}

void QvUITextToggle::selectIndex(int index) {
    if (isOptionEnabled(index)) {
        selected_ = index;
    } else if (isOptionEnabled(defaultIndex)) {
        selected_ = defaultIndex;
    } else {
        selectFirstEnabled();
    }
    refresh();
}

void QvUITextToggle::selectFirstEnabled() {
    const int before = selected_;
    selected_ = -1;
    step(+1);
    // Nothing enabled: the selection stays where it was.
    if (selected_ < 0) selected_ = std::clamp(before, 0, std::max(count_ - 1, 0));
}

void QvUITextToggle::selectIndexOrFirstEnabled(int index) {
    if (isOptionEnabled(index)) {
        selectIndex(index);
    } else {
        selectFirstEnabled();
        refresh();
    }
}

void QvUITextToggle::ensureSelectionEnabled() {
    if (isOptionEnabled(selected_) || countEnabledOptions() == 0) return;
    step(+1);
    if (!isOptionEnabled(selected_)) {
        selectFirstEnabled();
        refresh();
    }
}

void QvUITextToggle::setOptionEnabled(int index, int enabled) {
    if (index < 0 || index >= count_) return;
    enabled_[std::size_t(index)] = enabled;
    ensureSelectionEnabled();
}

void QvUITextToggle::setOptionEnabledByText(std::string_view text, int enabled) {
    if (const int i = findText(text); i >= 0) setOptionEnabled(i, enabled);
}

void QvUITextToggle::setAllOptionsEnabled(int enabled) {
    std::fill(enabled_.begin(), enabled_.end(), enabled);
}

int QvUITextToggle::countEnabledOptions() const {
    return int(std::count_if(enabled_.begin(), enabled_.end(), [](int e) { return e != 0; }));
}

void QvUITextToggle::clearOptions() {
    owned_.clear();
    enabled_.clear();
    borrowed_ = nullptr;
    count_ = 0;
}

void QvUITextToggle::allocateOptions(int count) {
    clearOptions();
    count_ = std::max(count, 0);
    owned_.assign(std::size_t(count_), std::string());
    enabled_.assign(std::size_t(count_), 0);
    defaultIndex = std::clamp(defaultIndex, 0, std::max(count_ - 1, 0));
}

void QvUITextToggle::setOptionText(int index, std::string_view text) {
    if (borrowed_ || index < 0 || index >= count_) return;
    owned_[std::size_t(index)] = std::string(text.substr(0, 255));
}

void QvUITextToggle::setOptions(const char* const* texts, int count) {
    clearOptions();
    if (!texts || count <= 0) return;
    borrowed_ = texts;
    count_ = count;
    enabled_.assign(std::size_t(count_), 1);
}

void QvUITextToggle::selectRandom() {
    const int enabled = countEnabledOptions();
    if (enabled == 0) return;
    // The k-th enabled option: uniform over the enabled ones in one draw.
    int k = randomInt(0, enabled - 1);
    for (int i = 0; i < count_; ++i)
        if (isOptionEnabled(i) && k-- == 0) {
            selectIndex(i);
            return;
        }
}

void QvUITextToggle::refresh() {
    if (count_ > 0 && isOptionEnabled(selected_)) setText(getDisplayText().c_str());
    if (visible) placeArrows();
}

void QvUITextToggle::onInputPressed(engine::UIInputEvent* event) {
    if (!selected && !focused) return;
    const int before = selected_;
    if (horizontal) {
        if (qvPressed(event, engine::UIListContainer::InputLeft)) step(-1);
        if (qvPressed(event, engine::UIListContainer::InputRight)) step(+1);
    } else {
        if (qvPressed(event, engine::UIListContainer::InputDown)) step(-1);
        if (qvPressed(event, engine::UIListContainer::InputUp)) step(+1);
    }
    if (selected_ != before) qvPlayUISound(leftRightSound);
}

} // namespace game
