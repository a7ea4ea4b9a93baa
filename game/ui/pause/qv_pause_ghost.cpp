#include "game/ui/pause/qv_pause_ghost.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/saves/qv_save_names.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/flows/qv_ui_front_end_flow_charts.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/widgets/qv_ui_keyboard.h"
#include "platform/os/trace.h"

#include <bit>
#include <cmath>
#include <cstdio>

namespace game {

QvPauseGhostOptions::QvPauseGhostOptions(QvUIManager& manager)
    : QvPagePauseMenu(manager), load_(std::make_unique<QvUILoadGhostFlowChart>(qvPagesServices().flows)),
      delete_(std::make_unique<QvUIDeleteGhostFlowChart>(qvPagesServices().flows)) {
    load_->addDoneListener(this);
    delete_->addDoneListener(this);
}

QvPauseGhostOptions::~QvPauseGhostOptions() {
    load_->clearDoneListeners();
    delete_->clearDoneListeners();
}

void QvPauseGhostOptions::applySaveLine() {
    engine::UIListContainer* list = menuList();
    engine::UIComponent* save = list ? list->findComponent("Save") : nullptr;
    if (!save) return;
    QvUIRace* race = ui().race();
    save->setVisible(1);
    save->setSelectable(race && race->ghostRunRecorded(ui().activeLocalPlayer) ? 1 : 0);
    if (const engine::UIComponent* selected = list->getSelectedComponent();
        !selected || !selected->selectable)
        for (int i = 0; i < list->childCount(); ++i)
            if (list->getChild(i)->selectable) {
                list->setSelectedIndex(i);
                break;
            }
}

void QvPauseGhostOptions::loadSettings() {
    applySaveLine();
}

void QvPauseGhostOptions::onAnimOnDone() {
    QvPagePauseMenu::onAnimOnDone();
    applySaveLine();
}

void QvPauseGhostOptions::chooseNextPage() {
    if (isSelectedItem("Save")) {
        nextPage = KeyboardPage;
        return;
    }
    QvPagePauseMenu::chooseNextPage();
}

void QvPauseGhostOptions::goToNextPage() {
    engine::FlowChart* chart = isSelectedItem("Load")     ? static_cast<engine::FlowChart*>(load_.get())
                               : isSelectedItem("Delete") ? static_cast<engine::FlowChart*>(delete_.get())
                                                          : nullptr;
    // A page this interface lacks (the name keyboard) or a chart with nothing to run it: the
    // page stays, so that the pause never ends up without a page to resume it from.
    if (!chart && !ui().findPage(nextPage)) {
        ui().reportMissing("page", nextPage);
        inputEnabled = 1;
        beginShow();
        return;
    }
    if (!chart) {
        QvPagePauseMenu::goToNextPage();
        return;
    }
    const auto& start = qvPagesServices().startChart;
    if (!start) {
        ui().reportMissing("chart runner", isSelectedItem("Load") ? "load ghost" : "delete ghost");
        inputEnabled = 1;
        beginShow();
        return;
    }
    ui().popPage(0, 0, nullptr);
    start(*chart);
}

void QvPauseGhostOptions::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(2);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 0, "STR_SELECT", QvCodeButtonX);
}

void QvPauseGhostOptions::onFlowChartDone(engine::FlowChart* chart) {
    QvUIManager& m = ui();
    if (chart == load_.get() && load_->result == QvResultDone) {
        platform::trace(platform::TraceLevel::Info, "UI",
                        "a saved ghost loaded: the race again from the grid");
        restartPausedActivity(m);
        return;
    }
    if (chart == delete_.get())
        platform::trace(platform::TraceLevel::Info, "UI", "the ghost's delete ended: %s",
                        delete_->result == QvResultDone ? "deleted" : "kept");
    // Saved, deleted, declined, failed or left: the page again, the race still paused.
    if (m.paused()) m.pushPage(PageName, 0);
}

// The ghost lists.

namespace {

constexpr const char* Table = "INGAME";
constexpr const char* ScrollBar = "Scrollbar Items";
constexpr const char* SliderLayer = "WinSlider";
// The details' entries of the race's table, written for the ghost chosen.
constexpr const char* TrackId = "STR_DYN_GHOST_TRACK_NAME";
constexpr const char* EventId = "STR_DYN_GHOST_EVENT_TYPE";
constexpr const char* VehicleId = "STR_DYN_GHOST_VEHICLE_TYPE";
constexpr const char* ClassId = "STR_DYN_GHOST_ENGINE_CLASS";
constexpr const char* TimeId = "STR_DYN_GHOST_BEST_TIME";

std::string tableText(QvUIManager& ui, const char* id) {
    engine::Localization* t = ui.findTextTable(Table);
    return t && id && t->indexOf(id) >= 0 ? std::string(t->getText(id)) : std::string();
}

void writeTableText(QvUIManager& ui, const char* id, const std::string& text) {
    engine::Localization* t = ui.findTextTable(Table);
    const int row = t ? t->indexOf(id) : -1;
    if (row >= 0 && t->setText(row, text.c_str())) ui.refreshStyles(Table);
}

std::string lapText(float seconds) {
    if (!(seconds > 0.0f) || !std::isfinite(seconds) || seconds >= 6000.0f) return {};
    const long hundredths = std::lround(seconds * 100.0f);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld.%02ld", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return text;
}

} // namespace

QvUIDynamicList* QvPagePauseLoadGhost::list() const {
    return dynamic_cast<QvUIDynamicList*>(menuList());
}

void QvPagePauseLoadGhost::showGhosts(const QvGhostHeaderList& list, const char* heading) {
    entries_.clear();
    for (const auto& header : list) {
        Entry e;
        if (header) {
            e.damaged = header->damaged != 0;
            e.name = e.damaged ? damagedGhostLabel(header->folderName) : header->name;
            e.track = header->trackName;
            e.vehicleType = header->vehicleType;
            e.bikeClass = header->bikeClass;
            e.activityType = header->activityType;
            // The ghosts the race saves keep their lap's time as their recording's value.
            e.lapTime = std::bit_cast<float>(header->recordingValue);
        }
        entries_.push_back(std::move(e));
    }
    // The chart's heading names the list's use; without one the page's own title stands.
    const bool deleting = heading && std::string_view(heading) == TRCGhostListPage.deleteHeading;
    const bool loading = heading && std::string_view(heading) == TRCGhostListPage.heading;
    titleId_ = deleting ? "STR_DELETE_GHOST_TITLE" : loading ? "STR_LOAD_GHOST_TITLE" : ownTitle();
    showTitle();
    platform::trace(platform::TraceLevel::Info, "UI", "the ghost list shows %d ghosts", int(entries_.size()));
    refreshList();
}

void QvPagePauseLoadGhost::refreshList() {
    if (QvUIDynamicList* l = list()) {
        l->setFormatter(this);
        l->setItemCount(int(entries_.size()));
        l->refresh();
    }
    showDetails(0);
}

void QvPagePauseLoadGhost::showTitle() {
    // Both lists share their layer: each shows its title whenever it comes up.
    if (auto* title =
            dynamic_cast<engine::UITextComponent*>(mainLayer_ ? mainLayer_->findComponent("Title") : nullptr))
        title->setTextId(titleId().c_str());
}

void QvPagePauseLoadGhost::loadSettings() {
    refreshList();
    showTitle();
}

void QvPagePauseLoadGhost::formatRow(engine::UIComponent* row, int, int dataIndex) {
    auto* text = dynamic_cast<engine::UITextComponent*>(row);
    if (!text) return;
    const bool listed = dataIndex >= 0 && std::size_t(dataIndex) < entries_.size();
    // A save's name is the player's own text, as typed.
    text->setTextRaw(listed ? entries_[std::size_t(dataIndex)].name.c_str() : "");
}

void QvPagePauseLoadGhost::onSelectionChanged(engine::UIComponent*, int, int dataIndex) {
    showDetails(dataIndex);
}

void QvPagePauseLoadGhost::showDetails(int index) {
    const Entry* e =
        index >= 0 && std::size_t(index) < entries_.size() ? &entries_[std::size_t(index)] : nullptr;
    // A damaged ghost, or none, shows no details.
    if (e && e->damaged) e = nullptr;
    char id[32] = {};
    std::string vehicle, engineClass, event;
    // The name of the event the ghost's activity belongs to; none for a ghost saved without one.
    if (e && e->activityType >= 0)
        getEventName(event, getEventTypeOfActivity(e->activityType),
                     [this](const char* textId) { return tableText(ui(), textId); });
    if (e && e->vehicleType >= 0 && e->vehicleType <= 8) {
        std::snprintf(id, sizeof id, "STR_GHOST_VEHICLE_%d", e->vehicleType);
        vehicle = tableText(ui(), id);
        if (e->vehicleType == 0 && e->bikeClass >= 0 && e->bikeClass <= 3) {
            std::snprintf(id, sizeof id, "STR_GHOST_CLASS_%d", e->bikeClass);
            engineClass = tableText(ui(), id);
        }
    }
    writeTableText(ui(), TrackId, e ? e->track : std::string());
    writeTableText(ui(), EventId, event);
    writeTableText(ui(), VehicleId, vehicle);
    writeTableText(ui(), ClassId, engineClass);
    writeTableText(ui(), TimeId, e ? lapText(e->lapTime) : std::string());
}

void QvPagePauseLoadGhost::beginShow() {
    QvPagePauseMenu::beginShow();
    showTitle();
    showLines(1, false);
    if (engine::UIComponent* bar = mainLayer_ ? mainLayer_->findComponent(ScrollBar) : nullptr)
        bar->setVisible(0);
}

void QvPagePauseLoadGhost::onAnimOnDone() {
    QvPagePauseMenu::onAnimOnDone();
    const QvUIDynamicList* l = list();
    const bool more = l && int(entries_.size()) > l->visibleRows();
    if (engine::UIComponent* bar = mainLayer_ ? mainLayer_->findComponent(ScrollBar) : nullptr)
        bar->setVisible(more ? 1 : 0);
    if (engine::UILayer* slider = ui().findLayer(SliderLayer)) slider->setVisible(more ? 1 : 0);
}

void QvPagePauseLoadGhost::onAccept(engine::UIInputEvent*) {
    const QvUIDynamicList* l = list();
    const int index = l ? l->getSelectedItemIndex() : -1;
    if (index < 0 || std::size_t(index) >= entries_.size()) return;
    playSound(acceptSound);
    // The chart takes the page off the stack with the choice.
    sendSaveListChoice(index);
}

void QvPagePauseLoadGhost::onBack(engine::UIInputEvent*) {
    playSound(backSound);
    if (ui().isPageOnStack(this, 0)) ui().popPage(0, 0, nullptr);
    sendSaveListChoice(-1);
}

void QvPagePauseLoadGhost::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(2);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 0, "STR_SELECT", QvCodeButtonX);
}

// The name keyboard.

QvPagePauseSaveGhost::QvPagePauseSaveGhost(QvUIManager& manager)
    : QvTextEntry(manager), save_(std::make_unique<QvUISaveGhostFlowChart>(qvPagesServices().flows)) {
    save_->addDoneListener(this);
}

QvPagePauseSaveGhost::~QvPagePauseSaveGhost() {
    save_->clearDoneListeners();
}

QvUIVisualKeyboard* QvPagePauseSaveGhost::keyboard() const {
    return dynamic_cast<QvUIVisualKeyboard*>(keyboard_);
}

void QvPagePauseSaveGhost::update(float dt) {
    QvTextEntry::update(dt);
    if (const QvUIVisualKeyboard* k = keyboard()) keys_.show(mainLayer_, *k);
}

void QvPagePauseSaveGhost::onPointer(float x, float y, int button) {
    QvUIVisualKeyboard* k = keyboard();
    if (!k || !inputEnabled || !topState) return;
    if (keys_.pointer(*k, x, y, button, ui().getUser(0)) != QvKeyboardKeys::Press::Done) return;
    fromMouse = true;
    onAccept(nullptr);
    fromMouse = false;
}

void QvPagePauseSaveGhost::beginShow() {
    QvTextEntry::beginShow();
    if (const QvUIVisualKeyboard* k = keyboard()) keys_.show(mainLayer_, *k);
    if (auto* keyboard = dynamic_cast<QvUIVisualKeyboard*>(keyboard_)) {
        keyboard->setMaxLength(MaxNameLength);
        // The name becomes a save folder's: only the characters of the save-name rule.
        keyboard->nameEntry = 1;
        // Each name starts on the first key.
        keyboard->row = keyboard->column = 0;
        keyboard->refresh();
    }
    setText(FirstName);
    inputEnabled = 1;
}

void QvPagePauseSaveGhost::onAccept(engine::UIInputEvent*) {
    const QvTextEntryKeyboard* k = keys();
    if (!fromMouse && !(k && k->cursorOnDoneKey())) return;
    const char* typed = getText();
    enter(typed ? typed : "");
}

bool QvPagePauseSaveGhost::enter(const char* typed) {
    const std::string name = saveNameOf(typed ? typed : "");
    if (name.find_first_not_of(' ') == std::string::npos) {
        // The keyboard stays for another name once the popup goes.
        inputEnabled = 0;
        showPopupMessage(ui(), "STR_GHOST_TITLE_SAVE", "STR_GHOST_INVALID_NAME", this, "STR_OK", Table,
                         "TRC");
        if (!ui().findPage(QvPagePopup::PageName)) inputEnabled = 1;
        return false;
    }
    const auto& start = qvPagesServices().startChart;
    if (!start) {
        ui().reportMissing("chart runner", "save ghost");
        return false;
    }
    playSound(acceptSound);
    platform::trace(platform::TraceLevel::Info, "UI", "the ghost to be saved as %s", name.c_str());
    ui().popPage(0, 0, nullptr);
    // The chart's chain is made with the name; the game's runner gives it the race's services.
    start(*save_);
    save_->startSave(name);
    return true;
}

void QvPagePauseSaveGhost::onBack(engine::UIInputEvent* event) {
    QvTextEntry::onBack(event);
}

void QvPagePauseSaveGhost::onStartButton(engine::UIInputEvent*) {
    playSound(backSound);
    resumePausedRace(ui());
}

void QvPagePauseSaveGhost::onPopupResult(QvPagePopup* popup, int) {
    if (popup) popup->removeListener(this);
    ui().popPage(0, 0, nullptr);
    inputEnabled = 1;
}

void QvPagePauseSaveGhost::onFlowChartDone(engine::FlowChart*) {
    platform::trace(platform::TraceLevel::Info, "UI", "the ghost's save ended: %s",
                    save_->result == QvResultDone ? "saved" : "not saved");
    if (ui().paused()) ui().pushPage(QvPauseGhostOptions::PageName, 0);
}

} // namespace game
