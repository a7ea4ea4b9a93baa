// The preview's pieces the renderer's run relies on: the cameras chosen along the track, the
// frame halved into the picture, and the archive of the pictures, read back as the game reads
// it (the bundle mounted from the archive, each picture by the name the preview looks up).
#include "tools/content_build/preview_content.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/data_file.h"
#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "tools/content_build/content_build.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace content {
namespace {

TEST(PreviewContent, TheCamerasSpreadAlongTheTrackFromItsFirstAndRepeatWhenTooFew) {
    struct Case {
        int count;
        std::vector<int> chosen;
    };
    const Case cases[] = {{0, {}},
                          {-3, {}},
                          {1, {0, 0, 0, 0, 0}},
                          {3, {0, 1, 2, 0, 1}},
                          {5, {0, 1, 2, 3, 4}},
                          {8, {0, 1, 3, 4, 6}},
                          {1 << 30, {0, 214748364, 429496729, 644245094, 858993459}}};
    for (const Case& c : cases)
        EXPECT_EQ(previewCameras(c.count), c.chosen) << c.count;
}

TEST(PreviewContent, AHalvedPictureIsTheRoundedMeanOfEachTwoByTwoAndOpaque) {
    // 4 x 2 pixels in rows of 20 bytes (a pitch longer than the row), the alpha left random.
    const int pitch = 20;
    std::vector<std::uint8_t> frame(std::size_t(pitch) * 2, 7);
    const auto put = [&](int x, int y, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
        std::uint8_t* p = &frame[std::size_t(y * pitch + 4 * x)];
        p[0] = b, p[1] = g, p[2] = r, p[3] = 13;
    };
    put(0, 0, 0, 255, 10), put(1, 0, 0, 255, 11), put(0, 1, 0, 255, 10), put(1, 1, 1, 254, 10);
    put(2, 0, 255, 0, 0), put(3, 0, 255, 0, 0), put(2, 1, 255, 0, 0), put(3, 1, 255, 0, 0);
    const std::vector<std::uint8_t> half = halvedPicture(4, 2, frame.data(), pitch);
    EXPECT_EQ(half, (std::vector<std::uint8_t>{0, 255, 10, 255, 255, 0, 0, 255}));
    // What cannot be halved.
    EXPECT_TRUE(halvedPicture(1, 2, frame.data(), pitch).empty());
    EXPECT_TRUE(halvedPicture(4, 1, frame.data(), pitch).empty());
    EXPECT_TRUE(halvedPicture(4, 2, frame.data(), 15).empty()) << "a pitch shorter than a row";
    EXPECT_TRUE(halvedPicture(4, 2, nullptr, pitch).empty());
}

std::vector<std::vector<std::uint8_t>> pictures(int count) {
    std::vector<std::vector<std::uint8_t>> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(std::size_t(PreviewWidth) * PreviewHeight * 4, std::uint8_t(40 * i));
    return out;
}

TEST(PreviewContent, TheArchiveHoldsTheTracksBundleWithEachPictureByTheNameThePreviewSeeks) {
    ContentArchive archive;
    std::string error;
    ASSERT_TRUE(previewArchive("Valley", pictures(PreviewPictures), archive, &error)) << error;
    EXPECT_EQ(archive.name, "Preview_Valley.pak");
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(archiveImage(archive, bytes, &error)) << error;
    engine::test::FileSystemFixture files;
    const std::string path = files.folder.file(archive.name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_GE(files.paks->addArchive(path), 0);
    ASSERT_TRUE(files.data->mount("UI\\Res\\prev_Valley.res"));
    for (int i = 1; i <= PreviewPictures; ++i) {
        std::vector<std::uint8_t> tga;
        const std::string name = "UI\\Tex\\Valley_preview_0" + std::to_string(i) + ".tga";
        ASSERT_TRUE(engine::readDataFile(name, tga)) << name;
        ASSERT_EQ(tga.size(), 18u + std::size_t(PreviewWidth) * PreviewHeight * 4) << name;
        EXPECT_EQ(tga[12] | tga[13] << 8, PreviewWidth);
        EXPECT_EQ(tga[14] | tga[15] << 8, PreviewHeight);
        EXPECT_EQ(tga[18], std::uint8_t(40 * (i - 1))) << "the pictures in the cameras' order";
    }
    files.data->unmount("UI\\Res\\prev_Valley.res", false);
}

TEST(PreviewContent, AnArchiveIsRefusedForANameOrPicturesItCannotCarry) {
    ContentArchive archive;
    std::string error;
    for (const char* name : {"", "../Valley", "a\\b", "Val.ley", "x/y"}) {
        EXPECT_FALSE(previewArchive(name, pictures(PreviewPictures), archive, &error)) << name;
        EXPECT_FALSE(error.empty());
    }
    for (const int count : {0, PreviewPictures - 1, PreviewPictures + 1})
        EXPECT_FALSE(previewArchive("Valley", pictures(count), archive, &error)) << count;
    auto wrong = pictures(PreviewPictures);
    wrong[3].resize(wrong[3].size() - 4);
    EXPECT_FALSE(previewArchive("Valley", wrong, archive, &error));
    EXPECT_NE(error.find("picture 4"), std::string::npos) << error;
}

TEST(PreviewContent, TheBackgroundListTakesOnlyWholeLinesOfSetsTracksAndCameras) {
    std::vector<BackgroundShot> shots;
    std::string error;
    ASSERT_TRUE(parseBackgroundList("# the sets\nbackground bkg_atv_01 Valley 1  # first\n\n"
                                    "background bkg_qv_02 Arena 12\n",
                                    shots, &error))
        << error;
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_EQ(shots[1].set, "bkg_qv_02");
    EXPECT_EQ(shots[1].track, "Arena");
    EXPECT_EQ(shots[1].camera, 12);
    struct Case {
        const char* text;
        const char* reason;
    };
    const Case cases[] = {
        {"backdrop bkg_atv_01 Valley 1", ":1: a line is"},
        {"background bkg_atv_01 Valley", ":1: a line is"},
        {"background bkg_atv_01 Valley 1 2", ":1: a line is"},
        {"\nbackground atv_01 Valley 1", ":2: \"atv_01\" is not a background"},
        {"background bkg_ Valley 1", "not a background"},
        {"background bkg_../x Valley 1", "not a background"},
        {"background bkg_atv_01 ../Valley 1", "not a track"},
        {"background bkg_atv_01 Valley 0", "the camera"},
        {"background bkg_atv_01 Valley -1", "the camera"},
        {"background bkg_atv_01 Valley 1x", "the camera"},
        {"background bkg_atv_01 Valley nan", "the camera"},
        {"background bkg_atv_01 Valley 1\nbackground bkg_atv_01 Arena 2",
         ":2: the set bkg_atv_01 is named twice"},
    };
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(parseBackgroundList(c.text, shots, &error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
    }
}

// Each tile is its sixth of the frame, two across and three down, row by row, shaded and
// opaque; a frame of another size or a short pitch is refused.
TEST(PreviewContent, ABackgroundIsTheFrameShadedAndCutIntoSixTilesRowByRow) {
    const int pitch = BackgroundWidth * 4 + 12;
    std::vector<std::uint8_t> frame(std::size_t(pitch) * BackgroundHeight);
    const int w = BackgroundWidth / BackgroundTilesAcross, h = BackgroundHeight / BackgroundTilesDown;
    for (int y = 0; y < BackgroundHeight; ++y)
        for (int x = 0; x < BackgroundWidth; ++x) {
            std::uint8_t* p = &frame[std::size_t(y * pitch + 4 * x)];
            const int tile = (y / h) * BackgroundTilesAcross + x / w;
            p[0] = std::uint8_t(40 * tile), p[1] = 255, p[2] = std::uint8_t(x == 0 ? 128 : 0), p[3] = 0;
        }
    ContentArchive archive;
    std::string error;
    ASSERT_TRUE(addBackgroundSet("bkg_abs_01", BackgroundWidth, BackgroundHeight, frame.data(), pitch,
                                 archive, &error))
        << error;
    ASSERT_EQ(archive.bundles.size(), 1u);
    const ContentBundle& bundle = archive.bundles[0];
    EXPECT_EQ(bundle.name, "UI\\Res\\bkg_abs_01.res");
    ASSERT_EQ(bundle.files.size(), 6u);
    for (int tile = 0; tile < 6; ++tile) {
        const ContentFile& f = bundle.files[std::size_t(tile)];
        EXPECT_EQ(f.name, std::string("UI\\Tex\\bkg_abs_01") + char('a' + tile) + ".tga");
        ASSERT_EQ(f.bytes.size(), 18u + std::size_t(w) * h * 4);
        EXPECT_EQ(f.bytes[12] | f.bytes[13] << 8, w);
        EXPECT_EQ(f.bytes[14] | f.bytes[15] << 8, h);
        const std::uint8_t* first = &f.bytes[18];
        EXPECT_EQ(first[0], 40 * tile * BackgroundShade / 256) << tile;
        EXPECT_EQ(first[1], 255 * BackgroundShade / 256);
        EXPECT_EQ(first[2], tile % 2 == 0 ? 128 * BackgroundShade / 256 : 0) << "the frame's left edge";
        EXPECT_EQ(first[3], 255);
    }
    for (const auto& [width, height, p] :
         {std::tuple{BackgroundWidth - 2, BackgroundHeight, pitch},
          std::tuple{BackgroundWidth, BackgroundHeight + 2, pitch},
          std::tuple{BackgroundWidth, BackgroundHeight, BackgroundWidth * 4 - 4}})
        EXPECT_FALSE(addBackgroundSet("bkg_abs_01", width, height, frame.data(), p, archive, &error));
    EXPECT_FALSE(
        addBackgroundSet("../bkg", BackgroundWidth, BackgroundHeight, frame.data(), pitch, archive, &error));
    EXPECT_EQ(archive.bundles.size(), 1u) << "nothing added when refused";
}

// The list of our content names every set the menus' slide show asks for (as many of each kind
// as its layer's totals) and draws each from one of our tracks.
TEST(PreviewContent, OurBackgroundListDrawsEverySetTheSlideShowShowsFromOurTracks) {
    const std::filesystem::path root = KESTRUN_CONTENT;
    std::ifstream list(root / "ui" / "backgrounds.txt");
    const std::string text((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
    std::vector<BackgroundShot> shots;
    std::string error;
    ASSERT_TRUE(parseBackgroundList(text, shots, &error)) << error;
    std::ifstream layerFile(root / "ui" / "definitions" / "Background.lyr");
    engine::ParamFile layer;
    ASSERT_TRUE(layer.loadText(
        std::string((std::istreambuf_iterator<char>(layerFile)), std::istreambuf_iterator<char>())));
    ASSERT_TRUE(layer.selectSection("General"));
    std::set<std::string> listed;
    for (const BackgroundShot& shot : shots) {
        listed.insert(shot.set);
        EXPECT_TRUE(std::filesystem::exists(root / "tracks" / shot.track / "Replay.cam.txt")) << shot.track;
    }
    for (const auto& [kind, key] : {std::pair{"atv", "TotalATVImages"}, std::pair{"qv", "TotalQVImages"},
                                    std::pair{"abs", "TotalAbsImages"}}) {
        int total = 0;
        ASSERT_EQ(layer.readInts(key, &total, 1), 1) << key;
        EXPECT_GE(total, 1) << key;
        for (int n = 1; n <= total; ++n) {
            char set[32];
            std::snprintf(set, sizeof set, "bkg_%s_%02d", kind, n);
            EXPECT_TRUE(listed.count(set)) << set;
        }
    }
}

} // namespace
} // namespace content
