// The movie's pictures as the player copies them: converted inside the movie's own memory
// whatever their size, in the colours their stream says it holds.
#include "platform/movie/movie.h"

#include "guarded_allocations.h"
#include "movie_fixture.h"

#include <utility>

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

} // namespace
} // namespace platform::test
