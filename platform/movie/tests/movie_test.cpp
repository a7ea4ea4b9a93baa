// Opening movies, refusing what is not one, copying frames into surfaces, and movies that
// turn out shorter than they said.
#include "platform/movie/movie.h"

#include "movie_fixture.h"
#include "platform/sound/sound_device.h"

#include <algorithm>
#include <random>

namespace platform::test {
namespace {

using MovieTest = MovieFolder;

const TestMovieRecipe MatroskaMpeg4Silent{"matroska", AV_CODEC_ID_MPEG4, AV_CODEC_ID_NONE, 48, 32, 12, 30};

TEST_F(MovieTest, OpensBySizeRateAndFrameCountWhateverItsName) {
    struct Case {
        const char* name;
        TestMovieRecipe recipe;
        bool sound;
    };
    const Case cases[] = {
        {"intro.bik", MatroskaFfv1Pcm, true}, // counted from its length
        {"logo.bik", AviMpeg4Mp2, true},      // counted by its container
        {"quiet.avi", MatroskaMpeg4Silent, false},
    };
    auto device = SoundDevice::create(nullptr);
    ASSERT_NE(device, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovieResult result = MovieResult::NotFound;
        auto m = Movie::open(movie(c.name, c.recipe), 0x80000, device.get(), &result);
        ASSERT_NE(m, nullptr) << movieResultText(result);
        EXPECT_EQ(result, MovieResult::Ok);
        EXPECT_EQ(m->width(), static_cast<std::uint32_t>(c.recipe.width));
        EXPECT_EQ(m->height(), static_cast<std::uint32_t>(c.recipe.height));
        EXPECT_EQ(m->frameCount(), static_cast<std::uint32_t>(c.recipe.frames));
        EXPECT_EQ(m->frameNumber(), 0u);
        EXPECT_DOUBLE_EQ(m->frameRate(), c.recipe.frameRate);
        EXPECT_EQ(m->hasSound(), c.sound);
        EXPECT_EQ(m->setVolume(0, MovieVolumeFull), c.sound ? MovieResult::Ok : MovieResult::NoTrack);
        EXPECT_EQ(m->setVolume(1, MovieVolumeFull), MovieResult::NoTrack);
    }
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(MovieTest, WhatIsNotAMovieIsRefusedWithTheReason) {
    std::mt19937 random(20);
    std::vector<char> noise(8192);
    for (char& byte : noise)
        byte = static_cast<char>(random());
    const std::vector<char> whole = bytesOf(movie("whole.mkv"));
    const std::vector<char> head(whole.begin(), whole.begin() + 48);
    struct Case {
        const char* name;
        std::string path;
        MovieResult want;
    };
    const Case cases[] = {
        {"missing", path("missing.bik"), MovieResult::NotFound},
        {"under a missing folder", path("none/missing.bik"), MovieResult::NotFound},
        {"a folder", folder_, MovieResult::NotAMovie},
        {"empty", write("empty.bik", {}), MovieResult::NotAMovie},
        {"random bytes", write("noise.bik", noise), MovieResult::NotAMovie},
        {"cut inside its header", write("head.bik", head), MovieResult::NotAMovie},
        {"sound only", movie("sound.mkv", {"matroska", AV_CODEC_ID_NONE}), MovieResult::NoPicture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        warnings_.clear();
        MovieResult result = MovieResult::Ok;
        EXPECT_EQ(Movie::open(c.path, 0x80000, nullptr, &result), nullptr);
        EXPECT_EQ(result, c.want) << movieResultText(result);
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_NE(warnings_[0].find(c.path), std::string::npos) << warnings_[0];
        EXPECT_NE(warnings_[0].find(movieResultText(c.want)), std::string::npos) << warnings_[0];
    }
}

TEST_F(MovieTest, NamesThatLookLikeProtocolsAreFiles) {
    // "concat:" would have the library join the two files it names into one movie.
    const std::string a = movie("a.mkv"), b = movie("b.mkv");
    MovieResult result = MovieResult::Ok;
    EXPECT_EQ(Movie::open("concat:" + a + "|" + b, 0, nullptr, &result), nullptr);
    EXPECT_EQ(result, MovieResult::NotFound);
}

// Copies into a surface filled with a guard byte, and checks every byte of it.
class MovieCopyTest : public MovieFolder {
protected:
    static constexpr std::uint8_t Guard = 0xAB;

    void SetUp() override {
        movie_ = Movie::open(movie("pattern.mkv"), 0, nullptr);
        ASSERT_NE(movie_, nullptr);
        frame_.assign(std::size_t{movie_->width()} * movie_->height() * 4, 0);
        ASSERT_EQ(movie_->copyToBuffer(frame_.data(), static_cast<std::int32_t>(movie_->width() * 4),
                                       movie_->height(), 0, 0, MovieSurface32),
                  MovieResult::Ok);
    }

    std::unique_ptr<Movie> movie_;
    std::vector<std::uint8_t> frame_; // the frame, rows packed
};

TEST_F(MovieCopyTest, TheFrameIsTheMoviesPicture) {
    const int w = static_cast<int>(movie_->width()), h = static_cast<int>(movie_->height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const PatternColour want = patternColour(0, x, y, w, h);
            const std::uint8_t* p = frame_.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            ASSERT_NEAR(p[0], want.b, 2) << x << "," << y;
            ASSERT_NEAR(p[1], want.g, 2) << x << "," << y;
            ASSERT_NEAR(p[2], want.r, 2) << x << "," << y;
            ASSERT_EQ(p[3], 255) << x << "," << y;
        }
}

TEST_F(MovieCopyTest, LandsAtItsPlaceAndNeverPastTheSurface) {
    struct Case {
        const char* name;
        std::int32_t pitch;
        std::uint32_t height, x, y;
    };
    // The movie is 64 x 48.
    const Case cases[] = {
        {"exact", 256, 48, 0, 0},
        {"padded rows, placed inside", 302, 60, 5, 7}, // a pitch that is no multiple of 4
        {"cut at the right and the bottom", 160, 30, 10, 10},
        {"narrower than the movie", 40, 48, 0, 0},
        {"starting past the row", 64, 48, 16, 0},
        {"starting past the bottom", 256, 48, 0, 48},
        {"one pixel", 4, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> surface(static_cast<std::size_t>(c.pitch) * c.height + 64, Guard);
        ASSERT_EQ(movie_->copyToBuffer(surface.data(), c.pitch, c.height, c.x, c.y, MovieSurface32),
                  MovieResult::Ok);
        const std::uint32_t columns = static_cast<std::uint32_t>(c.pitch) / 4;
        for (std::size_t at = 0; at < surface.size(); ++at) {
            const std::size_t row = at / static_cast<std::size_t>(c.pitch);
            const std::size_t column = at % static_cast<std::size_t>(c.pitch) / 4;
            const bool inside = row < c.height && column < columns && row >= c.y && column >= c.x &&
                                row - c.y < movie_->height() && column - c.x < movie_->width();
            const std::uint8_t want =
                inside ? frame_[((row - c.y) * movie_->width() + (column - c.x)) * 4 + at % c.pitch % 4]
                       : Guard;
            ASSERT_EQ(surface[at], want) << "byte " << at << " (row " << row << ", pixel " << column << ")";
        }
    }
}

TEST_F(MovieCopyTest, RefusesNoSurfaceAndOtherSurfaceTypes) {
    std::vector<std::uint8_t> surface(256 * 48, Guard);
    EXPECT_EQ(movie_->copyToBuffer(nullptr, 256, 48, 0, 0, MovieSurface32), MovieResult::InvalidParam);
    EXPECT_EQ(movie_->copyToBuffer(surface.data(), 0, 48, 0, 0, MovieSurface32), MovieResult::InvalidParam);
    EXPECT_EQ(movie_->copyToBuffer(surface.data(), -256, 48, 0, 0, MovieSurface32),
              MovieResult::InvalidParam);
    EXPECT_EQ(movie_->copyToBuffer(surface.data(), 256, 48, 0, 0, 1), MovieResult::Unsupported);
    EXPECT_TRUE(std::all_of(surface.begin(), surface.end(), [](std::uint8_t b) { return b == Guard; }));
}

TEST_F(MovieTest, AMovieCutShortEndsOnTheLastFrameItHas) {
    const TestMovieRecipe recipes[] = {MatroskaFfv1Pcm, AviMpeg4Mp2};
    for (const TestMovieRecipe& recipe : recipes) {
        SCOPED_TRACE(recipe.container);
        const std::vector<char> whole = bytesOf(movie("whole", recipe));
        const std::vector<char> cut(whole.begin(),
                                    whole.begin() + static_cast<std::ptrdiff_t>(whole.size() * 6 / 10));
        auto m = Movie::open(write("cut", cut), 0, nullptr);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->frameCount(), 30u); // as the container says
        // The player's loop: decode, copy, next, until the last frame.
        std::vector<std::uint8_t> picture(std::size_t{m->width()} * m->height() * 4);
        int previous = -1;
        int steps = 0;
        for (; steps < 100; ++steps) {
            m->decodeFrame();
            ASSERT_EQ(m->copyToBuffer(picture.data(), static_cast<std::int32_t>(m->width() * 4), m->height(),
                                      0, 0, MovieSurface32),
                      MovieResult::Ok);
            const int shown = patternFrame(picture[0]);
            EXPECT_GE(shown, previous);
            previous = shown;
            m->nextFrame();
            if (m->frameNumber() + 1 == m->frameCount()) break;
        }
        EXPECT_LT(steps, 100);
        EXPECT_GT(m->frameCount(), 5u);
        EXPECT_LT(m->frameCount(), 30u);
        // It stays on its last frame.
        m->nextFrame();
        EXPECT_EQ(m->frameNumber() + 1, m->frameCount());
    }
}

TEST(MovieVolumeTest, TheMoviesScaleMapsOntoDecibels) {
    struct Case {
        std::int32_t volume;
        std::int32_t millibels;
    };
    const Case cases[] = {{32768, 0}, {65536, 0},  {16384, -602}, {3277, -2000},
                          {1, -9031}, {0, -10000}, {-5, -10000}};
    for (const Case& c : cases)
        EXPECT_EQ(movieVolumeToMillibels(c.volume), c.millibels) << c.volume;
}

} // namespace
} // namespace platform::test
