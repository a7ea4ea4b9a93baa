// The index of the file formats the game reads (docs/formats/README.md) against what the
// content build makes: which formats our content writes, and the small files that seed
// each format's fuzz target.
#pragma once

#include "tools/content_build/content_files.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace content {

struct FormatPage {
    std::string page;       // the page's name without ".md": "scene_file"
    std::string files;      // the index's "Files" column as written
    std::string fuzzTarget; // the first fuzz target named, without "fuzz_"; empty for none
};

// The rows of the index's table. False when the text holds no such table.
bool readFormatIndex(std::string_view text, std::vector<FormatPage>& pages, std::string* error);

// A Markdown table: every page of the index with how many of our files are written in it
// (bundles and archives counted as files), then any format of ours the index lacks.
std::string formatsTable(const std::vector<FormatPage>& pages, const std::vector<ContentArchive>& content);

// Seeds for the fuzz targets: of the files of at most maxBytes whose first format page has
// a target, the smallest and the largest of each page, as ("<target>/content_<name>",
// bytes) with the name's backslashes made "_".
std::vector<std::pair<std::string, std::vector<std::uint8_t>>>
fuzzSeeds(const std::vector<FormatPage>& pages, const std::vector<ContentArchive>& content,
          std::size_t maxBytes);
// One seed of realistic size for each target whose content has files above maxBytes: the
// smallest of those, so that the target meets the counts of a real file, named as above.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>>
realisticFuzzSeeds(const std::vector<FormatPage>& pages, const std::vector<ContentArchive>& content,
                   std::size_t maxBytes);

} // namespace content
