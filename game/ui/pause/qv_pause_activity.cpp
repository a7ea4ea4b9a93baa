#include "game/ui/pause/qv_pause_activity.h"

#include "engine/ui/ui_component.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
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

void QvPagePauseActivityOptions::loadSettings() {
    QvUIRace* race = ui().race();
    const int player = ui().activeLocalPlayer;
    QvSettings* settings = QvSettings::current();
    options_.reset();
    type_ = -1;
    if (!race || !settings || !race->activitySettings(player, edited_)) {
        arrangeRows();
        return;
    }
    // From a main pause page: the player's own activity, restarted with the options.
    pendingAction = RestartWithOptions;
    type_ = race->activityType(player);
    // The race-mode rule: a ghost race stays one, nothing else becomes one.
    const bool ghost = race->ghostMode(player);
    if (ghost)
        edited_.raceMode = QvActivitySettings::RaceGhost;
    else if (edited_.raceMode == QvActivitySettings::RaceGhost)
        edited_.raceMode = QvActivitySettings::RaceCompetition;
    options_ = std::make_unique<QvEventOptionControls>(*settings, *controls_, edited_, type_);
    options_->refreshValues();
    controls_->setTextEnabled(QvEventOptionControls::RaceModeControl, "STR_GHOST_RACING", ghost);
    controls_->setTextEnabled(QvEventOptionControls::RaceModeControl, "STR_SINGLE_PLAY", !ghost);
    controls_->setTextEnabled(QvEventOptionControls::RaceModeControl, "STR_PRACTICE", !ghost);
    // The opponents rule: the world keeps the racers it has, so no more than they can be asked.
    if (auto* spinner =
            dynamic_cast<QvUISpinner*>(qvFindOnLayer(mainLayer_, QvEventOptionControls::OpponentsControl))) {
        spinner->max = std::max(0, edited_.opponentCount);
        spinner->min = std::min(spinner->min, spinner->max);
        spinner->setValue(std::clamp(edited_.opponentCount, spinner->min, spinner->max), 0);
    }
    controls_->setText(StartPositionControl,
                       edited_.startPointChoice != 0 ? DefaultPosition : CurrentPosition);
    options_->updateEnabled();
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
    const void* own = race ? race->activityOf(player) : nullptr;
    const int relation =
        race ? twoPlayerRelation(race->localPlayerCount(), own, race->activityOf(1 - player), own) : 4;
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

void QvPagePauseActivityOptions::runPendingAction() {
    QvUIManager& m = ui();
    QvUIRace* race = m.race();
    const int player = m.activeLocalPlayer;
    resumePausedRace(m);
    if (!race) return;
    // Only the restart with the options is the world's to run: a world holds one activity.
    if (pendingAction != RestartWithOptions) {
        m.reportMissing("activity switch", std::to_string(pendingAction));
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

} // namespace game
