#include "game/ui/pages/qv_pages_boot.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_user.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/flows/qv_ui_front_end_flow_charts.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/pages/tests/given_list_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace game {
namespace {

class TestMainMenu : public test::WithGivenList<QvMainMenu> {
public:
    using WithGivenList::WithGivenList;
    void playMovie(int mode) override { movieModes.push_back(mode); }
    std::vector<int> movieModes;
};

class BootManager : public QvUIManager {
public:
    engine::UIPage* createPage(std::string_view name, engine::ParamFile& cfg) override {
        if (name == QvMainMenu::PageName) return new TestMainMenu(*this);
        if (name == QvBootPage::PageName) return new QvBootPage(*this);
        if (name == "Title") return new QvStartScreen(*this);
        return QvUIManager::createPage(name, cfg);
    }
};

engine::UIInputEvent press(int code, int controller = 0) {
    engine::UIInputEvent e;
    e.addCode(code, engine::UIInputPressed);
    e.controller = controller;
    return e;
}

class BootPages : public ::testing::Test {
protected:
    void SetUp() override {
        QvMainMenu::firstShowDone() = false;
        qvPagesServices() = {};
        qvPagesServices().startChart = [this](engine::FlowChart& chart) { started.push_back(&chart); };
        qvPagesServices().closeWindow = [this] { ++closes; };
        ui.init(1);
        ui.uiMode = QvUIModeFrontEnd;
        engine::ParamFile cfg;
        cfg.loadText("[Boot Check]\n[Title]\nPeriod = 2.0\nMinAlpha = 10\n[Main Menu]\n[Persistent Jukebox]\n"
                     "[Demo Attract Mode Movie]\n[Boot Demo Attract Mode Movie]\n[Popup]\n"
                     "[Multiplayer Type]\n[Event Type]\n");
        ui.loadPages(cfg);
        for (int i = 0; i < 3; ++i) {
            lines[i].setName(names[i]);
            list.addChild(&lines[i]);
        }
        menu()->setList(&list);
    }
    void TearDown() override {
        menu()->setList(nullptr);
        for (auto& line : lines)
            list.removeChild(&line);
        qvPagesServices() = {};
    }
    TestMainMenu* menu() { return static_cast<TestMainMenu*>(ui.findPage(QvMainMenu::PageName)); }
    QvStartScreen* title() { return static_cast<QvStartScreen*>(ui.findPage("Title")); }
    QvBootPage* boot() { return static_cast<QvBootPage*>(ui.findPage(QvBootPage::PageName)); }
    void show(const char* name) {
        ui.pushPage(name, 0);
        ui.tick(0);
    }
    std::vector<std::string> stack() const {
        std::vector<std::string> out;
        const engine::UIPageStack* s = ui.getPageStack(0);
        for (int i = s->count() - 1; i >= 0; --i)
            out.push_back(s->pageAt(i)->name());
        return out;
    }
    // The menu shown once already, so that it shows itself.
    void showMenu() {
        QvMainMenu::firstShowDone() = true;
        show(QvMainMenu::PageName);
    }

    QvSettings settings;
    BootManager ui;
    std::vector<engine::FlowChart*> started;
    int closes = 0;
    engine::UIListContainer list;
    engine::UIComponent lines[3];
    const char* names[3] = {"Single Player", "Multiplayer", "Quit"};
};

TEST_F(BootPages, ThePulseStaysWithinItsAlphasWhateverItsSettings) {
    constexpr float Inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    struct Case {
        float amplitude, shiftY, period;
    };
    for (const Case c : {Case{1, 0, 4}, Case{10, 0, 4}, Case{1, 500, 4}, Case{1, -500, 4}, Case{-3, 0, 4},
                         Case{Inf, 0, 4}, Case{nan, 0, 4}, Case{1, 0, 0}, Case{1, 0, -1}, Case{1, nan, 4}}) {
        QvStartScreen::Settings s;
        s.amplitude = c.amplitude;
        s.shiftY = c.shiftY;
        s.period = c.period;
        for (float t = 0.0f; t < 8.0f; t += 0.05f) {
            const int alpha = QvStartScreen::pulseAlpha(s, t);
            EXPECT_GE(alpha, 50) << c.amplitude << " " << c.shiftY << " " << t;
            EXPECT_LE(alpha, 230) << c.amplitude << " " << c.shiftY << " " << t;
        }
    }
    // The pulse itself: lowest at the cycle's start, highest at its quarter.
    QvStartScreen::Settings s;
    EXPECT_EQ(QvStartScreen::pulseAlpha(s, 0.0f), 50);
    EXPECT_EQ(QvStartScreen::pulseAlpha(s, 1.0f), 230);
    s.maxAlpha = 255;
    EXPECT_EQ(QvStartScreen::pulseAlpha(s, 1.0f), 255);
}

TEST_F(BootPages, ThePromptIsCentredInItsPillUnlessWiderThanIt) {
    const QvStartScreen::Settings s; // pill at 216, 264 wide, 3 apart
    EXPECT_FLOAT_EQ(QvStartScreen::promptX(s, 50, 40, 60), 216 + (264 - 156) * 0.5f);
    EXPECT_FLOAT_EQ(QvStartScreen::promptX(s, 100, 100, 58), 216);
    EXPECT_FLOAT_EQ(QvStartScreen::promptX(s, 200, 100, 100), 216);
}

TEST_F(BootPages, TheTitleReadsItsSettings) {
    EXPECT_FLOAT_EQ(title()->settings.period, 2.0f);
    EXPECT_FLOAT_EQ(title()->settings.minAlpha, 10.0f);
    EXPECT_FLOAT_EQ(title()->settings.maxAlpha, 230.0f);
}

TEST_F(BootPages, AcceptOnTheTitleTakesThatControllerOnlyAndLeavesOnce) {
    show("Title");
    EXPECT_TRUE(title()->timer.armed);
    ui.getUser(0)->addControllerMask(0xFFu);
    engine::UIInputEvent e = press(QvCodeAccept, 2);
    title()->onInputPressed(&e);
    EXPECT_EQ(ui.getUser(0)->controllerMask(), 1u << 2);
    EXPECT_FALSE(title()->timer.armed);
    // A second accept before the page left changes nothing.
    engine::UIInputEvent other = press(QvCodeStart, 1);
    title()->onInputPressed(&other);
    EXPECT_EQ(ui.getUser(0)->controllerMask(), 1u << 2);
    ui.tick(0.016f);
    ui.tick(0);
    EXPECT_TRUE(stack().empty());
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], &title()->chart());
    // The chart's end opens the main menu; another chart's end is not the title's.
    title()->onFlowChartDone(&boot()->chart());
    EXPECT_EQ(ui.getTopPage(0), nullptr);
    title()->onFlowChartDone(&title()->chart());
    ui.tick(0);
    EXPECT_EQ(stack(), std::vector<std::string>{"Main Menu"});
}

TEST_F(BootPages, ThirtySecondsUntouchedLeaveForTheAttractMovie) {
    show("Title");
    for (int i = 0; i < 29; ++i)
        ui.tick(1.0f);
    // Input sets the idle time back.
    engine::UIInputEvent e = press(QvCodeUp);
    title()->onInputPressed(&e);
    for (int i = 0; i < 29; ++i)
        ui.tick(1.0f);
    EXPECT_EQ(stack(), std::vector<std::string>{"Title"});
    ui.tick(1.0f);
    ui.tick(1.0f);
    ui.tick(0);
    EXPECT_EQ(stack(), (std::vector<std::string>{"Persistent Jukebox", "Demo Attract Mode Movie"}));
    // No player is waited for; whether a pulled controller is told is the movie's own rule.
    EXPECT_EQ(ui.unpluggedPlayer, -1);
}

TEST_F(BootPages, TheBootPageRunsTheCheckThenOpensTheMenuOverTheJukebox) {
    show(QvBootPage::PageName);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], &boot()->chart());
    // Disarmed: no timeout however long it waits.
    for (int i = 0; i < 40; ++i)
        ui.tick(1.0f);
    EXPECT_EQ(stack(), std::vector<std::string>{QvBootPage::PageName});
    boot()->onFlowChartDone(&boot()->chart());
    ui.tick(0);
    EXPECT_EQ(stack(), (std::vector<std::string>{"Persistent Jukebox", "Main Menu"}));
}

// The page's definition may name the page after the check (the title); one it lacks, or
// none, gives the menu. Accept and back on the boot page do not leave it.
TEST_F(BootPages, TheBootPageGoesOnToItsNextPageOrTheMenu) {
    const struct {
        const char* next;
        const char* shown;
    } cases[] = {{"", "Main Menu"}, {"Title", "Title"}, {"Nowhere", "Main Menu"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.next);
        ui.popAllPages(0, 0);
        ui.tick(0);
        boot()->nextPageSetting = c.next;
        show(QvBootPage::PageName);
        for (const int code : {QvCodeAccept, QvCodeBack}) {
            engine::UIInputEvent e = press(code);
            boot()->onInputPressed(&e);
            ui.tick(0);
            EXPECT_EQ(stack(), std::vector<std::string>{QvBootPage::PageName});
        }
        boot()->onFlowChartDone(&boot()->chart());
        ui.tick(0);
        EXPECT_EQ(stack(), (std::vector<std::string>{"Persistent Jukebox", c.shown}));
    }
}

// The check runs once: the title after the boot page goes to the menu without asking again;
// without a flow engine to run it, neither page waits for it.
TEST_F(BootPages, TheStartUpCheckRunsOnceAndNeverHoldsThePagesWithoutAFlowEngine) {
    boot()->nextPageSetting = "Title";
    show(QvBootPage::PageName);
    ASSERT_EQ(started.size(), 1u);
    boot()->onFlowChartDone(&boot()->chart());
    ui.tick(0);
    ASSERT_EQ(stack(), (std::vector<std::string>{"Persistent Jukebox", "Title"}));
    engine::UIInputEvent e = press(QvCodeAccept);
    title()->onInputPressed(&e);
    ui.tick(0.016f);
    ui.tick(0);
    EXPECT_EQ(stack(), (std::vector<std::string>{"Persistent Jukebox", "Main Menu"}));
    EXPECT_EQ(started.size(), 1u) << "asked once";

    qvPagesServices().startChart = nullptr;
    qvPagesServices().startupChecked = false;
    ui.popAllPages(0, 0);
    ui.tick(0);
    show(QvBootPage::PageName);
    ui.tick(0.016f);
    ui.tick(0);
    EXPECT_EQ(stack(), (std::vector<std::string>{"Persistent Jukebox", "Title"}));
    qvPagesServices().startupChecked = false;
    title()->onInputPressed(&e);
    ui.tick(0.016f);
    ui.tick(0);
    EXPECT_EQ(stack(), (std::vector<std::string>{"Persistent Jukebox", "Main Menu"}));
}

TEST_F(BootPages, AnArmedBootPageLeavesForItsAttractMovieOnce) {
    show(QvBootPage::PageName);
    boot()->timer.armed = true;
    for (int i = 0; i < 40; ++i)
        ui.tick(1.0f);
    EXPECT_EQ(stack(), (std::vector<std::string>{QvBootPage::PageName, QvBootPage::AttractPage}));
}

TEST_F(BootPages, TheFirstShowOfTheMenuRunsTheCheckAndItsEndShowsTheMenuOnce) {
    show(QvMainMenu::PageName);
    ui.tick(0);
    EXPECT_TRUE(QvMainMenu::firstShowDone());
    EXPECT_TRUE(stack().empty());
    ASSERT_EQ(started.size(), 1u);
    menu()->onFlowChartDone(&menu()->chart());
    ui.tick(0);
    EXPECT_EQ(stack(), std::vector<std::string>{"Main Menu"});
    menu()->onFlowChartDone(&menu()->chart());
    ui.tick(0);
    EXPECT_EQ(stack(), std::vector<std::string>{"Main Menu"});
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(BootPages, TheMenuResetsTheRaceSetupToOfflineSinglePlay) {
    settings.networkMode = 2;
    settings.isHost = 0;
    settings.userTrackMode = 1;
    int offline = 0;
    qvPagesServices().restoreOffline = [&] { ++offline; };
    showMenu();
    EXPECT_EQ(settings.networkMode, 0);
    EXPECT_EQ(settings.isHost, 1);
    EXPECT_EQ(settings.userTrackMode, 0);
    EXPECT_EQ(offline, 1);
    EXPECT_EQ(qvPagesServices().mainMenuReached, 1);
}

TEST_F(BootPages, BackOnTheMenuAsksToQuitAndNoOnlyClosesTheQuestion) {
    showMenu();
    engine::UIInputEvent back = press(QvCodeBack);
    menu()->onInputPressed(&back);
    ui.tick(0);
    auto* popup = dynamic_cast<QvPagePopup*>(ui.getTopPage(0));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(stack(), (std::vector<std::string>{"Main Menu", "Popup"}));
    menu()->onPopupResult(popup, QvPagePopup::ResultSecond);
    ui.tick(0);
    EXPECT_EQ(stack(), std::vector<std::string>{"Main Menu"});
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(menu()->movieModes.empty());
}

TEST_F(BootPages, QuitAsksWithoutTheOffAnimationAndYesClosesTheWindow) {
    showMenu();
    list.setSelectedIndex(2);
    engine::UIInputEvent accept = press(QvCodeAccept);
    menu()->onInputPressed(&accept);
    ui.tick(0);
    auto* popup = dynamic_cast<QvPagePopup*>(ui.getTopPage(0));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(menu()->movieModes.empty());
    // goToNextPage holds while Quit is selected.
    menu()->goToNextPage();
    ui.tick(0);
    EXPECT_EQ(stack(), (std::vector<std::string>{"Main Menu", "Popup"}));
    menu()->onPopupResult(popup, QvPagePopup::ResultFirst);
    ui.tick(0);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(stack(), std::vector<std::string>{"Main Menu"});
}

TEST_F(BootPages, TheMenuLeadsToSingleAndMultiplayer) {
    for (const auto& [line, page] : {std::pair{0, "Event Type"}, std::pair{1, "Multiplayer Type"}}) {
        list.setSelectedIndex(line);
        menu()->chooseNextPage();
        EXPECT_EQ(menu()->nextPage, page);
    }
}

} // namespace
} // namespace game
