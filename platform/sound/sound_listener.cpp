#include "platform/sound/sound_listener.h"

#include "platform/sound/sound_mixer.h"
#include "platform/sound/sound_result.h"

#include <cmath>

namespace platform {
namespace {

constexpr float MaxFactor = 10.0f;

bool isFinite(const SoundVector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool isValid(const SoundListenerParams& p) {
    const SoundVector& f = p.front;
    const SoundVector& t = p.top;
    const SoundVector cross{f.y * t.z - f.z * t.y, f.z * t.x - f.x * t.z, f.x * t.y - f.y * t.x};
    return isFinite(p.position) && isFinite(p.velocity) && isFinite(f) && isFinite(t) &&
           (cross.x != 0.0f || cross.y != 0.0f || cross.z != 0.0f) && p.distanceFactor > 0.0f &&
           std::isfinite(p.distanceFactor) && p.rolloffFactor >= 0.0f && p.rolloffFactor <= MaxFactor &&
           p.dopplerFactor >= 0.0f && p.dopplerFactor <= MaxFactor;
}

} // namespace

SoundListener::SoundListener(std::shared_ptr<SoundMixer> mixer) : mixer_(std::move(mixer)) {}

template <typename Change> std::int32_t SoundListener::change(SoundApply apply, Change&& change) {
    std::lock_guard lock(mixer_->mutex);
    SoundListenerParams next = mixer_->listenerPending;
    change(next);
    if (!isValid(next)) return SoundErrorInvalidParam;
    if (apply == SoundApply::Immediate) {
        // Only the fields this call names take effect now; other deferred ones wait.
        SoundListenerParams now = mixer_->listenerParams;
        change(now);
        mixer_->listenerParams = now;
        mixer_->applyListener();
        mixer_->applyAllVoices();
    }
    mixer_->listenerPending = next;
    return SoundOk;
}

std::int32_t SoundListener::setPosition(const SoundVector& position, SoundApply apply) {
    return change(apply, [&](SoundListenerParams& p) { p.position = position; });
}

std::int32_t SoundListener::setVelocity(const SoundVector& velocity, SoundApply apply) {
    return change(apply, [&](SoundListenerParams& p) { p.velocity = velocity; });
}

std::int32_t SoundListener::setOrientation(const SoundVector& front, const SoundVector& top,
                                           SoundApply apply) {
    return change(apply, [&](SoundListenerParams& p) {
        p.front = front;
        p.top = top;
    });
}

std::int32_t SoundListener::setDistanceFactor(float metresPerUnit, SoundApply apply) {
    return change(apply, [&](SoundListenerParams& p) { p.distanceFactor = metresPerUnit; });
}

std::int32_t SoundListener::setRolloffFactor(float factor, SoundApply apply) {
    return change(apply, [&](SoundListenerParams& p) { p.rolloffFactor = factor; });
}

std::int32_t SoundListener::setDopplerFactor(float factor, SoundApply apply) {
    return change(apply, [&](SoundListenerParams& p) { p.dopplerFactor = factor; });
}

std::int32_t SoundListener::setAllParameters(const SoundListenerParams& params, SoundApply apply) {
    return change(apply, [&](SoundListenerParams& p) { p = params; });
}

std::int32_t SoundListener::getAllParameters(SoundListenerParams* params) const {
    if (!params) return SoundErrorInvalidParam;
    std::lock_guard lock(mixer_->mutex);
    *params = mixer_->listenerPending;
    return SoundOk;
}

std::int32_t SoundListener::commitDeferredSettings() {
    std::lock_guard lock(mixer_->mutex);
    mixer_->commitDeferred();
    return SoundOk;
}

} // namespace platform
