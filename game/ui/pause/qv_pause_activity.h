// The pausing player's activity changed without leaving the race: its options (race mode,
// opponents' skill, laps or duration) and a restart with them, the heat made again from the
// grid. Two local players share one world: a switch asks first when it would split or join them.
#pragma once

#include "game/shell/activities/qv_activity_info.h"
#include "game/shell/profile/qv_option_controls.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/pause/qv_pause_options.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

// How a switch to the target activity stands between two local players: 4 with fewer than two;
// both in the same activity: 0 when the target is it, 1 when it is another (the switch splits
// them); in different ones: 2 when the target is the other player's (joining it), else 3.
// Activities are told apart by their identity (any non-null pointer, or null for none).
int twoPlayerRelation(int localPlayers, const void* pausing, const void* other, const void* target);
// The same for the pausing player's race.
int twoPlayerRelation(const QvUIManager& ui, const void* target);

// The activities of the race's track the pausing player could move to: unlocked, taking the
// player's vehicle, in a ghost race only those with a ghost mode and the free ride; the one the
// player is in is no other to move to.
std::vector<QvUIActivityChoice> buildChoosableActivities(const QvUIManager& ui);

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

    // The activity the options take the race to (action 5 or 7), its options its definition's.
    void setTarget(const QvUIActivityChoice& target, int action);
    const QvUIActivityChoice& target() const { return target_; }
    // The free ride of the race's track, from its start: false without one.
    bool returnToFreeRide();
    // What the confirmed page does, run now.
    void runPendingAction();
    const QvActivitySettings& edited() const { return edited_; }
    int pendingAction = RestartWithOptions;
    // The other local player moves along.
    bool follow = false;

private:
    void arrangeRows();
    void askConfirmation();
    void bindOptions(int type, bool ghost);
    QvUIActivityChoice target_;
    // The options edit the settings through the controls: both outlive them.
    QvActivitySettings edited_;
    std::unique_ptr<QvPageOptionControls> controls_;
    std::unique_ptr<QvEventOptionControls> options_;
    int type_ = -1;
    // The opponents spinner's own most, before a restart narrowed it.
    int spinnerMax_ = -1;
};

// The other activities of the track, a name a row; the chosen one's options come next (a
// ghost race: its question at once). A switch that splits or joins two local players asks the
// other player first.
class QvPagePauseChooseActivity : public QvPagePauseNameList, public QvPopupListener {
public:
    static constexpr const char* PageName = "Pause Choose Activity";
    explicit QvPagePauseChooseActivity(QvUIManager& manager) : QvPagePauseNameList(manager) {}
    void beginShow() override;
    void chooseNextPage() override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    const std::vector<QvUIActivityChoice>& offered() const { return offered_; }
    // The chosen row's activity, null for none.
    const QvUIActivityChoice* chosen() const;

private:
    int entryCount() const override { return int(offered_.size()); }
    QvPagePauseActivityOptions* options() const;
    std::vector<QvUIActivityChoice> offered_;
    int relation_ = 4;
};

} // namespace game
