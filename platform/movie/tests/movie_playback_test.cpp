// Movies played in real time as the player plays them: frames into a texture at the
// movie's pace, the sound track through the sound device at the volume set.
#include "platform/gfx/tests/device_fixture.h"
#include "platform/movie/movie.h"
#include "platform/os/clock.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/tests/wave_output.h"

#include "movie_fixture.h"

#include <cmath>

namespace platform::test {
namespace {

constexpr float Silence = 0.002f;

double seconds() {
    return static_cast<double>(performanceCounter()) / performanceFrequency();
}

// The player's frame step: decode, wait until due, copy into the locked texture, unlock.
void showFrame(Movie& movie, Texture* texture) {
    movie.decodeFrame();
    while (movie.wait()) {
    }
    if (!texture) return;
    LockedRect locked;
    ASSERT_EQ(texture->lockRect(0, &locked, nullptr, 0), Result::Ok);
    EXPECT_EQ(movie.copyToBuffer(locked.bits, locked.pitch, texture->height(), 0, 0, MovieSurface32),
              MovieResult::Ok);
    ASSERT_EQ(texture->unlockRect(0), Result::Ok);
}

// Plays the whole movie, the last frame too.
void playToTheEnd(Movie& movie, Texture* texture = nullptr) {
    for (;;) {
        showFrame(movie, texture);
        if (movie.frameNumber() + 1 == movie.frameCount()) return;
        movie.nextFrame();
    }
}

Bgra texel(Texture& texture, std::uint32_t x, std::uint32_t y) {
    LockedRect locked;
    EXPECT_EQ(texture.lockRect(0, &locked, nullptr, lock::ReadOnly), Result::Ok);
    const auto* p = static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch + x * 4;
    const Bgra out{p[0], p[1], p[2], p[3]};
    texture.unlockRect(0);
    return out;
}

class MoviePlaybackTest : public DeviceTest {
protected:
    void SetUp() override {
        WaveOutput::instance();
        DeviceTest::SetUp();
        sound_ = SoundDevice::create(nullptr);
        ASSERT_NE(sound_, nullptr);
    }
    void TearDown() override {
        sound_.reset();
        DeviceTest::TearDown();
    }
    // Closes the sound device, which completes the recording, and reads it.
    WaveRecording record() {
        sound_.reset();
        WaveRecording recording;
        EXPECT_TRUE(WaveOutput::instance().read(&recording));
        return recording;
    }

    MovieFiles files_;
    std::unique_ptr<SoundDevice> sound_;
};

TEST_F(MoviePlaybackTest, PlaysToItsEndAtItsFrameRateIntoTheTexture) {
    struct Case {
        const char* name;
        TestMovieRecipe recipe;
        int tolerance;
    };
    const Case cases[] = {{"FFV1 and PCM in Matroska", MatroskaFfv1Pcm, 2},
                          {"MPEG-4 and MP2 in AVI", AviMpeg4Mp2, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto movie = Movie::open(files_.movie("movie.bik", c.recipe), 0x80000, sound_.get());
        ASSERT_NE(movie, nullptr);
        RefPtr<Texture> texture =
            device_->createTexture(movie->width(), movie->height(), 1, 0, Format::A8R8G8B8, Pool::Managed);
        ASSERT_TRUE(texture);
        ASSERT_EQ(movie->setVolume(0, 100 * 32768 / 100), MovieResult::Ok);

        const double start = seconds();
        std::vector<int> shown;
        for (;;) {
            showFrame(*movie, texture.get());
            const double at = seconds() - start;
            const int n = static_cast<int>(movie->frameNumber());
            // Never before its time by the frame rate.
            EXPECT_GE(at, n / static_cast<double>(c.recipe.frameRate) - 0.002) << "frame " << n;
            const int w = c.recipe.width, h = c.recipe.height;
            const Bgra grey = texel(*texture, w / 4, h / 4);
            shown.push_back(patternFrame(grey.g));
            for (const auto& [x, y] :
                 {std::pair{3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}}) {
                const PatternColour want = patternColour(n, x, y, w, h);
                EXPECT_TRUE(near(texel(*texture, x, y), {want.b, want.g, want.r, 255}, c.tolerance))
                    << "frame " << n << " at " << x << "," << y;
            }
            if (movie->frameNumber() + 1 == movie->frameCount()) break;
            movie->nextFrame();
        }
        const double took = seconds() - start;
        std::vector<int> want(static_cast<std::size_t>(c.recipe.frames));
        for (std::size_t i = 0; i < want.size(); ++i)
            want[i] = static_cast<int>(i);
        EXPECT_EQ(shown, want);
        const double length = (c.recipe.frames - 1) / static_cast<double>(c.recipe.frameRate);
        EXPECT_GE(took, length - 0.002);
        EXPECT_LT(took, length + 1.0);
    }
}

TEST_F(MoviePlaybackTest, TheSoundTrackPlaysWholeAtTheVolumeSet) {
    struct Case {
        const char* name;
        TestMovieRecipe recipe;
        std::int32_t volume;
    };
    const Case cases[] = {{"PCM at full volume", MatroskaFfv1Pcm, 32768},
                          {"PCM at half volume", MatroskaFfv1Pcm, 16384},
                          {"MP2 at full volume", AviMpeg4Mp2, 32768},
                          {"PCM silenced", MatroskaFfv1Pcm, 0}};
    std::vector<double> levels;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!sound_) sound_ = SoundDevice::create(nullptr);
        ASSERT_NE(sound_, nullptr);
        auto movie = Movie::open(files_.movie("movie.bik", c.recipe), 0x80000, sound_.get());
        ASSERT_NE(movie, nullptr);
        ASSERT_EQ(movie->setVolume(0, c.volume), MovieResult::Ok);
        playToTheEnd(*movie);
        sleepMilliseconds(200); // the last frame's sound
        movie.reset();
        const WaveRecording recording = record();
        std::size_t begin = 0, end = 0;
        if (c.volume == 0) {
            EXPECT_FALSE(recording.activeSpan(Silence, &begin, &end));
            continue;
        }
        ASSERT_TRUE(recording.activeSpan(Silence, &begin, &end));
        const double heard = static_cast<double>(end - begin) / recording.sampleRate;
        EXPECT_NEAR(heard, c.recipe.frames / static_cast<double>(c.recipe.frameRate), 0.05);
        EXPECT_LT(longestQuietRun(recording, begin, end, Silence), 90u);
        EXPECT_NEAR(dominantFrequency(recording, begin, end), c.recipe.toneHz, 2.0);
        const std::size_t quarter = (end - begin) / 4;
        levels.push_back(rmsLevels(recording, begin + quarter, end - quarter).left);
    }
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_NEAR(levels[0], 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(20.0 * std::log10(levels[1] / levels[0]), -6.0, 0.3);
    EXPECT_NEAR(levels[2], levels[0], 0.05);
}

} // namespace
} // namespace platform::test
