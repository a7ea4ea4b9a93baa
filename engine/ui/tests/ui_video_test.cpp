// Movies on pages: the video manager and the video component over the PC movie player,
// with movies made by the movie layer's test writer, and missing, damaged and cut movies.
#include "engine/audio/music.h"
#include "engine/audio/tests/scape_test_support.h"
#include "engine/pc/xbox_media_control.h"
#include "engine/ui/ui_video.h"
#include "platform/movie/movie.h"
#include "test_movie.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace engine {
namespace {

// Music that counts the stops it is asked for.
class CountingMusic : public Music {
public:
    CountingMusic() : Music(true) {}
    int initSongs(std::int32_t, std::int32_t) override { return 1; }
    int playSong(std::int32_t, bool) override { return 1; }
    bool isPlaying() const override { return stops == 0; }
    int playSongRepeat(std::int32_t, bool) override { return 1; }
    int playSongRepeatAll(std::int32_t, bool) override { return 1; }
    bool isSongPaused() const override { return false; }
    void stop(float fadeSeconds) override {
        ++stops;
        lastFade = fadeSeconds;
    }
    void setVolume(std::int32_t) override {}
    void fadeTo(std::int32_t, float, bool) override {}
    std::int32_t getRequestedSong() const override { return 0; }
    std::int32_t playRandom(bool) override { return 0; }
    int playShuffleFrom(std::int32_t, bool) override { return 1; }
    int stops = 0;
    float lastFade = -1;
};

struct Videos : ::testing::Test {
    test::UIFiles files;
    test::FakeUIManager ui;
    std::unique_ptr<UIVideoManager> videos;
    std::string movies;

    void SetUp() override {
        movies = files.folder + "/movies/";
        std::filesystem::create_directories(movies + "UI/Vid");
        platform::test::TestMovieRecipe recipe;
        recipe.frames = 4;
        recipe.frameRate = 25;
        std::string error;
        ASSERT_TRUE(platform::test::writeTestMovie(movies + "UI/Vid/intro.bik", recipe, &error)) << error;
        ASSERT_TRUE(platform::test::writeTestMovie(movies + "UI/Vid/other.bik", recipe, &error)) << error;
        // Damaged: not a movie at all; cut: the first part of a good one.
        std::ofstream(movies + "UI/Vid/damaged.bik", std::ios::binary) << std::string(4096, '\x5a');
        std::ifstream good(movies + "UI/Vid/intro.bik", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(good)), {});
        std::ofstream(movies + "UI/Vid/cut.bik", std::ios::binary) << bytes.substr(0, bytes.size() / 2);

        files.add("UI\\V.pag",
                  {{"Layers", {{"layer", "Panel, Panel"}}}, {"Main", {{"layer", "Panel, Panel"}}}});
        files.add("UI\\V.lod", {{"All", {{"layer", "Panel"}}}});
        files.add("UI\\Panel.lyr",
                  {{"Root", {{"Type", "UIContainer"}, {"component", "Attract"}, {"component", "Plain"}}},
                   {"Attract",
                    {{"Type", "UIVideoComponent"},
                     {"MovieName", "intro"},
                     {"PlayOnStart", "1"},
                     {"TopPageVisible", "0"},
                     {"Volume", "250"}}},
                   {"Plain", {{"Type", "uivideocomponent"}, {"X", "100"}, {"Width", "200"}}}});
        files.mount();
        ASSERT_EQ(ui.init(1), 1);
        videos = std::make_unique<UIVideoManager>(ui);
        videos->root = movies;
        ASSERT_EQ(ui.videoManager(), videos.get());
        ASSERT_EQ(ui.loadUI("V"), 1);
        ui.loadResourceGroup("All", 0, 0, 0);
        ASSERT_NE(ui.findLayer("Panel"), nullptr);
    }
    void TearDown() override { videos.reset(); }
    UIVideoComponent* get(const char* name) {
        return dynamic_cast<UIVideoComponent*>(ui.findLayer("Panel")->findComponent(name));
    }
    // Frames until the movie ends by itself (bounded: a few frames of a short movie).
    void playOut() {
        for (int i = 0; i < 400 && videos->media()->playing(); ++i) {
            videos->renderPre3D();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        videos->tick(0.016f);
    }
};

TEST_F(Videos, KeysPlaceTheMovieAndDefaultToTheViewport) {
    UIVideoComponent* plain = get("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->x, 100);
    EXPECT_EQ(plain->width, 200);
    EXPECT_EQ(plain->y, 0);
    EXPECT_EQ(plain->height, 480);
    EXPECT_EQ(plain->volume, 100);
    UIVideoComponent* attract = get("Attract");
    EXPECT_EQ(attract->movieName(), "intro");
    EXPECT_EQ(attract->volume, 100); // clamped
}

TEST_F(Videos, APlayOnStartPageStartsItsMovieAndGetsItsPageBackAtTheEnd) {
    ASSERT_EQ(ui.pushPage("Main", 0), 1);
    ui.tick(0);
    UIPage* page = ui.getTopPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(isUIVideoPlaying(), 1);
    EXPECT_EQ(page->visible, 0);
    EXPECT_EQ(videos->cursorShown, 0);
    playOut();
    EXPECT_EQ(isUIVideoPlaying(), 0);
    EXPECT_EQ(page->visible, 1);
    // The movie and its sound went with the end.
    EXPECT_EQ(videos->media()->movie(), nullptr);

    // Playing the open movie's name again does nothing; another name replaces it.
    UIVideoComponent* plain = get("Plain");
    plain->playMovie("other");
    EXPECT_EQ(isUIVideoPlaying(), 1);
    const platform::Movie* playingMovie = videos->media()->movie();
    plain->playMovie("OTHER");
    EXPECT_EQ(videos->media()->movie(), playingMovie);
    // Hidden, the movie pauses and the page shows; shown again, it goes on.
    plain->setVisible(0);
    EXPECT_EQ(page->visible, 1);
    EXPECT_EQ(videos->media()->isPaused(), true);
    plain->setVisible(1);
    EXPECT_EQ(videos->media()->isPaused(), false);
    plain->stop();
    EXPECT_EQ(isUIVideoPlaying(), 0);
    EXPECT_EQ(videos->cursorShown, 0) << "the flag as it was when this playback started";
    plain->closeMovie();
    EXPECT_EQ(videos->isOpen(), 0);

    // Leaving the page stops a play-on-start movie and closes it.
    get("Attract")->onActivate();
    EXPECT_EQ(isUIVideoPlaying(), 1);
    get("Attract")->onDeactivate();
    EXPECT_EQ(isUIVideoPlaying(), 0);
    EXPECT_EQ(videos->isOpen(), 0);
}

TEST_F(Videos, TheMusicGivesWayToAMovieThatPlays) {
    UIVideoComponent* plain = get("Plain");
    ASSERT_NE(plain, nullptr);
    // Without a sound interface, or without music, movies play all the same.
    plain->playMovie("intro");
    EXPECT_EQ(isUIVideoPlaying(), 1);
    plain->stop();
    plain->closeMovie();
    test::FakeSoundInterface sound;
    plain->playMovie("other");
    EXPECT_EQ(isUIVideoPlaying(), 1);
    plain->stop();
    plain->closeMovie();

    CountingMusic music;
    ASSERT_EQ(sound.music(), &music);
    // A movie that does not open leaves the music playing.
    plain->playMovie("missing");
    EXPECT_EQ(music.stops, 0);
    plain->playMovie("intro");
    EXPECT_EQ(music.stops, 1);
    EXPECT_EQ(music.lastFade, 0.0f);
    // Hidden, nothing more; shown again, the music is silenced again.
    plain->setVisible(0);
    EXPECT_EQ(music.stops, 1);
    plain->setVisible(1);
    EXPECT_EQ(music.stops, 2);
    plain->stop();
    plain->closeMovie();
}

TEST_F(Videos, MissingDamagedAndCutMoviesLeaveThePageGoingOn) {
    ASSERT_EQ(ui.pushPage("Main", 0), 1);
    ui.tick(0);
    UIPage* page = ui.getTopPage(0);
    get("Attract")->onDeactivate();
    UIVideoComponent* plain = get("Plain");
    for (const char* name : {"missing", "damaged", "", "../../outside"}) {
        plain->playMovie(name);
        EXPECT_EQ(isUIVideoPlaying(), 0) << name;
        EXPECT_EQ(videos->isOpen(), 0) << name;
        EXPECT_EQ(page->visible, 1) << name;
        videos->tick(0.016f);
        videos->renderPre3D();
        videos->render3D();
    }
    // A movie that ends early plays what it has, then gives the page back.
    plain->playMovie("cut");
    if (isUIVideoPlaying()) playOut();
    EXPECT_EQ(isUIVideoPlaying(), 0);
    EXPECT_EQ(page->visible, 1);
    EXPECT_EQ(videos->media()->movie(), nullptr);
    // A name longer than the name field is cut to it.
    const std::string longName(300, 'n');
    plain->playMovie(longName.c_str());
    EXPECT_EQ(plain->movieName().size(), std::size_t(UIVideoComponent::NameCapacity - 1));
}

} // namespace
} // namespace engine
