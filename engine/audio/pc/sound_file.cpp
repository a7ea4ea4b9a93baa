#include "engine/audio/pc/sound_file.h"

#include "engine/core/data/byte_reader.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {

bool refuse(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

} // namespace

SoundFileHeader parseSoundFileHeaderBlock(const std::uint8_t* block) {
    SoundFileHeader h;
    ByteReader in({block, SoundFileHeaderBytes});
    in.skip(20);
    in.readU16(h.formatTag);
    in.readU16(h.channels);
    in.readU32(h.sampleRate);
    in.readU32(h.bytesPerSecond);
    in.readU16(h.blockAlign);
    in.readU16(h.bitsPerSample);
    h.dataOffset = SoundFileHeaderBytes + (h.formatTag == SoundFilePcmTag ? SoundFileExtraBytes : 0) +
                   SoundFileDataHeaderBytes;
    return h;
}

std::uint32_t parseSoundFileDataHeader(const std::uint8_t* block) {
    ByteReader in({block, SoundFileDataHeaderBytes});
    std::uint32_t length = 0;
    in.skip(8);
    in.readU32(length);
    return length;
}

bool checkSoundFileHeader(const SoundFileHeader& h, std::uint64_t fileBytes, std::string* error) {
    if (h.channels != 1 && h.channels != 2) return refuse(error, "the channel count is neither 1 nor 2");
    if (h.bitsPerSample != 16) return refuse(error, "the decoded sample size is not 16 bits");
    if (h.blockAlign != h.channels * 2) return refuse(error, "the block align does not match the channels");
    if (!h.pcmFormat().isPlayable()) return refuse(error, "the sample rate is outside 100..200000 Hz");
    if (h.bytesPerSecond == 0) return refuse(error, "the data rate is 0");
    if (h.dataLength == 0) return refuse(error, "there is no data");
    if (fileBytes < h.dataOffset || h.dataLength > fileBytes - h.dataOffset)
        return refuse(error, "the data runs past the end of the file");
    return true;
}

bool readSoundFileHeader(const SoundFileRead& read, std::uint64_t fileBytes, SoundFileHeader& header,
                         std::string* error) {
    std::uint8_t block[SoundFileHeaderBytes];
    if (read(block, SoundFileHeaderBytes) != SoundFileHeaderBytes)
        return refuse(error, "the file is shorter than its header");
    header = parseSoundFileHeaderBlock(block);
    if (header.formatTag == SoundFilePcmTag && read(block, SoundFileExtraBytes) != SoundFileExtraBytes)
        return refuse(error, "the file is shorter than its header");
    if (read(block, SoundFileDataHeaderBytes) != SoundFileDataHeaderBytes)
        return refuse(error, "the file is shorter than its header");
    header.dataLength = parseSoundFileDataHeader(block);
    return checkSoundFileHeader(header, fileBytes, error);
}

bool readSoundFileHeader(const std::uint8_t* bytes, std::size_t size, SoundFileHeader& header,
                         std::string* error) {
    std::size_t at = 0;
    const auto read = [&](std::uint8_t* into, std::size_t n) {
        const std::size_t got = std::min(n, size - at);
        // An empty file may come as a null pointer, which memcpy may not see even for 0 bytes.
        if (got != 0) std::memcpy(into, bytes + at, got);
        at += got;
        return got;
    };
    return readSoundFileHeader(read, size, header, error);
}

void decodeSoundData(const std::uint8_t* data, std::size_t n, int channelCount, pc::AdpcmChannel channels[2],
                     std::int16_t* out) {
    if (channelCount == 2) {
        std::int32_t predictors[2] = {channels[0].predictor, channels[1].predictor};
        std::int32_t indices[2] = {channels[0].stepIndex, channels[1].stepIndex};
        pc::decodeAdpcmStereo(out, data, n, predictors, indices);
        channels[0] = {predictors[0], indices[0]};
        channels[1] = {predictors[1], indices[1]};
        return;
    }
    pc::decodeAdpcmMono(out, data, 2 * n, &channels[0].predictor, &channels[0].stepIndex);
}

} // namespace engine
