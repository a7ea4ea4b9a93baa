// Flags, modes and small records shared by the sound device, its buffers and its listener.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

// Capabilities asked of a buffer at creation (bits of SoundBufferDesc::flags).
enum SoundBufferFlag : std::uint32_t {
    SoundBufferCtrlVolume = 0x01,
    SoundBufferCtrlPan = 0x02,
    SoundBufferCtrlFrequency = 0x04,
    SoundBufferCtrl3D = 0x08,
    SoundBufferCtrlPositionNotify = 0x10,
    // Written once and then played: the whole buffer is handed to the mixer at unlock.
    // Without it the buffer is a ring the caller refills while it plays.
    SoundBufferStatic = 0x20,
    // The voice is taken at play time, so play may pick it and may end distant sounds.
    SoundBufferLocDefer = 0x40,
    SoundBufferMute3DAtMaxDistance = 0x80,
};

// Play flags.
enum SoundPlayFlag : std::uint32_t {
    SoundPlayLooping = 0x01,
    SoundPlayLocHardware = 0x02,
    SoundPlayLocSoftware = 0x04,
    // With deferred location: when no voice is free, a sound muted beyond its maximum
    // distance gives its voice up.
    SoundPlayTerminateByDistance = 0x10,
};

// Status bits.
enum SoundStatusBit : std::uint32_t {
    SoundStatusPlaying = 0x01,
    SoundStatusBufferLost = 0x02,
    SoundStatusLooping = 0x04,
    SoundStatusLocHardware = 0x08,
    SoundStatusLocSoftware = 0x10,
    SoundStatusTerminated = 0x20,
};

// Lock flags.
enum SoundLockFlag : std::uint32_t {
    SoundLockFromWriteCursor = 0x01,
    SoundLockEntireBuffer = 0x02,
};

// When a 3D setting takes effect: at once, or at the next commit of deferred settings.
enum class SoundApply : std::uint32_t { Immediate = 0, Deferred = 1 };

enum class Sound3DMode : std::uint32_t { Normal = 0, HeadRelative = 1, Disabled = 2 };

inline constexpr std::int32_t SoundVolumeMin = -10000; // hundredths of a decibel: silence
inline constexpr std::int32_t SoundVolumeMax = 0;
inline constexpr std::int32_t SoundPanLeft = -10000;
inline constexpr std::int32_t SoundPanRight = 10000;
inline constexpr std::uint32_t SoundFrequencyMin = 100;
inline constexpr std::uint32_t SoundFrequencyMax = 200000;
inline constexpr std::uint32_t SoundFrequencyOriginal = 0;
inline constexpr float SoundDefaultMaxDistance = 1.0e9f;

// Left-handed world axes: x right, y up, z forward.
struct SoundVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    constexpr bool operator==(const SoundVector&) const = default;
};

struct SoundBufferParams3D {
    SoundVector position{};
    SoundVector velocity{};
    std::uint32_t insideConeAngle = 360; // degrees
    std::uint32_t outsideConeAngle = 360;
    SoundVector coneOrientation{0.0f, 0.0f, 1.0f};
    std::int32_t coneOutsideVolume = 0; // hundredths of a decibel
    float minDistance = 1.0f;
    float maxDistance = SoundDefaultMaxDistance;
    Sound3DMode mode = Sound3DMode::Normal;
    bool operator==(const SoundBufferParams3D&) const = default;
};

struct SoundListenerParams {
    SoundVector position{};
    SoundVector velocity{};
    SoundVector front{0.0f, 0.0f, 1.0f};
    SoundVector top{0.0f, 1.0f, 0.0f};
    float distanceFactor = 1.0f; // metres per world unit
    float rolloffFactor = 1.0f;
    float dopplerFactor = 1.0f;
    bool operator==(const SoundListenerParams&) const = default;
};

// A position in the buffer (bytes) whose passing by the play cursor calls `signal`, on the
// device's service thread: it should only wake the caller's own worker.
inline constexpr std::uint32_t SoundNotifyOnStop = 0xFFFFFFFFu;
struct SoundNotification {
    std::uint32_t offset = 0;
    std::function<void()> signal;
};

// The one or two pieces of a locked region (two when it wraps past the buffer's end).
struct SoundLockRegion {
    std::uint8_t* first = nullptr;
    std::uint32_t firstBytes = 0;
    std::uint8_t* second = nullptr;
    std::uint32_t secondBytes = 0;
};

// Attenuation in hundredths of a decibel to linear gain (-10000 and below: silence).
float soundGainFromMillibels(std::int32_t millibels);

} // namespace platform
