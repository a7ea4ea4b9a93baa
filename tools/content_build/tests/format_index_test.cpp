// The format list against what the content writes, and the fuzz seeds taken from it.
#include "tools/content_build/common_content.h"
#include "tools/content_build/format_index.h"

#include <gtest/gtest.h>

namespace content {
namespace {

const char* const Index =
    "# File formats\n\n| Page | Files | Reader | Writer | Fuzz target |\n|---|---|---|---|---|\n"
    "| [pak.md](pak.md) | \".pak\" | `addArchive` | `PakWriter` | `fuzz_pak_table` |\n"
    "| [scene_file.md](scene_file.md) | \".scn\" | `open` | `writeSceneFile` | `fuzz_scene_file` |\n"
    "| [shadow_setup.md](shadow_setup.md) | the set-up | `createShadows` | none | none |\n"
    "| [toy_file.md](toy_file.md) | \".toy\" | `ToyLoader` | `writeToyFile` | "
    "`fuzz_toy_file`, `fuzz_bird_path` |\n";

std::vector<ContentArchive> sample() {
    ContentArchive a{"Level.pak", {{"Col\\a.col", {1, 2}, {"collision_file"}}}, {}};
    a.bundles.push_back(
        {"Env\\L\\L.res",
         {{"Env\\L\\L.scn", std::vector<std::uint8_t>(10, 'x'), {"scene_file", "param_file"}},
          {"Env\\L\\M.scn", std::vector<std::uint8_t>(20, 'x'), {"scene_file", "param_file"}},
          {"Env\\L\\N.scn", std::vector<std::uint8_t>(30, 'x'), {"scene_file", "param_file"}},
          {"Env\\L\\L.toy", std::vector<std::uint8_t>(100, 'y'), {"toy_file", "param_file"}}}});
    return {a};
}

TEST(FormatIndex, RowsGiveThePageItsFilesAndItsFirstFuzzTarget) {
    std::vector<FormatPage> pages;
    std::string error;
    ASSERT_TRUE(readFormatIndex(Index, pages, &error)) << error;
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0].page, "pak");
    EXPECT_EQ(pages[0].fuzzTarget, "pak_table");
    EXPECT_EQ(pages[1].files, "\".scn\"");
    EXPECT_EQ(pages[2].fuzzTarget, "");
    EXPECT_EQ(pages[3].fuzzTarget, "toy_file");
    EXPECT_FALSE(readFormatIndex("# nothing here\n", pages, &error));
    // The project's own index names every format this content writes.
    std::string text;
    ASSERT_TRUE(readSourceFile(KESTRUN_FORMATS_INDEX, text, &error)) << error;
    ASSERT_TRUE(readFormatIndex(text, pages, &error)) << error;
    EXPECT_GT(pages.size(), 30u);
}

TEST(FormatIndex, TheTableCountsOurFilesPerFormatAndNamesFormatsTheIndexLacks) {
    std::vector<FormatPage> pages;
    ASSERT_TRUE(readFormatIndex(Index, pages, nullptr));
    const std::string table = formatsTable(pages, sample());
    EXPECT_NE(table.find("| [pak.md](docs/formats/pak.md) | \".pak\" | yes, 1 file |"), std::string::npos)
        << table;
    EXPECT_NE(table.find("| [scene_file.md](docs/formats/scene_file.md) | \".scn\" | yes, 3 files |"),
              std::string::npos);
    EXPECT_NE(table.find("shadow_setup.md) | the set-up | no |"), std::string::npos);
    EXPECT_NE(table.find("| param_file (no page in the index) | | yes, 4 files |"), std::string::npos);
    EXPECT_NE(table.find("| bundle (no page in the index) | | yes, 1 file |"), std::string::npos);
    EXPECT_NE(table.find("| collision_file (no page in the index) | | yes, 1 file |"), std::string::npos);
}

TEST(FormatIndex, SeedsAreTheSmallFilesOfFormatsWithATarget) {
    std::vector<FormatPage> pages;
    ASSERT_TRUE(readFormatIndex(Index, pages, nullptr));
    // Of three scene files the smallest and the largest; the toy file is too large, and
    // collision files have no target in this index.
    const auto seeds = fuzzSeeds(pages, sample(), 50);
    ASSERT_EQ(seeds.size(), 2u);
    EXPECT_EQ(seeds[0].first, "scene_file/content_Env_L_L.scn");
    EXPECT_EQ(seeds[1].first, "scene_file/content_Env_L_N.scn");
    EXPECT_EQ(seeds[1].second.size(), 30u);
    const auto more = fuzzSeeds(pages, sample(), 1000);
    ASSERT_EQ(more.size(), 3u);
    EXPECT_EQ(more[2].first, "toy_file/content_Env_L_L.toy");
}

// Beside the small seeds, each target gets the smallest of its files above the limit.
TEST(FormatIndex, EachTargetGetsOneSeedOfRealisticSize) {
    std::vector<FormatPage> pages;
    ASSERT_TRUE(readFormatIndex(Index, pages, nullptr));
    const auto seeds = realisticFuzzSeeds(pages, sample(), 15);
    ASSERT_EQ(seeds.size(), 2u);
    EXPECT_EQ(seeds[0].first, "scene_file/content_Env_L_M.scn");
    EXPECT_EQ(seeds[0].second.size(), 20u);
    EXPECT_EQ(seeds[1].first, "toy_file/content_Env_L_L.toy");
    EXPECT_TRUE(realisticFuzzSeeds(pages, sample(), 1000).empty());
}

} // namespace
} // namespace content
