#include "engine/audio/pc/pc_sound.h"

#include "engine/audio/pc/pc_sound_interface.h"
#include "engine/audio/pc/pc_stream.h"
#include "engine/audio/sound_group.h"
#include "engine/core/data/data_access.h"
#include "engine/core/data/string_table.h"
#include "platform/os/clock.h"
#include "platform/os/trace.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_result.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine {
namespace {

using platform::soundFailed;

platform::SoundVector soundVector(const Vec3& v) {
    return {v.x, v.y, v.z};
}

constexpr auto Deferred = platform::SoundApply::Deferred;

} // namespace

std::int32_t volumeToAttenuation(std::int32_t volume) {
    if (volume <= 0) return platform::SoundVolumeMin;
    const auto a = static_cast<std::int32_t>(std::trunc(2000.0 * std::log10(volume * 0.01)));
    if (a <= -7500) return platform::SoundVolumeMin;
    return std::clamp(a, platform::SoundVolumeMin, platform::SoundVolumeMax);
}

std::int32_t panToDevicePan(std::int32_t degrees) {
    const std::int32_t d = std::abs(degrees) > 90 ? degrees - 90 : degrees;
    return static_cast<std::int32_t>(std::trunc(static_cast<float>(d) * -111.111115f));
}

int restoreWithRetries(const std::function<std::int32_t()>& restore, int attempts, int intervalMs) {
    std::int32_t result = restore();
    for (int tried = 1; result == platform::SoundErrorBufferLost && tried < attempts; ++tried) {
        if (intervalMs > 0) platform::sleepMilliseconds(static_cast<std::uint32_t>(intervalMs));
        result = restore();
    }
    return soundFailed(result) ? 0 : 1;
}

class PCSound::StreamGuard {
public:
    explicit StreamGuard(const PCSound& sound) : stream_(sound.stream_) {
        if (stream_) stream_->lock().enter();
    }
    ~StreamGuard() {
        if (stream_) stream_->lock().leave();
    }
    StreamGuard(const StreamGuard&) = delete;
    StreamGuard& operator=(const StreamGuard&) = delete;

private:
    PCStream* stream_;
};

PCSound::PCSound(SoundGroup* group) : Sound(group) {}

PCSound::~PCSound() {
    PCSoundInterface* system = PCSoundInterface::current();
    if (system && system->initialised()) stop(false);
    if (system && system->streamPool()) {
        if (stream_) system->streamPool()->closeSlot(stream_);
        system->streamPool()->removeSound(this);
    }
    leaveNameChain();
    releaseBuffers();
    if (DataAccess* files = DataAccess::current()) files->forgetCachedData(this);
}

platform::SoundBuffer* PCSound::activeBuffer() const {
    if (stream_) return stream_->buffer();
    return buffer_.get();
}

platform::Sound3DBuffer* PCSound::active3DBuffer() const {
    if (stream_) return stream_->buffer3D();
    return buffer_ ? buffer_->buffer3D() : nullptr;
}

std::string PCSound::filePath() const {
    return path_.find('.') == std::string::npos ? path_ + ".wav" : path_;
}

std::uint32_t PCSound::bufferFlags() const {
    std::uint32_t flags = 0;
    if (controlFlags_ & SoundControlVolume) flags |= platform::SoundBufferCtrlVolume;
    if (controlFlags_ & SoundControlPan) flags |= platform::SoundBufferCtrlPan;
    if (controlFlags_ & SoundControlFrequency) flags |= platform::SoundBufferCtrlFrequency;
    if (controlFlags_ & SoundControl3D) flags |= platform::SoundBufferCtrl3D;
    if (isStreaming())
        flags |= platform::SoundBufferCtrlPositionNotify;
    else
        flags |= platform::SoundBufferStatic | platform::SoundBufferLocDefer;
    if (creationFlags_ & SoundFlag3D)
        flags |= platform::SoundBufferCtrl3D | platform::SoundBufferMute3DAtMaxDistance;
    return flags;
}

int PCSound::load(const char* name, std::uint32_t creationFlags, std::uint32_t controls,
                  Sound3DParams* params3D, std::int32_t) {
    if (creationFlags & SoundFlag3D) controls |= SoundControl3D;
    controlFlags_ = controls & (SoundControlVolume | SoundControlFrequency | SoundControl3D);
    if ((controls & SoundControlPan) && !(controls & SoundControl3D)) controlFlags_ |= SoundControlPan;
    creationFlags_ = creationFlags;
    clearState(StateLoaded);
    if (!name || !*name) return 0;
    putState(StateLooping, (creationFlags & SoundFlagLooping) != 0);
    putState(StateStreaming, (creationFlags & SoundFlagStreaming) != 0);

    PCSoundInterface* system = PCSoundInterface::current();
    path_ = (system ? system->audioFolder() : std::string("Aud\\")) + name;
    if (!isStreaming()) {
        if (!system) return 0;
        const int row = system->nameRow(path_);
        if (row < 0) {
            // A name the table does not list shares nothing and loads now.
            if (!loadFromFile()) return 0;
        } else if (joinNameRow(*system) && !duplicateFrom(*source_)) {
            return 0;
        }
    }
    apply3D(params3D ? params3D : &params3D_, nullptr, nullptr, nullptr);
    if (params3D) params3D_ = *params3D;
    SoundGroup* g = group();
    applyVolume(g ? g->getVolume() : 100);
    return 1;
}

bool PCSound::joinNameRow(PCSoundInterface& system) {
    StringTable* names = system.nameTable();
    nameRow_ = system.nameRow(path_);
    nameGeneration_ = system.nameTableGeneration();
    auto* first = static_cast<PCSound*>(names->column(nameRow_, 1));
    if (!first) {
        // The first sound of its name: its load waits for loadPendingSounds.
        names->setUser(nameRow_, this);
        return false;
    }
    source_ = first;
    PCSound* last = first;
    while (last->nextShared_)
        last = last->nextShared_;
    last->nextShared_ = this;
    previousShared_ = last;
    if (last->isLoaded()) return true;
    names->addUse(nameRow_);
    return false;
}

void PCSound::leaveNameChain() {
    PCSound* head = this;
    while (head->previousShared_)
        head = head->previousShared_;
    PCSound* newHead = head == this ? nextShared_ : head;
    if (previousShared_) previousShared_->nextShared_ = nextShared_;
    if (nextShared_) nextShared_->previousShared_ = previousShared_;
    for (PCSound* s = newHead; s; s = s->nextShared_)
        if (s->source_ == this) s->source_ = s == newHead ? nullptr : newHead;
    if (PCSoundInterface* system = PCSoundInterface::current()) {
        StringTable* names = system->nameTable();
        if (names && nameRow_ >= 0 && nameGeneration_ == system->nameTableGeneration() &&
            names->column(nameRow_, 1) == this)
            names->setColumn(nameRow_, 1, newHead);
    }
    previousShared_ = nextShared_ = source_ = nullptr;
    nameRow_ = -1;
}

int PCSound::loadDeferred() {
    for (PCSound* s = this; s; s = s->nextShared_) {
        if (s->isLoaded()) break;
        if (s->source_) {
            if (!s->source_->isLoaded()) {
                // The source loads first and walks on over the rest of the chain.
                if (s->source_->source_ == nullptr) return s->source_->loadDeferred();
                return 0;
            }
            if (!s->duplicateFrom(*s->source_)) s->forgetName();
            s->setState(StateLoaded);
            continue;
        }
        if (!s->loadFromFile()) {
            s->forgetName();
            return 0;
        }
    }
    return 1;
}

int PCSound::createBuffer(std::unique_ptr<platform::SoundBuffer>& buffer, std::uint32_t dataBytes) {
    PCSoundInterface* system = PCSoundInterface::current();
    if (!system || !system->initialised()) return 0;
    platform::SoundBufferDesc desc;
    desc.flags = bufferFlags();
    desc.bytes = dataBytes * SoundFileHeader::PcmBytesPerDataByte;
    desc.format = header_.pcmFormat();
    if (soundFailed(system->device()->createBuffer(desc, &buffer)) || !buffer) return 0;
    system->refreshCaps();
    putState(StateHas3D, buffer->buffer3D() != nullptr);
    return 1;
}

int PCSound::loadFromFile() {
    if (path_.empty()) return 0;
    DataAccess* files = DataAccess::current();
    if (!files) return 0;
    const std::string path = filePath();
    const int item = files->open(path);
    if (item < 0) {
        platform::trace(platform::TraceLevel::Warning, "Sound", "%s: no such sound file", path.c_str());
        return 0;
    }
    std::string error;
    const auto read = [&](std::uint8_t* into, std::size_t n) {
        return static_cast<std::size_t>(std::max(files->read(item, into, static_cast<int>(n)), 0));
    };
    bool ok = readSoundFileHeader(read, files->size(item), header_, &error);
    if (ok && header_.dataLength > MaxStaticDataBytes) {
        error = "the data is too long for a static sound";
        ok = false;
    }
    if (!ok) platform::trace(platform::TraceLevel::Warning, "Sound", "%s: %s", path.c_str(), error.c_str());
    if (ok) {
        bufferLength_ = header_.dataLength;
        duration_ = header_.seconds();
        baseFrequency_ = header_.sampleRate;
        ok = createBuffer(buffer_, header_.dataLength) && fillStatic(item);
    }
    files->close(item);
    if (!ok) releaseBuffers();
    return ok ? 1 : 0;
}

int PCSound::fillStatic(int item) {
    DataAccess* files = DataAccess::current();
    const std::uint32_t n = header_.dataLength;
    std::vector<std::uint8_t> data(n);
    const int got = std::max(files->read(item, data.data(), static_cast<int>(n)), 0);
    platform::SoundLockRegion region;
    if (soundFailed(buffer_->lock(0, n * SoundFileHeader::PcmBytesPerDataByte, &region))) return 0;
    // What was read plays, and silence after it.
    pc::AdpcmChannel fresh[2];
    auto* pcm = reinterpret_cast<std::int16_t*>(region.first);
    decodeSoundData(data.data(), static_cast<std::size_t>(got), header_.channels, fresh, pcm);
    std::memset(region.first + static_cast<std::size_t>(got) * SoundFileHeader::PcmBytesPerDataByte, 0,
                region.firstBytes - static_cast<std::size_t>(got) * SoundFileHeader::PcmBytesPerDataByte);
    if (soundFailed(buffer_->unlock(region))) return 0;
    const bool ok = applyVolume(getVolume()) && apply3D(&params3D_, nullptr, nullptr, nullptr);
    putState(StateLoaded, ok);
    return ok ? 1 : 0;
}

int PCSound::duplicateFrom(PCSound& source) {
    PCSoundInterface* system = PCSoundInterface::current();
    if (isStreaming() || stream_ || !source.buffer_ || !system || !system->initialised()) return 0;
    if (soundFailed(system->device()->duplicateBuffer(*source.buffer_, &buffer_)) || !buffer_) return 0;
    putState(StateHas3D, source.hasState(StateHas3D) && buffer_->buffer3D() != nullptr);
    header_ = source.header_;
    creationFlags_ = source.creationFlags_;
    controlFlags_ = source.controlFlags_;
    playFlags_ = source.playFlags_;
    priority = source.priority;
    frequency_ = source.frequency_;
    baseFrequency_ = source.baseFrequency_;
    pan_ = source.pan_;
    bufferLength_ = header_.dataLength;
    duration_ = header_.seconds();
    if (controlFlags_ & SoundControlVolume) applyVolume(getVolume());
    setState(StateLoaded);
    return 1;
}

void PCSound::releaseBuffers() {
    buffer_.reset();
    clearState(StateHas3D | StateLoaded);
}

void PCSound::forgetName() {
    releaseBuffers();
    path_.clear();
}

int PCSound::applyVolume(std::int32_t v) {
    StreamGuard guard(*this);
    SoundGroup* g = group();
    const std::int32_t effective = g ? v * g->getVolume() / 100 : v;
    effectiveVolume_ = effective;
    const std::int32_t level =
        isStreaming() && !isMusicTrack()
            ? static_cast<std::int32_t>(std::trunc(static_cast<float>(effective) * StreamLevel))
            : effective;
    attenuation_ = volumeToAttenuation(level);
    platform::SoundBuffer* buffer = activeBuffer();
    if (!buffer || !(controlFlags_ & SoundControlVolume)) return 1;
    return soundFailed(buffer->setVolume(attenuation_)) ? 0 : 1;
}

void PCSound::sendVolume() {
    platform::SoundBuffer* buffer = activeBuffer();
    if (buffer && (controlFlags_ & SoundControlVolume)) buffer->setVolume(attenuation_);
}

int PCSound::setPan(std::int32_t degrees) {
    if (!(controlFlags_ & SoundControlPan)) return 0;
    const std::int32_t pan = panToDevicePan(degrees);
    if (pan != pan_ && getStatus() == SoundPlaying) {
        platform::SoundBuffer* buffer = activeBuffer();
        if (!buffer || soundFailed(buffer->setPan(pan))) return 0;
    }
    pan_ = pan;
    return 1;
}

int PCSound::setFrequency(std::uint32_t hz) {
    PCSoundInterface* system = PCSoundInterface::current();
    platform::SoundBuffer* buffer = activeBuffer();
    if (!system || !system->initialised() || !buffer || hz == frequency_ ||
        !(controlFlags_ & SoundControlFrequency) || hz < platform::SoundFrequencyMin ||
        hz > platform::SoundFrequencyMax)
        return 1;
    if (soundFailed(buffer->setFrequency(hz))) return 0;
    frequency_ = hz;
    return 1;
}

int PCSound::setPosition(const Vec3& point) {
    StreamGuard guard(*this);
    platform::Sound3DBuffer* buffer3D = active3DBuffer();
    if (buffer3D && soundFailed(buffer3D->setPosition(soundVector(point), Deferred))) return 0;
    position_ = point;
    return 1;
}

int PCSound::setVelocity(const Vec3& vector) {
    StreamGuard guard(*this);
    platform::Sound3DBuffer* buffer3D = active3DBuffer();
    if (buffer3D && soundFailed(buffer3D->setVelocity(soundVector(vector), Deferred))) return 0;
    velocity_ = vector;
    return 1;
}

int PCSound::setDistances(float min, float max) {
    StreamGuard guard(*this);
    Sound3DParams::correctDistances(min, max);
    if (platform::Sound3DBuffer* buffer3D = active3DBuffer()) {
        if (soundFailed(buffer3D->setMinDistance(min, Deferred)) ||
            soundFailed(buffer3D->setMaxDistance(max, Deferred)))
            return 0;
    }
    params3D_.minDistance = min;
    params3D_.maxDistance = max;
    return 1;
}

int PCSound::apply3D(Sound3DParams* params, const Vec3* position, const Vec3* velocity,
                     const Vec3* coneOrientation) {
    if (!(creationFlags_ & SoundFlag3D)) return 1;
    StreamGuard guard(*this);
    if (!params) params = &params3D_;
    params->correctDistances();
    platform::Sound3DBuffer* b = active3DBuffer();
    if (!b) return 1;
    if (position && soundFailed(b->setPosition(soundVector(*position), Deferred))) return 0;
    if (velocity && soundFailed(b->setVelocity(soundVector(*velocity), Deferred))) return 0;
    if (soundFailed(b->setMinDistance(params->minDistance, Deferred)) ||
        soundFailed(b->setMaxDistance(params->maxDistance, Deferred)))
        return 0;
    if ((creationFlags_ & SoundFlagDirectional) && params->insideConeAngle != 360) {
        if (soundFailed(b->setConeAngles(static_cast<std::uint32_t>(params->insideConeAngle),
                                         static_cast<std::uint32_t>(params->outsideConeAngle), Deferred)) ||
            soundFailed(b->setConeOutsideVolume(params->coneOutsideVolume, Deferred)))
            return 0;
        if (coneOrientation && soundFailed(b->setConeOrientation(soundVector(*coneOrientation), Deferred)))
            return 0;
    }
    const auto mode = static_cast<platform::Sound3DMode>(std::clamp(params->mode, 0, 2));
    return soundFailed(b->setMode(mode, Deferred)) ? 0 : 1;
}

int PCSound::restoreBuffer() {
    platform::SoundBuffer* buffer = activeBuffer();
    if (!buffer) return 1;
    std::uint32_t status = 0;
    if (soundFailed(buffer->getStatus(&status)) || !(status & platform::SoundStatusBufferLost)) return 1;
    if (!restoreWithRetries([buffer] { return buffer->restore(); })) return 0;
    if (stream_) {
        // The worker refills it while it plays.
        StreamGuard guard(*this);
        platform::SoundLockRegion region;
        if (soundFailed(buffer->lock(0, 0, &region, platform::SoundLockEntireBuffer))) return 0;
        std::memset(region.first, 0, region.firstBytes);
        return soundFailed(buffer->unlock(region)) ? 0 : 1;
    }
    DataAccess* files = DataAccess::current();
    const int item = files ? files->open(filePath()) : -1;
    if (item < 0) return 0;
    const bool ok = files->seek(item, header_.dataOffset, 0) == 0 && fillStatic(item);
    files->close(item);
    return ok ? 1 : 0;
}

int PCSound::play(std::int32_t) {
    PCSoundInterface* system = PCSoundInterface::current();
    SoundGroup* g = group();
    if (!system || !system->initialised() || !g || g->refusesPlay()) return 1;
    if (!restoreBuffer()) return 0;
    if (!isLoaded()) {
        if (!isStreaming() || !system->streamPool() || !system->streamPool()->queueSound(this)) return 0;
        setState(StatePlayPending);
        clearState(StatePaused);
        setPlayTime(0.0f);
        return 1;
    }
    platform::SoundBuffer* buffer = activeBuffer();
    if (!buffer) return 0;
    std::uint32_t flags = 0;
    const bool is3D = hasState(StateHas3D);
    if (is3D) flags |= platform::SoundPlayTerminateByDistance;
    if (isStreaming())
        flags |= platform::SoundPlayLooping;
    else if (is3D && system->allowsHardware3D() && system->caps().free3DVoices >= 1)
        flags |= platform::SoundPlayLocHardware;
    else
        flags |= platform::SoundPlayLocSoftware;
    if (!(buffer->flags() & platform::SoundBufferLocDefer))
        flags &= ~(platform::SoundPlayLocHardware | platform::SoundPlayLocSoftware |
                   platform::SoundPlayTerminateByDistance);
    if (hasState(StateLooping)) flags |= platform::SoundPlayLooping;
    playFlags_ = flags;

    std::uint32_t status = 0;
    if (!soundFailed(buffer->getStatus(&status)) && (status & platform::SoundStatusPlaying)) return 1;
    if (!isStreaming()) {
        setFrequency(baseFrequency_);
        applyVolume(getVolume());
        buffer->setCurrentPosition(0);
        return start();
    }
    StreamGuard guard(*this);
    if (!hasState(StatePaused) && stream_) stream_->setLastFilled(stream_->halfBytes());
    return start();
}

int PCSound::start() {
    platform::SoundBuffer* buffer = activeBuffer();
    if (!buffer) return 0;
    setFrequency(baseFrequency_);
    // The music player keeps its track at the song's level.
    if (isMusicTrack())
        sendVolume();
    else
        applyVolume(getVolume());
    if (controlFlags_ & SoundControlPan) buffer->setPan(pan_);
    if (platform::Sound3DBuffer* b = active3DBuffer()) {
        b->setPosition(soundVector(position_), Deferred);
        b->setVelocity(soundVector(velocity_), Deferred);
        b->setMinDistance(params3D_.minDistance, Deferred);
        b->setMaxDistance(params3D_.maxDistance, Deferred);
    }
    std::int32_t result = 0;
    if (playFlags_ & platform::SoundPlayLocHardware) {
        result = buffer->play(static_cast<std::uint32_t>(priority), playFlags_);
        if (soundFailed(result)) {
            playFlags_ = (playFlags_ & ~platform::SoundPlayLocHardware) | platform::SoundPlayLocSoftware;
            result = buffer->play(static_cast<std::uint32_t>(priority), playFlags_);
        }
    } else {
        result = buffer->play(0, playFlags_);
    }
    if (soundFailed(result)) return 0;
    clearState(StatePaused);
    setPlayTime(0.0f);
    return 1;
}

int PCSound::getStatus() {
    PCSoundInterface* system = PCSoundInterface::current();
    if (!system || !system->initialised()) return SoundStopped;
    if (platform::SoundBuffer* buffer = activeBuffer()) {
        std::uint32_t status = 0;
        if (!soundFailed(buffer->getStatus(&status)) && (status & platform::SoundStatusPlaying))
            return SoundPlaying;
    }
    if (isStreaming() && hasState(StatePlayPending) && !hasState(StatePaused)) return SoundWaitingForSlot;
    return SoundStopped;
}

int PCSound::stop(bool rewind) {
    PCSoundInterface* system = PCSoundInterface::current();
    if (!isLoaded()) {
        if (hasState(StateBeingOpened)) return 1;
        if (system && system->streamPool() && system->streamPool()->removeSound(this)) setState(StatePaused);
        clearState(StatePlayPending);
        return 1;
    }
    platform::SoundBuffer* buffer = activeBuffer();
    if (getStatus() != SoundStopped) {
        if (!isStreaming()) {
            if (!buffer || soundFailed(buffer->stop())) return 0;
        } else if (stream_) {
            if (rewind)
                stream_->pause();
            else
                stream_->requestClose();
        }
        clearState(StatePlayPending);
        setPlayTime(0.0f);
        if (rewind && buffer) buffer->setCurrentPosition(0);
        return 1;
    }
    if (isStreaming() && stream_) {
        if (rewind) {
            stream_->pause();
            if (buffer) buffer->setCurrentPosition(0);
        } else {
            stream_->requestClose();
            clearState(StateLoaded);
        }
    }
    setPlayTime(0.0f);
    return 1;
}

int PCSound::pause(bool paused) {
    if (paused) {
        if (hasState(StatePaused) || getStatus() == SoundStopped) return 1;
        if (!isStreaming()) {
            platform::SoundBuffer* buffer = activeBuffer();
            if (buffer && soundFailed(buffer->stop())) return 0;
        } else if (stream_ && !stream_->pause()) {
            return 0;
        }
        setState(StatePaused);
        return 1;
    }
    if (!hasState(StatePaused)) return 1;
    int result = 1;
    if (!isStreaming()) {
        platform::SoundBuffer* buffer = activeBuffer();
        if (buffer && soundFailed(buffer->play(static_cast<std::uint32_t>(priority), playFlags_))) result = 0;
    } else if (isLoaded()) {
        StreamGuard guard(*this);
        result = play(0);
    }
    clearState(StatePaused);
    return result;
}

void PCSound::unlinkStream(PCStream* stream) {
    if (stream_ != stream) return;
    stream_ = nullptr;
    clearState(StateLoaded);
}

std::string PCSound::dumpInfo() {
    char text[256];
    platform::SoundBuffer* buffer = activeBuffer();
    std::uint32_t status = 0;
    if (buffer) buffer->getStatus(&status);
    const std::uint32_t flags = buffer ? buffer->flags() : 0;
    std::snprintf(text, sizeof text,
                  "SoundFile '%s' (Bytes: %d)\n\tdwUnlockTransferRate: %d\n\tdwPlayCpuOverhead: %d%%\n%s%s%s"
                  "Volume: %d\nPosition: %5.2f, %5.2f, %5.2f\nVelocity: %5.2f, %5.2f, %5.2f\n"
                  "MaxDistance: %5.2f\nMinDistance: %5.2f\n\n",
                  path_.c_str(), static_cast<int>(bufferLength_), 0, 0,
                  (flags & platform::SoundBufferCtrl3D) ? "\tDSBCAPS_CTRL3D\n" : "",
                  (status & platform::SoundStatusLocHardware) ? "\tDSBCAPS_LOCHARDWARE\n" : "",
                  (status & platform::SoundStatusLocSoftware) ? "\tDSBCAPS_LOCSOFTWARE\n" : "", attenuation_,
                  static_cast<double>(position_.x), static_cast<double>(position_.y),
                  static_cast<double>(position_.z), static_cast<double>(velocity_.x),
                  static_cast<double>(velocity_.y), static_cast<double>(velocity_.z),
                  static_cast<double>(params3D_.maxDistance), static_cast<double>(params3D_.minDistance));
    return text;
}

} // namespace engine
