#include "game/ui/pages/qv_pages_championships.h"

#include "engine/core/data/localization.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/profile/qv_championship.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_background_layers.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_results_page.h"
#include "game/ui/pages/qv_pages_services.h"

#include <algorithm>

namespace game {
namespace {

void setText(engine::UILayer* layer, const char* component, const std::string& text) {
    if (auto* t = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(layer, component)))
        t->setTextRaw(text.c_str());
}

QvSeasons* gameSeasons() {
    const QvPagesServices& s = qvPagesServices();
    return s.seasons ? s.seasons() : nullptr;
}

// The selected row lit whole, its name and its value.
void lightSelectedRow(engine::UIListContainer* list) {
    if (!list) return;
    for (int i = 0; i < list->childCount(); ++i)
        if (auto* row = dynamic_cast<engine::UIContainer*>(list->getChild(i)))
            row->setSelectedAll(i == list->selectedIndex() ? 1 : 0);
}

// The place in the season's tracks of the track of the week the season stands at; -1 for none.
int weekTrackIndex(const QvChampionship& season, const std::vector<std::string>& names) {
    const int round = std::clamp<int>(season.week, 1, QvChampionship::Weeks) - 1;
    const int track = season.trackOfRound(round, names);
    return track >= 0 && track < int(names.size()) ? track : -1;
}

// The display name of that track.
std::string weekTrack(const QvChampionship& season) {
    const QvPagesServices& s = qvPagesServices();
    if (!s.seasonTracks) return {};
    const std::vector<std::string> names = s.seasonTracks();
    const int track = weekTrackIndex(season, names);
    return track >= 0 ? names[std::size_t(track)] : std::string();
}

// The name that track's files go by; empty for none.
std::string weekTrackFile(const QvChampionship& season) {
    const QvPagesServices& s = qvPagesServices();
    if (!s.seasonTracks || !s.seasonTrackFiles) return {};
    const std::vector<std::string> files = s.seasonTrackFiles();
    const int track = weekTrackIndex(season, s.seasonTracks());
    return track >= 0 && track < int(files.size()) ? files[std::size_t(track)] : std::string();
}

} // namespace

QvSeriesSeasons seriesSeasons(QvSeasons* seasons, bool supercross) {
    if (!seasons) return {};
    if (supercross) return {&seasons->supercrossMx, &seasons->supercrossAtv, nullptr};
    return {&seasons->nationalMx, &seasons->nationalAtv, &seasons->nationalCar};
}

TextLookup frontEndLookup(QvPage& page) {
    engine::Localization* table = page.ui().findTextTable("FRONTEND");
    return [table](const char* id) {
        const int index = table && id ? table->indexOf(id) : -1;
        return index >= 0 ? std::string(table->text(index)) : std::string();
    };
}

// Championships.

const char* QvChampSelection::descriptionOf(const std::string& line) {
    static const struct {
        const char* line;
        const char* text;
    } lines[] = {{"Nationals", "STR_CHAMP_NATL_DESCRIPTION"},
                 {"ZUVSX", "STR_CHAMP_ZUVSX_DESCRIPTION"},
                 {"Challenges", "STR_CHAMP_CHALLENGES_DESCRIPTION"},
                 {"Awards", "STR_CHAMP_AWARDS_DESCRIPTION"}};
    for (const auto& l : lines)
        if (engine::sameUIName(line, l.line)) return l.text;
    return nullptr;
}

void QvChampSelection::beginShow() {
    previousPage = "Main Menu";
    QvAssetChallenge::clearCurrentChallenge();
    QvBasicMenuPage::beginShow();
    if (engine::UIComponent* text = qvFindOnLayer(mainLayer_, "Text Description")) text->setSelectable(0);
    describe();
}

void QvChampSelection::onUpDown(engine::UIInputEvent*, int) {
    describe();
}

void QvChampSelection::describe() {
    const char* id = descriptionOf(getSelectedItemName());
    setText(mainLayer_, "Text Description", id ? frontEndLookup(*this)(id) : std::string());
}

void QvChampSelection::chooseNextPage() {
    if (isSelectedItem("Nationals") || isSelectedItem("ZUVSX"))
        nextPage = QvChampContinue::PageName;
    else if (isSelectedItem("Challenges"))
        nextPage = "Challenge List";
    else if (isSelectedItem("Awards"))
        nextPage = QvChampAwardsPage::PageName;
    else
        nextPage.clear();
}

// Champ Continue.

QvChampionship* QvChampContinue::seasonOfLine(int line) const {
    return line == 0 ? seasons_.mx : line == 1 ? seasons_.atv : line == 2 ? seasons_.car : nullptr;
}

QvChampionship* QvChampContinue::highlighted() const {
    return seasonOfLine(getSelectedIndex());
}

void QvChampContinue::beginShow() {
    auto* series = dynamic_cast<QvChampSelection*>(ui().findPage(QvChampSelection::PageName));
    supercross_ = series && series->supercross();
    seasons_ = seriesSeasons(gameSeasons(), supercross_);
    asking_ = false;
    QvBasicMenuPage::beginShow();
    setText(mainLayer_, "Champ Title",
            frontEndLookup(*this)(supercross_ ? "STR_CHAMP_ZUVSX_TITLE" : "STR_CHAMP_NATL_TITLE"));
    // Supercross has no cars' season: its line is not there.
    if (engine::UIComponent* car = qvFindOnLayer(mainLayer_, Lines[2])) {
        car->setVisible(seasons_.car ? 1 : 0);
        car->setSelectable(seasons_.car ? 1 : 0);
    }
    if (menuList_ && !seasonOfLine(menuList_->selectedIndex())) menuList_->setSelectedIndex(0);
    showLines();
    updateNavigationBar();
}

void QvChampContinue::showLines() {
    const TextLookup lookup = frontEndLookup(*this);
    const QvPagesServices& services = qvPagesServices();
    for (int line = 0; line < 3; ++line) {
        const QvChampionship* season = seasonOfLine(line);
        const std::string base = Lines[line];
        // A season no vehicle of ours races is drawn dimmer; its line is still walked over.
        const bool raceable = !season || !services.canRaceSeason || services.canRaceSeason(*season);
        for (const char* part : {" Label", " Week", " Track"})
            if (engine::UIComponent* c = qvFindOnLayer(mainLayer_, (base + part).c_str()))
                c->setSelectable(raceable);
        if (!season) {
            setText(mainLayer_, (base + " Label").c_str(), {});
            setText(mainLayer_, (base + " Week").c_str(), {});
            setText(mainLayer_, (base + " Track").c_str(), {});
            continue;
        }
        const std::string track = weekTrack(*season);
        QvChampSeasonTexts texts = champSeasonTexts(*season, line == 1, track, track, lookup);
        // The cars' line names its vehicle kind, not the motocross bikes'.
        if (line == 2) {
            const std::string bike = lookup("STR_CHAMP_OPTIONS_VALUE_QV");
            const std::string car = lookup("STR_CHAMP_OPTIONS_VALUE_CAR");
            if (const std::size_t at = texts.line.find(bike); !bike.empty() && at != std::string::npos)
                texts.line.replace(at, bike.size(), car);
        }
        setText(mainLayer_, (base + " Label").c_str(), texts.line);
        setText(mainLayer_, (base + " Week").c_str(), texts.weekName);
        setText(mainLayer_, (base + " Track").c_str(), texts.weekNumber);
    }
}

void QvChampContinue::onUpDown(engine::UIInputEvent*, int) {
    updateNavigationBar();
}

void QvChampContinue::update(float dt) {
    QvBasicMenuPage::update(dt);
    lightSelectedRow(menuList_);
}

void QvChampContinue::updateNavigationBar() {
    QvChampionship* season = highlighted();
    QvChampionship::setCurrentChampionship(season);
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    if (asking_) {
        bar->setButtonCount(1);
        bar->setButton(0, 0, "STR_SELECT", QvCodeAccept);
        return;
    }
    const bool started = season && season->hasStarted();
    bar->setButtonCount(started ? 3 : 2);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
    if (started) bar->setButton(2, 2, "STR_RESET", QvCodeButtonX);
}

void QvChampContinue::onButtonX(engine::UIInputEvent*) {
    QvChampionship* season = highlighted();
    if (!season || !season->hasStarted() || asking_) return;
    asking_ = true;
    updateNavigationBar();
    showPopupQuestion(ui(), "STR_WARNING", "STR_RESTART_CAREER_QUESTION", this, "STR_YES", "STR_NO",
                      "FRONTEND");
}

void QvChampContinue::onPopupResult(QvPagePopup* popup, int result) {
    if (popup) popup->removeListener(this);
    ui().popPage(0, 0, nullptr);
    asking_ = false;
    if (result == QvPagePopup::ResultFirst)
        if (QvChampionship* season = highlighted()) {
            season->reset();
            qvSettingsKept();
        }
    showLines();
    updateNavigationBar();
}

void QvChampContinue::onDeactivated() {
    QvBasicMenuPage::onDeactivated();
}

void QvChampContinue::chooseNextPage() {
    QvChampionship* season = highlighted();
    QvChampionship::setCurrentChampionship(season);
    if (!season)
        nextPage.clear();
    else if (season->week > QvChampionship::Weeks)
        nextPage = QvChampAwardsPage::PageName;
    else
        nextPage = nextPageSetting.empty() ? std::string(QvChampOptions::PageName) : nextPageSetting;
}

// Champ Options.

const char* QvChampOptions::difficultyText(int difficulty) {
    static const char* const ids[Difficulties] = {
        "STR_CHAMP_OPTIONS_VALUE_MEDIUM", "STR_CHAMP_OPTIONS_VALUE_HARD", "STR_CHAMP_OPTIONS_VALUE_PRO"};
    return ids[std::clamp(difficulty, 0, Difficulties - 1)];
}

bool QvChampOptions::canRace() const {
    const QvPagesServices& s = qvPagesServices();
    return season_ && s.canRaceSeason && s.canRaceSeason(*season_);
}

void QvChampOptions::beginShow() {
    QvBasicMenuPage::beginShow();
    season_ = QvChampionship::current();
    ready_ = true;
    askNewSeason_ = false;
    if (season_) kept_ = QvChampOptionsSnapshot::take(*season_);
    if (season_ && season_->week == 0) {
        // A new season: it starts at week 1, and the player is told to choose its options.
        season_->startSeason(QvAssetLibrary::current());
        kept_ = QvChampOptionsSnapshot::take(*season_);
        qvSettingsKept();
        // Asked once the page is on top, over it.
        ready_ = false;
        askNewSeason_ = true;
        updateNavigationBar();
    }
    refreshLines();
    showTexts();
}

void QvChampOptions::refreshLines() {
    if (engine::UIComponent* laps = qvFindOnLayer(mainLayer_, "Race Time Setting")) laps->setSelectable(0);
    if (engine::UIComponent* line = qvFindOnLayer(mainLayer_, "Opponent Difficulty Setting"))
        line->setSelectable(
            season_ && champOptionSelectable(*season_, ChampLineDifficulty, Difficulties) ? 1 : 0);
    if (engine::UIComponent* start = qvFindOnLayer(mainLayer_, "Start Race"))
        start->setSelectable(canRace() ? 1 : 0);
    if (menuList_) {
        engine::UIComponent* selected = menuList_->getChild(menuList_->selectedIndex());
        if (!selected || !selected->selectable)
            for (int i = 0; i < menuList_->childCount(); ++i)
                if (menuList_->getChild(i)->selectable) {
                    menuList_->setSelectedIndex(i);
                    break;
                }
    }
}

void QvChampOptions::showTexts() {
    const TextLookup lookup = frontEndLookup(*this);
    if (!season_) return;
    setText(mainLayer_, "Champ Title", champWeekTitle(*season_, lookup));
    setText(mainLayer_, "Week Track", weekTrack(*season_));
    // The week's track on the preview beside the options.
    qvPreviewTrack(manager_, weekTrackFile(*season_), false);
    setText(mainLayer_, "Opponent Difficulty Value", lookup(difficultyText(season_->difficulty)));
    setText(mainLayer_, "Race Time Value", std::to_string(season_->lapsOfRace()));
    setText(mainLayer_, "Start Race Value", canRace() ? std::string() : lookup("STR_CHAMP_NO_VEHICLE"));
}

void QvChampOptions::onUpDown(engine::UIInputEvent*, int) {
    ready_ = !isSelectedItem("Opponent Difficulty Setting");
    updateNavigationBar();
}

void QvChampOptions::onLeftRight(engine::UIInputEvent*, int left) {
    if (!season_ || !isSelectedItem("Opponent Difficulty Setting") ||
        !champOptionSelectable(*season_, ChampLineDifficulty, Difficulties))
        return;
    season_->difficulty = (season_->difficulty + (left ? Difficulties - 1 : 1)) % Difficulties;
    // Week 1 is set up again with the new options.
    season_->startSeason(QvAssetLibrary::current());
    showTexts();
}

void QvChampOptions::onAccept(engine::UIInputEvent* event) {
    if (!ready_) return;
    if (isSelectedItem("Overall Standings")) {
        if (season_) QvBasicMenuPage::onAccept(event);
        return;
    }
    if (!isSelectedItem("Start Race") || !canRace()) return;
    QvBasicMenuPage::onAccept(event);
}

void QvChampOptions::onBack(engine::UIInputEvent* event) {
    if (season_) kept_.restore(*season_);
    QvBasicMenuPage::onBack(event);
}

void QvChampOptions::saveSettings() {
    if (!season_ || !isSelectedItem("Start Race")) return;
    qvSettingsKept();
    if (const QvPagesServices& s = qvPagesServices(); s.startSeasonRace) s.startSeasonRace(*season_);
}

void QvChampOptions::chooseNextPage() {
    // The game leaves the menus for the week's race: the page stays until the race loads.
    if (isSelectedItem("Overall Standings") && season_)
        nextPage = season_->type == QvChampionship::SuperCross ? QvChampStandingsSupercross::PageName
                                                               : QvChampStandingsNationals::PageName;
    else
        nextPage = isSelectedItem("Start Race") ? std::string() : std::string("Back");
}

void QvChampOptions::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    if (!ready_) {
        bar->setButtonCount(1);
        bar->setButton(0, 0, "STR_SELECT", QvCodeAccept);
        return;
    }
    bar->setButtonCount(2);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
}

void QvChampOptions::onPopupResult(QvPagePopup* popup, int) {
    if (popup) popup->removeListener(this);
    ui().popPage(0, 0, nullptr);
    ready_ = !isSelectedItem("Opponent Difficulty Setting");
    updateNavigationBar();
}

void QvChampOptions::update(float dt) {
    QvBasicMenuPage::update(dt);
    if (askNewSeason_ && season_ && ui().getTopPage(0) == this) {
        askNewSeason_ = false;
        const QvChampNewSeasonPopup popup = champNewSeasonPopup(*season_);
        showPopupMessage(ui(), popup.title, popup.message, this, "STR_OK", "FRONTEND");
    }
    lightSelectedRow(menuList_);
}

// Awards.

QvChampionship* QvChampAwardsPage::seasonOfLine(QvSeasons* seasons, int line) {
    if (!seasons) return nullptr;
    QvChampionship* lines[QvAwards::Lines] = {&seasons->nationalMx, &seasons->nationalAtv,
                                              &seasons->supercrossMx, &seasons->supercrossAtv,
                                              &seasons->nationalCar};
    return line >= 0 && line < QvAwards::Lines ? lines[line] : nullptr;
}

QvAwards::Season QvChampAwardsPage::awardOf(QvChampionship& season) {
    QvAwards::Season out;
    out.finalPlace =
        season.week > QvChampionship::Weeks ? season.playerFinalStanding() : QvAwards::Unfinished;
    for (int place = 0; place < 3; ++place)
        out.weeksAt[std::size_t(place)] = season.countRoundsAtPlace(place);
    return out;
}

void QvChampAwardsPage::beginShow() {
    previousPage = QvChampSelection::PageName;
    QvBasicMenuPage::beginShow();
    QvSeasons* seasons = gameSeasons();
    for (int line = 0; line < QvAwards::Lines; ++line)
        if (QvChampionship* season = seasonOfLine(seasons, line))
            awards_.seasons[std::size_t(line)] = awardOf(*season);
    // The current season comes up first; one just finished announces its trophy.
    const QvChampionship* current = QvChampionship::current();
    int currentLine = -1;
    for (int line = 0; line < QvAwards::Lines; ++line)
        if (current && seasonOfLine(seasons, line) == current) currentLine = line;
    if (currentLine >= 0 && menuList_) menuList_->setSelectedIndex(currentLine);
    if (currentLine >= 0 && justFinished() == current) {
        awards_.seasons[std::size_t(currentLine)].trophyJustWon = true;
        justFinished() = nullptr;
    }
    // Announced once the page is on top, over it.
    trophyLine_ = awards_.beginShow(currentLine) ? currentLine : -1;
    showAward();
}

QvChampionship*& QvChampAwardsPage::justFinished() {
    static QvChampionship* season = nullptr;
    return season;
}

void QvChampAwardsPage::showTrophyPopup(int line) {
    const TextLookup lookup = frontEndLookup(*this);
    if (engine::Localization* texts = ui().findTextTable("FRONTEND")) {
        const int place = awards_.seasons[std::size_t(line)].finalPlace;
        const std::pair<const char*, std::string> entries[] = {
            {"STR_DYN_CHAMP_TYPE", lookup(QvAwards::seasonText(line))},
            {"STR_DYN_TROPHY_COLOR", lookup(QvAwards::colourText(place))},
            {"STR_DYN_CHAMP_UNLOCKED", std::string()}};
        for (const auto& [id, value] : entries)
            if (const int index = texts->indexOf(id); index >= 0) texts->setText(index, value.c_str());
        ui().refreshStyles("FRONTEND");
    }
    updateNavigationBar();
    showPopupMessage(ui(), "STR_CONGRATULATIONS", "STR_CHAMP_TROPHY_MESSAGE", this, "STR_OK", "FRONTEND");
}

void QvChampAwardsPage::onUpDown(engine::UIInputEvent*, int) {
    showAward();
}

void QvChampAwardsPage::showAward() {
    const TextLookup lookup = frontEndLookup(*this);
    const int line = getSelectedIndex();
    const QvAwards::View view = awards_.show(line);
    setText(mainLayer_, "Gold Medal Label", view.medals[0]);
    setText(mainLayer_, "Silver Medal Label", view.medals[1]);
    setText(mainLayer_, "Bronze Medal Label", view.medals[2]);
    setText(mainLayer_, "Gold Medal Glyph", view.medalGlyphs[0]);
    setText(mainLayer_, "Silver Medal Glyph", view.medalGlyphs[1]);
    setText(mainLayer_, "Bronze Medal Glyph", view.medalGlyphs[2]);
    setText(mainLayer_, "Trophy Glyph", view.trophyGlyph);
    const int place =
        line >= 0 && line < QvAwards::Lines ? awards_.seasons[std::size_t(line)].finalPlace : -1;
    std::string trophy;
    if (place >= 0 && place < 3)
        trophy = lookup(QvAwards::colourText(place));
    else if (place == QvAwards::Unfinished)
        trophy = lookup("STR_AWARDS_UNFINISHED");
    else
        trophy = lookup("STR_AWARDS_NO_TROPHY");
    setText(mainLayer_, "Trophy Label", trophy);
}

void QvChampAwardsPage::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(1);
    const std::vector<QvNavButton> buttons = awards_.navigationBar();
    bar->setButton(0, buttons[0].icon, buttons[0].text, buttons[0].code);
}

void QvChampAwardsPage::onPopupResult(QvPagePopup* popup, int) {
    if (popup) popup->removeListener(this);
    ui().popPage(0, 0, nullptr);
    awards_.popupUp = false;
    updateNavigationBar();
}

void QvChampAwardsPage::update(float dt) {
    QvBasicMenuPage::update(dt);
    if (trophyLine_ >= 0 && ui().getTopPage(0) == this) {
        showTrophyPopup(trophyLine_);
        trophyLine_ = -1;
    }
    lightSelectedRow(menuList_);
}

} // namespace game
