// Test support: small movies made with the libraries' own encoders, showing a known
// pattern over a known tone, so the tests need no outside program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavutil/pixfmt.h>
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
    // The stored picture format: none gives 32-bit RGB for FFV1, 4:2:0 YUV for the others.
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    // What the stream says of its YUV colours; the pattern is stored by that matrix and range.
    AVColorSpace colorSpace = AVCOL_SPC_UNSPECIFIED;
    AVColorRange colorRange = AVCOL_RANGE_UNSPECIFIED;
    // Each frame's time in seconds, kept in units of 1 / timeScale (0: the frame rate);
    // empty: frame n at n / frameRate.
    std::vector<double> frameTimes{};
    int timeScale = 0;
    // Seconds of sound after the last frame has had its time.
    double extraSound = 0.0;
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
