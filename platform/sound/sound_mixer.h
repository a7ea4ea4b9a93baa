// Inside the sound layer: the OpenAL Soft context, the voice pool, the state of every
// buffer and the service thread that feeds streaming buffers and fires notifications.
// Everything here is guarded by `mutex`; the public classes take it around each call.
#pragma once

#include "platform/os/sync.h"
#include "platform/sound/sound_format.h"
#include "platform/sound/sound_types.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>

namespace platform {

// The PCM bytes of a buffer and of its duplicates, counted in soundBytesHeld while they live.
struct SoundPcm {
    explicit SoundPcm(std::uint32_t size, std::uint8_t silence);
    ~SoundPcm();
    SoundPcm(const SoundPcm&) = delete;
    SoundPcm& operator=(const SoundPcm&) = delete;

    std::vector<std::uint8_t> bytes;
    ALuint alBuffer = 0; // static buffers: the copy the mixer plays
};

// What a voice was last given, so that a change sends the mixer only what differs: each
// setting sent marks the voice for a fresh computation of its mix.
struct SoundVoiceSettings {
    float gain = 1.0f;
    float pitch = 1.0f;
    bool relative = false;
    SoundVector position{};
    SoundVector velocity{};
    SoundVector direction{};
    float referenceDistance = 1.0f;
    float maxDistance = std::numeric_limits<float>::max();
    float rolloff = 1.0f;
    float coneInner = 360.0f;
    float coneOuter = 360.0f;
    float coneOuterGain = 0.0f;
    bool directChannels = false;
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
    std::optional<SoundVoiceSettings> sent; // unknown for a voice just taken
    // When the service thread next has to look at the voice.
    std::chrono::steady_clock::time_point due{};

    // Fed to the mixer in pieces (streams, and sounds the device mixes to stereo itself):
    // the queued pieces of the ring, and positions counted in bytes from the start of the
    // ring's first lap.
    bool pieces = false;
    bool stereoMix = false; // its pieces are made 16-bit stereo with the pan's channel gains
    struct Chunk {
        std::uint32_t length; // ring bytes it holds
        ALuint buffer;
    };
    std::deque<Chunk> queued;
    std::vector<ALuint> spareChunks;
    std::uint64_t startOffset = 0;
    std::uint64_t consumed = 0; // bytes of unqueued chunks
    std::uint64_t queuedBytes = 0;
    std::uint64_t endAt = 0; // where a play that does not loop ends
    std::uint64_t notifiedUpTo = 0;
    std::vector<SoundNotification> notifications;

    std::uint32_t bytes() const { return static_cast<std::uint32_t>(pcm->bytes.size()); }
    // The bytes of whole frames.
    std::uint32_t ringBytes() const { return bytes() / format.blockAlign() * format.blockAlign(); }
    bool isStreaming() const {
        return !(flags & SoundBufferStatic) || (flags & SoundBufferCtrlPositionNotify);
    }
    bool is3D() const { return flags & SoundBufferCtrl3D; }
    bool looping() const { return playFlags & SoundPlayLooping; }
    // Rate of the voice against its own rate.
    double speed() const {
        return frequency == SoundFrequencyOriginal ? 1.0 : static_cast<double>(frequency) / format.sampleRate;
    }
};

class SoundMixer {
public:
    // The one open mixer, or null with a negative code.
    static std::shared_ptr<SoundMixer> open(std::int32_t* result);
    ~SoundMixer();
    // Stops the service thread and lets the output go; what is called after does nothing.
    void close();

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
    // Updates a buffer whose voice may have ended, without reading its cursor.
    void refreshPlaying(SoundBufferState& state);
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
    // Hands the positions that fire on stop to the service thread.
    void stopped(SoundBufferState& state);
    // Queues pieces until the voice has its queue-ahead beyond `heard`.
    void feed(SoundBufferState& state, std::uint64_t heard);
    // Stops the voice and queues again from offset, to play on to the end of the ring.
    void requeueFrom(SoundBufferState& state, std::uint32_t offset);
    // The piece's bytes as the mixer takes them: the ring itself, or a copy made across the
    // ring's end or mixed to stereo.
    const std::uint8_t* pieceData(const SoundBufferState& state, std::uint64_t from, std::uint32_t bytes);
    // Bytes played so far, counted as the positions are.
    std::uint64_t heardUpTo(const SoundBufferState& state) const;
    // The least a voice fed in pieces has queued when the service thread comes back.
    std::uint64_t lowWaterBytes(const SoundBufferState& state) const;
    std::uint64_t queueAheadBytes(const SoundBufferState& state) const;
    std::uint64_t pieceBytes(const SoundBufferState& state) const;
    // Feeds the voice, fires the positions it passed; returns how long it can be left.
    std::chrono::steady_clock::duration service(SoundBufferState& state);
    // The service thread looks at the buffer now.
    void serviceSoon(SoundBufferState& state);
    void serviceLoop();
    float distanceToListener(const SoundBufferState& state) const;

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    SoundFormat primaryFormat_{};
    std::int32_t primaryVolume_ = 0;
    void (*deferUpdates_)() = nullptr; // present with the deferred-updates extension
    void (*processUpdates_)() = nullptr;
    bool directChannels_ = false;
    double mixPeriodSeconds_ = 0.025; // the output's update period
    std::optional<SoundListenerParams> listenerSent_;
    float listenerGainSent_ = -1.0f;
    std::vector<std::uint8_t> staging_;
    std::uint32_t maxVoices_ = 0;
    std::uint32_t voicesMade_ = 0;
    std::vector<ALuint> freeSources_;
    std::vector<SoundBufferState*> buffers_;
    std::vector<std::function<void()>> signals_; // notifications to deliver outside the lock

    Thread serviceThread_;
    std::condition_variable wake_;
    bool quit_ = false;
};

} // namespace platform
