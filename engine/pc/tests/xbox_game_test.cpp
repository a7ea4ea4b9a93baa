#include "engine/pc/xbox_game.h"

#include "engine/pc/xbox_joystick_device.h"
#include "engine/pc/xbox_streaming_manager.h"

#include "engine/core/game_object.h"
#include "platform/os/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc {
namespace {

class Typist : public engine::GameObject {
public:
    int charInput(std::int32_t character) override { return character == 'k' ? 4 : 0; }
    int rawKeyDown(std::int32_t key) override { return key == 0x41 ? 6 : 0; }
};

class PcGame : public testing::Test {
protected:
    void SetUp() override {
        displayState() = DisplayState{};
        platform::WindowDesc desc;
        desc.title = "Kestrun pc test";
        desc.fullScreen = false;
        window_ = platform::Window::create(desc);
        ASSERT_TRUE(window_);
        ASSERT_EQ(game_.initControls(nullptr), 1);
        std::string error;
        ASSERT_EQ(game_.init(error, window_.get(), 1), 1);
    }
    void TearDown() override {
        game_.shutdown();
        window_.reset();
    }
    std::unique_ptr<platform::Window> window_;
    XboxGame game_;
};

TEST_F(PcGame, InitSizesTheBackBufferFromTheResolutionIndex) {
    const DisplayState& s = displayState();
    EXPECT_EQ(s.backBufferWidth, 800);
    EXPECT_EQ(s.activeHeight, 600);
    EXPECT_FLOAT_EQ(s.uiScaleX, 1.25f);
    EXPECT_FLOAT_EQ(s.uiScaleY, 1.25f);
    ASSERT_NE(game_.card(), nullptr);
    EXPECT_EQ(videoCard(), game_.card());
    EXPECT_EQ(game_.card()->context()->width(), 800);

    DisplayModeRecord record;
    record.setDefaults();
    record.videoMode = 7;
    EXPECT_EQ(game_.changeDisplayMode(&record), 1);
    EXPECT_EQ(game_.card()->context()->width(), 640);
}

TEST_F(PcGame, InitPublishesTheStreamingManagerUnderTheRoot) {
    XboxStreamingManager* manager = game_.streamingManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(engine::StreamingManager::current(), manager);
    EXPECT_EQ(manager->parent(), game_.root());
    EXPECT_EQ(manager->eventMask(), engine::EventAll);
    game_.shutdown();
    EXPECT_EQ(game_.streamingManager(), nullptr);
    EXPECT_EQ(engine::StreamingManager::current(), nullptr);
}

TEST_F(PcGame, CharactersAndRawKeysReachTheTreeUnlessPaused) {
    game_.root()->addChild(new Typist, engine::EventAll);
    EXPECT_EQ(game_.charInput('k'), 4);
    EXPECT_EQ(game_.charInput('j'), 0);
    EXPECT_EQ(game_.rawKeyDown(0x41), 6);
    game_.setPaused(true);
    EXPECT_EQ(game_.charInput('j'), 1);
    EXPECT_EQ(game_.rawKeyDown(0x42), 1);
}

TEST_F(PcGame, FadesDarkenAndRestoreThePresentedPicture) {
    XboxVideoCard& card = *game_.card();
    std::uint32_t now = 0;
    card.fadeClock = [&now] { return now += 10; };
    platform::GlContext& gl = *card.context();
    gl.clear(platform::GlContext::ClearColor, 0xFFFFFFFF, 1.0f, 0);
    ASSERT_EQ(card.present(), 1);
    EXPECT_EQ(card.presentedFrames(), 1u);

    std::vector<std::uint8_t> shown;
    card.fadeOut(250);
    EXPECT_TRUE(card.gammaDark());
    ASSERT_TRUE(gl.readPresented(shown));
    EXPECT_EQ(shown[0], 0);

    card.requestFadeIn(100);
    EXPECT_TRUE(card.gammaDark()); // only after the next present
    gl.clear(platform::GlContext::ClearColor, 0xFFFFFFFF, 1.0f, 0);
    card.present();
    EXPECT_FALSE(card.gammaDark());
    ASSERT_TRUE(gl.readPresented(shown));
    EXPECT_NEAR(shown[0], 255, 1);

    // The frame after a present starts black.
    ASSERT_TRUE(gl.readBackBuffer(shown));
    EXPECT_EQ(shown[0], 0);
    card.fadeOut(0);
    EXPECT_TRUE(card.gammaDark());
}

TEST(PcGameStart, AFailedInitSaysWhy) {
    XboxGame game;
    std::string error;
    EXPECT_EQ(game.init(error, nullptr, 0), 0);
    EXPECT_NE(error.find("graphics device"), std::string::npos) << error;
    EXPECT_EQ(game.card(), nullptr);
}

TEST(PcGameStart, AResolutionIndexOutsideTheTableIsBroughtIntoIt) {
    struct Case {
        int index;
        std::int32_t width, height;
    };
    const Case cases[] = {{-3, 640, 480}, {2, 1024, 768}, {9, 1600, 1200}};
    for (const Case& c : cases) {
        displayState() = DisplayState{};
        platform::WindowDesc desc;
        desc.title = "Kestrun pc test";
        desc.fullScreen = false;
        auto window = platform::Window::create(desc);
        ASSERT_TRUE(window);
        XboxGame game;
        std::string error;
        ASSERT_EQ(game.init(error, window.get(), c.index), 1) << error;
        EXPECT_EQ(displayState().backBufferWidth, c.width) << c.index;
        EXPECT_EQ(displayState().activeHeight, c.height) << c.index;
        EXPECT_EQ(displayState().currentVideoMode, 7 + clampResolutionIndex(c.index));
        game.shutdown();
    }
    EXPECT_EQ(clampResolutionIndex(-1), 0);
    EXPECT_EQ(clampResolutionIndex(6), 5);
    EXPECT_EQ(clampResolutionIndex(3), 3);
}

TEST_F(PcGame, ControlsAreMadeOnceAndReadEveryStep) {
    XboxControlInterface* controls = game_.controls();
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(game_.initControls(nullptr), 1);
    EXPECT_EQ(game_.controls(), controls);
    ASSERT_NE(controls->actionMap(), nullptr);
    EXPECT_TRUE(controls->xboxPad(0)->isBound());
    // Without settings the defaults hold: Space is GAS in the race set.
    EXPECT_EQ(controls->raceSet().get(platform::VirtualButtonA, 0),
              (platform::Binding{platform::BindingKeyboard, platform::KeySpace}));
    game_.shutdown();
    EXPECT_EQ(game_.controls(), nullptr);
}

} // namespace
} // namespace pc
