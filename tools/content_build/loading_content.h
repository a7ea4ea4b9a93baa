// The loading manager's screens from content/ui/loading.txt: the still pictures it shows
// while a race or the front end loads, and the animated icon packages drawn over them.
#pragma once

#include "tools/content_build/content_files.h"

#include <filesystem>
#include <map>
#include <string>

namespace tools {
struct BitmapFont;
}

namespace content {

// "picture <name> <font> "<text>" <top r,g,b> <bottom r,g,b>" lines make the 640 x 480 TGA
// "UI\Tex\<name>.tga" (loose, and in "UI\Res\<name>.res"; the title picture also in
// "titlescreen.res"); "icon <name> <frames> <x> <y> <size> <seconds a turn>" lines make the
// package "UI\<name>.lsi" of a turning wheel. Refused, with the line and the reason, for a
// font that fonts.txt lacks, a text wider than the picture, a frame count outside 1 to 99 or
// a size outside 8 to 256 pixels.
bool addLoadingScreens(const std::filesystem::path& file,
                       const std::map<std::string, tools::BitmapFont>& fonts, ContentArchive& out,
                       std::string* error);

// A 32-bit uncompressed TGA, top row first, from blue-green-red-alpha pixels.
std::vector<std::uint8_t> tgaImage(int width, int height, const std::vector<std::uint8_t>& bgra);

} // namespace content
