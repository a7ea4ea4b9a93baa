#include "engine/audio/pc_sound_interface.h"

#include "engine/audio/aural_scape.h"
#include "platform/os/trace.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/sound_result.h"

namespace engine {

PCSoundInterface::PCSoundInterface(const platform::Window* window)
    : window_(window), scape_(new AuralScape) {}

PCSoundInterface::~PCSoundInterface() {
    scape_->detach();
    scape_->release();
}

std::int32_t PCSoundInterface::init(int, int sampleRate, int, int bitsPerSample, int) {
    std::int32_t result = platform::SoundOk;
    device_ = platform::SoundDevice::create(window_, &result);
    if (!device_) {
        platform::trace(platform::TraceLevel::Error, "Sound", "no sound device (0x%08X)",
                        static_cast<unsigned>(result));
        return result < 0 ? result : platform::SoundErrorGeneric;
    }
    platform::SoundFormat format;
    format.sampleRate = static_cast<std::uint32_t>(sampleRate);
    format.bitsPerSample = static_cast<std::uint16_t>(bitsPerSample);
    const std::int32_t formatResult = device_->setPrimaryFormat(format);
    if (platform::soundFailed(formatResult))
        platform::trace(platform::TraceLevel::Warning, "Sound", "mix format %d Hz %d bits refused",
                        sampleRate, bitsPerSample);
    return platform::SoundOk;
}

} // namespace engine
