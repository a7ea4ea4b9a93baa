// The game's UI object: a front end that the content does not have is not loaded, and
// leaves nothing behind in the tree; the loading screens it is asked for.
#include "game/ui/qv_ui.h"

#include "engine/core/game_object.h"

#include <gtest/gtest.h>

namespace game {
namespace {

TEST(QvUI, AFrontEndTheContentDoesNotHaveIsNotLoaded) {
    engine::GameObject root(true);
    QvUI ui(&root);
    for (int mode : {1, 0, 2}) {
        SCOPED_TRACE(mode);
        EXPECT_FALSE(ui.loadUI(mode, "Main", "ZUV Splash", "FrontEnd"));
        EXPECT_EQ(ui.manager(), nullptr);
        EXPECT_EQ(root.firstChild(), nullptr);
    }
    ui.unloadUI();
}

TEST(QvUI, MapsItsLoadingKindsToTheLoadingManagersAndShowsOneAtATime) {
    struct Case {
        int ui, manager;
    };
    for (const Case c : {Case{0, 4}, Case{1, 1}, Case{2, 2}, Case{3, 5}, Case{4, 6}, Case{9, 2}}) {
        SCOPED_TRACE(c.ui);
        EXPECT_EQ(QvUI::loadingKind(c.ui), c.manager);
    }
    QvUI ui;
    ui.showLoadingScreen(QvGameUI::LoadingRace);
    EXPECT_EQ(ui.loadingScreen(), QvGameUI::LoadingRace);
    EXPECT_EQ(ui.loadingManager().currentKind(), 2);
    ui.showLoadingScreen(QvGameUI::LoadingFrontEnd);
    EXPECT_EQ(ui.loadingManager().currentKind(), 2) << "a screen up stays";
    ui.hideLoadingScreen();
    EXPECT_EQ(ui.loadingScreen(), 0);
    EXPECT_EQ(ui.loadingManager().currentKind(), 0);
    EXPECT_EQ(ui.loadingScreensShown(), 1);
}

} // namespace
} // namespace game
