// The sound file: our IMA ADPCM encoder read back by the decoders, the header as written and
// as refused, and the 16-bit PCM WAV files the sound tool converts.
#include "engine/audio/pc/sound_file.h"
#include "engine/audio/pc/sound_file_writer.h"
#include "engine/audio/tests/audio_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace engine {
namespace {

using test::tone;

void put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    put16(b, at, static_cast<std::uint16_t>(v));
    put16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// Signal to error ratio in decibels over one channel of two interleaved sample sets.
double snr(const PcmSound& original, const PcmSound& decoded, int channel) {
    double signal = 0.0, noise = 0.0;
    for (std::size_t i = 0; i < original.frames(); ++i) {
        const double s = original.samples[i * original.channels + channel];
        const double d = decoded.samples[i * decoded.channels + channel];
        signal += s * s;
        noise += (s - d) * (s - d);
    }
    return 10.0 * std::log10(signal / std::max(noise, 1.0));
}

TEST(SoundFile, EncoderOutputDecodesCloseToTheSource) {
    struct Case {
        const char* name;
        PcmSound pcm;
        double minSnr;
    };
    Case cases[] = {
        {"mono 440 Hz", tone(440, 0.5, 22050, 1, 0.5), 25.0},
        {"mono 3 kHz near full scale", tone(3000, 0.3, 44100, 1, 0.95), 18.0},
        {"stereo, a tone each side", tone(440, 0.4, 44100, 2, 0.5, 660), 25.0},
    };
    for (Case& c : cases) {
        const std::vector<std::uint8_t> file = writeSoundFile(c.pcm);
        ASSERT_FALSE(file.empty()) << c.name;
        PcmSound decoded;
        std::string error;
        ASSERT_TRUE(decodeSoundFile(file.data(), file.size(), decoded, &error)) << c.name << ": " << error;
        EXPECT_EQ(decoded.channels, c.pcm.channels) << c.name;
        EXPECT_EQ(decoded.sampleRate, c.pcm.sampleRate) << c.name;
        ASSERT_GE(decoded.frames(), c.pcm.frames()) << c.name;
        for (int ch = 0; ch < c.pcm.channels; ++ch)
            EXPECT_GT(snr(c.pcm, decoded, ch), c.minSnr) << c.name << " channel " << ch;
    }
}

TEST(SoundFile, StereoChannelsStaySeparate) {
    const PcmSound pcm = tone(500, 0.2, 22050, 2, 0.7, 0);
    const std::vector<std::uint8_t> file = writeSoundFile(pcm);
    PcmSound decoded;
    ASSERT_TRUE(decodeSoundFile(file.data(), file.size(), decoded));
    int loudestRight = 0;
    for (std::size_t i = 0; i < decoded.frames(); ++i)
        loudestRight = std::max(loudestRight, std::abs(int(decoded.samples[2 * i + 1])));
    EXPECT_LT(loudestRight, 64) << "the silent right channel picks up nothing of the left";
}

TEST(SoundFile, HeaderDescribesTheDecodedOutput) {
    const PcmSound mono = tone(440, 0.1, 22050, 1);
    const PcmSound stereo = tone(440, 0.1, 44100, 2);
    struct Case {
        const PcmSound* pcm;
        std::uint16_t blockAlign;
        std::uint32_t bytesPerSecond, dataLength;
    };
    const Case cases[] = {{&mono, 2, 11025, static_cast<std::uint32_t>((mono.frames() + 1) / 2)},
                          {&stereo, 4, 44100, static_cast<std::uint32_t>(stereo.frames())}};
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> file = writeSoundFile(*c.pcm);
        ASSERT_EQ(file.size(), 48 + c.dataLength);
        EXPECT_EQ(0, std::memcmp(file.data(), "RIFF", 4));
        EXPECT_EQ(0, std::memcmp(file.data() + 8, "WAVE", 4));
        SoundFileHeader h;
        std::string error;
        ASSERT_TRUE(readSoundFileHeader(file.data(), file.size(), h, &error)) << error;
        EXPECT_EQ(h.formatTag, SoundFileAdpcmTag);
        EXPECT_EQ(h.channels, c.pcm->channels);
        EXPECT_EQ(h.sampleRate, c.pcm->sampleRate);
        EXPECT_EQ(h.bytesPerSecond, c.bytesPerSecond);
        EXPECT_EQ(h.blockAlign, c.blockAlign);
        EXPECT_EQ(h.bitsPerSample, 16);
        EXPECT_EQ(h.dataLength, c.dataLength);
        EXPECT_EQ(h.dataOffset, 48u);
        EXPECT_NEAR(h.seconds(), 0.1f, 0.001f);
    }
}

TEST(SoundFile, OddMonoCountRepeatsItsLastSample) {
    PcmSound pcm;
    pcm.samples = {1000, 2000, 3000};
    const std::vector<std::uint8_t> data = encodeAdpcm(pcm);
    ASSERT_EQ(data.size(), 2u);
    std::int16_t out[4];
    pc::decodeAdpcmMonoFresh(out, data.data(), 4);
    EXPECT_NEAR(out[3], out[2], 600) << "the fourth sample heads for the third's value again";
}

TEST(SoundFile, TagOnePutsTwelveBytesBeforeTheDataHeader) {
    std::vector<std::uint8_t> file = test::toneFile(440, 0.05);
    put16(file, 20, SoundFilePcmTag);
    file.insert(file.begin() + 36, 12, 0);
    SoundFileHeader h;
    std::string error;
    ASSERT_TRUE(readSoundFileHeader(file.data(), file.size(), h, &error)) << error;
    EXPECT_EQ(h.dataOffset, 60u);
}

TEST(SoundFile, RefusesWhatTheDecoderCannotPlay) {
    const std::vector<std::uint8_t> good = test::toneFile(440, 0.05);
    const std::uint32_t dataLength = get32(good, 44);
    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }},
        {"shorter than the header", [](auto& b) { b.resize(30); }},
        {"no data header", [](auto& b) { b.resize(40); }},
        {"no channels", [](auto& b) { put16(b, 22, 0); }},
        {"three channels", [](auto& b) { put16(b, 22, 3); }},
        {"no sample rate", [](auto& b) { put32(b, 24, 0); }},
        {"a rate no device plays", [](auto& b) { put32(b, 24, 400000); }},
        {"no data rate", [](auto& b) { put32(b, 28, 0); }},
        {"block align of stereo on mono", [](auto& b) { put16(b, 32, 4); }},
        {"4 bits", [](auto& b) { put16(b, 34, 4); }},
        {"0 bits", [](auto& b) { put16(b, 34, 0); }},
        {"more data claimed than held", [dataLength](auto& b) { put32(b, 44, dataLength + 1); }},
        {"a huge claim", [](auto& b) { put32(b, 44, 0xFFFFFFF0u); }},
        {"no data", [](auto& b) { put32(b, 44, 0); }},
        {"tag 1 without its extra bytes",
         [](auto& b) {
             put16(b, 20, SoundFilePcmTag);
             b.resize(50);
         }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        c.damage(bad);
        SoundFileHeader h;
        std::string error;
        EXPECT_FALSE(readSoundFileHeader(bad.data(), bad.size(), h, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        PcmSound out;
        EXPECT_FALSE(decodeSoundFile(bad.data(), bad.size(), out)) << c.name;
    }
}

// An empty file reaches the readers as a null pointer (an empty vector holds no buffer).
TEST(SoundFile, ReadersRefuseAnEmptyFileWithoutReadingIt) {
    const std::vector<std::uint8_t> fresh;
    struct Case {
        const char* name;
        const std::uint8_t* bytes;
        std::size_t size;
    };
    const Case cases[] = {{"a null pointer", nullptr, 0}, {"an empty vector", fresh.data(), fresh.size()}};
    for (const Case& c : cases) {
        SoundFileHeader h;
        std::string error;
        EXPECT_FALSE(readSoundFileHeader(c.bytes, c.size, h, &error)) << c.name;
        EXPECT_EQ(error, "the file is shorter than its header") << c.name;
        PcmSound out;
        EXPECT_FALSE(decodeSoundFile(c.bytes, c.size, out, &error)) << c.name;
        EXPECT_FALSE(readPcmWave(c.bytes, c.size, out, &error)) << c.name;
    }
}

TEST(SoundFile, WriterRefusesSoundsNoFileCanHold) {
    PcmSound none;
    PcmSound threeChannels = tone(440, 0.01);
    threeChannels.channels = 3;
    PcmSound slow = tone(440, 0.01);
    slow.sampleRate = 50;
    for (const PcmSound* pcm : {&none, &threeChannels, &slow}) {
        std::string error;
        EXPECT_TRUE(writeSoundFile(*pcm, &error).empty());
        EXPECT_FALSE(error.empty());
    }
}

TEST(SoundFile, PcmWaveReadsBackAsWrittenAndSkipsOtherChunks) {
    const PcmSound pcm = tone(300, 0.05, 11025, 2, 0.3, 700);
    std::vector<std::uint8_t> wave = writePcmWave(pcm);
    // A list chunk of odd length (padded) before the data.
    const std::vector<std::uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    wave.insert(wave.begin() + 36, list.begin(), list.end());
    PcmSound back;
    std::string error;
    ASSERT_TRUE(readPcmWave(wave.data(), wave.size(), back, &error)) << error;
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.sampleRate, 11025u);
    EXPECT_EQ(back.samples, pcm.samples);

    struct Case {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const std::vector<std::uint8_t> plain = writePcmWave(pcm);
    const Case cases[] = {
        {"not RIFF", [](auto& b) { b[0] = 'X'; }},
        {"8-bit", [](auto& b) { put16(b, 34, 8); }},
        {"compressed", [](auto& b) { put16(b, 20, 2); }},
        {"chunk past the end", [](auto& b) { put32(b, 40, 0x7FFFFFFF); }},
        {"no data chunk", [](auto& b) { b.resize(36); }},
        {"no channels", [](auto& b) { put16(b, 22, 0); }},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = plain;
        c.damage(bad);
        PcmSound out;
        EXPECT_FALSE(readPcmWave(bad.data(), bad.size(), out, &error)) << c.name;
    }
}

} // namespace
} // namespace engine
