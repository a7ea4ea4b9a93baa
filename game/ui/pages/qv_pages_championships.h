// The front end's championship pages: "Championships" (the series, the challenges and the
// awards), "Champ Continue" (the seasons of the series chosen, where each stands, a restart),
// "Champ Options" (the week, its options before the first race, the start of its race) and
// "Awards" (each season's trophy and the weeks on the podium). The seasons are the game's
// (QvSeasons); the pages only pick, show and start.
#pragma once

#include "game/ui/core/qv_page.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/pages/qv_pages_awards.h"
#include "game/ui/pages/qv_pages_championship_menus.h"

#include <string>

namespace game {

class QvChampionship;
struct QvSeasons;

// The seasons of a series in the continue page's line order: the motocross, the ATV and, in
// the nationals, the cars' season (null in supercross or without seasons).
struct QvSeriesSeasons {
    QvChampionship* mx = nullptr;
    QvChampionship* atv = nullptr;
    QvChampionship* car = nullptr;
};
QvSeriesSeasons seriesSeasons(QvSeasons* seasons, bool supercross);

// The page's text of a "FRONTEND" id; empty when the table or the id is missing.
TextLookup frontEndLookup(QvPage& page);

class QvChampSelection : public QvBasicMenuPage {
public:
    static constexpr const char* PageName = "Championships";
    explicit QvChampSelection(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void beginShow() override;
    void onUpDown(engine::UIInputEvent* event, int up) override;
    void chooseNextPage() override;
    // The "FRONTEND" id of a line's description; null for a line without one.
    static const char* descriptionOf(const std::string& line);
    // Whether the line last chosen is the supercross series.
    bool supercross() const { return isSelectedItem("ZUVSX"); }

private:
    void describe();
};

class QvChampContinue : public QvBasicMenuPage, public QvPopupListener {
public:
    static constexpr const char* PageName = "Champ Continue";
    static constexpr const char* Lines[3] = {"Select QV", "Select ATV", "Select Car"};
    explicit QvChampContinue(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    bool isType(int type) const override {
        return type == 14 || type == 22 || type == 23 || type == engine::UITypePage;
    }
    void beginShow() override;
    void onUpDown(engine::UIInputEvent* event, int up) override;
    void onButtonX(engine::UIInputEvent* event) override;
    void onDeactivated() override;
    void chooseNextPage() override;
    void updateNavigationBar() override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    // The selected row lights up whole.
    void update(float dt) override;

    // The season of the highlighted line (null for none), and of a line.
    QvChampionship* highlighted() const;
    QvChampionship* seasonOfLine(int line) const;
    bool supercross() const { return supercross_; }

private:
    void showLines();
    QvSeriesSeasons seasons_;
    bool supercross_ = false;
    bool asking_ = false;
};

class QvChampOptions : public QvBasicMenuPage, public QvPopupListener {
public:
    static constexpr const char* PageName = "Champ Options";
    static constexpr int Difficulties = 3;
    explicit QvChampOptions(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void beginShow() override;
    void onUpDown(engine::UIInputEvent* event, int up) override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    void onAccept(engine::UIInputEvent* event) override;
    void onBack(engine::UIInputEvent* event) override;
    void saveSettings() override;
    void chooseNextPage() override;
    void updateNavigationBar() override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    void update(float dt) override;

    bool ready() const { return ready_; }
    // Whether the week's race can be had with the game's vehicles.
    bool canRace() const;
    static const char* difficultyText(int difficulty);

private:
    void showTexts();
    void refreshLines();
    QvChampionship* season_ = nullptr;
    QvChampOptionsSnapshot kept_;
    bool ready_ = true;
    bool askNewSeason_ = false;
};

class QvChampAwardsPage : public QvBasicMenuPage, public QvPopupListener {
public:
    static constexpr const char* PageName = "Awards";
    explicit QvChampAwardsPage(QvUIManager& manager) : QvBasicMenuPage(manager) {}
    void beginShow() override;
    void onUpDown(engine::UIInputEvent* event, int up) override;
    void onAccept(engine::UIInputEvent*) override {}
    void chooseNextPage() override { nextPage = "Back"; }
    void updateNavigationBar() override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    void update(float dt) override;

    // The line's season (0 motocross nationals, 1 ATV nationals, 2 motocross supercross,
    // 3 ATV supercross, 4 the cars' nationals); null without seasons.
    static QvChampionship* seasonOfLine(QvSeasons* seasons, int line);
    // What the awards know of a season: its final place and its weeks at each podium place.
    static QvAwards::Season awardOf(QvChampionship& season);
    const QvAwards& awards() const { return awards_; }
    // A season just finished: its trophy is announced on the next visit, once.
    static void seasonFinished(QvChampionship* season) { justFinished() = season; }

private:
    static QvChampionship*& justFinished();
    void showAward();
    void showTrophyPopup(int line);
    QvAwards awards_;
    int trophyLine_ = -1;
};

} // namespace game
