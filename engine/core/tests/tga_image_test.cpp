#include "engine/core/data/tga_image.h"

#include "engine/core/tests/data_test_support.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

std::vector<std::uint8_t> tgaHeader(int type, int width, int height, int depth, int descriptor) {
    std::vector<std::uint8_t> h(18, 0);
    h[2] = std::uint8_t(type);
    h[12] = std::uint8_t(width);
    h[14] = std::uint8_t(height);
    h[16] = std::uint8_t(depth);
    h[17] = std::uint8_t(descriptor);
    return h;
}

// Pixel p of row r (as stored bottom-up) is filled with bytes (r * 16 + p + k).
std::vector<std::uint8_t> pixelOf(int r, int p, int bpp) {
    std::vector<std::uint8_t> px;
    for (int k = 0; k < bpp; ++k)
        px.push_back(std::uint8_t(r * 16 + p + k));
    return px;
}

std::vector<std::uint8_t> uncompressed(int w, int h, int depth, int descriptor) {
    auto file = tgaHeader(2, w, h, depth, descriptor);
    for (int r = 0; r < h; ++r)
        for (int p = 0; p < w; ++p) {
            auto px = pixelOf(r, p, depth / 8);
            file.insert(file.end(), px.begin(), px.end());
        }
    return file;
}

// Each row: one raw packet of the first pixel, then a run of the rest as copies of pixel 1.
std::vector<std::uint8_t> runLength(int w, int h, int depth) {
    auto file = tgaHeader(10, w, h, depth, 0);
    for (int r = 0; r < h; ++r) {
        file.push_back(0x00);
        auto px = pixelOf(r, 0, depth / 8);
        file.insert(file.end(), px.begin(), px.end());
        file.push_back(std::uint8_t(0x80 | (w - 2)));
        px = pixelOf(r, 1, depth / 8);
        file.insert(file.end(), px.begin(), px.end());
    }
    return file;
}

class TgaTest : public ::testing::Test {
protected:
    test::FileSystemFixture fx;
    PakWriter pak;
    int open(const char* name) { return fx.data->open(name); }
};

TEST_F(TgaTest, ReadsTypes2And10AtEveryDepth) {
    for (int depth : {16, 24, 32}) {
        pak.add("data\\up" + std::to_string(depth) + ".tga", uncompressed(3, 2, depth, 0));
        pak.add("data\\top" + std::to_string(depth) + ".tga", uncompressed(3, 2, depth, TgaTopFirst));
        pak.add("data\\rle" + std::to_string(depth) + ".tga", runLength(4, 2, depth));
    }
    fx.addPak(pak);
    for (int depth : {16, 24, 32}) {
        const int bpp = depth / 8;
        TgaImage image;
        int item = open(("up" + std::to_string(depth) + ".tga").c_str());
        ASSERT_EQ(tgaLoad(item, image), 1) << depth;
        EXPECT_EQ(image.header.descriptor & TgaTopFirst, TgaTopFirst);
        // Stored bottom-up: the last stored row comes first.
        EXPECT_EQ(std::vector<std::uint8_t>(image.pixels.begin(), image.pixels.begin() + bpp),
                  pixelOf(1, 0, bpp));
        EXPECT_EQ(std::vector<std::uint8_t>(image.pixels.end() - bpp, image.pixels.end()),
                  pixelOf(0, 2, bpp));
        fx.data->close(item);
        const std::uint8_t* before = image.pixels.data();
        item = open(("top" + std::to_string(depth) + ".tga").c_str());
        ASSERT_EQ(tgaLoad(item, image), 1);
        EXPECT_EQ(image.pixels.data(), before); // the buffer was reused
        EXPECT_EQ(std::vector<std::uint8_t>(image.pixels.begin(), image.pixels.begin() + bpp),
                  pixelOf(0, 0, bpp));
        fx.data->close(item);

        item = open(("rle" + std::to_string(depth) + ".tga").c_str());
        ASSERT_EQ(tgaLoad(item, image), 1) << depth;
        ASSERT_EQ(image.pixels.size(), std::size_t(4 * 2 * bpp));
        for (int p = 0; p < 4; ++p) {
            const auto expected = pixelOf(1, p == 0 ? 0 : 1, bpp);
            EXPECT_EQ(std::vector<std::uint8_t>(image.pixels.begin() + p * bpp,
                                                image.pixels.begin() + (p + 1) * bpp),
                      expected)
                << depth << " pixel " << p;
        }
        fx.data->close(item);
    }
}

TEST_F(TgaTest, DamagedImagesAreRefused) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"short header", std::vector<std::uint8_t>(10, 0)},
        {"no pixels", tgaHeader(2, 0, 2, 24, 0)},
        {"depth 8", uncompressed(2, 2, 8, 0)},
        {"colour-mapped type", tgaHeader(1, 2, 2, 24, 0)},
        {"short pixels", tgaHeader(2, 200, 200, 32, 0)},
        {"huge image", tgaHeader(2, 255, 255, 32, 0)},
        {"short run", tgaHeader(10, 4, 4, 24, 0)},
    };
    auto colourMap = uncompressed(2, 2, 24, 0);
    colourMap[1] = 1;
    cases.push_back({"colour map present", colourMap});
    auto rle = runLength(4, 2, 24);
    rle.resize(rle.size() - 2);
    cases.push_back({"run cut short", rle});
    for (std::size_t i = 0; i < cases.size(); ++i)
        pak.add("data\\bad" + std::to_string(i) + ".tga", cases[i].bytes);
    fx.addPak(pak);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        TgaImage image;
        const int item = open(("bad" + std::to_string(i) + ".tga").c_str());
        ASSERT_GE(item, 0);
        EXPECT_EQ(tgaLoad(item, image), 0) << cases[i].what;
        fx.data->close(item);
    }
}

TEST_F(TgaTest, WrittenImagesReadBack) {
    const std::uint8_t rgba[2 * 2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const std::uint16_t rgb565[2] = {0xFFFF, 0x07E0};
    ASSERT_EQ(tgaWrite24or32(rgba, 2, 2, fx.folder.file("a32.tga"), 0, 0), 1);
    ASSERT_EQ(tgaWrite24or32(rgba, 2, 2, fx.folder.file("a24.tga"), 0, 1), 1);
    ASSERT_EQ(tgaWrite16(rgb565, 2, 1, fx.folder.file("a16.tga"), 0, 0x7E0), 1);
    EXPECT_EQ(tgaWrite24(rgba, 2, 2, fx.folder.file("missing-folder/x.tga")), 0);
    for (const char* name : {"a32.tga", "a24.tga", "a16.tga"}) {
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(readHostFile(fx.folder.file(name), bytes));
        pak.add(std::string("data\\") + name, bytes);
    }
    fx.addPak(pak);
    TgaImage image;
    int item = open("a32.tga");
    ASSERT_EQ(tgaLoad(item, image), 1);
    // Written in memory order without the top-first bit, so loading swaps the rows.
    EXPECT_EQ(std::vector<std::uint8_t>(image.pixels.begin(), image.pixels.begin() + 4),
              (std::vector<std::uint8_t>{9, 10, 11, 12}));
    item = open("a24.tga");
    ASSERT_EQ(tgaLoad(item, image), 1);
    EXPECT_EQ(image.header.depth, 24);
    EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{9, 10, 11, 13, 14, 15, 1, 2, 3, 5, 6, 7}));
    item = open("a16.tga");
    ASSERT_EQ(tgaLoad(item, image), 1);
    // 5-6-5 white is 5-5-5 white; pure 6-bit green keeps its top 5 bits.
    EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{0xFF, 0x7F, 0xE0, 0x03}));
}

} // namespace
} // namespace engine
