#include "game/ui/pause/qv_pause_pages.h"

#include "engine/core/data/localization.h"
#include "engine/core/data/param_file.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_param_reading.h"
#include "engine/ui/ui_text_component.h"
#include "engine/ui/ui_user.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pause/qv_pause_activity.h"
#include "game/ui/pause/qv_pause_ghost.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cctype>

namespace game {

namespace {

constexpr const char* Table = "INGAME";
constexpr const char* CursorName = "Cursor";

engine::UIComponent* lineNamed(engine::UIListContainer* list, const char* name) {
    if (!list) return nullptr;
    for (int i = 0; i < list->childCount(); ++i)
        if (engine::UIComponent* line = list->getChild(i); line && engine::sameUIName(line->name(), name))
            return line;
    return nullptr;
}

void selectFirstSelectable(engine::UIListContainer* list) {
    if (!list) return;
    for (int i = 0; i < list->childCount(); ++i)
        if (engine::UIComponent* line = list->getChild(i); line && line->selectable) {
            list->setSelectedIndex(i);
            return;
        }
}

} // namespace

// QvPagePauseMenu

QvPagePauseMenu::QvPagePauseMenu(QvUIManager& manager) : QvBasicMenuPage(manager) {}

int QvPagePauseMenu::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = QvBasicMenuPage::load(name, cfg);
    if (cfg.selectSection(name)) {
        backgroundLayerName = engine::readUIText(cfg, "BackgroundLayer", "", NameCapacity);
        backgroundName = engine::readUIText(cfg, "BackgroundName", "Background", NameCapacity);
    }
    return loaded;
}

void QvPagePauseMenu::onLoaded() {
    QvBasicMenuPage::onLoaded();
    // A missing background is no fault: the page shows without it.
    backgroundLayer_ = backgroundLayerName.empty() ? nullptr : manager_.findLayer(backgroundLayerName);
    background_ = backgroundLayer_ ? backgroundLayer_->findComponent(backgroundName) : nullptr;
    if (!background_ && mainLayer_) background_ = mainLayer_->findComponent(backgroundName);
}

void QvPagePauseMenu::applyActivePlayer() {
    // Only the pausing first player's controller drives the page.
    listenToUser1 = ui().activeLocalPlayer == 0 ? 1 : 0;
    QvBasicMenuPage::applyActivePlayer();
}

void QvPagePauseMenu::showLines(int on, bool recursive) {
    engine::UIListContainer* list = menuList();
    if (!list) return;
    if (recursive) {
        list->setVisibleAll(on, 1);
        list->setVisible(1);
        return;
    }
    for (int i = 0; i < list->childCount(); ++i)
        if (engine::UIComponent* line = list->getChild(i)) line->setVisible(on);
}

void QvPagePauseMenu::showCursor(int on) {
    if (engine::UIComponent* cursor = mainLayer_ ? mainLayer_->findComponent(CursorName) : nullptr)
        cursor->setVisible(on);
}

void QvPagePauseMenu::beginShow() {
    QvBasicMenuPage::beginShow();
    if (background_) background_->setVisible(0);
    // Without a movie to bring the lines in, they show at once.
    if (movie()) {
        showLines(0, true);
        showCursor(0);
    } else {
        if (background_) background_->setVisible(1);
        // Whole: the last hide took the lines' labels and values with them.
        showLines(1, true);
        showCursor(1);
    }
}

void QvPagePauseMenu::onAnimOnDone() {
    QvBasicMenuPage::onAnimOnDone();
    showCursor(1);
    if (background_) background_->setVisible(1);
    if (menuList()) menuList()->setVisible(1);
}

void QvPagePauseMenu::onHideStarted() {
    QvBasicMenuPage::onHideStarted();
    showLines(0, true);
    showCursor(0);
    if (background_) background_->setVisible(0);
}

void QvPagePauseMenu::onStartButton(engine::UIInputEvent*) {
    playSound(backSound);
    resumePausedRace(ui());
}

void formatPauseListRow(engine::UIComponent* row, std::string_view name, std::size_t longest) {
    auto* text = dynamic_cast<engine::UITextComponent*>(row);
    if (!text) return;
    std::string shown(name.substr(0, longest));
    std::transform(shown.begin(), shown.end(), shown.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    text->setTextRaw(shown.c_str());
}

// QvPagePauseNameList

QvUIDynamicList* QvPagePauseNameList::list() const {
    return dynamic_cast<QvUIDynamicList*>(menuList());
}

void QvPagePauseNameList::fillList() {
    if (QvUIDynamicList* l = list()) {
        l->setFormatter(this);
        l->setItemCount(entryCount());
    }
}

void QvPagePauseNameList::showList(bool on) {
    const QvUIDynamicList* l = list();
    const bool more = on && l && entryCount() > l->visibleRows();
    if (engine::UIComponent* bar = mainLayer_ ? mainLayer_->findComponent("Scrollbar Items") : nullptr)
        bar->setVisible(more ? 1 : 0);
    if (engine::UILayer* slider = ui().findLayer("WinSlider")) slider->setVisible(more ? 1 : 0);
    // The rows with an entry shown, the others hidden.
    if (QvUIDynamicList* dynamic = list(); dynamic && on) {
        dynamic->setVisibleAll(1, 1);
        dynamic->refresh();
    } else if (menuList()) {
        menuList()->setVisible(on ? 1 : 0);
    }
    showCursor(on ? 1 : 0);
    if (background_) background_->setVisible(on ? 1 : 0);
}

void QvPagePauseNameList::onAnimOnDone() {
    QvPagePauseMenu::onAnimOnDone();
    showList(true);
}

void QvPagePauseNameList::onHideStarted() {
    showList(false);
    QvPagePauseMenu::onHideStarted();
}

void QvPagePauseNameList::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(2);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 0, "STR_SELECT", QvCodeButtonX);
}

// QvPagePauseMainBase

bool askPauseQuestion(QvUIManager& m, QvPopupListener& listener, const char* message, int yes, int no) {
    if (m.race()) m.race()->stopRumble();
    auto* popup = dynamic_cast<QvPagePopup*>(m.findPage(QvPagePopup::PageName));
    if (!popup) {
        m.reportMissing("page", QvPagePopup::PageName);
        return false;
    }
    popup->setStringTable(Table);
    popup->setTexts(Table, "STR_WARNING", message);
    engine::Localization* table = m.findTextTable(Table);
    QvTextRef buttons[2] = {{table, -1}, {table, -1}};
    if (table) {
        buttons[0].index = std::max(0, table->indexOf("STR_YES"));
        buttons[1].index = std::max(0, table->indexOf("STR_NO"));
    }
    popup->setButtons(2, buttons, 1);
    popup->setButtonResults(2, yes, no);
    popup->removeListener(popup);
    popup->addListener(&listener);
    return true;
}

void returnFromPauseQuestion(QvPagePopup* popup, QvPage& page) {
    QvUIManager& m = page.ui();
    if (!popup || !m.isPageOnStack(popup, 0)) return;
    m.popPage(0, 0, nullptr);
    if (m.isPageOnStack(&page, 0)) {
        page.inputEnabled = 1;
        page.enteredForward = 0;
        page.beginShow();
    } else {
        m.pushPage(page.name(), 0);
    }
}

void QvPagePauseMainBase::askQuestion(const char* message, int yes, int no) {
    lastQuestion = message ? message : "";
    // Without the popup the question cannot be asked: the page stays as it is.
    nextPage = askPauseQuestion(ui(), *this, message, yes, no) ? QvPagePopup::PageName : name();
}

void QvPagePauseMainBase::chooseNextPage() {
    QvUIRace* race = ui().race();
    if (isSelectedItem("Quick Race")) {
        if (!race || !race->userTrackMode()) nextPage = "Pause Quick Race";
        return;
    }
    if (isSelectedItem("Quit")) {
        askQuestion(race && race->networkMode() != 0 ? "STR_QUIT_QUESTION_NETWORK" : "STR_QUIT_QUESTION",
                    QvPauseQuit, QvPauseNo);
        return;
    }
    QvBasicMenuPage::chooseNextPage();
}

void QvPagePauseMainBase::onStartButton(engine::UIInputEvent*) {
    playSound(backSound);
    startHide(0);
}

void QvPagePauseMainBase::onAnimOffDone() {
    if (goingForward && !isSelectedItem("Resume")) {
        QvBasicMenuPage::onAnimOffDone();
        return;
    }
    resumePausedRace(ui());
}

bool QvPagePauseMainBase::handleCommonResult(QvPagePopup* popup, int result) {
    if (popup) popup->removeListener(this);
    switch (result) {
    case QvPauseNo:
        // The question goes; this page comes back with its line as it was.
        returnFromPauseQuestion(popup, *this);
        return true;
    case QvPauseQuit:
        quitRaceToFrontEnd(ui());
        return true;
    default:
        return false;
    }
}

void QvPagePauseMainBase::onPopupResult(QvPagePopup* popup, int result) {
    handleCommonResult(popup, result);
}

// QvPagePauseMainSingle

void QvPagePauseMainSingle::chooseNextPage() {
    if (isSelectedItem("Restart")) {
        askQuestion("STR_RESTART_QUESTION", QvPauseRestart, QvPauseNo);
        return;
    }
    QvPagePauseMainBase::chooseNextPage();
}

void QvPagePauseMainSingle::beginShow() {
    const bool justPushed = previousPage.empty() && nextPage.empty();
    QvPagePauseMainBase::beginShow();
    if (justPushed)
        if (engine::UIComponent* resume = lineNamed(menuList(), "Resume"))
            menuList()->selectComponent(resume);
}

void QvPagePauseMainSingle::onPopupResult(QvPagePopup* popup, int result) {
    if (result == QvPauseRestart || result == QvPauseRestartClearGhost) {
        if (popup) popup->removeListener(this);
        restartPausedActivity(ui());
        return;
    }
    handleCommonResult(popup, result);
}

// QvPagePauseMainActivity

void QvPagePauseMainActivity::loadSettings() {
    engine::UIListContainer* list = menuList();
    if (!list) return;
    QvUIRace* race = ui().race();
    const int type = race ? race->activityType(ui().activeLocalPlayer) : -1;
    // The free ride is offered when the track has one to go to; another track when the track
    // list has any.
    bool freeRide = false;
    if (race)
        for (const QvUIActivityChoice& a : race->trackActivities())
            freeRide = freeRide || (a.type == FreeRide && a.takesPlayer && a.unlocked);
    if (engine::UIComponent* quit = lineNamed(list, "Quit Activity"))
        quit->setSelectable(type != FreeRide && freeRide ? 1 : 0);
    if (engine::UIComponent* other = lineNamed(list, "Event Type"))
        other->setSelectable(race && !race->listedActivities().empty() ? 1 : 0);
    otherActivityOffered = !buildChoosableActivities(ui()).empty();
    if (engine::UIComponent* choose = lineNamed(list, "Pause Choose Activity"))
        choose->setSelectable(otherActivityOffered ? 1 : 0);
    const engine::UIComponent* selected = list->getSelectedComponent();
    if (!selected || !selected->selectable) {
        if (engine::UIComponent* resume = lineNamed(list, "Resume"))
            list->selectComponent(resume);
        else
            selectFirstSelectable(list);
    }
}

void QvPagePauseMainActivity::saveSettings() {
    auto* options =
        dynamic_cast<QvPagePauseActivityOptions*>(ui().findPage(QvPagePauseActivityOptions::PageName));
    if (isSelectedItem("Quit Activity"))
        askQuestion("STR_WARNING_QUIT_ACTIVITY", QvPauseQuitActivity, QvPauseNo);
    else if (options && isSelectedItem(QvPagePauseChooseActivity::PageName))
        options->pendingAction = QvPagePauseActivityOptions::SwitchActivity;
    else if (options && isSelectedItem(QvPagePauseActivityOptions::PageName))
        options->pendingAction = QvPagePauseActivityOptions::RestartWithOptions;
}

void QvPagePauseMainActivity::chooseNextPage() {
    QvUIRace* race = ui().race();
    if (isSelectedItem("Quick Race") && race && race->userTrackMode()) {
        nextPage = "Pause Custom Tracks";
        return;
    }
    if (isSelectedItem("Quit Activity")) {
        nextPage = QvPagePopup::PageName;
        return;
    }
    QvPagePauseMainSingle::chooseNextPage();
}

void QvPagePauseMainActivity::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(1);
    bar->setButton(0, 0, "STR_SELECT", QvCodeButtonX);
}

void QvPagePauseMainActivity::beginShow() {
    QvUIRace* race = ui().race();
    const bool testTrack = race && race->testTrackMode();
    if (engine::sameUIName(name(), "pause main activity")) {
        if (auto* quit = dynamic_cast<engine::UITextComponent*>(lineNamed(menuList(), "Quit")))
            quit->setTextId(testTrack ? "STR_START_SELECT_QUIT_EDITOR" : "STR_START_SELECT_QUIT");
        if (testTrack)
            if (engine::UIComponent* quick = lineNamed(menuList(), "Quick Race")) quick->setSelectable(0);
    }
    // The line selection stays as it was: the single page picks "Resume" on a fresh pause.
    const int kept = enteredForward;
    enteredForward = 0;
    QvPagePauseMainSingle::beginShow();
    enteredForward = kept;
    loadSettings();
}

void QvPagePauseMainActivity::onAnimOnDone() {
    QvPagePauseMainSingle::onAnimOnDone();
    showLines(1, false);
}

void QvPagePauseMainActivity::onPopupResult(QvPagePopup* popup, int result) {
    if (result != QvPauseQuitActivity && result != QvPauseFollowYes && result != QvPauseFollowNo) {
        QvPagePauseMainSingle::onPopupResult(popup, result);
        return;
    }
    if (popup) popup->removeListener(this);
    auto* options =
        dynamic_cast<QvPagePauseActivityOptions*>(ui().findPage(QvPagePauseActivityOptions::PageName));
    if (!options) {
        ui().reportMissing("page", QvPagePauseActivityOptions::PageName);
        returnFromPauseQuestion(popup, *this);
        return;
    }
    if (result == QvPauseQuitActivity) {
        // Two players together: the other one is asked whether to come along first.
        const void* freeRide = nullptr;
        if (QvUIRace* race = ui().race())
            for (const QvUIActivityChoice& a : race->trackActivities())
                if (a.type == FreeRide) freeRide = a.identity;
        if (twoPlayerRelation(ui(), freeRide) == 1) {
            if (popup && ui().isPageOnStack(popup, 0)) ui().popPage(0, 0, nullptr);
            askQuestion("STR_WARNING_LEAVING_ACTIVITY", QvPauseFollowYes, QvPauseFollowNo);
            if (nextPage == QvPagePopup::PageName) ui().pushPage(QvPagePopup::PageName, 0);
            return;
        }
    }
    options->follow = result == QvPauseFollowYes;
    // Back to the track's free ride, from its start.
    if (!options->returnToFreeRide()) {
        ui().reportMissing("activity", "free ride");
        returnFromPauseQuestion(popup, *this);
    }
}

// QvPagePauseMainGhost

void QvPagePauseMainGhost::loadSettings() {
    QvUIRace* race = ui().race();
    const bool freeRide = race && race->activityType(ui().activeLocalPlayer) == FreeRide;
    for (const char* line : {"Ghost Save Options", "Clear Ghost Restart"})
        if (engine::UIComponent* c = lineNamed(menuList(), line)) c->setSelectable(freeRide ? 0 : 1);
    QvPagePauseMainActivity::loadSettings();
}

void QvPagePauseMainGhost::chooseNextPage() {
    if (isSelectedItem("Ghost Save Options")) {
        nextPage = "Pause Ghost Options";
        return;
    }
    if (isSelectedItem("Clear Ghost Restart")) {
        if (QvUIRace* race = ui().race()) race->stopRumble();
        askQuestion("STR_RESTART_CLEAR_GHOST_QUESTION", QvPauseRestartClearGhost, QvPauseNo);
        return;
    }
    QvPagePauseMainActivity::chooseNextPage();
}

void QvPagePauseMainGhost::onPopupResult(QvPagePopup* popup, int result) {
    // The ghost goes before the restart, which then starts the race without it.
    if (result == QvPauseRestartClearGhost)
        if (QvUIRace* race = ui().race()) race->clearGhost(ui().activeLocalPlayer);
    QvPagePauseMainActivity::onPopupResult(popup, result);
}

// QvPagePauseMainNetwork

void QvPagePauseMainNetwork::beginShow() {
    QvPagePauseMainActivity::beginShow();
    if (QvUIRace* race = ui().race()) race->stopRumble();
    if (mainLayer_)
        if (engine::UIComponent* icons = mainLayer_->findComponent("Online Icons")) icons->setVisible(0);
    QvUIRace* race = ui().race();
    if (race && race->networkMode() == 2) {
        if (engine::UIComponent* players = lineNamed(menuList(), "Player List")) players->setSelectable(0);
        for (const char* hidden : {"Request", "Invite"})
            if (engine::UIComponent* c = mainLayer_ ? mainLayer_->findComponent(hidden) : nullptr)
                c->setVisible(0);
    }
}

// The shared operations.

void quitRaceToFrontEnd(QvUIManager& ui) {
    QvUIRace* race = ui.race();
    if (!race) return;
    race->pauseWorld(true);
    if (race->networkGame())
        race->setAfterRacePage(race->hostsNetworkGame() ? "Network Lobby Host" : "Network Lobby Client");
    else
        race->stopActivity();
    race->leaveRace();
}

void restartPausedActivity(QvUIManager& ui) {
    QvUIRace* race = ui.race();
    if (!race) return;
    if (race->championshipCurrent()) race->resetChampionshipWeek();
    resumePausedRace(ui);
    race->restartActivity();
}

void resumePausedRace(QvUIManager& ui) {
    QvUIRace* race = ui.race();
    // A resume with nothing paused leaves everything as it is.
    if (!ui.paused()) {
        if (race) race->pauseWorld(false);
        return;
    }
    ui.setPaused(0, 0, 0);
    if (race) race->pauseWorld(false);
    platform::trace(platform::TraceLevel::Info, "UI", "the race resumed");
}

QvPauseRequest requestPause(QvUIManager& ui) {
    QvUIRace* race = ui.race();
    if (!race) return QvPauseRequest::NotAllowed;
    if (ui.paused()) return QvPauseRequest::AlreadyPaused;
    // The interface lacks the situation's page: the race goes on rather than stand still
    // with nothing to resume it.
    const std::string wanted = ui.choosePausePage();
    if (!ui.findPage(wanted)) {
        ui.reportMissing("page", wanted);
        return QvPauseRequest::NotAllowed;
    }
    race->pauseWorld(true);
    ui.setPaused(1, 1, 0);
    platform::trace(platform::TraceLevel::Info, "UI", "the race paused under %s", wanted.c_str());
    return QvPauseRequest::Opened;
}

bool pauseKeyWhilePaused(QvUIManager& ui) {
    if (!ui.paused()) return false;
    // The pause pages and the ghost's name keyboard resume as their start button does.
    engine::UIPage* top = ui.getTopPage(0);
    QvPage* page = dynamic_cast<QvPagePauseMenu*>(top);
    if (!page) page = dynamic_cast<QvPagePauseSaveGhost*>(top);
    if (!page || !page->inputEnabled) return false;
    page->onStartButton(nullptr);
    return true;
}

} // namespace game
