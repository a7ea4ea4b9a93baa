// Textures on the device through the texture table: every ".dxt" code that loads and the
// device format it becomes, the ".tga" depths and encodings, levels checked against the
// texture, mip levels built where the file has none, and cube textures from six faces.
#include "engine/pc/xbox_texture_map.h"

#include "engine/core/data/tga_image.h"
#include "engine/pc/tests/render_content.h"
#include "platform/gfx/block_encoder.h"
#include "platform/gfx/pixel_format.h"
#include "platform/gfx/tests/device_fixture.h"

#include <cstring>
#include <memory>

namespace pc {
namespace {

using namespace platform;
using engine::TextureFileImage;

class DeviceTextures : public platform::test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        content = std::make_unique<pc::test::RenderContent>(device_.get());
    }
    void TearDown() override {
        content.reset();
        DeviceTest::TearDown();
    }
    XboxTextureMap* load(const char* name, std::uint32_t flags = 0) {
        engine::TextureMapStringTable& t = content->tables.textures;
        const int row = t.add(name, nullptr);
        t.setUser(row, flags);
        t.loadReferencedTextures();
        return dynamic_cast<XboxTextureMap*>(t.texture(row));
    }
    // The bytes of a level of a texture's device image.
    std::vector<std::uint8_t> levelBytes(XboxTextureMap* t, std::uint32_t level = 0) {
        auto* texture = static_cast<Texture*>(t->deviceTexture());
        SurfaceDesc desc;
        texture->getLevelDesc(level, &desc);
        LockedRect r;
        EXPECT_EQ(texture->lockRect(level, &r, nullptr, lock::ReadOnly), Result::Ok);
        const std::uint32_t pitch = formatPitch(desc.format, desc.width),
                            rows = formatRows(desc.format, desc.height);
        std::vector<std::uint8_t> out;
        for (std::uint32_t y = 0; y < rows; ++y) {
            const auto* row =
                static_cast<const std::uint8_t*>(r.bits) + std::size_t(y) * std::size_t(r.pitch);
            out.insert(out.end(), row, row + pitch);
        }
        texture->unlockRect(level);
        return out;
    }

    std::unique_ptr<pc::test::RenderContent> content;
};

TextureFileImage fileImage(std::uint32_t code, std::uint32_t w, std::uint32_t h,
                           std::vector<std::uint8_t> bytes) {
    TextureFileImage t;
    t.formatCode = code;
    t.width = w;
    t.height = h;
    t.levels.push_back({w, h, std::move(bytes)});
    return t;
}

std::vector<std::uint8_t> repeat(std::initializer_list<std::uint8_t> texel, std::size_t count) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < count; ++i)
        out.insert(out.end(), texel);
    return out;
}

TEST_F(DeviceTextures, EachCodeBecomesADeviceFormatWithItsTexels) {
    std::vector<std::uint8_t> dxt1(8, 0), dxt5(16, 0);
    encodeCompressed(Format::Dxt1, repeat({0, 0, 255, 255}, 16).data(), 4, 4, dxt1.data());
    encodeCompressed(Format::Dxt5, repeat({0, 255, 0, 128}, 16).data(), 4, 4, dxt5.data());
    const struct {
        const char* name;
        std::uint32_t code;
        std::vector<std::uint8_t> file;
        Format format;
        std::vector<std::uint8_t> texels; // level 0 as the device holds it
    } cases[] = {
        {"true colour", 200, repeat({1, 2, 3, 4}, 16), Format::A8R8G8B8, repeat({1, 2, 3, 4}, 16)},
        {"8888 layout", 30, repeat({9, 8, 7, 6}, 16), Format::A8R8G8B8, repeat({9, 8, 7, 6}, 16)},
        {"888 layout widened", 16, repeat({10, 20, 30}, 16), Format::X8R8G8B8, repeat({10, 20, 30, 255}, 16)},
        {"555 layout", 17, repeat({0x1F, 0x7C}, 16), Format::X1R5G5B5, repeat({0x1F, 0x7C}, 16)},
        {"565 layout", 18, repeat({0xE0, 0x07}, 16), Format::R5G6B5, repeat({0xE0, 0x07}, 16)},
        {"1555 layout", 28, repeat({0x00, 0x80}, 16), Format::A1R5G5B5, repeat({0x00, 0x80}, 16)},
        {"4444 layout", 29, repeat({0x21, 0x43}, 16), Format::A4R4G4B4, repeat({0x21, 0x43}, 16)},
        {"luminance", 57, repeat({200}, 16), Format::L8, repeat({200}, 16)},
        {"DXT1", 38, dxt1, Format::Dxt1, dxt1},
        {"DXT1 of the older code", 37, dxt1, Format::Dxt1, dxt1},
        {"DXT5", 54, dxt5, Format::Dxt5, dxt5},
        {"DXT2", 48, dxt5, Format::Dxt2, dxt5},
        {"DXT3", 50, dxt5, Format::Dxt3, dxt5},
        {"DXT4", 52, dxt5, Format::Dxt4, dxt5},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "t" + std::to_string(++n);
        content->add({{name + ".dxt", engine::writeTextureImage(fileImage(c.code, 4, 4, c.file))}});
        XboxTextureMap* t = load(name.c_str());
        ASSERT_NE(t, nullptr);
        ASSERT_NE(t->deviceTexture(), nullptr);
        EXPECT_EQ(t->deviceTexture()->format(), c.format);
        EXPECT_EQ(t->imageFormat, std::int32_t(c.code));
        EXPECT_EQ(levelBytes(t), c.texels);
    }
}

TEST_F(DeviceTextures, PaletteIndicesAreUnswizzledThroughThePalette) {
    TextureFileImage t = fileImage(56, 4, 2, {0, 1, 2, 3, 4, 5, 6, 7});
    t.paletteCount = 8;
    for (std::uint32_t i = 0; i < 256; ++i)
        t.palette[i] = 0xFF000000u | i;
    t.header = engine::TextureHeaderOlderLayout; // code 56 is 6 there
    content->add({{"pal.dxt", engine::writeTextureImage(t)}});
    XboxTextureMap* map = load("pal");
    ASSERT_NE(map, nullptr);
    const std::vector<std::uint8_t> texels = levelBytes(map);
    // Texel i goes to (x, y) from its interleaved bits: x0 y0 x1.
    const std::uint8_t want[2][4] = {{0, 1, 4, 5}, {2, 3, 6, 7}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(texels[std::size_t(y * 4 + x) * 4], want[y][x]) << x << "," << y;
            EXPECT_EQ(texels[std::size_t(y * 4 + x) * 4 + 3], 0xFF);
        }
}

TEST_F(DeviceTextures, StoredLevelsAreCopiedAndMissingOnesBuiltFromTheFirst) {
    TextureFileImage two = fileImage(200, 4, 4, repeat({0, 0, 255, 255}, 16));
    two.levels.push_back({2, 2, repeat({0, 255, 0, 255}, 4)});
    content->add(
        {{"two.dxt", engine::writeTextureImage(two)},
         {"one.dxt", engine::writeTextureImage(fileImage(200, 16, 8, repeat({0, 0, 200, 255}, 128)))}});
    XboxTextureMap* stored = load("two", engine::TextureBuildMips);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->deviceTexture()->levelCount(), 2u);
    EXPECT_EQ(levelBytes(stored, 1), repeat({0, 255, 0, 255}, 4)); // as stored, not filtered
    // One level asked with mip maps: halve the smaller side while it is 4 or more: 8, 4.
    XboxTextureMap* built = load("one", engine::TextureBuildMips);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->deviceTexture()->levelCount(), 2u);
    EXPECT_EQ(levelBytes(built, 1), repeat({0, 0, 200, 255}, 32)); // filled, not left empty
}

TEST_F(DeviceTextures, CompressedLevelsBuiltFromTheFirstDecodeToItsColour) {
    std::vector<std::uint8_t> blocks(platform::levelBytes(Format::Dxt1, 8, 8));
    encodeCompressed(Format::Dxt1, repeat({255, 0, 0, 255}, 64).data(), 8, 8, blocks.data());
    content->add({{"sea.dxt", engine::writeTextureImage(fileImage(38, 8, 8, blocks))}});
    XboxTextureMap* sea = load("sea", engine::TextureBuildMips);
    ASSERT_NE(sea, nullptr);
    ASSERT_EQ(sea->deviceTexture()->levelCount(), 2u); // 8, 4
    std::vector<std::uint8_t> decoded(4 * 4 * 4);
    decodeCompressed(Format::Dxt1, levelBytes(sea, 1).data(), 4, 4, decoded.data());
    EXPECT_EQ(decoded, repeat({255, 0, 0, 255}, 16));
}

std::vector<std::uint8_t> tgaFile(std::uint8_t type, std::uint8_t depth, std::vector<std::uint8_t> pixels) {
    const std::uint8_t header[18] = {0, 0, type, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, depth, 0x20};
    std::vector<std::uint8_t> t(sizeof header + pixels.size());
    std::memcpy(t.data(), header, sizeof header);
    std::copy(pixels.begin(), pixels.end(), t.begin() + sizeof header);
    return t;
}

TEST_F(DeviceTextures, TgaImagesOfEachDepthAndEncoding) {
    const std::vector<std::uint8_t> rgb = {0, 0, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90};
    // Run-length: a run of 3 black pixels, then one raw pixel.
    const std::vector<std::uint8_t> rle = {0x82, 0, 0, 0, 0x00, 1, 2, 3};
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        Format format;
        std::vector<std::uint8_t> texels;
    } cases[] = {
        {"24 bits: black gets alpha 0",
         tgaFile(2, 24, rgb),
         Format::X8R8G8B8,
         {0, 0, 0, 0, 10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255}},
        {"32 bits copied", tgaFile(2, 32, repeat({1, 2, 3, 4}, 4)), Format::A8R8G8B8,
         repeat({1, 2, 3, 4}, 4)},
        {"16 bits widened into a texture of 4 bytes a texel", tgaFile(2, 16, repeat({0x1F, 0x00}, 4)),
         Format::X8R8G8B8, repeat({248, 0, 0, 255}, 4)},
        {"run-length",
         tgaFile(10, 24, rle),
         Format::X8R8G8B8,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 255}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "img" + std::to_string(++n);
        content->add({{name + ".tga", c.file}});
        XboxTextureMap* t = load((name + ".tga").c_str());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, 2);
        EXPECT_EQ(t->deviceTexture()->format(), c.format);
        EXPECT_EQ(levelBytes(t), c.texels);
    }
}

TEST_F(DeviceTextures, ATgaWithMipMapsHasTheWholeChainFiltered) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 4; ++i) // 2 x 2: red, green, blue, white
        pixels.insert(pixels.end(),
                      {std::uint8_t(i == 2 || i == 3 ? 255 : 0), std::uint8_t(i == 1 || i == 3 ? 255 : 0),
                       std::uint8_t(i == 0 || i == 3 ? 255 : 0), 255});
    content->add({{"quad.tga", tgaFile(2, 32, pixels)}});
    XboxTextureMap* t = load("quad", engine::TextureBuildMips);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->deviceTexture()->levelCount(), 2u);
    EXPECT_EQ(levelBytes(t, 1), (std::vector<std::uint8_t>{127, 127, 127, 255}));
}

TEST_F(DeviceTextures, LayoutsWithoutADeviceFormatGiveNoTexture) {
    const platform::TraceSink quiet =
        platform::setTraceSink([](TraceLevel, std::string_view, std::string_view) {});
    std::vector<std::uint8_t> file = engine::writeTextureImage(fileImage(200, 2, 2, repeat({1, 1, 1, 1}, 4)));
    const std::uint32_t layout4 = 45;
    std::memcpy(file.data() + 4, &layout4, 4);
    content->add({{"odd.dxt", file}});
    EXPECT_EQ(load("odd"), nullptr);
    platform::setTraceSink(quiet);
}

TEST_F(DeviceTextures, ACubeIsMadeOnceFromSixSquareFacesAndShared) {
    const std::uint32_t colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    for (int i = 0; i < 6; ++i)
        content->add(
            {{"sky0" + std::to_string(i) + ".dxt",
              pc::test::argbTexture(4, 4, [&](std::uint32_t, std::uint32_t) { return colours[i]; })}});
    engine::BaseTextureMap* cube = engine::loadTextureFile("Sky.dxt", 0, engine::TextureCube);
    ASSERT_NE(cube, nullptr);
    engine::BaseTextureMap* again = engine::loadTextureFile("sky", 0, engine::TextureCube);
    EXPECT_EQ(again, cube);
    again->release();
    auto* map = dynamic_cast<XboxCubeTextureMap*>(cube);
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->deviceTexture()->isCube());
    EXPECT_EQ(map->width, 4);
    EXPECT_EQ(static_cast<const XboxTextureMap*>(map->face(0))->deviceTexture(),
              nullptr); // given to the cube

    // Each direction shows its face's colour.
    plainStates();
    device_->setTexture(0, map->deviceTexture());
    device_->setTextureStageState(0, tss::ColorArg1, ta::Texture);
    const float directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    struct Vertex {
        float x, y, z, rhw;
        std::uint32_t diffuse;
        float u, v, w;
    };
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        clear(0xFF000000);
        const float* d = directions[f];
        const Vertex v[4] = {{0, 0, 0.5f, 1, ~0u, d[0], d[1], d[2]},
                             {kSize, 0, 0.5f, 1, ~0u, d[0], d[1], d[2]},
                             {0, kSize, 0.5f, 1, ~0u, d[0], d[1], d[2]},
                             {kSize, kSize, 0.5f, 1, ~0u, d[0], d[1], d[2]}};
        device_->setFVF(fvf::XyzRhw | fvf::Diffuse | fvf::Tex1 | fvf::texCoordSize3(0));
        device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(Vertex));
        const std::uint32_t c = colours[f];
        EXPECT_TRUE(platform::test::nearRgb(pixel(16, 16),
                                            {int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF), 0}));
    }
    device_->setTexture(0, nullptr);
    cube->release();
}

TEST_F(DeviceTextures, ACubeWithAMissingOrNonSquareFaceIsNotMade) {
    const platform::TraceSink quiet =
        platform::setTraceSink([](TraceLevel, std::string_view, std::string_view) {});
    for (int i = 0; i < 5; ++i)
        content->add({{"box0" + std::to_string(i) + ".dxt",
                       pc::test::argbTexture(4, 4, [](auto, auto) { return ~0u; })}});
    EXPECT_EQ(engine::loadTextureFile("box", 0, engine::TextureCube), nullptr);
    content->add({{"box05.dxt", pc::test::argbTexture(4, 2, [](auto, auto) { return ~0u; })}});
    EXPECT_EQ(engine::loadTextureFile("box", 0, engine::TextureCube), nullptr);
    platform::setTraceSink(quiet);
}

} // namespace
} // namespace pc
