// The pages a results page leads to in a championship or a challenge: the challenge's results
// (won, the reward still to come), its reward, the failed week, which runs the week again or
// leaves, and the week done, on to the next or out of the season, asked once more.
#pragma once

#include "game/ui/pages/qv_pages_announcements.h"
#include "game/ui/pages/qv_pages_results_page.h"

#include <functional>
#include <string>

namespace game {

class QvPageRaceResultsChallenge : public QvPageRaceResults {
public:
    static constexpr const char* PageName = "Race Results Challenge";
    explicit QvPageRaceResultsChallenge(QvUIManager& manager) : QvPageRaceResults(manager) {}

    void beginShow() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onBack(engine::UIInputEvent* event) override;
    void chooseNextPage() override;
    void updateNavigationBar() override;

    // What the current challenge says: whether its reward is still locked, and the challenge
    // marked completed once won. Unset: no reward, nothing marked.
    std::function<bool()> rewardPending;
    std::function<void()> markCompleted;
    // The state the page's buttons follow: the human first is a win.
    QvChallengeResults results() const;
};

// "Challenge Reward": the won challenge's reward told, then unlocked.
class QvPageChallengeReward : public QvPage {
public:
    static constexpr const char* PageName = "Challenge Reward";
    explicit QvPageChallengeReward(QvUIManager& manager) : QvPage(manager) {}

    void beginShow() override;
    void chooseNextPage() override;
    void updateNavigationBar() override { applyNavigationBar({{1, "STR_BACK", 56}, {0, "STR_PROCEED", 58}}); }

    // What the current challenge and its track say, read before the reward is unlocked.
    struct Challenge {
        std::string name;
        std::string rewardDescription;
        bool rewardLocked = false;
        // Every challenge completed once this one is.
        bool everyChallengeDone = false;
        bool trackLocked = false;
    };
    std::function<Challenge()> challenge;
    // The challenge marked completed with its reward unlocked; the track unlocked; the current
    // challenge cleared. Each may be unset.
    std::function<void()> completeAndUnlock;
    std::function<void()> unlockTrack;
    std::function<void()> clearChallenge;
    // The description shown last.
    std::string description;
};

class QvChampFailed : public QvPagePauseMenu, public QvPopupListener {
public:
    static constexpr const char* PageName = "Champ Failed";
    explicit QvChampFailed(QvUIManager& manager) : QvPagePauseMenu(manager) {}

    void beginShow() override;
    void chooseNextPage() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    // The season's pages stand over a race that is over: start resumes nothing.
    void onStartButton(engine::UIInputEvent*) override {}
    // "Restart" runs the week's race again; "Quit" asks first, and a yes gives the week up.
    void runLine(const std::string& line);
    bool quitAsked = false;
};

// "Champ Challenge": after an odd week, the challenge the season picked. "Accept" takes it up
// (the week closed and kept, the challenge's race loaded in place of this one's); any other
// line declines it, on to the week's lines.
class QvChampChallenge : public QvPagePauseMenu {
public:
    static constexpr const char* PageName = "Champ Challenge";
    explicit QvChampChallenge(QvUIManager& manager) : QvPagePauseMenu(manager) {}
    void beginShow() override;
    void chooseNextPage() override { nextPage = "Champ Next Week"; }
    void onAccept(engine::UIInputEvent* event) override;
    void onStartButton(engine::UIInputEvent*) override {}
    void updateNavigationBar() override { applyNavigationBar({{1, "STR_BACK", 58}, {0, "STR_PROCEED", 58}}); }
    // The challenge offered; unset, an offer of nothing.
    std::function<QvChallengeOffer()> offer;
    // The challenge taken up. Unset, the page only goes.
    std::function<void()> take;
    bool accepted = false;
    // The texts shown last.
    std::string title;
    std::string description;
};

// "Champ Next Week": the week done, its lines ("Advance", "Quit") each asked on the
// confirmation after it.
class QvChampNextWeek : public QvPagePauseMenu {
public:
    static constexpr const char* PageName = "Champ Next Week";
    explicit QvChampNextWeek(QvUIManager& manager) : QvPagePauseMenu(manager) {}
    void beginShow() override;
    void chooseNextPage() override;
    void onStartButton(engine::UIInputEvent*) override {}
    // The line accepted last, which the confirmation asks about.
    std::string chosenLine;
};

// "Champ Next Week Confirm": yes (the first line) goes on to the next week or out of the
// season, anything else back to the week's lines.
class QvChampNextWeekConfirm : public QvPagePauseMenu {
public:
    static constexpr const char* PageName = "Champ Next Week Confirm";
    explicit QvChampNextWeekConfirm(QvUIManager& manager) : QvPagePauseMenu(manager) {}
    void beginShow() override;
    void onAnimOnDone() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onStartButton(engine::UIInputEvent*) override {}
    // The week handed on: quit leaves the season for now, else its next week follows. Unset,
    // the page only goes.
    std::function<void(bool quit)> weekDone;
    bool quit = false;
};

} // namespace game
