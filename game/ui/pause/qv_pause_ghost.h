// A ghost race's own pause page: save the run's ghost, load another to race against, delete
// saved ones. The saving, loading and deleting are the ghost charts; the page starts them and
// picks up when they end.
#pragma once

#include "engine/core/flow_chart.h"
#include "game/ui/pause/qv_pause_pages.h"

#include <memory>

namespace game {

class QvUILoadGhostFlowChart;
class QvUIDeleteGhostFlowChart;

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

} // namespace game
