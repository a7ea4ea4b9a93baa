#include "platform/sound/sound_buffer.h"

#include "platform/sound/sound_mixer.h"
#include "platform/sound/sound_result.h"

#include <cmath>
#include <cstring>

namespace platform {
namespace {

bool isFinite(const SoundVector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool isValid(const SoundBufferParams3D& p) {
    return isFinite(p.position) && isFinite(p.velocity) && isFinite(p.coneOrientation) &&
           p.insideConeAngle <= 360 && p.outsideConeAngle <= 360 && p.insideConeAngle <= p.outsideConeAngle &&
           p.coneOutsideVolume >= SoundVolumeMin && p.coneOutsideVolume <= SoundVolumeMax &&
           std::isfinite(p.minDistance) && std::isfinite(p.maxDistance) && p.minDistance > 0.0f &&
           p.maxDistance > 0.0f &&
           static_cast<std::uint32_t>(p.mode) <= static_cast<std::uint32_t>(Sound3DMode::Disabled);
}

} // namespace

SoundBuffer::SoundBuffer(std::shared_ptr<SoundMixer> mixer, std::shared_ptr<SoundBufferState> state)
    : mixer_(std::move(mixer)), state_(std::move(state)), buffer3D_(*this), has3D_(state_->is3D()) {}

SoundBuffer::~SoundBuffer() {
    std::lock_guard lock(mixer_->mutex);
    mixer_->removeBuffer(*state_);
}

std::uint32_t SoundBuffer::bytes() const {
    return state_->bytes();
}
const SoundFormat& SoundBuffer::format() const {
    return state_->format;
}
std::uint32_t SoundBuffer::flags() const {
    return state_->flags;
}

std::int32_t SoundBuffer::lock(std::uint32_t offset, std::uint32_t bytes, SoundLockRegion* region,
                               std::uint32_t lockFlags) {
    if (!region) return SoundErrorInvalidParam;
    *region = {};
    std::lock_guard lock(mixer_->mutex);
    if (isLocked_) return SoundErrorInvalidCall;
    const std::uint32_t size = state_->bytes();
    if (lockFlags & SoundLockFromWriteCursor) offset = mixer_->writeCursor(*state_);
    if (lockFlags & SoundLockEntireBuffer) bytes = size;
    if (offset >= size || bytes == 0 || bytes > size) return SoundErrorInvalidParam;
    // The caller writes into a copy, handed to the mixer whole at unlock, so the mixer never
    // reads a half-written region.
    const auto& pcm = state_->pcm->bytes;
    lockCopy_.resize(bytes);
    const std::uint32_t firstBytes = std::min(bytes, size - offset);
    std::memcpy(lockCopy_.data(), pcm.data() + offset, firstBytes);
    std::memcpy(lockCopy_.data() + firstBytes, pcm.data(), bytes - firstBytes);
    region->first = lockCopy_.data();
    region->firstBytes = firstBytes;
    if (bytes > firstBytes) {
        region->second = lockCopy_.data() + firstBytes;
        region->secondBytes = bytes - firstBytes;
    }
    locked_ = *region;
    lockedOffset_ = offset;
    isLocked_ = true;
    return SoundOk;
}

std::int32_t SoundBuffer::unlock(const SoundLockRegion& region) {
    std::lock_guard lock(mixer_->mutex);
    if (!isLocked_ || region.first != locked_.first || region.second != locked_.second ||
        region.firstBytes > locked_.firstBytes || region.secondBytes > locked_.secondBytes)
        return SoundErrorInvalidParam;
    isLocked_ = false;
    auto& pcm = state_->pcm->bytes;
    std::memcpy(pcm.data() + lockedOffset_, lockCopy_.data(), region.firstBytes);
    std::memcpy(pcm.data(), lockCopy_.data() + locked_.firstBytes, region.secondBytes);
    if (!state_->isStreaming()) return mixer_->uploadStatic(*state_->pcm);
    return SoundOk;
}

std::int32_t SoundBuffer::play(std::uint32_t, std::uint32_t playFlags) {
    if ((playFlags & SoundPlayLocHardware) && (playFlags & SoundPlayLocSoftware))
        return SoundErrorInvalidParam;
    if ((playFlags & (SoundPlayLocHardware | SoundPlayLocSoftware | SoundPlayTerminateByDistance)) &&
        !(state_->flags & SoundBufferLocDefer))
        return SoundErrorInvalidParam;
    std::lock_guard lock(mixer_->mutex);
    return mixer_->play(*state_, playFlags);
}

std::int32_t SoundBuffer::stop() {
    std::lock_guard lock(mixer_->mutex);
    mixer_->stop(*state_);
    return SoundOk;
}

std::int32_t SoundBuffer::setCurrentPosition(std::uint32_t offset) {
    std::lock_guard lock(mixer_->mutex);
    if (offset >= state_->bytes()) return SoundErrorInvalidParam;
    mixer_->setPosition(*state_, offset);
    return SoundOk;
}

std::int32_t SoundBuffer::getCurrentPosition(std::uint32_t* play, std::uint32_t* write) const {
    std::lock_guard lock(mixer_->mutex);
    if (play) *play = mixer_->playCursor(*state_);
    if (write) *write = mixer_->writeCursor(*state_);
    return SoundOk;
}

std::int32_t SoundBuffer::getStatus(std::uint32_t* status) const {
    if (!status) return SoundErrorInvalidParam;
    std::lock_guard lock(mixer_->mutex);
    mixer_->refreshPlaying(*state_);
    *status = 0;
    if (state_->playing) {
        *status |= SoundStatusPlaying;
        if (state_->looping()) *status |= SoundStatusLooping;
        if (state_->flags & SoundBufferLocDefer)
            *status |=
                (state_->playFlags & SoundPlayLocHardware) ? SoundStatusLocHardware : SoundStatusLocSoftware;
    }
    return SoundOk;
}

std::int32_t SoundBuffer::restore() {
    return SoundOk;
}

std::int32_t SoundBuffer::setVolume(std::int32_t millibels) {
    if (!(state_->flags & SoundBufferCtrlVolume)) return SoundErrorControlUnavailable;
    if (millibels < SoundVolumeMin || millibels > SoundVolumeMax) return SoundErrorInvalidParam;
    std::lock_guard lock(mixer_->mutex);
    state_->volume = millibels;
    mixer_->applyVoice(*state_);
    return SoundOk;
}

std::int32_t SoundBuffer::getVolume(std::int32_t* millibels) const {
    if (!(state_->flags & SoundBufferCtrlVolume)) return SoundErrorControlUnavailable;
    if (!millibels) return SoundErrorInvalidParam;
    std::lock_guard lock(mixer_->mutex);
    *millibels = state_->volume;
    return SoundOk;
}

std::int32_t SoundBuffer::setPan(std::int32_t pan) {
    if (!(state_->flags & SoundBufferCtrlPan)) return SoundErrorControlUnavailable;
    if (pan < SoundPanLeft || pan > SoundPanRight) return SoundErrorInvalidParam;
    std::lock_guard lock(mixer_->mutex);
    state_->pan = pan;
    mixer_->applyVoice(*state_);
    return SoundOk;
}

std::int32_t SoundBuffer::getPan(std::int32_t* pan) const {
    if (!(state_->flags & SoundBufferCtrlPan)) return SoundErrorControlUnavailable;
    if (!pan) return SoundErrorInvalidParam;
    std::lock_guard lock(mixer_->mutex);
    *pan = state_->pan;
    return SoundOk;
}

std::int32_t SoundBuffer::setFrequency(std::uint32_t hz) {
    if (!(state_->flags & SoundBufferCtrlFrequency)) return SoundErrorControlUnavailable;
    if (hz != SoundFrequencyOriginal && (hz < SoundFrequencyMin || hz > SoundFrequencyMax))
        return SoundErrorInvalidParam;
    std::lock_guard lock(mixer_->mutex);
    state_->frequency = hz;
    mixer_->applyVoice(*state_);
    return SoundOk;
}

std::int32_t SoundBuffer::getFrequency(std::uint32_t* hz) const {
    if (!(state_->flags & SoundBufferCtrlFrequency)) return SoundErrorControlUnavailable;
    if (!hz) return SoundErrorInvalidParam;
    std::lock_guard lock(mixer_->mutex);
    *hz = state_->frequency == SoundFrequencyOriginal ? state_->format.sampleRate : state_->frequency;
    return SoundOk;
}

std::int32_t SoundBuffer::setNotificationPositions(std::span<const SoundNotification> positions) {
    if (!(state_->flags & SoundBufferCtrlPositionNotify)) return SoundErrorControlUnavailable;
    std::lock_guard lock(mixer_->mutex);
    if (state_->playing) return SoundErrorInvalidCall;
    for (const auto& note : positions)
        if ((note.offset != SoundNotifyOnStop && note.offset >= state_->bytes()) || !note.signal)
            return SoundErrorInvalidParam;
    state_->notifications.assign(positions.begin(), positions.end());
    return SoundOk;
}

template <typename Change> std::int32_t Sound3DBuffer::change(SoundApply apply, Change&& change) {
    SoundMixer& mixer = *owner_.mixer_;
    SoundBufferState& state = *owner_.state_;
    std::lock_guard lock(mixer.mutex);
    SoundBufferParams3D next = state.pending;
    change(next);
    if (!isValid(next)) return SoundErrorInvalidParam;
    state.pending = next;
    if (apply == SoundApply::Immediate) {
        // Only the fields this call names take effect now; other deferred ones wait.
        change(state.params);
        mixer.applyVoice(state);
    } else {
        state.hasPending = true;
    }
    return SoundOk;
}

std::int32_t Sound3DBuffer::setPosition(const SoundVector& position, SoundApply apply) {
    return change(apply, [&](SoundBufferParams3D& p) { p.position = position; });
}

std::int32_t Sound3DBuffer::setVelocity(const SoundVector& velocity, SoundApply apply) {
    return change(apply, [&](SoundBufferParams3D& p) { p.velocity = velocity; });
}

std::int32_t Sound3DBuffer::setMinDistance(float distance, SoundApply apply) {
    return change(apply, [&](SoundBufferParams3D& p) { p.minDistance = distance; });
}

std::int32_t Sound3DBuffer::setMaxDistance(float distance, SoundApply apply) {
    return change(apply, [&](SoundBufferParams3D& p) { p.maxDistance = distance; });
}

std::int32_t Sound3DBuffer::setConeAngles(std::uint32_t inside, std::uint32_t outside, SoundApply apply) {
    return change(apply, [&](SoundBufferParams3D& p) {
        p.insideConeAngle = inside;
        p.outsideConeAngle = outside;
    });
}

std::int32_t Sound3DBuffer::setConeOrientation(const SoundVector& orientation, SoundApply apply) {
    return change(apply, [&](SoundBufferParams3D& p) { p.coneOrientation = orientation; });
}

std::int32_t Sound3DBuffer::setConeOutsideVolume(std::int32_t millibels, SoundApply apply) {
    return change(apply, [&](SoundBufferParams3D& p) { p.coneOutsideVolume = millibels; });
}

std::int32_t Sound3DBuffer::setMode(Sound3DMode mode, SoundApply apply) {
    return change(apply, [&](SoundBufferParams3D& p) { p.mode = mode; });
}

std::int32_t Sound3DBuffer::setAllParameters(const SoundBufferParams3D& params, SoundApply apply) {
    return change(apply, [&](SoundBufferParams3D& p) { p = params; });
}

std::int32_t Sound3DBuffer::getAllParameters(SoundBufferParams3D* params) const {
    if (!params) return SoundErrorInvalidParam;
    std::lock_guard lock(owner_.mixer_->mutex);
    *params = owner_.state_->pending;
    return SoundOk;
}

} // namespace platform
