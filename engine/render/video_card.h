// The platform-neutral video card: the interface the device's card implements (release,
// reset for a display mode, present, gamma fades) and the requested vertical-sync mode
// with its sticky default.
#pragma once

#include <cstdint>

namespace engine {

enum VSyncMode : std::int32_t { VSyncOff = 0, VSync30Hz = 1, VSync60Hz = 2 };

class VideoCard {
public:
    virtual ~VideoCard() = default;

    virtual void releaseDevice() {}
    virtual int resetForMode() = 0;
    virtual int present() = 0;
    virtual void startFadeOut(std::uint32_t milliseconds) = 0;
    virtual void requestFadeIn(std::uint32_t milliseconds) = 0;
    virtual void fadeOut(std::uint32_t milliseconds) = 0;
    virtual void fadeIn(std::uint32_t milliseconds) = 0;
    // True while a gamma fade-out has left the screen black.
    virtual bool gammaDark() const { return false; }

    // Each returns the new mode; asDefault also makes it the default.
    int setVSync30Hz(bool asDefault);
    int setVSync60Hz(bool asDefault);
    int setVSyncOff(bool asDefault);
    void restoreDefaultVSync() { vsyncMode_ = defaultVSyncMode_; }

    std::int32_t vsyncMode() const { return vsyncMode_; }
    std::int32_t defaultVSyncMode() const { return defaultVSyncMode_; }

private:
    std::int32_t vsyncMode_ = VSync60Hz;
    std::int32_t defaultVSyncMode_ = VSync60Hz;
};

} // namespace engine
