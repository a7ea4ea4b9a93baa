// Writes sound files from 16-bit PCM through our own IMA ADPCM encoder, decodes them back,
// and reads and writes the plain 16-bit PCM WAV files that the sound tool converts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct PcmSound {
    std::uint16_t channels = 1;
    std::uint32_t sampleRate = 44100;
    std::vector<std::int16_t> samples; // interleaved

    std::size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// The ADPCM data of the samples from a fresh decoder state: mono two samples a byte (an odd
// count repeats its last sample to fill the last byte), stereo one frame a byte.
std::vector<std::uint8_t> encodeAdpcm(const PcmSound& pcm);
// A whole sound file; empty, with the reason, when the samples cannot make one (1 or 2
// channels, 100..200000 Hz, at least one frame, data below 1 GiB).
std::vector<std::uint8_t> writeSoundFile(const PcmSound& pcm, std::string* error = nullptr);
// The samples of a sound file, decoded from a fresh state as a static sound is.
bool decodeSoundFile(const std::uint8_t* bytes, std::size_t size, PcmSound& out,
                     std::string* error = nullptr);

// A RIFF WAVE file of 16-bit PCM, one or two channels; other chunks are skipped.
bool readPcmWave(const std::uint8_t* bytes, std::size_t size, PcmSound& out, std::string* error = nullptr);
std::vector<std::uint8_t> writePcmWave(const PcmSound& pcm);

} // namespace engine
