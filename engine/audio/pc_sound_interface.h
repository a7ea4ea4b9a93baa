// The one sound system object: opens the sound device for the game window and owns
// the sound scape.
#pragma once

#include <cstdint>
#include <memory>

namespace platform {
class SoundDevice;
class Window;
} // namespace platform

namespace engine {

class AuralScape;

class PCSoundInterface {
public:
    explicit PCSoundInterface(const platform::Window* window);
    ~PCSoundInterface();
    PCSoundInterface(const PCSoundInterface&) = delete;
    PCSoundInterface& operator=(const PCSoundInterface&) = delete;

    // Opens the device with a mix of the given rate and sample size. 0 on success, the
    // device's negative code on failure. The channel count and the two flags are the
    // callers' (the mix itself is stereo).
    std::int32_t init(int channels, int sampleRate, int flags, int bitsPerSample, int options);

    AuralScape* auralScape() const { return scape_; }
    platform::SoundDevice* device() const { return device_.get(); }

private:
    const platform::Window* window_;
    std::unique_ptr<platform::SoundDevice> device_;
    AuralScape* scape_;
};

} // namespace engine
