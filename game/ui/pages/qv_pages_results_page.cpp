#include "game/ui/pages/qv_pages_results_page.h"

#include "engine/core/data/localization.h"
#include "game/shell/profile/qv_championship.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_announcements.h"
#include "game/ui/pause/qv_pause_pages.h"

namespace game {

namespace {

const QvResultsActivity*& sharedActivity() {
    static const QvResultsActivity* activity = nullptr;
    return activity;
}

} // namespace

void applyNavigationBar(const std::vector<QvNavButton>& buttons) {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(int(buttons.size()));
    for (std::size_t i = 0; i < buttons.size(); ++i)
        bar->setButton(int(i), buttons[i].icon, buttons[i].text, buttons[i].code);
}

QvTextSink tableWriter(QvUIManager& ui, const char* name) {
    return [&ui, name](const char* id, const std::string& text) {
        engine::Localization* table = ui.findTextTable(name);
        const int index = table ? table->indexOf(id) : -1;
        if (index < 0) {
            ui.reportMissing("text", id);
            return;
        }
        table->setText(index, text.c_str());
    };
}

TextLookup tableLookup(QvUIManager& ui, const char* name) {
    return [&ui, name](const char* id) -> std::string {
        engine::Localization* table = ui.findTextTable(name);
        if (!table || table->indexOf(id) < 0) {
            // A text the table lacks is named in the trace, never shown by its id.
            ui.reportMissing("text", id);
            return {};
        }
        const char* text = table->getText(id);
        return text ? text : "";
    };
}

void QvPageRaceResults::setResultsActivity(const QvResultsActivity* activity) {
    if (activity && activity->type == QvResultsActivity::FollowTheLeader) return;
    sharedActivity() = activity;
}

const QvResultsActivity* QvPageRaceResults::resultsActivity() {
    return sharedActivity();
}

QvResultsTable& QvPageRaceResults::table() {
    static QvResultsTable shared;
    return shared;
}

bool QvPageRaceResults::network() const {
    return ui().race() && ui().race()->networkGame();
}

bool QvPageRaceResults::host() const {
    return network() && ui().race()->hostsNetworkGame();
}

void QvPageRaceResults::beginShow() {
    QvResultsTable& t = table();
    t.beginShow();
    announcement = {};
    shown = true;
    hillClimbResults = false;
    frames = 0;
    const QvResultsActivity* activity = resultsActivity();
    t.championship = QvChampionship::current();
    const int type = activity ? activity->type : 3;
    if (const auto set = QvResultsTable::columnSetFor(type)) t.setColumns(activity, *set);
    if (type == QvResultsActivity::HillClimb && activity) {
        hillClimbResults = true;
        hillClimbOutcome = game::hillClimbOutcome(t, *activity);
        applyHillClimbColumns(t, activity);
    }
    const TextLookup lookup = tableLookup(ui(), Table);
    if (activity) setTitleText(resultsTitle(*activity, lookup).c_str());
    writeTable();
    if (unlocks) {
        checkPodium(*unlocks, t.highlighted, tableWriter(ui(), Table), lookup, announcement);
        ui().refreshStyles(Table);
    }
}

void QvPageRaceResults::writeTable() {
    QvResultsTable::Output out;
    out.text = tableWriter(ui(), Table);
    out.lookup = tableLookup(ui(), Table);
    table().writeTable(out, !network() ? 0 : host() ? 1 : 2);
    // The layer's texts read their entries again.
    ui().refreshStyles(Table);
}

void QvPageRaceResults::update(float dt) {
    QvPage::update(dt);
    ++frames;
    if (announcement.takePopup(frames))
        showPopupMessage(ui(), "STR_CONGRATULATIONS", "STR_DYN_UNLOCKED_GEAR", this, "STR_OK", Table);
}

void QvPageRaceResults::onDeactivated() {
    shown = false;
    QvPage::onDeactivated();
}

void QvPageRaceResults::continueFromResults() {
    if (hillClimbResults) {
        if (network()) shown = false;
        QvPage::onAccept(nullptr);
        return;
    }
    if (!network()) askRestart();
}

void QvPageRaceResults::onAccept(engine::UIInputEvent*) {
    if (!network()) continueFromResults();
}

void QvPageRaceResults::onBack(engine::UIInputEvent*) {
    if (!network()) askQuit();
}

void QvPageRaceResults::onButtonX(engine::UIInputEvent*) {
    if (network()) askQuit();
}

void QvPageRaceResults::onButtonY(engine::UIInputEvent* event) {
    if (host()) QvPage::onAccept(event);
}

void QvPageRaceResults::chooseNextPage() {
    const bool user = ui().race() && ui().race()->userTrackMode();
    nextPage = resultsNextPage(network(), host(), user, hillClimbResults);
    if (nextPage.empty()) nextPage = "Back";
}

void QvPageRaceResults::updateNavigationBar() {
    applyNavigationBar(resultsNavigationBar(network(), host(), hillClimbResults));
}

void QvPageRaceResults::askQuit() {
    ask(true);
}

void QvPageRaceResults::askRestart() {
    ask(false);
}

void QvPageRaceResults::ask(bool quit) {
    quitAsked = quit;
    const QvResultsQuestion q = resultsQuestion(quit);
    auto* popup = dynamic_cast<QvPagePopup*>(ui().findPage(QvPagePopup::PageName));
    if (!popup) {
        ui().reportMissing("page", QvPagePopup::PageName);
        return;
    }
    lastQuestion = q.message;
    inputEnabled = 0;
    popup->setStringTable(Table);
    popup->setTexts(Table, "STR_WARNING", q.message);
    engine::Localization* texts = ui().findTextTable(Table);
    QvTextRef buttons[2] = {{texts, -1}, {texts, -1}};
    if (texts) {
        buttons[0].index = std::max(0, texts->indexOf("STR_YES"));
        buttons[1].index = std::max(0, texts->indexOf("STR_NO"));
    }
    popup->setButtons(2, buttons, 1);
    popup->setButtonResults(2, q.yesCode, 0);
    popup->removeListener(popup);
    popup->addListener(this);
    ui().pushPage(QvPagePopup::PageName, 0);
}

void QvPageRaceResults::onPopupResult(QvPagePopup* popup, int result) {
    inputEnabled = 1;
    if (popup) {
        popup->removeListener(this);
        if (ui().isPageOnStack(popup, 0)) ui().popPage(0, 0, nullptr);
    }
    QvUIRace* race = ui().race();
    if (result == QvResultsRestartCode) {
        if (race) {
            race->pauseWorld(false);
            race->restartActivity();
        }
        QvPage::onAccept(nullptr);
    } else if (result == QvResultsQuitCode) {
        if (race) {
            race->pauseWorld(true);
            if (race->networkGame())
                race->setAfterRacePage(race->hostsNetworkGame() ? "Network Lobby Host"
                                                                : "Network Lobby Client");
            race->leaveRace();
        }
    }
}

// QvChampStandings

QvChampionship* QvChampStandings::shownSeason() const {
    return season ? season : QvChampionship::current();
}

const char* QvChampStandings::tableName() const {
    return ui().uiMode == QvUIModeRace ? "INGAME" : "FRONTEND";
}

QvStandingsTable::Output QvChampStandings::output() {
    QvStandingsTable::Output out;
    out.text = tableWriter(ui(), tableName());
    out.lookup = tableLookup(ui(), tableName());
    out.trackName = trackName;
    return out;
}

void QvChampStandings::beginShow() {
    frames = 0;
    if (QvChampionship* s = shownSeason()) {
        standings.beginShow(*s, ui().uiMode == QvUIModeRace, output());
        ui().refreshStyles(tableName());
    }
}

void QvChampStandings::update(float dt) {
    QvPage::update(dt);
    // The table once more when the page's texts are in place.
    if (++frames == 3)
        if (QvChampionship* s = shownSeason()) {
            standings.refresh(*s, output());
            ui().refreshStyles(tableName());
        }
}

void QvChampStandings::onButtonY(engine::UIInputEvent*) {
    if (QvChampionship* s = shownSeason()) {
        standings.onSort(*s, output());
        ui().refreshStyles(tableName());
    }
}

void QvChampStandings::onLeftRight(engine::UIInputEvent*, int left) {
    if (QvChampionship* s = shownSeason()) {
        standings.setWeek(*s, standings.spinner + (left ? -1 : 1), output());
        ui().refreshStyles(tableName());
    }
}

void QvChampStandings::onUpDown(engine::UIInputEvent*, int up) {
    if (QvChampionship* s = shownSeason()) {
        standings.scroll(*s, up != 0, output());
        ui().refreshStyles(tableName());
    }
}

void QvChampStandings::onAccept(engine::UIInputEvent* event) {
    if (standings.inRace) QvPage::onAccept(event);
}

void QvChampStandings::updateNavigationBar() {
    applyNavigationBar(standings.navigationBar());
}

} // namespace game
