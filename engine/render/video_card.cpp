#include "engine/render/video_card.h"

namespace engine {

int VideoCard::setVSync30Hz(bool asDefault) {
    vsyncMode_ = VSync30Hz;
    if (asDefault) defaultVSyncMode_ = VSync30Hz;
    return VSync30Hz;
}

int VideoCard::setVSync60Hz(bool asDefault) {
    vsyncMode_ = VSync60Hz;
    if (asDefault) defaultVSyncMode_ = VSync60Hz;
    return VSync60Hz;
}

int VideoCard::setVSyncOff(bool asDefault) {
    vsyncMode_ = VSyncOff;
    if (asDefault) defaultVSyncMode_ = VSyncOff;
    return VSyncOff;
}

} // namespace engine
