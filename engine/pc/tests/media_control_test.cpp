// The movie player: a movie made by the test plays to its end at its rate with each frame
// landing in the texture and on the screen, under 30 Hz vertical sync; a missing or damaged
// movie leaves the player without one.
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/pc/xbox_media_control.h"
#include "engine/pc/xbox_texture_map.h"
#include "engine/render/tests/render_test_support.h"
#include "engine/render/video_card.h"
#include "platform/movie/movie.h"
#include "platform/movie/tests/movie_fixture.h"
#include "platform/sound/sound_device.h"

#include <gtest/gtest.h>

#include <chrono>

namespace pc {
namespace {

using platform::test::Bgra;
using platform::test::nearRgb;

using TestCard = engine::test::PlainVideoCard;

class MediaControlTest : public test::SceneDraw, protected platform::test::MovieFiles {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        interfaceOverTarget();
        player.card = &card;
        card.setVSync60Hz(true);
    }
    void TearDown() override {
        player.close();
        SceneDraw::TearDown();
    }
    // The top-left pixel's grey of the texture: the frame it holds.
    int textureFrame() {
        auto* map = dynamic_cast<XboxTextureMap*>(player.texture());
        auto* t = map ? dynamic_cast<platform::Texture*>(map->deviceTexture()) : nullptr;
        if (!t) return -2;
        platform::LockedRect r;
        if (t->lockRect(0, &r, nullptr, platform::lock::ReadOnly) != platform::Result::Ok) return -2;
        const int level = static_cast<const std::uint8_t*>(r.bits)[0];
        t->unlockRect(0);
        return platform::test::patternFrame(level);
    }

    TestCard card;
    XboxMediaControl player;
};

TEST_F(MediaControlTest, AMoviePlaysToItsEndAtItsRateIntoTheTexture) {
    platform::test::TestMovieRecipe recipe;
    recipe.frames = 12;
    recipe.frameRate = 24;
    const std::string file = movie("intro.bik", recipe);
    ASSERT_EQ(player.setup(file.c_str(), 0, 0, 640, 480), 1);
    ASSERT_NE(player.movie(), nullptr);
    EXPECT_EQ(player.texture()->width, 64);
    EXPECT_EQ(player.texture()->height, 48);
    ASSERT_EQ(player.play(50), 1);
    EXPECT_EQ(card.vsyncMode(), engine::VSync30Hz);
    EXPECT_EQ(card.defaultVSyncMode(), engine::VSync60Hz);

    std::vector<int> shown;
    const auto start = std::chrono::steady_clock::now();
    while (player.playing() && shown.size() < 100) {
        player.renderPre3D();
        if (!player.playing()) break;
        shown.push_back(textureFrame());
        if (shown.size() == 3) {
            // On the screen: the movie's quadrants over the whole 640 x 480 area.
            target->beginScene();
            player.render3D();
            const auto c = platform::test::patternColour(0, 60, 4, 64, 48);
            EXPECT_TRUE(nearRgb(pixel(28, 2), Bgra{c.b, c.g, c.r, 255}, 6));
            const auto d = platform::test::patternColour(0, 4, 44, 64, 48);
            EXPECT_TRUE(nearRgb(pixel(2, 29), Bgra{d.b, d.g, d.r, 255}, 6));
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Frames 0 to 10 each landed in order; the player stops when the last one comes up.
    ASSERT_EQ(shown.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(shown[std::size_t(i)], i);
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(player.movie(), nullptr);
    EXPECT_EQ(player.texture(), nullptr);
    EXPECT_EQ(card.vsyncMode(), engine::VSync60Hz);
    // Paced by the rate: frame 10 is due 10 / 24 s after the first.
    EXPECT_GE(seconds, 10.0 / 24.0 - 0.01);
}

TEST_F(MediaControlTest, TheSoundPlaysThroughTheSoundSystem) {
    const std::string file = movie("sound.bik");
    std::unique_ptr<platform::SoundDevice> sound = platform::SoundDevice::create(nullptr);
    ASSERT_NE(sound, nullptr);
    XboxMediaControl::setSoundSystem(sound.get());
    player.setup(file.c_str(), 0, 0, 640, 480);
    ASSERT_NE(player.movie(), nullptr);
    EXPECT_TRUE(player.movie()->hasSound());
    EXPECT_EQ(player.play(50), 1);
    player.renderPre3D();
    player.close();
    XboxMediaControl::setSoundSystem(nullptr);
    player.setup(file.c_str(), 0, 0, 640, 480);
    EXPECT_FALSE(player.movie()->hasSound());
}

TEST_F(MediaControlTest, PlayTwiceStopsThePlaybackAndPauseHoldsTheFrame) {
    const std::string file = movie("loop.bik");
    player.setup(file.c_str(), 0, 0, 320, 240);
    EXPECT_EQ(player.play(100), 1);
    EXPECT_EQ(player.play(100), 0);
    EXPECT_FALSE(player.playing());
    EXPECT_NE(player.movie(), nullptr); // still open
    EXPECT_EQ(card.vsyncMode(), engine::VSync30Hz);

    EXPECT_EQ(player.play(100), 1);
    player.renderPre3D();
    const std::uint32_t frame = player.movie()->frameNumber();
    player.pause(true);
    EXPECT_TRUE(player.isPaused());
    player.renderPre3D();
    EXPECT_EQ(player.movie()->frameNumber(), frame);
    player.pause(false);
    player.renderPre3D();
    EXPECT_EQ(player.movie()->frameNumber(), frame + 1);
}

TEST_F(MediaControlTest, AMissingOrDamagedMovieLeavesThePlayerWithoutOne) {
    std::vector<char> cut = bytesOf(movie("whole.bik"));
    cut.resize(40);
    const std::string damaged = write("damaged.bik", cut);
    const std::string text = write("text.bik", {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'v', 'i', 'e'});
    for (const std::string& file : {path("missing.bik"), damaged, text}) {
        SCOPED_TRACE(file);
        XboxMediaControl p;
        p.card = &card;
        EXPECT_EQ(p.setup(file.c_str(), 0, 0, 10, 10), 1);
        EXPECT_EQ(p.movie(), nullptr);
        EXPECT_EQ(p.texture(), nullptr);
        EXPECT_EQ(p.play(100), 0);
        EXPECT_EQ(p.renderPre3D(), 1);
        target->beginScene();
        p.render3D();
        EXPECT_TRUE(nearRgb(pixel(16, 16), Bgra{0, 0, 0, 255}));
        p.stop(); // only the flag and the default sync
        EXPECT_EQ(card.vsyncMode(), engine::VSync60Hz);
    }
}

} // namespace
} // namespace pc
