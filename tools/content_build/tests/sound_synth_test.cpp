// The sounds' recipes and their synthesis: what each statement reads into and what is
// refused, the arithmetic behind the samples, engines sounding their firing harmonics at the
// speed the loop reports, tones at their pitch, envelopes, and music on its step grid.
#include "tools/content_build/sound_recipe.h"
#include "tools/content_build/sound_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace content {
namespace {

struct Refused {
    std::string text;
    const char* error;
};

TEST(SoundSources, RefusedSourcesNameTheLineAndTheFault) {
    const Refused cases[] = {
        {"tone freq 440\n", "line 1: the source starts with \"sound\""},
        {"sound a/b c\n", "line 1: unknown option \"c\""},
        {"sound ../up\ntone freq 1\n", "line 1: \"sound\" takes a name"},
        {"sound a//b\ntone freq 1\n", "line 1: \"sound\" takes a name"},
        {"sound a\ntone freq 1\nsound a\ntone freq 1\n", "line 3: sound a comes twice"},
        {"sound a rate 4000\n", "line 1: option \"rate\" is not a whole number from 8000 to 48000"},
        {"sound a\n", "line 1: sound a has no layers"},
        {"sound a\ntone\n", "line 2: option \"freq\" is missing"},
        {"sound a\ntone freq 440 wave pulse\n",
         "line 2: option \"wave\" is not one of sine, square, saw, triangle"},
        {"sound a\nengine cylinders 4\n", "line 2: option \"rpm\" is missing"},
        {"sound a\nengine rpm 1000 strokes 3\n", "line 2: an engine has 2 or 4 strokes"},
        {"sound a\nengine rpm 1000 formants 100,200 widths 1,2,3\n",
         "line 2: widths and gains are one for all formants or one each"},
        {"sound a\nengine rpm 1000 formants 100,-200\n", "line 2: formants are above 0"},
        {"sound a\nnoise low 500 high 400\n", "line 2: the noise's band is empty"},
        {"sound a\nnoise grain 50,0\n", "line 2: grains die away"},
        {"sound a\nnoise colour red\n", "line 2: option \"colour\" is not one of white, pink, brown"},
        {"sound a\ndrum kick steps x...\n", "line 2: drums and voices follow a \"music\" line"},
        {"sound a\nmusic tempo 120 bars 2.5\n", "line 2: bars are whole"},
        {"sound a\nmusic tempo 120 bars 2\ndrum cowbell steps x\n", "line 3: a drum is one of"},
        {"sound a\nmusic tempo 120 bars 2\ndrum kick steps x-x\n",
         "line 3: steps are \"x\", \"X\" and \".\""},
        {"sound a\nmusic tempo 120 bars 2\nvoice notes \"C4 H2\"\n", "line 3: \"H2\" is not a note"},
        {"# nothing\n", "the source has no \"sound\""},
    };
    for (const Refused& r : cases) {
        std::vector<SoundRecipe> out;
        std::string error;
        EXPECT_FALSE(parseSoundSource(r.text, out, &error)) << r.text;
        EXPECT_EQ(error.rfind(r.error, 0), 0u) << r.text << "\n gave: " << error;
    }
}

TEST(SoundSources, StatementsReadTheirValues) {
    std::vector<SoundRecipe> out;
    std::string error;
    ASSERT_TRUE(parseSoundSource(
        "# engines\nsound Engines/test length 0.5 loop yes peak 0.6\n"
        "engine rpm 3000 cylinders 6 strokes 2 formants 100,900 widths 50 gains 1,0.5 seed 7\n"
        "noise amount 0.3 low 200 high 4000 colour pink wobble 2,0.5 grain 30,0.01 decay 0.2\n"
        "sound Music/song stream yes title \"A Song\"\nmusic tempo 120 bars 2\n"
        "drum snare steps \"....X...\" amount 0.5\n"
        "voice wave square notes \"C4 - . Bb2 F#3\" cutoff 800\n",
        out, &error))
        << error;
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].name, "Engines\\test");
    EXPECT_TRUE(out[0].loop);
    EXPECT_FLOAT_EQ(out[0].peak, 0.6f);
    ASSERT_EQ(out[0].layers.size(), 2u);
    const EngineLayer& e = out[0].layers[0].engine;
    EXPECT_EQ(e.cylinders, 6);
    EXPECT_EQ(e.strokes, 2);
    EXPECT_EQ(e.formants, (std::vector<float>{100, 900}));
    EXPECT_EQ(e.seed, 7u);
    const NoiseLayer& n = out[0].layers[1].noise;
    EXPECT_EQ(n.colour, NoiseLayer::Colour::Pink);
    EXPECT_FLOAT_EQ(n.grainRate, 30);
    EXPECT_FLOAT_EQ(n.envelope.decay, 0.2f);
    EXPECT_TRUE(out[1].stream);
    EXPECT_EQ(out[1].title, "A Song");
    EXPECT_EQ(out[1].bars, 2);
    EXPECT_EQ(out[1].layers[0].drum.kind, DrumLayer::Kind::Snare);
    EXPECT_EQ(out[1].layers[1].voice.notes, (std::vector<int>{60, -2, -1, 46, 54}));
    // Lengths: a spectral loop is a power of two near its length; music fills its bars.
    EXPECT_EQ(out[0].samples(), 8192u);
    EXPECT_EQ(out[1].samples(), 88200u);
}

TEST(SoundSynthesis, ExponentialsAndLogarithmsAgreeWithTheLibrary) {
    for (double x = -30; x <= 30; x += 0.37) {
        EXPECT_NEAR(exactExp(x) / std::exp(x), 1.0, 1e-13) << x;
        EXPECT_NEAR(exactLog(std::exp(x)), x, 1e-12) << x;
    }
    EXPECT_EQ(exactExp(-1000), 0.0);
}

TEST(SoundSynthesis, TheTransformIsTheDiscreteFourierTransform) {
    const std::size_t n = 64;
    std::vector<double> re(n), im(n);
    for (std::size_t i = 0; i < n; ++i) {
        re[i] = std::sin(0.3 * double(i)) + 0.1 * double(i % 5);
        im[i] = std::cos(0.7 * double(i * i % 17));
    }
    std::vector<double> fr = re, fi = im;
    fourierTransform(fr, fi, false);
    for (std::size_t k = 0; k < n; ++k) {
        std::complex<double> sum = 0;
        for (std::size_t i = 0; i < n; ++i)
            sum +=
                std::complex<double>(re[i], im[i]) * std::polar(1.0, -2 * M_PI * double(k * i) / double(n));
        // The turns are single precision.
        EXPECT_NEAR(fr[k], sum.real(), 1e-5);
        EXPECT_NEAR(fi[k], sum.imag(), 1e-5);
    }
    fourierTransform(fr, fi, true);
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_NEAR(fr[i] / double(n), re[i], 1e-6);
}

std::vector<double> powerSpectrum(const engine::PcmSound& pcm) {
    std::vector<double> re(pcm.samples.begin(), pcm.samples.end()), im(re.size(), 0.0);
    fourierTransform(re, im, false);
    std::vector<double> power(re.size() / 2);
    for (std::size_t b = 0; b < power.size(); ++b)
        power[b] = re[b] * re[b] + im[b] * im[b];
    return power;
}

SoundRecipe recipe(const std::string& text) {
    std::vector<SoundRecipe> out;
    std::string error;
    EXPECT_TRUE(parseSoundSource(text, out, &error)) << error;
    return out.empty() ? SoundRecipe{} : out[0];
}

// Nearly all of an engine loop's sound lies on the harmonics of its cycle, at the speed the
// loop reports, and most of that on the firing's.
TEST(SoundSynthesis, AnEngineSoundsItsFiringHarmonicsAtTheSpeedItsLoopReports) {
    const SoundRecipe r =
        recipe("sound e length 1 loop yes\nengine rpm 2400 cylinders 4 rough 0 noise 0 uneven 0.2\n");
    const engine::PcmSound pcm = synthesizeSound(r);
    ASSERT_EQ(pcm.samples.size(), r.samples());
    const float rpm = loopEngineRpm(r.layers[0].engine, pcm.samples.size(), r.rate);
    EXPECT_NEAR(rpm, 2400, 2400 * 0.02);
    // The cycle (two turns) in bins of the loop.
    const double cycleBins = rpm / 120.0 * double(pcm.samples.size()) / r.rate;
    ASSERT_NEAR(cycleBins, std::round(cycleBins), 1e-3);
    const auto k0 = static_cast<std::size_t>(std::round(cycleBins));
    const std::vector<double> power = powerSpectrum(pcm);
    double total = 0, harmonic = 0, firing = 0;
    for (std::size_t b = 1; b < power.size(); ++b) {
        total += power[b];
        if (b % k0 == 0) harmonic += power[b];
        if (b % (4 * k0) == 0) firing += power[b];
    }
    EXPECT_GT(harmonic / total, 0.999);
    EXPECT_GT(firing / total, 0.8);
}

TEST(SoundSynthesis, ATonePlaysAtItsPitchWithinItsEnvelope) {
    const SoundRecipe r =
        recipe("sound t length 1 rate 8000\ntone freq 250 at 0.25 length 0.5 release 0.01\n");
    const engine::PcmSound pcm = synthesizeSound(r);
    ASSERT_EQ(pcm.samples.size(), 8000u);
    int crossings = 0;
    for (std::size_t n = 2001; n < 5999; ++n)
        if ((pcm.samples[n - 1] < 0) != (pcm.samples[n] < 0)) ++crossings;
    EXPECT_NEAR(crossings, 2 * 250 / 2, 2);
    for (std::size_t n : {0u, 1000u, 1990u, 6100u, 7999u})
        EXPECT_EQ(pcm.samples[n], 0) << n;
    int peak = 0;
    for (std::int16_t v : pcm.samples)
        peak = std::max(peak, std::abs(int(v)));
    EXPECT_NEAR(peak, 0.8 * 32767, 2);
}

TEST(SoundSynthesis, ADecayFallsByItsTimeConstant) {
    const SoundRecipe r = recipe("sound t length 1 rate 8000\ntone freq 500 decay 0.1\n");
    const engine::PcmSound pcm = synthesizeSound(r);
    const auto level = [&](std::size_t from) {
        int m = 0;
        for (std::size_t n = from; n < from + 40; ++n)
            m = std::max(m, std::abs(int(pcm.samples[n])));
        return double(m);
    };
    EXPECT_NEAR(level(800) / level(80), std::exp(-0.9), 0.03);
}

// A voice's notes start on their steps; a note held over three steps sounds for all three.
TEST(SoundSynthesis, MusicPlaysItsNotesOnTheStepGrid) {
    const SoundRecipe r = recipe("sound m rate 8000 loop yes\nmusic tempo 120 bars 1\n"
                                 "voice wave sine attack 0.001 decay 0 sustain 1 release 0.005 "
                                 "notes \". . . . A4 - - . . . . . . . . .\"\n");
    const engine::PcmSound pcm = synthesizeSound(r);
    // A bar of 4 beats at 120: 2 s, a step an eighth of a second.
    ASSERT_EQ(pcm.samples.size(), 16000u);
    const auto loud = [&](std::size_t from, std::size_t to) {
        int m = 0;
        for (std::size_t n = from; n < to; ++n)
            m = std::max(m, std::abs(int(pcm.samples[n])));
        return m;
    };
    EXPECT_EQ(loud(0, 3990), 0);
    EXPECT_GT(loud(4010, 5000), 20000);
    EXPECT_GT(loud(6000, 6990), 20000);
    EXPECT_EQ(loud(7100, 16000), 0);
}

TEST(SoundSynthesis, TheSameRecipeGivesTheSameSamples) {
    const SoundRecipe r = recipe("sound n length 0.5 loop yes\nnoise grain 40,0.01 wobble 3,0.5 seed 9\n"
                                 "engine rpm 1800 cylinders 3\ntone freq 300 vibrato 5,0.5\n");
    EXPECT_EQ(synthesizeSound(r).samples, synthesizeSound(r).samples);
    SoundRecipe other = r;
    other.layers[0].noise.seed = 10;
    EXPECT_NE(synthesizeSound(other).samples, synthesizeSound(r).samples);
}

} // namespace
} // namespace content
