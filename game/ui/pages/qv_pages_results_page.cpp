#include "game/ui/pages/qv_pages_results_page.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_style.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/profile/qv_championship.h"
#include "game/shell/profile/qv_profile.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_announcements.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/pause/qv_pause_pages.h"

#include <utility>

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
        if (auto* restart =
                dynamic_cast<QvPageHillClimbRestart*>(ui().findPage(QvPageHillClimbRestart::PageName)))
            restart->outcome = hillClimbOutcome;
    }
    const TextLookup lookup = tableLookup(ui(), Table);
    if (activity) setTitleText(resultsTitle(*activity, lookup).c_str());
    writeTable();
    if (unlocks) {
        checkPodium(*unlocks, t.highlighted, tableWriter(ui(), Table), lookup, announcement);
        ui().refreshStyles(Table);
    }
}

void QvPageRaceResults::recordRaceScore(float score) {
    const QvResultsActivity* activity = resultsActivity();
    QvProfile* profile = qvPagesServices().profile;
    if (!activity) return;
    std::int64_t points = profile ? profile->storePoints : 0;
    const std::int64_t before = points;
    table().recordStorePoints(*activity, score, points);
    if (!profile || points == before) return;
    profile->storePoints = static_cast<std::int32_t>(points);
    if (onStorePoints) onStorePoints(profile->storePoints);
}

namespace {

// A results line's text component ("Line<row + 1><field>") of the page's layer, or null.
engine::UITextComponent* lineComponent(engine::UILayer* layer, int row, const char* field) {
    if (!layer) return nullptr;
    const std::string name = "Line" + std::to_string(row + 1) + field;
    return dynamic_cast<engine::UITextComponent*>(layer->findComponent(name));
}

} // namespace

void QvPageRaceResults::writeTable() {
    QvResultsTable::Output out;
    out.text = tableWriter(ui(), Table);
    out.lookup = tableLookup(ui(), Table);
    // Names are measured in the font their column draws them in.
    if (const engine::UITextComponent* name = lineComponent(mainLayer_, 0, "Name"))
        if (const engine::ScreenTextFont* font = name->line().font)
            out.width = [font](std::string_view text) { return font->getTextWidth(text); };
    // The player's line in the highlight colour of the style sheet, the others plain.
    const engine::UIStyleSheet* sheet = ui().styleSheet();
    const engine::UIColorStyle* on =
        sheet ? sheet->findColorStyle("Standings Human Highlight Color") : nullptr;
    const engine::UIColorStyle* off = sheet ? sheet->findColorStyle("Standings Unselected") : nullptr;
    if (on && off)
        out.highlight = [this, on, off](int row, bool lit) {
            for (const char* field : {"Place", "Name", "Stat1", "Stat2", "Stat3"})
                if (engine::UITextComponent* c = lineComponent(mainLayer_, row, field))
                    c->setColor(lit ? on->color : off->color);
        };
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
    applyResultsBar(resultsNavigationBar(network(), host(), hillClimbResults));
}

void QvPageRaceResults::applyResultsBar(const std::vector<QvNavButton>& buttons) {
    applyNavigationBar(buttons);
}

void QvPageRaceResults::askQuit() {
    ask(true);
}

void QvPageRaceResults::askRestart() {
    ask(false);
}

bool askYesNo(QvUIManager& ui, QvPopupListener* listener, const char* table, const char* title,
              const char* message, int yesCode) {
    auto* popup = dynamic_cast<QvPagePopup*>(ui.findPage(QvPagePopup::PageName));
    if (!popup) {
        ui.reportMissing("page", QvPagePopup::PageName);
        return false;
    }
    popup->setStringTable(table);
    popup->setTexts(table, title, message);
    engine::Localization* texts = ui.findTextTable(table);
    QvTextRef buttons[2] = {{texts, -1}, {texts, -1}};
    if (texts) {
        buttons[0].index = std::max(0, texts->indexOf("STR_YES"));
        buttons[1].index = std::max(0, texts->indexOf("STR_NO"));
    }
    popup->setButtons(2, buttons, 1);
    popup->setButtonResults(2, yesCode, 0);
    popup->removeListener(popup);
    popup->addListener(listener);
    ui.pushPage(QvPagePopup::PageName, 0);
    return true;
}

void QvPageRaceResults::ask(bool quit) {
    quitAsked = quit;
    const QvResultsQuestion q = resultsQuestion(quit);
    if (!ui().findPage(QvPagePopup::PageName)) {
        ui().reportMissing("page", QvPagePopup::PageName);
        return;
    }
    lastQuestion = q.message;
    inputEnabled = 0;
    askYesNo(ui(), this, Table, "STR_WARNING", q.message, q.yesCode);
}

void QvPageRaceResults::onPopupResult(QvPagePopup* popup, int result) {
    inputEnabled = 1;
    if (popup) {
        popup->removeListener(this);
        if (ui().isPageOnStack(popup, 0)) ui().popPage(0, 0, nullptr);
    }
    QvUIRace* race = ui().race();
    if (result == QvResultsRestartCode) {
        // The page goes before the race starts again: the pages the new race pushes would take
        // the page's pop for their own, leaving the results up over it.
        QvPage::onAccept(nullptr);
        if (race) {
            race->pauseWorld(false);
            race->restartActivity();
        }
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

// QvPageRaceResultsChamp

QvChampionship* QvPageRaceResultsChamp::shownSeason() const {
    return season ? season : QvChampionship::current();
}

bool QvPageRaceResultsChamp::supercross() const {
    const QvChampionship* s = shownSeason();
    return s && s->type == QvChampionship::SuperCross;
}

int QvPageRaceResultsChamp::stage() const {
    const QvChampionship* s = shownSeason();
    return s ? s->phase : QvChampionship::NoRace;
}

void QvPageRaceResultsChamp::setDescription(const std::string& id) {
    description = id;
    const std::string text = id.empty() ? std::string() : tableLookup(ui(), Table)(id.c_str());
    if (auto* c = mainLayer_
                      ? dynamic_cast<engine::UITextComponent*>(mainLayer_->findComponent("Description"))
                      : nullptr)
        c->setText(text.c_str());
}

void QvPageRaceResultsChamp::beginShow() {
    QvPageRaceResults::beginShow();
    table().championship = shownSeason();
    // The season's results, whatever event the week's track is raced as.
    if (const QvChampionship* s = shownSeason()) {
        const TextLookup lookup = tableLookup(ui(), Table);
        setTitleText(
            (lookup(s->type == QvChampionship::SuperCross ? "STR_EVENT_SUPERCROSS" : "STR_EVENT_NATIONALS") +
             " " + lookup("STR_RESULTS"))
                .c_str());
    }
    configureChampColumns();
    writeTable();
}

void QvPageRaceResultsChamp::configureChampColumns() {
    setDescription({});
    QvChampionship* s = shownSeason();
    if (!s) return;
    if (supercross())
        if (const auto d = champDescription(stage(), table().highlighted)) {
            if (!d->title.empty()) setTitleText(tableLookup(ui(), Table)(d->title.c_str()).c_str());
            setDescription(d->text);
        }
    if (const auto cols = champColumns(supercross(), stage())) {
        if (cols->riderSortKey >= 0) s->sortRiders(cols->riderSortKey);
        table().setColumns(resultsActivity(), cols->set);
    }
}

void QvPageRaceResultsChamp::onAccept(engine::UIInputEvent* event) {
    setDescription({});
    QvPage::onAccept(event);
}

void QvPageRaceResultsChamp::onBack(engine::UIInputEvent* event) {
    const int st = stage();
    if (st == 0 || st == 4 || st == 5) return;
    QvPage::onBack(event);
}

void QvPageRaceResultsChamp::chooseNextPage() {
    const std::string next = champResultsNextPage(supercross(), stage(), table().highlighted);
    if (!next.empty()) nextPage = next;
}

void QvPageRaceResultsChamp::updateNavigationBar() {
    applyResultsBar({{0, "STR_PROCEED", 58}});
}

void QvPageRaceResultsNationalHeat::configureChampColumns() {
    QvChampionship* s = shownSeason();
    if (!s) return;
    if (const auto cols = nationalHeatColumns(stage())) {
        s->sortRiders(cols->riderSortKey);
        table().setColumns(resultsActivity(), cols->set);
    }
}

void QvPageRaceResultsNationalHeat::chooseNextPage() {
    const std::string next = nationalHeatNextPage(stage());
    if (!next.empty()) nextPage = next;
}

void QvPageRaceResultsNationalHeat::updateNavigationBar() {
    applyResultsBar({{0, "STR_PROCEED", 56}});
}

void QvPageRaceResultsSXHeat::configureChampColumns() {
    QvChampionship* s = shownSeason();
    if (!s) return;
    heat1 = s->playerInHeat1();
    table().setColumns(resultsActivity(), 1, 2, 0, 0, 1);
}

void QvPageRaceResultsSXHeat::beginShow() {
    QvPageRaceResultsChamp::beginShow();
    showHeat();
}

void QvPageRaceResultsSXHeat::showHeat() {
    QvChampionship* s = shownSeason();
    if (!s) return;
    const TextLookup lookup = tableLookup(ui(), Table);
    view = sxHeatResults(*s, heat1, lookup);
    setTitleText(lookup(view.title.c_str()).c_str());
    // The rows are the heat's, in its list order: the table shows them as they are.
    QvResultsTable& t = table();
    t.rows = {};
    t.highlighted = view.highlighted;
    for (std::size_t j = 0; j < view.lines.size() && j < t.rows.size(); ++j) {
        t.rows[j].filled = true;
        t.rows[j].name = view.lines[j].name;
    }
    const QvTextSink write = tableWriter(ui(), Table);
    for (std::size_t j = 0; j < 8; ++j) {
        const bool has = j < view.lines.size();
        const std::string line = "STR_DYN_STANDINGS_LINE_" + std::to_string(j + 1) + "_";
        write((line + "POS").c_str(), has ? view.lines[j].pos : std::string());
        write((line + "NAME").c_str(), has ? view.lines[j].name : std::string());
        write((line + "STAT_1").c_str(), has ? view.lines[j].stat1 : std::string());
        write((line + "STAT_2").c_str(), has ? view.lines[j].stat2 : std::string());
        write((line + "STAT_3").c_str(), has ? view.lines[j].stat3 : std::string());
    }
    if (!view.description.empty()) setDescription(view.description);
    ui().refreshStyles(Table);
    updateNavigationBar();
}

void QvPageRaceResultsSXHeat::onButtonX(engine::UIInputEvent*) {
    heat1 = !heat1;
    showHeat();
}

void QvPageRaceResultsSXHeat::chooseNextPage() {
    // The player's own heat decides, whichever heat is shown.
    QvChampionship* s = shownSeason();
    if (!s) return;
    const QvHeatView own = sxHeatResults(*s, s->playerInHeat1(), {});
    nextPage = sxHeatNextPage(own.highlighted);
}

void QvPageRaceResultsSXHeat::updateNavigationBar() {
    applyResultsBar(view.bar.empty() ? std::vector<QvNavButton>{{0, "STR_PROCEED", 56}} : view.bar);
}

void QvPageRaceResultsNationalsTotal::configureChampColumns() {
    QvChampionship* s = shownSeason();
    if (!s) return;
    s->sortRiders(7);
    fillFromChampionship(table(), *s, 5, 6, 7, 2, 1);
    setDescription({});
}

QvChampionship* QvPlayerResultsChamp::shownSeason() const {
    return season ? season : QvChampionship::current();
}

void QvPlayerResultsChamp::beginShow() {
    QvChampionship* s = shownSeason();
    if (!s) return;
    const std::string unlocks =
        s->week == QvChampionship::Weeks && seasonUnlocks ? seasonUnlocks() : std::string();
    week = playerWeekResults(*s, trackLocked && trackLocked(), tableLookup(ui(), QvPageRaceResults::Table),
                             unlocks);
    if (week.unlockTrack && unlockTrack) unlockTrack();
    // The text is several lines: a component of many lines shows them each on its own.
    engine::UIComponent* c = mainLayer_ ? mainLayer_->findComponent("Reward Text") : nullptr;
    if (auto* lines = dynamic_cast<engine::UIMultiLineTextComponent*>(c))
        lines->setText(week.text.c_str());
    else if (auto* line = dynamic_cast<engine::UITextComponent*>(c))
        line->setText(week.text.c_str());
}

void QvPlayerResultsChamp::updateNavigationBar() {
    const std::vector<QvNavButton> buttons{{1, "STR_BACK", 58}, {0, "STR_PROCEED", 58}};
    applyNavigationBar(buttons);
}

void QvPlayerResultsChamp::chooseNextPage() {
    const QvChampionship* s = shownSeason();
    if (!s) return;
    // The season picks its challenge only where one can be offered: a week it goes on from,
    // and an odd one.
    nextPage = playerWeekNextPage(*s, week.place, true);
    if (nextPage == "Champ Challenge" && !(challengeOffered && challengeOffered()))
        nextPage = "Champ Next Week";
}

void QvPageChampFinalResults::configureChampColumns() {
    QvChampionship* s = shownSeason();
    if (!s) return;
    if (closeWeek && s->weekCollected()) closeWeek();
    finalStandings(*s, table());
}

void QvPageChampFinalResults::onAccept(engine::UIInputEvent* event) {
    if (!seasonDone) {
        QvPage::onAccept(event);
        return;
    }
    inputEnabled = 0;
    playSound(acceptSound);
    seasonDone();
}

// QvPageHillClimbRestart

void QvPageHillClimbRestart::beginShow() {
    QvPagePauseMenu::beginShow();
    accepted = false;
    const QvHillClimbTexts texts = hillClimbTexts(outcome);
    const TextLookup lookup = tableLookup(ui(), QvPageRaceResults::Table);
    const QvTextSink write = tableWriter(ui(), QvPageRaceResults::Table);
    write("STR_DYN_HILL_CLIMB_CONGRATULATIONS_TITLE", lookup(texts.title));
    write("STR_DYN_HILL_CLIMB_CONGRATULATIONS_DESC", lookup(texts.description));
    ui().refreshStyles(QvPageRaceResults::Table);
    refreshTitle();
}

void QvPageHillClimbRestart::onAnimOnDone() {
    QvPagePauseMenu::onAnimOnDone();
    if (engine::UIListContainer* list = menuList()) list->selectByName(hillClimbTexts(outcome).line);
}

void QvPageHillClimbRestart::onAccept(engine::UIInputEvent* event) {
    QvPagePauseMenu::onAccept(event);
    accepted = true;
}

void QvPageHillClimbRestart::runChoice(const std::string& line) {
    if (line == "Continue" && advanceToNextHillClimb) {
        resumePausedRace(ui());
        advanceToNextHillClimb();
    } else if (line == "Continue" || line == "Restart") {
        restartPausedActivity(ui());
    }
}

void QvPageHillClimbRestart::onAnimOffDone() {
    if (accepted) {
        accepted = false;
        runChoice(getSelectedItemName());
    }
    QvPagePauseMenu::onAnimOffDone();
}

// QvChampStandings

QvChampionship* QvChampStandings::shownSeason() const {
    return season ? season : QvChampionship::current();
}

const char* QvChampStandings::tableName() const {
    return ui().uiMode == QvUIModeRace ? "INGAME" : "FRONTEND";
}

namespace {

// A column's header and line cells on the standings' layer: place, points, name and the three
// statistics, as the table's blocks number them.
constexpr const char* StandingsColumns[6] = {"Pos", "Points", "Name", "Stat1", "Stat2", "Stat3"};

void colourText(engine::UILayer* layer, const std::string& name, const engine::UIColorStyle* style) {
    if (!layer || !style) return;
    if (auto* c = dynamic_cast<engine::UITextComponent*>(layer->findComponent(name)))
        c->setColor(style->color);
}

} // namespace

QvStandingsTable::Output QvChampStandings::output() {
    QvStandingsTable::Output out;
    out.text = tableWriter(ui(), tableName());
    out.lookup = tableLookup(ui(), tableName());
    out.trackName = trackName;
    // Without a hook of its own the page names the week's track from the game's season tracks.
    if (!out.trackName)
        if (QvChampionship* s = shownSeason(); s && qvPagesServices().seasonTracks)
            out.trackName = [s](int week) {
                const std::vector<std::string> names = qvPagesServices().seasonTracks();
                const int track = s->trackOfRound(week, names);
                return track >= 0 && track < int(names.size()) ? names[std::size_t(track)] : std::string();
            };
    const engine::UIStyleSheet* sheet = ui().styleSheet();
    const auto style = [sheet](const char* name) { return sheet ? sheet->findColorStyle(name) : nullptr; };
    const engine::UIColorStyle* header = style("Standings Header");
    const engine::UIColorStyle* sorted = style("Standings Sort Color");
    const engine::UIColorStyle* plain = style("Standings Unselected");
    const engine::UIColorStyle* human = style("Standings Human Highlight Color");
    engine::UILayer* layer = mainLayer_;
    if (header && sorted && plain)
        out.highlightHeader = [layer, header, sorted, plain](int block, bool on) {
            if (block < 0 || block >= 6) return;
            colourText(layer, "Header" + std::to_string(block), on ? header : plain);
            for (int line = 1; line <= 8; ++line)
                colourText(layer, "Line" + std::to_string(line) + StandingsColumns[block],
                           on ? sorted : plain);
        };
    if (human && plain)
        out.highlightRow = [layer, human, plain](int row, bool isHuman) {
            for (const char* column : {"Points", "Name"})
                colourText(layer, "Line" + std::to_string(row + 1) + column, isHuman ? human : plain);
        };
    return out;
}

void QvChampStandings::showWeek() {
    const TextLookup lookup = tableLookup(ui(), tableName());
    const std::string word = lookup ? lookup("STR_CHAMP_WEEK") : std::string();
    if (const QvTextSink text = tableWriter(ui(), tableName()))
        text("STR_DYN_STANDINGS_WEEK", word + " " + std::to_string(standings.spinner));
}

void QvChampStandings::beginShow() {
    frames = 0;
    if (QvChampionship* s = shownSeason()) {
        standings.beginShow(*s, ui().uiMode == QvUIModeRace, output());
        if (std::exchange(openOnLatestWeek, false) && s->week > 1)
            standings.setWeek(*s, s->week - 1, output());
        showWeek();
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
        showWeek();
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
