// Test support: small movies made with the libraries' own encoders, showing a known
// pattern over a known tone, so the tests need no outside program.
#pragma once

#include <cstdint>
#include <string>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace platform::test {

struct TestMovieRecipe {
    const char* container = "matroska";      // an output format name
    AVCodecID video = AV_CODEC_ID_FFV1;      // AV_CODEC_ID_NONE: sound only
    AVCodecID audio = AV_CODEC_ID_PCM_S16LE; // AV_CODEC_ID_NONE: no sound
    int width = 64;
    int height = 48;
    int frames = 30;
    int frameRate = 25;
    int sampleRate = 44100;
    int channels = 2;
    double toneHz = 441.0; // the sound: a sine of this pitch at half of full scale
};

// The two kinds of movie most tests play: lossless, and lossy with compressed sound.
inline const TestMovieRecipe MatroskaFfv1Pcm{};
inline const TestMovieRecipe AviMpeg4Mp2{"avi", AV_CODEC_ID_MPEG4, AV_CODEC_ID_MP2};

struct PatternColour {
    int b, g, r;
};

// The picture of frame `frame`: four quadrants, the top left grey with a level that
// tells the frame, the other three fixed colours.
PatternColour patternColour(int frame, int x, int y, int width, int height);
// The frame whose top-left grey is `level`, or -1.
int patternFrame(int level);

// Writes the movie; false with the reason.
bool writeTestMovie(const std::string& path, const TestMovieRecipe& recipe, std::string* error);

} // namespace platform::test
