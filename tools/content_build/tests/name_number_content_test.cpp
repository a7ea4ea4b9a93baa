// The racers' plates of the content: every vehicle carries the blank plate on both sides,
// readable from outside; the plate source is checked as it is read; the bundles hold the three
// fonts, a printed plate of each number and the blank plates, the printed ones with the number
// where the race's print puts it.
#include "engine/core/data/byte_reader.h"
#include "engine/render/texture_file.h"
#include "tools/content_build/common_content.h"
#include "tools/content_build/model_source.h"
#include "tools/content_build/name_number_content.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace content {
namespace {

TEST(NameNumberContent, EveryVehicleCarriesTheBlankPlateReadableOnBothSides) {
    std::map<std::string, ModelSource> models;
    std::string error;
    ASSERT_TRUE(readModelFolder(std::string(KESTRUN_CONTENT) + "/common/vehicles", models, &error)) << error;
    for (const char* vehicle :
         {"Buggy", "Baja", "SandRail", "GolfCart", "MonsterTruck", "Helicopter", "Biplane"}) {
        SCOPED_TRACE(vehicle);
        const auto m = models.find(vehicle);
        ASSERT_NE(m, models.end());
        int plate = -1;
        for (std::size_t i = 0; i < m->second.materials.size(); ++i)
            if (m->second.materials[i] == "veh_number") plate = int(i);
        ASSERT_GE(plate, 0);
        bool bothSides = false;
        for (const ModelPart& p : m->second.parts) {
            if (p.material != plate) continue;
            EXPECT_TRUE(p.readable);
            // One period square across the face it shows the plate on.
            const float across = std::max(p.size.x, p.size.z);
            EXPECT_FLOAT_EQ(p.size.y, p.texturePeriod);
            EXPECT_FLOAT_EQ(across, p.texturePeriod);
            bothSides = bothSides || p.mirror;
        }
        EXPECT_TRUE(bothSides) << "a plate on each side";
    }
}

TEST(NameNumberContent, TheSourceIsCheckedAsItIsRead) {
    const std::string fonts = "font name N DejaVuSans-Bold.ttf 13\nfont number M DejaVuSans-Bold.ttf 26\n"
                              "font plate P DejaVuSans-Bold.ttf 18\n";
    const struct {
        std::string text;
        const char* error;
    } refused[] = {
        {fonts, "there is no plate"},
        {"font name N DejaVuSans-Bold.ttf 13\nplate size 128\n", "there is no number font"},
        {fonts + "plate size 100\n", "128 to 512"},
        {fonts + "plate size 200\n", "the size is a power of two"},
        {fonts + "plate size 1024\n", "size"},
        {fonts + "font name N DejaVuSans-Bold.ttf 13\nplate size 128\n", "comes twice"},
        {"font side N DejaVuSans-Bold.ttf 13\n", "name, the number or the plate"},
        {"font name N DejaVuSans-Bold.ttf 200\n", "6 to 64 pixels"},
        {fonts + "plate size 128\nslots 0\n", "1 to 16"},
        {fonts + "plate size 128\nsticker 3\n", "a line is a font"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.text);
        NameNumberSource source;
        std::string error;
        EXPECT_FALSE(parseNameNumberSource(r.text, source, &error));
        EXPECT_NE(error.find(r.error), std::string::npos) << error;
    }
    NameNumberSource source;
    std::string error;
    ASSERT_TRUE(parseNameNumberSource(fonts + "plate size 256 colour 1,2,3 border 4,5,6 width 2\nslots 3\n",
                                      source, &error))
        << error;
    EXPECT_EQ(source.fonts[2].name, "P");
    EXPECT_EQ(source.fonts[1].pixels, 26);
    EXPECT_EQ(source.plateSize, 256);
    EXPECT_EQ(source.plateColour, (std::array<std::uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(source.borderColour, (std::array<std::uint8_t, 3>{4, 5, 6}));
    EXPECT_EQ(source.slots, 3);
}

engine::TextureFileImage image(const ContentFile& f) {
    engine::ByteReader in(f.bytes);
    engine::TextureFileImage out;
    std::string error;
    EXPECT_TRUE(engine::readTextureImage(in, out, &error)) << f.name << ": " << error;
    return out;
}

TEST(NameNumberContent, TheBundlesHoldTheFontsAPrintedPlateOfEachNumberAndTheBlankPlates) {
    ContentArchive out;
    std::string error;
    ASSERT_TRUE(buildNameNumbers(std::string(KESTRUN_CONTENT) + "/common", out, &error)) << error;
    ASSERT_EQ(out.bundles.size(), 2u);
    EXPECT_EQ(out.bundles[0].name, "Rider\\NameNumberFonts.res");
    std::set<std::string> fonts;
    for (const ContentFile& f : out.bundles[0].files)
        fonts.insert(f.name);
    EXPECT_EQ(fonts, (std::set<std::string>{"Font\\RiderName.cel", "Font\\RiderName.dxt",
                                            "Font\\RiderNumber.cel", "Font\\RiderNumber.dxt",
                                            "Font\\RiderPlate.cel", "Font\\RiderPlate.dxt"}));
    EXPECT_EQ(out.bundles[1].name, "Rider\\NameNumberMat.res");
    std::map<std::string, const ContentFile*> plates;
    for (const ContentFile& f : out.bundles[1].files)
        plates[f.name] = &f;
    EXPECT_EQ(plates.size(), 2u * (100 + 8));
    std::vector<std::string> named;
    ASSERT_TRUE(plateMaterials(std::string(KESTRUN_CONTENT) + "/common", named, &error)) << error;
    ASSERT_EQ(named.size(), 108u);
    for (const std::string& m : named) {
        EXPECT_TRUE(plates.count(m + ".dxm")) << m;
        EXPECT_TRUE(plates.count(m + ".dxt")) << m;
    }
    // The blank plates are printed on in place: 32-bit, one level.
    const engine::TextureFileImage blank = image(*plates.at("Rider\\Tex\\NameDefault0.dxt"));
    EXPECT_EQ(blank.formatCode, std::uint32_t(engine::CodeArgb8888));
    EXPECT_EQ(blank.levels.size(), 1u);
    EXPECT_EQ(blank.width, 128u);
    // The printed plates are mipmapped, each with its own number.
    const engine::TextureFileImage seven = image(*plates.at("Rider\\Tex\\NN07.dxt"));
    EXPECT_EQ(seven.formatCode, std::uint32_t(engine::CodeDxt1));
    EXPECT_GT(seven.levels.size(), 1u);
    const engine::TextureFileImage eight = image(*plates.at("Rider\\Tex\\NN08.dxt"));
    ASSERT_FALSE(seven.levels.empty());
    ASSERT_FALSE(eight.levels.empty());
    EXPECT_NE(seven.levels[0].bytes, eight.levels[0].bytes) << "each number its own print";
    NameNumberSource source;
    source.plateColour = {24, 38, 92};
    std::vector<std::uint8_t> none = blankPlate(source);
    EXPECT_EQ(int(none[(10 * 128 + 60) * 4 + 0]), 92);
    EXPECT_EQ(int(none[(2 * 128 + 60) * 4 + 0]), int(source.borderColour[2])) << "the border";
}

} // namespace
} // namespace content
