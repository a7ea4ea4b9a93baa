// The pages a results page leads to in a championship or a challenge: the challenge's results
// (won, the reward still to come) and the failed week, which runs the week again or leaves.
#pragma once

#include "game/ui/pages/qv_pages_announcements.h"
#include "game/ui/pages/qv_pages_results_page.h"

#include <functional>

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

class QvChampFailed : public QvPagePauseMenu, public QvPopupListener {
public:
    static constexpr const char* PageName = "Champ Failed";
    explicit QvChampFailed(QvUIManager& manager) : QvPagePauseMenu(manager) {}

    void beginShow() override;
    void chooseNextPage() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    // "Restart" runs the week's race again; "Quit" asks first.
    void runLine(const std::string& line);
    bool quitAsked = false;
};

} // namespace game
