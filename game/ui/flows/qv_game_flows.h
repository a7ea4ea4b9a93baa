// The game's flows: the flow engine the charts run on, ticked in the game's tree; the services
// the pages' charts are made with, taken again from each interface loaded; and the watch that
// starts the controller chart when the active player's controller goes.
#pragma once

#include "game/ui/flows/qv_ui_network_flow_charts.h"
#include "game/ui/qv_save_pages.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class FlowChartEngine;
class GameObject;
} // namespace engine

namespace game {

class QvUIManager;
class QvControllerWatch;

class QvGameFlows : public engine::FlowChartDoneListener {
public:
    // Makes the process's flow engine when there is none; saves and profile may be missing.
    QvGameFlows(QvUIManager& ui, TRCEngine* saves, QvProfileSaveAccess* profile);
    ~QvGameFlows() override;
    QvGameFlows(const QvGameFlows&) = delete;
    QvGameFlows& operator=(const QvGameFlows&) = delete;

    // The engine and the controller watch join the tree below parent, and leave it, with the
    // UI manager: the tree never owns them.
    void attach(engine::GameObject* parent);
    void detach();
    // The sign-in charts' online service (the offline one when null); not owned.
    void setOnline(QvOnlineService* online) {
        online_ = online;
        refresh();
    }
    // The race's ghost the ghost charts save and load (none outside a race); not owned.
    void setGhost(QvGhostSaveAccess* ghost) {
        ghost_ = ghost;
        refresh();
    }
    // The services of the interface now loaded: its popups and list pages.
    const QvFlowServices& refresh();
    const QvFlowServices& services() const { return services_; }
    // A chart the pages made before the interface's popups were known runs on them.
    void start(engine::FlowChart& chart);
    engine::FlowChartEngine* engine() const { return engine_; }
    QvUIControllerUnpluggedFlowChart& controllerChart() { return *controller_; }
    // Whether the controller chart is under way.
    bool controllerChartRunning() const { return controllerRunning_; }
    // The turn of the charts while the game's tree stands still under the pause menu (a ghost
    // saved or loaded from the pause).
    void tickWhilePaused(float seconds);
    // The watch's turn: the chart goes pending when the active player's controller, there
    // before, is gone.
    void watchControllers();

    void onFlowChartDone(engine::FlowChart* chart) override;

    // A hook for the program's tests: "PopupTRC <kind>" and "PopupController" show that
    // popup through a prompt run on the flow engine, with a message of the kind; "Popup" the
    // general popup through its question. False for anything else.
    bool showPopupForTest(const std::string& entry);

private:
    std::vector<engine::GameObject*> treeNodes() const;
    QvUIManager& ui_;
    TRCEngine* saves_;
    QvProfileSaveAccess* profile_;
    QvOnlineService* online_ = nullptr;
    QvGhostSaveAccess* ghost_ = nullptr;
    engine::FlowChartEngine* engine_ = nullptr;
    bool ownEngine_ = false;
    bool attached_ = false;
    QvControllerWatch* watch_ = nullptr;
    QvUISavePages pages_;
    QvFlowServices services_;
    std::unique_ptr<QvUIControllerUnpluggedFlowChart> controller_;
    std::unique_ptr<QvPromptElement> testPrompt_;
    bool controllerRunning_ = false;
    bool controllerWasThere_ = false;
};

} // namespace game
