// The pictures of a track's preview, taken by kestrun-preview with the game's own renderer from
// the track's replay cameras, and the archive that carries them: "Preview_<track>.pak" holding
// the bundle "UI\Res\prev_<track>.res" with the textures "UI\Tex\<track>_preview_01" to "_05",
// the names the track selection's preview layer looks up.
#pragma once

#include "tools/content_build/content_files.h"

#include <cstdint>
#include <string>
#include <vector>

namespace content {

// A preview shows this many pictures, taken at this size (the frame drawn twice as large).
inline constexpr int PreviewPictures = 5;
inline constexpr int PreviewWidth = 320;
inline constexpr int PreviewHeight = 240;

// The cameras of a track's count shown in the preview, spread along the track from its first;
// a track of fewer cameras repeats them in turn. None for a count of 0 or less.
std::vector<int> previewCameras(int count);

// A picture of half the width and height, each pixel the mean of the 2 x 2 it stands for, from
// blue-green-red-alpha rows of the given pitch (in bytes); the alpha made opaque. Empty for a
// size below 2 x 2 or a pitch shorter than a row.
std::vector<std::uint8_t> halvedPicture(int width, int height, const std::uint8_t* bgra, int pitch);

// The archive of a track's preview from its pictures (each PreviewWidth x PreviewHeight,
// blue-green-red-alpha). False, with the reason, for a name a track cannot have, a count other
// than PreviewPictures or a picture of another size.
bool previewArchive(const std::string& track, const std::vector<std::vector<std::uint8_t>>& pictures,
                    ContentArchive& out, std::string* error);

} // namespace content
