// The content build: each unit of the content folder ("Common", "Sound", "FrontEnd" and one per track
// folder below "tracks") becomes one PAK archive of the data folder. The same sources always give
// the same bytes.
#pragma once

#include "tools/content_build/content_files.h"

#include <filesystem>
#include <string>
#include <vector>

namespace content {

// The units of a content folder: "Common" first, "Sound" when it has sounds, "FrontEnd"
// when it has an interface (ui/), then the
// tracks by name.
std::vector<std::string> contentUnits(const std::filesystem::path& root);

bool buildUnit(const std::filesystem::path& root, const std::string& unit, ContentArchive& out,
               std::string* error);
bool buildAll(const std::filesystem::path& root, std::vector<ContentArchive>& out, std::string* error);
// A track unit as the archive of a user track named name (its files below
// "UserTracks\<name>\"), as the editor exports one into "Data\UserTracks\<name>.pak".
bool buildUserTrack(const std::filesystem::path& root, const std::string& unit, const std::string& name,
                    ContentArchive& out, std::string* error);

// The archive's bytes: its bundles blocked and compressed, every file and bundle named
// "data\..." as the game looks it up, in the archive's name order. False, with the reason,
// for a name an archive or a bundle cannot hold or holds twice.
bool archiveImage(const ContentArchive& archive, std::vector<std::uint8_t>& out, std::string* error);
// A bundle's bytes, its files in name order.
bool bundleImage(const ContentBundle& bundle, std::vector<std::uint8_t>& out, std::string* error);

} // namespace content
