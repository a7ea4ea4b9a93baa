#include "game/ui/core/qv_page.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_flash_component.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_page.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace game {
namespace {

// Pages whose movie and menu list the test gives them.
class TestMovie : public QvMoviePage {
public:
    using QvMoviePage::QvMoviePage;
    void setMovie(engine::UIFlashComponent* movie) { given_ = movie_ = movie; }
    void onLoaded() override {
        QvMoviePage::onLoaded();
        movie_ = given_;
    }
    engine::UIFlashComponent* given_ = nullptr;
    void onAnimOffDone() override {
        ++offDone;
        QvMoviePage::onAnimOffDone();
    }
    int offDone = 0;
};

class TestMenu : public QvBasicMenuPage {
public:
    using QvBasicMenuPage::QvBasicMenuPage;
    void setList(engine::UIListContainer* list) { menuList_ = list; }
};

class TestOption : public QvOptionPage {
public:
    using QvOptionPage::QvOptionPage;
    void saveSettings() override { ++saves; }
    int saves = 0;
};

class PagesManager : public QvUIManager {
public:
    engine::UIPage* createPage(std::string_view name, engine::ParamFile& cfg) override {
        if (name.substr(0, 5) == "Movie") return new TestMovie(*this);
        if (name.substr(0, 4) == "Menu") return new TestMenu(*this);
        if (name.substr(0, 6) == "Option") return new TestOption(*this);
        return QvUIManager::createPage(name, cfg);
    }
};

engine::UIInputEvent press(int code) {
    engine::UIInputEvent e;
    e.addCode(code, engine::UIInputPressed);
    return e;
}

class PageBases : public ::testing::Test {
protected:
    void SetUp() override {
        ui.init(1);
        ui.uiMode = QvUIModeFrontEnd;
        ui.onGameStateRequest = [this](int state) { states.push_back(state); };
        engine::ParamFile cfg;
        cfg.loadText("[A]\nType = QvBasicMenuPage\nNextPage = \"B\"\n"
                     "[B]\nType = QvBasicMenuPage\nNextPage = C\n"
                     "[C]\nType = QvBasicMenuPage\nNextPage = D\nAllowBack = 0\n"
                     "[D]\nType = QvBasicMenuPage\nPopPreviousPage = 0\nNextPage = \"Start Game\"\n"
                     "[E]\nType = QvBasicMenuPage\nNextPage = Nowhere\n"
                     "[Movie]\nNextPage = B\n"
                     "[Menu Three]\nNextPage = X\nNextPage = Y\nNextPage = Z\n"
                     "[Menu Lines]\n"
                     "[Option]\n");
        ui.loadPages(cfg);
        show("A");
    }
    QvPage* page(const char* name) { return dynamic_cast<QvPage*>(ui.findPage(name)); }
    void show(const char* name) {
        ui.pushPage(name, 0);
        ui.tick(0);
    }
    std::vector<std::string> stack() const {
        std::vector<std::string> names;
        const engine::UIPageStack* s = ui.getPageStack(0);
        for (int i = s->count() - 1; i >= 0; --i)
            names.push_back(s->pageAt(i)->name());
        return names;
    }
    void accept(const char* name) {
        engine::UIInputEvent e = press(QvCodeAccept);
        page(name)->onInputPressed(&e);
        ui.tick(0);
    }
    void back(const char* name) {
        engine::UIInputEvent e = press(QvCodeBack);
        page(name)->onInputPressed(&e);
        ui.tick(0);
    }

    PagesManager ui;
    std::vector<int> states;
};

TEST_F(PageBases, NextAndBackGoByPageName) {
    accept("A");
    EXPECT_EQ(stack(), std::vector<std::string>{"B"});
    EXPECT_EQ(page("B")->previousPage, "A");
    EXPECT_EQ(page("B")->enteredForward, 1);
    accept("B");
    EXPECT_EQ(stack(), std::vector<std::string>{"C"});
    // PopPreviousPage 0: pushed above.
    accept("C");
    EXPECT_EQ(stack(), (std::vector<std::string>{"C", "D"}));
    EXPECT_EQ(ui.pageHistory().size(), 3u);
    // Back leaves for the page it came from, entered backwards; a previous page still on the
    // stack is not pushed twice.
    back("D");
    EXPECT_EQ(stack(), (std::vector<std::string>{"C"}));
    EXPECT_EQ(page("C")->enteredForward, 0);
    EXPECT_EQ(ui.pageHistory().size(), 2u);
    // Without AllowBack, back does nothing and input stays on.
    back("C");
    EXPECT_EQ(stack(), (std::vector<std::string>{"C"}));
    EXPECT_EQ(page("C")->inputEnabled, 1);
}

TEST_F(PageBases, StartGameAsksForTheRaceAndHoldsThePage) {
    show("D");
    accept("D");
    EXPECT_EQ(states, std::vector<int>{4});
    EXPECT_EQ(page("D")->inputEnabled, 0);
    EXPECT_EQ(page("D")->enabled, 0);
    EXPECT_EQ(ui.pageHistory().size(), 1u);
}

// It records the history, and the page stays, taking its keys again: the page it names never
// comes to take them.
TEST_F(PageBases, ANextPageThatIsNotLoadedStillRecordsTheHistory) {
    show("E");
    accept("E");
    EXPECT_EQ(ui.pageHistory().size(), 1u);
    EXPECT_EQ(stack(), (std::vector<std::string>{"A", "E"}));
    EXPECT_EQ(page("E")->inputEnabled, 1);
    accept("E");
    EXPECT_EQ(stack(), (std::vector<std::string>{"A", "E"}));
}

TEST_F(PageBases, ThePageHistorySurvivesAReloadAndIsNotWrittenInARace) {
    accept("A");
    accept("B");
    const std::vector<int> kept = ui.pageHistory();
    ASSERT_EQ(kept.size(), 2u);
    page("B")->previousPage.clear();
    page("C")->previousPage.clear();
    ui.setPageHistory(kept);
    ui.applyPageHistory();
    EXPECT_EQ(page("B")->previousPage, "A");
    EXPECT_TRUE(ui.pageHistory().empty());
    ui.uiMode = QvUIModeRace;
    accept("C");
    EXPECT_TRUE(ui.pageHistory().empty());
}

TEST_F(PageBases, InputIsHeldWhileTheOnAnimationPlays) {
    engine::UIFlashComponent movie;
    auto* p = static_cast<TestMovie*>(page("Movie"));
    p->setMovie(&movie);
    show("Movie");
    EXPECT_EQ(p->inputEnabled, 0);
    accept("Movie");
    EXPECT_EQ(stack(), (std::vector<std::string>{"A", "Movie"}));
    ui::SWFVariable one;
    one.type = ui::SWFStackNode::Int;
    one.integer = 1;
    p->onFlashVariableChanged("AnimOnDone", &movie, one);
    EXPECT_EQ(p->inputEnabled, 1);
    EXPECT_TRUE(qvUIInputLatches().mouse);
    // Accept starts the off-animation: input is held again until it ends.
    accept("Movie");
    EXPECT_EQ(p->inputEnabled, 0);
    EXPECT_FALSE(qvUIInputLatches().mouse);
    EXPECT_EQ(p->offDone, 0);
    accept("Movie");
    p->onFlashVariableChanged("AnimOffDone", &movie, one);
    ui.tick(0);
    EXPECT_EQ(p->offDone, 1);
    EXPECT_EQ(stack(), (std::vector<std::string>{"A", "B"}));
    p->setMovie(nullptr);
    qvUIInputLatches().mouse = true;
}

TEST_F(PageBases, APageWithoutAMovieFinishesItsAnimationsAtOnce) {
    auto* p = static_cast<TestMovie*>(page("Movie"));
    show("Movie");
    EXPECT_EQ(p->inputEnabled, 1);
    accept("Movie");
    EXPECT_EQ(p->offDone, 1);
    EXPECT_EQ(stack(), (std::vector<std::string>{"A", "B"}));
    qvUIInputLatches().mouse = true;
}

// A movie that cannot tell when it is done (none loaded, damaged bytes) is no panel; one
// that can but never does holds the page only for the wait, in the page's own time, whatever
// times the frames bring.
TEST_F(PageBases, APanelThatNeverSaysItIsDoneHoldsThePageOnlyForItsWait) {
    engine::UIFlashComponent empty, damaged;
    const std::vector<std::uint8_t> bytes = {0xEC, 0x51, 0xB8, 0x3F, 'F', 'S', 'H', 0, 1, 2};
    EXPECT_EQ(damaged.loadMovieBytes(bytes, nullptr), 0);
    const std::vector<const engine::UIFlashComponent*> silent = {nullptr, &empty, &damaged};
    for (const engine::UIFlashComponent* c : silent)
        EXPECT_FALSE(QvMoviePage::movieReports(c));

    auto* p = static_cast<TestMovie*>(page("Movie"));
    p->setMovie(&empty);
    const float wait = QvMoviePage::MovieWaitSeconds;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    show("Movie");
    for (const int what : {1, 2}) {
        SCOPED_TRACE(what == 1 ? "on" : "off");
        EXPECT_EQ(p->waitingFor(), what);
        EXPECT_EQ(p->inputEnabled, 0);
        for (const float dt : {wait * 0.5f, nan, inf, -inf, -wait, 0.0f, wait * 0.49f})
            p->update(dt);
        EXPECT_EQ(p->waitingFor(), what) << "half a wait and frames of no time";
        EXPECT_EQ(p->offDone, 0);
        p->update(wait * 0.02f);
        EXPECT_EQ(p->waitingFor(), 0);
        if (what == 1) {
            EXPECT_EQ(p->inputEnabled, 1) << "the page takes its keys";
            accept("Movie");
        }
    }
    ui.tick(0);
    EXPECT_EQ(p->offDone, 1);
    EXPECT_EQ(stack(), (std::vector<std::string>{"A", "B"})) << "the page went on";
    p->setMovie(nullptr);
    qvUIInputLatches().mouse = true;
}

TEST_F(PageBases, ATypedEnterIsTakenAsAcceptByTheNextEvent) {
    qvUIInputLatches().enter = true;
    engine::UIInputEvent e = press(QvCodeLeft);
    page("A")->onInputPressed(&e);
    ui.tick(0);
    EXPECT_FALSE(qvUIInputLatches().enter);
    EXPECT_EQ(stack(), std::vector<std::string>{"B"});
}

TEST_F(PageBases, MenuLinesChooseTheNextPage) {
    engine::UIListContainer list;
    engine::UIComponent lines[5];
    const char* names[] = {"One", "Two", "Three", "Four", "Five"};
    for (int i = 0; i < 5; ++i) {
        lines[i].setName(names[i]);
        list.addChild(&lines[i]);
    }
    auto* three = static_cast<TestMenu*>(page("Menu Three"));
    three->setList(&list);
    list.setSelectedIndex(4);
    three->chooseNextPage();
    EXPECT_EQ(three->nextPage, "Z");
    list.setSelectedIndex(1);
    three->chooseNextPage();
    EXPECT_EQ(three->nextPage, "Y");
    auto* named = static_cast<TestMenu*>(page("Menu Lines"));
    named->setList(&list);
    list.setSelectedIndex(2);
    named->chooseNextPage();
    EXPECT_EQ(named->nextPage, "Three");
    EXPECT_TRUE(named->isSelectedItem("three"));
    three->setList(nullptr);
    named->setList(nullptr);
    for (auto& line : lines)
        list.removeChild(&line);
}

TEST_F(PageBases, AnOptionPageAcceptsOnlyAfterAChange) {
    auto* p = static_cast<TestOption*>(page("Option"));
    p->previousPage = "A";
    ui.popPage(0, 0, nullptr);
    show("Option");
    accept("Option");
    EXPECT_EQ(stack(), std::vector<std::string>{"Option"});
    EXPECT_EQ(p->saves, 0);
    engine::UIInputEvent right = press(QvCodeRight);
    p->onInputPressed(&right);
    EXPECT_EQ(p->optionsChanged, 1);
    accept("Option");
    EXPECT_EQ(p->saves, 1);
    EXPECT_EQ(stack(), std::vector<std::string>{"A"});
    qvUIInputLatches().mouse = true;
}

TEST_F(PageBases, SettingsReadTheirNumbers) {
    engine::ParamFile cfg;
    cfg.loadText("[P]\nActivePlayer = 2\nListenToUser1 = 3\nPopPreviousPage = 0\n[Q]\n");
    QvPage p(ui), q(ui);
    p.load("P", cfg);
    q.load("Q", cfg);
    EXPECT_EQ(p.activePlayer, 2);
    EXPECT_EQ(p.listenToUser1, 3);
    EXPECT_EQ(p.popPreviousPage, 0);
    EXPECT_EQ(q.activePlayer, 0);
    EXPECT_EQ(q.listenToUser1, -1);
    EXPECT_EQ(q.popPreviousPage, 1);
    EXPECT_EQ(q.titleId, QvPage::TitleLeave);
    EXPECT_EQ(q.allowBack, 1);
}

TEST(PageNames, TrimmedNames) {
    EXPECT_TRUE(isTrimmedName("Ann"));
    EXPECT_TRUE(isTrimmedName("A b"));
    EXPECT_FALSE(isTrimmedName(" Ann"));
    EXPECT_FALSE(isTrimmedName("Ann "));
    EXPECT_FALSE(isTrimmedName(""));
    EXPECT_FALSE(isTrimmedName(nullptr));
}

TEST(PageLatches, TheMouseComesBackTwoSecondsAfterTheLastAccept) {
    qvUIInputLatches().mouse = false;
    qvUIGlobals().lastAcceptTick = 1000;
    relatchMouse(2999);
    EXPECT_FALSE(qvUIInputLatches().mouse);
    relatchMouse(3000);
    EXPECT_TRUE(qvUIInputLatches().mouse);
}

} // namespace
} // namespace game
