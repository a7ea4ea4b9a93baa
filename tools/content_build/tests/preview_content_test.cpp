// The preview's pieces the renderer's run relies on: the cameras chosen along the track, the
// frame halved into the picture, and the archive of the pictures, read back as the game reads
// it (the bundle mounted from the archive, each picture by the name the preview looks up).
#include "tools/content_build/preview_content.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/data_file.h"
#include "engine/core/tests/data_test_support.h"
#include "tools/content_build/content_build.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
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

} // namespace
} // namespace content
