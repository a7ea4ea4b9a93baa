// The front end's first pages as the player sees it: the built-in splash, title and main menu drawn
// headless through the device over a target that shows the whole 640 x 480 interface, a
// pixel 20 x 15 of its units: the texts of its pages where their layouts put them.
#include "engine/ui/ui_layer.h"
#include "game/ui/core/qv_page.h"
#include "game/ui/pages/qv_pages_boot.h"
#include "game/ui/qv_front_end_pages.h"
#include "game/ui/tests/interface_draw_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
    // The title stands white in the middle of the splash; the corners hold only the movie's
    // translucent sweep over its backdrop.
    EXPECT_GT(brightest(11, 10, 20, 14), 450) << "the title";
    EXPECT_LT(brightest(0, 0, 5, 5), 250);
    EXPECT_LT(brightest(26, 26, 31, 31), 250);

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
    EXPECT_LT(brightest(15, 10, 20, 14), 250) << "the splash is gone" << shown;
    // The title at the top left (y 36 to 68: pixels 2 to 4), the rows' names below it from
    // y 130 (pixel 8.7) and the track's name beside the first (x 200: pixel 10); the hint
    // along the bottom; the vehicle's stand on the right is empty, only the movie's
    // translucent band crosses it.
    EXPECT_GT(brightest(1, 2, 9, 5), 450) << "the title" << shown;
    EXPECT_GT(brightest(3, 8, 8, 22), 300) << "the rows' names" << shown;
    EXPECT_GT(brightest(10, 8, 14, 10), 300) << "the track's name" << shown;
    EXPECT_GT(brightest(6, 29, 24, 31), 200) << "the hint" << shown;
    EXPECT_LT(brightest(20, 5, 31, 25), 200) << "the stand" << shown;
}

// The colour a shape of the colour and alpha leaves over the pixel, per channel.
int overPixel(int under, int shape, int alpha) {
    return (under * (255 - alpha) + shape * alpha) / 255;
}
::testing::AssertionResult blendedOver(platform::test::Bgra under, platform::test::Bgra drawn, int r, int g,
                                       int b, int alpha) {
    const int want[3] = {overPixel(under.r, r, alpha), overPixel(under.g, g, alpha),
                         overPixel(under.b, b, alpha)};
    const int got[3] = {drawn.r, drawn.g, drawn.b};
    for (int i = 0; i < 3; ++i)
        if (std::abs(want[i] - got[i]) > 6)
            return ::testing::AssertionFailure()
                   << "drawn " << got[0] << " " << got[1] << " " << got[2] << ", wanted " << want[0] << " "
                   << want[1] << " " << want[2];
    return ::testing::AssertionSuccess();
}

bool sameColour(platform::test::Bgra a, platform::test::Bgra b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The movies' shapes reach the screen: the main menu's bars behind its rows, in their colour
// over the slide show, and, on Extras, the panel that slides in behind the rows: part of the way
// in mid-slide, across the page at rest.
TEST_F(FrontEndDraw, TheMoviesShapesDrawBehindThePagesWords) {
    ASSERT_NO_FATAL_FAILURE(show(QvPageMainMenu::PageName));
    frames(40);
    const std::string menuShown = grid();
    // Pixel 16 across is x 320 to 340, the right end of the bars (x 70 to 350) beyond the rows'
    // words; pixel 22 is beyond the bars. Rows 7 and 26 are within the first and the eleventh
    // bar (y 86 to 114, 386 to 414).
    for (int row : {7, 26}) {
        const platform::test::Bgra beside = pixel(22, row);
        EXPECT_TRUE(blendedOver(beside, pixel(16, row), 40, 48, 60, 220)) << "row " << row << menuShown;
    }

    ui.popAllPages(0, 0);
    ui.pushPage("Extras", 0);
    ui.tick(0);
    ASSERT_NO_FATAL_FAILURE(drawn());
    auto* extras = dynamic_cast<QvMoviePage*>(ui.getTopPage(0));
    ASSERT_NE(extras, nullptr);
    ASSERT_EQ(extras->waitingFor(), 1) << "the panel comes in";
    // Pixel 5 across (x 100 to 120) is covered from the slide's first frames, pixel 26 (x 520 to
    // 540) only near its end; row 20 is y 300 to 315, between the rows' words.
    const platform::test::Bgra left = pixel(5, 20), right = pixel(26, 20);
    bool midSlide = false;
    for (int i = 0; i < 12 && extras->waitingFor() == 1; ++i) {
        frames(1);
        midSlide = midSlide ||
                   (blendedOver(left, pixel(5, 20), 16, 22, 30, 200) && sameColour(pixel(26, 20), right));
    }
    EXPECT_EQ(extras->waitingFor(), 0);
    EXPECT_TRUE(midSlide) << "the panel part of the way in" << grid();
    frames(3);
    EXPECT_TRUE(blendedOver(right, pixel(26, 20), 16, 22, 30, 200)) << "at rest" << grid();
    EXPECT_TRUE(blendedOver(left, pixel(5, 20), 16, 22, 30, 200)) << "at rest" << grid();
}

} // namespace
} // namespace game
