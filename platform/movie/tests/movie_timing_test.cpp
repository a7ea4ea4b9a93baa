// When a movie's frames are due and where it ends: by each frame's time stamp, whatever the
// average rate the stream names, and on the last frame it has, shown once.
#include "platform/movie/movie.h"
#include "platform/os/clock.h"

#include "movie_fixture.h"

#include <algorithm>
#include <vector>

namespace platform::test {
namespace {

using MovieTiming = MovieFolder;

double seconds() {
    return static_cast<double>(performanceCounter()) / performanceFrequency();
}

// Times from 0 for frames 0 to count - 1 at the rate, frame `late` and those after it one
// frame later.
std::vector<double> withGapBefore(int count, int late, int rate) {
    std::vector<double> times;
    for (int n = 0; n < count; ++n)
        times.push_back((n < late ? n : n + 1) / static_cast<double>(rate));
    return times;
}

TEST_F(MovieTiming, EachFrameIsDueAtItsOwnTime) {
    struct Case {
        const char* name;
        TestMovieRecipe recipe;
    };
    TestMovieRecipe variable = MatroskaFfv1Pcm; // names 25 frames a second, as its average
    variable.frames = 6;
    variable.frameTimes = {0.0, 0.05, 0.1, 0.3, 0.35, 0.6};
    variable.timeScale = 1000;
    TestMovieRecipe skipped = AviMpeg4Mp2; // an empty chunk after the first frame
    skipped.frames = 8;
    skipped.frameTimes = withGapBefore(skipped.frames, 1, skipped.frameRate);
    const Case cases[] = {{"variable rate in Matroska", variable}, {"a skipped frame in AVI", skipped}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = Movie::open(movie("timed", c.recipe), 0, nullptr);
        ASSERT_NE(m, nullptr);
        const double start = seconds();
        std::vector<double> shownAt;
        for (int steps = 0; steps < 50; ++steps) {
            m->decodeFrame();
            while (m->wait()) {
            }
            shownAt.push_back(seconds() - start);
            if (m->frameNumber() + 1 == m->frameCount()) break;
            m->nextFrame();
        }
        EXPECT_EQ(shownAt.size(), c.recipe.frameTimes.size());
        for (std::size_t n = 0; n < std::min(shownAt.size(), c.recipe.frameTimes.size()); ++n)
            EXPECT_GE(shownAt[n], c.recipe.frameTimes[n] - 0.002) << "frame " << n;
        EXPECT_LT(shownAt.back(), c.recipe.frameTimes.back() + 0.5);
    }
}

// A Matroska file counts no frames: the count comes from its length, here the sound's,
// which runs on past the picture.
TEST_F(MovieTiming, AMovieLongerThanItsPictureShowsItsLastFrameOnce) {
    TestMovieRecipe recipe = MatroskaFfv1Pcm;
    recipe.frames = 10;
    recipe.extraSound = 0.5;
    auto m = Movie::open(movie("long", recipe), 0, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_GT(m->frameCount(), 10u);
    std::vector<std::uint8_t> picture(std::size_t{m->width()} * m->height() * 4);
    std::vector<int> shown;
    for (int steps = 0; steps < 50; ++steps) {
        m->decodeFrame();
        ASSERT_EQ(m->copyToBuffer(picture.data(), static_cast<std::int32_t>(m->width() * 4), m->height(), 0,
                                  0, MovieSurface32),
                  MovieResult::Ok);
        shown.push_back(patternFrame(picture[0]));
        if (m->frameNumber() + 1 == m->frameCount()) break;
        m->nextFrame();
    }
    const std::vector<int> want = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(shown, want);
    EXPECT_EQ(m->frameCount(), 10u);
}

} // namespace
} // namespace platform::test
