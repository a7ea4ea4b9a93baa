// Result codes of the sound layer: 0 for success, negative for failure, with the
// values the audio code tests (they are the codes its sound platform reported).
#pragma once

#include <cstdint>

namespace platform {

inline constexpr std::int32_t SoundOk = 0;
inline constexpr std::int32_t SoundErrorAllocated = static_cast<std::int32_t>(0x8878000Au);
inline constexpr std::int32_t SoundErrorControlUnavailable = static_cast<std::int32_t>(0x8878001Eu);
inline constexpr std::int32_t SoundErrorInvalidParam = static_cast<std::int32_t>(0x80070057u);
inline constexpr std::int32_t SoundErrorInvalidCall = static_cast<std::int32_t>(0x88780032u);
inline constexpr std::int32_t SoundErrorGeneric = static_cast<std::int32_t>(0x80004005u);
inline constexpr std::int32_t SoundErrorBadFormat = static_cast<std::int32_t>(0x88780064u);
inline constexpr std::int32_t SoundErrorOutOfMemory = static_cast<std::int32_t>(0x8007000Eu);
inline constexpr std::int32_t SoundErrorNoDriver = static_cast<std::int32_t>(0x88780078u);
inline constexpr std::int32_t SoundErrorBufferLost = static_cast<std::int32_t>(0x88780096u);
inline constexpr std::int32_t SoundErrorUninitialized = static_cast<std::int32_t>(0x887800AAu);

inline constexpr bool soundFailed(std::int32_t result) {
    return result < 0;
}

} // namespace platform
