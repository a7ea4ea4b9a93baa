#include "game/ui/pages/qv_pages_after_results.h"

#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/profile/qv_championship.h"
#include "game/ui/flows/qv_ui_pages_popup.h"

#include <cctype>

namespace game {

// QvPageRaceResultsChallenge

QvChallengeResults QvPageRaceResultsChallenge::results() const {
    QvChallengeResults r;
    r.championshipRunning = ui().race() && ui().race()->championshipCurrent();
    r.won = table().highlighted == 0;
    r.rewardPending = rewardPending && rewardPending();
    r.network = network();
    return r;
}

void QvPageRaceResultsChallenge::beginShow() {
    QvPageRaceResults::beginShow();
    if (results().won && markCompleted) markCompleted();
}

void QvPageRaceResultsChallenge::onAccept(engine::UIInputEvent* event) {
    if (results().acceptLeadsOn()) {
        QvPage::onAccept(event);
        return;
    }
    nextPage.clear();
    if (!network()) continueFromResults();
}

void QvPageRaceResultsChallenge::onBack(engine::UIInputEvent*) {
    if (results().backAsksQuit()) askQuit();
}

void QvPageRaceResultsChallenge::chooseNextPage() {
    nextPage = results().nextPage();
    if (nextPage.empty()) QvPageRaceResults::chooseNextPage();
}

void QvPageRaceResultsChallenge::updateNavigationBar() {
    applyNavigationBar(results().navigationBar(hillClimbResults));
}

// QvPageChallengeReward

void QvPageChallengeReward::beginShow() {
    QvPage::beginShow();
    const Challenge won = challenge ? challenge() : Challenge{};
    const TextLookup lookup = tableLookup(ui(), QvPageRaceResults::Table);
    description = challengeRewardText(lookup, won.rewardDescription, won.rewardLocked, won.everyChallengeDone,
                                      won.trackLocked);
    if (won.trackLocked && unlockTrack) unlockTrack();
    if (completeAndUnlock) completeAndUnlock();
    // One line a reward: a component of many lines shows them each on its own.
    engine::UIComponent* c = mainLayer() ? mainLayer()->findComponent("Description") : nullptr;
    if (auto* lines = dynamic_cast<engine::UIMultiLineTextComponent*>(c))
        lines->setText(description.c_str());
    else if (auto* line = dynamic_cast<engine::UITextComponent*>(c))
        line->setText(description.c_str());
    std::string title = won.name.substr(0, 80);
    for (char& ch : title)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    setTitleText(title.c_str());
    ui().refreshStyles(QvPageRaceResults::Table);
}

void QvPageChallengeReward::chooseNextPage() {
    if (ui().race() && ui().race()->championshipCurrent()) {
        nextPage = "Champ Next Week";
        return;
    }
    QvPage::chooseNextPage();
    if (clearChallenge) clearChallenge();
}

// QvChampFailed

void QvChampFailed::beginShow() {
    QvPagePauseMenu::beginShow();
    quitAsked = false;
    const TextLookup lookup = tableLookup(ui(), QvPageRaceResults::Table);
    setTitleText(lookup("STR_CHAMP_PAGE_FAILED_TITLE").c_str());
    if (engine::UILayer* layer = mainLayer())
        if (auto* description = dynamic_cast<engine::UITextComponent*>(layer->findComponent("Description")))
            description->setText(lookup("STR_CHAMP_PAGE_FAILED_DESC").c_str());
}

void QvChampFailed::chooseNextPage() {
    nextPage = "Track Name";
    if (QvChampionship* season = QvChampionship::current()) season->resetRoundResults();
}

void QvChampFailed::onAccept(engine::UIInputEvent*) {
    runLine(getSelectedItemName());
}

void QvChampFailed::runLine(const std::string& line) {
    if (line == "Restart") {
        // The week's race again from the grid, its results gone.
        ui().popPage(0, 0, nullptr);
        restartPausedActivity(ui());
    } else if (line == "Quit") {
        quitAsked =
            askYesNo(ui(), this, QvPageRaceResults::Table, "STR_PAUSE_QUIT", "STR_QUIT_QUESTION_CHAMP", 1);
        if (quitAsked) inputEnabled = 0;
    }
}

void QvChampFailed::onPopupResult(QvPagePopup* popup, int result) {
    inputEnabled = 1;
    quitAsked = false;
    if (popup) {
        popup->removeListener(this);
        if (ui().isPageOnStack(popup, 0)) ui().popPage(0, 0, nullptr);
    }
    if (result == 0) return;
    if (QvUIRace* race = ui().race()) {
        // The failed week is not the season's: it is raced again when the season goes on.
        race->resetChampionshipWeek();
        race->pauseWorld(true);
        race->leaveRace();
    }
}

// QvChampChallenge

void QvChampChallenge::beginShow() {
    QvPagePauseMenu::beginShow();
    accepted = false;
    const QvChallengeOffer o = offer ? offer() : QvChallengeOffer{};
    const TextLookup lookup = tableLookup(ui(), QvPageRaceResults::Table);
    description = champChallengeText(o, lookup("STR_CHALLENGE_DO_YOU_ACCEPT"));
    title = o.name.substr(0, 80);
    for (char& ch : title)
        ch = char(std::toupper(static_cast<unsigned char>(ch)));
    setTitleText(title.c_str());
    // The title's component shows the table's text once told it changed.
    ui().refreshStyles(QvPageRaceResults::Table);
    // The offer runs to several lines: a component of many lines wraps it.
    engine::UIComponent* c = mainLayer() ? mainLayer()->findComponent("Description") : nullptr;
    if (auto* lines = dynamic_cast<engine::UIMultiLineTextComponent*>(c))
        lines->setText(description.c_str());
    else if (auto* line = dynamic_cast<engine::UITextComponent*>(c))
        line->setText(description.c_str());
}

void QvChampChallenge::onAccept(engine::UIInputEvent* event) {
    // Taken up once: the race it loads is on its way.
    if (accepted) return;
    if (getSelectedItemName() != "Accept") {
        accepted = false;
        QvPage::onAccept(event);
        return;
    }
    accepted = true;
    inputEnabled = 0;
    playSound(acceptSound);
    if (take) {
        take();
        return;
    }
    if (ui().isPageOnStack(this, 0)) ui().popPage(0, 0, nullptr);
}

// QvChampNextWeek

void QvChampNextWeek::beginShow() {
    QvPagePauseMenu::beginShow();
    const TextLookup lookup = tableLookup(ui(), QvPageRaceResults::Table);
    setTitleText(lookup("STR_CHAMP_NEXT_WEEK_TITLE").c_str());
    if (engine::UILayer* layer = mainLayer())
        if (auto* description = dynamic_cast<engine::UITextComponent*>(layer->findComponent("Description")))
            description->setText(lookup("STR_CHAMP_NEXT_WEEK_DESC").c_str());
}

void QvChampNextWeek::chooseNextPage() {
    chosenLine = getSelectedItemName();
    nextPage = QvChampNextWeekConfirm::PageName;
}

// QvChampNextWeekConfirm

void QvChampNextWeekConfirm::beginShow() {
    QvPagePauseMenu::beginShow();
    const auto* week = dynamic_cast<const QvChampNextWeek*>(ui().findPage(QvChampNextWeek::PageName));
    const QvNextWeekQuestion question = nextWeekQuestion(week ? week->chosenLine : std::string());
    quit = question.quit;
    const TextLookup lookup = tableLookup(ui(), QvPageRaceResults::Table);
    setTitleText(lookup(quit ? "STR_PAUSE_QUIT" : "STR_CHAMP_NEXT_WEEK_TITLE").c_str());
    if (engine::UILayer* layer = mainLayer())
        if (auto* description = dynamic_cast<engine::UITextComponent*>(layer->findComponent("Description")))
            description->setText(lookup(question.text).c_str());
}

void QvChampNextWeekConfirm::onAnimOnDone() {
    QvPagePauseMenu::onAnimOnDone();
    // No is offered first: a stray press goes nowhere.
    if (engine::UIListContainer* list = menuList(); list && list->childCount() > 1) list->setSelectedIndex(1);
}

void QvChampNextWeekConfirm::onAccept(engine::UIInputEvent* event) {
    if (getSelectedIndex() != 0) {
        QvPage::onBack(event);
        return;
    }
    inputEnabled = 0;
    playSound(acceptSound);
    if (weekDone) {
        weekDone(quit);
        return;
    }
    if (ui().isPageOnStack(this, 0)) ui().popPage(0, 0, nullptr);
}

} // namespace game
