#include "platform/movie/movie.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos) return true;
    return false;
}

// The game's process maps none of the movie libraries (nor what they load in turn) until a
// movie opens: a race or a menu without one does without them. In a process of its own,
// which no other test has made play a movie.
TEST(MovieLibraries, AreMappedOnlyOnceAMovieOpens) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const bool before =
                mapped("libavcodec.so") || mapped("libavformat.so") || mapped("libswscale.so");
            platform::MovieResult result = platform::MovieResult::Ok;
            const bool opened = platform::Movie::open("no-such-movie.mp4", 0, nullptr, &result) != nullptr;
            std::fprintf(stderr, "before %d after %d opened %d result %s\n", before, mapped("libavformat.so"),
                         opened, platform::movieResultText(result));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "before 0 after 1 opened 0 result no such file");
}

} // namespace
