// Inside the sound layer: the OpenAL Soft context, the voice pool, the state of every
// buffer and the service thread that feeds streaming buffers and fires notifications.
// Everything here is guarded by `mutex`; the public classes take it around each call.
#pragma once

#include "platform/sound/sound_format.h"
#include "platform/sound/sound_types.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>

namespace platform {

// The PCM bytes of a buffer and of its duplicates.
struct SoundPcm {
    std::vector<std::uint8_t> bytes;
    ALuint alBuffer = 0; // static buffers: the copy the mixer plays
};

struct SoundBufferState {
    std::uint32_t flags = 0;
    SoundFormat format{};
    std::shared_ptr<SoundPcm> pcm;

    std::int32_t volume = 0;
    std::int32_t pan = 0;
    std::uint32_t frequency = SoundFrequencyOriginal;
    SoundBufferParams3D params{};  // in effect
    SoundBufferParams3D pending{}; // latest set, deferred ones included
    bool hasPending = false;

    bool playing = false;
    std::uint32_t playFlags = 0;
    std::uint32_t position = 0; // play cursor while not playing
    ALuint source = 0;

    // Streaming: the queued pieces of the ring, and the cursor counted from the start of play.
    struct Chunk {
        std::uint32_t length;
        ALuint buffer;
    };
    std::deque<Chunk> queued;
    std::vector<ALuint> spareChunks;
    std::uint64_t startOffset = 0;
    std::uint64_t consumed = 0; // bytes of unqueued chunks
    std::uint64_t queuedBytes = 0;
    std::uint64_t notifiedUpTo = 0;
    std::vector<SoundNotification> notifications;

    std::uint32_t bytes() const { return static_cast<std::uint32_t>(pcm->bytes.size()); }
    bool isStreaming() const {
        return !(flags & SoundBufferStatic) || (flags & SoundBufferCtrlPositionNotify);
    }
    bool is3D() const { return flags & SoundBufferCtrl3D; }
    bool looping() const { return playFlags & SoundPlayLooping; }
};

class SoundMixer {
public:
    // The one open mixer, or null with a negative code.
    static std::shared_ptr<SoundMixer> open(std::int32_t* result);
    ~SoundMixer();

    std::mutex mutex;

    // All below: with `mutex` held.
    std::int32_t setPrimaryFormat(const SoundFormat& format);
    SoundFormat primaryFormat() const { return primaryFormat_; }
    std::int32_t setPrimaryVolume(std::int32_t millibels);
    std::int32_t primaryVolume() const { return primaryVolume_; }
    std::uint32_t maxVoices() const { return maxVoices_; }
    std::uint32_t freeVoices() const;

    std::shared_ptr<SoundBufferState> addBuffer(std::uint32_t flags, const SoundFormat& format,
                                                std::shared_ptr<SoundPcm> pcm);
    void removeBuffer(SoundBufferState& state);

    std::int32_t play(SoundBufferState& state, std::uint32_t playFlags);
    void stop(SoundBufferState& state);
    void setPosition(SoundBufferState& state, std::uint32_t offset);
    // Updates a buffer whose voice may have ended; returns the play cursor.
    std::uint32_t playCursor(SoundBufferState& state);
    std::uint32_t writeCursor(SoundBufferState& state);
    // After a write to a static buffer's bytes.
    std::int32_t uploadStatic(SoundPcm& pcm);
    // After a change of volume, pan, frequency or 3D settings.
    void applyVoice(SoundBufferState& state);
    void applyAllVoices();

    SoundListenerParams listenerParams{};  // in effect
    SoundListenerParams listenerPending{}; // latest set
    void applyListener();
    void commitDeferred();

private:
    SoundMixer() = default;
    bool acquireVoice(SoundBufferState& state);
    void releaseVoice(SoundBufferState& state);
    // A voice that played to its end.
    void finish(SoundBufferState& state);
    void feed(SoundBufferState& state);
    void service(SoundBufferState& state);
    void serviceLoop();
    std::uint32_t chunkBytes(const SoundBufferState& state) const;
    float distanceToListener(const SoundBufferState& state) const;

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    SoundFormat primaryFormat_{};
    std::int32_t primaryVolume_ = 0;
    void (*deferUpdates_)() = nullptr; // present with the deferred-updates extension
    void (*processUpdates_)() = nullptr;
    bool directChannels_ = false;
    std::uint32_t maxVoices_ = 0;
    std::uint32_t voicesMade_ = 0;
    std::vector<ALuint> freeSources_;
    std::vector<SoundBufferState*> buffers_;
    std::vector<std::function<void()>> signals_; // notifications to deliver outside the lock

    std::thread serviceThread_;
    std::condition_variable wake_;
    bool quit_ = false;
};

} // namespace platform
