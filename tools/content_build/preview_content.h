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

// The menus' background pictures drawn from the tracks, as content/ui/backgrounds.txt names
// them: "background <set> <track> <camera>" lines ("#" starts a comment), each the set (as the
// background layer names its sets: "bkg_atv_01") drawn from the track's replay camera of that
// number (from 1).
struct BackgroundShot {
    std::string set;
    std::string track;
    int camera = 1;
};

// A background is the whole frame, darkened under the menu's texts and cut into the six tiles
// of the layer's picture, two across and three down, "a" to "f" row by row.
inline constexpr int BackgroundWidth = 640;
inline constexpr int BackgroundHeight = 480;
inline constexpr int BackgroundTilesAcross = 2;
inline constexpr int BackgroundTilesDown = 3;
// Of each colour channel, in 256ths.
inline constexpr int BackgroundShade = 88;

// False, with the line and the reason, for a line that is not a background, a set name that
// is not "bkg_" and letters, digits or "_" (at most 40 characters), a track a user track could
// not be called, a camera below 1 or a set named twice.
bool parseBackgroundList(const std::string& text, std::vector<BackgroundShot>& out, std::string* error);

// Adds the set's bundle "UI\Res\<set>.res" with its six tiles "UI\Tex\<set>a" to "<set>f"
// (32-bit TGA, top row first, opaque) cut from a frame of BackgroundWidth x BackgroundHeight
// blue-green-red-alpha pixels in rows of the given pitch. False, with the reason, for a frame
// of another size or a pitch shorter than a row.
bool addBackgroundSet(const std::string& set, int width, int height, const std::uint8_t* bgra, int pitch,
                      ContentArchive& out, std::string* error);

} // namespace content
