// The front end's files from content/ui: the interface "FrontEnd" (page list, resource
// groups, style sheet) in "UI\FrontEnd.res", its layers and movies in the group bundle
// "UI\Group_Main.res", the text tables with their lists in "Loc\frontend.res" and
// "Loc\ingame.res", the bitmap and glyph fonts below "Font\", and the loading screens.
#pragma once

#include "engine/pc/material_file_writer.h"
#include "tools/content_build/content_files.h"

#include <filesystem>
#include <string>

namespace content {

// The TrueType file of that name among the host's fonts ("/usr/share/fonts" and below, or
// the folders of KESTRUN_FONT_PATH, separated by ":"); empty when there is none.
std::filesystem::path findHostFont(const std::string& fileName);

// From content/ui: definitions/ (parameter files, each read back as the reader does),
// text/ (localized text sets and the lists that name them; a list naming a set that is not
// there is refused), fonts.txt ("font <name> <TrueType file> <pixels>" lines) and
// movies/ (each "<Name>.movie" built into "UI\<Name>.fsh" of the pages' group; their fonts,
// which must be the same in every movie, into "Font\Menu.fff"), ingame/movies/ (the same for
// the overlays' movies, into the race's group "UI\Group_InGame.res") and loading.txt (the loading manager's
// pictures and icon packages, loading_content.h). Refused, with the file and the reason, for a
// source that does not read or a font that is not there.
// The interface's material of a texture beside it: one pass through the icon path, unlit,
// unfogged, both sides, alpha-blended, without writing depth.
pc::MaterialFileDesc interfaceMaterial(const std::string& texture);

bool buildFrontEnd(const std::filesystem::path& ui, ContentArchive& out, std::string* error);

} // namespace content
