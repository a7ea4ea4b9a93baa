// The ".dxt" and ".atx" layouts: what the writer makes reads back field for field, in both
// header layouts, and every damaged image is refused with its reason.
#include "engine/render/texture_file.h"

#include <gtest/gtest.h>

#include <cstring>

namespace engine {
namespace {

TextureFileImage image(std::uint32_t code, std::uint32_t w, std::uint32_t h, std::uint32_t levels) {
    TextureFileImage t;
    t.formatCode = code;
    t.width = w;
    t.height = h;
    const TexelLayout layout = texelLayoutOfCode(code);
    for (std::uint32_t l = 0; l < levels; ++l) {
        TextureFileLevel level;
        level.width = std::max(1u, w >> l);
        level.height = std::max(1u, h >> l);
        level.bytes.resize(texelLevelBytes(layout, level.width, level.height));
        for (std::size_t i = 0; i < level.bytes.size(); ++i)
            level.bytes[i] = std::uint8_t(i * 7 + l);
        t.levels.push_back(level);
    }
    return t;
}

bool read(const std::vector<std::uint8_t>& bytes, TextureFileImage& out, std::string& error) {
    ByteReader in(bytes);
    return readTextureImage(in, out, &error);
}

void expectSame(const TextureFileImage& a, const TextureFileImage& b) {
    EXPECT_EQ(a.header, b.header);
    EXPECT_EQ(a.formatCode, b.formatCode);
    EXPECT_EQ(a.paletteCount, b.paletteCount);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.palette, b.palette);
    ASSERT_EQ(a.levels.size(), b.levels.size());
    for (std::size_t l = 0; l < a.levels.size(); ++l) {
        EXPECT_EQ(a.levels[l].width, b.levels[l].width);
        EXPECT_EQ(a.levels[l].height, b.levels[l].height);
        EXPECT_EQ(a.levels[l].bytes, b.levels[l].bytes);
    }
}

TEST(TextureFile, EveryLoadedCodeRoundTripsInBothLayouts) {
    const struct {
        std::uint32_t code;
        std::uint32_t header;
    } cases[] = {{CodeDxt1, 2},
                 {CodeDxt5, 2},
                 {47, 2},
                 {49, 2},
                 {51, 2},
                 {CodeArgb8888, 2},
                 {16, 2},
                 {17, 2},
                 {18, 2},
                 {28, 2},
                 {29, 2},
                 {CodeL8, 2},
                 {CodePaletted, 2 | TextureHeaderStreamed},
                 {CodeDxt1, 1},
                 {CodePaletted, 1},
                 {CodeL8, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " header " << c.header);
        TextureFileImage written = image(c.code, 16, 8, 3);
        written.header = c.header;
        written.paletteCount = written.hasPalette() ? 200 : 0;
        if (written.hasPalette())
            for (std::size_t i = 0; i < 256; ++i)
                written.palette[i] = 0xFF000000u | std::uint32_t(i * 0x010203);
        TextureFileImage back;
        std::string error;
        ASSERT_TRUE(read(writeTextureImage(written), back, error)) << error;
        expectSame(written, back);
        EXPECT_EQ(back.streamed(), (c.header & TextureHeaderStreamed) != 0);
    }
}

TEST(TextureFile, OlderLayoutCodesOneToSevenStandForTheNewerCodes) {
    const std::uint32_t newer[8] = {0, 38, 48, 50, 52, 54, 56, 57};
    for (std::uint32_t older = 1; older <= 7; ++older) {
        TextureFileImage written = image(newer[older], 4, 4, 1);
        written.header = TextureHeaderOlderLayout;
        std::vector<std::uint8_t> bytes = writeTextureImage(written);
        std::uint32_t stored;
        std::memcpy(&stored, bytes.data() + 4, 4);
        EXPECT_EQ(stored, older);
        TextureFileImage back;
        std::string error;
        ASSERT_TRUE(read(bytes, back, error)) << error;
        EXPECT_EQ(back.formatCode, newer[older]);
    }
}

TEST(TextureFile, ALevelCountOfZeroReadsOneLevel) {
    std::vector<std::uint8_t> bytes = writeTextureImage(image(CodeArgb8888, 2, 2, 1));
    bytes[12] = 0; // the newer layout's level count follows the palette count
    TextureFileImage back;
    std::string error;
    ASSERT_TRUE(read(bytes, back, error)) << error;
    EXPECT_EQ(back.levels.size(), 1u);
}

TEST(TextureFile, DamagedImagesAreRefusedWithTheirReason) {
    const auto word = [](std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
        std::memcpy(&b[at], &v, 4);
    };
    const std::vector<std::uint8_t> good = writeTextureImage(image(CodeArgb8888, 4, 2, 2));
    // Newer layout: header, code, palette count, levels, width, height, then the smallest level.
    const struct {
        const char* name;
        std::size_t at;
        std::uint32_t value;
        const char* reason;
    } cases[] = {
        {"layout code of palette indices", 4, 4, "names no texture layout"},
        {"unknown code", 4, 999, "names no texture layout"},
        {"zero width", 16, 0, "outside 1 to 8192"},
        {"huge height", 20, 9000, "outside 1 to 8192"},
        {"more levels than the size has", 12, 4, "levels where the size has"},
        {"smallest level of the wrong size", 24, 3, "where the texture needs"},
        {"byte count of another size", 32, 9, "bytes where its size needs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = good;
        word(bytes, c.at, c.value);
        TextureFileImage back;
        std::string error;
        EXPECT_FALSE(read(bytes, back, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    for (std::size_t cut : {std::size_t(8), std::size_t(22), good.size() - 1}) {
        SCOPED_TRACE(cut);
        TextureFileImage back;
        std::string error;
        EXPECT_FALSE(read({good.begin(), good.begin() + std::ptrdiff_t(cut)}, back, error));
    }
}

TEST(TextureFile, SwizzledTexelsInterleaveXAndYBitsUntilOneSideRunsOut) {
    std::uint32_t x, y;
    swizzledPosition(0b1011, 4, 4, x, y); // x from bits 0 and 2, y from bits 1 and 3
    EXPECT_EQ(x, 0b01u);
    EXPECT_EQ(y, 0b11u);
    // 8 x 2: one y bit, then the rest of x.
    swizzledPosition(0b1101, 8, 2, x, y);
    EXPECT_EQ(x, 0b111u);
    EXPECT_EQ(y, 0u);
    std::vector<bool> seen(8 * 2);
    for (std::uint32_t i = 0; i < 16; ++i) {
        swizzledPosition(i, 8, 2, x, y);
        ASSERT_LT(x, 8u);
        ASSERT_LT(y, 2u);
        EXPECT_FALSE(seen[y * 8 + x]);
        seen[y * 8 + x] = true;
    }
}

TEST(TextureFile, AnimatedTextureHeaderIsCheckedBeforeItsFrames) {
    const std::vector<std::uint8_t> good =
        writeAnimatedTexture({image(CodeL8, 2, 2, 1), image(CodeL8, 2, 2, 1)});
    std::uint32_t count = 0;
    std::string error;
    ByteReader in(good);
    ASSERT_TRUE(readAnimatedTextureHeader(in, count, &error)) << error;
    EXPECT_EQ(count, 2u);
    TextureFileImage frame;
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(readTextureImage(in, frame, &error)) << error;
    EXPECT_EQ(in.remaining(), 0u);

    const struct {
        std::size_t at;
        std::uint32_t value;
        const char* reason;
    } cases[] = {{0, 2, "version 2 is not 1"}, {8, 1, "reserved word"}, {4, 100000, "do not fit"}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        std::memcpy(&bytes[c.at], &c.value, 4);
        ByteReader damaged(bytes);
        EXPECT_FALSE(readAnimatedTextureHeader(damaged, count, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

} // namespace
} // namespace engine
