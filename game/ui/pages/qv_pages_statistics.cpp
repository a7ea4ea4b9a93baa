#include "game/ui/pages/qv_pages_statistics.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/profile/qv_championship.h"
#include "game/shell/profile/qv_profile_records.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/widgets/qv_ui_toggles.h"

#include <algorithm>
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

// The hall of fame.

namespace {

const QvProfileRecords* raceRecords() {
    const auto& records = qvPagesServices().raceRecords;
    return records ? records() : nullptr;
}

void addOnce(std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
}

} // namespace

std::string QvPageHOF::lapText(float seconds) {
    char out[16] = {};
    formatRaceTime(out, sizeof out, std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f, true);
    return out;
}

std::vector<std::string> QvPageHOF::tracks() const {
    std::vector<std::string> names;
    if (const QvProfileRecords* records = raceRecords())
        for (const QvLapRecord& r : records->records())
            addOnce(names, r.track);
    return names;
}

std::vector<std::string> QvPageHOF::activities(const std::string& track) const {
    std::vector<std::string> names;
    if (const QvProfileRecords* records = raceRecords())
        for (const QvLapRecord& r : records->records())
            if (r.track == track) addOnce(names, r.activity);
    return names;
}

void QvPageHOF::setText(const char* component, const std::string& text) {
    if (auto* t = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(mainLayer_, component)))
        t->setTextRaw(text.c_str());
}

void QvPageHOF::beginShow() {
    QvBasicMenuPage::beginShow();
    track_ = 0;
    fillActivities();
}

void QvPageHOF::fillActivities() {
    const std::vector<std::string> all = tracks();
    track_ = all.empty() ? 0 : std::clamp(track_, 0, int(all.size()) - 1);
    activity_ = 0;
    showRanks();
}

void QvPageHOF::showRanks() {
    const std::vector<std::string> all = tracks();
    const std::string track = all.empty() ? std::string() : all[std::size_t(track_)];
    const std::vector<std::string> kinds = activities(track);
    activity_ = kinds.empty() ? 0 : std::clamp(activity_, 0, int(kinds.size()) - 1);
    const std::string activity = kinds.empty() ? std::string() : kinds[std::size_t(activity_)];
    engine::Localization* table = ui().findTextTable("FRONTEND");
    const auto textOf = [&](const char* id) {
        const int index = table ? table->indexOf(id) : -1;
        return index >= 0 ? std::string(table->text(index)) : std::string();
    };
    setText("Track Value", all.empty() ? textOf("STR_HOF_NO_RECORDS") : track);
    setText("Activity Instance Value", activity);
    setText("Record Value", all.empty() ? std::string() : textOf("STR_HOF_BEST_LAP"));
    // The best laps of the activity, whatever the vehicle, fastest first.
    std::vector<const QvLapRecord*> laps;
    if (const QvProfileRecords* records = raceRecords())
        for (const QvLapRecord& r : records->records())
            if (r.track == track && r.activity == activity) laps.push_back(&r);
    std::stable_sort(laps.begin(), laps.end(),
                     [](const QvLapRecord* a, const QvLapRecord* b) { return a->bestLap < b->bestLap; });
    for (int rank = 0; rank < Ranks; ++rank) {
        const QvLapRecord* lap = rank < int(laps.size()) ? laps[std::size_t(rank)] : nullptr;
        const std::string number = std::to_string(rank + 1);
        setText(("Statistic Text " + number).c_str(), lap ? number + ". " + lap->vehicle : std::string());
        setText(("Statistic Value " + number).c_str(), lap ? lapText(lap->bestLap) : std::string());
    }
    // Only the rows with more than one choice take the cursor.
    if (engine::UIComponent* row = qvFindOnLayer(mainLayer_, "Activity Instance"))
        row->setSelectable(kinds.size() > 1 ? 1 : 0);
    if (engine::UIComponent* row = qvFindOnLayer(mainLayer_, "Record")) row->setSelectable(0);
}

void QvPageHOF::onLeftRight(engine::UIInputEvent*, int left) {
    const std::vector<std::string> all = tracks();
    if (isSelectedItem("Track") && !all.empty()) {
        const int n = int(all.size());
        track_ = (track_ + (left ? n - 1 : 1)) % n;
        fillActivities();
    } else if (isSelectedItem("Activity Instance")) {
        const int n = int(activities(all.empty() ? std::string() : all[std::size_t(track_)]).size());
        if (n > 0) activity_ = (activity_ + (left ? n - 1 : 1)) % n;
        showRanks();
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
