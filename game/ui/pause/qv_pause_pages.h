// The pause menu: the base of every pause page (its background shown once the lines are in),
// the main pause pages chosen by the race's situation (resume, restart, quit to the front end
// or the lobby, quit the activity), their questions and the answers' codes.
#pragma once

#include "game/ui/core/qv_page.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {
class UIComponent;
class UILayer;
} // namespace engine

namespace game {

class QvPagePauseMenu : public QvBasicMenuPage {
public:
    explicit QvPagePauseMenu(QvUIManager& manager);

    int load(std::string_view name, engine::ParamFile& cfg) override;
    void onLoaded() override;
    void applyActivePlayer() override;
    void beginShow() override;
    void onAnimOnDone() override;
    void onHideStarted() override;
    // The start button resumes the race.
    void onStartButton(engine::UIInputEvent* event) override;

    std::string backgroundLayerName;
    std::string backgroundName = "Background";
    engine::UILayer* backgroundLayer() const { return backgroundLayer_; }
    engine::UIComponent* background() const { return background_; }

protected:
    void showLines(int on, bool recursive);
    void showCursor(int on);
    engine::UILayer* backgroundLayer_ = nullptr;
    engine::UIComponent* background_ = nullptr;
};

// A row of a pause page's list of names: the name in capitals, cut to its longest; an empty row
// for no name or a row that is not text.
void formatPauseListRow(engine::UIComponent* row, std::string_view name, std::size_t longest);

// A pause page whose lines are a list of names, a row each: the rows come in once the page is
// in, the scroll bar only while they do not all fit; back and select on the bar.
class QvPagePauseNameList : public QvPagePauseMenu, public QvUIDynamicListFormatter {
public:
    explicit QvPagePauseNameList(QvUIManager& manager) : QvPagePauseMenu(manager) {}
    void onAnimOnDone() override;
    void onHideStarted() override;
    void updateNavigationBar() override;

protected:
    // How many names the list holds now.
    virtual int entryCount() const = 0;
    QvUIDynamicList* list() const;
    // The list given its names (this page their formatter).
    void fillList();
    void showList(bool on);
};

// The answers of the pause pages' questions.
enum QvPauseCode : int {
    QvPauseNo = 0,
    QvPauseRestart = 1,
    QvPauseRestartClearGhost = 2,
    QvPauseQuit = 3,
    QvPauseQuitActivity = 4,
    QvPauseFollowYes = 9,
    QvPauseFollowNo = 10,
};

class QvPagePauseMainBase : public QvPagePauseMenu, public QvPopupListener {
public:
    explicit QvPagePauseMainBase(QvUIManager& manager) : QvPagePauseMenu(manager) {}
    void chooseNextPage() override;
    // The start button hides the page backwards: the race resumes once it is gone.
    void onStartButton(engine::UIInputEvent* event) override;
    void onAnimOffDone() override;
    void onPopupResult(QvPagePopup* popup, int result) override;

    // The two-button question "Popup" asks: this page its listener, its answers (yes, no).
    void askQuestion(const char* message, int yes, int no);
    // The question asked last (its text id), empty for none.
    std::string lastQuestion;

protected:
    bool handleCommonResult(QvPagePopup* popup, int result);
};

class QvPagePauseMainSingle : public QvPagePauseMainBase {
public:
    static constexpr const char* PageName = "Pause Main Single";
    explicit QvPagePauseMainSingle(QvUIManager& manager) : QvPagePauseMainBase(manager) {}
    void chooseNextPage() override;
    void beginShow() override;
    void onPopupResult(QvPagePopup* popup, int result) override;
};

class QvPagePauseMainActivity : public QvPagePauseMainSingle {
public:
    static constexpr const char* PageName = "Pause Main Activity";
    static constexpr int FreeRide = 17;
    explicit QvPagePauseMainActivity(QvUIManager& manager) : QvPagePauseMainSingle(manager) {}
    void loadSettings() override;
    void saveSettings() override;
    void chooseNextPage() override;
    void updateNavigationBar() override;
    void beginShow() override;
    void onAnimOnDone() override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    // Whether another activity could be offered here (the choose-activity page's list).
    bool otherActivityOffered = false;
};

// A ghost race's main pause page: the activity page's lines, the ghost's options and a restart
// without the ghost.
class QvPagePauseMainGhost : public QvPagePauseMainActivity {
public:
    static constexpr const char* PageName = "Pause Main Ghost";
    explicit QvPagePauseMainGhost(QvUIManager& manager) : QvPagePauseMainActivity(manager) {}
    void loadSettings() override;
    void chooseNextPage() override;
    void onPopupResult(QvPagePopup* popup, int result) override;
};

// A networked race's main pause page: the lobby after a quit; online its icons.
class QvPagePauseMainNetwork : public QvPagePauseMainActivity {
public:
    explicit QvPagePauseMainNetwork(QvUIManager& manager) : QvPagePauseMainActivity(manager) {}
    void beginShow() override;
};

// The two-button question "Popup" over a pause page: its message (a text id of the race's
// table), its answers (yes, no) and the listener told of them. False, and nothing asked,
// without the popup.
bool askPauseQuestion(QvUIManager& ui, QvPopupListener& listener, const char* message, int yes, int no);
// A "No": the question goes and the page that asked comes back with its line as it was.
void returnFromPauseQuestion(QvPagePopup* popup, QvPage& page);

// The race left for the front end (or a networked race for the lobby); the world stays
// paused without a pause menu until it goes.
void quitRaceToFrontEnd(QvUIManager& ui);
// The pausing player's activity from the grid again, the world resumed.
void restartPausedActivity(QvUIManager& ui);
// The race goes on: the UI's pause cleared (its pages popped to where the pause found them)
// and the world resumed.
void resumePausedRace(QvUIManager& ui);

// What a pause request did.
enum class QvPauseRequest { Opened, AlreadyPaused, NotAllowed };
// The pause key in a race: the world stops and the pause menu opens over it. A second request
// while paused changes nothing; without a race, or when its page is not there, nothing pauses.
QvPauseRequest requestPause(QvUIManager& ui);
// The pause key while paused: on a pause page it resumes as the page's start button does; on
// any other page (a question) nothing happens.
bool pauseKeyWhilePaused(QvUIManager& ui);

} // namespace game
