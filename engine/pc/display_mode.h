// Display modes: the descriptor a mode change is made from, the process-wide display
// state that cameras, viewports and the user interface read, and the PC resolutions.
#pragma once

#include <cstdint>

namespace pc {

// Zero fields keep what the video mode gives.
struct DisplayModeRecord {
    std::int32_t videoMode = 0;
    std::int32_t aspectKind = 0; // 1 standard (4:3), 2 widescreen (16:9)
    std::int32_t displayWidth = 0;
    std::int32_t displayHeight = 0;
    std::int32_t displayBits = 0;
    std::int32_t displayBytes = 0;
    std::int32_t backBufferWidth = 0;  // nonzero: also the active width
    std::int32_t backBufferHeight = 0; // nonzero: also the active height
    std::int32_t backBufferBits = 0;
    std::int32_t backBufferBytes = 0;
    std::int32_t furtherBits = 0;
    std::int32_t furtherBytes = 0;
    float displayFactor = 0; // 0 gives 1
    std::int32_t activeWidth = 0;
    std::int32_t activeHeight = 0;
    std::int32_t filterLevel = 0; // 0xFFFF keeps; unused on the PC
    float screenScaleX = 0, screenScaleY = 0;
    float innerSafeX = 0, innerSafeY = 0;
    float outerSafeX = 0, outerSafeY = 0;

    // Every field 0, but the current video mode and the largest filter level.
    void setDefaults();
};

struct DisplayState {
    std::int32_t videoMode = 7;
    std::int32_t aspectKind = 1;
    float screenScaleX = 1, screenScaleY = 1;
    float innerSafeX = 1, innerSafeY = 1;
    float outerSafeX = 1, outerSafeY = 1;
    std::int32_t displayWidth = 640, displayHeight = 480;
    std::int32_t displayBits = 32, displayBytes = 4;
    std::int32_t backBufferWidth = 640, backBufferHeight = 480;
    std::int32_t backBufferBits = 32, backBufferBytes = 4;
    std::int32_t furtherBits = 32, furtherBytes = 4;
    std::int32_t activeWidth = 640, activeHeight = 480;
    std::int32_t activeOffsetX = 0, activeOffsetY = 0;
    struct {
        std::int32_t x = 0, y = 0, width = 640, height = 480;
    } screenViewport;
    float uiScaleX = 1, uiScaleY = 1;
    float displayFactor = 1;
    // Indexed by aspect kind: [1] standard, [2] widescreen; [0] the vertical fraction.
    float aspects[3] = {1.0f, 1.3333334f, 1.7777778f};
    float verticalFraction() const { return aspects[0]; }
    float standardAspect() const { return aspects[1]; }
    float widescreenAspect() const { return aspects[2]; }
    // Set by resolutionForIndex; the default videoMode of a new record.
    std::int32_t currentVideoMode = 7;
};

DisplayState& displayState();

void applyDisplayMode(const DisplayModeRecord& record);

// A point of a window of windowWidth x windowHeight pixels in the 640 x 480 interface as the
// display draws it there: the back buffer shown whole between bars (letterboxed or
// pillarboxed), the interface at the active offset and UI scale within it. A window of no
// size maps as if it were the back buffer's.
void windowToInterface(const DisplayState& display, float x, float y, int windowWidth, int windowHeight,
                       float& uiX, float& uiY);

// The PC resolution index 0-5: 640x480 to 1600x1200, selecting video modes 7-12. Other
// indexes leave the outputs and the current mode as they are and return false.
bool resolutionForIndex(std::int32_t index, std::int32_t* width, std::int32_t* height);
// The stored index brought into 0-5: a damaged or foreign setting still has a size.
std::int32_t clampResolutionIndex(std::int32_t index);

} // namespace pc
