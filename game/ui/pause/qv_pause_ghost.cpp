#include "game/ui/pause/qv_pause_ghost.h"

#include "engine/ui/ui_component.h"
#include "engine/ui/ui_list_container.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/flows/qv_ui_front_end_flow_charts.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_services.h"
#include "platform/os/trace.h"

namespace game {

QvPauseGhostOptions::QvPauseGhostOptions(QvUIManager& manager)
    : QvPagePauseMenu(manager), load_(std::make_unique<QvUILoadGhostFlowChart>(qvPagesServices().flows)),
      delete_(std::make_unique<QvUIDeleteGhostFlowChart>(qvPagesServices().flows)) {
    load_->addDoneListener(this);
    delete_->addDoneListener(this);
}

QvPauseGhostOptions::~QvPauseGhostOptions() {
    load_->clearDoneListeners();
    delete_->clearDoneListeners();
}

void QvPauseGhostOptions::applySaveLine() {
    engine::UIListContainer* list = menuList();
    engine::UIComponent* save = list ? list->findComponent("Save") : nullptr;
    if (!save) return;
    QvUIRace* race = ui().race();
    save->setVisible(1);
    save->setSelectable(race && race->ghostRunRecorded(ui().activeLocalPlayer) ? 1 : 0);
    if (const engine::UIComponent* selected = list->getSelectedComponent();
        !selected || !selected->selectable)
        for (int i = 0; i < list->childCount(); ++i)
            if (list->getChild(i)->selectable) {
                list->setSelectedIndex(i);
                break;
            }
}

void QvPauseGhostOptions::loadSettings() {
    applySaveLine();
}

void QvPauseGhostOptions::onAnimOnDone() {
    QvPagePauseMenu::onAnimOnDone();
    applySaveLine();
}

void QvPauseGhostOptions::chooseNextPage() {
    if (isSelectedItem("Save")) {
        nextPage = KeyboardPage;
        return;
    }
    QvPagePauseMenu::chooseNextPage();
}

void QvPauseGhostOptions::goToNextPage() {
    engine::FlowChart* chart = isSelectedItem("Load")     ? static_cast<engine::FlowChart*>(load_.get())
                               : isSelectedItem("Delete") ? static_cast<engine::FlowChart*>(delete_.get())
                                                          : nullptr;
    // A page this interface lacks (the name keyboard) or a chart with nothing to run it: the
    // page stays, so that the pause never ends up without a page to resume it from.
    if (!chart && !ui().findPage(nextPage)) {
        ui().reportMissing("page", nextPage);
        inputEnabled = 1;
        beginShow();
        return;
    }
    if (!chart) {
        QvPagePauseMenu::goToNextPage();
        return;
    }
    const auto& start = qvPagesServices().startChart;
    if (!start) {
        ui().reportMissing("chart runner", isSelectedItem("Load") ? "load ghost" : "delete ghost");
        inputEnabled = 1;
        beginShow();
        return;
    }
    ui().popPage(0, 0, nullptr);
    start(*chart);
}

void QvPauseGhostOptions::updateNavigationBar() {
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    if (!bar) return;
    bar->setButtonCount(2);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 0, "STR_SELECT", QvCodeButtonX);
}

void QvPauseGhostOptions::onFlowChartDone(engine::FlowChart* chart) {
    QvUIManager& m = ui();
    if (chart == load_.get() && load_->result == QvResultDone) {
        platform::trace(platform::TraceLevel::Info, "UI",
                        "a saved ghost loaded: the race again from the grid");
        restartPausedActivity(m);
        return;
    }
    // Saved, deleted, declined, failed or left: the page again, the race still paused.
    if (m.paused()) m.pushPage(PageName, 0);
}

} // namespace game
