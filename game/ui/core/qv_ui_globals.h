// The shared UI objects that pages, layers and widgets reach without owning them: the
// showroom layer, the debug overlay's settings, the UI audio, the file loader, the tick of
// the last accept or back, the navigation bar and the front end's background layer. Each
// entry is written by the object it names (or by the page bases) and cleared when it goes.
#pragma once

#include <cstdint>

namespace engine {
class AsyncFileLoader;
class UILayer;
} // namespace engine

namespace game {

class QvBackgroundLayer;
class QvBaseNavigationLayer;
class QvUIAudio;

struct QvUIGlobals {
    engine::UILayer* riderVehicleLayer = nullptr;
    // The debug overlay's mode (0 off, 1 to 3), its build-label switch and a value.
    int debugMode = 0;
    bool debugBuildLabel = false;
    int debugValue = 0;
    // Set by an in-race overlay.
    int overlayFlag = 0;
    QvUIAudio* audio = nullptr;
    // The UI manager's, while it lives.
    engine::AsyncFileLoader* asyncLoader = nullptr;
    // Milliseconds; the mouse is honoured again 2000 ms after it.
    std::uint32_t lastAcceptTick = 0;
    QvBaseNavigationLayer* navigationBar = nullptr;
    QvBackgroundLayer* background = nullptr;
};

// The one record of the process.
QvUIGlobals& qvUIGlobals();

} // namespace game
