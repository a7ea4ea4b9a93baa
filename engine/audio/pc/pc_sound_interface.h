// The sound interface on the platform's sound device: the device and its one listener, the
// device's capabilities, the stream pool and the table of sound names through which static
// sounds of one name share their data.
#pragma once

#include "engine/audio/sound_interface.h"
#include "platform/sound/sound_device.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Window;
}

namespace engine {

class PCSound;
class PCStreamPool;
class StringTable;

class PCSoundInterface : public SoundInterface {
public:
    explicit PCSoundInterface(const platform::Window* window);
    // Stops every stream worker first, then lets the device go with its primary volume put
    // back as it was found.
    ~PCSoundInterface() override;

    // The realisation of the one sound interface, or null.
    static PCSoundInterface* current();

    // Opens the device for the game window with streamSlots stream slots (and one more for
    // the music) and asks for a mix of the rate, channels (stereo or mono) and sample size.
    // 0 on success, the device's negative code on failure (SoundErrorAllocated when open).
    std::int32_t init(int streamSlots, int sampleRate, int stereo, int bitsPerSample, int reserved);

    int getFreeHardware3DVoices() const override;
    int loadNameTable(const char* path) override;
    void resetNameTable() override;
    void loadPendingSounds() override;
    Listener* createListener() override;
    int setListenerOrientation(const Vec3& front, const Vec3& top) override;
    int setListenerDistanceFactor(float metresPerUnit) override;
    int setListenerDopplerFactor(float factor) override;
    int setListenerRolloffFactor(float factor) override;
    int commitListener() override;
    int processStreams() override;

    int setPrimaryFormat(int sampleRate, int stereo, int bitsPerSample);
    int refreshCaps();

    platform::SoundDevice* device() const { return device_.get(); }
    const platform::SoundDeviceCaps& caps() const { return caps_; }
    PCStreamPool* streamPool() const { return streams_.get(); }
    StringTable* nameTable() const { return names_.get(); }
    // Changes with every new name table: a sound's row is only good for its own table.
    unsigned nameTableGeneration() const { return nameGeneration_; }
    bool allowsHardware3D() const { return allowHardware3D_; }
    void setAllowHardware3D(bool allow) { allowHardware3D_ = allow; }

protected:
    Sound* newSound(SoundGroup* group) override;

private:
    friend class PCSound;

    // The row of the path (cut at its last '.'), or -1.
    int nameRow(const std::string& path) const;

    const platform::Window* window_;
    std::unique_ptr<platform::SoundDevice> device_;
    platform::SoundDeviceCaps caps_{};
    std::int32_t primaryVolume_ = 0;
    bool allowHardware3D_ = true;
    std::unique_ptr<PCStreamPool> streams_;
    std::unique_ptr<StringTable> names_;
    unsigned nameGeneration_ = 0;
};

} // namespace engine
