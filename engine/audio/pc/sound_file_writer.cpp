#include "engine/audio/pc/sound_file_writer.h"

#include "engine/audio/pc/sound_file.h"
#include "engine/core/data/byte_reader.h"
#include "engine/core/data/byte_writer.h"
#include "engine/pc/adpcm.h"

#include <cstring>

namespace engine {
namespace {

constexpr std::uint64_t MaxDataBytes = 1u << 30;

bool refuse(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

// The nibble whose decoded step lands nearest the sample, chosen bit by bit from the top
// as the step halves; the state moves by the decoder's own step.
unsigned encodeSample(std::int32_t sample, pc::AdpcmChannel& channel) {
    std::int32_t step = pc::AdpcmStepTable[static_cast<std::size_t>(channel.stepIndex)];
    std::int32_t difference = sample - channel.predictor;
    unsigned nibble = 0;
    if (difference < 0) {
        nibble = 8;
        difference = -difference;
    }
    for (unsigned bit = 4; bit; bit >>= 1) {
        if (difference >= step) {
            nibble |= bit;
            difference -= step;
        }
        step >>= 1;
    }
    pc::decodeAdpcmNibble(nibble, channel);
    return nibble;
}

} // namespace

std::vector<std::uint8_t> encodeAdpcm(const PcmSound& pcm) {
    std::vector<std::uint8_t> out;
    const std::size_t frames = pcm.frames();
    if (pcm.channels == 2) {
        pc::AdpcmChannel left, right;
        out.resize(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            const unsigned low = encodeSample(pcm.samples[2 * i], left);
            const unsigned high = encodeSample(pcm.samples[2 * i + 1], right);
            out[i] = static_cast<std::uint8_t>(low | high << 4);
        }
        return out;
    }
    pc::AdpcmChannel channel;
    out.resize((frames + 1) / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::int16_t first = pcm.samples[2 * i];
        const std::int16_t second = 2 * i + 1 < frames ? pcm.samples[2 * i + 1] : first;
        const unsigned low = encodeSample(first, channel);
        const unsigned high = encodeSample(second, channel);
        out[i] = static_cast<std::uint8_t>(low | high << 4);
    }
    return out;
}

std::vector<std::uint8_t> writeSoundFile(const PcmSound& pcm, std::string* error) {
    const auto fail = [error](const char* reason) {
        refuse(error, reason);
        return std::vector<std::uint8_t>{};
    };
    SoundFileHeader header;
    header.formatTag = SoundFileAdpcmTag;
    header.channels = pcm.channels;
    header.sampleRate = pcm.sampleRate;
    header.bitsPerSample = 16;
    header.blockAlign = static_cast<std::uint16_t>(pcm.channels * 2);
    if (pcm.channels != 1 && pcm.channels != 2) return fail("a sound has 1 or 2 channels");
    if (!header.pcmFormat().isPlayable()) return fail("the sample rate is outside 100..200000 Hz");
    if (pcm.frames() == 0) return fail("there are no samples");
    const std::uint64_t dataBytes = pcm.channels == 2 ? pcm.frames() : (pcm.frames() + 1) / 2;
    if (dataBytes >= MaxDataBytes) return fail("the sound is too long");

    const std::vector<std::uint8_t> data = encodeAdpcm(pcm);
    // Stored bytes per second: a byte holds two mono samples or one stereo frame.
    header.bytesPerSecond = pcm.channels == 2 ? pcm.sampleRate : (pcm.sampleRate + 1) / 2;
    ByteWriter out;
    out.bytes.reserve(48 + data.size());
    out.raw("RIFF", 4);
    out.u32(static_cast<std::uint32_t>(40 + data.size()));
    out.raw("WAVEfmt ", 8);
    out.u32(16);
    out.u16(header.formatTag);
    out.u16(header.channels);
    out.u32(header.sampleRate);
    out.u32(header.bytesPerSecond);
    out.u16(header.blockAlign);
    out.u16(header.bitsPerSample);
    // The data header: its id, the decoded frames, the data length.
    out.raw("data", 4);
    out.u32(static_cast<std::uint32_t>(pcm.channels == 2 ? data.size() : 2 * data.size()));
    out.u32(static_cast<std::uint32_t>(data.size()));
    out.raw(data);
    return std::move(out.bytes);
}

bool decodeSoundFile(const std::uint8_t* bytes, std::size_t size, PcmSound& out, std::string* error) {
    SoundFileHeader header;
    if (!readSoundFileHeader(bytes, size, header, error)) return false;
    out.channels = header.channels;
    out.sampleRate = header.sampleRate;
    out.samples.assign(static_cast<std::size_t>(header.dataLength) * 2, 0);
    pc::AdpcmChannel channels[2];
    decodeSoundData(bytes + header.dataOffset, header.dataLength, header.channels, channels,
                    out.samples.data());
    return true;
}

bool readPcmWave(const std::uint8_t* bytes, std::size_t size, PcmSound& out, std::string* error) {
    ByteReader in({bytes, size});
    char riff[4], wave[4];
    std::uint32_t riffSize = 0;
    if (!in.readBytes(riff, 4) || !in.readU32(riffSize) || !in.readBytes(wave, 4) ||
        std::memcmp(riff, "RIFF", 4) || std::memcmp(wave, "WAVE", 4))
        return refuse(error, "not a RIFF WAVE file");
    bool haveFormat = false;
    char id[4];
    std::uint32_t chunk = 0;
    while (in.readBytes(id, 4) && in.readU32(chunk)) {
        if (chunk > in.remaining()) return refuse(error, "a chunk runs past the end of the file");
        ByteReader body({bytes + in.position(), chunk});
        if (!std::memcmp(id, "fmt ", 4)) {
            std::uint16_t tag = 0, bits = 0;
            std::uint32_t rate = 0;
            body.readU16(tag);
            body.readU16(out.channels);
            body.readU32(rate);
            body.skip(6);
            body.readU16(bits);
            if (!body.ok()) return refuse(error, "the format chunk is short");
            out.sampleRate = rate;
            if (tag != 1 || bits != 16) return refuse(error, "the samples are not 16-bit PCM");
            if (out.channels != 1 && out.channels != 2)
                return refuse(error, "the file has neither 1 nor 2 channels");
            haveFormat = true;
        } else if (!std::memcmp(id, "data", 4)) {
            if (!haveFormat) return refuse(error, "the data comes before the format");
            out.samples.resize(chunk / 2 / out.channels * out.channels);
            for (std::int16_t& sample : out.samples)
                body.readS16(sample);
            return true;
        }
        in.skip(chunk + (chunk & 1) <= in.remaining() ? chunk + (chunk & 1) : chunk);
    }
    return refuse(error, "there is no data chunk");
}

std::vector<std::uint8_t> writePcmWave(const PcmSound& pcm) {
    const auto dataBytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
    ByteWriter out;
    out.bytes.reserve(44 + dataBytes);
    out.raw("RIFF", 4);
    out.u32(36 + dataBytes);
    out.raw("WAVEfmt ", 8);
    out.u32(16);
    out.u16(1);
    out.u16(pcm.channels);
    out.u32(pcm.sampleRate);
    out.u32(pcm.sampleRate * pcm.channels * 2u);
    out.u16(static_cast<std::uint16_t>(pcm.channels * 2u));
    out.u16(16);
    out.raw("data", 4);
    out.u32(dataBytes);
    for (const std::int16_t s : pcm.samples)
        out.s16(s);
    return std::move(out.bytes);
}

} // namespace engine
