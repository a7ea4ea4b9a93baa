#include "game/ui/flows/qv_ui_network_flow_charts.h"
#include "game/ui/flows/qv_ui_pages_popup.h"

#include "engine/core/data/param_file.h"
#include "engine/core/flow_chart_engine.h"
#include "engine/ui/ui_list_container.h"
#include "game/shell/saves/qv_save_elements.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/qv_save_pages.h"

#include <gtest/gtest.h>

#include <vector>

namespace game {
namespace {

class TestPopup : public QvPagePopup {
public:
    using QvPagePopup::QvPagePopup;
    void setList(engine::UIListContainer* list) { given_ = menuList_ = list; }
    // Activation looks the menu up on the page's layer, which the test does not have.
    void onActivated() override {
        QvPagePopup::onActivated();
        menuList_ = given_;
    }
    void onLoaded() override {
        QvPagePopup::onLoaded();
        menuList_ = given_;
    }
    engine::UIListContainer* given_ = nullptr;
};

class PopupManager : public QvUIManager {
public:
    engine::UIPage* createPage(std::string_view name, engine::ParamFile& cfg) override {
        if (name == "Popup") return new TestPopup(*this);
        return QvUIManager::createPage(name, cfg);
    }
};

class Recorder : public QvPopupListener {
public:
    void onPopupResult(QvPagePopup* popup, int result) override {
        results.push_back(result);
        values.push_back(popup->userValue);
        if (leaveOnCall) popup->removeListener(this);
    }
    std::vector<int> results, values;
    bool leaveOnCall = false;
};

class Stop : public engine::FlowElement {
public:
    engine::FlowElement* run() override { return nullptr; }
    engine::FlowElement* handleEvent(std::int32_t) override { return nullptr; }
};

class Popups : public ::testing::Test {
protected:
    void SetUp() override {
        flow = engine::createFlowChartEngine();
        ui.init(1);
        engine::ParamFile cfg;
        cfg.loadText("[Main]\nlayer = x\n[Popup]\nlayer = x\n[PopupTRC]\nlayer = x\n");
        ui.loadPages(cfg);
        popup = dynamic_cast<TestPopup*>(ui.findPage("Popup"));
        ASSERT_NE(popup, nullptr);
        for (auto& line : lines)
            list.addChild(&line);
        popup->setList(&list);
        ui.pushPage("Main", 0);
        ui.tick(0);
    }
    void TearDown() override {
        popup->setList(nullptr);
        for (auto& line : lines)
            list.removeChild(&line);
        flow->release();
    }
    void accept() {
        popup->onAccept(nullptr);
        ui.tick(0);
    }
    void show() { ui.tick(0); }

    engine::FlowChartEngine* flow = nullptr;
    PopupManager ui;
    TestPopup* popup = nullptr;
    engine::UIListContainer list;
    engine::UIComponent lines[2];
};

TEST_F(Popups, AQuestionShowsTheSecondButtonAndAnswersTen) {
    Recorder recorder;
    showPopupQuestion(ui, "T", "M", &recorder, "STR_YES", "STR_NO", "TRC", nullptr, 42);
    show();
    EXPECT_EQ(ui.getTopPage(0), popup);
    EXPECT_EQ(popup->selectedLine(), 1);
    accept();
    EXPECT_EQ(recorder.results, std::vector<int>{QvPagePopup::ResultSecond});
    EXPECT_EQ(recorder.values, std::vector<int>{42});
    EXPECT_EQ(popup->userValue, -1);
    list.setSelectedIndex(0);
    accept();
    EXPECT_EQ(recorder.results.back(), QvPagePopup::ResultFirst);
}

TEST_F(Popups, AMessageWithoutListenerClosesItself) {
    showPopupMessage(ui, "T", "M", nullptr, "STR_OK", "TRC");
    show();
    ASSERT_EQ(ui.getTopPage(0), popup);
    EXPECT_EQ(popup->buttonCount(), 1);
    EXPECT_EQ(popup->resultOf(0), QvPagePopup::ResultMessage);
    EXPECT_EQ(popup->resultOf(1), -1);
    accept();
    EXPECT_NE(ui.getTopPage(0), popup);
    EXPECT_TRUE(popup->listeners().empty());
}

TEST_F(Popups, AListenerLeavingDuringItsCallSkipsNobody) {
    Recorder first, second, third;
    first.leaveOnCall = true;
    popup->addListener(&first);
    popup->addListener(&second);
    popup->addListener(&third);
    popup->addListener(&second); // no double
    const QvTextRef buttons[1] = {};
    popup->setButtons(1, buttons, 0);
    popup->setButtonResults(1, 8, -1);
    accept();
    EXPECT_EQ(first.results.size(), 1u);
    EXPECT_EQ(second.results.size(), 1u);
    EXPECT_EQ(third.results.size(), 1u);
    accept();
    EXPECT_EQ(first.results.size(), 1u);
    EXPECT_EQ(second.results.size(), 2u);
    EXPECT_EQ(third.results.size(), 2u);
}

TEST_F(Popups, NoButtonsIgnoreAccept) {
    Recorder recorder;
    popup->addListener(&recorder);
    popup->setButtons(0, nullptr, -1);
    popup->setButtonResults(0, 8, 9);
    accept();
    EXPECT_TRUE(recorder.results.empty());
    EXPECT_EQ(popup->inputEnabled, 0);
    EXPECT_EQ(popup->resultOf(0), -1);
}

TEST_F(Popups, OnlyTheMarkedPopupQuits) {
    int quits = 0;
    QvPagePopup::quitProgram() = [&] { ++quits; };
    Recorder recorder;
    // Unmarked: the first line is an ordinary answer, whatever the message.
    showPopupQuestion(ui, "T", "M", &recorder, "STR_YES", "STR_NO", "TRC");
    show();
    list.setSelectedIndex(0);
    accept();
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(recorder.results, std::vector<int>{QvPagePopup::ResultFirst});
    showPopupQuestion(ui, "T", "M", &recorder, "STR_YES", "STR_NO", "TRC", nullptr, -1, true);
    show();
    list.setSelectedIndex(1);
    accept();
    EXPECT_EQ(quits, 0);
    list.setSelectedIndex(0);
    accept();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(recorder.results.size(), 2u);
    QvPagePopup::quitProgram() = nullptr;
}

TEST_F(Popups, PromptKindsGiveTheirButtons) {
    struct Case {
        std::int32_t kind;
        int count;
        const char* first;
        const char* second;
        int defaultButton;
    };
    const Case cases[] = {{0, 0, nullptr, nullptr, 0},
                          {2, 2, "STR_YES", "STR_NO", 0},
                          {3, 1, "STR_OK", nullptr, 0},
                          {4, 1, "STR_CONTINUE", nullptr, 0},
                          {5, 2, "STR_RETRY", "STR_CANCEL", 0},
                          {6, 2, "STR_YES", "STR_NO", 1},
                          {7, 2, "STR_QV_CONTINUE_NO_SAVE", "STR_QV_EXIT_TO_DASHBOARD", 0},
                          {8, 2, "STR_QV_TROUBLESHOOTER", "STR_CANCEL", 1},
                          {9, 2, "STR_UPDATE", "STR_CANCEL", 1},
                          {11, 2, "STR_ACCEPT_INVITE", "STR_CANCEL", 1}};
    for (const Case& c : cases) {
        const QvPromptButtons b = qvPromptButtons(c.kind);
        EXPECT_EQ(b.count, c.count) << c.kind;
        EXPECT_EQ(b.defaultButton, c.defaultButton) << c.kind;
        EXPECT_STREQ(b.texts[0], c.first) << c.kind;
        EXPECT_STREQ(b.texts[1], c.second) << c.kind;
    }
    EXPECT_TRUE(qvPromptButtons(0).busy);
    EXPECT_FALSE(qvPromptButtons(10).known);
    EXPECT_STREQ(qvPromptButtons(9).tables[1], "NETWORK");
}

TEST_F(Popups, APromptOfKindSixAnswersNoUnlessMoved) {
    auto* trc = dynamic_cast<QvPagePopupTRC*>(ui.findPage("PopupTRC"));
    ASSERT_NE(trc, nullptr);
    for (int moved = 0; moved < 2; ++moved) {
        Stop first, second;
        TRCElementPrompt prompt(nullptr, 6, 1);
        prompt.page = trc;
        prompt.firstOption = &first;
        prompt.secondOption = &second;
        flow->setCurrent(&prompt);
        flow->tick(0.0f);
        ui.tick(0);
        EXPECT_EQ(trc->selectedLine(), 1);
        if (moved) trc->select(0);
        trc->confirm();
        flow->tick(0.0f);
        EXPECT_EQ(flow->current(), moved ? static_cast<engine::FlowElement*>(&first) : &second);
        flow->clearCurrent();
        ui.tick(0);
    }
}

} // namespace
} // namespace game

namespace game {
namespace {

TEST_F(Popups, TheGamesServicesCloseOnlyThePopup) {
    QvFlowServices services = qvGameFlowServices(ui, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(services.popup, nullptr);
    ASSERT_NE(services.online, nullptr);
    services.closePopup();
    ui.tick(0);
    EXPECT_EQ(ui.getTopPage(0), ui.findPage("Main"));
    ui.pushPage("PopupTRC", 0);
    ui.tick(0);
    services.closePopup();
    ui.tick(0);
    EXPECT_EQ(ui.getTopPage(0), ui.findPage("Main"));
}

} // namespace
} // namespace game
