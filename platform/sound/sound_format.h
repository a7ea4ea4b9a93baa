// The PCM layout of a sound buffer or of the device's mix: channels, rate, sample size.
#pragma once

#include <cstdint>

namespace platform {

struct SoundFormat {
    std::uint16_t channels = 2;
    std::uint32_t sampleRate = 44100;
    std::uint16_t bitsPerSample = 16;

    constexpr std::uint32_t blockAlign() const { return channels * bitsPerSample / 8u; }
    constexpr std::uint32_t bytesPerSecond() const { return sampleRate * blockAlign(); }
    // The buffers play 8- and 16-bit PCM, mono or stereo.
    constexpr bool isPlayable() const {
        return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
               sampleRate >= 100 && sampleRate <= 200000;
    }
    constexpr bool operator==(const SoundFormat&) const = default;
};

} // namespace platform
