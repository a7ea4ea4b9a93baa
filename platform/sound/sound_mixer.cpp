#include "platform/sound/sound_mixer.h"

#include "platform/os/trace.h"
#include "platform/sound/sound_result.h"

#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

// A buffer fed in pieces is queued ahead of the play cursor by time, never by a count of
// pieces: at least what the output needs to never run dry (a few of its update periods and
// the service period), and for a ring refilled behind its cursor no more than a quarter of
// it up to QueueAheadSeconds, so that writes behind the cursor are heard on the next pass
// as they would be from a ring. Pieces are short and may run across the ring's end.
constexpr double QueueAheadSeconds = 0.12;
constexpr double PieceSeconds = 0.01;
constexpr auto ServicePeriod = std::chrono::milliseconds(5);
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

// Our axes are left-handed with z forward; the mixer's are right-handed with -z forward.
void setVector(ALuint source, ALenum param, const SoundVector& v) {
    alSource3f(source, param, v.x, v.y, -v.z);
}

float length(const SoundVector& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

} // namespace

std::shared_ptr<SoundMixer> SoundMixer::open(std::int32_t* result) {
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
    const ALCint attributes[] = {ALC_FREQUENCY,
                                 static_cast<ALCint>(mixer->primaryFormat_.sampleRate),
                                 ALC_MONO_SOURCES,
                                 256,
                                 ALC_STEREO_SOURCES,
                                 32,
                                 0};
    mixer->context_ = alcCreateContext(mixer->device_, attributes);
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
    mixer->serviceThread_ = std::thread([m = mixer.get()] { m->serviceLoop(); });
    openMixer() = mixer;
    *result = SoundOk;
    return mixer;
}

SoundMixer::~SoundMixer() {
    {
        std::lock_guard lock(mutex);
        quit_ = true;
    }
    wake_.notify_all();
    if (serviceThread_.joinable()) serviceThread_.join();
    for (ALuint source : freeSources_)
        alDeleteSources(1, &source);
    alcMakeContextCurrent(nullptr);
    if (context_) alcDestroyContext(context_);
    if (device_) alcCloseDevice(device_);
}

std::int32_t SoundMixer::setPrimaryFormat(const SoundFormat& format) {
    if (!format.isPlayable()) return SoundErrorBadFormat;
    if (format.sampleRate != primaryFormat_.sampleRate && alcIsExtensionPresent(device_, "ALC_SOFT_HRTF")) {
        auto reset = reinterpret_cast<LPALCRESETDEVICESOFT>(alcGetProcAddress(device_, "alcResetDeviceSOFT"));
        const ALCint attributes[] = {ALC_FREQUENCY, static_cast<ALCint>(format.sampleRate), 0};
        if (reset && !reset(device_, attributes)) return SoundErrorGeneric;
    }
    primaryFormat_ = format;
    return SoundOk;
}

std::int32_t SoundMixer::setPrimaryVolume(std::int32_t millibels) {
    if (millibels < SoundVolumeMin || millibels > SoundVolumeMax) return SoundErrorInvalidParam;
    primaryVolume_ = millibels;
    alListenerf(AL_GAIN, soundGainFromMillibels(millibels));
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

std::uint64_t SoundMixer::queueAheadBytes(const SoundBufferState& state) const {
    const std::uint32_t align = state.format.blockAlign();
    const double needed = 2.5 * mixPeriodSeconds_ + 2.0 * ServicePeriod.count() / 1000.0;
    double seconds = needed;
    if (state.isStreaming()) {
        const double quarter = 0.25 * state.ringBytes() / state.format.bytesPerSecond();
        seconds = std::max(needed, std::min(quarter, QueueAheadSeconds));
    }
    // A voice played faster takes its bytes sooner.
    if (state.frequency != SoundFrequencyOriginal && state.frequency > state.format.sampleRate)
        seconds *= static_cast<double>(state.frequency) / state.format.sampleRate;
    const auto frames = static_cast<std::uint64_t>(std::ceil(seconds * state.format.sampleRate));
    return std::max<std::uint64_t>(frames, 1) * align;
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
    const float left = soundGainFromMillibels(-std::max(state.pan, 0));
    const float right = soundGainFromMillibels(-std::max(-state.pan, 0));
    const std::uint32_t align = state.format.blockAlign(), frames = bytes / align;
    const bool eightBit = state.format.bitsPerSample == 8, mono = state.format.channels == 1;
    staging_.resize(static_cast<std::size_t>(frames) * 4);
    auto sample = [&](std::uint64_t at) -> float {
        if (eightBit) return static_cast<float>((ring[at] - 128) * 256);
        std::int16_t value;
        std::memcpy(&value, ring + at, 2);
        return value;
    };
    const std::uint32_t channelBytes = eightBit ? 1 : 2;
    auto* out = reinterpret_cast<std::int16_t*>(staging_.data());
    for (std::uint32_t i = 0; i < frames; ++i) {
        const std::uint64_t at = (offset + static_cast<std::uint64_t>(i) * align) % size;
        const float l = sample(at), r = mono ? l : sample(at + channelBytes);
        out[2 * i] = static_cast<std::int16_t>(std::lround(std::clamp(l * left, -32768.0f, 32767.0f)));
        out[2 * i + 1] = static_cast<std::int16_t>(std::lround(std::clamp(r * right, -32768.0f, 32767.0f)));
    }
    return staging_.data();
}

void SoundMixer::feed(SoundBufferState& state) {
    const std::uint32_t align = state.format.blockAlign();
    const std::uint64_t ring = state.ringBytes();
    if (ring == 0) return;
    const std::uint64_t ahead = queueAheadBytes(state);
    const std::uint64_t piece =
        std::max<std::uint64_t>(1, static_cast<std::uint64_t>(PieceSeconds * state.format.sampleRate)) *
        align;
    while (state.queuedBytes - state.consumed < ahead) {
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
    feed(state);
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
        feed(state);
    } else {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(state.pcm->alBuffer));
        alSourcei(source, AL_LOOPING, state.looping() ? AL_TRUE : AL_FALSE);
        alSourcei(source, AL_BYTE_OFFSET, static_cast<ALint>(state.position));
    }
    alSourcePlay(source);
    state.playing = true;
    wake_.notify_one();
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

std::uint32_t SoundMixer::writeCursor(SoundBufferState& state) {
    const std::uint32_t play = playCursor(state);
    if (!state.playing || !state.pieces) return play;
    return static_cast<std::uint32_t>((state.startOffset + state.queuedBytes) % state.ringBytes());
}

void SoundMixer::finish(SoundBufferState& state) {
    releaseVoice(state);
    state.playing = false;
    state.position = 0;
    for (const auto& note : state.notifications)
        if (note.offset == SoundNotifyOnStop && note.signal) signals_.push_back(note.signal);
    wake_.notify_one();
}

void SoundMixer::stop(SoundBufferState& state) {
    if (!state.playing) return;
    const std::uint32_t cursor = playCursor(state);
    if (!state.playing) return; // it had just ended
    releaseVoice(state);
    state.playing = false;
    state.position = cursor;
    for (const auto& note : state.notifications)
        if (note.offset == SoundNotifyOnStop && note.signal) signals_.push_back(note.signal);
    wake_.notify_one();
}

void SoundMixer::setPosition(SoundBufferState& state, std::uint32_t offset) {
    offset -= offset % state.format.blockAlign();
    if (!state.playing) {
        state.position = offset;
        return;
    }
    if (!state.pieces) {
        alSourcei(state.source, AL_BYTE_OFFSET, static_cast<ALint>(offset));
        return;
    }
    requeueFrom(state, offset);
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
    float gain = soundGainFromMillibels(state.volume);
    const SoundBufferParams3D& p = state.params;
    if (state.is3D() && p.mode != Sound3DMode::Disabled) {
        alSourcei(source, AL_SOURCE_RELATIVE, p.mode == Sound3DMode::HeadRelative ? AL_TRUE : AL_FALSE);
        setVector(source, AL_POSITION, p.position);
        setVector(source, AL_VELOCITY, p.velocity);
        alSourcef(source, AL_REFERENCE_DISTANCE, p.minDistance);
        alSourcef(source, AL_MAX_DISTANCE, p.maxDistance);
        alSourcef(source, AL_ROLLOFF_FACTOR, listenerParams.rolloffFactor);
        alSourcef(source, AL_CONE_INNER_ANGLE, static_cast<float>(p.insideConeAngle));
        alSourcef(source, AL_CONE_OUTER_ANGLE, static_cast<float>(p.outsideConeAngle));
        alSourcef(source, AL_CONE_OUTER_GAIN, soundGainFromMillibels(p.coneOutsideVolume));
        setVector(source, AL_DIRECTION, p.coneOrientation);
        if ((state.flags & SoundBufferMute3DAtMaxDistance) && distanceToListener(state) > p.maxDistance)
            gain = 0.0f;
    } else {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
        alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        alSource3f(source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_CONE_INNER_ANGLE, 360.0f);
        alSourcef(source, AL_CONE_OUTER_ANGLE, 360.0f);
        if (state.is3D() || state.stereoMix) {
            alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        } else {
            // Pan places the sound on a circle around the listener: full left at -90 degrees.
            const double angle = static_cast<double>(state.pan) / SoundPanRight * 1.5707963267948966;
            alSource3f(source, AL_POSITION, static_cast<float>(std::sin(angle)), 0.0f,
                       static_cast<float>(-std::cos(angle)));
        }
    }
    if (directChannels_)
        alSourcei(source, AL_DIRECT_CHANNELS_SOFT,
                  state.format.channels == 2 || state.stereoMix ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, gain);
    const float pitch =
        state.frequency == SoundFrequencyOriginal
            ? 1.0f
            : static_cast<float>(state.frequency) / static_cast<float>(state.format.sampleRate);
    alSourcef(source, AL_PITCH, pitch);
}

void SoundMixer::applyAllVoices() {
    for (SoundBufferState* state : buffers_)
        applyVoice(*state);
}

void SoundMixer::applyListener() {
    const SoundListenerParams& l = listenerParams;
    alListener3f(AL_POSITION, l.position.x, l.position.y, -l.position.z);
    alListener3f(AL_VELOCITY, l.velocity.x, l.velocity.y, -l.velocity.z);
    const ALfloat orientation[] = {l.front.x, l.front.y, -l.front.z, l.top.x, l.top.y, -l.top.z};
    alListenerfv(AL_ORIENTATION, orientation);
    alSpeedOfSound(SpeedOfSoundMetres / l.distanceFactor);
    alDopplerFactor(l.dopplerFactor);
    alListenerf(AL_GAIN, soundGainFromMillibels(primaryVolume_));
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

void SoundMixer::service(SoundBufferState& state) {
    if (!state.pieces) {
        ALint alState = AL_PLAYING;
        alGetSourcei(state.source, AL_SOURCE_STATE, &alState);
        if (alState == AL_STOPPED) finish(state);
        return;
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
    feed(state);
    ALint alState = AL_PLAYING;
    alGetSourcei(state.source, AL_SOURCE_STATE, &alState);
    const bool ended = alState != AL_PLAYING && state.queued.empty();
    if (alState != AL_PLAYING && !ended) alSourcePlay(state.source); // ran dry: carry on from what is queued
    const std::uint64_t ring = state.ringBytes();
    const std::uint64_t cursor = ended ? state.startOffset + state.consumed : heardUpTo(state);
    // A position fires once the cursor is past it, so a worker woken by it reads a cursor
    // on the far side.
    for (const auto& note : state.notifications) {
        if (note.offset == SoundNotifyOnStop || note.offset >= ring || !note.signal) continue;
        std::uint64_t point = state.notifiedUpTo / ring * ring + note.offset;
        if (point <= state.notifiedUpTo) point += ring;
        for (; point < cursor; point += ring)
            signals_.push_back(note.signal);
    }
    if (cursor > 0) state.notifiedUpTo = std::max(state.notifiedUpTo, cursor - 1);
    if (ended) finish(state);
}

void SoundMixer::serviceLoop() {
    std::unique_lock lock(mutex);
    while (!quit_) {
        bool anyPlaying = false;
        for (SoundBufferState* state : buffers_) {
            if (!state->playing) continue;
            service(*state);
            anyPlaying = anyPlaying || state->playing;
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
        if (anyPlaying)
            wake_.wait_for(lock, ServicePeriod);
        else
            wake_.wait(lock);
    }
}

} // namespace platform
