// A playing movie drawn through the device at chosen frames matches its kept pictures: the
// timeline's placements, moves, colour transforms and removals, and a sprite's own
// timeline inside the root's, reach the pixels through the material batches.
#include "engine/pc/shader_registers.h"
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/ui/flash/swf_player.h"
#include "tools/flash_build/flash_writer.h"

#include <gtest/gtest.h>

namespace {

using platform::test::Bgra;

// The target is 32 pixels across: a picture is 4 x 4 cells of 8 pixels, each read at its
// centre: R red, G green, B blue, . background.
constexpr int Cell = 8;

const char* const movieSource = R"(movie 32 32 10
shape red
  fill 255 0 0 255
  move 0 0
  line 8 0
  line 8 8
  line 0 8
  close
end
shape green
  fill 0 255 0 255 material 1
  move 0 0
  line 8 0
  line 8 8
  line 0 8
  close
end
sprite blink
  frame
    place green 1
  frame
    remove 1
end
frame
  place red 1 at 0 0
  place blink 2 at 24 0
frame
  move 1 at 8 8
frame
  move 1 at 16 16 multiply 0 0 255 255 add 0 0 255 0
  remove 2
)";

class FlashPlayerPictures : public pc::test::SceneDraw {
protected:
    void SetUp() override {
        SceneDraw::SetUp();
        pc::DisplayState& d = pc::displayState();
        d.displayWidth = d.displayHeight = int(kSize);
        d.uiScaleX = d.uiScaleY = 1.0f;
    }

    std::string picture(ui::SWFBlockPlayer& player, ui::SWFTagManager& manager) {
        manager.resetFrameItems();
        EXPECT_TRUE(player.draw());
        cache->applyRenderStateNow(platform::rs::CullMode, std::uint32_t(platform::Cull::None));
        const float white[4] = {1, 1, 1, 1};
        pc::vertexShaderConstants().setRegisters(pc::reg::ColourScale, white, 1);
        EXPECT_EQ(target->beginScene(), 1);
        for (ui::SWFMaterial* m : player.queuedMaterials())
            m->entry->draw();
        EXPECT_EQ(target->renderQueue(), 1);
        std::string out;
        for (int row = 0; row < int(kSize) / Cell; ++row) {
            for (int col = 0; col < int(kSize) / Cell; ++col) {
                const Bgra p = pixel(col * Cell + Cell / 2, row * Cell + Cell / 2);
                out += p.r > 128 ? 'R' : p.g > 128 ? 'G' : p.b > 128 ? 'B' : '.';
            }
            out += '\n';
        }
        return out;
    }
};

TEST_F(FlashPlayerPictures, FramesMatchTheirKeptPictures) {
    flashbuild::MovieSource source;
    flashbuild::BuiltMovie built;
    std::string error;
    ASSERT_TRUE(flashbuild::parseMovieSource(movieSource, source, error)) << error;
    ASSERT_TRUE(flashbuild::buildMovie(source, built, error)) << error;
    ui::SWFTagManager manager;
    manager.init(nullptr);
    ui::SWFMovie movie;
    ASSERT_TRUE(movie.loadFromBytes(built.movie, manager, &error)) << error;
    movie.createMaterialGeometry();
    ui::SWFPointerState pointer;
    ui::SWFBlockPlayer player;
    player.init(&movie, &manager, &pointer);
    player.attachPlayer();
    player.start();
    const char* const kept[] = {
        "R..G\n"
        "....\n"
        "....\n"
        "....\n",
        // The sprite runs its own frame 1: its green square goes.
        "....\n"
        ".R..\n"
        "....\n"
        "....\n",
        // Red through the colour transform becomes blue.
        "....\n"
        "....\n"
        "..B.\n"
        "....\n",
        // The wrap: frame 0 places the square back where frame 0 had it, the sprite anew.
        "R..G\n"
        "....\n"
        "....\n"
        "....\n",
    };
    for (int frame = 0; frame < 4; ++frame) {
        EXPECT_EQ(picture(player, manager), kept[frame]) << "frame " << frame;
        EXPECT_EQ(player.queuedMaterials().size(), frame == 0 || frame == 3 ? 2u : 1u) << frame;
        player.update(0.1f);
    }
    // The root's placement moves the whole movie: frame 1 again, 8 pixels to the right.
    ui::SWFMatrix moved;
    moved.tx = 160;
    player.root()->setPlacementMatrix(moved);
    EXPECT_EQ(picture(player, manager), "....\n"
                                        "..R.\n"
                                        "....\n"
                                        "....\n");
}

} // namespace
