// Our movies as the game's movie player reads them: Matroska with MPEG-4 pictures and MP2
// sound, made from pictures our own renderer draws and sound our synthesiser makes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

// Writes a movie frame by frame: to a file beside `path`, moved into place once finished
// whole; one given up (or destroyed unfinished) leaves nothing.
class MovieWriter {
public:
    MovieWriter();
    ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    bool open(const std::string& path, const MovieSpec& spec, std::string* error);
    // The next frame: width x height pixels, 4 bytes each (blue, green, red, unused), rows
    // `width * 4` bytes apart. The sound is written along up to the frame's time.
    bool addFrame(const std::uint8_t* bgrx, std::string* error);
    // After the spec's count of frames: the rest of the sound (cut or padded with silence to
    // the pictures' length), the end, and the file in place.
    bool finish(std::string* error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Frame n's picture into `bgrx` (sized for it). False stops the movie with the reason given.
using MovieFrameSource = std::function<bool(int n, std::vector<std::uint8_t>& bgrx, std::string* error)>;

// The whole movie from its frames in turn. False with the reason.
bool writeMovie(const std::string& path, const MovieSpec& spec, const MovieFrameSource& frame,
                std::string* error);

} // namespace content
