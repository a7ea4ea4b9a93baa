// A secondary buffer: PCM the device plays once or looping, at its own volume, pan and
// frequency; a static buffer is written once, a streaming one is a ring the caller
// refills behind the play cursor, woken by notification positions. A buffer made with
// the 3D control carries its Sound3DBuffer.
#pragma once

#include "platform/sound/sound_format.h"
#include "platform/sound/sound_types.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform {

class SoundBuffer;
class SoundMixer;
struct SoundBufferState;

// The 3D side of a buffer: its place and motion, distances, cone and mode.
class Sound3DBuffer {
public:
    std::int32_t setPosition(const SoundVector& position, SoundApply apply);
    std::int32_t setVelocity(const SoundVector& velocity, SoundApply apply);
    // Below the minimum distance the sound is at full level; beyond the maximum it no
    // longer fades (or is muted, for a buffer made with SoundBufferMute3DAtMaxDistance).
    std::int32_t setMinDistance(float distance, SoundApply apply);
    std::int32_t setMaxDistance(float distance, SoundApply apply);
    std::int32_t setConeAngles(std::uint32_t inside, std::uint32_t outside, SoundApply apply);
    std::int32_t setConeOrientation(const SoundVector& orientation, SoundApply apply);
    std::int32_t setConeOutsideVolume(std::int32_t millibels, SoundApply apply);
    std::int32_t setMode(Sound3DMode mode, SoundApply apply);
    std::int32_t setAllParameters(const SoundBufferParams3D& params, SoundApply apply);
    // The latest values set, deferred or not.
    std::int32_t getAllParameters(SoundBufferParams3D* params) const;

private:
    friend class SoundBuffer;
    explicit Sound3DBuffer(SoundBuffer& owner) : owner_(owner) {}
    template <typename Change> std::int32_t change(SoundApply apply, Change&& change);

    SoundBuffer& owner_;
};

class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    std::uint32_t bytes() const;
    const SoundFormat& format() const;
    std::uint32_t flags() const;

    // Gives access to `bytes` bytes from `offset` (the whole buffer with
    // SoundLockEntireBuffer, from the write cursor with SoundLockFromWriteCursor); a region
    // running past the end wraps to the start. One lock at a time; unlock with the region.
    std::int32_t lock(std::uint32_t offset, std::uint32_t bytes, SoundLockRegion* region,
                      std::uint32_t lockFlags = 0);
    std::int32_t unlock(const SoundLockRegion& region);

    // Starts (or, when already playing, keeps playing with the new looping flag) from the
    // current position. A non-looping buffer stops at its end and rewinds to 0.
    std::int32_t play(std::uint32_t priority, std::uint32_t playFlags);
    // Stops where it is; the next play continues from there.
    std::int32_t stop();
    std::int32_t setCurrentPosition(std::uint32_t offset);
    // The play cursor, and the write cursor beyond which data is safe to change.
    std::int32_t getCurrentPosition(std::uint32_t* play, std::uint32_t* write) const;
    std::int32_t getStatus(std::uint32_t* status) const;
    // The mixer keeps its buffers: restoring one always succeeds.
    std::int32_t restore();

    std::int32_t setVolume(std::int32_t millibels);
    std::int32_t getVolume(std::int32_t* millibels) const;
    // -10000 (left) .. 10000 (right), in hundredths of a decibel: outside 3D the far
    // channel is attenuated by |pan| / 100 dB and the near one kept at full level; a mono
    // buffer plays in both channels, at full level in the centre. Pieces already queued
    // keep the earlier pan.
    std::int32_t setPan(std::int32_t pan);
    std::int32_t getPan(std::int32_t* pan) const;
    // Hz, or SoundFrequencyOriginal for the format's own rate.
    std::int32_t setFrequency(std::uint32_t hz);
    std::int32_t getFrequency(std::uint32_t* hz) const;

    // Needs SoundBufferCtrlPositionNotify; replaces the buffer's positions; not while playing.
    std::int32_t setNotificationPositions(std::span<const SoundNotification> positions);

    // Null unless the buffer was made with SoundBufferCtrl3D.
    Sound3DBuffer* buffer3D() { return has3D_ ? &buffer3D_ : nullptr; }

private:
    friend class SoundDevice;
    friend class Sound3DBuffer;
    SoundBuffer(std::shared_ptr<SoundMixer> mixer, std::shared_ptr<SoundBufferState> state);

    std::shared_ptr<SoundMixer> mixer_;
    std::shared_ptr<SoundBufferState> state_;
    Sound3DBuffer buffer3D_;
    bool has3D_;
    std::vector<std::uint8_t> lockCopy_;
    SoundLockRegion locked_{};
    std::uint32_t lockedOffset_ = 0;
    bool isLocked_ = false;
};

} // namespace platform
