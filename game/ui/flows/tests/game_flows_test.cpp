#include "game/ui/flows/qv_game_flows.h"

#include "engine/core/data/param_file.h"
#include "engine/core/flow_chart_engine.h"
#include "engine/ui/ui_user.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_manager.h"

#include <gtest/gtest.h>

namespace game {
namespace {

// One controller slot the test plugs in and pulls out.
class Pads : public engine::UIInputSource {
public:
    int buttonForAction(int, int) const override { return -1; }
    bool hasDevice(int slot) const override { return slot == 0; }
    bool isConnected(int slot) const override { return slot == 0 && plugged; }
    bool isButtonHeld(int, int) const override { return false; }
    bool plugged = true;
};

// The game's flows on a manager with the popups and a page under them, the first user on the
// one slot.
class GameFlows : public ::testing::Test {
protected:
    void SetUp() override {
        ui.init(1);
        engine::ParamFile cfg;
        cfg.loadText("[Main]\nlayer = x\n[PopupTRC]\nlayer = x\n[PopupController]\nlayer = x\n");
        ui.loadPages(cfg);
        ui.setInputSource(&pads);
        ui.getUser(0)->addControllerMask(1);
        ui.getUser(0)->active = 1;
        ui.pushPage("Main", 0);
        ui.tick(0);
        flows = std::make_unique<QvGameFlows>(ui, nullptr, nullptr);
        flows->refresh();
    }
    void TearDown() override { flows.reset(); }
    // A frame: the watch, the flow engine and the manager.
    void frame() {
        flows->watchControllers();
        flows->engine()->tick(1.0f / 60.0f);
        ui.tick(1.0f / 60.0f);
    }
    QvPagePopupTRC* controllerPopup() {
        return dynamic_cast<QvPagePopupTRC*>(ui.findPage(QvPagePopupController::PageName));
    }
    bool controllerPromptUp() {
        engine::UIPage* top = ui.getTopPage(0);
        return top == controllerPopup() && controllerPopup()->messageText() == "STR_CONTROLLER_UNPLUGGED";
    }

    Pads pads;
    QvUIManager ui;
    std::unique_ptr<QvGameFlows> flows;
};

// A page makes its chart before any interface is loaded: started, it runs on the popups of the
// one loaded since, and ends (no save engine: the storage step fails).
TEST_F(GameFlows, AChartMadeBeforeTheInterfaceRunsOnItsPopups) {
    QvUISaveProfileFlowChart chart{QvFlowServices{}};
    EXPECT_EQ(chart.services().popup, nullptr);
    flows->start(chart);
    EXPECT_EQ(chart.services().popup, dynamic_cast<QvPagePopupTRC*>(ui.findPage(QvPagePopupTRC::PageName)));
    EXPECT_NE(chart.services().closePopup, nullptr);
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(chart.result, QvResultFailed);
}

// The controller there and gone: the prompt on "PopupController" until it is answered, the
// active player given back, the chart not started again while the controller stays out; one
// that never was there starts nothing.
TEST_F(GameFlows, AControllerThatGoesBringsItsPromptOnce) {
    frame();
    EXPECT_FALSE(flows->controllerChartRunning());
    ui.activeLocalPlayer = 0;
    pads.plugged = false;
    for (int i = 0; i < 5; ++i)
        frame();
    ASSERT_TRUE(flows->controllerChartRunning());
    ASSERT_TRUE(controllerPromptUp());
    EXPECT_EQ(ui.unpluggedPlayer, 0);
    EXPECT_EQ(dynamic_cast<QvPagePopupController*>(controllerPopup())->controller, 0);
    ui.activeLocalPlayer = 1; // anything the prompt's time changes is given back
    controllerPopup()->confirm();
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_FALSE(flows->controllerChartRunning());
    EXPECT_EQ(ui.activeLocalPlayer, 0);
    EXPECT_EQ(ui.unpluggedPlayer, -1);
    EXPECT_EQ(ui.getTopPage(0), ui.findPage("Main"));
    // Still out: nothing more until it comes back and goes again.
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_FALSE(flows->controllerChartRunning());
    pads.plugged = true;
    frame();
    pads.plugged = false;
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_TRUE(controllerPromptUp());
}

TEST_F(GameFlows, AGameStartedWithoutAControllerIsLeftAlone) {
    flows.reset();
    pads.plugged = false;
    flows = std::make_unique<QvGameFlows>(ui, nullptr, nullptr);
    flows->refresh();
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_FALSE(flows->controllerChartRunning());
    EXPECT_EQ(ui.getTopPage(0), ui.findPage("Main"));
}

// While the pages forbid it (the attract movie), a controller that goes is not asked for.
TEST_F(GameFlows, NoPromptWhileThePagesForbidIt) {
    frame();
    ui.controllerUnpluggedAllowed = 0;
    pads.plugged = false;
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_FALSE(flows->controllerChartRunning());
}

} // namespace
} // namespace game
