#include "engine/audio/pc/pc_sound_interface.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/listener.h"
#include "engine/audio/pc/pc_sound.h"
#include "engine/audio/pc/pc_sound_group.h"
#include "engine/audio/pc/pc_stream.h"
#include "engine/audio/static_sound.h"
#include "engine/core/data/string_table.h"
#include "engine/core/math/vec3.h"
#include "engine/pc/xbox_media_control.h"
#include "engine/scene/scene_sound.h"
#include "platform/os/trace.h"
#include "platform/sound/sound_result.h"

namespace engine {
namespace {

platform::SoundVector soundVector(const Vec3& v) {
    return {v.x, v.y, v.z};
}

GameObject* makeSceneSoundGroup() {
    return new PCSoundGroup(true);
}

} // namespace

PCSoundInterface::PCSoundInterface(const platform::Window* window) : window_(window) {}

PCSoundInterface::~PCSoundInterface() {
    // The scape's emitters let their sounds go while the device and the pool still work.
    releaseScape();
    initialised_ = false;
    // The workers run on the slots' buffers: they end before anything they use.
    if (streams_) streams_->closeAll();
    streams_.reset();
    if (device_) {
        pc::XboxMediaControl::setSoundSystem(nullptr);
        setSceneSoundGroupMaker(nullptr);
        setSceneSoundMaker(nullptr);
        device_->setPrimaryVolume(primaryVolume_);
        device_.reset();
    }
    names_.reset();
}

PCSoundInterface* PCSoundInterface::current() {
    return dynamic_cast<PCSoundInterface*>(SoundInterface::instance());
}

std::int32_t PCSoundInterface::init(int streamSlots, int sampleRate, int stereo, int bitsPerSample, int) {
    if (initialised_ || device_) return platform::SoundErrorAllocated;
    std::int32_t result = platform::SoundOk;
    device_ = platform::SoundDevice::create(window_, &result);
    if (!device_) {
        platform::trace(platform::TraceLevel::Error, "Sound", "no sound device (0x%08X)",
                        static_cast<unsigned>(result));
        return result < 0 ? result : platform::SoundErrorGeneric;
    }
    streams_ = std::make_unique<PCStreamPool>(streamSlots < 0 ? 0 : streamSlots);
    initialised_ = true;
    // The movies' sound tracks play through the same device.
    pc::XboxMediaControl::setSoundSystem(device_.get());
    refreshCaps();
    device_->getPrimaryVolume(&primaryVolume_);
    if (!setPrimaryFormat(sampleRate, stereo, bitsPerSample))
        platform::trace(platform::TraceLevel::Warning, "Sound", "mix format %d Hz %d bits refused",
                        sampleRate, bitsPerSample);

    platform::SoundListener& listener = device_->listener();
    const auto deferred = platform::SoundApply::Deferred;
    for (const std::int32_t step : {listener.setPosition({0.0f, 0.0f, 0.0f}, deferred),
                                    listener.setVelocity({0.0f, 0.0f, 0.0f}, deferred),
                                    listener.setOrientation({0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, deferred),
                                    listener.setRolloffFactor(1.0f, deferred)})
        if (platform::soundFailed(step)) return step;
    const std::int32_t committed = device_->commitDeferredSettings();
    if (platform::soundFailed(committed)) return committed;

    // The scene's sounds play in a group of this device, and its placed sounds play.
    setSceneSoundGroupMaker(makeSceneSoundGroup);
    setSceneSoundMaker(makePlacedSound);
    scape_ = (new AuralScape)->init(0);
    scape_->clearStartingUp();
    return committed;
}

int PCSoundInterface::setPrimaryFormat(int sampleRate, int stereo, int bitsPerSample) {
    if (!initialised_) return 0;
    platform::SoundFormat format;
    format.channels = static_cast<std::uint16_t>(stereo ? 2 : 1);
    format.sampleRate = static_cast<std::uint32_t>(sampleRate);
    format.bitsPerSample = static_cast<std::uint16_t>(bitsPerSample);
    return platform::soundFailed(device_->setPrimaryFormat(format)) ? 0 : 1;
}

int PCSoundInterface::refreshCaps() {
    if (!initialised_) return 0;
    return platform::soundFailed(device_->getCaps(&caps_)) ? 0 : 1;
}

int PCSoundInterface::getFreeHardware3DVoices() const {
    return static_cast<int>(caps_.free3DVoices);
}

Sound* PCSoundInterface::newSound(SoundGroup* group) {
    return new PCSound(group);
}

Listener* PCSoundInterface::createListener() {
    return initialised_ ? new Listener : nullptr;
}

int PCSoundInterface::setListenerOrientation(const Vec3& front, const Vec3& top) {
    if (!initialised_) return 0;
    return platform::soundFailed(device_->listener().setOrientation(soundVector(front), soundVector(top),
                                                                    platform::SoundApply::Deferred))
               ? 0
               : 1;
}

int PCSoundInterface::setListenerDistanceFactor(float metresPerUnit) {
    if (!initialised_) return 0;
    return platform::soundFailed(
               device_->listener().setDistanceFactor(metresPerUnit, platform::SoundApply::Deferred))
               ? 0
               : 1;
}

int PCSoundInterface::setListenerDopplerFactor(float factor) {
    if (!initialised_) return 0;
    return platform::soundFailed(device_->listener().setDopplerFactor(factor, platform::SoundApply::Deferred))
               ? 0
               : 1;
}

int PCSoundInterface::setListenerRolloffFactor(float factor) {
    if (!initialised_) return 0;
    return platform::soundFailed(device_->listener().setRolloffFactor(factor, platform::SoundApply::Deferred))
               ? 0
               : 1;
}

int PCSoundInterface::commitListener() {
    if (!initialised_) return 0;
    return platform::soundFailed(device_->commitDeferredSettings()) ? 0 : 1;
}

int PCSoundInterface::processStreams() {
    if (!initialised_ || !streams_) return 1;
    return streams_->process();
}

int PCSoundInterface::loadNameTable(const char* path) {
    // Rows of the old table go with it: sounds that waited on them are loaded by nobody.
    names_ = std::make_unique<StringTable>(2, false, 16, 16, 10000, 5000);
    ++nameGeneration_;
    return path ? names_->load(path) : 0;
}

void PCSoundInterface::resetNameTable() {
    if (!names_) return;
    for (int row = 0; row < names_->rowCount(); ++row) {
        while (names_->useCount(row) > 0)
            names_->releaseUse(row);
        names_->setColumn(row, 1, nullptr);
    }
}

int PCSoundInterface::nameRow(const std::string& path) const {
    if (!names_) return -1;
    std::string key = path;
    const std::size_t dot = key.rfind('.');
    if (dot != std::string::npos) key.erase(dot);
    return names_->find(key.c_str());
}

void PCSoundInterface::loadPendingSounds() {
    if (!names_) return;
    for (int row = 0; row < names_->rowCount(); ++row) {
        if (names_->useCount(row) <= 0) continue;
        if (auto* first = static_cast<PCSound*>(names_->column(row, 1))) first->loadDeferred();
    }
    for (int row = 0; row < names_->rowCount(); ++row)
        while (names_->useCount(row) > 0)
            names_->releaseUse(row);
}

} // namespace engine
