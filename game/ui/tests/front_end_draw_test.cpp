// The front end's first pages as the player sees it: the built-in splash, title and main menu drawn
// headless through the device over a target that shows the whole 640 x 480 interface, a
// pixel 20 x 15 of its units: the texts of its pages where their layouts put them.
#include "engine/ui/ui_layer.h"
#include "game/ui/pages/qv_pages_boot.h"
#include "game/ui/qv_front_end_pages.h"
#include "game/ui/tests/interface_draw_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace game {
namespace {

class FrontEndDraw : public test::InterfaceDraw {
protected:
    void SetUp() override {
        InterfaceDraw::SetUp();
        ASSERT_NO_FATAL_FAILURE(loadContent());
        ui.setMenuSource(&menu);
        ASSERT_NO_FATAL_FAILURE(loadFrontEnd(QvUIModeFrontEnd));
        ui.pushPage(QvPageSplash::PageName, 0);
        ui.tick(0);
        loadAndRegister();
    }
    void TearDown() override {
        ui.unloadAll();
        InterfaceDraw::TearDown();
    }
};

TEST_F(FrontEndDraw, TheSplashTheTitleAndTheMenuShowTheirTexts) {
    frames(2);
    // The title stands white in the middle of the splash; the corners stay dark.
    EXPECT_GT(brightest(11, 10, 20, 14), 450) << "the title";
    EXPECT_LT(brightest(0, 0, 5, 5), 100);
    EXPECT_LT(brightest(26, 26, 31, 31), 100);

    auto* splash = dynamic_cast<QvPageSplash*>(ui.findPage(QvPageSplash::PageName));
    ASSERT_NE(splash, nullptr);
    splash->goOn();
    // The start-up check (with no flow engine, nothing to ask) gives way to the title: the
    // game's name in the middle and, below it, the prompt, which pulses.
    frames(10);
    auto* title = dynamic_cast<QvStartScreen*>(ui.getTopPage(0));
    ASSERT_NE(title, nullptr) << ui.getTopPage(0)->name();
    const auto promptAt = [&](float t) {
        QvStartScreen::runningTime() = t;
        frames(1);
        return brightest(8, 20, 24, 25);
    };
    const int brightestPrompt = promptAt(title->settings.period * 0.25f);
    const std::string titled = grid();
    EXPECT_GT(brightest(11, 10, 20, 14), 450) << "the name" << titled;
    EXPECT_GT(brightestPrompt, 100) << "the prompt" << titled;
    EXPECT_LT(brightest(0, 0, 31, 5), 100) << titled;
    EXPECT_LT(promptAt(0.0f) * 2, brightestPrompt) << "at its dimmest" << grid();
    title->onAccept(nullptr);
    frames(40);
    ASSERT_EQ(ui.getTopPage(0)->name(), QvPageMainMenu::PageName);
    const std::string shown = grid();
    EXPECT_LT(brightest(15, 10, 20, 14), 100) << "the splash is gone" << shown;
    // The title at the top left (y 36 to 68: pixels 2 to 4), the rows' names below it from
    // y 130 (pixel 8.7) and the track's name beside the first (x 200: pixel 10); the hint
    // along the bottom; the vehicle's stand on the right is empty.
    EXPECT_GT(brightest(1, 2, 9, 5), 450) << "the title" << shown;
    EXPECT_GT(brightest(3, 8, 8, 22), 300) << "the rows' names" << shown;
    EXPECT_GT(brightest(10, 8, 14, 10), 300) << "the track's name" << shown;
    EXPECT_GT(brightest(6, 29, 24, 31), 200) << "the hint" << shown;
    EXPECT_LT(brightest(20, 5, 31, 25), 100) << "the stand" << shown;
}

} // namespace
} // namespace game
