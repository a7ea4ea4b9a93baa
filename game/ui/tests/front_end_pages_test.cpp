// The stand-in front end on the built-in content: the splash and the main menu loaded from
// the data folder's FrontEnd.pak, driven through the UI manager's users and the movie's
// pointer, and the choices it hands the game.
#include "engine/audio/audio_list_writer.h"
#include "engine/audio/music.h"
#include "engine/core/data/localization.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/data/param_file.h"
#include "engine/core/input_event.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/pc/control_tables.h"
#include "engine/pc/xbox_control_interface.h"
#include "engine/pc/xbox_joystick_device.h"
#include "engine/pc/xbox_media_control.h"
#include "engine/render/tests/render_test_support.h"
#include "engine/render/texture_map.h"
#include "engine/ui/ui_3d_component.h"
#include "engine/ui/ui_flash_component.h"
#include "engine/ui/ui_icon_component.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_list_container.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_text_component.h"
#include "engine/ui/ui_user.h"
#include "engine/ui/ui_video.h"
#include "game/shell/activities/activity_types.h"
#include "game/shell/catalogues/qv_assets.h"
#include "game/shell/catalogues/qv_stunt_table.h"
#include "game/shell/profile/qv_championship.h"
#include "game/shell/profile/qv_profile.h"
#include "game/shell/profile/qv_profile_records.h"
#include "game/shell/qv_settings.h"
#include "game/shell/race_setup.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/core/qv_ui_globals.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/flows/qv_ui_pages_popup.h"
#include "game/ui/layers/qv_background_layers.h"
#include "game/ui/layers/qv_navigation_layer.h"
#include "game/ui/pages/qv_pages_boot.h"
#include "game/ui/pages/qv_pages_championships.h"
#include "game/ui/pages/qv_pages_controller.h"
#include "game/ui/pages/qv_pages_media.h"
#include "game/ui/pages/qv_pages_network_account.h"
#include "game/ui/pages/qv_pages_network_attributes.h"
#include "game/ui/pages/qv_pages_network_chat.h"
#include "game/ui/pages/qv_pages_network_entry.h"
#include "game/ui/pages/qv_pages_network_port.h"
#include "game/ui/pages/qv_pages_results_page.h"
#include "game/ui/pages/qv_pages_rider.h"
#include "game/ui/pages/qv_pages_services.h"
#include "game/ui/pages/qv_pages_statistics.h"
#include "game/ui/pages/qv_pages_stunt_mapping.h"
#include "game/ui/qv_event_setup_pages.h"
#include "game/ui/qv_front_end_pages.h"
#include "game/ui/qv_game_network.h"
#include "game/ui/qv_game_statistics.h"
#include "game/ui/qv_page_pointer.h"
#include "game/ui/qv_picture_sets.h"
#include "game/ui/qv_quick_race_page.h"
#include "game/ui/qv_record_statistics.h"
#include "game/ui/qv_save_pages.h"
#include "game/ui/tests/menu_source_fixture.h"
#include "game/ui/tests/recording_music.h"
#include "game/ui/widgets/qv_ui_sub_tree.h"
#include "game/ui/widgets/qv_ui_toggles.h"
#include "platform/input/direct_input_manager.h"
#include "platform/input/input_devices.h"
#include "platform/os/trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace game {
namespace {

// Two built-in tracks and a user track without activities; the aircraft and free rides
// race alone.
struct FakeSource : test::ListMenuSource {
    FakeSource() {
        tracks = {"Valley", "Arena", "Mine"};
        activities = {{"Lap race", "Ghost race", "Free ride"}, {"Lap race", "Free ride"}, {}};
        vehicles = {"Buggy", "Baja", "Sand rail", "Golf cart", "Monster truck", "Biplane", "Helicopter"};
    }
    int maxOpponents(const QvMenuChoice& c) const override {
        if (c.vehicle >= 5 || activityCount(c.track) == 0) return 0;
        return activityName(c.track, c.activity) == "Free ride" ? 0 : 5;
    }
};

// Every UI code is the button of its own number on the first pad.
struct IdentityInput : engine::UIInputSource {
    int buttonForAction(int action, int slot) const override { return slot == 0 ? action : -1; }
    bool hasDevice(int slot) const override { return slot == 0; }
    bool isConnected(int slot) const override { return slot == 0; }
    bool isButtonHeld(int, int) const override { return false; }
};

class FrontEnd : public ::testing::Test {
protected:
    static constexpr float Frame = 1.0f / 30;

    void SetUp() override {
        ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/FrontEnd.pak"), 0)
            << "build the content first: FrontEnd.pak";
        ui.setMenuSource(&source);
        // The front end's pages, as the game loads them.
        ui.uiMode = QvUIModeFrontEnd;
        ASSERT_EQ(ui.init(1), 1);
        beforePages();
        ui.setInputSource(&input);
        engine::UIUser* user = ui.getUser(0);
        user->active = 1;
        user->addControllerMask(1);
        user->update(0);
        ASSERT_GT(ui.loadTextTables("Loc\\frontend.lst", 0), 0);
        ASSERT_EQ(ui.loadUI("FrontEnd"), 1);
        // The groups in the game's order: the fonts, the pages' own, the network's.
        for (const char* group : {"Fonts", "Main", "Network"})
            ASSERT_EQ(ui.loadGroup(group), 1) << group;
        ui.pushPage(QvPageSplash::PageName, 0);
        ticks(1);
    }

    // What a fixture sets up before the pages load (a sound bank: the pages find theirs then).
    virtual void beforePages() {}

    // A frame of the game: the tick, then the drawing, where the movie's buttons meet the
    // pointer.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) {
            ui.tick(Frame);
            ui.render3D();
        }
    }
    void press(int code) {
        engine::InputEvent e;
        e.code = code;
        e.kind = engine::InputKindController;
        e.state = 1;
        ui.keyDown(e, nullptr);
        e.state = 0;
        ui.keyUp(e, nullptr);
        ticks(1);
    }
    std::string top() const {
        const engine::UIPage* page = ui.getTopPage(0);
        return page ? page->name() : "";
    }
    QvPageMainMenu& menu() const {
        return *dynamic_cast<QvPageMainMenu*>(ui.findPage(QvPageMainMenu::PageName));
    }
    std::string shown(const char* component) const {
        auto* text =
            dynamic_cast<engine::UITextComponent*>(ui.findLayer("MainMenu")->findComponent(component));
        char out[256] = {};
        if (text && text->isVisibleInTree()) text->getText(out);
        return out;
    }
    // Into the menu through the title, its rows in.
    void openMenu() {
        press(engine::UICodeAccept);
        ticks(3);
        ASSERT_EQ(top(), "Title");
        press(engine::UICodeAccept);
        ticks(40);
        ASSERT_EQ(top(), QvPageMainMenu::PageName);
    }
    void click(float x, float y) {
        for (bool down : {false, true, false}) {
            menu().onPointer(x, y, down);
            ticks(1);
        }
        ticks(1);
    }
    static float rowY(int row) { return 100.0f + 30.0f * float(row); }
    // Frames until the page is on top, at most n (the credits end their roll first; the menu's
    // rows slide in after it comes).
    void untilTop(const char* page, int n) {
        for (int i = 0; i < n && top() != page; ++i)
            ticks(1);
        ticks(40);
    }

    engine::test::FileSystemFixture files;
    FakeSource source;
    IdentityInput input;
    QvUIManager ui;
};

TEST_F(FrontEnd, TheSplashGoesOnToTheTitleOnAPressOrAClickOrByItselfAndTheTitleToTheMenu) {
    EXPECT_EQ(top(), QvPageSplash::PageName);
    ASSERT_NE(dynamic_cast<QvPageSplash*>(ui.findPage(QvPageSplash::PageName)), nullptr);
    press(engine::UICodeLeft);
    EXPECT_EQ(top(), QvPageSplash::PageName) << "only accept, start and back go on";
    press(engine::UICodeAccept);
    ticks(3);
    // Through the start-up check (nothing to ask without a flow engine) to the title, over the
    // music's page; the splash is gone from the stack.
    EXPECT_EQ(top(), "Title");
    EXPECT_EQ(ui.getPageStack(0)->count(), 2);
    EXPECT_FALSE(ui.isPageOnStack(QvPageSplash::PageName, 0));
    // The title waits for its key, however long; back does not leave it.
    ticks(200);
    press(engine::UICodeBack);
    ticks(2);
    EXPECT_EQ(top(), "Title");
    press(engine::UICodeAccept);
    ticks(2);
    EXPECT_EQ(top(), QvPageMainMenu::PageName);

    for (const bool byClick : {true, false}) {
        ui.popAllPages(0, 0);
        ui.pushPage(QvPageSplash::PageName, 0);
        ticks(1);
        ASSERT_EQ(top(), QvPageSplash::PageName);
        auto& splash = *dynamic_cast<QvPageSplash*>(ui.findPage(QvPageSplash::PageName));
        if (byClick) {
            splash.onPointer(10, 10, false);
            ticks(2);
            EXPECT_EQ(top(), QvPageSplash::PageName) << "moving the pointer is no click";
            splash.onPointer(10, 10, true);
        } else {
            splash.update(std::numeric_limits<float>::quiet_NaN());
            splash.update(-100.0f);
            ticks(int(QvPageSplash::ShowSeconds / Frame) - 3);
            EXPECT_EQ(top(), QvPageSplash::PageName);
            ticks(4);
        }
        ticks(3);
        EXPECT_EQ(top(), "Title") << (byClick ? "click" : "time");
    }
}

TEST_F(FrontEnd, TheKeysMoveBetweenTheRowsAndStepTheirValuesWithinTheTracksLists) {
    source.last = {1, 1, 2, 0}; // the arena's free ride in the sand rail
    openMenu();
    QvPageMainMenu& m = menu();
    EXPECT_EQ(m.choice(), (QvMenuChoice{1, 1, 2, 0})) << "the menu opens on the last choice";
    EXPECT_EQ(shown("ValueTrack"), "Arena");
    EXPECT_EQ(shown("ValueActivity"), "Free ride");
    EXPECT_EQ(shown("ValueVehicle"), "Sand rail");
    EXPECT_EQ(shown("ValueOpponents"), "0");
    auto* list = dynamic_cast<engine::UIListContainer*>(m.menuList());
    ASSERT_NE(list, nullptr);

    struct Step {
        int code;
        int row;
        QvMenuChoice choice;
    };
    const Step steps[] = {
        {engine::UICodeUp, QvPageMainMenu::RowQuit, {1, 1, 2, 0}}, // up from the top wraps
        {engine::UICodeDown, QvPageMainMenu::RowTrack, {1, 1, 2, 0}},
        {engine::UICodeLeft, QvPageMainMenu::RowTrack, {0, 1, 2, 0}}, // the valley's ghost race
        {engine::UICodeDown, QvPageMainMenu::RowActivity, {0, 1, 2, 0}},
        {engine::UICodeRight, QvPageMainMenu::RowActivity, {0, 2, 2, 0}},
        {engine::UICodeRight, QvPageMainMenu::RowActivity, {0, 0, 2, 0}}, // wraps
        {engine::UICodeDown, QvPageMainMenu::RowVehicle, {0, 0, 2, 0}},
        {engine::UICodeDown, QvPageMainMenu::RowOpponents, {0, 0, 2, 0}},
        {engine::UICodeLeft, QvPageMainMenu::RowOpponents, {0, 0, 2, 5}}, // wraps to the most
        {engine::UICodeAccept, QvPageMainMenu::RowOpponents, {0, 0, 2, 0}},
        {engine::UICodeRight, QvPageMainMenu::RowOpponents, {0, 0, 2, 1}},
        {engine::UICodeUp, QvPageMainMenu::RowVehicle, {0, 0, 2, 1}},
        {engine::UICodeLeft, QvPageMainMenu::RowVehicle, {0, 0, 1, 1}},
        {engine::UICodeLeft, QvPageMainMenu::RowVehicle, {0, 0, 0, 1}},
        {engine::UICodeLeft, QvPageMainMenu::RowVehicle, {0, 0, 6, 0}}, // the helicopter flies alone
        {engine::UICodeUp, QvPageMainMenu::RowActivity, {0, 0, 6, 0}},
        {engine::UICodeUp, QvPageMainMenu::RowTrack, {0, 0, 6, 0}},
        {engine::UICodeLeft, QvPageMainMenu::RowTrack, {2, 0, 6, 0}}, // a user track without activities
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "after code " << s.code << " to row " << s.row);
        press(s.code);
        EXPECT_EQ(m.row(), s.row);
        EXPECT_EQ(list->selectedIndex(), s.row) << "the row shows as selected";
        EXPECT_EQ(m.choice(), s.choice);
    }
    EXPECT_EQ(shown("ValueTrack"), "Mine");
    EXPECT_EQ(shown("ValueActivity"), "-");
    EXPECT_EQ(shown("ValueVehicle"), "Helicopter");
    EXPECT_TRUE(source.started.empty());
    EXPECT_EQ(source.quits, 0);
}

TEST_F(FrontEnd, StartLetsTheRowsLeaveThenStartsTheRaceOfTheChoiceAndTheMenuComesBackWithIt) {
    openMenu();
    press(engine::UICodeRight); // the arena
    for (int i = 0; i < QvPageMainMenu::RowStart; ++i)
        press(engine::UICodeDown);
    ASSERT_EQ(menu().row(), QvPageMainMenu::RowStart);
    press(engine::UICodeAccept);
    EXPECT_EQ(menu().leaving(), QvPageMainMenu::RowStart);
    EXPECT_TRUE(source.started.empty()) << "the race starts once the rows are out";
    press(engine::UICodeDown);
    press(engine::UICodeAccept);
    ticks(20);
    ASSERT_EQ(source.started.size(), 1u) << "presses while the rows leave do nothing";
    EXPECT_EQ(source.started[0], (QvMenuChoice{1, 0, 0, 0}));
    EXPECT_EQ(source.quits, 0);

    // Back from the race: the menu again, on the same choice, taking input again.
    ui.popAllPages(0, 0);
    ui.pushPage(QvPageMainMenu::PageName, 0);
    ticks(40);
    EXPECT_EQ(menu().choice(), (QvMenuChoice{1, 0, 0, 0}));
    EXPECT_EQ(menu().leaving(), -1);
    EXPECT_EQ(shown("ValueTrack"), "Arena");
    press(engine::UICodeStart); // Start starts from any row
    ticks(20);
    EXPECT_EQ(source.started.size(), 2u);
}

TEST_F(FrontEnd, TheMouseStepsTheRowItClicksAndTheWheelMovesBetweenRows) {
    openMenu();
    click(210, rowY(QvPageMainMenu::RowVehicle));
    click(210, rowY(QvPageMainMenu::RowVehicle));
    EXPECT_EQ(menu().row(), QvPageMainMenu::RowVehicle);
    EXPECT_EQ(menu().choice().vehicle, 2);
    EXPECT_EQ(shown("ValueVehicle"), "Sand rail");
    click(210, rowY(QvPageMainMenu::RowOpponents));
    EXPECT_EQ(menu().choice().opponents, 1);
    click(600, rowY(QvPageMainMenu::RowTrack));
    EXPECT_EQ(menu().choice().track, 0) << "a click beside the rows steps nothing";
    menu().onWheel(1);
    EXPECT_EQ(menu().row(), QvPageMainMenu::RowVehicle);
    menu().onWheel(-1);
    menu().onWheel(-1);
    EXPECT_EQ(menu().row(), QvPageMainMenu::RowStart);
    menu().onWheel(std::numeric_limits<float>::quiet_NaN());
    menu().onWheel(0);
    EXPECT_EQ(menu().row(), QvPageMainMenu::RowStart);
    click(210, rowY(QvPageMainMenu::RowQuit));
    ticks(20);
    EXPECT_EQ(source.quits, 1);
    EXPECT_TRUE(source.started.empty());
}

// Each page's row opens its page in the menu's place, by Enter or by a click, and Back comes
// back to the menu on that row with the choice made before (a track chosen, no race run).
TEST_F(FrontEnd, EveryPageRowOpensItsPageAndBackComesBackToTheMenuAsItWas) {
    struct Case {
        int row;
        const char* page;
    };
    const Case cases[] = {{QvPageMainMenu::RowChampionships, "Championships"},
                          {QvPageMainMenu::RowStore, "Store"},
                          {QvPageMainMenu::RowMultiplayer, "Multiplayer Type"},
                          {QvPageMainMenu::RowProfile, "Profile"},
                          {QvPageMainMenu::RowOptions, "Options"},
                          {QvPageMainMenu::RowExtras, "Extras"}};
    openMenu();
    press(engine::UICodeRight); // the arena, chosen but not raced
    for (const Case& c : cases)
        for (const bool byClick : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.page << (byClick ? " by a click" : " by Enter"));
            EXPECT_EQ(QvPageMainMenu::pageOfRow(c.row), std::string(c.page));
            if (byClick) {
                click(210, rowY(c.row));
            } else {
                menu().selectRow(c.row);
                press(engine::UICodeAccept);
            }
            ticks(20);
            ASSERT_EQ(top(), c.page);
            EXPECT_FALSE(ui.isPageOnStack(QvPageMainMenu::PageName, 0)) << "the page takes the menu's place";
            press(engine::UICodeBack);
            untilTop(QvPageMainMenu::PageName, 20);
            ASSERT_EQ(top(), QvPageMainMenu::PageName);
            EXPECT_EQ(menu().row(), c.row);
            EXPECT_EQ(menu().choice().track, 1) << "the choice made stays";
            EXPECT_EQ(shown("ValueTrack"), "Arena");
        }
    EXPECT_TRUE(source.started.empty());
    EXPECT_EQ(source.quits, 0);
    for (const int row : {QvPageMainMenu::RowTrack, QvPageMainMenu::RowStart, QvPageMainMenu::RowQuit})
        EXPECT_EQ(QvPageMainMenu::pageOfRow(row), nullptr);
}

// The sub-menus stand on the content's sliding panel: it slides in showing the rows one after
// another, the page takes no key until it rests, and Back lets the page go only once the panel
// has slid out again. The main menu's own movie is no such panel.
TEST_F(FrontEnd, TheSubMenusPanelSlidesInRowByRowAndThePageLeavesOnlyOnceItHasSlidOut) {
    struct Case {
        int row;
        const char* page;
    };
    const Case cases[] = {{QvPageMainMenu::RowMultiplayer, "Multiplayer Type"},
                          {QvPageMainMenu::RowProfile, "Profile"},
                          {QvPageMainMenu::RowOptions, "Options"},
                          {QvPageMainMenu::RowExtras, "Extras"}};
    openMenu();
    EXPECT_FALSE(QvMoviePage::movieReports(
        dynamic_cast<engine::UIFlashComponent*>(ui.findLayer("MainMenu")->findComponent("MenuMovie"))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        menu().selectRow(c.row);
        press(engine::UICodeAccept);
        for (int i = 0; i < 30 && top() != c.page; ++i)
            ticks(1);
        ASSERT_EQ(top(), c.page);
        auto* page = dynamic_cast<QvBasicMenuPage*>(ui.getTopPage(0));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->movie(), nullptr) << "the panel of the content";
        engine::UIListContainer* rows = page->menuList();
        ASSERT_NE(rows, nullptr);
        const auto shownRows = [rows] {
            int n = 0;
            for (int i = 0; i < rows->childCount(); ++i)
                n += rows->getChild(i)->isVisibleInTree() ? 1 : 0;
            return n;
        };
        const int all = rows->childCount();
        EXPECT_LT(shownRows(), all) << "rows still to come";
        EXPECT_EQ(page->waitingFor(), 1);
        press(engine::UICodeDown); // taken by nobody while the panel slides
        EXPECT_EQ(page->getSelectedIndex(), 0);
        int frames = 0, before = shownRows();
        while (page->waitingFor() == 1 && frames < 30) {
            ticks(1);
            ++frames;
            EXPECT_GE(shownRows(), before) << "rows only come";
            before = shownRows();
        }
        EXPECT_EQ(page->waitingFor(), 0);
        EXPECT_LE(frames, 10) << "a third of a second";
        EXPECT_EQ(page->inputEnabled, 1);
        EXPECT_EQ(shownRows(), all);
        ui::SWFVariable done;
        ASSERT_TRUE(page->movie()->getVariable("AnimOnDone", &done));
        EXPECT_EQ(QvMoviePage::variableValue(done), 1.0);

        press(engine::UICodeBack);
        EXPECT_EQ(top(), c.page) << "the panel slides out first";
        EXPECT_EQ(page->waitingFor(), 2);
        for (frames = 0; top() == c.page && frames < 30; ++frames)
            ticks(1);
        EXPECT_LE(frames, 6);
        ASSERT_TRUE(page->movie()->getVariable("AnimOffDone", &done));
        EXPECT_EQ(QvMoviePage::variableValue(done), 1.0);
        EXPECT_EQ(shownRows(), 0) << "every row left with the panel";
        untilTop(QvPageMainMenu::PageName, 20);
        ASSERT_EQ(top(), QvPageMainMenu::PageName);
    }
}

// The hubs of the options and the extras lead to each of their pages and back to themselves
// on the row left, by the keys and by the mouse (a row pointed at is chosen, a click on it
// opens it, a click on Back's hint in the bar of hints goes back); Back on a hub returns to the
// main menu.
TEST_F(FrontEnd, TheHubsLeadToEachOfTheirPagesAndBackByKeysAndByTheMouse) {
    struct Case {
        int row;
        const char* hub;
        std::vector<const char*> pages;
    };
    const Case cases[] = {{QvPageMainMenu::RowOptions,
                           "Options",
                           {"Game Settings", "Video options", "Audio Options", "Controller Settings"}},
                          {QvPageMainMenu::RowExtras,
                           "Extras",
                           {"Cheat Codes", "Credits", "Game Statistics", "Hall of Fame", "Juke Box",
                            "Quick Race", "Event Type"}}};
    openMenu();
    const auto topPage = [this] { return dynamic_cast<QvPage*>(ui.getTopPage(0)); };
    const auto selected = [&] {
        auto* hub = dynamic_cast<QvBasicMenuPage*>(topPage());
        return hub ? hub->getSelectedIndex() : -1;
    };
    // The hubs' rows stand 40 apart from y 130 (the extras' nine from y 100).
    const char* hub = "";
    const auto rowAt = [&hub](int i) {
        return (std::string(hub) == "Extras" ? 100.0f : 130.0f) + 40.0f * float(i);
    };
    for (const Case& c : cases)
        for (const bool byMouse : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.hub << (byMouse ? " by the mouse" : " by the keys"));
            hub = c.hub;
            menu().selectRow(c.row);
            press(engine::UICodeAccept);
            ticks(20);
            ASSERT_EQ(top(), c.hub);
            for (int i = 0; i < int(c.pages.size()); ++i) {
                if (byMouse) {
                    qvPagePointer(*topPage(), 120, rowAt(i), -1);
                    EXPECT_EQ(selected(), i) << "pointed at";
                    EXPECT_EQ(qvMenuRowAt(*topPage(), 600, rowAt(i)), -1) << "far beside the rows";
                    qvPagePointer(*topPage(), 120, rowAt(i) + 5, 1);
                } else {
                    while (selected() < i)
                        press(engine::UICodeDown);
                    press(engine::UICodeAccept);
                }
                ticks(20);
                ASSERT_EQ(top(), c.pages[std::size_t(i)]);
                if (byMouse) {
                    // Back by a click on its hint in the bar along the foot.
                    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
                    ASSERT_NE(bar, nullptr);
                    int back = -1;
                    for (int b = 0; b < bar->visibleCount(); ++b)
                        if (bar->clickCode(b) == QvCodeBack) back = b;
                    if (back < 0) {
                        // The credits tell no key: any press ends them, a click on them too.
                        ASSERT_EQ(top(), QvCredits::PageName) << "the bar tells Back";
                        qvPagePointer(*topPage(), 320, 240, 1);
                    } else {
                        const float x = bar->hintX(back) - 4.0f, y = bar->textHeight + 6.0f;
                        EXPECT_EQ(bar->buttonAt(x, y), back);
                        EXPECT_TRUE(ui.clickNavigationBar(x, y));
                    }
                } else {
                    press(engine::UICodeBack);
                }
                untilTop(c.hub, 200);
                ASSERT_EQ(top(), c.hub);
                EXPECT_EQ(selected(), i) << "back on the row it left";
            }
            press(engine::UICodeBack);
            untilTop(QvPageMainMenu::PageName, 20);
            ASSERT_EQ(top(), QvPageMainMenu::PageName);
            EXPECT_EQ(menu().row(), c.row);
        }
}

// The stunt mappings from the controls: the vehicle first (the 50 cc bikes' row closed while
// their class is locked), then a row a combination. A stunt given a combination that another
// held hands the displaced one on to the next free stunt, where the player goes on choosing;
// back drops every change, accept keeps them in the game's table and the settings, and the
// defaults come back on the question's yes.
TEST_F(FrontEnd, TheStuntMappingsMoveADisplacedComboAndKeepChangesOnlyOnAccept) {
    QvSettings settings;
    QvStuntTable table;
    engine::ParamFile file;
    file.loadText("[Stunt01]\nName = HeelClicker\nDisplayName = \"Heel Clicker\"\nDefaultKeyMapping = UC\n"
                  "[Stunt02]\nName = Superman\nDefaultKeyMapping = DC\n"
                  "[Stunt03]\nName = CanCan\nDisplayName = \"Can Can\"\n");
    std::array<std::uint8_t, QvStuntTable::KeyedStunts> defaults{};
    table.read(file, &defaults);
    ASSERT_EQ(defaults[0], 0x41);
    ASSERT_EQ(defaults[1], 0x81);
    settings.stuntTables = {&table, &table, &table};
    int saved = 0;
    qvPagesServices().saveProfile = [&] { ++saved; };
    qvPagesServices().stuntDefaults = [&](int) { return &defaults; };
    openMenu();
    ui.pushPage(QvStuntMappingVehicle::PageName, 0);
    untilTop(QvStuntMappingVehicle::PageName, 20);
    ASSERT_EQ(top(), QvStuntMappingVehicle::PageName);
    engine::UILayer* vehicles = ui.findLayer("StuntMappingVehicle");
    ASSERT_NE(vehicles, nullptr);
    EXPECT_EQ(qvFindOnLayer(vehicles, "Fast Fifty")->selectable, 0) << "the 50 cc class is locked";
    EXPECT_EQ(qvFindOnLayer(vehicles, "QV")->selectable, 1);
    press(engine::UICodeAccept);
    untilTop(QvStuntMapping::PageName, 20);
    ASSERT_EQ(top(), QvStuntMapping::PageName);
    auto& page = *dynamic_cast<QvStuntMapping*>(ui.getTopPage(0));
    EXPECT_EQ(page.table(), QvStuntTable::Motocross);
    const auto row = [&](const char* stem, int r) {
        auto* text = dynamic_cast<engine::UITextComponent*>(
            qvFindOnLayer(ui.findLayer("StuntMappings"), stem + std::string(" ") + std::to_string(r)));
        char out[128] = {};
        if (text) text->getText(out);
        return std::string(out);
    };
    engine::Localization* texts = ui.findTextTable("FRONTEND");
    EXPECT_EQ(row("Stunt", 1), "HEEL CLICKER");
    EXPECT_EQ(row("Stunt", 2), "SUPERMAN") << "no display name: its name";
    EXPECT_EQ(row("Button Arrow", 1), texts->getText("STR_STUNT_DIRECTION_UP"));
    EXPECT_EQ(row("Button Arrow", 2), texts->getText("STR_STUNT_DIRECTION_DOWN"));
    EXPECT_EQ(row("Stunt", 3), texts->getText("STR_STUNT_NONE")) << "a combination without a stunt";

    // Superman onto Up: its own Down goes to the next free stunt, chosen there at once.
    const auto moveSupermanUp = [&] {
        press(engine::UICodeAccept);
        ASSERT_TRUE(page.model().choosing());
        press(engine::UICodeRight);
        EXPECT_EQ(row("Stunt", 1), "< SUPERMAN >");
        press(engine::UICodeAccept);
        ASSERT_TRUE(page.model().choosing());
        EXPECT_EQ(page.model().row(), 1);
        EXPECT_EQ(row("Stunt", 1), "SUPERMAN");
        EXPECT_EQ(row("Stunt", 2), "< CAN CAN >");
        press(engine::UICodeAccept);
        EXPECT_FALSE(page.model().choosing());
        EXPECT_EQ(page.model().keys()[0], 0) << "the heel clicker lost its combination";
        EXPECT_EQ(page.model().keys()[1], 0x41);
        EXPECT_EQ(page.model().keys()[2], 0x81);
    };
    moveSupermanUp();
    EXPECT_EQ(table.getStunt(1)->keyFlags, 0x81) << "nothing kept before accept";
    press(engine::UICodeBack);
    untilTop(QvStuntMappingVehicle::PageName, 40);
    ASSERT_EQ(top(), QvStuntMappingVehicle::PageName);
    EXPECT_EQ(table.getStunt(0)->keyFlags, 0x41) << "back drops the changes";
    EXPECT_EQ(saved, 0);

    press(engine::UICodeAccept);
    untilTop(QvStuntMapping::PageName, 20);
    EXPECT_EQ(row("Stunt", 1), "HEEL CLICKER") << "the working copy starts from the table again";
    moveSupermanUp();
    press(engine::UICodeAccept);
    untilTop(QvStuntMappingVehicle::PageName, 40);
    ASSERT_EQ(top(), QvStuntMappingVehicle::PageName);
    for (const auto& [stunt, key] : {std::pair{0, 0x00}, std::pair{1, 0x41}, std::pair{2, 0x81}}) {
        EXPECT_EQ(table.getStunt(stunt)->keyFlags, key) << stunt;
        EXPECT_EQ(settings.stuntKeyFlags[0][std::size_t(stunt)], key) << stunt;
    }
    EXPECT_EQ(saved, 1) << "kept with the profile";

    // The defaults, on yes, replace the working copy (kept only on accept).
    press(engine::UICodeAccept);
    untilTop(QvStuntMapping::PageName, 20);
    press(QvCodeButtonX);
    ticks(5);
    auto* popup = dynamic_cast<QvPagePopup*>(ui.getTopPage(0));
    ASSERT_NE(popup, nullptr) << top();
    page.onPopupResult(popup, QvPagePopup::ResultFirst);
    untilTop(QvStuntMapping::PageName, 20);
    EXPECT_EQ(page.model().keys()[0], 0x41);
    EXPECT_EQ(page.model().keys()[1], 0x81);
    EXPECT_EQ(row("Stunt", 1), "HEEL CLICKER");
    EXPECT_EQ(table.getStunt(0)->keyFlags, 0x00);
    press(engine::UICodeAccept);
    untilTop(QvStuntMappingVehicle::PageName, 40);
    EXPECT_EQ(table.getStunt(0)->keyFlags, 0x41);
    qvPagesServices().saveProfile = nullptr;
    qvPagesServices().stuntDefaults = nullptr;
}

// Each option page's accept keeps its settings with the profile, so they hold at the next
// start; back, or an accept with nothing changed, saves nothing. The audio page hears a new
// mix at once and stores it only on accept.
TEST_F(FrontEnd, AnOptionPageAcceptedSavesTheProfileAndBackDoesNot) {
    QvSettings settings;
    int saved = 0;
    std::vector<int> heard;
    qvPagesServices().saveProfile = [&] { ++saved; };
    qvPagesServices().applyMix = [&](const QvAudioMix& mix) { heard.push_back(mix.index); };
    openMenu();
    for (const char* name : {"Game Settings", "Video options", "Audio Options", "Controller Presets"}) {
        SCOPED_TRACE(name);
        for (const bool accept : {false, true}) {
            ui.pushPage(name, 0);
            untilTop(name, 20);
            ASSERT_EQ(top(), name);
            const int before = saved;
            press(engine::UICodeAccept);
            EXPECT_EQ(top(), name) << "nothing changed: accept stays";
            press(engine::UICodeRight);
            press(accept ? engine::UICodeAccept : engine::UICodeBack);
            untilTop(QvPageMainMenu::PageName, 40);
            ASSERT_EQ(top(), QvPageMainMenu::PageName);
            EXPECT_EQ(saved, before + (accept ? 1 : 0));
        }
    }
    // The mix after the game's: heard at the step, stored on accept, the stored one heard
    // again after a back.
    ASSERT_GE(heard.size(), 4u);
    EXPECT_EQ(settings.currentMix.index, 1) << testing::PrintToString(heard);
    qvPagesServices().saveProfile = nullptr;
    qvPagesServices().applyMix = nullptr;
}

using Songs = test::RecordingMusic;

// The jukebox lists the game's songs with their mark of being in the playlist the game plays
// (the last); Y or right toggles a song, kept on accept and dropped on back; X plays the row chosen,
// not the one playing, and not twice within a second; leaving stops the song.
TEST_F(FrontEnd, TheJukeboxTogglesSongsOfThePlaylistAndKeepsThemOnlyOnAccept) {
    engine::MusicListSource list;
    for (const char* title : {"Dust devil", "Night heat", "Full throttle"}) {
        engine::MusicListSong song;
        song.fileName = std::string("Music\\") + title + ".ogg";
        song.title = title;
        song.artist = "Kestrun";
        song.genre = "Rock";
        list.songs.push_back(song);
    }
    const std::string text = engine::writeMusicList(list);
    engine::PakWriter pak;
    pak.add("data\\Music\\jukebox.pb", std::vector<std::uint8_t>(text.begin(), text.end()));
    files.addPak(pak, "songs.pak");
    Songs music;
    ASSERT_EQ(music.loadSongList("Music\\jukebox.pb"), 1);
    const int custom = music.addPlaylist(music.createPlaylist("Custom", 0));
    music.addToPlaylist(0, custom);
    music.addToPlaylist(2, custom);
    ui.musicPlayer = &music;
    openMenu();
    const auto open = [&] {
        ui.pushPage(QvJukebox::PageName, 0);
        untilTop(QvJukebox::PageName, 20);
        ASSERT_EQ(top(), QvJukebox::PageName);
    };
    const auto rows = [&] {
        std::string all;
        for (int r = 1; r <= 3; ++r)
            for (const char* format : {"Song %d Check Box", "Song %d Title"}) {
                char name[32];
                std::snprintf(name, sizeof name, format, r);
                auto* t =
                    dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(ui.findLayer("Jukebox"), name));
                char out[128] = {};
                if (t) t->getText(out);
                all += std::string(out) + "|";
            }
        return all;
    };
    const auto leave = [&](int code) {
        press(code);
        untilTop(QvPageMainMenu::PageName, 40);
        ASSERT_EQ(top(), QvPageMainMenu::PageName);
    };
    const std::string in = ui.findTextTable("FRONTEND")->getText("STR_JUKEBOX_IN");
    const std::string out = ui.findTextTable("FRONTEND")->getText("STR_JUKEBOX_OUT");
    const std::string listed =
        in + "|Kestrun - Dust devil|" + out + "|Kestrun - Night heat|" + in + "|Kestrun - Full throttle|";
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(rows(), listed);
    press(QvCodeButtonY);
    EXPECT_EQ(rows().substr(0, out.size()), out) << "out of the playlist";
    ASSERT_NO_FATAL_FAILURE(leave(engine::UICodeBack));
    EXPECT_EQ(music.getPlaylistLength(custom), 2) << "back drops the toggle";
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(rows(), listed);
    press(QvCodeButtonX);
    EXPECT_TRUE(music.played.empty()) << "the first row is the one playing";
    press(engine::UICodeDown);
    press(engine::UICodeRight);
    press(QvCodeButtonX);
    press(engine::UICodeDown);
    press(QvCodeButtonX);
    EXPECT_EQ(music.played, std::vector<std::int32_t>{1}) << "a second play within a second is refused";
    ASSERT_NO_FATAL_FAILURE(leave(engine::UICodeAccept));
    EXPECT_EQ(music.getPlaylistLength(custom), 3);
    EXPECT_TRUE(music.playlistContains(1, custom));
    EXPECT_GE(music.stops, 1) << "the song stops with the page";
    ui.musicPlayer = nullptr;
}

// The training movies of the content from Extras: a line plays its movie, which gives the
// menu back at its end; the first line plays every one in turn; the same one again starts
// afresh; Back during a movie leaves it.
TEST_F(FrontEnd, TheTrainingMoviesOfTheContentPlayOneOrEveryOneInTurnAndGiveTheMenuBack) {
    engine::UIVideoManager videos(ui);
    videos.root = std::string(KESTRUN_DATA) + "/";
    std::vector<std::string> opened;
    const platform::TraceSink previous =
        platform::setTraceSink([&](platform::TraceLevel, std::string_view, std::string_view text) {
            const std::string line(text);
            if (line.find("the movie ") == 0 && line.find(" opens") != std::string::npos)
                opened.push_back(line.substr(line.rfind('\\') + 1, line.find(".bik") - line.rfind('\\') - 1));
        });
    // A frame with the movie's own passes; its end is the media's stop, as when its last frame
    // shows
    // (in the game the manager is one of the interface's children: its passes come with the tree's).
    const auto frame = [&] {
        videos.renderPre3D();
        videos.tick(Frame);
        ticks(1);
    };
    const auto end = [&] {
        ASSERT_EQ(engine::isUIVideoPlaying(), 1);
        videos.media()->stop();
        for (int i = 0; i < 5; ++i)
            frame();
    };
    openMenu();
    menu().selectRow(QvPageMainMenu::RowExtras);
    press(engine::UICodeAccept);
    ticks(20);
    ASSERT_EQ(top(), "Extras");
    auto* extras = dynamic_cast<QvBasicMenuPage*>(ui.getTopPage(0));
    for (int i = 0; i < 12 && extras->getSelectedItemName() != "Training"; ++i)
        press(engine::UICodeDown);
    press(engine::UICodeAccept);
    ticks(20);
    ASSERT_EQ(top(), "Training");
    auto* training = dynamic_cast<QvBasicMenuPage*>(ui.getTopPage(0));
    const auto choose = [&](int line) {
        while (training->getSelectedIndex() != line)
            press(engine::UICodeDown);
        press(engine::UICodeAccept);
        frame();
    };
    struct Case {
        int line;
        std::vector<std::string> movies;
    };
    const Case cases[] = {
        {2, {"Training_Stadium"}},
        {2, {"Training_Stadium"}}, // again: from its beginning
        {1, {"Training_LapRace"}},
        {0, {"Training_LapRace", "Training_Stadium", "Training_AirRace"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        opened.clear();
        choose(c.line);
        for (std::size_t m = 0; m < c.movies.size(); ++m) {
            ASSERT_EQ(top(), "Training Movie");
            ASSERT_EQ(opened.size(), m + 1);
            EXPECT_EQ(opened.back(), c.movies[m]);
            for (int i = 0; i < 10; ++i)
                frame();
            EXPECT_EQ(engine::isUIVideoPlaying(), 1) << "still playing ten frames on";
            end();
        }
        untilTop("Training", 60);
        EXPECT_EQ(top(), "Training") << "the menu back at the end";
        EXPECT_EQ(engine::isUIVideoPlaying(), 0);
    }
    // Back during a movie stops it and gives the menu back.
    choose(3);
    ASSERT_EQ(engine::isUIVideoPlaying(), 1);
    press(engine::UICodeBack);
    untilTop("Training", 60);
    EXPECT_EQ(top(), "Training");
    EXPECT_EQ(engine::isUIVideoPlaying(), 0);
    platform::setTraceSink(previous);
}

// The hall of fame shows the three best of the record kind chosen of a track's activity, the
// holder's initials and the value; left and right step the event types, their tracks, the
// tracks' activities and the activity type's record kinds, each step refilling what follows
// it; without records it says so.
TEST_F(FrontEnd, TheHallOfFameShowsTheThreeBestOfEachRecordKindOfTheActivityChosen) {
    // Valley's lap race with three best laps (a fourth, slower, left out) and a five-lap
    // race; Arena's lap race with one; a follow-the-leader run with its two kinds.
    online::GameStats kept;
    const auto race = [&](const char* track, int activity, int type, int laps, float lap, float time,
                          const char* initials) {
        QvResultsActivity results;
        results.type = type;
        results.racers.resize(1);
        results.racers[0].localHuman = results.racers[0].finished = true;
        results.racers[0].bestLap = lap;
        results.racers[0].totalTime = time;
        results.racers[0].score = 1200.0f;
        QvRaceTally tally;
        tally.trackId = track;
        tally.activityIndex = activity;
        tally.activityKind = type == ActivityFollowTheLeader ? ActivityKindScore : ActivityKindRace;
        tally.initials = initials;
        tally.racers = {{results.racers[0].player, laps, 0, 0, 0, 0}};
        ASSERT_TRUE(countRace(kept, results, tally));
    };
    race("Valley", 0, ActivityNational, 3, 75.5f, 230.0f, "BBB");
    race("Valley", 0, ActivityNational, 3, 71.25f, 220.0f, "AAA");
    race("Valley", 0, ActivityNational, 5, 80.0f, 400.0f, "CCC");
    race("Valley", 0, ActivityNational, 3, 90.0f, 280.0f, "DDD");
    race("Arena", 0, ActivitySupercross, 3, 40.0f, 125.0f, "EEE");
    race("Valley", 1, ActivityFollowTheLeader, 0, 0.0f, 60.0f, "FFF");
    std::vector<QvHallOfFameActivity> shown;
    for (const auto& [track, index, name, type] :
         {std::tuple{"Valley", 0, "LapRace", int(ActivityNational)},
          std::tuple{"Valley", 1, "Leader", int(ActivityFollowTheLeader)},
          std::tuple{"Arena", 0, "LapRace", int(ActivitySupercross)}}) {
        QvHallOfFameActivity a{track, name, type, {}};
        if (const online::ActivityRecord* r = kept.record(track, index)) a.record = *r;
        shown.push_back(a);
    }
    std::vector<QvHallOfFameActivity> given;
    qvPagesServices().hallOfFame = [&] { return given; };
    openMenu();
    const auto text = [&](const char* name) {
        auto* t = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(ui.findLayer("HallOfFame"), name));
        char out[128] = {};
        if (t) t->getText(out);
        return std::string(out);
    };
    const auto ranks = [&] {
        std::string all;
        for (int r = 1; r <= 3; ++r)
            all += text(("Statistic Text " + std::to_string(r)).c_str()) + "=" +
                   text(("Statistic Value " + std::to_string(r)).c_str()) + "|";
        return all;
    };
    const auto upper = [&](const char* id) {
        std::string s = ui.findTextTable("FRONTEND")->getText(id);
        for (char& c : s)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    const auto page = [&] { return dynamic_cast<QvPageHOF*>(ui.findPage(QvPageHOF::PageName)); };
    ui.pushPage(QvPageHOF::PageName, 0);
    untilTop(QvPageHOF::PageName, 20);
    ASSERT_EQ(top(), QvPageHOF::PageName);
    EXPECT_EQ(text("Track Value"), ui.findTextTable("FRONTEND")->getText("STR_HOF_NO_RECORDS"));
    EXPECT_EQ(text("Event Value"), "");
    EXPECT_EQ(ranks(), "=|=|=|");
    press(engine::UICodeBack);
    untilTop(QvPageMainMenu::PageName, 40);

    given = shown;
    ui.pushPage(QvPageHOF::PageName, 0);
    untilTop(QvPageHOF::PageName, 20);
    const auto event = [&](const char* id) { return ui.findTextTable("FRONTEND")->getText(id); };
    // The event types of the activities, in the menus' order: the arena's supercross first.
    EXPECT_EQ(page()->events(), (std::vector<int>{EventSupercross, EventNationals, EventFollowTheLeader}));
    EXPECT_EQ(text("Event Value"), event("STR_EVENT_SUPERCROSS"));
    EXPECT_EQ(text("Track Value"), "Arena");
    EXPECT_EQ(text("Activity Instance Value"), "LapRace");
    EXPECT_EQ(text("Record Value"), upper("STR_HOF_RECORD_4"));
    EXPECT_EQ(ranks(), "1. EEE=0:00:40.00|2. WWW=--:--:--.--|3. WWW=--:--:--.--|");
    // The event changed refills the tracks, the activities, the kinds and the ranks.
    press(engine::UICodeRight);
    EXPECT_EQ(text("Event Value"), event("STR_EVENT_NATIONALS"));
    EXPECT_EQ(text("Track Value"), "Valley");
    EXPECT_EQ(page()->tracks(), std::vector<std::string>{"Valley"});
    EXPECT_EQ(text("Activity Instance Value"), "LapRace");
    EXPECT_EQ(text("Record Value"), upper("STR_HOF_RECORD_4"));
    EXPECT_EQ(ranks(), "1. AAA=0:01:11.25|2. BBB=0:01:15.50|3. CCC=0:01:20.00|");
    ASSERT_EQ(page()->recordKinds(), 3);
    // Down past the track to the record kind: the one activity takes no cursor.
    press(engine::UICodeDown);
    press(engine::UICodeDown);
    press(engine::UICodeRight);
    EXPECT_EQ(text("Record Value"), upper("STR_HOF_RECORD_5"));
    EXPECT_EQ(ranks(), "1. CCC=0:06:40.00|2. WWW=--:--:--.--|3. WWW=--:--:--.--|");
    press(engine::UICodeUp);
    press(engine::UICodeUp);
    press(engine::UICodeRight);
    EXPECT_EQ(text("Event Value"), event("STR_EVENT_FOLLOW_THE_LEADER"));
    EXPECT_EQ(text("Activity Instance Value"), "Leader");
    EXPECT_EQ(page()->record(), 0) << "a new activity shows its first kind";
    EXPECT_EQ(text("Record Value"), upper("STR_HOF_RECORD_7"));
    EXPECT_EQ(ranks(), "1. FFF=0:01:00.00|2. WWW=--:--:--.--|3. WWW=--:--:--.--|");
    press(engine::UICodeDown);
    press(engine::UICodeDown);
    press(engine::UICodeRight);
    EXPECT_EQ(text("Record Value"), upper("STR_HOF_RECORD_2"));
    EXPECT_EQ(ranks(), "1. FFF=1200|2. WWW=0|3. WWW=0|");
    // Round the events again: the first, its track and activity.
    press(engine::UICodeUp);
    press(engine::UICodeUp);
    press(engine::UICodeRight);
    EXPECT_EQ(text("Event Value"), event("STR_EVENT_SUPERCROSS"));
    EXPECT_EQ(text("Track Value"), "Arena");
    EXPECT_EQ(ranks(), "1. EEE=0:00:40.00|2. WWW=--:--:--.--|3. WWW=--:--:--.--|");
    press(engine::UICodeAccept);
    EXPECT_EQ(top(), QvPageHOF::PageName) << "nothing to accept";
    qvPagesServices().hallOfFame = nullptr;
}

// The game's network is the pages' port while it lives and opens nothing until the LAN is
// asked for; a LAN without its interface, online play without a service and a way whose next
// page is not built are each said on Multiplayer Type, which stays and takes its keys.
TEST_F(FrontEnd, MultiplayerSaysWhyAWayCannotBeTakenAndStays) {
    {
        QvGameNetwork network;
        network.lan.address = "no-such-interface";
        ASSERT_EQ(qvNetPagePort(), &network.port());
        EXPECT_FALSE(network.lanUp());
        EXPECT_FALSE(network.port().onlineAvailable());
        network.turn(std::numeric_limits<float>::quiet_NaN());
        openMenu();
        menu().selectRow(QvPageMainMenu::RowMultiplayer);
        press(engine::UICodeAccept);
        untilTop(QvMultiplayerTypeSelection::PageName, 20);
        ASSERT_EQ(top(), QvMultiplayerTypeSelection::PageName);
        auto& page = *dynamic_cast<QvMultiplayerTypeSelection*>(ui.getTopPage(0));
        const auto note = [&] {
            auto* text = dynamic_cast<engine::UITextComponent*>(
                ui.findLayer("MultiplayerType")->findComponent(QvMultiplayerTypeSelection::NoteName));
            char out[256] = {};
            if (text) text->getText(out);
            return std::string(out);
        };
        EXPECT_EQ(note(), "") << "nothing said before a way is chosen";
        engine::Localization* texts = ui.findTextTable("FRONTEND");
        ASSERT_NE(texts, nullptr);
        struct Case {
            int downs;
            const char* id;
        };
        // Split screen (the race takes one local player), online, the LAN.
        for (const Case& c : {Case{0, "STR_NET_WAY_UNAVAILABLE"}, Case{1, "STR_NET_ONLINE_UNAVAILABLE"},
                              Case{1, "STR_NET_LAN_UNAVAILABLE"}}) {
            SCOPED_TRACE(c.id);
            for (int i = 0; i < c.downs; ++i)
                press(engine::UICodeDown);
            press(engine::UICodeAccept);
            ticks(20);
            EXPECT_EQ(top(), QvMultiplayerTypeSelection::PageName);
            EXPECT_EQ(note(), texts->getText(c.id));
            EXPECT_EQ(page.inputEnabled, 1);
        }
        EXPECT_FALSE(network.lanUp()) << "no interface of that name";
        press(engine::UICodeBack);
        untilTop(QvPageMainMenu::PageName, 20);
        EXPECT_EQ(top(), QvPageMainMenu::PageName);
    }
    EXPECT_EQ(qvNetPagePort(), nullptr) << "a network gone is no port";
}

// Every row of the network hubs, of the online game search and of the host's preferences that
// leads on names a page the content holds: a row leading to a page that is not there leaves the
// player where he is with nothing said.
TEST_F(FrontEnd, EveryRowOfTheNetworkHubsSearchAndPreferencesLeadsToAPageOfTheContent) {
    QvGameNetwork network;
    struct Case {
        const char* page;
        int mode;
        std::size_t rows; // those that lead on
    };
    openMenu();
    for (const Case& c : {Case{"Network Main", QvNetOnline, 6}, Case{"Network Optimatch", QvNetOnline, 3},
                          Case{"Network Event Preferences", QvNetOnline, 4}, Case{"Lan Main", QvNetLan, 5},
                          Case{"Network Event Preferences LAN", QvNetLan, 2}}) {
        SCOPED_TRACE(c.page);
        network.port().networkMode = c.mode;
        ui.pushPage(c.page, 0);
        untilTop(c.page, 20);
        ASSERT_EQ(top(), c.page);
        auto* hub = dynamic_cast<QvBasicMenuPage*>(ui.findPage(c.page));
        ASSERT_NE(hub, nullptr);
        ASSERT_NE(hub->menuList(), nullptr);
        std::size_t rows = 0;
        for (int i = 0; i < hub->menuList()->childCount(); ++i) {
            const engine::UIComponent* line = hub->menuList()->getChild(i);
            if (!line || !line->selectable) continue;
            SCOPED_TRACE(line->name());
            hub->nextPage.clear();
            if (auto* online = dynamic_cast<QvPageNetHub*>(hub))
                online->chooseFor(line->name());
            else if (auto* search = dynamic_cast<QvPageNetOptimatch*>(hub))
                search->chooseFor(line->name());
            else if (auto* preferences = dynamic_cast<QvPageNetEventPreferences*>(hub))
                preferences->chooseFor(line->name());
            if (hub->nextPage.empty()) continue;
            EXPECT_NE(ui.findPage(hub->nextPage), nullptr) << hub->nextPage;
            ++rows;
        }
        EXPECT_EQ(rows, c.rows);
        ui.popPage(0, 0, nullptr);
        ticks(2);
    }
}

// The vehicle filters show each row's vehicle by its name in the tables, never a code or an
// id, and whether it is allowed: the searcher's ten rows and the host's for each vehicle choice,
// every bit of the mask on and off.
TEST_F(FrontEnd, TheVehicleFiltersNameEveryVehicleFromTheTablesAndMarkItAllowedOrNot) {
    QvGameNetwork network;
    QvNetPagePort& port = network.port();
    port.networkMode = QvNetOnline;
    engine::Localization* texts = ui.findTextTable("FRONTEND");
    ASSERT_NE(texts, nullptr);
    const std::string allowed = texts->getText("STR_NET_FILTER_ALLOWED");
    const std::string leftOut = texts->getText("STR_NET_FILTER_LEFT_OUT");
    ASSERT_FALSE(allowed.empty());
    ASSERT_NE(allowed, leftOut);
    struct Case {
        const char* page;
        int choice;
        std::size_t rows;
    };
    openMenu();
    for (const Case& c : {Case{"Network Vehicle Filter Search", 1, 10}, Case{"Network Vehicle Filter", 1, 4},
                          Case{"Network Vehicle Filter", 0, 9}, Case{"Network Vehicle Filter", 2, 9}}) {
        for (const std::int32_t mask : {std::int32_t(-1), std::int32_t(0)}) {
            SCOPED_TRACE(std::string(c.page) + " choice " + std::to_string(c.choice) + " mask " +
                         std::to_string(mask));
            port.allVehicles = c.choice;
            port.vehicleMask = mask;
            ui.pushPage(c.page, 0);
            untilTop(c.page, 20);
            ASSERT_EQ(top(), c.page);
            auto* filter = dynamic_cast<QvPreferredVehiclePage*>(ui.getTopPage(0));
            ASSERT_NE(filter, nullptr);
            ASSERT_EQ(filter->rows.size(), c.rows);
            ASSERT_NE(filter->menuList(), nullptr);
            std::set<std::string> names;
            for (std::size_t i = 0; i < c.rows; ++i) {
                engine::UIContainer row;
                engine::UITextComponent name, mark;
                row.addChild(&name);
                row.addChild(&mark);
                filter->formatRow(&row, 0, int(i));
                char shown[64] = {}, said[64] = {};
                name.getText(shown);
                mark.getText(said);
                const std::string n = shown;
                EXPECT_EQ(n, texts->getText(qvVehicleBitName(filter->rows[i]))) << i;
                EXPECT_TRUE(
                    std::any_of(n.begin(), n.end(), [](char ch) { return std::isalpha((unsigned char)ch); }))
                    << "a name, not a code: " << n;
                EXPECT_EQ(n.find("STR_"), std::string::npos) << n;
                EXPECT_EQ(said, mask ? allowed : leftOut);
                names.insert(n);
                row.removeChild(&name);
                row.removeChild(&mark);
            }
            EXPECT_EQ(names.size(), c.rows) << "one name a vehicle";
            ui.popPage(0, 0, nullptr);
            ticks(2);
        }
    }
}

// Online play is there when the settings name a service whose check can be made (a pinned
// fingerprint or a CA file that is there); a race is reported only when signed in. With a
// service, Online leads to the account page, which shows the password as stars and refuses to
// sign in without one.
TEST_F(FrontEnd, TheOnlineSettingsGiveTheServiceAndOnlineLeadsToTheAccount) {
    const std::string pin(64, 'a');
    struct Case {
        online::OnlineSettings settings;
        bool available;
    };
    for (const Case& c : {Case{{}, false}, Case{{"127.0.0.1:7001", "", pin}, true},
                          Case{{"127.0.0.1:7001", "no-such-folder/ca.pem", ""}, false},
                          Case{{"service.example:7001", "", pin}, false}}) {
        SCOPED_TRACE(c.settings.service + " " + c.settings.caFile);
        QvGameNetwork network(c.settings);
        EXPECT_EQ(network.port().onlineAvailable(), c.available);
        EXPECT_EQ(network.signIn() != nullptr, c.available);
        EXPECT_EQ(network.online() != nullptr, c.available);
        EXPECT_FALSE(network.reportRace("Valley", 90000, 1, false)) << "not signed in";
        network.turn(1.0f / 30);
    }
    QvGameNetwork network(online::OnlineSettings{"127.0.0.1:7001", "", pin});
    QvNetPagePort& port = network.port();
    openMenu();
    menu().selectRow(QvPageMainMenu::RowMultiplayer);
    press(engine::UICodeAccept);
    untilTop(QvMultiplayerTypeSelection::PageName, 20);
    press(engine::UICodeDown);
    press(engine::UICodeAccept);
    untilTop(QvEnterNameAndPasswordPage::PageName, 20);
    ASSERT_EQ(top(), QvEnterNameAndPasswordPage::PageName);
    EXPECT_EQ(port.networkMode, QvNetOnline);
    EXPECT_EQ(port.accountName, QvNetPagePort::DefaultName) << "an empty name is Player";
    struct Stars {
        bool entered;
        std::string password, shown;
    };
    for (const Stars& c : {Stars{false, "12345", ""}, Stars{true, "12345", "*****"},
                           Stars{true, std::string(40, 'x'), std::string(31, '*')}}) {
        port.passwordEntered = c.entered;
        port.accountPassword = c.password;
        EXPECT_EQ(QvEnterNameAndPasswordPage::stars(port), c.shown);
    }
    // Signing in without a password: the page says so on its popup and stays beneath it.
    port.passwordEntered = false;
    auto& page = *dynamic_cast<QvEnterNameAndPasswordPage*>(ui.getTopPage(0));
    for (int i = 0; i < 3; ++i)
        press(engine::UICodeDown);
    ticks(5);
    ASSERT_TRUE(page.isSelectedItem("LoginButton"));
    press(engine::UICodeAccept);
    untilTop("Popup", 20);
    EXPECT_EQ(top(), "Popup");
    EXPECT_TRUE(ui.isPageOnStack(QvEnterNameAndPasswordPage::PageName, 0));
}

// The championships as a player walks them from the menu: the hub tells each line; a series
// shows its seasons (the cars' only in the nationals) with the week each stands at and its
// track; a new season asks its question once and starts at week 1; the week's options change
// only in week 1 and Back puts them back; the start races only a season the game has a machine
// for; a started season can be restarted; a finished one shows its awards.
TEST_F(FrontEnd, TheChampionshipsLeadFromTheMenuToASeasonsWeekItsRaceAndTheAwards) {
    QvSeasons seasons;
    seasons.nationalCar.tracks() = {"Valley", "Arena"};
    seasons.nationalMx.tracks() = {"Valley"};
    std::vector<const QvChampionship*> raced;
    QvPagesServices& services = qvPagesServices();
    services.seasons = [&] { return &seasons; };
    services.seasonTracks = [] { return std::vector<std::string>{"Valley", "Arena"}; };
    services.canRaceSeason = [&](const QvChampionship& s) { return &s == &seasons.nationalCar; };
    services.startSeasonRace = [&](QvChampionship& s) { raced.push_back(&s); };
    engine::Localization* texts = ui.findTextTable("FRONTEND");
    ASSERT_NE(texts, nullptr);
    const auto say = [&](const char* id) { return std::string(texts->getText(id)); };
    const auto text = [&](const char* layer, const char* name) {
        auto* t = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(ui.findLayer(layer), name));
        char out[256] = {};
        if (t) t->getText(out);
        return std::string(out);
    };
    const auto answer = [&](int result, const char* back) {
        untilTop("Popup", 20);
        auto* popup = dynamic_cast<QvPagePopup*>(ui.getTopPage(0));
        ASSERT_NE(popup, nullptr) << top();
        auto* page = dynamic_cast<QvPopupListener*>(ui.findPage(back));
        ASSERT_NE(page, nullptr);
        page->onPopupResult(popup, result);
        untilTop(back, 20);
        ASSERT_EQ(top(), back);
    };

    openMenu();
    menu().selectRow(QvPageMainMenu::RowChampionships);
    press(engine::UICodeAccept);
    untilTop(QvChampSelection::PageName, 20);
    ASSERT_EQ(top(), QvChampSelection::PageName);
    EXPECT_EQ(text("Championships", "Text Description"), say("STR_CHAMP_NATL_DESCRIPTION"));
    press(engine::UICodeDown);
    EXPECT_EQ(text("Championships", "Text Description"), say("STR_CHAMP_ZUVSX_DESCRIPTION"));

    // Supercross: two seasons, no cars' line; neither can be raced here.
    press(engine::UICodeAccept);
    untilTop(QvChampContinue::PageName, 20);
    ASSERT_EQ(top(), QvChampContinue::PageName);
    EXPECT_EQ(text("ChampContinue", "Champ Title"), say("STR_CHAMP_ZUVSX_TITLE"));
    EXPECT_EQ(text("ChampContinue", "Select QV Label"),
              say("STR_CHAMP_BEGIN") + " " + say("STR_CHAMP_OPTIONS_VALUE_QV"));
    EXPECT_FALSE(qvFindOnLayer(ui.findLayer("ChampContinue"), "Select Car")->isVisibleInTree());
    press(engine::UICodeBack);
    untilTop(QvChampSelection::PageName, 20);

    // The nationals' cars: a new season asks once, then stands at week 1 on its first track.
    press(engine::UICodeUp);
    press(engine::UICodeAccept);
    untilTop(QvChampContinue::PageName, 20);
    EXPECT_EQ(text("ChampContinue", "Champ Title"), say("STR_CHAMP_NATL_TITLE"));
    EXPECT_EQ(text("ChampContinue", "Select Car Label"),
              say("STR_CHAMP_BEGIN") + " " + say("STR_CHAMP_OPTIONS_VALUE_CAR"));
    EXPECT_EQ(text("ChampContinue", "Select Car Week"), say("STR_CHAMP_WEEK") + " 1");
    EXPECT_EQ(text("ChampContinue", "Select Car Track"), "Valley");
    // The seasons our vehicles cannot race are drawn dimmer than the cars' (lit once
    // highlighted), and still walked over.
    const auto colourOf = [&](const char* component) {
        return qvFindOnLayer(ui.findLayer("ChampContinue"), component)->getColor();
    };
    const auto style = [&](const char* name) { return ui.styleSheet()->findColorStyle(name)->color; };
    ticks(2);
    for (const char* part : {"Select ATV Label", "Select ATV Week", "Select ATV Track"})
        EXPECT_EQ(colourOf(part), style("Menu Unselected Color")) << part;
    EXPECT_EQ(colourOf("Select Car Label"), style("Dim"));
    EXPECT_EQ(colourOf("Select QV Label"), style("Hot")) << "the highlighted line";
    press(engine::UICodeDown);
    press(engine::UICodeDown);
    ticks(2);
    EXPECT_EQ(colourOf("Select Car Label"), style("Hot"));
    EXPECT_EQ(colourOf("Select QV Label"), style("Menu Unselected Color"));
    EXPECT_EQ(QvChampionship::current(), &seasons.nationalCar);
    press(engine::UICodeAccept);
    answer(QvPagePopup::ResultFirst, QvChampOptions::PageName);
    EXPECT_EQ(seasons.nationalCar.week, 1);
    EXPECT_EQ(text("ChampOptions", "Champ Title"), say("STR_CHAMP_WEEK") + " 1");
    EXPECT_EQ(text("ChampOptions", "Week Track"), "Valley");
    EXPECT_EQ(text("ChampOptions", "Race Time Value"), "3");
    // Week 1: the difficulty steps round its three; Back leaves the season as it was.
    press(engine::UICodeDown);
    press(engine::UICodeLeft);
    EXPECT_EQ(seasons.nationalCar.difficulty, 2);
    EXPECT_EQ(text("ChampOptions", "Opponent Difficulty Value"), say("STR_CHAMP_OPTIONS_VALUE_PRO"));
    press(engine::UICodeBack);
    untilTop(QvChampContinue::PageName, 20);
    EXPECT_EQ(seasons.nationalCar.difficulty, 0);
    EXPECT_EQ(seasons.nationalCar.week, 1);
    // Again, no question now; Start races the season's week.
    press(engine::UICodeAccept);
    untilTop(QvChampOptions::PageName, 20);
    ASSERT_EQ(top(), QvChampOptions::PageName);
    press(engine::UICodeAccept);
    ticks(5);
    ASSERT_EQ(raced.size(), 1u);
    EXPECT_EQ(raced[0], &seasons.nationalCar);

    // A later week: the options are fixed, the line says Continue, and X restarts the season
    // after its question.
    ui.popAllPages(0, 0);
    seasons.nationalCar.week = 3;
    ui.pushPage(QvChampContinue::PageName, 0);
    untilTop(QvChampContinue::PageName, 20);
    EXPECT_EQ(text("ChampContinue", "Select Car Label"),
              say("STR_CHAMP_CONTINUE") + " " + say("STR_CHAMP_OPTIONS_VALUE_CAR"));
    EXPECT_EQ(text("ChampContinue", "Select Car Week"), say("STR_CHAMP_WEEK") + " 3");
    EXPECT_EQ(text("ChampContinue", "Select Car Track"), "Valley") << "the tracks go round";
    press(engine::UICodeAccept);
    untilTop(QvChampOptions::PageName, 20);
    EXPECT_EQ(qvFindOnLayer(ui.findLayer("ChampOptions"), "Opponent Difficulty Setting")->selectable, 0);
    press(engine::UICodeBack);
    untilTop(QvChampContinue::PageName, 20);
    press(QvCodeButtonX);
    answer(QvPagePopup::ResultSecond, QvChampContinue::PageName);
    EXPECT_EQ(seasons.nationalCar.week, 3) << "no keeps the season";
    press(QvCodeButtonX);
    answer(QvPagePopup::ResultFirst, QvChampContinue::PageName);
    EXPECT_EQ(seasons.nationalCar.week, 0);
    EXPECT_EQ(text("ChampContinue", "Select Car Label"),
              say("STR_CHAMP_BEGIN") + " " + say("STR_CHAMP_OPTIONS_VALUE_CAR"));
    press(QvCodeButtonX);
    ticks(5);
    EXPECT_EQ(top(), QvChampContinue::PageName) << "a season not started has nothing to restart";

    // The motocross season: no machine for it here, so its start cannot be chosen.
    press(engine::UICodeUp);
    press(engine::UICodeUp);
    press(engine::UICodeAccept);
    answer(QvPagePopup::ResultFirst, QvChampOptions::PageName);
    EXPECT_EQ(text("ChampOptions", "Start Race Value"), say("STR_CHAMP_NO_VEHICLE"));
    EXPECT_EQ(qvFindOnLayer(ui.findLayer("ChampOptions"), "Start Race")->selectable, 0);
    press(engine::UICodeAccept);
    ticks(5);
    EXPECT_EQ(raced.size(), 1u);

    // A finished season leads to the awards: its weeks on the podium, and no trophy yet told
    // for a season still running.
    ui.popAllPages(0, 0);
    QvChampionship& car = seasons.nationalCar;
    car.startSeason();
    ASSERT_NE(car.player(), nullptr);
    for (const auto& [round, place] : {std::pair{0, 0}, {1, 0}, {2, 2}, {3, 1}})
        car.player()->rounds[std::size_t(round)].finalPosition = std::int8_t(place);
    car.week = 5;
    QvChampionship::setCurrentChampionship(&car);
    ui.pushPage(QvChampAwardsPage::PageName, 0);
    untilTop(QvChampAwardsPage::PageName, 20);
    ASSERT_EQ(top(), QvChampAwardsPage::PageName);
    EXPECT_EQ(text("Awards", "Gold Medal Label") + text("Awards", "Silver Medal Label") +
                  text("Awards", "Bronze Medal Label"),
              "211")
        << "the four weeks raced";
    EXPECT_EQ(text("Awards", "Trophy Label"), say("STR_AWARDS_UNFINISHED"));
    // Each count beside its medal, in the medal font; an unfinished season shows no trophy's.
    for (const auto& [glyph, shown] :
         {std::pair{"Gold Medal Glyph", "1"}, std::pair{"Silver Medal Glyph", "2"},
          std::pair{"Bronze Medal Glyph", "3"}, std::pair{"Trophy Glyph", ""}}) {
        EXPECT_EQ(text("Awards", glyph), shown) << glyph;
        const auto* c =
            dynamic_cast<const engine::UITextComponent*>(ui.findLayer("Awards")->findComponent(glyph));
        ASSERT_NE(c, nullptr) << glyph;
        ASSERT_NE(c->line().font, nullptr) << glyph;
        EXPECT_EQ(c->line().font->name(), "Medal") << glyph;
    }
    press(engine::UICodeUp);
    EXPECT_EQ(text("Awards", "Gold Medal Label"), "0") << "the ATV supercross raced nothing";
    ui.popAllPages(0, 0);
    car.week = QvChampionship::Weeks + 1;
    ui.pushPage(QvChampContinue::PageName, 0);
    untilTop(QvChampContinue::PageName, 20);
    EXPECT_EQ(text("ChampContinue", "Select Car Label"),
              say("STR_CHAMP_OPTIONS_VALUE_CAR") + " " + say("STR_SUMMARY"));
    EXPECT_EQ(text("ChampContinue", "Select Car Track"), say("STR_COMPLETED"));
    press(engine::UICodeDown);
    press(engine::UICodeDown);
    press(engine::UICodeAccept);
    untilTop(QvChampAwardsPage::PageName, 20);
    EXPECT_EQ(top(), QvChampAwardsPage::PageName);

    // The challenges stay reachable beside the seasons; without a catalogue the page says so.
    ui.popAllPages(0, 0);
    ui.pushPage(QvChampSelection::PageName, 0);
    untilTop(QvChampSelection::PageName, 20);
    press(engine::UICodeDown);
    press(engine::UICodeDown);
    press(engine::UICodeAccept);
    untilTop("Challenge List", 20);
    ASSERT_EQ(top(), "Challenge List");
    EXPECT_TRUE(ui.findLayer("ChallengeList")->findComponent("No Challenges")->isVisibleInTree());
    QvChampionship::setCurrentChampionship(nullptr);
    services.seasons = nullptr;
    services.seasonTracks = nullptr;
    services.canRaceSeason = nullptr;
    services.startSeasonRace = nullptr;
}

// The cars' season of the nationals on our two tracks, begun, as the pages find it, while it
// lasts.
struct CarSeason {
    CarSeason() {
        car.tracks() = {"Valley", "Arena"};
        QvPagesServices& services = qvPagesServices();
        services.seasons = [this] { return &seasons; };
        services.seasonTracks = [] { return std::vector<std::string>{"Valley", "Arena"}; };
        services.seasonTrackFiles = services.seasonTracks;
        car.startSeason();
    }
    ~CarSeason() {
        QvChampionship::setCurrentChampionship(nullptr);
        QvPagesServices& services = qvPagesServices();
        services.seasons = nullptr;
        services.seasonTracks = nullptr;
        services.seasonTrackFiles = nullptr;
    }
    CarSeason(const CarSeason&) = delete;
    CarSeason& operator=(const CarSeason&) = delete;
    QvSeasons seasons;
    QvChampionship& car = seasons.nationalCar;
};

// A season's standings from its week's page: the week raced on its track, the player's line
// lit, the sort stepping over its five columns (the sorted column's cells lit, the rows in its
// order) and back, the week stepped to one not yet raced; Back returns to the week's page.
TEST_F(FrontEnd, ASeasonsStandingsShowItsWeeksAndSortByEachOfTheirFiveColumns) {
    CarSeason season;
    QvChampionship& car = season.car;
    // Week 1 won, week 2 fourth: the season stands at week 3.
    ASSERT_TRUE(car.bookWeekRace(0));
    ASSERT_TRUE(car.bookWeekRace(3));
    ASSERT_EQ(car.week, 3);
    QvChampionship::setCurrentChampionship(&car);
    engine::Localization* texts = ui.findTextTable("FRONTEND");
    ASSERT_NE(texts, nullptr);
    const auto say = [&](const char* id) { return std::string(texts->getText(id)); };
    engine::UILayer* layer = nullptr;
    const auto cell = [&](const std::string& name) {
        return dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(layer, name.c_str()));
    };
    const auto text = [&](const std::string& name) {
        char out[256] = {};
        if (engine::UITextComponent* t = cell(name)) t->getText(out);
        return std::string(out);
    };
    const auto colour = [&](const char* style) { return ui.styleSheet()->findColorStyle(style)->color; };

    openMenu();
    ui.pushPage(QvChampOptions::PageName, 0);
    untilTop(QvChampOptions::PageName, 20);
    ASSERT_EQ(top(), QvChampOptions::PageName);
    for (int i = 0; i < 4 && !qvFindOnLayer(ui.findLayer("ChampOptions"), "Overall Standings")->selected; ++i)
        press(engine::UICodeDown);
    press(engine::UICodeAccept);
    untilTop(QvChampStandingsNationals::PageName, 20);
    ASSERT_EQ(top(), QvChampStandingsNationals::PageName);
    layer = ui.findLayer("Standings");
    ASSERT_NE(layer, nullptr);
    ticks(3);
    EXPECT_EQ(text("Title"), say("STR_STANDINGS_TITLE_NAT"));
    EXPECT_EQ(text("Week"), say("STR_CHAMP_WEEK") + " 1");
    EXPECT_EQ(text("Track"), "Valley");
    EXPECT_EQ(text("Header3"), say("STR_STANDINGS_M1"));
    // By points: every line's points no more than the line's above, the player's line lit.
    int playerLine = 0;
    for (int line = 1; line <= 6; ++line) {
        SCOPED_TRACE(line);
        const std::string at = "Line" + std::to_string(line);
        EXPECT_FALSE(text(at + "Name").empty());
        if (line > 1) {
            EXPECT_LE(std::stoi(text(at + "Points")),
                      std::stoi(text("Line" + std::to_string(line - 1) + "Points")));
        }
        if (text(at + "Name") == car.displayName(*car.player())) playerLine = line;
    }
    ASSERT_GT(playerLine, 0);
    EXPECT_EQ(cell("Line" + std::to_string(playerLine) + "Name")->getColor(),
              colour("Standings Human Highlight Color"));
    EXPECT_EQ(text("Line7Name"), "") << "six riders in a national";

    // The five columns in turn, each lit while it sorts, then points again.
    const struct {
        const char* lit;
        int key;
    } sorts[] = {{"Name", 2}, {"Stat1", 3}, {"Stat2", 4}, {"Stat3", 7}, {"Points", 0}};
    for (const auto& sort : sorts) {
        SCOPED_TRACE(sort.lit);
        press(QvCodeButtonY);
        EXPECT_EQ(car.sortKey, sort.key);
        for (const char* column : {"Points", "Name", "Stat1", "Stat2", "Stat3"})
            EXPECT_EQ(cell(std::string("Line2") + column)->getColor() == colour("Standings Sort Color"),
                      std::string(column) == sort.lit)
                << column;
    }
    // The name sort puts the lines in their names' order, whatever their case.
    press(QvCodeButtonY);
    const auto lower = [](std::string t) {
        for (char& c : t)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    for (int line = 2; line <= 6; ++line)
        EXPECT_LE(lower(text("Line" + std::to_string(line - 1) + "Name")),
                  lower(text("Line" + std::to_string(line) + "Name")));

    // The sort's key along the foot, where a click is the pad's Y too.
    engine::UIRect keyBounds;
    ASSERT_NE(cell("Page Y"), nullptr);
    cell("Page Y")->getBounds(&keyBounds);
    auto* standingsPage = dynamic_cast<QvPage*>(ui.getTopPage(0));
    ASSERT_NE(standingsPage, nullptr);
    const float keyX = float(keyBounds.left + keyBounds.right) / 2,
                keyY = float(keyBounds.top + keyBounds.bottom) / 2;
    EXPECT_EQ(qvPageKeyAt(*standingsPage, keyX, keyY), QvCodeButtonY);
    qvPagePointer(*standingsPage, keyX, keyY, 1);
    qvPagePointer(*standingsPage, keyX, keyY, 0);
    ticks(2);
    EXPECT_EQ(car.sortKey, 3) << "the click sorted by the first moto";

    // Week 2 on the other track; week 3 not raced yet: dashes.
    press(engine::UICodeRight);
    EXPECT_EQ(text("Week"), say("STR_CHAMP_WEEK") + " 2");
    EXPECT_EQ(text("Track"), "Arena");
    EXPECT_NE(text("Line1Stat3"), "-");
    press(engine::UICodeRight);
    EXPECT_EQ(text("Week"), say("STR_CHAMP_WEEK") + " 3");
    EXPECT_EQ(text("Track"), say("STR_NOT_YET_RACED"));
    for (int line = 1; line <= 6; ++line)
        EXPECT_EQ(text("Line" + std::to_string(line) + "Stat1"), "-") << line;
    press(engine::UICodeBack);
    untilTop(QvChampOptions::PageName, 20);
    EXPECT_EQ(top(), QvChampOptions::PageName);

    // Back from a week's race the table opens once on the week last raced, then on the first.
    auto* standings = dynamic_cast<QvChampStandings*>(ui.findPage(QvChampStandingsNationals::PageName));
    ASSERT_NE(standings, nullptr);
    standings->openOnLatestWeek = true;
    for (const char* week : {" 2", " 1"}) {
        ui.pushPage(QvChampStandingsNationals::PageName, 0);
        untilTop(QvChampStandingsNationals::PageName, 20);
        EXPECT_EQ(text("Week"), say("STR_CHAMP_WEEK") + week);
        press(engine::UICodeBack);
        untilTop(QvChampOptions::PageName, 20);
    }
}

// A season raced week by week to its end: the awards announce its trophy once, with the
// season and the colour in the message; the next visit shows the trophy without a word.
TEST_F(FrontEnd, ASeasonRacedToItsEndAnnouncesItsTrophyOnceOnTheAwards) {
    QvSeasons seasons;
    qvPagesServices().seasons = [&] { return &seasons; };
    engine::Localization* texts = ui.findTextTable("FRONTEND");
    ASSERT_NE(texts, nullptr);
    const auto say = [&](const char* id) { return std::string(texts->getText(id)); };
    QvChampionship& car = seasons.nationalCar;
    car.startSeason();
    while (car.week <= QvChampionship::Weeks)
        ASSERT_TRUE(car.bookWeekRace(0));
    const int place = car.playerFinalStanding();
    ASSERT_LT(place, 3) << "every first moto won";
    QvChampionship::setCurrentChampionship(&car);
    QvChampAwardsPage::seasonFinished(&car);
    openMenu();
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit);
        ui.pushPage(QvChampAwardsPage::PageName, 0);
        for (int i = 0; i < 40 && top() != QvChampAwardsPage::PageName && top() != "Popup"; ++i)
            ticks(1);
        ticks(10);
        auto* page = dynamic_cast<QvChampAwardsPage*>(ui.findPage(QvChampAwardsPage::PageName));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getSelectedItemName(), "Car Nationals") << "the season finished comes up";
        auto* text =
            dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(ui.findLayer("Awards"), "Trophy Label"));
        char shown[64] = {};
        if (text) text->getText(shown);
        EXPECT_EQ(shown, say(QvAwards::colourText(place)));
        if (visit == 0) {
            ASSERT_EQ(top(), "Popup");
            EXPECT_EQ(say("STR_DYN_CHAMP_TYPE"), say("STR_CAR_NATIONALS"));
            EXPECT_EQ(say("STR_DYN_TROPHY_COLOR"), say(QvAwards::colourText(place)));
            page->onPopupResult(dynamic_cast<QvPagePopup*>(ui.getTopPage(0)), QvPagePopup::ResultFirst);
            ticks(20);
        }
        EXPECT_EQ(top(), QvChampAwardsPage::PageName);
        ui.popAllPages(0, 0);
    }
    QvChampionship::setCurrentChampionship(nullptr);
    qvPagesServices().seasons = nullptr;
}

// The statistics page reached from the extras shows the career the profile keeps, a race
// counted into it: each category's lines by caption and value; without a profile, and for an
// index past the career's lines, nothing.
TEST_F(FrontEnd, TheStatisticsShowTheCareerTheProfileKeeps) {
    QvProfile profile;
    online::GameStats career;
    QvResultsActivity race;
    race.type = ActivityNational;
    race.racers = {QvResultsRacer{}, QvResultsRacer{}};
    race.racers[0].localHuman = race.racers[0].finished = race.racers[1].finished = true;
    race.racers[0].totalTime = 125.5f;
    race.racers[0].bestLap = 40.25f;
    race.racers[1].name = "Rival";
    QvRaceTally tally;
    tally.trackId = "Valley";
    tally.playerName = "Ann";
    tally.racers = {{race.racers[0].player, 3, 5280.0f * 2, 30.0f, 1.5f, 0.0f}};
    ASSERT_TRUE(countRace(career, race, tally));
    writeStatistics(career, profile, {"Valley"});
    engine::Localization* texts = ui.findTextTable("FRONTEND");
    ASSERT_NE(texts, nullptr);
    QvProfile* given = nullptr;
    QvRecordStatistics figures([&] { return given; },
                               [&](const char* id) { return std::string(texts->getText(id)); });
    auto* stats = dynamic_cast<QvPageGameStats*>(ui.findPage(QvPageGameStats::PageName));
    ASSERT_NE(stats, nullptr);
    stats->source = &figures;
    std::string text = "x", value = "x";
    figures.statistic(13, text, value);
    EXPECT_EQ(text + value, "") << "no profile, no figures";
    given = &profile;
    openMenu();
    menu().selectRow(QvPageMainMenu::RowExtras);
    press(engine::UICodeAccept);
    untilTop("Extras", 20);
    press(engine::UICodeDown);
    press(engine::UICodeDown);
    press(engine::UICodeAccept);
    untilTop(QvPageGameStats::PageName, 20);
    ASSERT_EQ(top(), QvPageGameStats::PageName);
    const auto rows = [&] {
        std::string all;
        for (int i = 1; i <= 9; ++i)
            for (const char* part : {"Statistic Text ", "Statistic Value "}) {
                auto* shown = dynamic_cast<engine::UITextComponent*>(
                    qvFindOnLayer(ui.findLayer("GameStats"), part + std::to_string(i)));
                char out[256] = {};
                if (shown && shown->isVisibleInTree()) shown->getText(out);
                all += std::string(out) + "|";
            }
        return all;
    };
    const auto said = [&](const char* id) { return std::string(texts->getText(id)); };
    EXPECT_NE(
        rows().find(said("STR_STAT_TOTAL_DISTANCE_DRIVEN") + "|2.00" + said("STR_STAT_UNIT_MILES") + "|"),
        std::string::npos)
        << rows();
    EXPECT_NE(rows().find(said("STR_STAT_LONGEST_SINGLE_JUMP") + "|30.00" + said("STR_STAT_UNIT_FEET") + "|"),
              std::string::npos)
        << rows();
    // Once the rows have come in, right steps to the racing figures.
    ticks(60);
    press(engine::UICodeRight);
    EXPECT_EQ(stats->firstStatistic(), 12);
    EXPECT_NE(rows().find(said("STR_STAT_TOTAL_RACES_WON") + "|1 of 1|"), std::string::npos) << rows();
    EXPECT_NE(rows().find(said("STR_STAT_TOTAL_NATIONAL_LAPS") + "|3|"), std::string::npos) << rows();
    struct Case {
        int index;
        const char* text;
        const char* value;
    };
    for (const Case& c :
         {Case{0, "STR_STAT_TOTAL_GAMEPLAY_HOURS", "0:02:05.50"},
          Case{12, "STR_STAT_TOTAL_HOURS_RACING", "0:02:05.50"},
          Case{15, "STR_STAT_LIFETIME_WIN_PERCENT", "100.0%"},
          Case{17, "STR_STAT_HOLE_SHOT_WIN_PERCENT", "0%"},
          Case{24, "STR_STAT_TOTAL_HOURS_PLAYING_FREESTYLE", "--:--:--.--"},
          Case{29, "STR_STAT_TOTAL_NUMBER_OF_COMBOS", "0"}, Case{30, nullptr, ""}, Case{-1, nullptr, ""}}) {
        figures.statistic(c.index, text, value);
        EXPECT_EQ(text, c.text ? said(c.text) : std::string()) << c.index;
        EXPECT_EQ(value, c.value) << c.index;
    }
}

// The hint along the bottom says what the keys do on the row chosen, from the text table:
// Enter changes a value, races on Start and quits on Quit.
TEST_F(FrontEnd, TheHintSaysWhatTheKeysDoOnTheRowChosen) {
    openMenu();
    engine::Localization* texts = ui.findTextTable("FRONTEND");
    ASSERT_NE(texts, nullptr);
    struct Case {
        int row;
        const char* id;
    };
    std::vector<std::string> seen;
    for (const Case c : {Case{QvPageMainMenu::RowTrack, "STR_MENU_HINT"},
                         Case{QvPageMainMenu::RowOpponents, "STR_MENU_HINT"},
                         Case{QvPageMainMenu::RowStart, "STR_MENU_HINT_START"},
                         Case{QvPageMainMenu::RowQuit, "STR_MENU_HINT_QUIT"},
                         Case{QvPageMainMenu::RowOptions, "STR_MENU_HINT_PAGE"}}) {
        menu().selectRow(c.row);
        ticks(1);
        ASSERT_GE(texts->indexOf(c.id), 0) << c.id;
        EXPECT_EQ(shown("MenuHint"), texts->getText(c.id)) << c.row;
        seen.push_back(shown("MenuHint"));
    }
    EXPECT_NE(seen[1], seen[2]);
    EXPECT_NE(seen[2], seen[3]);
    EXPECT_NE(seen[3], seen[4]);
    // Keys move the row and the hint with it; the pointer resting on a row leaves them alone.
    menu().onPointer(210, rowY(QvPageMainMenu::RowActivity), false);
    EXPECT_EQ(menu().row(), QvPageMainMenu::RowActivity);
    press(engine::UICodeDown);
    press(engine::UICodeDown);
    press(engine::UICodeDown);
    menu().onPointer(212, rowY(QvPageMainMenu::RowActivity), false);
    EXPECT_EQ(menu().row(), QvPageMainMenu::RowStart);
    EXPECT_EQ(shown("MenuHint"), texts->getText("STR_MENU_HINT_START"));
}

// The bar of hints along the foot of the pages the menu leads to: per hint the name of the key
// the menus bind to its icon's action and the page's text, each text right of the one before
// it; a click on a hint does what its key does.
TEST_F(FrontEnd, ThePagesBarOfHintsNamesTheirKeysAndAClickOnAHintDoesWhatItsKeyDoes) {
    QvBaseNavigationLayer::bindingName = [](int input) { return "Key" + std::to_string(input); };
    QvBaseNavigationLayer* bar = qvUIGlobals().navigationBar;
    ASSERT_NE(bar, nullptr) << "the content's bar";
    EXPECT_EQ(bar->buttonCount(), 4);
    openMenu();
    engine::Localization* texts = ui.findTextTable("FRONTEND");
    ASSERT_NE(texts, nullptr);
    struct Case {
        int row;
        const char* page;
    };
    for (const Case c :
         {Case{QvPageMainMenu::RowProfile, "Profile"}, Case{QvPageMainMenu::RowOptions, "Options"},
          Case{QvPageMainMenu::RowExtras, "Extras"}})
        for (const bool byClick : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.page << (byClick ? ", left by a click" : ", left by Esc"));
            menu().selectRow(c.row);
            press(engine::UICodeAccept);
            untilTop(c.page, 20);
            ASSERT_EQ(top(), c.page);
            // Back (the pad's B, the menus' second action) rightmost, then Select (A, the first).
            ASSERT_EQ(bar->visibleCount(), 2);
            EXPECT_EQ(bar->hintText(0), texts->getText("STR_BACK"));
            EXPECT_EQ(bar->hintText(1), texts->getText("STR_SELECT"));
            EXPECT_EQ(bar->keyText(0), "Key5");
            EXPECT_EQ(bar->keyText(1), "Key4");
            EXPECT_LT(bar->keyX(1), bar->hintX(0)) << "Select's key left of Back's hint";
            EXPECT_LT(bar->hintX(0), bar->keyX(0));
            // The click lands on Back's text, where it is drawn (right-justified to its key).
            const float x = bar->hintX(0) - 4.0f, y = bar->textHeight + 6.0f;
            ASSERT_EQ(bar->buttonAt(x, y), 0);
            if (byClick)
                EXPECT_TRUE(ui.clickNavigationBar(x, y));
            else
                press(engine::UICodeBack);
            untilTop(QvPageMainMenu::PageName, 20);
            ASSERT_EQ(top(), QvPageMainMenu::PageName);
            EXPECT_EQ(menu().row(), c.row);
        }
    // A hint moved to another button takes its own text along and leaves the table's texts,
    // which every page reads, as they were.
    const std::string back = texts->getText("STR_BACK"), select = texts->getText("STR_SELECT");
    bar->setButtonCount(2);
    bar->setButton(0, 1, "STR_BACK", QvCodeBack);
    bar->setButton(1, 0, "STR_SELECT", QvCodeAccept);
    bar->removeButton(0);
    bar->insertButton(1, 1, "STR_BACK", QvCodeBack);
    EXPECT_EQ(bar->hintText(0), select);
    EXPECT_EQ(bar->hintText(1), back);
    EXPECT_EQ(texts->getText("STR_BACK"), back);
    EXPECT_EQ(texts->getText("STR_SELECT"), select);
    QvBaseNavigationLayer::bindingName = nullptr;
}

// Each frame's drawing of the menu's movie reuses the render items of the frame before:
// frames go by without the movie making more.
TEST_F(FrontEnd, TheMovieDrawsEveryFrameWithTheSameRenderItems) {
    openMenu();
    auto* movie =
        dynamic_cast<engine::UIFlashComponent*>(ui.findLayer("MainMenu")->findComponent("MenuMovie"));
    ASSERT_NE(movie, nullptr);
    ticks(5);
    const std::size_t made = movie->tagManager.frameItemCount();
    EXPECT_GT(made, 0u);
    ticks(100);
    EXPECT_EQ(movie->tagManager.frameItemCount(), made);
}

TEST_F(FrontEnd, BackQuitsOnceTheRowsAreOut) {
    openMenu();
    press(engine::UICodeBack);
    EXPECT_EQ(source.quits, 0);
    ticks(20);
    EXPECT_EQ(source.quits, 1);
    press(engine::UICodeBack);
    ticks(20);
    EXPECT_EQ(source.quits, 1) << "the menu quits once";
}

TEST(FrontEndChoice, AChoiceIsBroughtWithinTheListsWhateverItHolds) {
    FakeSource source;
    const int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    struct Case {
        QvMenuChoice in, out;
    };
    const Case cases[] = {
        {{0, 0, 0, 3}, {0, 0, 0, 3}},
        {{-1, -1, -1, -1}, {2, 0, 6, 0}},
        {{3, 5, 7, 9}, {0, 2, 0, 0}}, // the valley's free ride takes nobody
        {{1, 0, 0, 99}, {1, 0, 0, 5}},
        {{big, big, big, big}, {1, 1, 0, 0}},
        {{small, small, small, small}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const QvMenuChoice got = fitMenuChoice(source, c.in);
        EXPECT_EQ(got.track, c.out.track) << c.in.track;
        EXPECT_GE(got.activity, 0);
        EXPECT_LT(got.activity, std::max(1, source.activityCount(got.track)));
        EXPECT_EQ(got.vehicle, (c.in.vehicle % 7 + 7) % 7);
        EXPECT_GE(got.opponents, 0);
        EXPECT_LE(got.opponents, source.maxOpponents(got));
    }
    // Nothing to choose from: every index is 0, whatever the source says of opponents.
    struct None : FakeSource {
        int activityCount(int) const override { return 0; }
        int maxOpponents(const QvMenuChoice&) const override { return -3; }
    } none;
    none.tracks.clear();
    none.vehicles.clear();
    EXPECT_EQ(fitMenuChoice(none, {4, 4, 4, 4}), (QvMenuChoice{0, 0, 0, 0}));
}

// The quick race from the extras' hub, over lists of several events: the valley's lap and
// ghost races and the arena's lap race are open class racing, the arena also has a hill
// climb, both have a free ride, and the user track "Mine" an activity of no event. Every step
// and every randomizing keeps the track offering the event and the activity of it; the
// opponents follow the quick race's rule within what the choice takes; accept on "Start
// Game" asks, no starts nothing and yes starts the race shown.
struct EventSource : FakeSource {
    EventSource() {
        activities = {
            {"Lap race", "Ghost race", "Free ride"}, {"Lap race", "Hill climb", "Free ride"}, {"Odd"}};
    }
    int activityEvent(int t, int a) const override {
        const std::string name = activityName(t, a);
        if (name == "Free ride") return EventFreeRide;
        if (name == "Hill climb") return EventHillClimb;
        if (name == "Odd") return EventNone;
        return EventOpenClassRacing;
    }
    // The buggy, the baja and the sand rail are cars; the biplane and the helicopter aircraft.
    int vehicleType(int v) const override {
        static const int types[] = {4, 6, 8, 7, 5, 2, 3};
        return types[v];
    }
    int maxOpponents(const QvMenuChoice& c) const override {
        if (c.vehicle >= 5) return 0;
        return activityName(c.track, c.activity) == "Free ride" ? 0 : 5;
    }
};

TEST_F(FrontEnd, TheQuickRaceKeepsItsRowsWithinTheEventAndStartsTheRaceShownOnYes) {
    EventSource events;
    // The last race an event's: the quick race takes its choice, not its options.
    events.last = {1, 1, 1, 0, 7, 40, {0, 0, 0, 0, 0}, 2};
    ui.setMenuSource(&events);
    openMenu();
    menu().selectRow(QvPageMainMenu::RowExtras);
    press(engine::UICodeAccept);
    untilTop("Extras", 20);
    auto* hub = dynamic_cast<QvBasicMenuPage*>(ui.getTopPage(0));
    ASSERT_NE(hub, nullptr);
    while (hub->getSelectedIndex() < 5)
        press(engine::UICodeDown);
    press(engine::UICodeAccept);
    untilTop(QvQuickRacePage::PageName, 20);
    ASSERT_EQ(top(), QvQuickRacePage::PageName);
    auto& page = *dynamic_cast<QvQuickRacePage*>(ui.getTopPage(0));
    ASSERT_NE(ui.findLayer("QuickRace"), nullptr);
    ASSERT_NE(page.menuList(), nullptr);
    const auto value = [&](const char* name) {
        auto* t = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(ui.findLayer("QuickRace"), name));
        char out[128] = {};
        if (t) t->getText(out);
        return std::string(out);
    };
    engine::Localization& texts = *ui.findTextTable("FRONTEND");
    EXPECT_EQ(page.event(), EventHillClimb) << "it opens on the last race's event";
    EXPECT_EQ(page.choice(), (QvMenuChoice{1, 1, 1, 3}));
    EXPECT_EQ(page.events(),
              (std::vector<int>{EventHillClimb, EventOpenClassRacing, EventFreeRide, EventNone}));

    // What the selection is, and that the page shows it.
    const auto holds = [&](const char* when) {
        SCOPED_TRACE(when);
        const QvMenuChoice c = page.choice();
        EXPECT_EQ(events.activityEvent(c.track, c.activity), page.event());
        const int most = events.maxOpponents(c);
        EXPECT_EQ(c.opponents, std::min(most, page.event() == EventFreeRide ? 0 : 3))
            << "cars and aircraft race at most three";
        EXPECT_EQ(value("Track Value"), events.tracks[std::size_t(c.track)]);
        EXPECT_EQ(value("Activity Instance Value"), events.activityName(c.track, c.activity));
        EXPECT_EQ(value("Vehicle 1 Value"), events.vehicles[std::size_t(c.vehicle)]);
        EXPECT_EQ(value("Opponents Value"), std::to_string(c.opponents));
        const std::string event = value("Event Value");
        EXPECT_FALSE(event.empty());
        EXPECT_EQ(event.find("STR_"), std::string::npos) << event;
        // The opponents' group: one the choice offers, the vehicle's own unless another was
        // chosen; none where nobody races the player.
        const std::vector<int> groups = page.groups();
        if (c.opponents > 0) {
            EXPECT_NE(std::find(groups.begin(), groups.end(), page.group()), groups.end()) << page.group();
            EXPECT_EQ(value("Vehicle Group Value"),
                      texts.getText(("STR_VEHICLE_GROUP_" + std::to_string(page.group())).c_str()));
        }
        EXPECT_EQ(value("Qv Bike Classes Value"), texts.getText("STR_NOT_AVAILABLE")) << "no bikes";
        EXPECT_EQ(value("Physics Model Value"), texts.getText("STR_NOT_AVAILABLE"));
    };
    holds("opened");
    EXPECT_EQ(value("Event Value"), texts.getText("STR_EVENT_HILL_CLIMB"));

    // Each row stepped both ways, every event in turn.
    std::set<int> seen;
    const int right = engine::UICodeRight, left = engine::UICodeLeft;
    const std::vector<std::vector<int>> steps = {{right, right, right, right, left},
                                                 {right, right, left, right},
                                                 {right, left, right},
                                                 {right, left, left}};
    for (int line = 0; line < int(steps.size()); ++line)
        for (const int code : steps[std::size_t(line)]) {
            for (int i = 0; i < 5 && page.getSelectedIndex() != line; ++i)
                press(engine::UICodeDown);
            ASSERT_EQ(page.getSelectedIndex(), line);
            press(code);
            seen.insert(page.event());
            holds(("line " + std::to_string(line)).c_str());
        }
    EXPECT_EQ(seen.size(), 4u) << "every event is reached";

    // Y randomizes only on "Start Game".
    const QvMenuChoice before = page.choice();
    press(QvCodeButtonY);
    EXPECT_EQ(page.choice(), before) << "Y on another row";
    for (int i = 0; i < 5 && !page.isSelectedItem(QvQuickRacePage::StartLine); ++i)
        press(engine::UICodeDown);
    ASSERT_TRUE(page.isSelectedItem(QvQuickRacePage::StartLine));
    std::set<int> tracks, groups;
    for (int i = 0; i < 40; ++i) {
        press(QvCodeButtonY);
        tracks.insert(page.choice().track);
        if (page.choice().opponents > 0) groups.insert(page.group());
        holds("randomized");
    }
    EXPECT_EQ(tracks.size(), 3u) << "every track comes up";
    EXPECT_GT(groups.size(), 3u) << "the groups are drawn too";

    // The question: no leaves the setup, yes starts the race shown.
    for (const int answer : {QvPagePopup::ResultSecond, QvPagePopup::ResultFirst}) {
        const QvMenuChoice shown = page.choice();
        press(engine::UICodeAccept);
        untilTop("Popup", 20);
        auto* popup = dynamic_cast<QvPagePopup*>(ui.getTopPage(0));
        ASSERT_NE(popup, nullptr) << top();
        EXPECT_EQ(popup->messageText(), texts.getText("STR_CONFIRM_QUICK_RACE"));
        page.onPopupResult(popup, answer);
        ticks(5);
        if (answer == QvPagePopup::ResultSecond) {
            EXPECT_TRUE(events.started.empty());
            EXPECT_EQ(top(), QvQuickRacePage::PageName);
            EXPECT_EQ(page.choice(), shown);
        } else {
            ASSERT_EQ(events.started.size(), 1u);
            const QvMenuChoice& raced = events.started.back();
            EXPECT_EQ((QvMenuChoice{raced.track, raced.activity, raced.vehicle, raced.opponents}), shown);
            EXPECT_EQ(raced.laps, 0) << "the activity's own";
            EXPECT_EQ(raced.skill, -1) << "the game's own";
            EXPECT_GE(raced.gridSlot, 0);
            EXPECT_LE(raced.gridSlot, raced.opponents);
            // Each opponent on a vehicle of the group shown, the lines beyond on none.
            for (int o = 0; o < MenuOpponentLines; ++o) {
                const int v = raced.opponentVehicles[std::size_t(o)];
                if (o >= raced.opponents) {
                    EXPECT_EQ(v, -1) << o;
                    continue;
                }
                ASSERT_GE(v, 0) << o;
                EXPECT_TRUE(vehicleGroupIncludes(page.group(), events.vehicleType(v))) << v;
            }
        }
    }
    ui.setMenuSource(&source);
}

// Our tracks' pictures as the content build drew them (their archives), found by the picture
// sets' loader as the game finds them, while it lasts.
struct DrawnPictures {
    explicit DrawnPictures(engine::test::FileSystemFixture& files) {
        for (const char* track : {"Valley", "Arena"})
            mounted = files.paks->addArchive(std::string(KESTRUN_DATA) + "/Preview_" + track + ".pak") >= 0 &&
                      mounted;
        qvPictureSetLoader() = loadPictureSet;
    }
    ~DrawnPictures() { qvPictureSetLoader() = saved; }
    engine::test::TestTextureScope textures;
    const QvPictureSetLoader saved = qvPictureSetLoader();
    bool mounted = true;
};

// The quick race shows the chosen track's preview, the pictures the content build drew of each
// of our tracks: the valley's on opening, the arena's once the track row steps to it, and the
// valley's again on the way back.
TEST_F(FrontEnd, TheQuickRaceShowsThePreviewTheContentDrewOfTheTrackChosen) {
    DrawnPictures drawn(files);
    ASSERT_TRUE(drawn.mounted) << "build the content first: Preview_Valley.pak and Preview_Arena.pak";
    EventSource events;
    events.last = {0, 0, 0, 0};
    ui.setMenuSource(&events);
    openMenu();
    menu().selectRow(QvPageMainMenu::RowExtras);
    press(engine::UICodeAccept);
    untilTop("Extras", 20);
    auto* hub = dynamic_cast<QvBasicMenuPage*>(ui.getTopPage(0));
    ASSERT_NE(hub, nullptr);
    while (hub->getSelectedIndex() < 5)
        press(engine::UICodeDown);
    press(engine::UICodeAccept);
    untilTop(QvQuickRacePage::PageName, 20);
    auto* page = dynamic_cast<QvQuickRacePage*>(ui.getTopPage(0));
    ASSERT_NE(page, nullptr);
    engine::UILayer* layer = ui.findLayer("QvTrackPreview");
    ASSERT_NE(layer, nullptr);
    auto* preview = dynamic_cast<engine::UIBltComponent*>(layer->findComponent("Track Preview"));
    ASSERT_NE(preview, nullptr);
    const auto shown = [&] {
        ticks(20);
        const auto* texture = dynamic_cast<const engine::TextureMap*>(preview->texture());
        return texture && preview->isVisibleInTree() ? texture->name : std::string("none");
    };
    EXPECT_EQ(shown(), "UI\\Tex\\Valley_preview_01.tga");
    while (page->getSelectedIndex() != 1)
        press(engine::UICodeDown);
    press(engine::UICodeRight);
    ASSERT_EQ(page->choice().track, 1);
    EXPECT_EQ(shown(), "UI\\Tex\\Arena_preview_01.tga");
    press(engine::UICodeLeft);
    EXPECT_EQ(shown(), "UI\\Tex\\Valley_preview_01.tga");
    ui.setMenuSource(&source);
}

// The main menu stands over the slide show of the pictures the content build drew of our
// tracks: both of its pictures hold a whole set of six tiles in order, of two different kinds,
// and the hubs it opens show the same slide show.
TEST_F(FrontEnd, TheMenusStandOverTheBackgroundsTheContentDrewOfOurTracks) {
    DrawnPictures drawn(files);
    ASSERT_TRUE(drawn.mounted) << "build the content first: Preview_Valley.pak and Preview_Arena.pak";
    openMenu();
    ticks(5);
    ASSERT_EQ(top(), QvPageMainMenu::PageName);
    auto* show = dynamic_cast<QvBackgroundLayer*>(ui.findLayer("QvBackground"));
    ASSERT_NE(show, nullptr);
    // The set a picture's tiles show, from their textures' names; empty unless whole and in order.
    const auto setOf = [&](const char* tiles) {
        std::string set;
        for (int i = 1; i <= 6; ++i) {
            auto* tile =
                dynamic_cast<engine::UIBltComponent*>(show->findComponent(tiles + std::to_string(i)));
            const auto* texture = tile ? dynamic_cast<const engine::TextureMap*>(tile->texture()) : nullptr;
            if (!texture) return std::string("tile ") + tiles + std::to_string(i) + " shows nothing";
            const std::string& name = texture->name; // "UI\Tex\<set><letter>.tga"
            const std::string prefix = "UI\\Tex\\", suffix = std::string(1, char('a' + i - 1)) + ".tga";
            if (name.rfind(prefix, 0) != 0 || name.size() < prefix.size() + suffix.size() ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                return "tile " + std::to_string(i) + " shows " + name;
            const std::string of = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
            if (i > 1 && of != set) return "tile " + std::to_string(i) + " shows " + name;
            set = of;
        }
        return set;
    };
    const std::string a = setOf("A"), b = setOf("B");
    for (const std::string* set : {&a, &b})
        EXPECT_EQ(set->rfind("bkg_", 0), 0u) << *set;
    EXPECT_NE(a.substr(0, 7), b.substr(0, 7)) << a << " and " << b << " are of one kind";
    menu().selectRow(QvPageMainMenu::RowOptions);
    press(engine::UICodeAccept);
    untilTop("Options", 20);
    const engine::UIPage* options = ui.getTopPage(0);
    ASSERT_NE(options, nullptr);
    bool shown = false;
    for (int i = 0; i < options->layerCount(); ++i)
        shown = shown || options->getLayer(i) == show;
    EXPECT_TRUE(shown) << "the options' hub shows the slide show";
}

// The vehicle row's accept opens the vehicle's customization on the menu's machine, its model
// on the stand; left and right step the machines (wrapping), accept keeps the one shown in the
// menu's choice and the next race takes it, back drops it.
TEST_F(FrontEnd, TheVehiclesCustomizationKeepsTheMachineItShowsForTheNextRaceOnAccept) {
    source.vehiclesOf({"QvBuggy", "QvBaja", "QvSandRail"});
    source.last = {0, 0, 1, 2};
    openMenu();
    const auto model = [&] {
        auto* stand = dynamic_cast<engine::UIStatic3DComponent*>(
            ui.findLayer("CustomizeVehicle")->findComponent("VehicleStand"));
        return stand ? stand->modelName : std::string("no stand");
    };
    const auto value = [&] {
        auto* t = dynamic_cast<engine::UITextComponent*>(
            qvFindOnLayer(ui.findLayer("CustomizeVehicle"), "Model Value"));
        char out[128] = {};
        if (t) t->getText(out);
        return std::string(out);
    };
    struct Case {
        std::vector<int> steps; // left (-1) and right (1) on "Model"
        int leave;              // accept or back
        int raced;              // the vehicle the menu then races
    };
    for (const Case& c : {Case{{1}, engine::UICodeAccept, 2}, Case{{1, 1}, engine::UICodeAccept, 1},
                          Case{{-1, -1}, engine::UICodeBack, 1}, Case{{-1}, engine::UICodeAccept, 0}}) {
        const int before = menu().choice().vehicle;
        menu().selectRow(QvPageMainMenu::RowVehicle);
        EXPECT_EQ(shown("MenuHint"), ui.findTextTable("FRONTEND")->getText("STR_MENU_HINT_VEHICLE"))
            << "the row's hint is shown whole";
        press(engine::UICodeAccept);
        untilTop(QvCustomizeVehicle::PageName, 40);
        ASSERT_EQ(top(), QvCustomizeVehicle::PageName);
        auto& page = *dynamic_cast<QvCustomizeVehicle*>(ui.findPage(QvCustomizeVehicle::PageName));
        EXPECT_EQ(page.shown(), before) << "the page opens on the menu's machine";
        EXPECT_EQ(value(), source.vehicles[std::size_t(before)]);
        EXPECT_EQ(model(), source.models[std::size_t(before)]);
        for (int d : c.steps)
            press(d < 0 ? engine::UICodeLeft : engine::UICodeRight);
        ticks(2);
        const int stepped = page.shown();
        EXPECT_EQ(value(), source.vehicles[std::size_t(stepped)]);
        EXPECT_EQ(model(), source.models[std::size_t(stepped)]) << "the stand shows the machine stepped to";
        // Accept is the page's last row: up from the first, round the list.
        if (c.leave == engine::UICodeAccept) press(engine::UICodeUp);
        press(c.leave);
        untilTop(QvPageMainMenu::PageName, 40);
        ASSERT_EQ(top(), QvPageMainMenu::PageName);
        EXPECT_EQ(menu().choice().vehicle, c.raced);
        EXPECT_EQ(shown("ValueVehicle"), source.vehicles[std::size_t(c.raced)]);
        EXPECT_EQ(menu().choice().opponents, 2) << "the rest of the choice stays";
        menu().start();
        ticks(40);
        ASSERT_FALSE(source.started.empty());
        EXPECT_EQ(source.started.back().vehicle, c.raced);
        ui.popAllPages(0, 0);
        ui.pushPage(QvPageMainMenu::PageName, 0);
        ticks(40);
    }
}

} // namespace
} // namespace game

namespace game {
namespace {

// The saved profiles' list shows eight rows at a time and scrolls over more, by the keys and
// the wheel's codes; the mouse chooses a row of the window; a short list neither scrolls nor
// shows its empty rows; Accept sends the entry the selection stands on, not its row.
TEST_F(FrontEnd, TheSavedProfilesListScrollsOverMoreThanItsRowsAndSendsTheEntryChosen) {
    openMenu();
    ui.pushPage("Load Profile", 0);
    untilTop("Load Profile", 20);
    auto* page = dynamic_cast<QvPageLoadProfile*>(ui.getTopPage(0));
    ASSERT_NE(page, nullptr);
    const auto row = [&](int r) {
        auto* t = dynamic_cast<engine::UITextComponent*>(
            qvFindOnLayer(ui.findLayer("LoadProfile"), ("Row " + std::to_string(r)).c_str()));
        char out[64] = {};
        if (t && t->isVisibleInTree()) t->getText(out);
        return std::string(out);
    };
    const auto listOf = [](int n) {
        QvProfileHeaderList list;
        for (int i = 0; i < n; ++i) {
            list.push_back(std::make_unique<QvProfileListEntry>());
            list.back()->name = "P" + std::to_string(i);
        }
        return list;
    };
    const struct {
        int entries, downs;
        int entry;
        const char* first;
        const char* last;
    } cases[] = {
        {12, 0, 0, "P0", "P7"},  {12, 7, 7, "P0", "P7"}, {12, 8, 8, "P1", "P8"}, {12, 11, 11, "P4", "P11"},
        {12, 12, 0, "P0", "P7"}, {3, 4, 1, "P0", ""},    {8, 9, 1, "P0", "P7"},  {1, 3, 0, "P0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries, " + std::to_string(c.downs) + " downs");
        page->showProfiles(listOf(c.entries), "LOAD PROFILE");
        ticks(2);
        for (int i = 0; i < c.downs; ++i)
            press(engine::UICodeDown);
        EXPECT_EQ(page->selectedEntry(), c.entry);
        EXPECT_EQ(row(1), c.first);
        EXPECT_EQ(row(8), c.last);
        if (c.entries > 1 && c.entries < 8) {
            EXPECT_EQ(row(c.entries + 1), "") << "an empty row hidden";
        }
    }
    // Up from the first entry goes round to the last, which the window follows.
    page->showProfiles(listOf(12), "LOAD PROFILE");
    ticks(2);
    press(engine::UICodeUp);
    EXPECT_EQ(page->selectedEntry(), 11);
    EXPECT_EQ(row(8), "P11");
    // The wheel's notches are the same codes.
    for (int i = 0; i < 3; ++i)
        press(engine::UICodeUp);
    EXPECT_EQ(page->selectedEntry(), 8);
    // The pointer on the window's third row: the entry shown there (rows from y 136, 36 apart).
    qvPagePointer(*page, 100, 136.0f + 36.0f * 2, -1);
    ticks(1);
    EXPECT_EQ(page->selectedEntry(), 6);
    EXPECT_EQ(row(3), "P6");
}

} // namespace
} // namespace game

namespace game {
namespace {

// The pages whose pad X asks for the defaults or plays a song tell the key the menus bind to
// that button, along their foot where a click is that button too: the defaults' question
// comes up.
TEST_F(FrontEnd, ThePadsXIsToldByItsKeyOnThePagesThatUseItAndAClickThereIsThatButton) {
    // The menus' key of the pad's X: the action whose input is the X button.
    std::string key;
    for (const pc::ControlAction& a : pc::ControlActionTable)
        if (a.input == platform::VirtualButtonA + 2)
            key = platform::InputDevices::keyName(pc::bindingCodeOf(a.menuKey));
    ASSERT_FALSE(key.empty());
    const struct {
        const char* page;
        const char* layer;
        const char* says;
        bool asks;
    } cases[] = {
        {QvControlMappings::PageName, "ControlMappings", "defaults", true},
        {QvStuntMapping::PageName, "StuntMappings", "defaults", true},
        {QvJukebox::PageName, "Jukebox", "play", false},
    };
    openMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        ui.pushPage(c.page, 0);
        untilTop(c.page, 20);
        ASSERT_EQ(top(), c.page);
        auto* shown = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(ui.findLayer(c.layer), "Page X"));
        ASSERT_NE(shown, nullptr);
        char text[64] = {};
        shown->getText(text);
        EXPECT_EQ(std::string(text), key + ": " + c.says);
        engine::UIRect r;
        shown->getBounds(&r);
        auto* page = dynamic_cast<QvPage*>(ui.getTopPage(0));
        ASSERT_NE(page, nullptr);
        const float x = float(r.left + r.right) / 2, y = float(r.top + r.bottom) / 2;
        EXPECT_EQ(qvPageKeyAt(*page, x, y), QvCodeButtonX);
        qvPagePointer(*page, x, y, 1);
        qvPagePointer(*page, x, y, 0);
        ticks(3);
        if (c.asks) {
            EXPECT_EQ(top(), "Popup");
            ui.popPage(0, 0, nullptr);
            ticks(3);
        }
        EXPECT_EQ(top(), c.page);
        ui.popPage(0, 0, nullptr);
        ticks(40);
    }
}

// The event set up page by page, over a valley (lap race, ghost race and free ride), an arena
// (lap race, hill climb, free ride), the player's own track "Mine" (a lap race) and the solo
// track "FS11" (a lap race). The cars race at most three opponents, the aircraft none, and only the free
// rides take the aircraft.
struct ChainSource : FakeSource {
    ChainSource() {
        tracks = {"Valley", "Arena", "Mine", "FS11"};
        activities = {{"Valley race", "Valley ghost", "Valley ride"},
                      {"Arena race", "Arena climb", "Arena ride"},
                      {"Mine race"},
                      {"Solo race"}};
    }
    int activityEvent(int t, int a) const override {
        const std::string name = activityName(t, a);
        if (name.ends_with("ride")) return EventFreeRide;
        if (name.ends_with("climb")) return EventHillClimb;
        return EventOpenClassRacing;
    }
    int vehicleType(int v) const override {
        static const int types[] = {4, 6, 8, 7, 5, 2, 3};
        return types[v];
    }
    bool userTrack(int t) const override { return userTracks && t == 2; }
    int activityLaps(int t, int a) const override { return activityEvent(t, a) == EventHillClimb ? 1 : 4; }
    bool vehicleAllowed(const QvMenuChoice& c) const override {
        return c.vehicle < 5 || activityEvent(c.track, c.activity) == EventFreeRide;
    }
    int maxOpponents(const QvMenuChoice& c) const override {
        return c.vehicle >= 5 || activityEvent(c.track, c.activity) == EventFreeRide ? 0 : 5;
    }
    bool userTracks = true;
};

// The quick race of the player's own tracks: it lists them alone and opens on their free
// ride, raced alone without an opponents' group; the quick race lists the game's tracks
// alone; a lap race of the player's track races a car's three opponents of the group shown.
TEST_F(FrontEnd, TheCustomTracksRaceThePlayersOwnTracksAloneAndTheQuickRaceTheGames) {
    ChainSource own;
    own.activities[2] = {"Mine race", "Mine ride"};
    ui.setMenuSource(&own);
    openMenu();
    const auto open = [&](int row, const char* name) {
        menu().selectRow(QvPageMainMenu::RowExtras);
        press(engine::UICodeAccept);
        untilTop("Extras", 20);
        auto* hub = dynamic_cast<QvBasicMenuPage*>(ui.getTopPage(0));
        ASSERT_NE(hub, nullptr);
        while (hub->getSelectedIndex() < row)
            press(engine::UICodeDown);
        press(engine::UICodeAccept);
        untilTop(name, 20);
        ASSERT_EQ(top(), name);
    };
    open(7, QvCustomTracksPage::PageName);
    auto& custom = *dynamic_cast<QvCustomTracksPage*>(ui.getTopPage(0));
    EXPECT_EQ(custom.events(), (std::vector<int>{EventOpenClassRacing, EventFreeRide}));
    EXPECT_EQ(custom.event(), EventFreeRide) << "it opens on the free ride";
    EXPECT_EQ(custom.choice().track, 2);
    EXPECT_EQ(custom.group(), QvQuickRaceSelection::NoGroup);
    EXPECT_EQ(custom.choice().opponents, 0);
    custom.step("Event", 1);
    EXPECT_EQ(custom.event(), EventOpenClassRacing);
    EXPECT_EQ(custom.choice().track, 2) << "the player's track alone";
    EXPECT_EQ(custom.group(), 5) << "the buggy's group";
    EXPECT_EQ(custom.choice().opponents, 3);
    for (int i = 0; i < 8 && !custom.isSelectedItem(QvQuickRacePage::StartLine); ++i)
        press(engine::UICodeDown);
    press(engine::UICodeAccept);
    untilTop("Popup", 20);
    auto* popup = dynamic_cast<QvPagePopup*>(ui.getTopPage(0));
    ASSERT_NE(popup, nullptr);
    custom.onPopupResult(popup, QvPagePopup::ResultFirst);
    ticks(5);
    ASSERT_EQ(own.started.size(), 1u);
    EXPECT_EQ(own.started.back().track, 2);
    EXPECT_EQ(own.started.back().opponents, 3);
    for (int o = 0; o < 3; ++o) {
        const int v = own.started.back().opponentVehicles[std::size_t(o)];
        ASSERT_GE(v, 0);
        EXPECT_EQ(own.vehicleType(v), 4) << "buggies";
    }

    press(engine::UICodeBack);
    untilTop("Extras", 20);
    press(engine::UICodeBack);
    untilTop(QvPageMainMenu::PageName, 20);
    open(5, QvQuickRacePage::PageName);
    auto& quick = *dynamic_cast<QvQuickRacePage*>(ui.getTopPage(0));
    for (const int event : quick.events())
        for (const int t : quick.tracksOf(event))
            EXPECT_FALSE(own.userTrack(t)) << "the game's tracks alone: " << t;
    ui.setMenuSource(&source);
}

class EventChain : public FrontEnd {
protected:
    void SetUp() override {
        FrontEnd::SetUp();
        ui.setMenuSource(&chainSource);
        openMenu();
        menu().selectRow(QvPageMainMenu::RowExtras);
        press(engine::UICodeAccept);
        untilTop("Extras", 20);
        auto* hub = dynamic_cast<QvBasicMenuPage*>(ui.getTopPage(0));
        ASSERT_NE(hub, nullptr);
        while (hub->getSelectedIndex() < 6)
            press(engine::UICodeDown);
        press(engine::UICodeAccept);
        untilTop(QvEventTypePage::PageName, 20);
        ASSERT_EQ(top(), QvEventTypePage::PageName);
    }
    void TearDown() override { ui.setMenuSource(&source); }
    template <class Page> Page& page() { return *dynamic_cast<Page*>(ui.findPage(Page::PageName)); }
    QvBasicMenuPage& topMenu() { return *dynamic_cast<QvBasicMenuPage*>(ui.getTopPage(0)); }
    // Down to the named line, then accept; on to the page.
    void choose(const char* line, const char* next) {
        for (int i = 0; i < 12 && !topMenu().isSelectedItem(line); ++i)
            press(engine::UICodeDown);
        ASSERT_TRUE(topMenu().isSelectedItem(line)) << line << " on " << top();
        press(engine::UICodeAccept);
        untilTop(next, 20);
        ASSERT_EQ(top(), next) << "from " << line;
    }
    void back(const char* to) {
        press(engine::UICodeBack);
        untilTop(to, 20);
        ASSERT_EQ(top(), to);
    }
    std::string value(const char* layer, const char* name) {
        auto* t = dynamic_cast<engine::UITextComponent*>(qvFindOnLayer(ui.findLayer(layer), name));
        char out[128] = {};
        if (t) t->getText(out);
        return out;
    }
    std::vector<std::string> rows(const char* layer) {
        std::vector<std::string> out;
        for (int i = 1; i <= 8; ++i)
            if (auto* t = dynamic_cast<engine::UITextComponent*>(
                    qvFindOnLayer(ui.findLayer(layer), "Row " + std::to_string(i)));
                t && t->visible && t->selectable) {
                char text[128] = {};
                t->getText(text);
                out.push_back(text);
            }
        return out;
    }
    bool offered(const char* line) {
        engine::UIListContainer* list = topMenu().menuList();
        for (int i = 0; list && i < list->childCount(); ++i)
            if (engine::sameUIName(list->getChild(i)->name(), line))
                return list->getChild(i)->selectable != 0;
        return false;
    }
    ChainSource chainSource;
};

// A race of the game's tracks from Event Type to Opponent Vehicles: the events the tracks
// hold, the hill climb's track and its activity, the options and the opponents' vehicles,
// raced as set; back keeps each page's choice, a new setup from the event type starts afresh.
TEST_F(EventChain, ARaceSetUpFromEventTypeToOpponentVehiclesRacesWhatThePagesShow) {
    engine::Localization& texts = *ui.findTextTable("FRONTEND");
    choose("Event Selection", QvEventSelectionPage::PageName);
    EXPECT_TRUE(offered("Open Class"));
    EXPECT_TRUE(offered("Hill Climb"));
    for (const char* none : {"Supercross", "Nationals", "Waypoint", "High Score Challenge", "Big Air"})
        EXPECT_FALSE(offered(none)) << none << ": no track holds it";
    choose("Hill Climb", QvTrackSelectionPage::PageName);
    EXPECT_EQ(rows("TrackSelection"), (std::vector<std::string>{"ARENA"}));
    choose("Row 1", QvActivitySelectionPage::PageName);
    EXPECT_EQ(rows("ActivitySelection"), (std::vector<std::string>{"ARENA CLIMB"}));
    back(QvTrackSelectionPage::PageName);
    back(QvEventSelectionPage::PageName);
    EXPECT_TRUE(topMenu().isSelectedItem("Hill Climb")) << "back keeps the event";

    choose("Open Class", QvActivitySelectionPage::PageName);
    EXPECT_EQ(rows("ActivitySelection"),
              (std::vector<std::string>{"VALLEY RACE", "VALLEY GHOST", "ARENA RACE", "SOLO RACE"}))
        << "the game's tracks only";
    press(engine::UICodeDown);
    press(engine::UICodeDown);
    choose("Row 3", QvEventOptionsPage::PageName);
    EXPECT_EQ(value("EventOptions", "Number of Laps Value"), "4") << "the activity's own laps";
    EXPECT_EQ(value("EventOptions", "Number of Opponents Value"), "3") << "a car races three";
    EXPECT_EQ(value("EventOptions", "Opponent Difficulty Value"), "90");
    press(engine::UICodeRight); // laps 5
    press(engine::UICodeRight); // laps 6
    press(engine::UICodeDown);
    press(engine::UICodeRight); // opponents wrap to 0
    press(engine::UICodeRight); // 1
    press(engine::UICodeRight); // 2
    press(engine::UICodeDown);
    press(engine::UICodeRight); // skill 100
    press(engine::UICodeRight); // wraps to 0
    press(engine::UICodeLeft);  // back to 100
    EXPECT_EQ(value("EventOptions", "Number of Laps Value"), "6");
    EXPECT_EQ(value("EventOptions", "Number of Opponents Value"), "2");
    EXPECT_EQ(value("EventOptions", "Opponent Difficulty Value"), "100");
    press(engine::UICodeAccept);
    EXPECT_EQ(top(), QvEventOptionsPage::PageName) << "only Continue goes on";

    choose(QvEventOptionsPage::ContinueLine, QvOpponentVehiclesPage::PageName);
    auto& opponents = page<QvOpponentVehiclesPage>();
    EXPECT_EQ(opponents.shown(), 2);
    EXPECT_EQ(value("OpponentVehicles", "Vehicle Group Value"), texts.getText("STR_VEHICLE_GROUP_5"))
        << "the buggy's group";
    EXPECT_EQ(value("OpponentVehicles", "Opponent 1 Value"), "Buggy");
    EXPECT_EQ(value("OpponentVehicles", "Opponent 2 Value"), "Buggy");
    for (const char* line : {"Opponent 3 Value", "Opponent 4 Value", "Opponent 5 Value"})
        EXPECT_EQ(value("OpponentVehicles", line), texts.getText("STR_NA")) << line;
    EXPECT_EQ(opponents.groups(), (std::vector<int>{3, 4, 5, 6, 9, 11, 12, 13, 14}))
        << "the groups with a car: the aircraft race alone";
    // Back keeps the options; forward again the opponents are drawn anew.
    back(QvEventOptionsPage::PageName);
    EXPECT_EQ(value("EventOptions", "Number of Laps Value"), "6");
    EXPECT_EQ(value("EventOptions", "Number of Opponents Value"), "2");
    choose(QvEventOptionsPage::ContinueLine, QvOpponentVehiclesPage::PageName);
    // The cars' group: each opponent some car, shown as the race takes it.
    for (int i = 0; i < 9 && page<QvEventTypePage>().chain.group != 11; ++i)
        press(engine::UICodeRight);
    ASSERT_EQ(page<QvEventTypePage>().chain.group, 11);
    std::set<std::string> cars;
    for (int i = 0; i < 30; ++i) {
        press(engine::UICodeRight);
        press(engine::UICodeLeft);
        ASSERT_EQ(page<QvEventTypePage>().chain.group, 11);
        const QvMenuChoice c = opponents.raceChoice();
        for (int o = 0; o < 2; ++o) {
            const int v = c.opponentVehicles[std::size_t(o)];
            ASSERT_GE(v, 0);
            EXPECT_TRUE(vehicleGroupIncludes(11, chainSource.vehicleType(v))) << v;
            EXPECT_EQ(value("OpponentVehicles", ("Opponent " + std::to_string(o + 1) + " Value").c_str()),
                      chainSource.vehicles[std::size_t(v)]);
            cars.insert(chainSource.vehicles[std::size_t(v)]);
        }
    }
    EXPECT_EQ(cars.size(), 5u) << "every car comes up";
    const QvMenuChoice racing = opponents.raceChoice();
    press(engine::UICodeAccept);
    ASSERT_TRUE(chainSource.started.empty()) << "only Start Event starts";
    for (int i = 0; i < 8 && !opponents.isSelectedItem(QvOpponentVehiclesPage::StartLine); ++i)
        press(engine::UICodeDown);
    press(engine::UICodeAccept);
    ASSERT_EQ(chainSource.started.size(), 1u);
    const QvMenuChoice& c = chainSource.started.back();
    EXPECT_EQ(c, (QvMenuChoice{racing.track, racing.activity, racing.vehicle, racing.opponents, racing.laps,
                               racing.skill, racing.opponentVehicles, c.gridSlot}));
    EXPECT_EQ(c.track, 1);
    EXPECT_EQ(c.activity, 0);
    EXPECT_EQ(c.vehicle, 0);
    EXPECT_EQ(c.opponents, 2);
    EXPECT_EQ(c.laps, 6);
    EXPECT_EQ(c.skill, 100);
    EXPECT_GE(c.gridSlot, 0) << "the player's place drawn from six start slots";
    EXPECT_LE(c.gridSlot, 2);
    for (int o = 2; o < MenuOpponentLines; ++o)
        EXPECT_EQ(c.opponentVehicles[std::size_t(o)], -1) << "no opponent " << o + 1;
}

// The player's own tracks and the free ride: the events of the user tracks alone; a free
// ride starts from its activity, alone; without user tracks the question says so and the
// page stays.
TEST_F(EventChain, TheOwnTracksAndTheFreeRideAndNoOwnTracks) {
    choose("Custom Tracks", QvEventSelectionPage::PageName);
    EXPECT_TRUE(offered("Open Class"));
    EXPECT_FALSE(offered("Hill Climb")) << "no user track has one";
    choose("Open Class", QvActivitySelectionPage::PageName);
    EXPECT_EQ(rows("ActivitySelection"), (std::vector<std::string>{"MINE RACE"}));
    back(QvEventSelectionPage::PageName);
    back(QvEventTypePage::PageName);

    // The biplane, the main menu's vehicle, takes only the free rides, and them alone.
    back("Extras");
    back(QvPageMainMenu::PageName);
    menu().step(QvPageMainMenu::RowActivity, 2);
    menu().keepVehicle(5);
    ASSERT_EQ(menu().choice().vehicle, 5);
    menu().selectRow(QvPageMainMenu::RowExtras);
    press(engine::UICodeAccept);
    untilTop("Extras", 20);
    choose("Event Type", QvEventTypePage::PageName);
    choose("Free Ride", QvActivitySelectionPage::PageName);
    EXPECT_EQ(rows("ActivitySelection"), (std::vector<std::string>{"VALLEY RIDE", "ARENA RIDE"}));
    press(engine::UICodeDown);
    press(engine::UICodeAccept);
    ticks(5);
    ASSERT_EQ(chainSource.started.size(), 1u);
    EXPECT_EQ(chainSource.started.back().track, 1);
    EXPECT_EQ(chainSource.started.back().vehicle, 5);
    EXPECT_EQ(chainSource.started.back().opponents, 0);

    back(QvEventTypePage::PageName);
    chainSource.userTracks = false;
    choose("Custom Tracks", "Popup");
    auto* popup = dynamic_cast<QvPagePopup*>(ui.getTopPage(0));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->messageText(), ui.findTextTable("TQ")->getText("STR_NO_CUSTOM_TRACK_MSG"));
    page<QvEventTypePage>().onPopupResult(popup, QvPagePopup::ResultFirst);
    ticks(5);
    EXPECT_EQ(top(), QvEventTypePage::PageName);
    EXPECT_FALSE(page<QvEventTypePage>().chain.userTracks);
}

// The opponents an event's options offer: a car three on a track of the game's, none on a
// solo track whatever its case, none for an aircraft.
TEST_F(EventChain, TheOptionsOfferTheOpponentsTheChoiceTakes) {
    struct Case {
        int track, activity, vehicle, most;
    };
    const Case cases[] = {{0, 0, 0, 3}, {1, 0, 4, 3}, {3, 0, 0, 0}, {0, 2, 5, 0}, {0, 2, 6, 0}};
    auto& options = page<QvEventOptionsPage>();
    for (const Case& c : cases) {
        page<QvEventTypePage>().chain.choice = {c.track, c.activity, c.vehicle, -1};
        EXPECT_EQ(options.mostOpponents(), c.most) << c.track << " " << c.vehicle;
    }
    choose("Event Selection", QvEventSelectionPage::PageName);
    choose("Open Class", QvActivitySelectionPage::PageName);
    for (int i = 0; i < 3; ++i)
        press(engine::UICodeDown);
    choose("Row 4", QvEventOptionsPage::PageName);
    const std::string na = ui.findTextTable("FRONTEND")->getText("STR_NOT_AVAILABLE");
    EXPECT_EQ(value("EventOptions", "Number of Opponents Value"), na) << "FS11 is raced alone";
    EXPECT_EQ(value("EventOptions", "Opponent Difficulty Value"), na);
    EXPECT_FALSE(offered("Number of Opponents"));
    EXPECT_FALSE(offered("Opponent Difficulty"));
    choose(QvEventOptionsPage::ContinueLine, QvOpponentVehiclesPage::PageName);
    EXPECT_EQ(page<QvOpponentVehiclesPage>().shown(), 0);
    EXPECT_EQ(page<QvOpponentVehiclesPage>().raceChoice().opponents, 0);
}

// More activities than the list has lines: moving past the last line scrolls the next entry
// into it, past the first the one before; the ends wrap; the entry accepted is the one shown.
TEST_F(EventChain, AListOfMoreActivitiesThanLinesScrollsAndRacesTheEntryShown) {
    chainSource.userTracks = false;
    chainSource.tracks.clear();
    chainSource.activities.clear();
    for (int t = 1; t <= 12; ++t) {
        chainSource.tracks.push_back("T" + std::to_string(t));
        chainSource.activities.push_back({"T" + std::to_string(t) + " race"});
    }
    choose("Event Selection", QvEventSelectionPage::PageName);
    choose("Open Class", QvActivitySelectionPage::PageName);
    auto& list = page<QvActivitySelectionPage>();
    const auto shownAt = [&] {
        auto* line =
            dynamic_cast<engine::UITextComponent*>(list.menuList()->getChild(list.getSelectedIndex()));
        char out[64] = {};
        if (line) line->getText(out);
        return std::string(out);
    };
    EXPECT_EQ(rows("ActivitySelection").size(), 8u);
    for (int entry = 1; entry < 12; ++entry) {
        press(engine::UICodeDown);
        ASSERT_EQ(list.selectedEntry(), entry);
        EXPECT_EQ(shownAt(), "T" + std::to_string(entry + 1) + " RACE");
    }
    EXPECT_EQ(list.firstShown(), 4);
    press(engine::UICodeDown);
    EXPECT_EQ(list.selectedEntry(), 0) << "past the last entry, the first";
    EXPECT_EQ(shownAt(), "T1 RACE");
    press(engine::UICodeUp);
    EXPECT_EQ(list.selectedEntry(), 11) << "before the first, the last";
    for (int i = 0; i < 9; ++i)
        press(engine::UICodeUp);
    EXPECT_EQ(list.selectedEntry(), 2);
    EXPECT_EQ(shownAt(), "T3 RACE");
    choose(list.menuList()->getChild(list.getSelectedIndex())->name().c_str(), QvEventOptionsPage::PageName);
    EXPECT_EQ(page<QvEventTypePage>().chain.choice.track, 2);
    back(QvActivitySelectionPage::PageName);
    EXPECT_EQ(list.selectedEntry(), 2) << "back keeps the entry";
}

// Every page that chooses a track shows the preview the content build drew of the track chosen
// and follows the choice, by the keys and by the pointer: the hill climbs' tracks, the
// activities (a row's track; one without pictures shows none, not the track's before), a
// season's week and the player's own tracks, whose pictures go by "custom".
TEST_F(EventChain, EveryPageChoosingATrackShowsThePreviewOfTheTrackChosen) {
    DrawnPictures drawn(files);
    ASSERT_TRUE(drawn.mounted) << "build the content first: Preview_Valley.pak and Preview_Arena.pak";
    auto* layer = dynamic_cast<QvTrackPreviewLayer*>(ui.findLayer("QvTrackPreview"));
    ASSERT_NE(layer, nullptr);
    auto* preview = dynamic_cast<engine::UIBltComponent*>(layer->findComponent("Track Preview"));
    ASSERT_NE(preview, nullptr);
    // The track whose pictures are shown (its pictures take turns on the game's clock).
    const auto showing = [&] {
        const auto* texture = dynamic_cast<const engine::TextureMap*>(preview->texture());
        if (!texture || !preview->isVisibleInTree()) return std::string("none");
        const std::string& name = texture->name; // "UI\Tex\<track>_preview_0<n>.tga"
        return name.substr(0, name.rfind("_preview_0"));
    };
    const auto shown = [&] {
        ticks(20);
        return showing();
    };
    const auto picture = [](const char* track) { return std::string("UI\\Tex\\") + track; };
    // The pointer on the list's row, a little inside its band.
    const auto pointAt = [&](int row) {
        auto& on = topMenu();
        for (float y = 60; y < 470; y += 2)
            if (qvMenuRowAt(on, 120, y) == row) {
                qvPagePointer(on, 120, y + 4, -1);
                return;
            }
        ADD_FAILURE() << "no row " << row << " on " << top();
    };

    chainSource.activities[0].push_back("Valley climb");
    choose("Event Selection", QvEventSelectionPage::PageName);
    choose("Hill Climb", QvTrackSelectionPage::PageName);
    ASSERT_EQ(rows("TrackSelection"), (std::vector<std::string>{"VALLEY", "ARENA"}));
    EXPECT_EQ(shown(), picture("Valley"));
    press(engine::UICodeDown);
    ticks(1);
    EXPECT_EQ(showing(), "none") << "not the track before while the chosen one's pictures come";
    EXPECT_EQ(shown(), picture("Arena"));
    pointAt(0);
    EXPECT_EQ(shown(), picture("Valley")) << "the row pointed at";
    back(QvEventSelectionPage::PageName);

    choose("Open Class", QvActivitySelectionPage::PageName);
    ASSERT_EQ(rows("ActivitySelection"),
              (std::vector<std::string>{"VALLEY RACE", "VALLEY GHOST", "ARENA RACE", "SOLO RACE"}));
    EXPECT_EQ(shown(), picture("Valley"));
    press(engine::UICodeDown);
    EXPECT_EQ(shown(), picture("Valley")) << "the same track's activity";
    press(engine::UICodeDown);
    EXPECT_EQ(shown(), picture("Arena"));
    pointAt(3);
    EXPECT_EQ(shown(), "none") << "FS11 has no pictures";
    EXPECT_EQ(layer->path(), "UI\\Res\\prev_FS11.res");
    pointAt(0);
    EXPECT_EQ(shown(), picture("Valley"));

    // A season's week: its track's pictures, week 1's and then week 2's.
    auto season = std::make_unique<CarSeason>();
    QvChampionship& car = season->car;
    QvChampionship::setCurrentChampionship(&car);
    for (const char* week : {"Valley", "Arena"}) {
        SCOPED_TRACE(week);
        ui.popAllPages(0, 0);
        ui.pushPage(QvChampOptions::PageName, 0);
        untilTop(QvChampOptions::PageName, 20);
        ASSERT_EQ(top(), QvChampOptions::PageName);
        EXPECT_EQ(value("ChampOptions", "Week Track"), week);
        EXPECT_EQ(shown(), picture(week));
        ASSERT_TRUE(car.bookWeekRace(0));
    }
    season.reset();

    // The player's own tracks: none, and nothing of the week's track is left on the page; then
    // one, its bundle asked for with the user tracks' picture name.
    for (const bool own : {false, true}) {
        SCOPED_TRACE(own);
        chainSource.userTracks = own;
        ui.popAllPages(0, 0);
        ui.pushPage(QvCustomTracksPage::PageName, 0);
        untilTop(QvCustomTracksPage::PageName, 20);
        ASSERT_EQ(top(), QvCustomTracksPage::PageName);
        EXPECT_EQ(shown(), "none");
        EXPECT_EQ(layer->path(), own ? "UI\\Res\\prev_Mine.res" : "");
        EXPECT_EQ(layer->picture(), own ? "custom" : "");
    }
}

} // namespace
} // namespace game

namespace game {
namespace {

// The rider's customization, opened from the vehicle's, over a catalogue of two items a gear
// slot (the second helmet locked), two gear sets and the 125 class's pro riders, for a
// profile on that catalogue and a race setup of a 125 bike.
class RiderPage : public FrontEnd {
protected:
    void SetUp() override {
        FrontEnd::SetUp();
        if (HasFatalFailure()) return;
        const char* slots[4] = {"Helmet", "Jersey", "Boots", "Goggles"};
        for (int slot = 0; slot < 4; ++slot)
            for (const char* suffix : {"_A", "_B"}) {
                auto item = std::make_unique<QvRiderGearAsset>();
                item->gearSlot = slot;
                library.getList(slot)
                    ->add(std::string(slots[slot]) + suffix, nullptr, std::move(item))
                    ->setLocked(slot == 0 && suffix[1] == 'B');
            }
        for (const char* name : {"Set_A", "Set_B"}) {
            auto set = std::make_unique<QvRiderGearSetAsset>();
            for (int slot = 0; slot < 4; ++slot)
                set->gear[std::size_t(slot)] =
                    dynamic_cast<QvRiderGearAsset*>(library.getList(slot)->getAsset(name[4] == 'A' ? 0 : 1));
            library.getList(QvAssetLibrary::GearSets)->add(name, nullptr, std::move(set))->setLocked(false);
        }
        setup.vehicle.vehicleType = 0;
        setup.vehicle.bikeClass = 1;
        qvPagesServices().profile = &profile;
        source.vehiclesOf({"QvBuggy"});
        page().library = &library;
        page().raceSetup = &setup;
    }
    void TearDown() override {
        page().library = nullptr;
        page().raceSetup = nullptr;
        page().rider().setup = nullptr;
        page().rider().library = nullptr;
        page().rider().profile = nullptr;
        qvPagesServices().profile = nullptr;
    }
    // Three pro riders of the 125 class, the first unlocked ones of them unlocked.
    void addProRiders(int unlocked) {
        for (int i = 0; i < 3; ++i) {
            auto pro = std::make_unique<QvProRiderAsset>();
            pro->firstName = "PRO_" + std::to_string(i + 1);
            pro->lastName = "RIDER";
            pro->number = 10 + i;
            const std::string name = pro->firstName;
            library.getProRiderList(0)->add(name, nullptr, std::move(pro))->setLocked(i >= unlocked);
        }
    }
    QvCustomizeRider& page() const {
        return *dynamic_cast<QvCustomizeRider*>(ui.findPage(QvCustomizeRider::PageName));
    }
    // From the menu (first through the title) through the vehicle's customization's rider row.
    void open() {
        if (top() != QvPageMainMenu::PageName) openMenu();
        menu().selectRow(QvPageMainMenu::RowVehicle);
        press(engine::UICodeAccept);
        untilTop(QvCustomizeVehicle::PageName, 40);
        ASSERT_EQ(top(), QvCustomizeVehicle::PageName);
        press(engine::UICodeDown);
        press(engine::UICodeAccept);
        untilTop(QvCustomizeRider::PageName, 40);
        ASSERT_EQ(top(), QvCustomizeRider::PageName);
    }
    engine::UIComponent* find(const std::string& name) const {
        return qvFindOnLayer(ui.findLayer("CustomizeRider"), name);
    }
    std::string value(const char* row) const {
        auto* t = dynamic_cast<engine::UITextComponent*>(find(std::string(row) + " Value"));
        char out[128] = {};
        if (t) t->getText(out);
        return out;
    }
    bool rowShown(const char* row) const {
        const engine::UIComponent* c = find(row);
        return c && c->visible && c->selectable;
    }
    void toRow(const char* row) {
        for (int i = 0; i < 12 && page().getSelectedItemName() != row; ++i)
            press(engine::UICodeDown);
        ASSERT_EQ(page().getSelectedItemName(), row);
    }
    std::string text(const char* id) const { return ui.findTextTable("FRONTEND")->getText(id); }

    QvAssetLibrary library;
    QvProfile profile{false, [this] {
                          QvProfileLinks links;
                          links.library = &library;
                          return links;
                      }()};
    QvRiderCustomization setup;
};

TEST_F(RiderPage, OurEmptyCatalogueSaysThereIsNoGearAndNoProRiderAndShowsNoRawText) {
    QvAssetLibrary empty;
    page().library = &empty;
    profile.customRider = 1;
    open();
    EXPECT_TRUE(page().custom());
    EXPECT_EQ(value("Rider Setting"), text("STR_CUSTOMIZE_RIDER_CUSTOM"));
    for (const char* row : {"Gear Set", "Helmet", "Jersey", "Boots", "Goggles"})
        EXPECT_EQ(value(row), text("STR_CUSTOMIZE_RIDER_NONE")) << row;
    auto* note = dynamic_cast<engine::UITextComponent*>(find("Rider Note"));
    ASSERT_NE(note, nullptr);
    const auto noteText = [&] {
        char out[160] = {};
        note->getText(out);
        return std::string(note->visible ? out : "");
    };
    EXPECT_EQ(noteText(), text("STR_CUSTOMIZE_RIDER_NO_GEAR"));
    // Every row steps nothing it has not got; the rider is there (our driver, without gear).
    for (const char* row : {"Gear Set", "Helmet", "Goggles"}) {
        toRow(row);
        press(engine::UICodeRight);
        press(engine::UICodeLeft);
        EXPECT_EQ(value(row), text("STR_CUSTOMIZE_RIDER_NONE")) << row;
    }
    auto* rider = dynamic_cast<QvUIRiderComponent*>(find("Rider"));
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(&page().rider(), rider) << "the page's rider is its layer's";
    ASSERT_NE(rider->root(), nullptr);
    // The pro rider: only its rows, and the note that none rides this vehicle.
    toRow("Rider Setting");
    press(engine::UICodeRight);
    EXPECT_FALSE(page().custom());
    EXPECT_EQ(value("Rider Setting"), text("STR_CUSTOMIZE_RIDER_PRO"));
    EXPECT_EQ(noteText(), text("STR_CUSTOMIZE_RIDER_NO_PROS"));
    EXPECT_TRUE(rowShown("Pro Rider"));
    EXPECT_TRUE(rowShown("Accept"));
    for (const char* row : {"Gear Set", "Helmet", "Name", "Number"})
        EXPECT_FALSE(rowShown(row)) << row;
    press(engine::UICodeDown);
    EXPECT_EQ(page().getSelectedItemName(), "Pro Rider");
    press(engine::UICodeRight);
    EXPECT_EQ(value("Pro Rider"), text("STR_CUSTOMIZE_RIDER_NONE"));
    // No text of the layer is an id shown raw.
    for (const char* row :
         {"Rider Setting", "Pro Rider", "Gear Set", "Helmet", "Jersey", "Boots", "Goggles", "Name", "Number"})
        EXPECT_EQ(value(row).find("STR_"), std::string::npos) << row;
    EXPECT_EQ(noteText().find("STR_"), std::string::npos);
}

TEST_F(RiderPage, TheGearNameAndNumberAreKeptOnAcceptAndBackWithChangesAsksFirst) {
    profile.customRider = 1;
    open();
    EXPECT_EQ(value("Gear Set"), "Set_A");
    EXPECT_EQ(value("Jersey"), "Jersey_A") << "the set's items are worn";
    EXPECT_FALSE(rowShown("Pro Rider")) << "the custom rider has no pro row";
    // Our driver's figure has no gear slots to wear the items on: the note says so.
    auto* note = dynamic_cast<engine::UITextComponent*>(find("Rider Note"));
    ASSERT_NE(note, nullptr);
    char noteText[160] = {};
    note->getText(noteText);
    EXPECT_TRUE(note->visible);
    EXPECT_EQ(noteText, text("STR_CUSTOMIZE_RIDER_NO_GEAR_MODELS"));
    // Down from the first row passes over the pro's row.
    press(engine::UICodeDown);
    EXPECT_EQ(page().getSelectedItemName(), "Gear Set");
    press(engine::UICodeRight);
    EXPECT_EQ(value("Gear Set"), "Set_B");
    EXPECT_EQ(value("Jersey"), "Jersey_B") << "the set's items are worn";
    // The set's locked helmet is worn, but stepping passes over it: round to the first, and
    // there it stays.
    toRow("Helmet");
    EXPECT_EQ(value("Helmet"), "Helmet_B");
    press(engine::UICodeRight);
    EXPECT_EQ(value("Helmet"), "Helmet_A");
    press(engine::UICodeRight);
    EXPECT_EQ(value("Helmet"), "Helmet_A");
    toRow("Boots");
    press(engine::UICodeLeft);
    EXPECT_EQ(value("Boots"), "Boots_A");
    EXPECT_TRUE(page().changed());
    // The name and number pages: an empty text keeps the old one; a number is digits only.
    toRow("Name");
    press(engine::UICodeAccept);
    untilTop(QvCustomizeRider::NamePage, 20);
    ASSERT_EQ(top(), QvCustomizeRider::NamePage);
    auto* name = dynamic_cast<QvRiderTextKeyboard*>(ui.findPage(QvCustomizeRider::NamePage));
    ASSERT_NE(name, nullptr);
    const std::string before = value("Name");
    EXPECT_TRUE(name->acceptText(""));
    EXPECT_EQ(value("Name"), before);
    EXPECT_TRUE(name->acceptText(std::string(40, 'R')));
    EXPECT_EQ(value("Name"), std::string(QvUIRiderComponent::NameCapacity, 'R')) << "cut to its room";
    EXPECT_TRUE(name->acceptText("ROSA"));
    press(engine::UICodeBack);
    untilTop(QvCustomizeRider::PageName, 20);
    ASSERT_EQ(top(), QvCustomizeRider::PageName);
    auto* number = dynamic_cast<QvRiderTextKeyboard*>(ui.findPage(QvCustomizeRider::NumberPage));
    ASSERT_NE(number, nullptr);
    for (const char* refused : {"4x", "-1", " 7"})
        EXPECT_FALSE(number->acceptText(refused)) << refused;
    EXPECT_TRUE(number->acceptText("4207"));
    EXPECT_EQ(value("Number"), "420");
    EXPECT_EQ(value("Name"), "ROSA");
    // Back asks; No (the question's first choice selected) keeps the page and its changes.
    press(engine::UICodeBack);
    ticks(20);
    ASSERT_EQ(top(), QvPagePopup::PageName);
    press(engine::UICodeAccept);
    ticks(20);
    ASSERT_EQ(top(), QvCustomizeRider::PageName);
    EXPECT_EQ(value("Name"), "ROSA");
    // Accept, the page's last row, keeps them in the profile and goes back.
    toRow("Accept");
    press(engine::UICodeAccept);
    untilTop(QvCustomizeVehicle::PageName, 40);
    ASSERT_EQ(top(), QvCustomizeVehicle::PageName);
    EXPECT_EQ(profile.customDisplayName(), "ROSA");
    EXPECT_STREQ(profile.customNumber, "420");
    EXPECT_EQ(profile.gearSetIndex, 1);
    EXPECT_EQ(profile.gear[2], 0);
    // Again: a change, Back, Yes: the page leaves and the profile stays as it was.
    press(engine::UICodeAccept);
    untilTop(QvCustomizeRider::PageName, 40);
    ASSERT_EQ(top(), QvCustomizeRider::PageName);
    EXPECT_EQ(value("Name"), "ROSA") << "the profile's rider is shown again";
    EXPECT_FALSE(page().changed());
    toRow("Gear Set");
    press(engine::UICodeRight);
    EXPECT_EQ(value("Gear Set"), "Set_A");
    press(engine::UICodeBack);
    ticks(20);
    ASSERT_EQ(top(), QvPagePopup::PageName);
    press(engine::UICodeUp);
    press(engine::UICodeAccept);
    untilTop(QvCustomizeVehicle::PageName, 40);
    ASSERT_EQ(top(), QvCustomizeVehicle::PageName);
    EXPECT_EQ(profile.gearSetIndex, 1);
    // Without changes Back leaves at once.
    press(engine::UICodeAccept);
    untilTop(QvCustomizeRider::PageName, 40);
    press(engine::UICodeBack);
    untilTop(QvCustomizeVehicle::PageName, 40);
    EXPECT_EQ(top(), QvCustomizeVehicle::PageName);
}

TEST_F(RiderPage, AProRiderStepsAmongTheUnlockedOnesAndOneAloneIgnoresLeftAndRight) {
    addProRiders(3);
    for (const int unlocked : {3, 1}) {
        SCOPED_TRACE(unlocked);
        for (int i = 0; i < 3; ++i)
            library.getProRiderList(0)->entryAt(i)->setLocked(i >= unlocked);
        profile.customRider = 0;
        open();
        if (page().custom()) press(engine::UICodeRight);
        ASSERT_FALSE(page().custom());
        EXPECT_EQ(value("Pro Rider"), "PRO_1 RIDER");
        press(engine::UICodeDown);
        ASSERT_EQ(page().getSelectedItemName(), "Pro Rider");
        press(engine::UICodeRight);
        EXPECT_EQ(value("Pro Rider"), unlocked == 1 ? "PRO_1 RIDER" : "PRO_2 RIDER");
        EXPECT_EQ(page().changed(), unlocked > 1);
        press(engine::UICodeLeft);
        press(engine::UICodeLeft);
        EXPECT_EQ(value("Pro Rider"), unlocked == 1 ? "PRO_1 RIDER" : "PRO_3 RIDER") << "round the list";
        auto* note = find("Rider Note");
        ASSERT_NE(note, nullptr);
        EXPECT_FALSE(note->visible) << "pro riders to choose: no note";
        ui.popAllPages(0, 0);
        ui.pushPage(QvPageMainMenu::PageName, 0);
        ticks(40);
    }
}

// The sounds a bank of the game's names plays, counted by name.
struct HeardBank : QvUISoundBank {
    explicit HeardBank(std::map<std::string, int>* plays) : plays_(plays) {}
    int find(const char* name) const override {
        for (std::size_t i = 0; i < std::size(Names); ++i)
            if (std::string(name) == Names[i]) return int(i) + 1;
        return 0;
    }
    void play(int handle, float) override { ++(*plays_)[Names[std::size_t(handle - 1)]]; }
    static constexpr const char* Names[] = {"UpDown", "LeftRight", "Accept", "Back"};
    std::map<std::string, int>* plays_;
};

// The page heard: the bank is there before the pages load, as in the game.
class RiderPageHeard : public RiderPage {
protected:
    void beforePages() override { ui.audio().load(std::make_unique<HeardBank>(&plays), nullptr, false); }
    std::map<std::string, int> plays;
};

// A gear item's colours are the other numbers of its brand: Left and Right go to another
// model (back to the first colour of the one before), Y to the next colour that is not locked,
// and the bar offers it only where there is one; the colour worn is kept in the profile. Each
// move that changes a row or a value is heard once, one that changes nothing is silent.
TEST_F(RiderPageHeard, AGearItemsColoursAreSteppedByYKeptInTheProfileAndEveryChangeIsHeard) {
    for (int n = 1; n <= 3; ++n) {
        auto item = std::make_unique<QvRiderGearAsset>();
        item->gearSlot = 1;
        item->brand = "Lynx";
        library.getList(1)
            ->add("Lynx_jersey_0" + std::to_string(n), nullptr, std::move(item))
            ->setLocked(n == 3);
    }
    // A bar of two buttons: the second takes the page's own.
    QvBaseNavigationLayer hints;
    engine::ParamFile bars;
    std::string file = "[General]\nNumButtons = 2\n[Root]\nType = UIContainer\n"
                       "component = \"Button 1\"\ncomponent = \"Button 2\"\n";
    for (const char* n : {"1", "2"})
        file += std::string("[\"Button ") + n + "\"]\nType = UIContainer\ncomponent = \"Button Key Text " +
                n + "\"\ncomponent = \"Button Text " + n + "\"\n[\"Button Key Text " + n +
                "\"]\nType = UITextComponent\n[\"Button Text " + n + "\"]\nType = UITextComponent\n";
    bars.loadText(file);
    hints.load("QvFrontEndNavigation", bars);
    QvBaseNavigationLayer* bar = &hints;
    ASSERT_EQ(bar->buttonCount(), 2);
    ASSERT_EQ(qvUIGlobals().navigationBar, bar);
    profile.customRider = 1;
    open();
    ASSERT_TRUE(page().custom());
    const auto colourOffered = [&] {
        for (int i = 0; i < bar->visibleCount(); ++i)
            if (const auto* b = bar->getButton(i); b && b->code == QvCodeButtonY) return true;
        return false;
    };
    struct Move {
        int code;
        const char* heard; // null: nothing
        const char* row;
        const char* value; // the row's value after the move
        bool colour;       // the bar offers another colour
    };
    constexpr int Y = QvCodeButtonY;
    const Move moves[] = {
        {engine::UICodeDown, "UpDown", "Gear Set", "Set_A", false},
        {engine::UICodeRight, "LeftRight", "Gear Set", "Set_B", false},
        {engine::UICodeDown, "UpDown", "Helmet", "Helmet_B", false},
        {engine::UICodeRight, "LeftRight", "Helmet", "Helmet_A", false},
        {engine::UICodeRight, nullptr, "Helmet", "Helmet_A", false}, // the other is locked
        {Y, nullptr, "Helmet", "Helmet_A", false},                   // one colour
        {engine::UICodeDown, "UpDown", "Jersey", "Jersey_B", false},
        {engine::UICodeRight, "LeftRight", "Jersey", "Lynx_jersey_01", true},
        {Y, "LeftRight", "Jersey", "Lynx_jersey_02", true},
        {Y, "LeftRight", "Jersey", "Lynx_jersey_01", true}, // the third is locked
        {Y, "LeftRight", "Jersey", "Lynx_jersey_02", true},
        {engine::UICodeLeft, "LeftRight", "Jersey", "Jersey_B", false},
        {engine::UICodeRight, "LeftRight", "Jersey", "Lynx_jersey_01", true},
        {engine::UICodeLeft, "LeftRight", "Jersey", "Jersey_B", false},
        {engine::UICodeLeft, "LeftRight", "Jersey", "Jersey_A", false},
        {engine::UICodeLeft, "LeftRight", "Jersey", "Lynx_jersey_01", true}, // round the list
        {Y, "LeftRight", "Jersey", "Lynx_jersey_02", true},
        {engine::UICodeUp, "UpDown", "Helmet", "Helmet_A", false},
        {engine::UICodeDown, "UpDown", "Jersey", "Lynx_jersey_02", true},
    };
    for (std::size_t i = 0; i < std::size(moves); ++i) {
        const Move& m = moves[i];
        const std::map<std::string, int> before = plays;
        press(m.code);
        std::map<std::string, int> added;
        for (const auto& [name, count] : plays)
            if (const int more = count - (before.count(name) ? before.at(name) : 0)) added[name] = more;
        std::map<std::string, int> expected;
        if (m.heard) expected[m.heard] = 1;
        EXPECT_EQ(added, expected) << "move " << i;
        EXPECT_EQ(page().getSelectedItemName(), m.row) << "move " << i;
        EXPECT_EQ(value(m.row), m.value) << "move " << i;
        EXPECT_EQ(colourOffered(), m.colour) << "move " << i;
    }
    ASSERT_EQ(bar->visibleCount(), 2);
    EXPECT_EQ(bar->getButton(1)->icon, 3);
    const std::string hint = text("STR_CHANGE_COLOR");
    EXPECT_FALSE(hint.empty() || hint.find("STR_") != std::string::npos) << hint;
    // Accept keeps the colour; the page shown again wears it.
    toRow("Accept");
    plays.clear();
    press(engine::UICodeAccept);
    EXPECT_EQ(plays["Accept"], 1);
    untilTop(QvCustomizeVehicle::PageName, 40);
    ASSERT_EQ(top(), QvCustomizeVehicle::PageName);
    EXPECT_EQ(profile.gear[1], 3) << "Lynx_jersey_02";
    press(engine::UICodeAccept);
    untilTop(QvCustomizeRider::PageName, 40);
    ASSERT_EQ(top(), QvCustomizeRider::PageName);
    EXPECT_EQ(value("Jersey"), "Lynx_jersey_02");
    // Back is heard with changes (the question) and without them.
    for (const bool change : {true, false}) {
        if (change) {
            toRow("Jersey");
            press(Y);
        }
        plays.clear();
        press(engine::UICodeBack);
        EXPECT_EQ(plays, (std::map<std::string, int>{{"Back", 1}})) << change;
        ticks(20);
        if (change) {
            ASSERT_EQ(top(), QvPagePopup::PageName);
            page().onPopupResult(dynamic_cast<QvPagePopup*>(ui.getTopPage(0)), QvPagePopup::ResultFirst);
            untilTop(QvCustomizeVehicle::PageName, 40);
            EXPECT_EQ(profile.gear[1], 3) << "Yes drops the change";
            press(engine::UICodeAccept);
            untilTop(QvCustomizeRider::PageName, 40);
        }
    }
    EXPECT_EQ(top(), QvCustomizeVehicle::PageName);
}

// The front end heard, its bank there before the pages load.
class FrontEndHeard : public FrontEnd {
protected:
    void beforePages() override { ui.audio().load(std::make_unique<HeardBank>(&plays), nullptr, false); }
    std::map<std::string, int> plays;
};

// A pointer moving onto another row of a page's list is heard as a key's move is, once a row:
// on the hubs' plain lists (the page plays the move for the engine's list) and on a game's list
// (its own sound); resting on its row, moving within it or off the rows is silent.
TEST_F(FrontEndHeard, APointerMovingOntoAnotherRowIsHeardAsAKeyIs) {
    CarSeason season;
    QvChampionship::setCurrentChampionship(&season.car);
    openMenu();
    struct Case {
        const char* page;
        int menuRow; // -1: pushed
        bool plain;
    };
    for (const Case& c :
         {Case{"Options", QvPageMainMenu::RowOptions, true}, Case{"Extras", QvPageMainMenu::RowExtras, true},
          Case{QvChampOptions::PageName, -1, false}}) {
        SCOPED_TRACE(c.page);
        ui.popAllPages(0, 0);
        ui.pushPage(QvPageMainMenu::PageName, 0);
        ticks(40);
        if (c.menuRow >= 0) {
            menu().selectRow(c.menuRow);
            press(engine::UICodeAccept);
        } else {
            ui.pushPage(c.page, 0);
        }
        untilTop(c.page, 20);
        ASSERT_EQ(top(), c.page);
        auto& page = *dynamic_cast<QvBasicMenuPage*>(ui.getTopPage(0));
        ASSERT_EQ(page.plainMenuRow() >= 0, c.plain);
        // Where each selectable row stands: the middle of its band.
        std::map<int, float> at;
        for (float y = 60; y < 470; y += 1)
            if (const int row = qvMenuRowAt(page, 120, y); row >= 0) at.emplace(row, y + 6);
        ASSERT_GE(at.size(), 2u);
        const int first = at.begin()->first, second = std::next(at.begin())->first;
        qvPagePointer(page, 120, at[first], -1);
        ASSERT_EQ(page.getSelectedIndex(), first);

        plays.clear();
        press(engine::UICodeDown);
        ASSERT_EQ(page.getSelectedIndex(), second);
        const std::map<std::string, int> key = plays;
        EXPECT_EQ(key, (std::map<std::string, int>{{"UpDown", 1}})) << "a key's move";
        press(engine::UICodeUp);
        plays.clear();
        qvPagePointer(page, 120, at[second], -1);
        EXPECT_EQ(page.getSelectedIndex(), second);
        EXPECT_EQ(plays, key) << "onto the next row";
        qvPagePointer(page, 120, at[second] + 2, -1);
        qvPagePointer(page, 600, at[first], -1);
        qvPagePointer(page, 120, at[second], -1);
        EXPECT_EQ(plays, key) << "within the row and off the rows: silent";
        qvPagePointer(page, 120, at[first], -1);
        EXPECT_EQ(page.getSelectedIndex(), first);
        EXPECT_EQ(plays, (std::map<std::string, int>{{"UpDown", 2}})) << "back onto the first";
    }
}

// The showroom's bike carries the rider while the page is up, the setup's own bike for the
// custom rider; the main menu lets the vehicles stand alone again. A car carries nobody.
TEST_F(RiderPage, TheShowroomsBikeCarriesTheRiderUntilTheMainMenu) {
    for (const int type : {0, 1, 4}) {
        SCOPED_TRACE(type);
        QvRiderVehicleLayer room;
        ASSERT_EQ(qvUIGlobals().riderVehicleLayer, &room);
        setup.vehicle.vehicleType = type;
        profile.customRider = 1;
        open();
        EXPECT_EQ(room.withRider, type != 4);
        EXPECT_EQ(room.type(), type == 4 ? int(QvRiderVehicleLayer::None) : type) << "the setup's vehicle";
        press(engine::UICodeBack);
        untilTop(QvCustomizeVehicle::PageName, 40);
        press(engine::UICodeBack);
        untilTop(QvPageMainMenu::PageName, 40);
        ASSERT_EQ(top(), QvPageMainMenu::PageName);
        EXPECT_FALSE(room.withRider);
    }
}

// The page's movie shows the pro rider's look in its modes 2 and 3; a switch plays 4 from
// the custom rider, 5 from a pro.
// The driver's figure lies in the riders' bundle, which only a race keeps mounted: the page
// loads it from there; without the bundle the page works all the same, the figure not loaded.
TEST_F(RiderPage, TheDriversFigureIsLoadedFromTheRidersBundleAndThePageWorksWithoutIt) {
    for (const bool bundle : {false, true}) {
        SCOPED_TRACE(bundle);
        if (bundle) {
            ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/Common.pak"), 0);
        }
        profile.customRider = 1;
        open();
        auto* figure = dynamic_cast<engine::UIStatic3DComponent*>(page().rider().root());
        ASSERT_NE(figure, nullptr);
        EXPECT_EQ(figure->isLoaded(), bundle ? 1 : 0);
        EXPECT_EQ(figure->modelName, DriverModelName);
        toRow("Gear Set");
        press(engine::UICodeRight);
        EXPECT_EQ(value("Gear Set"), "Set_B");
        press(engine::UICodeBack);
        ticks(20);
        press(engine::UICodeUp);
        press(engine::UICodeAccept);
        untilTop(QvCustomizeVehicle::PageName, 40);
        ASSERT_EQ(top(), QvCustomizeVehicle::PageName);
        ui.popAllPages(0, 0);
        ui.pushPage(QvPageMainMenu::PageName, 0);
        ticks(40);
    }
}

TEST_F(RiderPage, TheMovieModesFollowTheRidersLook) {
    profile.customRider = 1;
    open();
    ASSERT_TRUE(page().custom());
    for (const int mode : {0, 1, 4}) {
        page().playMovie(mode);
        EXPECT_EQ(page().movieMode(), mode);
    }
    press(engine::UICodeRight);
    ASSERT_FALSE(page().custom());
    EXPECT_EQ(page().movieMode(), 4);
    for (const auto& [mode, shown] : {std::pair{0, 2}, {1, 3}, {4, 4}, {5, 5}}) {
        page().playMovie(mode);
        EXPECT_EQ(page().movieMode(), shown);
    }
    press(engine::UICodeRight);
    EXPECT_TRUE(page().custom());
    EXPECT_EQ(page().movieMode(), 5);
}

TEST_F(RiderPage, SignedInOnlineTheNameOpensNoKeyboardButSaysWhy) {
    QvGameNetwork network;
    ASSERT_EQ(qvNetPagePort(), &network.port());
    QvNetPagePort& port = network.port();
    port.networkMode = QvNetOnline;
    port.passwordEntered = true;
    profile.customRider = 1;
    open();
    toRow("Name");
    press(engine::UICodeAccept);
    ticks(20);
    ASSERT_EQ(top(), QvPagePopup::PageName);
    auto* popup = dynamic_cast<QvPagePopup*>(ui.findPage(QvPagePopup::PageName));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->messageText(), text("STR_NAME_ENTRY_DISABLED"));
    press(engine::UICodeAccept);
    ticks(20);
    EXPECT_EQ(top(), QvCustomizeRider::PageName);
    // Offline the keyboard opens.
    port.networkMode = QvNetLan;
    press(engine::UICodeAccept);
    untilTop(QvCustomizeRider::NamePage, 20);
    EXPECT_EQ(top(), QvCustomizeRider::NamePage);
}

} // namespace
} // namespace game

namespace game {
namespace {

// The poses of the layer file's kind: a move between rows plays its transition (the ATV's
// with "ATV" for "QV", the vehicle's too for a large one), a move up a backwards entry the
// other way, a move onto the first row nothing; the row's breathing loop until the pause
// drawn is over, then one of its occasional idles.
TEST_F(RiderPage, MovesPlayTheTransitionsOfTheVehiclesSizeAndTheRowsIdlesFollowTheirPause) {
    engine::ParamFile poses;
    poses.loadText("[General]\n"
                   "RiderTransition = \"Rider Setting, Gear Set, Custom, -, -, UI_Walk_QV\"\n"
                   "RiderTransition = \"Rider Setting, Gear Set, Custom, -, BikeAtv, UI_Big_QV\"\n"
                   "RiderTransition = \"Rider Setting, Helmet, Custom, ForwardOnly, -, UI_Helmet\"\n"
                   "RiderTransition = \"Rider Setting, Helmet, Custom, ForwardOnly, BikeAtv, UI_Helmet\"\n"
                   "RiderTransition = \"Gear Set, Rider Setting, Pro, -, -, UI_Return_QV\"\n"
                   "BikeTransition = \"Rider Setting, Gear Set, Custom, -, BikeAtv, UI_Bike_QV\"\n"
                   "RiderTransition = \"broken, value\"\n"
                   "RiderIdle = \"Gear Set, Custom, -, UI_Gear_Breathing\"\n"
                   "RiderIdle = \"Gear Set, Custom, -, UI_Gear_Look\"\n"
                   "RiderIdle = \"Rider Setting, Custom, -, UI_Select_Look\"\n"
                   "RiderIdle = \"Gear Set, Custom, -, UI_Gear_Stretch\"\n"
                   "RiderIdle = \"Gear Set, Custom, BikeAtv, UI_Big_Gear_Breathing\"\n"
                   "RiderIdle = \"Gear Set, Custom, BikeAtv, UI_Big_Gear_Look\"\n"
                   "InitialIdlePauseTime = 2\nInitialIdlePauseVariability = 1\n"
                   "IdlePauseTime = 4\nIdlePauseVariability = 0\nMaxJerseyPixelWidth = nan\n");
    page().readSettings(poses);
    EXPECT_EQ(page().riderTransitions().size(), 5u) << "the broken value is skipped";
    EXPECT_EQ(page().maxJerseyPixelWidth(), 96) << "a value that is no number keeps the default";
    page().random = [] { return 0.5f; };
    struct Case {
        int type, bikeClass;
        const char* down;    // the rider's motion down to "Gear Set"
        const char* vehicle; // the vehicle's, empty for a small one
        const char *breathing, *idle;
    };
    const Case cases[] = {
        {0, 0, "UI_Walk_QV", "", "UI_Gear_Breathing", "UI_Gear_Stretch"},
        {0, 1, "UI_Big_QV", "UI_Bike_QV", "UI_Big_Gear_Breathing", "UI_Big_Gear_Look"},
        {0, 3, "UI_Big_QV", "UI_Bike_QV", "UI_Big_Gear_Breathing", "UI_Big_Gear_Look"},
        {1, 4, "UI_Big_ATV", "UI_Bike_ATV", "UI_Big_Gear_Breathing", "UI_Big_Gear_Look"},
        {4, 4, "UI_Walk_QV", "", "UI_Gear_Breathing", "UI_Gear_Stretch"},
    };
    profile.customRider = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " class " + std::to_string(c.bikeClass));
        setup.vehicle.vehicleType = c.type;
        setup.vehicle.bikeClass = c.bikeClass;
        open();
        if (!page().custom()) press(engine::UICodeRight);
        ASSERT_TRUE(page().custom());
        const std::string shownVehicle = page().vehiclePose().motion;
        press(engine::UICodeDown);
        ASSERT_EQ(page().getSelectedItemName(), "Gear Set");
        EXPECT_EQ(page().lastTransition().motion, c.down);
        EXPECT_TRUE(page().lastTransition().forward);
        EXPECT_EQ(page().vehiclePose().motion, *c.vehicle ? std::string(c.vehicle) : shownVehicle);
        // The transition's frame drew the pause (2 s): the breathing loop until it is over,
        // then an occasional idle of the row.
        EXPECT_FLOAT_EQ(page().idlePause(), 2.0f);
        EXPECT_EQ(page().riderPose().motion, c.breathing);
        EXPECT_TRUE(page().riderPose().looped);
        int frames = 0;
        while (page().riderPose().motion != c.idle && frames < 200) {
            ticks(1);
            ++frames;
        }
        EXPECT_NEAR(float(frames) * Frame, 2.0f, 2.5f * Frame) << "the idle came after its pause";
        EXPECT_FALSE(page().riderPose().looped);
        EXPECT_EQ(page().idleClock(), QvCustomizeRider::PickPause);
        ticks(1);
        EXPECT_FLOAT_EQ(page().idlePause(), 4.0f) << "then the pause between idles";
        // Down to the helmet: its ForwardOnly transition forwards; up to the gear set the
        // backwards entry, whatever its flags; up onto the first row nothing.
        press(engine::UICodeDown);
        EXPECT_EQ(page().lastTransition().motion, "UI_Helmet");
        EXPECT_TRUE(page().lastTransition().forward);
        press(engine::UICodeUp);
        EXPECT_EQ(page().lastTransition().motion, c.type == 1 ? "UI_Return_ATV" : "UI_Return_QV");
        EXPECT_FALSE(page().lastTransition().forward);
        press(engine::UICodeUp);
        EXPECT_EQ(page().getSelectedItemName(), "Rider Setting");
        EXPECT_EQ(page().lastTransition().motion, c.type == 1 ? "UI_Return_ATV" : "UI_Return_QV");
        ui.popAllPages(0, 0);
        ui.pushPage(QvPageMainMenu::PageName, 0);
        ticks(40);
    }
}

} // namespace
} // namespace game

namespace game {
namespace {

// A race's pause may switch the pad's vibration off: the main menu switches the four pads and
// their vibration on again each time it comes (without controls, nothing).
TEST_F(FrontEnd, TheMainMenuSwitchesTheFourPadsAndTheirVibrationOnAgain) {
    pc::XboxControlInterface controls{nullptr};
    ASSERT_EQ(controls.init(), 1);
    const auto off = [&] {
        for (int slot = 0; slot < pc::XboxControlInterface::PadSlots; ++slot) {
            pc::XboxJoystickDevice* pad = controls.xboxPad(slot);
            ASSERT_NE(pad, nullptr) << slot;
            pad->setActive(false);
            pad->setVibrationEnabled(false);
        }
    };
    const auto allOn = [&] {
        for (int slot = 0; slot < pc::XboxControlInterface::PadSlots; ++slot)
            if (!controls.xboxPad(slot)->isActive() || controls.xboxPad(slot)->isVibrationEnabled() != 2)
                return false;
        return true;
    };
    off();
    qvPagesServices().controls = &controls;
    openMenu();
    EXPECT_TRUE(allOn());
    // Once more after a page: the menu's return switches them on again.
    off();
    menu().selectRow(QvPageMainMenu::RowVehicle);
    press(engine::UICodeAccept);
    untilTop(QvCustomizeVehicle::PageName, 40);
    EXPECT_FALSE(allOn());
    press(engine::UICodeBack);
    untilTop(QvPageMainMenu::PageName, 40);
    EXPECT_TRUE(allOn());
    qvPagesServices().controls = nullptr;
    qvEnablePads(nullptr);
}

} // namespace
} // namespace game
