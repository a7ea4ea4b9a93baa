// The layers' picture sets from the texture tables: each tile's texture by its letter (or a
// preview's number) inside the set's own bundle; a missing set or texture stops there.
#include "game/ui/qv_picture_sets.h"

#include "engine/core/data/bundle_writer.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/data_file.h"
#include "engine/core/data/pak_writer.h"
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "engine/render/tests/render_test_support.h"
#include "engine/render/texture_map.h"
#include "engine/ui/ui_file_writer.h"
#include "engine/ui/ui_icon_component.h"
#include "game/ui/core/qv_ui_manager.h"
#include "game/ui/layers/qv_background_layers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace game {
namespace {

std::vector<std::uint8_t> tga() {
    // An uncompressed true-colour image of 2 x 1.
    std::vector<std::uint8_t> t = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0x20};
    t.resize(t.size() + 6, 0x40);
    return t;
}

TEST(PictureSets, TilesNameTheirTexturesByLetterOrPreviewNumber) {
    EXPECT_EQ(pictureSetTexture("bkg_qv_01", 0), "bkg_qv_01a");
    EXPECT_EQ(pictureSetTexture("bkg_qv_01", 5), "bkg_qv_01f");
    EXPECT_EQ(pictureSetTexture("Dust_preview_0", 0), "Dust_preview_01");
    EXPECT_EQ(pictureSetTexture("Dust_preview_0", 4), "Dust_preview_05");
}

// The set's textures reach only through its bundle; a texture missing stops the set there.
TEST(PictureSets, ASetGivesItsBundlesTexturesToTheTilesUpToTheFirstMissing) {
    engine::test::TestTextureScope textures;
    engine::test::FileSystemFixture files;
    engine::BundleWriter whole, holed;
    for (char c = 'a'; c <= 'f'; ++c) {
        whole.add(std::string("UI\\Tex\\bkg_qv_01") + c + ".tga", tga());
        if (c != 'c') holed.add(std::string("UI\\Tex\\bkg_qv_02") + c + ".tga", tga());
    }
    engine::PakWriter pak;
    pak.add("data\\UI\\Res\\bkg_qv_01.res", whole.build({}));
    pak.add("data\\UI\\Res\\bkg_qv_02.res", holed.build({}));
    files.addPak(pak, "sets.pak");
    std::vector<std::unique_ptr<engine::UIBltComponent>> owned;
    std::vector<engine::UIComponent*> tiles;
    for (int i = 0; i < 6; ++i) {
        owned.push_back(std::make_unique<engine::UIBltComponent>());
        tiles.push_back(owned.back().get());
    }
    tiles.push_back(nullptr);
    ASSERT_TRUE(loadPictureSet("bkg_qv_01", tiles));
    for (const auto& tile : owned)
        EXPECT_NE(tile->texture(), nullptr);
    for (const auto& tile : owned)
        tile->loadTexture("", "none");
    EXPECT_FALSE(loadPictureSet("bkg_qv_02", tiles));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(owned[std::size_t(i)]->texture() != nullptr, i < 2) << i;
    EXPECT_FALSE(loadPictureSet("bkg_qv_09", tiles)) << "no such set";
}

// The preview's pictures are read from the track's own bundle "prev_<track>.res", as the
// content build makes it: each track shows its own picture, and a track whose bundle is
// missing, or holds another track's pictures, shows none rather than the track before.
TEST(PictureSets, ATrackPreviewTakesItsPicturesFromTheTracksOwnBundle) {
    engine::test::TestTextureScope textures;
    engine::test::FileSystemFixture files;
    QvUIManager ui;
    ui.init(1);
    const auto set = [](const std::string& pictures) {
        engine::BundleWriter bundle;
        for (int i = 1; i <= 5; ++i)
            bundle.add("UI\\Tex\\" + pictures + "_preview_0" + std::to_string(i) + ".tga", tga());
        return bundle.build({});
    };
    engine::PakWriter pak;
    pak.add("data\\UI\\Res\\prev_Valley.res", set("Valley"));
    pak.add("data\\UI\\Res\\prev_Arena.res", set("Arena"));
    pak.add("data\\UI\\Res\\prev_Mesa.res", set("Valley"));
    files.addPak(pak, "previews.pak");
    std::string text;
    ASSERT_TRUE(engine::writeUIFile(
        {{"Root", {{"Type", "UIContainer"}, {"component", "Track Preview"}}},
         {"Track Preview", {{"Type", "UIBltComponent"}, {"Width", "64"}, {"Height", "48"}}}},
        text));
    engine::ParamFile cfg;
    cfg.loadText(text);
    QvTrackPreviewLayer preview;
    preview.load("QvTrackPreview", cfg);
    auto* picture = dynamic_cast<engine::UIBltComponent*>(preview.findComponent("Track Preview"));
    ASSERT_NE(picture, nullptr);
    const QvPictureSetLoader saved = qvPictureSetLoader();
    qvPictureSetLoader() = loadPictureSet;
    const auto choose = [&](const char* track) {
        EXPECT_TRUE(preview.loadPreview(track)) << track;
        for (int i = 0; i < 3; ++i)
            preview.update(0.3f);
        const auto* shown = dynamic_cast<const engine::TextureMap*>(picture->texture());
        return shown ? shown->name : std::string(picture->texture() ? "another" : "none");
    };
    EXPECT_EQ(choose("Valley"), "UI\\Tex\\Valley_preview_01.tga");
    EXPECT_EQ(choose("Arena"), "UI\\Tex\\Arena_preview_01.tga");
    for (const char* without : {"Mesa", "Nowhere"})
        EXPECT_EQ(choose(without), "none") << without;
    EXPECT_EQ(choose("Valley"), "UI\\Tex\\Valley_preview_01.tga");
    qvPictureSetLoader() = saved;
}

// The previews the content build drew of our tracks: five pictures a track, each a picture of
// many colours (a frame that drew nothing, or only the sky, has few), no two alike.
TEST(PictureSets, EachOfOurTracksHasFivePicturesOfItsOwnForItsPreview) {
    for (const char* track : {"Valley", "Arena"}) {
        SCOPED_TRACE(track);
        engine::test::FileSystemFixture files;
        ASSERT_GE(files.paks->addArchive(std::string(KESTRUN_DATA) + "/Preview_" + track + ".pak"), 0)
            << "build the content first";
        const std::string bundle = std::string("UI\\Res\\prev_") + track + ".res";
        ASSERT_TRUE(files.data->mount(bundle));
        std::vector<std::vector<std::uint8_t>> seen;
        for (int i = 1; i <= 5; ++i) {
            std::vector<std::uint8_t> tga;
            const std::string name =
                std::string("UI\\Tex\\") + track + "_preview_0" + std::to_string(i) + ".tga";
            ASSERT_TRUE(engine::readDataFile(name, tga)) << name;
            ASSERT_GT(tga.size(), 18u);
            const int width = tga[12] | tga[13] << 8, height = tga[14] | tga[15] << 8, depth = tga[16];
            ASSERT_EQ(tga.size(), 18u + std::size_t(width) * std::size_t(height) * std::size_t(depth / 8))
                << name;
            EXPECT_EQ(width * 3, height * 4) << name << ": the screen's shape";
            std::set<std::uint32_t> colours;
            for (std::size_t at = 18; at + 2 < tga.size(); at += std::size_t(depth / 8) * 7)
                colours.insert(std::uint32_t(tga[at]) | std::uint32_t(tga[at + 1]) << 8 |
                               std::uint32_t(tga[at + 2]) << 16);
            EXPECT_GT(colours.size(), 1000u) << name;
            for (const auto& before : seen)
                EXPECT_NE(before, tga) << name << " is a picture before it";
            seen.push_back(std::move(tga));
        }
        files.data->unmount(bundle, false);
    }
}

} // namespace
} // namespace game
