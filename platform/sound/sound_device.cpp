#include "platform/sound/sound_device.h"

#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_mixer.h"
#include "platform/sound/sound_result.h"

#include <atomic>

namespace platform {
namespace {

constexpr std::uint32_t MinBufferBytes = 4;
constexpr std::uint32_t MaxBufferBytes = 0x0FFFFFFF;
constexpr std::uint32_t KnownFlags = SoundBufferCtrlVolume | SoundBufferCtrlPan | SoundBufferCtrlFrequency |
                                     SoundBufferCtrl3D | SoundBufferCtrlPositionNotify | SoundBufferStatic |
                                     SoundBufferLocDefer | SoundBufferMute3DAtMaxDistance;

std::atomic<std::uint64_t> pcmBytesHeld{0};

} // namespace

SoundPcm::SoundPcm(std::uint32_t size, std::uint8_t silence) : bytes(size, silence) {
    pcmBytesHeld += bytes.size();
}

SoundPcm::~SoundPcm() {
    pcmBytesHeld -= bytes.size();
}

std::uint64_t soundBytesHeld() {
    return pcmBytesHeld.load();
}

std::unique_ptr<SoundDevice> SoundDevice::create(const Window* window, std::int32_t* result) {
    std::int32_t code = SoundOk;
    auto mixer = SoundMixer::open(&code);
    if (result) *result = code;
    if (!mixer) return nullptr;
    return std::unique_ptr<SoundDevice>(new SoundDevice(std::move(mixer), window));
}

SoundDevice::SoundDevice(std::shared_ptr<SoundMixer> mixer, const Window* window)
    : mixer_(std::move(mixer)), window_(window), listener_(mixer_) {}

SoundDevice::~SoundDevice() = default;

std::int32_t SoundDevice::setPrimaryFormat(const SoundFormat& format) {
    std::lock_guard lock(mixer_->mutex);
    return mixer_->setPrimaryFormat(format);
}

SoundFormat SoundDevice::primaryFormat() const {
    std::lock_guard lock(mixer_->mutex);
    return mixer_->primaryFormat();
}

std::int32_t SoundDevice::setPrimaryVolume(std::int32_t millibels) {
    std::lock_guard lock(mixer_->mutex);
    return mixer_->setPrimaryVolume(millibels);
}

std::int32_t SoundDevice::getPrimaryVolume(std::int32_t* millibels) const {
    if (!millibels) return SoundErrorInvalidParam;
    std::lock_guard lock(mixer_->mutex);
    *millibels = mixer_->primaryVolume();
    return SoundOk;
}

std::int32_t SoundDevice::getCaps(SoundDeviceCaps* caps) const {
    if (!caps) return SoundErrorInvalidParam;
    std::lock_guard lock(mixer_->mutex);
    caps->maxVoices = mixer_->maxVoices();
    caps->freeVoices = mixer_->freeVoices();
    caps->free3DVoices = caps->freeVoices;
    return SoundOk;
}

std::int32_t SoundDevice::createBuffer(const SoundBufferDesc& desc, std::unique_ptr<SoundBuffer>* out) {
    if (!out) return SoundErrorInvalidParam;
    out->reset();
    if (desc.flags & ~KnownFlags) return SoundErrorInvalidParam;
    if (desc.bytes < MinBufferBytes || desc.bytes > MaxBufferBytes) return SoundErrorInvalidParam;
    if (!desc.format.isPlayable()) return SoundErrorBadFormat;
    // Only a mono sound has a place in the world.
    if ((desc.flags & SoundBufferCtrl3D) && desc.format.channels != 1) return SoundErrorInvalidParam;
    auto pcm = std::make_shared<SoundPcm>(desc.bytes, desc.format.bitsPerSample == 8 ? 0x80 : 0x00);
    std::lock_guard lock(mixer_->mutex);
    auto state = mixer_->addBuffer(desc.flags, desc.format, std::move(pcm));
    if (!state->isStreaming()) {
        const std::int32_t result = mixer_->uploadStatic(*state->pcm);
        if (soundFailed(result)) {
            mixer_->removeBuffer(*state);
            return result;
        }
    }
    out->reset(new SoundBuffer(mixer_, std::move(state)));
    return SoundOk;
}

std::int32_t SoundDevice::duplicateBuffer(const SoundBuffer& source, std::unique_ptr<SoundBuffer>* out) {
    if (!out) return SoundErrorInvalidParam;
    out->reset();
    if (source.mixer_ != mixer_) return SoundErrorInvalidParam;
    std::lock_guard lock(mixer_->mutex);
    const SoundBufferState& original = *source.state_;
    auto state = mixer_->addBuffer(original.flags, original.format, original.pcm);
    state->volume = original.volume;
    state->pan = original.pan;
    state->frequency = original.frequency;
    state->params = original.params;
    state->pending = original.pending;
    state->hasPending = original.hasPending;
    out->reset(new SoundBuffer(mixer_, std::move(state)));
    return SoundOk;
}

std::int32_t SoundDevice::commitDeferredSettings() {
    return listener_.commitDeferredSettings();
}

} // namespace platform
