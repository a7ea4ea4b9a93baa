// The cursor: its state rules, its quad at the mouse position, and its PNG images drawn.
#include "engine/pc/tests/scene_draw_fixture.h"
#include "engine/pc/ui_cursor.h"

#include <gtest/gtest.h>
#include <png.h>

namespace pc {
namespace {

using platform::test::Bgra;
using platform::test::nearRgb;

TEST(UICursorState, OnlyForceChangesAStateThatIsNotUp) {
    UICursor cursor;
    const struct {
        std::int32_t state;
        bool force;
        std::int32_t result, after;
    } steps[] = {
        {2, false, 0, 2}, // a button goes down: up gives way without force
        {1, false, 0, 2}, // while down, an unforced change is refused
        {0, true, 2, 0},  // forced: the former state comes back
        {1, true, 0, 1},  {0, false, 0, 1},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(cursor.setState(s.state, s.force), s.result);
        EXPECT_EQ(cursor.cursorState, s.after);
    }
    EXPECT_EQ(cursor.previousState, 0);
    EXPECT_EQ(cursor.stateForced, 1);
}

TEST(UICursorState, TheQuadIsAStripFromTheLowerLeftCorner) {
    cursorPosition() = {100, 50};
    UICursor cursor;
    cursor.width = 16;
    cursor.height = 24;
    cursor.updateQuad();
    const float expected[4][2] = {{100, 74}, {100, 50}, {116, 74}, {116, 50}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(cursor.quad[i].x, expected[i][0]);
        EXPECT_FLOAT_EQ(cursor.quad[i].y, expected[i][1]);
    }
    cursorPosition() = {};
}

std::vector<std::uint8_t> png(std::uint32_t w, std::uint32_t h, std::uint32_t argb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels;
    for (std::uint32_t i = 0; i < w * h; ++i)
        for (int b = 0; b < 4; ++b)
            pixels.push_back(std::uint8_t(argb >> (8 * b)));
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr));
    return out;
}

class CursorDraw : public test::SceneDraw {};

TEST_F(CursorDraw, EachStateDrawsItsImageAtTheMousePosition) {
    content->add({{"Tex\\UIcursorUp.png", png(8, 6, 0xFFFF0000)},
                  {"Tex\\UICursorOver.png", png(8, 6, 0xFF00FF00)},
                  {"Tex\\UICursorDown.png", png(8, 6, 0x800000FF)}});
    UICursor cursor;
    ASSERT_TRUE(cursor.loadImages());
    EXPECT_FLOAT_EQ(cursor.width, 8);
    EXPECT_FLOAT_EQ(cursor.height, 6);
    cursorPosition() = {10, 12};
    const struct {
        std::int32_t state;
        Bgra inside;
    } cases[] = {{UICursor::Up, {0, 0, 255, 255}},
                 {UICursor::Over, {0, 255, 0, 255}},
                 {UICursor::Down, {128, 0, 0, 255}}};
    for (const auto& c : cases) {
        cursor.setState(c.state, true);
        target->beginScene();
        cursor.draw();
        EXPECT_TRUE(nearRgb(pixel(10, 12), c.inside, 4)) << c.state;
        EXPECT_TRUE(nearRgb(pixel(17, 17), c.inside, 4)) << c.state;
        EXPECT_TRUE(nearRgb(pixel(18, 12), {0, 0, 0, 255})) << c.state;
        EXPECT_TRUE(nearRgb(pixel(10, 18), {0, 0, 0, 255})) << c.state;
        EXPECT_TRUE(nearRgb(pixel(9, 11), {0, 0, 0, 255})) << c.state;
    }
    cursorPosition() = {};
}

TEST_F(CursorDraw, ADamagedOrMissingImageLeavesOnlyThatStateUndrawn) {
    std::vector<std::uint8_t> cut = png(8, 8, 0xFFFF0000);
    cut.resize(cut.size() / 2);
    content->add({{"Tex\\UIcursorUp.png", png(4, 4, 0xFFFF0000)}, {"Tex\\UICursorOver.png", cut}});
    test::TraceCollector traces{"Cursor"};
    UICursor cursor;
    EXPECT_FALSE(cursor.loadImages());
    EXPECT_NE(cursor.images[UICursor::Up], nullptr);
    EXPECT_EQ(cursor.images[UICursor::Over], nullptr);
    EXPECT_EQ(cursor.images[UICursor::Down], nullptr);
    EXPECT_EQ(traces.lines.size(), 2u);
    cursor.setState(UICursor::Over, true);
    target->beginScene();
    cursor.draw();
    EXPECT_TRUE(nearRgb(pixel(1, 1), {0, 0, 0, 255}));
}

TEST(DecodePng, RefusesWhatIsNotAPicture) {
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    std::string error;
    const std::vector<std::uint8_t> junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_FALSE(decodePng(junk.data(), junk.size(), w, h, pixels, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(decodePng(nullptr, 0, w, h, pixels, &error));
    const std::vector<std::uint8_t> good = png(3, 2, 0x11223344);
    ASSERT_TRUE(decodePng(good.data(), good.size(), w, h, pixels, &error)) << error;
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(pixels[0], 0x44);
    EXPECT_EQ(pixels[3], 0x11);
}

} // namespace
} // namespace pc
