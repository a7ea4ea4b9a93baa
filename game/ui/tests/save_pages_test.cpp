#include "game/ui/qv_save_pages.h"

#include "engine/core/data/param_file.h"
#include "engine/core/flow_chart_engine.h"
#include "game/ui/qv_ui_manager.h"

#include <gtest/gtest.h>

namespace game {
namespace {

class Stop : public engine::FlowElement {
public:
    engine::FlowElement* run() override { return nullptr; }
    engine::FlowElement* handleEvent(std::int32_t) override { return nullptr; }
};

class SavePages : public ::testing::Test {
protected:
    void SetUp() override {
        flow = engine::createFlowChartEngine();
        ui.init(1);
        engine::ParamFile cfg;
        cfg.loadText("[Main]\nlayer = x\n[PopupTRC]\nlayer = x\n[Load Profile]\nlayer = x\n[Pause Load "
                     "Ghost]\nlayer = x\n");
        ui.loadPages(cfg);
    }
    void TearDown() override { flow->release(); }

    engine::FlowChartEngine* flow = nullptr;
    QvUIManager ui;
    QvUISavePages pages{ui};
};

TEST_F(SavePages, ThePopupShowsAPromptAndSendsTheAnswer) {
    auto* popup = dynamic_cast<QvPagePopupTRC*>(pages.popup());
    ASSERT_NE(popup, nullptr);
    Stop first, second;
    TRCElementPrompt prompt(nullptr, 2, 1);
    prompt.page = popup;
    prompt.setMessage("TRC", "STR_NO_MEM_CARD");
    prompt.firstOption = &first;
    prompt.secondOption = &second;
    flow->setCurrent(&prompt);
    flow->tick(0.0f);
    ui.tick(0.0f);
    EXPECT_EQ(ui.getTopPage(0), popup);
    EXPECT_EQ(popup->kind(), 2);
    EXPECT_EQ(popup->messageText(), "STR_NO_MEM_CARD");
    EXPECT_EQ(popup->titleText(), "");
    popup->back();
    flow->tick(0.0f);
    EXPECT_EQ(flow->current(), &second);
    // A notice answers itself: the player's button does nothing.
    TRCElementPrompt notice(nullptr, 0, 0);
    notice.page = popup;
    notice.firstOption = &first;
    flow->setCurrent(&notice);
    flow->tick(0.0f);
    popup->accept();
    EXPECT_EQ(flow->nextElement(), nullptr);
}

TEST_F(SavePages, TheListPagesShowTheListAndSendTheChoice) {
    QvProfileHeaderList list;
    for (const char* name : {"ann", "BROKEN"}) {
        list.push_back(std::make_unique<QvProfileHeader>());
        list.back()->name = name;
    }
    std::int32_t chosen = -5;
    Stop picked, cancelled;
    TRCDisplayProfileElement show(&pages, &list, &chosen, ChartLoadProfile);
    show.chosen = &picked;
    show.cancel = &cancelled;
    ui.pushPage("Main", 0);
    ui.tick(0.0f);
    flow->setCurrent(&show);
    flow->tick(0.0f);
    ui.tick(0.0f);
    auto* page = dynamic_cast<QvPageLoadProfile*>(ui.getTopPage(0));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->name(), "Load Profile");
    EXPECT_EQ(page->heading(), "LOAD PROFILE");
    EXPECT_EQ(page->entries(), (std::vector<std::string>{"ann", "BROKEN"}));
    page->choose(2);
    page->choose(-3);
    flow->tick(0.0f);
    EXPECT_EQ(flow->current(), &show) << "no such entry";
    page->choose(1);
    flow->tick(0.0f);
    EXPECT_EQ(flow->current(), &picked);
    EXPECT_EQ(chosen, 1);

    QvGhostHeaderList ghosts;
    ghosts.push_back(std::make_unique<QvGhostHeader>());
    ghosts.back()->markDamaged();
    TRCDisplayGhostElement showGhost(&pages, &ghosts, &chosen, ChartDeleteGhost);
    showGhost.cancel = &cancelled;
    flow->setCurrent(&showGhost);
    flow->tick(0.0f);
    ui.tick(0.0f);
    auto* ghostPage = dynamic_cast<QvPageLoadProfile*>(ui.getTopPage(0));
    ASSERT_NE(ghostPage, nullptr);
    EXPECT_EQ(ghostPage->name(), "Pause Load Ghost");
    EXPECT_EQ(ghostPage->heading(), "DELETE GHOST");
    EXPECT_EQ(ghostPage->entries(), std::vector<std::string>{"Damaged"});
    ghostPage->back();
    flow->tick(0.0f);
    EXPECT_EQ(flow->current(), &cancelled);
}

} // namespace
} // namespace game
