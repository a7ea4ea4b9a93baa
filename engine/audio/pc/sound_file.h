// The sound file: a RIFF-like header that describes the decoded output (16-bit PCM, one or
// two channels) followed by 4-bit IMA ADPCM data without block headers, whose decoder
// starts at predictor 0 and step index 0. Mono data holds two samples a byte, stereo data
// one frame a byte.
#pragma once

#include "engine/pc/adpcm.h"
#include "platform/sound/sound_format.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace engine {

inline constexpr std::uint32_t SoundFileHeaderBytes = 36;
inline constexpr std::uint32_t SoundFileDataHeaderBytes = 12;
// A format tag of 1 puts 12 more bytes before the data header.
inline constexpr std::uint16_t SoundFilePcmTag = 1;
inline constexpr std::uint32_t SoundFileExtraBytes = 12;
// The tag our writer puts in: IMA ADPCM.
inline constexpr std::uint16_t SoundFileAdpcmTag = 0x11;

struct SoundFileHeader {
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t bytesPerSecond = 0; // of the stored data
    std::uint16_t blockAlign = 0;     // of the decoded output
    std::uint16_t bitsPerSample = 0;
    std::uint32_t dataLength = 0; // bytes of ADPCM data
    std::uint32_t dataOffset = 0; // where the data starts in the file

    // What the device buffer plays.
    platform::SoundFormat pcmFormat() const { return {channels, sampleRate, static_cast<std::uint16_t>(16)}; }
    // Decoded bytes per stored byte: four (two 16-bit samples, or one 16-bit stereo frame).
    static constexpr std::uint32_t PcmBytesPerDataByte = 4;
    float seconds() const {
        return bytesPerSecond ? static_cast<float>(dataLength) / static_cast<float>(bytesPerSecond) : 0.0f;
    }
};

// The fields of the 36-byte header block (the tag tells whether 12 bytes follow before the
// data header).
SoundFileHeader parseSoundFileHeaderBlock(const std::uint8_t* block);
// The data length from the 12-byte data header.
std::uint32_t parseSoundFileDataHeader(const std::uint8_t* block);
// Whether the decoder can play what the header describes, with its data inside a file of
// fileBytes bytes; otherwise false and the reason.
bool checkSoundFileHeader(const SoundFileHeader& header, std::uint64_t fileBytes, std::string* error);
// Reads a file's header blocks in order through `read` (asked for n bytes, it gives how many
// it read): false with the reason when they are short, describe nothing the decoder plays,
// or put the data past the file's fileBytes.
using SoundFileRead = std::function<std::size_t(std::uint8_t* into, std::size_t n)>;
bool readSoundFileHeader(const SoundFileRead& read, std::uint64_t fileBytes, SoundFileHeader& header,
                         std::string* error);
// The same of a file held in memory.
bool readSoundFileHeader(const std::uint8_t* bytes, std::size_t size, SoundFileHeader& header,
                         std::string* error);

// Decodes n data bytes of one or two channels into 4n bytes of 16-bit PCM, the state
// carried on in channels[0] (and [1] for stereo).
void decodeSoundData(const std::uint8_t* data, std::size_t n, int channelCount, pc::AdpcmChannel channels[2],
                     std::int16_t* out);

} // namespace engine
