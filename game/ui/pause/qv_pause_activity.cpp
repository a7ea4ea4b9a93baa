#include "game/ui/pause/qv_pause_activity.h"

#include "engine/ui/ui_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/pages/qv_pages_settings.h"
#include "game/ui/widgets/qv_ui_small_widgets.h"
#include "game/ui/widgets/qv_ui_toggles.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <string>

namespace game {

int twoPlayerRelation(int localPlayers, const void* pausing, const void* other, const void* target) {
    if (localPlayers < 2) return 4;
    if (pausing == other) return target == other ? 0 : 1;
    return target == other ? 2 : 3;
}

int twoPlayerRelation(const QvUIManager& ui, const void* target) {
    const QvUIRace* race = ui.race();
    if (!race) return 4;
    const int player = ui.activeLocalPlayer;
    return twoPlayerRelation(race->localPlayerCount(), race->activityOf(player), race->activityOf(1 - player),
                             target);
}

std::vector<QvUIActivityChoice> buildChoosableActivities(const QvUIManager& ui) {
    std::vector<QvUIActivityChoice> offered;
    const QvUIRace* race = ui.race();
    if (!race) return offered;
    const int player = ui.activeLocalPlayer;
    const bool ghost = race->ghostMode(player);
    const void* own = race->activityOf(player);
    for (QvUIActivityChoice& a : race->trackActivities()) {
        if (!a.unlocked || !a.takesPlayer || (own && a.identity == own)) continue;
        if (ghost && a.type != ActivityFreeRide && !activityTypeAllowsGhost(a.type)) continue;
        offered.push_back(std::move(a));
    }
    return offered;
}

namespace {

constexpr const char* DefaultPosition = "STR_DEFAULT_POSITION";
constexpr const char* CurrentPosition = "STR_CURRENT_POSITION";
constexpr const char* StartPositionControl = "Free Ride Start Position Value";

} // namespace

QvPagePauseActivityOptions::QvPagePauseActivityOptions(QvUIManager& manager)
    : QvPagePauseOptionPage(manager), controls_(std::make_unique<QvPageOptionControls>(*this)) {}
QvPagePauseActivityOptions::~QvPagePauseActivityOptions() = default;

void QvPagePauseActivityOptions::arrangeRows() {
    engine::UIListContainer* list = menuList();
    if (!list) return;
    const int kind = type_ >= 0 ? getActivityKind(type_) : ActivityKindFreeRide;
    const bool freeRide = kind == ActivityKindFreeRide;
    const bool ghost = edited_.raceMode == QvActivitySettings::RaceGhost;
    int shown = 0;
    for (int i = 0; i < list->childCount(); ++i) {
        engine::UIComponent* row = list->getChild(i);
        const std::string name(row->name());
        bool offered = !freeRide;
        if (name == StartPositionRow) offered = freeRide;
        if (name == LapsRow) offered = kind == ActivityKindRace;
        if (name == DurationRow) offered = kind == ActivityKindScore;
        // A ghost race is the player's alone: no opponents to count or to set the skill of.
        if (name == OpponentsRow || name == DifficultyRow) offered = offered && !ghost;
        row->setSelectable(offered ? 1 : 0);
        row->setVisible(offered ? 1 : 0);
        if (!offered) continue;
        float x = 0, y = 0;
        row->getPosition(&x, &y);
        row->setPosition(x, float(shown++) * Spacing);
    }
    const engine::UIComponent* selected = list->getSelectedComponent();
    if (!selected || !selected->selectable)
        for (int i = 0; i < list->childCount(); ++i)
            if (list->getChild(i)->selectable) {
                list->setSelectedIndex(i);
                break;
            }
}

void QvPagePauseActivityOptions::setTarget(const QvUIActivityChoice& target, int action) {
    target_ = target;
    pendingAction = action;
    if (target.settings)
        target.settings->copyTo(edited_, false);
    else
        edited_ = QvActivitySettings{};
    type_ = target.type;
}

void QvPagePauseActivityOptions::bindOptions(int type, bool ghost) {
    QvSettings* settings = QvSettings::current();
    if (!settings) return;
    // The race-mode rule: a ghost race stays one, nothing else becomes one.
    if (ghost)
        edited_.raceMode = QvActivitySettings::RaceGhost;
    else if (edited_.raceMode == QvActivitySettings::RaceGhost)
        edited_.raceMode = QvActivitySettings::RaceCompetition;
    options_ = std::make_unique<QvEventOptionControls>(*settings, *controls_, edited_, type);
    options_->refreshValues();
    controls_->setTextEnabled(QvEventOptionControls::RaceModeControl, "STR_GHOST_RACING", ghost);
    controls_->setTextEnabled(QvEventOptionControls::RaceModeControl, "STR_SINGLE_PLAY", !ghost);
    controls_->setTextEnabled(QvEventOptionControls::RaceModeControl, "STR_PRACTICE", !ghost);
    // The opponents rule: a restart that keeps the racers the world has offers no more than
    // those; one that can make them anew, and another activity, as many as the spinner offers
    // and the race can make.
    if (auto* spinner =
            dynamic_cast<QvUISpinner*>(qvFindOnLayer(mainLayer_, QvEventOptionControls::OpponentsControl))) {
        if (spinnerMax_ < 0) spinnerMax_ = spinner->max;
        const QvUIRace* race = ui().race();
        const int most = race ? race->mostOpponents(ui().activeLocalPlayer) : -1;
        spinner->max = pendingAction != RestartWithOptions ? spinnerMax_
                       : most >= 0                         ? std::min(spinnerMax_, most)
                                                           : std::max(0, edited_.opponentCount);
        spinner->min = std::min(spinner->min, spinner->max);
        spinner->setValue(std::clamp(edited_.opponentCount, spinner->min, spinner->max), 0);
    }
    controls_->setText(StartPositionControl,
                       edited_.startPointChoice != 0 ? DefaultPosition : CurrentPosition);
    options_->updateEnabled();
}

void QvPagePauseActivityOptions::loadSettings() {
    QvUIRace* race = ui().race();
    const int player = ui().activeLocalPlayer;
    options_.reset();
    if (previousPage.find("Choose Activity") != std::string::npos)
        if (auto* chooser = dynamic_cast<QvPagePauseChooseActivity*>(ui().findPage(previousPage));
            chooser && chooser->chosen())
            setTarget(*chooser->chosen(), SwitchActivity);
    // From a main pause page: the player's own activity, restarted with the options.
    if (previousPage.find("Main") != std::string::npos) pendingAction = RestartWithOptions;
    if (!race) {
        type_ = -1;
        arrangeRows();
        return;
    }
    if (pendingAction == RestartWithOptions) {
        type_ = race->activitySettings(player, edited_) ? race->activityType(player) : -1;
        if (type_ < 0) {
            arrangeRows();
            return;
        }
    }
    if (pendingAction != RestartWithOptions && getActivityKind(type_) != ActivityKindFreeRide) {
        // Another activity is raced as the player races now; its definition without opponents
        // of its own takes as many as the race offers.
        QvActivitySettings now;
        if (race->activitySettings(player, now)) edited_.raceMode = now.raceMode;
        if (edited_.opponentCount <= 0)
            if (auto* spinner = dynamic_cast<QvUISpinner*>(
                    qvFindOnLayer(mainLayer_, QvEventOptionControls::OpponentsControl))) {
                if (spinnerMax_ < 0) spinnerMax_ = spinner->max;
                edited_.opponentCount = spinnerMax_;
            }
    }
    bindOptions(type_, race->ghostMode(player));
    arrangeRows();
}

void QvPagePauseActivityOptions::saveSettings() {
    if (options_) options_->applyToActivity();
    edited_.startPointChoice = controls_->text(StartPositionControl) == DefaultPosition ? 1 : 0;
}

void QvPagePauseActivityOptions::onLeftRight(engine::UIInputEvent*, int) {
    if (options_) options_->updateEnabled();
}

void QvPagePauseActivityOptions::askConfirmation() {
    const char* message = pendingAction == SwitchActivity   ? "STR_WARNING_SWITCH_ACTIVITY"
                          : pendingAction == LoadOtherTrack ? "STR_WARNING_LOAD_WORLD"
                                                            : "STR_WARNING_RESTART_ACTIVITY";
    nextPage = askPauseQuestion(ui(), *this, message, QvPauseFollowYes, QvPauseFollowNo)
                   ? QvPagePopup::PageName
                   : name();
}

void QvPagePauseActivityOptions::chooseNextPage() {
    QvUIRace* race = ui().race();
    const int player = ui().activeLocalPlayer;
    const void* target =
        pendingAction == RestartWithOptions ? (race ? race->activityOf(player) : nullptr) : target_.identity;
    const int relation = twoPlayerRelation(ui(), target);
    // Joining the other player, or leaving with the other player's yes given already: at once.
    if (relation == 2 || (relation == 1 && follow)) {
        nextPage.clear();
        runPendingAction();
        return;
    }
    askConfirmation();
}

void QvPagePauseActivityOptions::goToNextPage() {
    // Nothing left to show after an action that ran at once: the race goes on.
    if (nextPage.empty()) return;
    QvPagePauseOptionPage::goToNextPage();
}

void QvPagePauseActivityOptions::goBack() {
    const bool alone = previousPage.empty();
    QvPagePauseOptionPage::goBack();
    // Opened with no page before it: back is the way into the race again.
    if (alone && ui().paused()) resumePausedRace(ui());
}

void QvPagePauseActivityOptions::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(2);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 0, "STR_START", QvCodeAccept);
}

bool QvPagePauseActivityOptions::returnToFreeRide() {
    QvUIRace* race = ui().race();
    if (!race) return false;
    for (const QvUIActivityChoice& a : race->trackActivities()) {
        if (a.type != ActivityFreeRide || !a.takesPlayer) continue;
        setTarget(a, SwitchActivity);
        edited_.raceMode = race->ghostMode(ui().activeLocalPlayer) ? QvActivitySettings::RaceGhost
                                                                   : QvActivitySettings::RacePractice;
        edited_.startPointChoice = 1;
        runPendingAction();
        return true;
    }
    return false;
}

void QvPagePauseActivityOptions::runPendingAction() {
    QvUIManager& m = ui();
    QvUIRace* race = m.race();
    const int player = m.activeLocalPlayer;
    resumePausedRace(m);
    if (!race) return;
    if (pendingAction == SwitchActivity || pendingAction == LoadOtherTrack) {
        if (race->switchActivity(player, target_, edited_))
            platform::trace(platform::TraceLevel::Info, "UI", "the race goes to %s%s%s", target_.name.c_str(),
                            target_.track.empty() ? "" : " of ", target_.track.c_str());
        else
            m.reportMissing("activity", target_.name);
        return;
    }
    if (race->restartWithSettings(player, edited_))
        platform::trace(platform::TraceLevel::Info, "UI", "the activity again from the grid with %d laps",
                        int(edited_.laps));
}

void QvPagePauseActivityOptions::onPopupResult(QvPagePopup* popup, int result) {
    if (popup) popup->removeListener(this);
    // The first player's controller drives the pages again whatever the answer.
    listenToUser1 = 1;
    if (result == QvPauseFollowNo) {
        returnFromPauseQuestion(popup, *this);
        return;
    }
    runPendingAction();
}

// QvPagePauseChooseActivity

QvPagePauseActivityOptions* QvPagePauseChooseActivity::options() const {
    return dynamic_cast<QvPagePauseActivityOptions*>(ui().findPage(QvPagePauseActivityOptions::PageName));
}

const QvUIActivityChoice* QvPagePauseChooseActivity::chosen() const {
    const QvUIDynamicList* l = list();
    const int index = l ? l->getSelectedItemIndex() : -1;
    return index >= 0 && std::size_t(index) < offered_.size() ? &offered_[std::size_t(index)] : nullptr;
}

void QvPagePauseChooseActivity::beginShow() {
    offered_ = buildChoosableActivities(ui());
    fillList();
    QvPagePauseMenu::beginShow();
    showLines(0, false);
    showList(false);
    // Without a movie to bring the list in, it shows at once.
    if (!movie()) showList(true);
    platform::trace(platform::TraceLevel::Info, "UI", "the pause offers %d other activities",
                    int(offered_.size()));
}

void QvPagePauseChooseActivity::formatRow(engine::UIComponent* row, int, int dataIndex) {
    // The track's own name of the activity, as its list writes it.
    const bool entry = dataIndex >= 0 && std::size_t(dataIndex) < offered_.size();
    formatPauseListRow(row, entry ? std::string_view(offered_[std::size_t(dataIndex)].displayName) : "", 259);
}

void QvPagePauseChooseActivity::chooseNextPage() {
    QvPagePauseActivityOptions* page = options();
    const QvUIActivityChoice* target = chosen();
    if (!page || !target) {
        nextPage = name();
        return;
    }
    page->follow = false;
    relation_ = twoPlayerRelation(ui(), target->identity);
    if (relation_ == 2 || (relation_ == 1 && target->takesOther)) {
        const char* message =
            relation_ == 1 ? "STR_WARNING_LEAVING_ACTIVITY" : "STR_WARNING_JOINING_ACTIVITY";
        nextPage = askPauseQuestion(ui(), *this, message, QvPauseFollowYes, QvPauseFollowNo)
                       ? QvPagePopup::PageName
                       : name();
        return;
    }
    QvUIRace* race = ui().race();
    if (race && race->ghostMode(ui().activeLocalPlayer)) {
        // A ghost race takes no options: the question at once, this page its listener.
        page->previousPage = name();
        page->loadSettings();
        nextPage =
            askPauseQuestion(ui(), *this, "STR_WARNING_SWITCH_ACTIVITY", QvPauseFollowYes, QvPauseFollowNo)
                ? QvPagePopup::PageName
                : name();
        return;
    }
    nextPage = QvPagePauseActivityOptions::PageName;
}

void QvPagePauseChooseActivity::onPopupResult(QvPagePopup* popup, int result) {
    if (popup) popup->removeListener(this);
    listenToUser1 = 1;
    QvPagePauseActivityOptions* page = options();
    QvUIRace* race = ui().race();
    if (race && race->ghostMode(ui().activeLocalPlayer) && relation_ != 1 && relation_ != 2) {
        if (result == QvPauseFollowNo || !page)
            returnFromPauseQuestion(popup, *this);
        else
            page->runPendingAction();
        return;
    }
    // The other player's answer: along, alone, or not at all (joining refused).
    if (result == QvPauseFollowNo && relation_ != 1) {
        returnFromPauseQuestion(popup, *this);
        return;
    }
    if (page) page->follow = result == QvPauseFollowYes && relation_ == 1;
    if (popup && ui().isPageOnStack(popup, 0)) ui().popPage(0, 0, nullptr);
    if (page) page->previousPage = name();
    ui().pushPage(QvPagePauseActivityOptions::PageName, 0);
}

} // namespace game
