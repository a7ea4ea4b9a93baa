// Our movies as the game's movie player reads them: Matroska with MPEG-4 pictures and MP2
// sound, made from pictures our own renderer draws and sound our synthesiser makes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace content {

struct MovieSpec {
    int width = 0;  // even, up to 4096
    int height = 0; // even, up to 4096
    int frameRate = 25;
    int frames = 0;
    // The sound: interleaved 16-bit samples at this rate and channel count (none: silent).
    int sampleRate = 22050;
    int channels = 1;
    std::vector<std::int16_t> sound{};
};

// Frame n's picture: width x height pixels, 4 bytes each (blue, green, red, unused), rows
// `width * 4` bytes apart. False stops the movie with the reason given.
using MovieFrameSource = std::function<bool(int n, std::vector<std::uint8_t>& bgrx, std::string* error)>;

// Writes the movie to `path` (through a file beside it, moved into place once whole). The
// sound is cut or padded with silence to the pictures' length. False with the reason.
bool writeMovie(const std::string& path, const MovieSpec& spec, const MovieFrameSource& frame,
                std::string* error);

} // namespace content
