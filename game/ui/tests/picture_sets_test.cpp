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
#include <iterator>
#include <limits>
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

// A track preview layer over previews of the test's own: each track's bundle holds as many
// pictures as it is given; the layer reads them through the game's set loader.
class TrackPreview : public ::testing::Test {
protected:
    void SetUp() override {
        ui.init(1);
        saved = qvPictureSetLoader();
        qvPictureSetLoader() = loadPictureSet;
    }
    void TearDown() override { qvPictureSetLoader() = saved; }

    // The bundle "prev_<track>.res" holding <pictures>' first count pictures.
    void addPreview(const std::string& track, const std::string& pictures, int count) {
        engine::BundleWriter bundle;
        for (int i = 1; i <= count; ++i)
            bundle.add(numbered(pictures, i), tga());
        pak.add("data\\UI\\Res\\prev_" + track + ".res", bundle.build({}));
    }
    // The previews added so far mounted, and the layer with its picture loaded.
    void load() {
        files.addPak(pak, "previews.pak");
        std::string text;
        ASSERT_TRUE(engine::writeUIFile(
            {{"Root", {{"Type", "UIContainer"}, {"component", "Track Preview"}}},
             {"Track Preview", {{"Type", "UIBltComponent"}, {"Width", "64"}, {"Height", "48"}}}},
            text));
        engine::ParamFile cfg;
        cfg.loadText(text);
        preview.load("QvTrackPreview", cfg);
        picture = dynamic_cast<engine::UIBltComponent*>(preview.findComponent("Track Preview"));
        ASSERT_NE(picture, nullptr);
    }
    static std::string numbered(const std::string& pictures, int n) {
        return "UI\\Tex\\" + pictures + "_preview_0" + std::to_string(n) + ".tga";
    }
    // The texture's name the picture shows, "none" or "another" (not a texture map).
    std::string shown() const {
        const auto* texture = dynamic_cast<const engine::TextureMap*>(picture->texture());
        return texture ? texture->name : std::string(picture->texture() ? "another" : "none");
    }

    engine::test::TestTextureScope textures;
    engine::test::FileSystemFixture files;
    QvUIManager ui;
    engine::PakWriter pak;
    QvTrackPreviewLayer preview;
    engine::UIBltComponent* picture = nullptr;
    QvPictureSetLoader saved;
};

// The preview's pictures are read from the track's own bundle "prev_<track>.res", as the
// content build makes it: each track shows its own picture, and a track whose bundle is
// missing, or holds another track's pictures, shows none rather than the track before.
TEST_F(TrackPreview, ATrackPreviewTakesItsPicturesFromTheTracksOwnBundle) {
    addPreview("Valley", "Valley", 5);
    addPreview("Arena", "Arena", 5);
    addPreview("Mesa", "Valley", 5);
    ASSERT_NO_FATAL_FAILURE(load());
    const auto choose = [&](const char* track) {
        EXPECT_TRUE(preview.loadPreview(track)) << track;
        for (int i = 0; i < 3; ++i)
            preview.update(0.3f);
        return shown();
    };
    EXPECT_EQ(choose("Valley"), numbered("Valley", 1));
    EXPECT_EQ(choose("Arena"), numbered("Arena", 1));
    for (const char* without : {"Mesa", "Nowhere"})
        EXPECT_EQ(choose(without), "none") << without;
    EXPECT_EQ(choose("Valley"), numbered("Valley", 1));
}

// While its page is up the preview shows the track's pictures in turn, each for its time on
// the game's clock (however that time comes in frames), from the first again after a swap and
// on each showing; a track with fewer pictures turns through those it has, one without any
// shows none; clocks that are no time move nothing; a hidden preview stands still.
TEST_F(TrackPreview, TheTrackPreviewShowsItsPicturesInTurnOnTheGamesClock) {
    addPreview("Valley", "Valley", 5);
    addPreview("Dune", "Dune", 3);
    ASSERT_NO_FATAL_FAILURE(load());
    const auto choose = [&](const char* track) {
        ASSERT_TRUE(preview.loadPreview(track)) << track;
        // Up to the swap, and not a frame beyond it.
        for (int i = 0; i < 3 && preview.waiting(); ++i)
            preview.update(0.3f);
        ASSERT_FALSE(preview.waiting());
    };
    const float t = QvTrackPreviewLayer::PictureSeconds;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    preview.onPageActivated();
    choose("Valley");
    EXPECT_EQ(preview.pictures(), 5);
    struct Step {
        float dt;
        int picture;
    };
    const Step steps[] = {
        {t * 0.95f, 1}, {t * 0.1f, 2}, {t, 3},    {t / 2, 3}, {t / 2, 4}, {t, 5}, {t, 1}, // in turn, round
        {nan, 1},       {inf, 1},      {-inf, 1}, {-t, 1},    {0.0f, 1},                  // no time
        {t * 7, 3},                                                                       // a long frame
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        preview.update(steps[i].dt);
        EXPECT_EQ(shown(), numbered("Valley", steps[i].picture)) << "step " << i << " dt " << steps[i].dt;
    }
    // The longest frame lands on some picture of the track, and the next turn is the one after.
    preview.update(std::numeric_limits<float>::max());
    const int landed = preview.shownPicture();
    ASSERT_GE(landed, 0);
    ASSERT_LT(landed, 5);
    preview.update(t);
    EXPECT_EQ(shown(), numbered("Valley", (landed + 1) % 5 + 1));
    // A showing starts again from the first; hidden, the preview stands.
    preview.onPageDeactivated();
    preview.update(t * 1.5f);
    preview.onPageActivated();
    EXPECT_EQ(shown(), numbered("Valley", 1));
    preview.onPageDeactivated();
    preview.update(t * 3);
    EXPECT_EQ(shown(), numbered("Valley", 1));
    preview.onPageActivated();
    // Fewer pictures: those there are, from the first after the swap.
    preview.update(t * 1.5f);
    choose("Dune");
    EXPECT_EQ(preview.pictures(), 3);
    for (const int n : {1, 2, 3, 1}) {
        EXPECT_EQ(shown(), numbered("Dune", n));
        preview.update(t);
    }
    // None: nothing to show, however long.
    choose("Nowhere");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shown(), "none");
        preview.update(t);
    }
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
