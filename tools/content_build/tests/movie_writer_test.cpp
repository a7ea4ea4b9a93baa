#include "platform/movie/movie.h"
#include "tools/content_build/movie_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

namespace fs = std::filesystem;

struct SoundTrack {
    int streams = 0, rate = 0, channels = 0;
};

// The container's sound tracks, as FFmpeg reads them.
SoundTrack soundOf(const std::string& file) {
    SoundTrack t;
    AVFormatContext* f = nullptr;
    if (avformat_open_input(&f, file.c_str(), nullptr, nullptr) < 0) return t;
    if (avformat_find_stream_info(f, nullptr) >= 0)
        for (unsigned i = 0; i < f->nb_streams; ++i)
            if (f->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
                ++t.streams;
                t.rate = f->streams[i]->codecpar->sample_rate;
                t.channels = f->streams[i]->codecpar->ch_layout.nb_channels;
            }
    avformat_close_input(&f);
    return t;
}

// Frame n: its left half a grey that tells the frame, its right half orange.
int levelOf(int n) {
    return 20 + 20 * n;
}

bool pattern(const content::MovieSpec& spec, int n, std::vector<std::uint8_t>& bgrx) {
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x) {
            std::uint8_t* p = bgrx.data() + (static_cast<std::size_t>(y) * spec.width + x) * 4;
            const bool right = x >= spec.width / 2;
            p[0] = right ? 20 : static_cast<std::uint8_t>(levelOf(n));
            p[1] = right ? 120 : static_cast<std::uint8_t>(levelOf(n));
            p[2] = right ? 240 : static_cast<std::uint8_t>(levelOf(n));
        }
    return true;
}

class MovieWriter : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kestrun-movie-writer-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

// What the game's own player makes of the movie: its size, rate, length, sound and pictures.
TEST_F(MovieWriter, TheGamesPlayerShowsEachFrameAsDrawnAndHearsTheSound) {
    struct Case {
        const char* name;
        int width, height, rate, frames;
        int sampleRate, channels;
    };
    const Case cases[] = {
        {"silent", 64, 48, 25, 8, 22050, 0},
        {"mono at the music's rate", 96, 64, 15, 10, 22050, 1},
        {"stereo", 32, 32, 30, 6, 44100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        content::MovieSpec spec;
        spec.width = c.width;
        spec.height = c.height;
        spec.frameRate = c.rate;
        spec.frames = c.frames;
        spec.sampleRate = c.sampleRate;
        spec.channels = std::max(c.channels, 1);
        if (c.channels) spec.sound.assign(static_cast<std::size_t>(c.sampleRate) * c.channels / 4, 3000);
        std::string error;
        const std::string file = path("movie.bik");
        ASSERT_TRUE(content::writeMovie(
            file, spec,
            [&](int n, std::vector<std::uint8_t>& p, std::string*) { return pattern(spec, n, p); }, &error))
            << error;
        EXPECT_FALSE(fs::exists(file + ".part"));
        const SoundTrack sound = soundOf(file);
        EXPECT_EQ(sound.streams, c.channels ? 1 : 0);
        if (c.channels) {
            EXPECT_EQ(sound.rate, c.sampleRate);
            EXPECT_EQ(sound.channels, c.channels);
        }
        auto movie = platform::Movie::open(file, 0, nullptr);
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->width(), std::uint32_t(c.width));
        EXPECT_EQ(movie->height(), std::uint32_t(c.height));
        EXPECT_NEAR(movie->frameRate(), c.rate, 0.01);
        std::vector<std::uint8_t> surface(static_cast<std::size_t>(c.width) * c.height * 4);
        for (int n = 0; n < c.frames; ++n) {
            movie->decodeFrame();
            ASSERT_EQ(
                movie->copyToBuffer(surface.data(), c.width * 4, c.height, 0, 0, platform::MovieSurface32),
                platform::MovieResult::Ok);
            const std::uint8_t* left =
                surface.data() + (std::size_t(c.height / 2) * c.width + c.width / 4) * 4;
            const std::uint8_t* right =
                surface.data() + (std::size_t(c.height / 2) * c.width + 3 * c.width / 4) * 4;
            EXPECT_NEAR(left[1], levelOf(n), 6) << "frame " << n;
            EXPECT_NEAR(right[2], 240, 10) << "frame " << n;
            EXPECT_NEAR(right[0], 20, 10) << "frame " << n;
            movie->nextFrame();
        }
        EXPECT_EQ(movie->frameCount(), std::uint32_t(c.frames));
    }
}

// The same pictures and sound make the same bytes: the content build gives the same data folder.
TEST_F(MovieWriter, TheSameFramesGiveTheSameBytes) {
    content::MovieSpec spec;
    spec.width = 48;
    spec.height = 32;
    spec.frames = 12;
    spec.sound.assign(22050, 0);
    for (std::size_t i = 0; i < spec.sound.size(); ++i)
        spec.sound[i] = static_cast<std::int16_t>(8000 * std::sin(0.05 * double(i)));
    auto bytes = [&](const char* name) {
        std::string error;
        EXPECT_TRUE(content::writeMovie(
            path(name), spec,
            [&](int n, std::vector<std::uint8_t>& p, std::string*) { return pattern(spec, n, p); }, &error))
            << error;
        std::ifstream in(path(name), std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<char> first = bytes("a.bik");
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, bytes("b.bik"));
}

TEST_F(MovieWriter, AMovieThatCannotBeMadeLeavesNoFileAndSaysWhy) {
    content::MovieSpec good;
    good.width = 16;
    good.height = 16;
    good.frames = 4;
    struct Case {
        const char* name;
        content::MovieSpec spec;
        int failAt;      // the frame whose source fails (-1: none)
        bool wrongSize;  // the source gives a picture of another size
        const char* why; // part of the reason
    };
    auto with = [&](auto change) {
        content::MovieSpec s = good;
        change(s);
        return s;
    };
    const Case cases[] = {
        {"an odd width", with([](auto& s) { s.width = 15; }), -1, false, "even"},
        {"no height", with([](auto& s) { s.height = 0; }), -1, false, "even"},
        {"too wide", with([](auto& s) { s.width = 8192; }), -1, false, "4096"},
        {"no frames", with([](auto& s) { s.frames = 0; }), -1, false, "frame"},
        {"a rate of 0", with([](auto& s) { s.frameRate = 0; }), -1, false, "rate"},
        {"a sound rate MP2 lacks", with([](auto& s) {
             s.sound.assign(100, 0);
             s.sampleRate = 11025;
         }),
         -1, false, "11025"},
        {"five channels", with([](auto& s) {
             s.sound.assign(100, 0);
             s.channels = 5;
         }),
         -1, false, "stereo"},
        {"a frame that fails", good, 2, false, "the renderer stopped"},
        {"a frame of another size", good, -1, true, "bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("bad.bik");
        std::string error;
        EXPECT_FALSE(content::writeMovie(
            file, c.spec,
            [&](int n, std::vector<std::uint8_t>& p, std::string* e) {
                if (n == c.failAt) {
                    *e = "the renderer stopped";
                    return false;
                }
                if (c.wrongSize) p.resize(10);
                return true;
            },
            &error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(file));
        EXPECT_FALSE(fs::exists(file + ".part"));
    }
}

// Frame by frame: a movie given up before its last frame, or finished short, leaves nothing.
TEST_F(MovieWriter, AMovieLeftUnfinishedLeavesNoFile) {
    content::MovieSpec spec;
    spec.width = 16;
    spec.height = 16;
    spec.frames = 3;
    spec.sound.assign(4000, 100);
    const std::vector<std::uint8_t> picture(16 * 16 * 4, 90);
    const std::string file = path("short.bik");
    {
        content::MovieWriter writer;
        std::string error;
        ASSERT_TRUE(writer.open(file, spec, &error)) << error;
        ASSERT_TRUE(writer.addFrame(picture.data(), &error)) << error;
        EXPECT_FALSE(writer.finish(&error));
        EXPECT_NE(error.find("1 frames of 3"), std::string::npos) << error;
        EXPECT_TRUE(fs::exists(file + ".part"));
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file + ".part"));
    content::MovieWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(file, spec, &error)) << error;
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(writer.addFrame(picture.data(), &error)) << error;
    EXPECT_FALSE(writer.addFrame(picture.data(), &error));
    EXPECT_NE(error.find("has its 3 frames"), std::string::npos) << error;
    ASSERT_TRUE(writer.finish(&error)) << error;
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file + ".part"));
}

TEST_F(MovieWriter, AFolderThatCannotBeWrittenIsAnErrorNotAMovie) {
    content::MovieSpec spec;
    spec.width = 16;
    spec.height = 16;
    spec.frames = 2;
    std::string error;
    EXPECT_FALSE(content::writeMovie(
        path("missing/folder/movie.bik"), spec,
        [&](int n, std::vector<std::uint8_t>& p, std::string*) { return pattern(spec, n, p); }, &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

} // namespace
