#include "game/ui/flows/qv_game_flows.h"

#include "engine/core/data/param_file.h"
#include "engine/core/flow_chart_engine.h"
#include "engine/ui/ui_user.h"
#include "game/shell/tests/save_fixture.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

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
    QvOfflineService given;
    flows->setOnline(&given);
    flows->start(chart);
    EXPECT_EQ(chart.services().online, &given) << "the sign-in charts' service is the one given";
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

// One run of the game's save flows on the real save engine: a manager with the popups and the
// profile list, the player taking the first button of every question and the first profile.
class SaveRun {
public:
    explicit SaveRun(test::FakeProfile& profile) : profile_(profile) {
        saves.init(0);
        ui.init(1);
        engine::ParamFile cfg;
        cfg.loadText("[Main]\nlayer = x\n[PopupTRC]\nlayer = x\n[PopupController]\nlayer = x\n"
                     "[Load Profile]\nlayer = x\n");
        ui.loadPages(cfg);
        ui.pushPage("Main", 0);
        ui.tick(0);
        flows = std::make_unique<QvGameFlows>(ui, &saves, &profile_);
        flows->refresh();
    }
    ~SaveRun() { flows.reset(); }
    // Runs the chart to its end, answering as the player would; its result.
    std::int32_t run(QvUIFlowChart& chart) {
        test::Stop never;
        struct Done : engine::FlowChartDoneListener {
            void onFlowChartDone(engine::FlowChart* chart) override { result = chart->result; }
            std::int32_t result = -100;
        } done;
        chart.addDoneListener(&done);
        flows->start(chart);
        auto* popup = dynamic_cast<QvPagePopupTRC*>(ui.findPage(QvPagePopupTRC::PageName));
        for (int i = 0; i < 20000 && done.result == -100; ++i) {
            flows->engine()->tick(1.0f / 60.0f);
            ui.tick(1.0f / 60.0f);
            auto* prompt = dynamic_cast<TRCElementPrompt*>(flows->engine()->current());
            if (prompt && prompt->kind != 0 && ui.getTopPage(0) == popup) {
                popup->select(0);
                popup->confirm();
            } else if (auto* list = dynamic_cast<QvPageLoadProfile*>(ui.getTopPage(0))) {
                list->choose(0);
            }
            usleep(200);
        }
        return done.result;
    }

    XboxTRCEngine saves;
    QvUIManager ui;
    std::unique_ptr<QvGameFlows> flows;

private:
    test::FakeProfile& profile_;
};

TEST(GameFlowsSaves, AProfileSavedOnThePopupsLoadsInTheNextRun) {
    engine::test::ScratchFolder folder;
    ASSERT_EQ(setenv("XDG_DATA_HOME", (folder.path() + "/data").c_str(), 1), 0);
    {
        test::FakeProfile profile;
        profile.name = "alex";
        profile.generation = 7;
        SaveRun first(profile);
        QvUISaveProfileFlowChart save{QvFlowServices{}};
        EXPECT_EQ(first.run(save), QvResultDone);
        EXPECT_EQ(first.ui.getTopPage(0), first.ui.findPage("Main")) << "the popup closed, the page stayed";
    }
    {
        test::FakeProfile profile;
        profile.generation = 1;
        SaveRun next(profile);
        QvUILoadProfileChart load{QvFlowServices{}};
        EXPECT_EQ(next.run(load), QvResultDone);
        ASSERT_EQ(load.headers.size(), 1u);
        EXPECT_EQ(load.headers.front()->name, "alex");
        EXPECT_EQ(profile.loaded, std::optional<std::uint32_t>(7));
    }
    unsetenv("XDG_DATA_HOME");
}

} // namespace
} // namespace game
