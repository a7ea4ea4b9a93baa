// A ghost race's own pause page: save the run's ghost, load another to race against, delete
// saved ones. The saving, loading and deleting are the ghost charts; the page starts them and
// picks up when they end.
#pragma once

#include "engine/core/flow_chart.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/pause/qv_pause_pages.h"
#include "game/ui/qv_save_pages.h"
#include "game/ui/widgets/qv_ui_dynamic_lists.h"
#include "game/ui/widgets/qv_ui_keyboard_keys.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

class QvUILoadGhostFlowChart;
class QvUIDeleteGhostFlowChart;
class QvUISaveGhostFlowChart;
class QvUIDynamicList;
class QvUIVisualKeyboard;

class QvPauseGhostOptions : public QvPagePauseMenu, public engine::FlowChartDoneListener {
public:
    static constexpr const char* PageName = "Pause Ghost Options";
    static constexpr const char* KeyboardPage = "In Game Keyboard";
    explicit QvPauseGhostOptions(QvUIManager& manager);
    ~QvPauseGhostOptions() override;

    // "Save" only with a run recorded to save: shown either way.
    void loadSettings() override;
    void onAnimOnDone() override;
    void chooseNextPage() override;
    // "Load" and "Delete" leave the page to their chart.
    void goToNextPage() override;
    void updateNavigationBar() override;
    // A loaded ghost is raced at once, from the grid; anything else comes back to this page.
    void onFlowChartDone(engine::FlowChart* chart) override;

    QvUILoadGhostFlowChart& loadChart() { return *load_; }
    QvUIDeleteGhostFlowChart& deleteChart() { return *delete_; }

private:
    void applySaveLine();
    std::unique_ptr<QvUILoadGhostFlowChart> load_;
    std::unique_ptr<QvUIDeleteGhostFlowChart> delete_;
};

// The saved ghosts of the race's track and racer, a name a row, with the chosen one's track,
// vehicle and lap below; accept hands the chosen one to the running chart (to load or delete),
// back leaves the list.
class QvPagePauseLoadGhost : public QvPagePauseMenu, public QvUIDynamicListFormatter, public QvSaveListPage {
public:
    static constexpr const char* PageName = "Pause Load Ghost";
    explicit QvPagePauseLoadGhost(QvUIManager& manager) : QvPagePauseMenu(manager) {}

    void showProfiles(const QvProfileHeaderList&, const char*) override {}
    void showGhosts(const QvGhostHeaderList& list, const char* heading) override;
    bool showsOverTopPage() const override { return true; }

    void loadSettings() override;
    void beginShow() override;
    void onAnimOnDone() override;
    void onAccept(engine::UIInputEvent* event) override;
    void onBack(engine::UIInputEvent* event) override;
    void updateNavigationBar() override;
    void formatRow(engine::UIComponent* row, int rowIndex, int dataIndex) override;
    void onSelectionChanged(engine::UIComponent* row, int rowIndex, int dataIndex) override;

    struct Entry {
        std::string name, track;
        int vehicleType = -1;
        int bikeClass = 0;
        // The activity type it was raced in, -1 for none said.
        int activityType = -1;
        float lapTime = 0.0f;
        bool damaged = false;
    };
    const std::vector<Entry>& entries() const { return entries_; }
    // The title's text id: loading or deleting.
    std::string titleId() const { return titleId_.empty() ? ownTitle() : titleId_; }
    // The chosen ghost's details written into the race's table (empty for a damaged one).
    void showDetails(int index);

protected:
    // The list's title when the chart does not tell: loading here.
    virtual const char* ownTitle() const { return "STR_LOAD_GHOST_TITLE"; }

private:
    QvUIDynamicList* list() const;
    void refreshList();
    void showTitle();
    std::vector<Entry> entries_;
    std::string titleId_;
};

// The same list for the delete chart, under its own title.
class QvPagePauseDeleteGhost : public QvPagePauseLoadGhost {
public:
    static constexpr const char* PageName = "Pause Delete Ghost";
    using QvPagePauseLoadGhost::QvPagePauseLoadGhost;

protected:
    const char* ownTitle() const override { return "STR_DELETE_GHOST_TITLE"; }
};

// The name the ghost is saved under, typed on the on-screen keyboard (keys, mouse or pad);
// accept with a name starts the save chart, a blank one is refused with a popup.
class QvPagePauseSaveGhost : public QvTextEntry,
                             public engine::FlowChartDoneListener,
                             public QvPopupListener {
public:
    static constexpr const char* PageName = "In Game Keyboard";
    static constexpr int MaxNameLength = 7;
    static constexpr const char* FirstName = "Ghost 1";
    explicit QvPagePauseSaveGhost(QvUIManager& manager);
    ~QvPagePauseSaveGhost() override;

    void beginShow() override;
    void update(float dt) override;
    void onAccept(engine::UIInputEvent* event) override;
    void onBack(engine::UIInputEvent* event) override;
    // The mouse over the keys: the key under it chosen, a press types it (or finishes).
    void onPointer(float x, float y, int button);
    // The start button resumes the race, as on every pause page.
    void onStartButton(engine::UIInputEvent* event) override;
    void onFlowChartDone(engine::FlowChart* chart) override;
    void onPopupResult(QvPagePopup* popup, int result) override;
    // The typed name taken: false, with the invalid-name popup, for one of blanks only.
    bool enter(const char* typed);

    QvUISaveGhostFlowChart& saveChart() { return *save_; }

private:
    QvUIVisualKeyboard* keyboard() const;
    QvKeyboardKeys keys_;
    std::unique_ptr<QvUISaveGhostFlowChart> save_;
};

} // namespace game
