#include "platform/sound/sound_mixer.h"

#include "platform/os/trace.h"
#include "platform/sound/sound_result.h"

#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

// A buffer fed in pieces is queued ahead of the play cursor by time, never by a count of
// pieces: at least what the output needs to never run dry until the service thread comes
// back, and a ring refilled behind its cursor up to QueueAheadSeconds but no more than a
// quarter of it, so that writes behind the cursor are heard on the next pass as they would
// be from a ring. Pieces may run across the ring's end.
constexpr double QueueAheadSeconds = 0.25;
constexpr std::uint64_t PiecesAhead = 5;
// How late a loaded machine may wake the service thread.
constexpr double ServiceLateSeconds = 0.015;
// The least time between two visits of the service thread to a buffer fed in pieces.
constexpr double ServiceSpacingSeconds = 0.015;
// The service thread comes back when a voice next needs it (a position to fire, its queue
// to top up, its end), but no sooner than ServiceMinWait: the play cursor moves by whole
// updates of the output. It looks in at least every ServiceMaxWait.
constexpr auto ServiceMinWait = std::chrono::milliseconds(4);
constexpr auto ServiceMaxWait = std::chrono::milliseconds(250);
// A buffer due within this much is looked at with the one that woke the thread, so that
// the voices share their wakes.
constexpr auto ServiceEarly = std::chrono::milliseconds(20);
constexpr float SpeedOfSoundMetres = 343.3f;

std::mutex& openMutex() {
    static std::mutex m;
    return m;
}

std::weak_ptr<SoundMixer>& openMixer() {
    static std::weak_ptr<SoundMixer> mixer;
    return mixer;
}

ALenum alFormat(const SoundFormat& format) {
    if (format.channels == 1) return format.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return format.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// Channel gains in 1/65536 of full level: a 16-bit sample times one, rounded, stays 16-bit.
constexpr std::int32_t UnitGain = 65536;

// Frames of 8- or 16-bit PCM, mono or stereo, to 16-bit stereo with a gain for each channel.
template <bool EightBit, bool Mono>
void mixToStereo(const std::uint8_t* in, std::uint32_t frames, std::int16_t* out, std::int32_t left,
                 std::int32_t right) {
    constexpr std::uint32_t channelBytes = EightBit ? 1 : 2, align = Mono ? channelBytes : 2 * channelBytes;
    const auto sample = [](const std::uint8_t* at) -> std::int32_t {
        if constexpr (EightBit) {
            return (at[0] - 128) * 256;
        } else {
            std::int16_t value;
            std::memcpy(&value, at, 2);
            return value;
        }
    };
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::int32_t l = sample(in + i * align), r = Mono ? l : sample(in + i * align + channelBytes);
        out[2 * i] = static_cast<std::int16_t>((l * left + UnitGain / 2) >> 16);
        out[2 * i + 1] = static_cast<std::int16_t>((r * right + UnitGain / 2) >> 16);
    }
}

// Our axes are left-handed with z forward; the mixer's are right-handed with -z forward.
void setVector(ALuint source, ALenum param, const SoundVector& v) {
    alSource3f(source, param, v.x, v.y, -v.z);
}

// The mix at `rate`, summed and clipped as DirectSound mixes: the output's own limiter
// would compress loud mixes with a look-ahead of its own, and costs a logarithm and an
// exponential a sample even when nothing is loud. Without the terminating 0.
std::vector<ALCint> mixAttributes(ALCdevice* device, std::uint32_t rate) {
    std::vector<ALCint> attributes{ALC_FREQUENCY, static_cast<ALCint>(rate)};
    // Nothing plays through effect slots: every voice the context makes up front would carry
    // the state of two sends for nothing.
    if (alcIsExtensionPresent(device, "ALC_EXT_EFX"))
        attributes.insert(attributes.end(), {ALC_MAX_AUXILIARY_SENDS, 0});
    if (alcIsExtensionPresent(device, "ALC_SOFT_output_limiter"))
        attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
    return attributes;
}

float length(const SoundVector& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A program that ends by exit() with sound open: the sound library's own clean-up runs
// after ours and takes its locks away under a service thread still mixing, which aborts.
void closeOpenMixerAtExit() {
    std::shared_ptr<SoundMixer> mixer;
    {
        std::lock_guard guard(openMutex());
        mixer = openMixer().lock();
    }
    if (mixer) mixer->close();
}

} // namespace

std::shared_ptr<SoundMixer> SoundMixer::open(std::int32_t* result) {
    static std::once_flag atExit;
    std::call_once(atExit, [] {
        // Made first, so they are destroyed after the handler has run.
        openMutex();
        openMixer();
        std::atexit(closeOpenMixerAtExit);
    });
    std::lock_guard guard(openMutex());
    if (!openMixer().expired()) {
        *result = SoundErrorAllocated;
        return nullptr;
    }
    std::shared_ptr<SoundMixer> mixer(new SoundMixer());
    mixer->device_ = alcOpenDevice(nullptr);
    if (!mixer->device_) {
        trace(TraceLevel::Warning, "Sound", "no sound output could be opened");
        *result = SoundErrorNoDriver;
        return nullptr;
    }
    std::vector<ALCint> attributes = mixAttributes(mixer->device_, mixer->primaryFormat_.sampleRate);
    attributes.insert(attributes.end(), {ALC_MONO_SOURCES, 256, ALC_STEREO_SOURCES, 32, 0});
    mixer->context_ = alcCreateContext(mixer->device_, attributes.data());
    if (!mixer->context_ || !alcMakeContextCurrent(mixer->context_)) {
        trace(TraceLevel::Warning, "Sound", "the sound output refused a mixing context");
        if (mixer->context_) alcDestroyContext(mixer->context_);
        alcCloseDevice(mixer->device_);
        mixer->context_ = nullptr;
        mixer->device_ = nullptr;
        *result = SoundErrorNoDriver;
        return nullptr;
    }
    ALCint mono = 0, stereo = 0;
    alcGetIntegerv(mixer->device_, ALC_MONO_SOURCES, 1, &mono);
    alcGetIntegerv(mixer->device_, ALC_STEREO_SOURCES, 1, &stereo);
    mixer->maxVoices_ = static_cast<std::uint32_t>(std::max(mono + stereo, 1));
    if (alIsExtensionPresent("AL_SOFT_deferred_updates")) {
        mixer->deferUpdates_ = reinterpret_cast<void (*)()>(alGetProcAddress("alDeferUpdatesSOFT"));
        mixer->processUpdates_ = reinterpret_cast<void (*)()>(alGetProcAddress("alProcessUpdatesSOFT"));
    }
    mixer->directChannels_ = alIsExtensionPresent("AL_SOFT_direct_channels");
    ALCint refresh = 0;
    alcGetIntegerv(mixer->device_, ALC_REFRESH, 1, &refresh);
    if (refresh > 0) mixer->mixPeriodSeconds_ = std::clamp(1.0 / refresh, 0.005, 0.1);
    alDistanceModel(AL_EXPONENT_DISTANCE_CLAMPED);
    mixer->applyListener();
    alGetError();
    if (!mixer->serviceThread_.start("Sound service", [m = mixer.get()] { m->serviceLoop(); })) {
        trace(TraceLevel::Warning, "Sound", "the sound service thread could not start");
        *result = SoundErrorGeneric;
        return nullptr;
    }
    openMixer() = mixer;
    *result = SoundOk;
    return mixer;
}

SoundMixer::~SoundMixer() {
    close();
}

void SoundMixer::close() {
    {
        std::lock_guard lock(mutex);
        quit_ = true;
    }
    wake_.notify_all();
    serviceThread_.join();
    std::lock_guard lock(mutex);
    if (!device_) return;
    for (ALuint source : freeSources_)
        alDeleteSources(1, &source);
    freeSources_.clear();
    alcMakeContextCurrent(nullptr);
    if (context_) alcDestroyContext(context_);
    alcCloseDevice(device_);
    context_ = nullptr;
    device_ = nullptr;
}

std::int32_t SoundMixer::setPrimaryFormat(const SoundFormat& format) {
    if (!format.isPlayable()) return SoundErrorBadFormat;
    if (format.sampleRate != primaryFormat_.sampleRate && alcIsExtensionPresent(device_, "ALC_SOFT_HRTF")) {
        auto reset = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(device_, "alcResetDeviceSOFT"));
        std::vector<ALCint> attributes = mixAttributes(device_, format.sampleRate);
        attributes.push_back(0);
        if (reset && !reset(device_, attributes.data())) return SoundErrorGeneric;
    }
    primaryFormat_ = format;
    return SoundOk;
}

std::int32_t SoundMixer::setPrimaryVolume(std::int32_t millibels) {
    if (millibels < SoundVolumeMin || millibels > SoundVolumeMax) return SoundErrorInvalidParam;
    primaryVolume_ = millibels;
    listenerGainSent_ = soundGainFromMillibels(millibels);
    alListenerf(AL_GAIN, listenerGainSent_);
    return SoundOk;
}

std::uint32_t SoundMixer::freeVoices() const {
    const std::uint32_t inUse = voicesMade_ - static_cast<std::uint32_t>(freeSources_.size());
    return maxVoices_ > inUse ? maxVoices_ - inUse : 0;
}

std::shared_ptr<SoundBufferState> SoundMixer::addBuffer(std::uint32_t flags, const SoundFormat& format,
                                                        std::shared_ptr<SoundPcm> pcm) {
    auto state = std::make_shared<SoundBufferState>();
    state->flags = flags;
    state->format = format;
    state->pcm = std::move(pcm);
    // Outside 3D the device mixes mono, and anything that pans, to stereo itself: the far
    // channel is attenuated by the pan, the near one kept at full level, as DirectSound does.
    state->stereoMix =
        directChannels_ && !state->is3D() && (format.channels == 1 || (flags & SoundBufferCtrlPan) != 0);
    state->pieces = state->isStreaming() || state->stereoMix;
    buffers_.push_back(state.get());
    return state;
}

void SoundMixer::removeBuffer(SoundBufferState& state) {
    if (state.playing) {
        releaseVoice(state);
        state.playing = false;
    }
    for (ALuint chunk : state.spareChunks)
        alDeleteBuffers(1, &chunk);
    state.spareChunks.clear();
    std::erase(buffers_, &state);
    if (state.pcm.use_count() == 1 && state.pcm->alBuffer) alDeleteBuffers(1, &state.pcm->alBuffer);
    state.pcm.reset();
}

bool SoundMixer::acquireVoice(SoundBufferState& state) {
    // A voice handed on keeps its last owner's settings: the next apply sends them all.
    state.sent.reset();
    if (!freeSources_.empty()) {
        state.source = freeSources_.back();
        freeSources_.pop_back();
        return true;
    }
    if (voicesMade_ < maxVoices_) {
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() == AL_NO_ERROR) {
            ++voicesMade_;
            state.source = source;
            return true;
        }
        maxVoices_ = voicesMade_;
    }
    // No voice left: a sound that may be ended by distance gives up its voice when it is
    // beyond its maximum distance.
    if (!(state.flags & SoundBufferLocDefer)) return false;
    for (SoundBufferState* other : buffers_) {
        if (other == &state || !other->playing || !other->is3D() ||
            !(other->playFlags & SoundPlayTerminateByDistance) || other->params.mode == Sound3DMode::Disabled)
            continue;
        if (distanceToListener(*other) <= other->params.maxDistance) continue;
        releaseVoice(*other);
        other->playing = false;
        other->position = 0;
        if (!freeSources_.empty()) {
            state.source = freeSources_.back();
            freeSources_.pop_back();
            return true;
        }
    }
    return false;
}

void SoundMixer::releaseVoice(SoundBufferState& state) {
    if (!state.source) return;
    alSourceStop(state.source);
    alSourcei(state.source, AL_BUFFER, 0);
    for (const auto& chunk : state.queued)
        state.spareChunks.push_back(chunk.buffer);
    state.queued.clear();
    freeSources_.push_back(state.source);
    state.source = 0;
}

std::uint64_t SoundMixer::lowWaterBytes(const SoundBufferState& state) const {
    // The output may take a whole update at once, one more may be mixed before the cursor
    // shows it, and the service thread may come back late.
    const double seconds = 2.0 * mixPeriodSeconds_ + ServiceLateSeconds;
    const auto frames =
        static_cast<std::uint64_t>(std::ceil(seconds * state.format.sampleRate * state.speed()));
    return std::max<std::uint64_t>(frames, 1) * state.format.blockAlign();
}

std::uint64_t SoundMixer::queueAheadBytes(const SoundBufferState& state) const {
    // In seconds of the buffer's own data: a voice played faster takes its bytes sooner.
    const double speed = std::max(state.speed(), 1.0);
    double seconds = (2.0 * mixPeriodSeconds_ + ServiceLateSeconds + ServiceSpacingSeconds) * speed;
    if (state.isStreaming()) {
        const double quarter = 0.25 * state.ringBytes() / state.format.bytesPerSecond();
        seconds = std::max(seconds, std::min(quarter, QueueAheadSeconds * speed));
    }
    const auto frames = static_cast<std::uint64_t>(std::ceil(seconds * state.format.sampleRate));
    return std::max<std::uint64_t>(frames, 1) * state.format.blockAlign();
}

std::uint64_t SoundMixer::pieceBytes(const SoundBufferState& state) const {
    const std::uint32_t align = state.format.blockAlign();
    return std::max<std::uint64_t>(queueAheadBytes(state) / align / PiecesAhead, 1) * align;
}

const std::uint8_t* SoundMixer::pieceData(const SoundBufferState& state, std::uint64_t from,
                                          std::uint32_t bytes) {
    const std::uint8_t* ring = state.pcm->bytes.data();
    const std::uint64_t size = state.ringBytes();
    const auto offset = static_cast<std::uint32_t>(from % size);
    if (!state.stereoMix) {
        if (offset + bytes <= size) return ring + offset;
        staging_.resize(bytes);
        for (std::uint32_t done = 0; done < bytes;) {
            const auto at = static_cast<std::uint32_t>((offset + done) % size);
            const std::uint32_t run =
                std::min<std::uint32_t>(bytes - done, static_cast<std::uint32_t>(size - at));
            std::memcpy(staging_.data() + done, ring + at, run);
            done += run;
        }
        return staging_.data();
    }
    // Pan in hundredths of a decibel: to the right it attenuates the left channel, to the
    // left the right one; the other channel stays at full level.
    const auto gain = [](std::int32_t millibels) {
        return static_cast<std::int32_t>(std::lround(soundGainFromMillibels(millibels) * UnitGain));
    };
    const std::int32_t left = gain(-std::max(state.pan, 0)), right = gain(-std::max(-state.pan, 0));
    const std::uint32_t align = state.format.blockAlign(), frames = bytes / align;
    const bool eightBit = state.format.bitsPerSample == 8, mono = state.format.channels == 1;
    const auto mix = eightBit ? (mono ? mixToStereo<true, true> : mixToStereo<true, false>)
                              : (mono ? mixToStereo<false, true> : mixToStereo<false, false>);
    staging_.resize(static_cast<std::size_t>(frames) * 4);
    auto* out = reinterpret_cast<std::int16_t*>(staging_.data());
    // In runs up to the ring's end.
    for (std::uint32_t done = 0; done < frames;) {
        const auto at =
            static_cast<std::uint32_t>((offset + static_cast<std::uint64_t>(done) * align) % size);
        const std::uint32_t run =
            std::min<std::uint32_t>(frames - done, static_cast<std::uint32_t>((size - at) / align));
        mix(ring + at, run, out + 2 * static_cast<std::size_t>(done), left, right);
        done += run;
    }
    return staging_.data();
}

void SoundMixer::feed(SoundBufferState& state, std::uint64_t heard) {
    const std::uint32_t align = state.format.blockAlign();
    if (state.ringBytes() == 0) return;
    const std::uint64_t ahead = queueAheadBytes(state);
    const std::uint64_t piece = pieceBytes(state);
    while (state.startOffset + state.queuedBytes < heard + ahead) {
        const std::uint64_t next = state.startOffset + state.queuedBytes;
        std::uint64_t bytes = piece;
        if (!state.looping()) {
            if (next >= state.endAt) break;
            bytes = std::min(bytes, state.endAt - next);
        }
        const auto length = static_cast<std::uint32_t>(bytes);
        const std::uint8_t* data = pieceData(state, next, length);
        const std::uint32_t dataBytes = state.stereoMix ? length / align * 4 : length;
        ALuint buffer = 0;
        if (!state.spareChunks.empty()) {
            buffer = state.spareChunks.back();
            state.spareChunks.pop_back();
        } else {
            alGenBuffers(1, &buffer);
        }
        alBufferData(buffer, state.stereoMix ? AL_FORMAT_STEREO16 : alFormat(state.format), data,
                     static_cast<ALsizei>(dataBytes), static_cast<ALsizei>(state.format.sampleRate));
        alSourceQueueBuffers(state.source, 1, &buffer);
        state.queued.push_back({length, buffer});
        state.queuedBytes += length;
    }
}

std::uint64_t SoundMixer::heardUpTo(const SoundBufferState& state) const {
    ALint frames = 0;
    alGetSourcei(state.source, AL_SAMPLE_OFFSET, &frames);
    return state.startOffset + state.consumed +
           static_cast<std::uint64_t>(std::max(frames, 0)) * state.format.blockAlign();
}

void SoundMixer::requeueFrom(SoundBufferState& state, std::uint32_t offset) {
    alSourceStop(state.source);
    alSourcei(state.source, AL_BUFFER, 0);
    for (const auto& chunk : state.queued)
        state.spareChunks.push_back(chunk.buffer);
    state.queued.clear();
    state.startOffset = offset;
    state.consumed = 0;
    state.queuedBytes = 0;
    state.endAt = state.ringBytes();
    state.notifiedUpTo = offset;
    feed(state, state.startOffset);
    alSourcePlay(state.source);
}

std::int32_t SoundMixer::play(SoundBufferState& state, std::uint32_t playFlags) {
    if (state.playing) {
        const bool wasLooping = state.looping();
        state.playFlags = (state.playFlags & ~SoundPlayLooping) | (playFlags & SoundPlayLooping);
        if (!state.pieces) {
            alSourcei(state.source, AL_LOOPING, state.looping() ? AL_TRUE : AL_FALSE);
        } else if (wasLooping && !state.looping()) {
            // Plays on to the end of the lap it is in, as a ring does; what was queued beyond
            // that end is queued again.
            const std::uint64_t ring = state.ringBytes();
            const std::uint64_t heard = heardUpTo(state);
            const std::uint64_t lapEnd = (heard / ring + 1) * ring;
            if (state.startOffset + state.queuedBytes <= lapEnd)
                state.endAt = lapEnd;
            else
                requeueFrom(state, static_cast<std::uint32_t>(heard % ring));
        }
        if (wasLooping != state.looping()) serviceSoon(state);
        return SoundOk;
    }
    if (!acquireVoice(state)) return SoundErrorAllocated;
    state.playFlags = playFlags;
    const ALuint source = state.source;
    alSourcei(source, AL_BUFFER, 0);
    applyVoice(state);
    if (state.pieces) {
        alSourcei(source, AL_LOOPING, AL_FALSE);
        state.startOffset = state.position;
        state.consumed = 0;
        state.queuedBytes = 0;
        state.endAt = state.ringBytes();
        state.notifiedUpTo = state.position;
        feed(state, state.startOffset);
    } else {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(state.pcm->alBuffer));
        alSourcei(source, AL_LOOPING, state.looping() ? AL_TRUE : AL_FALSE);
        alSourcei(source, AL_BYTE_OFFSET, static_cast<ALint>(state.position));
    }
    alSourcePlay(source);
    state.playing = true;
    serviceSoon(state);
    return SoundOk;
}

std::uint32_t SoundMixer::playCursor(SoundBufferState& state) {
    if (!state.playing) return state.position;
    ALint alState = AL_STOPPED, offset = 0;
    alGetSourcei(state.source, AL_SOURCE_STATE, &alState);
    if (state.pieces) {
        ALint processed = 0;
        alGetSourcei(state.source, AL_BUFFERS_PROCESSED, &processed);
        const bool allQueued = state.startOffset + state.queuedBytes >= state.endAt;
        if (alState != AL_PLAYING && static_cast<std::size_t>(processed) >= state.queued.size() &&
            !state.looping() && allQueued) {
            finish(state);
            return state.position;
        }
        return static_cast<std::uint32_t>(heardUpTo(state) % state.ringBytes());
    }
    alGetSourcei(state.source, AL_BYTE_OFFSET, &offset);
    if (alState == AL_STOPPED) {
        finish(state);
        return state.position;
    }
    return static_cast<std::uint32_t>(offset);
}

void SoundMixer::refreshPlaying(SoundBufferState& state) {
    if (!state.playing) return;
    // Only a voice played once, with all of it queued, ends by itself.
    if (state.looping()) return;
    if (state.pieces && state.startOffset + state.queuedBytes < state.endAt) return;
    ALint alState = AL_STOPPED;
    alGetSourcei(state.source, AL_SOURCE_STATE, &alState);
    if (state.pieces) {
        if (alState == AL_PLAYING) return;
        ALint processed = 0;
        alGetSourcei(state.source, AL_BUFFERS_PROCESSED, &processed);
        if (static_cast<std::size_t>(processed) >= state.queued.size()) finish(state);
    } else if (alState == AL_STOPPED) {
        finish(state);
    }
}

std::uint32_t SoundMixer::writeCursor(SoundBufferState& state) {
    const std::uint32_t play = playCursor(state);
    if (!state.playing || !state.pieces) return play;
    return static_cast<std::uint32_t>((state.startOffset + state.queuedBytes) % state.ringBytes());
}

void SoundMixer::finish(SoundBufferState& state) {
    releaseVoice(state);
    state.playing = false;
    state.position = 0;
    stopped(state);
}

void SoundMixer::stopped(SoundBufferState& state) {
    bool signalled = false;
    for (const auto& note : state.notifications) {
        if (note.offset != SoundNotifyOnStop || !note.signal) continue;
        signals_.push_back(note.signal);
        signalled = true;
    }
    if (signalled) wake_.notify_one();
}

void SoundMixer::stop(SoundBufferState& state) {
    if (!state.playing) return;
    const std::uint32_t cursor = playCursor(state);
    if (!state.playing) return; // it had just ended
    releaseVoice(state);
    state.playing = false;
    state.position = cursor;
    stopped(state);
}

void SoundMixer::setPosition(SoundBufferState& state, std::uint32_t offset) {
    offset -= offset % state.format.blockAlign();
    if (!state.playing) {
        state.position = offset;
        return;
    }
    if (!state.pieces)
        alSourcei(state.source, AL_BYTE_OFFSET, static_cast<ALint>(offset));
    else
        requeueFrom(state, offset);
    serviceSoon(state);
}

std::int32_t SoundMixer::uploadStatic(SoundPcm& pcm) {
    // The mixer cannot rewrite a buffer a voice holds: swap in a fresh copy instead.
    const SoundBufferState* owner = nullptr;
    for (const SoundBufferState* state : buffers_)
        if (state->pcm.get() == &pcm) owner = state;
    if (!owner) return SoundErrorInvalidCall;
    if (owner->pieces) return SoundOk; // its pieces are read from the bytes as they are queued
    const SoundFormat& format = owner->format;
    const std::uint32_t bytes =
        static_cast<std::uint32_t>(pcm.bytes.size()) / format.blockAlign() * format.blockAlign();
    alGetError();
    ALuint fresh = 0;
    alGenBuffers(1, &fresh);
    alBufferData(fresh, alFormat(format), pcm.bytes.data(), static_cast<ALsizei>(bytes),
                 static_cast<ALsizei>(format.sampleRate));
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &fresh);
        return SoundErrorOutOfMemory;
    }
    for (SoundBufferState* state : buffers_) {
        if (state->pcm.get() != &pcm || !state->playing || state->pieces) continue;
        ALint alState = AL_STOPPED, offset = 0;
        alGetSourcei(state->source, AL_SOURCE_STATE, &alState);
        alGetSourcei(state->source, AL_BYTE_OFFSET, &offset);
        alSourceStop(state->source);
        alSourcei(state->source, AL_BUFFER, static_cast<ALint>(fresh));
        alSourcei(state->source, AL_BYTE_OFFSET, offset);
        if (alState == AL_PLAYING) alSourcePlay(state->source);
    }
    if (pcm.alBuffer) alDeleteBuffers(1, &pcm.alBuffer);
    pcm.alBuffer = fresh;
    return SoundOk;
}

float SoundMixer::distanceToListener(const SoundBufferState& state) const {
    const SoundVector& p = state.params.position;
    if (state.params.mode == Sound3DMode::HeadRelative) return length(p);
    const SoundVector& l = listenerParams.position;
    return length({p.x - l.x, p.y - l.y, p.z - l.z});
}

void SoundMixer::applyVoice(SoundBufferState& state) {
    const ALuint source = state.source;
    if (!source) return;
    SoundVoiceSettings next;
    next.gain = soundGainFromMillibels(state.volume);
    const SoundBufferParams3D& p = state.params;
    if (state.is3D() && p.mode != Sound3DMode::Disabled) {
        next.relative = p.mode == Sound3DMode::HeadRelative;
        next.position = p.position;
        next.velocity = p.velocity;
        next.referenceDistance = p.minDistance;
        next.maxDistance = p.maxDistance;
        next.rolloff = listenerParams.rolloffFactor;
        next.coneInner = static_cast<float>(p.insideConeAngle);
        next.coneOuter = static_cast<float>(p.outsideConeAngle);
        next.coneOuterGain = soundGainFromMillibels(p.coneOutsideVolume);
        next.direction = p.coneOrientation;
        if ((state.flags & SoundBufferMute3DAtMaxDistance) && distanceToListener(state) > p.maxDistance)
            next.gain = 0.0f;
    } else {
        next.relative = true;
        next.rolloff = 0.0f;
        // Without rolloff or cones these do not change the mix: keep what the voice has.
        if (state.sent) {
            next.referenceDistance = state.sent->referenceDistance;
            next.maxDistance = state.sent->maxDistance;
            next.coneOuterGain = state.sent->coneOuterGain;
        }
        if (!state.is3D() && !state.stereoMix) {
            // Pan places the sound on a circle around the listener: full left at -90 degrees.
            const double angle = static_cast<double>(state.pan) / SoundPanRight * 1.5707963267948966;
            next.position = {static_cast<float>(std::sin(angle)), 0.0f, static_cast<float>(std::cos(angle))};
        }
    }
    next.directChannels = directChannels_ && (state.format.channels == 2 || state.stereoMix);
    next.pitch = static_cast<float>(state.speed());

    // Only what differs from what the voice was last given.
    const SoundVoiceSettings* was = state.sent ? &*state.sent : nullptr;
    const bool all = was == nullptr;
    if (all || next.relative != was->relative)
        alSourcei(source, AL_SOURCE_RELATIVE, next.relative ? AL_TRUE : AL_FALSE);
    if (all || next.position != was->position) setVector(source, AL_POSITION, next.position);
    if (all || next.velocity != was->velocity) setVector(source, AL_VELOCITY, next.velocity);
    if (all || next.referenceDistance != was->referenceDistance)
        alSourcef(source, AL_REFERENCE_DISTANCE, next.referenceDistance);
    if (all || next.maxDistance != was->maxDistance) alSourcef(source, AL_MAX_DISTANCE, next.maxDistance);
    if (all || next.rolloff != was->rolloff) alSourcef(source, AL_ROLLOFF_FACTOR, next.rolloff);
    if (all || next.coneInner != was->coneInner) alSourcef(source, AL_CONE_INNER_ANGLE, next.coneInner);
    if (all || next.coneOuter != was->coneOuter) alSourcef(source, AL_CONE_OUTER_ANGLE, next.coneOuter);
    if (all || next.coneOuterGain != was->coneOuterGain)
        alSourcef(source, AL_CONE_OUTER_GAIN, next.coneOuterGain);
    if (all || next.direction != was->direction) setVector(source, AL_DIRECTION, next.direction);
    if (directChannels_ && (all || next.directChannels != was->directChannels))
        alSourcei(source, AL_DIRECT_CHANNELS_SOFT, next.directChannels ? AL_TRUE : AL_FALSE);
    if (all || next.gain != was->gain) alSourcef(source, AL_GAIN, next.gain);
    if (all || next.pitch != was->pitch) {
        alSourcef(source, AL_PITCH, next.pitch);
        // Its queue and its deadlines go by its rate.
        if (!all && state.playing) serviceSoon(state);
    }
    state.sent = next;
}

void SoundMixer::applyAllVoices() {
    for (SoundBufferState* state : buffers_)
        applyVoice(*state);
}

void SoundMixer::applyListener() {
    const SoundListenerParams& l = listenerParams;
    const float gain = soundGainFromMillibels(primaryVolume_);
    if (listenerSent_ && *listenerSent_ == l && listenerGainSent_ == gain) return;
    alListener3f(AL_POSITION, l.position.x, l.position.y, -l.position.z);
    alListener3f(AL_VELOCITY, l.velocity.x, l.velocity.y, -l.velocity.z);
    const ALfloat orientation[] = {l.front.x, l.front.y, -l.front.z, l.top.x, l.top.y, -l.top.z};
    alListenerfv(AL_ORIENTATION, orientation);
    alSpeedOfSound(SpeedOfSoundMetres / l.distanceFactor);
    alDopplerFactor(l.dopplerFactor);
    alListenerf(AL_GAIN, gain);
    listenerSent_ = l;
    listenerGainSent_ = gain;
}

void SoundMixer::commitDeferred() {
    if (deferUpdates_) deferUpdates_();
    listenerParams = listenerPending;
    applyListener();
    for (SoundBufferState* state : buffers_) {
        if (state->hasPending) {
            state->params = state->pending;
            state->hasPending = false;
        }
        applyVoice(*state);
    }
    if (processUpdates_) processUpdates_();
}

std::chrono::steady_clock::duration SoundMixer::service(SoundBufferState& state) {
    using Seconds = std::chrono::duration<double>;
    constexpr auto Never = std::chrono::steady_clock::duration::max();
    const double bytesPerSecond = state.format.bytesPerSecond() * state.speed();
    if (!state.pieces) {
        // A loop plays until it is stopped; a sound played once is looked at by its end.
        if (state.looping()) return Never;
        ALint alState = AL_PLAYING, offset = 0;
        alGetSourcei(state.source, AL_SOURCE_STATE, &alState);
        if (alState == AL_STOPPED) {
            finish(state);
            return Never;
        }
        alGetSourcei(state.source, AL_BYTE_OFFSET, &offset);
        const double left = static_cast<double>(state.ringBytes()) - std::max(offset, 0);
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            Seconds(std::max(left, 0.0) / bytesPerSecond));
    }
    ALint processed = 0;
    alGetSourcei(state.source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0 && !state.queued.empty(); --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(state.source, 1, &buffer);
        state.consumed += state.queued.front().length;
        state.spareChunks.push_back(state.queued.front().buffer);
        state.queued.pop_front();
    }
    const std::uint64_t heard = heardUpTo(state);
    feed(state, heard);
    ALint alState = AL_PLAYING;
    alGetSourcei(state.source, AL_SOURCE_STATE, &alState);
    const bool ended = alState != AL_PLAYING && state.queued.empty();
    if (alState != AL_PLAYING && !ended) alSourcePlay(state.source); // ran dry: carry on from what is queued
    const std::uint64_t ring = state.ringBytes();
    const std::uint64_t cursor = ended ? state.startOffset + state.consumed : heard;
    // A position fires once the cursor is past it, so a worker woken by it reads a cursor
    // on the far side.
    const std::uint64_t queuedEnd = state.startOffset + state.queuedBytes;
    const bool allQueued = !state.looping() && queuedEnd >= state.endAt;
    // Back to top the queue up before it runs low, or at the end of the last piece.
    double wait = 0.0;
    if (queuedEnd > cursor) {
        const std::uint64_t ahead = queuedEnd - cursor;
        const std::uint64_t low = allQueued ? 0 : lowWaterBytes(state);
        wait = ahead > low ? static_cast<double>(ahead - low) / bytesPerSecond : 0.0;
    }
    for (const auto& note : state.notifications) {
        if (note.offset == SoundNotifyOnStop || note.offset >= ring || !note.signal) continue;
        std::uint64_t point = state.notifiedUpTo / ring * ring + note.offset;
        if (point <= state.notifiedUpTo) point += ring;
        for (; point < cursor; point += ring)
            signals_.push_back(note.signal);
        // The cursor moves by whole updates of the output: half an update after the position
        // is due it has mostly been seen to pass.
        const double due = static_cast<double>(point + state.format.blockAlign() - cursor) / bytesPerSecond;
        wait = std::min(wait, due + 0.5 * mixPeriodSeconds_);
    }
    if (cursor > 0) state.notifiedUpTo = std::max(state.notifiedUpTo, cursor - 1);
    if (ended) {
        finish(state);
        return Never;
    }
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(Seconds(wait));
}

void SoundMixer::serviceSoon(SoundBufferState& state) {
    state.due = {};
    wake_.notify_one();
}

void SoundMixer::serviceLoop() {
    using Clock = std::chrono::steady_clock;
    std::unique_lock lock(mutex);
    while (!quit_) {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = Clock::time_point::max();
        for (SoundBufferState* state : buffers_) {
            if (!state->playing) continue;
            if (state->due <= now + ServiceEarly) {
                const Clock::duration wait = service(*state);
                if (!state->playing) continue;
                state->due = wait == Clock::duration::max()
                                 ? Clock::time_point::max()
                                 : now + std::clamp<Clock::duration>(wait, ServiceMinWait, ServiceMaxWait);
            }
            next = std::min(next, state->due);
        }
        if (!signals_.empty()) {
            auto signals = std::move(signals_);
            signals_.clear();
            lock.unlock();
            for (const auto& signal : signals)
                signal();
            lock.lock();
            continue;
        }
        if (next == Clock::time_point::max())
            wake_.wait(lock);
        else
            wake_.wait_until(lock, next);
    }
}

} // namespace platform
