// The race's "Race Results" page over the shared results table: shown when an activity ends,
// it writes the table into the "INGAME" texts, announces what the race unlocked, and offers
// the race again or the way out, each asked first.
#pragma once

#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/pages/qv_pages_heat_results.h"
#include "game/ui/pages/qv_pages_standings.h"
#include "game/ui/pages/qv_pages_unlocks.h"
#include "game/ui/pause/qv_pause_pages.h"

#include <functional>
#include <string>
#include <vector>

namespace game {

// The navigation bar's buttons from a list.
void applyNavigationBar(const std::vector<QvNavButton>& buttons);
// Writes dynamic entries of a named text table; an id the table lacks is named once.
QvTextSink tableWriter(QvUIManager& ui, const char* table);
TextLookup tableLookup(QvUIManager& ui, const char* table);
// The two-button question "Popup" of a table's texts (yes, then no, no chosen first), its
// answer to the listener: yesCode or 0. False without the popup page.
bool askYesNo(QvUIManager& ui, QvPopupListener* listener, const char* table, const char* title,
              const char* message, int yesCode);

class QvPageRaceResults : public QvPage, public QvRacePageHooks, public QvPopupListener {
public:
    static constexpr const char* PageName = "Race Results";
    static constexpr const char* Table = "INGAME";
    explicit QvPageRaceResults(QvUIManager& manager) : QvPage(manager) {}

    // The finished activity the pages show (a follow-the-leader activity is not taken: its
    // scores arrive by its own message); not owned.
    static void setResultsActivity(const QvResultsActivity* activity);
    static const QvResultsActivity* resultsActivity();
    // The table every results page shares: one is shown at a time.
    static QvResultsTable& table();

    void beginShow() override;
    void update(float dt) override;
    void onDeactivated() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onBack(engine::UIInputEvent* event) override;
    void onButtonX(engine::UIInputEvent* event) override;
    void onButtonY(engine::UIInputEvent* event) override;
    void chooseNextPage() override;
    void updateNavigationBar() override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    // Half the score goes to player one's profile once a race, none on a user track; the
    // game is told through onStorePoints to keep the profile.
    void recordRaceScore(float score) override;
    void clearRaceScore() override { table().clearStorePoints(); }

    virtual void askQuit();
    virtual void askRestart();
    void continueFromResults();
    void writeTable();

    // What the race's end may unlock; not owned, null for nothing.
    QvRaceUnlocks* unlocks = nullptr;
    QvUnlockAnnouncement announcement;
    int frames = 0;
    bool shown = false;
    bool hillClimbResults = false;
    int hillClimbOutcome = 1;
    bool quitAsked = false;
    // The question asked last (its text id), empty for none.
    std::string lastQuestion;
    // Called with the profile's new store points when a race added to them.
    std::function<void(int points)> onStorePoints;

protected:
    bool network() const;
    bool host() const;
    void ask(bool quit);
    // The bar's buttons.
    void applyResultsBar(const std::vector<QvNavButton>& buttons);
};

// The championship's results after each race of a week: the columns of the race just run,
// where the player goes on, and the page that follows. The season is the current one.
class QvPageRaceResultsChamp : public QvPageRaceResults {
public:
    static constexpr const char* PageName = "Race Results Champ";
    explicit QvPageRaceResultsChamp(QvUIManager& manager) : QvPageRaceResults(manager) {}
    void beginShow() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onBack(engine::UIInputEvent* event) override;
    void chooseNextPage() override;
    void updateNavigationBar() override;
    virtual void configureChampColumns();
    // The "Description" component's text (a text id of the race's table; empty clears it).
    void setDescription(const std::string& id);
    std::string description;

    // The season shown; the current championship when not set.
    QvChampionship* season = nullptr;

protected:
    QvChampionship* shownSeason() const;
    bool supercross() const;
    int stage() const;
};

class QvPageRaceResultsNationalHeat : public QvPageRaceResultsChamp {
public:
    static constexpr const char* PageName = "Race Results National Heat";
    explicit QvPageRaceResultsNationalHeat(QvUIManager& manager) : QvPageRaceResultsChamp(manager) {}
    void configureChampColumns() override;
    void onBack(engine::UIInputEvent*) override {}
    void chooseNextPage() override;
    void updateNavigationBar() override;
};

class QvPageRaceResultsSXHeat : public QvPageRaceResultsChamp {
public:
    static constexpr const char* PageName = "Race Results SX Heat";
    explicit QvPageRaceResultsSXHeat(QvUIManager& manager) : QvPageRaceResultsChamp(manager) {}
    void beginShow() override;
    void configureChampColumns() override;
    // The other heat.
    void onButtonX(engine::UIInputEvent* event) override;
    void chooseNextPage() override;
    void updateNavigationBar() override;
    void showHeat();
    bool heat1 = true;
    QvHeatView view;
};

// The nationals' week totals: both motos' points and the week's, the most first.
class QvPageRaceResultsNationalsTotal : public QvPageRaceResultsChamp {
public:
    static constexpr const char* PageName = "Race Results Nationals Total";
    explicit QvPageRaceResultsNationalsTotal(QvUIManager& manager) : QvPageRaceResultsChamp(manager) {}
    void configureChampColumns() override;
    void updateNavigationBar() override { applyResultsBar({{1, "STR_BACK", 58}, {0, "STR_PROCEED", 56}}); }
};

// "Player Results Champ": the player's week in a few lines, and the way on.
class QvPlayerResultsChamp : public QvPage {
public:
    static constexpr const char* PageName = "Player Results Champ";
    explicit QvPlayerResultsChamp(QvUIManager& manager) : QvPage(manager) {}
    void beginShow() override;
    void chooseNextPage() override;
    void updateNavigationBar() override;

    QvChampionship* season = nullptr;
    // The current track still locked, and its unlock; the season's end's unlocks text; whether
    // the season picked a challenge for this week that the library holds.
    std::function<bool()> trackLocked;
    std::function<void()> unlockTrack;
    std::function<std::string()> seasonUnlocks;
    std::function<bool()> challengeOffered;
    QvPlayerWeek week;

private:
    QvChampionship* shownSeason() const;
};

// "Final Champ Week": the season closed and its total points; back leads nowhere.
class QvPageChampFinalResults : public QvPageRaceResultsChamp {
public:
    static constexpr const char* PageName = "Final Champ Week";
    explicit QvPageChampFinalResults(QvUIManager& manager) : QvPageRaceResultsChamp(manager) {}
    void configureChampColumns() override;
    void onBack(engine::UIInputEvent*) override {}
    void onAccept(engine::UIInputEvent* event) override;
    void chooseNextPage() override { nextPage = "Back"; }
    // The last week closed where the game keeps the season (unset: by the season alone); the
    // season's end handed on (unset: the page base's accept).
    std::function<void()> closeWeek;
    std::function<void()> seasonDone;
};

// "Hill Climb Restart", after a hill climb's results: the climb again after a failure, else
// the next climb of the track.
class QvPageHillClimbRestart : public QvPagePauseMenu {
public:
    static constexpr const char* PageName = "Hill Climb Restart";
    explicit QvPageHillClimbRestart(QvUIManager& manager) : QvPagePauseMenu(manager) {}
    void beginShow() override;
    void onAnimOnDone() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onAnimOffDone() override;
    // Runs the chosen line: "Continue" the next climb, "Restart" this one again.
    void runChoice(const std::string& line);

    int outcome = 1;
    bool accepted = false;
    // Moves the participants on to the track's next climb; unset, the climb restarts.
    std::function<void()> advanceToNextHillClimb;
};

// The standings between a championship's races and in the front end.
class QvChampStandings : public QvPage {
public:
    QvChampStandings(QvUIManager& manager, bool supercross) : QvPage(manager), standings(supercross) {}
    void beginShow() override;
    void onButtonY(engine::UIInputEvent* event) override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void onUpDown(engine::UIInputEvent* event, int up) override;
    void onAccept(engine::UIInputEvent* event) override;
    void updateNavigationBar() override;
    void update(float dt) override;

    // The season shown; the current championship when not set.
    QvChampionship* season = nullptr;
    // Once: the table opens on the week last raced instead of the first (the front end after a
    // season's week).
    bool openOnLatestWeek = false;
    std::function<std::string(int week)> trackName;
    QvStandingsTable standings;
    int frames = 0;

private:
    QvChampionship* shownSeason() const;
    QvStandingsTable::Output output();
    // "STR_DYN_STANDINGS_WEEK": the week the table shows.
    void showWeek();
    const char* tableName() const;
};

class QvChampStandingsNationals : public QvChampStandings {
public:
    static constexpr const char* PageName = "National Standings";
    explicit QvChampStandingsNationals(QvUIManager& manager) : QvChampStandings(manager, false) {}
};
class QvChampStandingsSupercross : public QvChampStandings {
public:
    static constexpr const char* PageName = "Supercross Standings";
    explicit QvChampStandingsSupercross(QvUIManager& manager) : QvChampStandings(manager, true) {}
};

} // namespace game
