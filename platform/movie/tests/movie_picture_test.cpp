// The movie's pictures as the player copies them: converted inside the movie's own memory
// whatever their size, in the colours their stream says it holds.
#include "platform/movie/movie.h"

#include "guarded_allocations.h"
#include "movie_fixture.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::test {
namespace {

using MoviePicture = MovieFolder;

// The scaler's vector code works in blocks of pixels; rows of other widths, and the last
// row, must still land in memory the movie owns.
TEST_F(MoviePicture, PicturesOfAnyWidthAreConvertedInsideTheMoviesMemory) {
    const std::pair<int, int> sizes[] = {{31, 16}, {2, 2}, {30, 2}, {33, 17}, {62, 18}, {64, 48}};
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        TestMovieRecipe recipe;
        recipe.width = width;
        recipe.height = height;
        recipe.frames = 3;
        recipe.pixelFormat = AV_PIX_FMT_YUV420P;
        recipe.audio = AV_CODEC_ID_NONE;
        const std::string file = movie("picture.mkv", recipe);
        const GuardedAllocations guard;
        {
            auto m = Movie::open(file, 0, nullptr);
            ASSERT_NE(m, nullptr);
            for (int frame = 0; frame < recipe.frames; ++frame) {
                m->decodeFrame();
                m->nextFrame();
            }
        }
        EXPECT_EQ(guard.overwritten(), 0u);
    }
}

// Each quadrant's colour, read in the middle of the quadrant, is the pattern's colour.
TEST_F(MoviePicture, ColoursFollowTheMatrixAndTheRangeTheStreamNames) {
    struct Case {
        const char* name;
        AVColorSpace space;
        AVColorRange range;
    };
    const Case cases[] = {
        {"BT.601, studio range", AVCOL_SPC_SMPTE170M, AVCOL_RANGE_MPEG},
        {"BT.709, studio range", AVCOL_SPC_BT709, AVCOL_RANGE_MPEG},
        {"BT.709, full range", AVCOL_SPC_BT709, AVCOL_RANGE_JPEG},
        {"BT.601, full range", AVCOL_SPC_BT470BG, AVCOL_RANGE_JPEG},
        {"unnamed: BT.601, studio range", AVCOL_SPC_UNSPECIFIED, AVCOL_RANGE_UNSPECIFIED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMovieRecipe recipe;
        recipe.frames = 2;
        recipe.audio = AV_CODEC_ID_NONE;
        recipe.pixelFormat = AV_PIX_FMT_YUV444P;
        recipe.colorSpace = c.space;
        recipe.colorRange = c.range;
        auto m = Movie::open(movie("colours.mkv", recipe), 0, nullptr);
        ASSERT_NE(m, nullptr);
        m->decodeFrame();
        const int w = static_cast<int>(m->width()), h = static_cast<int>(m->height());
        std::vector<std::uint8_t> picture(static_cast<std::size_t>(w) * h * 4);
        ASSERT_EQ(m->copyToBuffer(picture.data(), w * 4, static_cast<std::uint32_t>(h), 0, 0, MovieSurface32),
                  MovieResult::Ok);
        for (const auto& [x, y] :
             {std::pair{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}}) {
            const PatternColour want = patternColour(0, x, y, w, h);
            const std::uint8_t* p = picture.data() + (static_cast<std::size_t>(y) * w + x) * 4;
            EXPECT_NEAR(p[0], want.b, 3) << "blue at " << x << "," << y;
            EXPECT_NEAR(p[1], want.g, 3) << "green at " << x << "," << y;
            EXPECT_NEAR(p[2], want.r, 3) << "red at " << x << "," << y;
        }
    }
}

} // namespace
} // namespace platform::test
