// The texture table and the texture-file lookup: which file a name loads from, one texture
// shared by the rows that lead to one file, load flags OR-ed per row, reloads, trimming, and
// what damaged files give.
#include "engine/render/texture_map_string_table.h"

#include "engine/core/data/tga_image.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/surface_geometry.h"
#include "engine/render/tests/render_test_support.h"
#include "engine/render/texture_file.h"
#include "engine/render/texture_map.h"
#include "platform/os/trace.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::TestTexture;

std::vector<std::uint8_t> tgaFile(int depth) {
    // An uncompressed true-colour image of 2 x 1.
    std::vector<std::uint8_t> t = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, std::uint8_t(depth), 0x20};
    t.resize(t.size() + 2 * std::size_t(depth / 8), 0x40);
    return t;
}

class Textures : public testing::Test {
protected:
    void files(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries) {
        data.add(entries);
    }
    int use(const char* name, std::uint32_t flags = 0) {
        const int row = table.add(name, nullptr);
        table.setUser(row, flags);
        return row;
    }
    TestTexture* loaded(int row) { return dynamic_cast<TestTexture*>(table.texture(row)); }

    test::TestTextureScope textures;
    test::TestDataFiles data;
    TextureMapStringTable table;
};

TEST_F(Textures, DxtIsLookedForFirstWhateverExtensionTheNameHas) {
    files({{"tex\\road.dxt", test::smallTextureFile()},
           {"tex\\road.tga", tgaFile(24)},
           {"tex\\kerb.tga", tgaFile(24)}});
    const int road = use("tex\\road.tga"), kerb = use("tex\\kerb");
    table.loadReferencedTextures();
    ASSERT_NE(loaded(road), nullptr);
    EXPECT_EQ(loaded(road)->formatCode, std::uint32_t(CodeArgb8888));
    EXPECT_EQ(loaded(road)->name, "tex\\road.dxt");
    ASSERT_NE(loaded(kerb), nullptr);
    EXPECT_EQ(loaded(kerb)->sourceLayout, std::uint32_t(Source888));
    EXPECT_EQ(loaded(kerb)->name, "tex\\kerb.tga");
}

TEST_F(Textures, EachTgaDepthGivesItsSourceLayout) {
    files({{"a.tga", tgaFile(16)}, {"b.tga", tgaFile(24)}, {"c.tga", tgaFile(32)}, {"d.tga", tgaFile(8)}});
    const struct {
        const char* name;
        std::uint32_t layout;
    } cases[] = {{"a", Source555}, {"b", Source888}, {"c", Source8888}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BaseTextureMap* t = loadTextureFile(c.name, 0, TextureBuildMips);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(static_cast<TestTexture*>(t)->sourceLayout, c.layout);
        EXPECT_EQ(t->flags, std::uint32_t(TextureBuildMips));
        EXPECT_EQ(t->width, 2);
        t->release();
    }
    EXPECT_EQ(loadTextureFile("d", 0, 0), nullptr); // 8 bits a pixel is not a true-colour image
}

TEST_F(Textures, RowsLeadingToOneFileShareOneTextureWithAReferenceEach) {
    files({{"sky.dxt", test::smallTextureFile()}});
    const int a = use("Sky"), b = use("sky.tga");
    table.loadReferencedTextures();
    ASSERT_NE(table.texture(a), nullptr);
    EXPECT_EQ(table.texture(a), table.texture(b));
    EXPECT_EQ(table.texture(a)->getRefCount(), 2);
    table.releaseObject(a);
    EXPECT_EQ(table.texture(a), nullptr);
    EXPECT_EQ(table.texture(b)->getRefCount(), 1);
}

TEST_F(Textures, FlagsOfEveryUseAreOrTogether) {
    files({{"grass.dxt", test::smallTextureFile()}});
    const int row = use("grass", 0);
    table.setUser(row, TextureBuildMips);
    table.setUser(row, 0x10);
    EXPECT_EQ(table.loadFlags(row), 0x12u);
    table.loadReferencedTextures();
    EXPECT_EQ(table.texture(row)->flags, 0x12u);
    EXPECT_EQ(table.useCount(row), 3);
}

int gTexturesMade = 0;

TEST_F(Textures, ReloadKeepsTexturesMarkedSoAndLoadsTheRestAgain) {
    setTextureMapMaker([](bool) -> TextureMap* {
        ++gTexturesMade;
        return new TestTexture;
    });
    files({{"keep.dxt", test::smallTextureFile()}, {"swap.dxt", test::smallTextureFile()}});
    const int keep = use("keep", TextureKeepOnReload), swap = use("swap"), missing = use("nowhere");
    table.loadReferencedTextures();
    BaseTextureMap* kept = table.texture(keep);
    gTexturesMade = 0;
    table.reloadTextures();
    EXPECT_EQ(table.texture(keep), kept);
    EXPECT_NE(table.texture(swap), nullptr);
    EXPECT_EQ(gTexturesMade, 1); // the texture of "swap" only
    EXPECT_EQ(table.texture(missing), nullptr);
}

TEST_F(Textures, AnAlternateNameLoadsInsteadOfTheRowName) {
    files({{"ui\\button_up.dxt", test::smallTextureFile(4, 2)}});
    const int row = use("ButtonUp");
    table.setAlternateName(row, "ui\\button_up");
    table.loadReferencedTextures();
    ASSERT_NE(table.texture(row), nullptr);
    EXPECT_EQ(table.texture(row)->width, 4);
}

TEST_F(Textures, TrimmingDropsTheUnusedRowsAtTheEndOnly) {
    use("a");
    table.add("b", nullptr);
    use("c");
    table.add("d", nullptr);
    table.add("e", nullptr);
    table.trimUnusedRows();
    EXPECT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.find("e"), -1);
    EXPECT_EQ(table.find("c"), 2);
    EXPECT_EQ(table.add("f", nullptr), 3);
    EXPECT_EQ(table.find("f"), 3);
}

TEST_F(Textures, AnimatedTexturesReadEveryFrameAndRefuseDamage) {
    TextureFileImage frame;
    frame.width = frame.height = 2;
    frame.levels.push_back({2, 2, std::vector<std::uint8_t>(16, 1)});
    std::vector<std::uint8_t> wrongVersion = writeAnimatedTexture({frame});
    wrongVersion[0] = 2;
    std::vector<std::uint8_t> cutFrame = writeAnimatedTexture({frame, frame});
    cutFrame.resize(cutFrame.size() - 4);
    files({{"flag.atx", writeAnimatedTexture({frame, frame, frame})},
           {"none.atx", writeAnimatedTexture({})},
           {"old.atx", wrongVersion},
           {"cut.atx", cutFrame}});
    BaseTextureMap* flag = loadTextureFile("flag", 0, 0);
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->frameCount(), 3);
    EXPECT_EQ(flag->flags, std::uint32_t(TextureAnimated));
    EXPECT_EQ(flag->width, 2);
    flag->currentFrame = 5;
    BaseTextureMap* second = flag->getFrame(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->currentFrame, 5);
    EXPECT_EQ(static_cast<TextureMap*>(second)->name, "flag.atx-Frame1");
    EXPECT_EQ(flag->getFrame(3), nullptr);
    flag->release();

    BaseTextureMap* none = loadTextureFile("none", 0, 0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->frameCount(), 0);
    none->release();
    EXPECT_EQ(loadTextureFile("old", 0, 0), nullptr);
    EXPECT_EQ(loadTextureFile("cut", 0, 0), nullptr);
}

TEST_F(Textures, ASurfaceTextureKeepsItsGeometryAndADamagedOneGivesNothing) {
    std::vector<std::uint8_t> dxs(SurfaceTextureHeaderBytes, 0);
    const std::vector<std::uint8_t> record = writeSurfaceGeometryRecord(GeometrySurfaceSource{});
    dxs.insert(dxs.end(), record.begin(), record.end());
    std::vector<std::uint8_t> damaged(dxs.begin(), dxs.end() - 6);
    files({{"decal.dxs", dxs}, {"broken.dxs", damaged}});
    BaseTextureMap* decal = loadTextureFile("decal", 0, 0);
    ASSERT_NE(decal, nullptr);
    auto* map = static_cast<TextureMap*>(decal);
    ASSERT_TRUE(map->geometry);
    ASSERT_NE(map->geometry->strips, nullptr);
    EXPECT_EQ(map->geometry->strips->vertexCount, 3u);
    decal->release();
    EXPECT_EQ(loadTextureFile("broken", 0, 0), nullptr);
}

TEST_F(Textures, ADamagedDxtGivesNoTextureAndNoFileGivesNull) {
    std::vector<std::uint8_t> cut = test::smallTextureFile();
    cut.resize(30);
    files({{"cut.dxt", cut}});
    const int row = use("cut");
    table.loadReferencedTextures();
    EXPECT_EQ(table.texture(row), nullptr);
    EXPECT_EQ(loadTextureFile("absent", 0, 0), nullptr);
}

} // namespace
} // namespace engine
