// Movies made from sources read back through the game's movie reader, tag by tag.
#include "engine/ui/flash/swf_movie.h"
#include "tools/flash_build/flash_writer.h"

#include <gtest/gtest.h>

namespace {

struct Built {
    flashbuild::MovieSource source;
    flashbuild::BuiltMovie built;
    ui::SWFTagManager manager;
    ui::SWFMovie movie;
    ui::SWFFontList fonts;
    std::string error;
    bool ok = false;

    explicit Built(const std::string& text) {
        manager.init(nullptr);
        ok = flashbuild::parseMovieSource(text, source, error) && flashbuild::buildMovie(source, built, error) &&
             movie.loadFromBytes(built.movie, manager, &error) &&
             (built.fonts.empty() || fonts.read(built.fonts, &error));
    }
};

TEST(FlashBuild, BuildsASmallMovie) {
    Built b("movie 320 240 12\nshape box\n  fill 255 0 0 255\n  move 0 0\n  line 10 0\n  line 10 10\n  line 0 10\n  close\nend\n"
            "frame\n  place box 1 at 5 5\n");
    ASSERT_TRUE(b.ok) << b.error;
    EXPECT_EQ(b.movie.tags.size(), 1u);
}

} // namespace
