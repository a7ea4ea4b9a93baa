#include "game/ui/pages/qv_pages_statistics.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/profile/qv_championship.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/widgets/qv_ui_toggles.h"

#include <algorithm>
#include <cctype>
#include <cmath>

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

void QvPageGameStats::onLeftRight(engine::UIInputEvent*, int left) {
    // A category switched while the rows slide would show the new rows at the old places.
    if (list_ && list_->progress() != 0.0f) return;
    if (!header_) return;
    // The header is never the selected row (the list is): it steps by the page's word.
    header_->step(left ? -1 : +1);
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

// The hall of fame.

namespace {

std::vector<QvHallOfFameActivity> hallOfFame() {
    const auto& fame = qvPagesServices().hallOfFame;
    return fame ? fame() : std::vector<QvHallOfFameActivity>{};
}

} // namespace

std::vector<int> QvPageHOF::events() const {
    std::vector<int> kinds;
    for (const QvHallOfFameActivity& a : shown_)
        if (const int e = getEventTypeOfActivity(a.type);
            e != EventNone && std::find(kinds.begin(), kinds.end(), e) == kinds.end())
            kinds.push_back(e);
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

int QvPageHOF::event() const {
    const std::vector<int> all = events();
    return all.empty() ? EventNone : all[std::size_t(std::clamp(event_, 0, int(all.size()) - 1))];
}

bool QvPageHOF::ofEvent(const QvHallOfFameActivity& a) const {
    return getEventTypeOfActivity(a.type) == event();
}

std::vector<std::string> QvPageHOF::tracks() const {
    std::vector<std::string> names;
    for (const QvHallOfFameActivity& a : shown_)
        if (ofEvent(a) && std::find(names.begin(), names.end(), a.track) == names.end())
            names.push_back(a.track);
    return names;
}

std::vector<std::string> QvPageHOF::activities(const std::string& track) const {
    std::vector<std::string> names;
    for (const QvHallOfFameActivity& a : shown_)
        if (ofEvent(a) && a.track == track) names.push_back(a.activity);
    return names;
}

const QvHallOfFameActivity* QvPageHOF::shownActivity() const {
    const std::vector<std::string> all = tracks();
    if (all.empty()) return nullptr;
    int at = 0;
    for (const QvHallOfFameActivity& a : shown_)
        if (ofEvent(a) && a.track == all[std::size_t(track_)] && at++ == activity_) return &a;
    return nullptr;
}

int QvPageHOF::recordKinds() const {
    const QvHallOfFameActivity* a = shownActivity();
    return a ? online::recordCategoryCount(a->type) : 0;
}

std::string QvPageHOF::textOf(const char* id) {
    engine::Localization* table = ui().findTextTable("FRONTEND");
    const int index = table ? table->indexOf(id) : -1;
    return index >= 0 ? std::string(table->text(index)) : std::string();
}

void QvPageHOF::setText(const char* component, const std::string& text) {
    if (auto* t = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(mainLayer_, component)))
        t->setTextRaw(text.substr(0, TextCapacity).c_str());
}

void QvPageHOF::beginShow() {
    QvBasicMenuPage::beginShow();
    // Every show reads the records again: a race since the last may have entered one.
    shown_ = hallOfFame();
    event_ = 0;
    fillTracks();
}

void QvPageHOF::fillTracks() {
    const std::vector<int> all = events();
    event_ = all.empty() ? 0 : std::clamp(event_, 0, int(all.size()) - 1);
    std::string name;
    getEventName(name, event(), [this](const char* id) { return textOf(id); });
    setText("Event Value", name);
    track_ = 0;
    fillActivities();
}

void QvPageHOF::fillActivities() {
    const std::vector<std::string> all = tracks();

    track_ = all.empty() ? 0 : std::clamp(track_, 0, int(all.size()) - 1);
    activity_ = 0;
    showActivity();
}

void QvPageHOF::showActivity() {
    const std::vector<std::string> all = tracks();
    const std::string track = all.empty() ? std::string() : all[std::size_t(track_)];
    const std::size_t kinds = activities(track).size();
    activity_ = kinds == 0 ? 0 : std::clamp(activity_, 0, int(kinds) - 1);
    record_ = 0;
    // Only the rows with more than one choice take the cursor.
    if (engine::UIComponent* row = qvFindOnLayer(mainLayer_, "Activity Instance"))
        row->setSelectable(kinds > 1 ? 1 : 0);
    if (engine::UIComponent* row = qvFindOnLayer(mainLayer_, "Record"))
        row->setSelectable(recordKinds() > 1 ? 1 : 0);
    showRecord();
}

void QvPageHOF::showRecord() {
    const std::vector<std::string> all = tracks();
    const QvHallOfFameActivity* shown = shownActivity();
    setText("Track Value", all.empty() ? textOf("STR_HOF_NO_RECORDS") : all[std::size_t(track_)]);
    setText("Activity Instance Value", shown ? shown->activity : std::string());
    const int category = shown ? online::recordCategoryOf(shown->type, record_) : -1;
    std::string kind;
    if (category >= 0) {
        kind = textOf(("STR_HOF_RECORD_" + std::to_string(category)).c_str());
        for (char& c : kind)
            c = char(std::toupper(static_cast<unsigned char>(c)));
    }
    setText("Record Value", kind);
    const std::string unit = textOf("STR_STAT_UNIT_FEET");
    for (int rank = 0; rank < Ranks; ++rank) {
        const std::string number = std::to_string(rank + 1);
        std::string text, value;
        if (category >= 0) {
            const auto kept = online::RecordCategory(category);
            const online::RecordEntry& e =
                shown->record.slots[std::size_t(online::recordSlot(kept))][std::size_t(rank)];
            text = number + ". " + e.initials;
            value = online::recordEntryText(kept, e, unit);
        }
        setText(("Statistic Text " + number).c_str(), text);
        setText(("Statistic Value " + number).c_str(), value);
    }
}

void QvPageHOF::onLeftRight(engine::UIInputEvent*, int left) {
    const std::vector<std::string> all = tracks();
    const auto step = [left](int at, int n) { return n > 0 ? (at + (left ? n - 1 : 1)) % n : 0; };
    if (isSelectedItem("Event")) {
        event_ = step(event_, int(events().size()));
        fillTracks();
    } else if (isSelectedItem("Track") && !all.empty()) {
        track_ = step(track_, int(all.size()));
        fillActivities();
    } else if (isSelectedItem("Activity Instance")) {
        activity_ =
            step(activity_, int(activities(all.empty() ? std::string() : all[std::size_t(track_)]).size()));
        showActivity();
    } else if (isSelectedItem("Record")) {
        record_ = step(record_, recordKinds());
        showRecord();
    }
}

void QvPageHOF::update(float dt) {
    QvBasicMenuPage::update(dt);
    if (!menuList_) return;
    for (int i = 0; i < menuList_->childCount(); ++i)
        if (auto* row = dynamic_cast<engine::UIContainer*>(menuList_->getChild(i)))
            row->setSelectedAll(i == menuList_->selectedIndex() ? 1 : 0);
}

void QvPageHOF::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(1);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
}

} // namespace game
