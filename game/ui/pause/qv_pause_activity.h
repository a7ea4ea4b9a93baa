// The pausing player's activity changed without leaving the race: its options (race mode,
// opponents' skill, laps or duration) and a restart with them, the heat made again from the
// grid. Two local players share one world: a switch asks first when it would split or join them.
#pragma once

#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/profile/qv_option_controls.h"
#include "game/ui/pause/qv_pause_options.h"

#include <memory>

namespace game {

// How a switch to the target activity stands between two local players: 4 with fewer than two;
// both in the same activity: 0 when the target is it, 1 when it is another (the switch splits
// them); in different ones: 2 when the target is the other player's (joining it), else 3.
// Activities are told apart by their identity (any non-null pointer, or null for none).
int twoPlayerRelation(int localPlayers, const void* pausing, const void* other, const void* target);

class QvPagePauseActivityOptions : public QvPagePauseOptionPage, public QvPopupListener {
public:
    static constexpr const char* PageName = "Pause Activity Options";
    static constexpr float Spacing = 25.0f;
    // What a confirmed page does: 5 switch to the chosen activity, 6 restart the current one with
    // the options, 7 load another track's activity.
    enum Action { SwitchActivity = 5, RestartWithOptions = 6, LoadOtherTrack = 7 };
    // The rows the options take, by the kind of activity they belong to.
    static constexpr const char* RaceModeRow = "Race Modes Setting";
    static constexpr const char* OpponentsRow = "Number of Opponents Setting";
    static constexpr const char* LapsRow = "Number of Laps Setting";
    static constexpr const char* DurationRow = "Duration Setting";
    static constexpr const char* DifficultyRow = "Opponent Difficulty Setting";
    static constexpr const char* StartPositionRow = "Free Ride Start Position Setting";

    explicit QvPagePauseActivityOptions(QvUIManager& manager);
    ~QvPagePauseActivityOptions() override;

    // The pausing player's activity's options shown, the rows its kind has closed up.
    void loadSettings() override;
    // The options written into the edited settings.
    void saveSettings() override;
    void onLeftRight(engine::UIInputEvent* event, int left) override;
    // Asks before the pending action runs; a switch the other player already agreed to runs
    // at once.
    void chooseNextPage() override;
    void goToNextPage() override;
    void goBack() override;
    void updateNavigationBar() override;
    void onPopupResult(QvPagePopup* popup, int result) override;

    const QvActivitySettings& edited() const { return edited_; }
    int pendingAction = RestartWithOptions;
    // The other local player moves along.
    bool follow = false;

private:
    void arrangeRows();
    void runPendingAction();
    void askConfirmation();
    // The options edit the settings through the controls: both outlive them.
    QvActivitySettings edited_;
    std::unique_ptr<QvPageOptionControls> controls_;
    std::unique_ptr<QvEventOptionControls> options_;
    int type_ = -1;
};

} // namespace game
