// The sound device: one output mix with its primary format and volume, the pool of
// voices that secondary buffers play on, the one 3D listener and the commit of
// deferred 3D settings. Built on OpenAL Soft; one device is open at a time.
#pragma once

#include "platform/sound/sound_format.h"
#include "platform/sound/sound_listener.h"
#include "platform/sound/sound_types.h"

#include <cstdint>
#include <memory>

namespace platform {

class SoundBuffer;
class Window;
class SoundMixer;

struct SoundBufferDesc {
    std::uint32_t flags = 0; // SoundBufferFlag bits
    std::uint32_t bytes = 0;
    SoundFormat format{};
};

struct SoundDeviceCaps {
    std::uint32_t maxVoices = 0;    // buffers that can play at once
    std::uint32_t freeVoices = 0;   // of those, not playing now
    std::uint32_t free3DVoices = 0; // 3D buffers share the same voices
};

// The PCM bytes every living buffer holds in the process (duplicates share theirs): the
// memory figures' share of sounds.
std::uint64_t soundBytesHeld();

class SoundDevice {
public:
    // Opens the default output for the game window (null: a program without one). On
    // failure returns null and, when `result` is given, the negative code: no output
    // (SoundErrorNoDriver), or a device already open (SoundErrorAllocated).
    static std::unique_ptr<SoundDevice> create(const Window* window, std::int32_t* result = nullptr);
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    const Window* window() const { return window_; }

    // The format of the mix: stereo 44100 Hz 16 bit until set.
    std::int32_t setPrimaryFormat(const SoundFormat& format);
    SoundFormat primaryFormat() const;
    // Master volume in hundredths of a decibel (-10000..0).
    std::int32_t setPrimaryVolume(std::int32_t millibels);
    std::int32_t getPrimaryVolume(std::int32_t* millibels) const;
    std::int32_t getCaps(SoundDeviceCaps* caps) const;

    // A secondary buffer of `desc.bytes` bytes of 8- or 16-bit PCM, mono or stereo; 3D
    // buffers are mono. Failure leaves `out` empty.
    std::int32_t createBuffer(const SoundBufferDesc& desc, std::unique_ptr<SoundBuffer>* out);
    // A second buffer playing the same data (writes to either show in both).
    std::int32_t duplicateBuffer(const SoundBuffer& source, std::unique_ptr<SoundBuffer>* out);

    SoundListener& listener() { return listener_; }
    // Applies every deferred listener and 3D buffer setting at once.
    std::int32_t commitDeferredSettings();

private:
    SoundDevice(std::shared_ptr<SoundMixer> mixer, const Window* window);

    std::shared_ptr<SoundMixer> mixer_;
    const Window* window_;
    SoundListener listener_;
};

} // namespace platform
