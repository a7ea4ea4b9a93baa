#include "game/ui/pages/qv_pages_statistics.h"

#include "engine/ui/ui_event.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/widgets/qv_ui_toggles.h"

#include <algorithm>

namespace game {

namespace {

void setText(engine::UILayer* layer, const std::string& name, std::string text, std::size_t capacity) {
    if (text.size() > capacity) text.resize(capacity);
    if (auto* t = dynamic_cast<engine::UITextComponent*>(layer ? layer->findComponent(name) : nullptr))
        t->setText(text.c_str());
}

} // namespace

void QvPageGameStats::onLoaded() {
    QvBasicMenuPage::onLoaded();
    findComponents();
}

void QvPageGameStats::findComponents() {
    list_ = dynamic_cast<QvUIDynamicScrollingList*>(mainLayer_ ? mainLayer_->findComponent("Statistics")
                                                               : nullptr);
    header_ = dynamic_cast<QvUITextToggle*>(mainLayer_ ? mainLayer_->findComponent("Statistic Header Value")
                                                       : nullptr);
    if (list_) list_->setFormatter(this);
    showCategory(0);
}

void QvPageGameStats::beginShow() {
    // The rows wait for the on-animation, which without a movie is over before the base's
    // show returns: hidden after it, they would never come.
    if (list_) list_->setVisibleAll(0, 1);
    QvBasicMenuPage::beginShow();
}

void QvPageGameStats::onAnimOnDone() {
    QvBasicMenuPage::onAnimOnDone();
    if (list_) {
        list_->setVisibleAll(1, 1);
        list_->setItemCount(count_);
    }
}

void QvPageGameStats::onHideStarted() {
    QvBasicMenuPage::onHideStarted();
    if (list_) list_->setVisible(0);
}

void QvPageGameStats::onInputPressed(engine::UIInputEvent* event) {
    if (event && inputEnabled && event->count > 0 && event->states[0] &&
        (event->codes[0] == QvCodeLeft || event->codes[0] == QvCodeRight)) {
        onLeftRight(event, event->codes[0] == QvCodeLeft);
        return;
    }
    QvBasicMenuPage::onInputPressed(event);
}

void QvPageGameStats::onLeftRight(engine::UIInputEvent* event, int) {
    // A category switched while the rows slide would show the new rows at the old places.
    if (list_ && list_->progress() != 0.0f) return;
    if (!header_) return;
    header_->onInputPressed(event);
    showCategory(header_->getSelectedIndex());
}

void QvPageGameStats::onUpDown(engine::UIInputEvent*, int) {
    if (list_) list_->setFocused(1);
}

void QvPageGameStats::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(1);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
}

void QvPageGameStats::showCategory(int index) {
    const Category& c = Categories[std::clamp(index, 0, 2)];
    first_ = c.first;
    count_ = c.count;
    if (list_) list_->setItemCount(count_);
    if (engine::UILayer* slider = ui().findLayer("WinSlider")) slider->refresh();
}

void QvPageGameStats::formatRow(engine::UIComponent*, int rowIndex, int dataIndex) {
    std::string text, value;
    if (source && dataIndex >= 0 && dataIndex < count_) source->statistic(first_ + dataIndex, text, value);
    const std::string row = std::to_string(rowIndex + 1);
    setText(mainLayer_, "Statistic Text " + row, text, TextCapacity);
    setText(mainLayer_, "Statistic Value " + row, value, ValueCapacity);
}

} // namespace game
