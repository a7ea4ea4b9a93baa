#include "engine/pc/display_mode.h"

#include "platform/gfx/device.h"

#include <cmath>

#include <cstdint>

namespace pc {
namespace {

struct VideoMode {
    std::int32_t width, height, aspectKind;
};

// Modes 0-6 are the television modes the PC index never selects.
constexpr VideoMode VideoModes[13] = {
    {640, 480, 1},  {720, 480, 1},   {720, 480, 2},   {1280, 720, 2}, {1920, 540, 2},
    {640, 480, 1},  {640, 480, 1},   {640, 480, 1},   {800, 600, 1},  {1024, 768, 1},
    {1152, 864, 1}, {1280, 1024, 1}, {1600, 1200, 1},
};

template <typename T> void replaceIfSet(T& field, T value) {
    if (value != T{}) field = value;
}

} // namespace

DisplayState& displayState() {
    static DisplayState state;
    return state;
}

void DisplayModeRecord::setDefaults() {
    *this = DisplayModeRecord{};
    videoMode = displayState().currentVideoMode;
    filterLevel = INT32_MAX;
}

void applyDisplayMode(const DisplayModeRecord& record) {
    DisplayState& s = displayState();
    s.videoMode = record.videoMode;
    if (record.videoMode >= 0 && record.videoMode <= 12) {
        const VideoMode& mode = VideoModes[record.videoMode];
        s.displayWidth = mode.width;
        s.displayHeight = mode.height;
        s.aspectKind = mode.aspectKind;
        s.displayBits = 32;
        s.displayBytes = 4;
        s.backBufferWidth = mode.width;
        s.backBufferHeight = mode.height;
        s.backBufferBits = 32;
        s.backBufferBytes = 4;
        s.furtherBits = 32;
        s.furtherBytes = 4;
    }
    s.activeWidth = s.backBufferWidth;
    s.activeHeight = s.backBufferHeight;

    replaceIfSet(s.aspectKind, record.aspectKind);
    replaceIfSet(s.displayWidth, record.displayWidth);
    replaceIfSet(s.displayHeight, record.displayHeight);
    replaceIfSet(s.displayBits, record.displayBits);
    replaceIfSet(s.displayBytes, record.displayBytes);
    if (record.backBufferWidth) s.backBufferWidth = s.activeWidth = record.backBufferWidth;
    if (record.backBufferHeight) s.backBufferHeight = s.activeHeight = record.backBufferHeight;
    replaceIfSet(s.backBufferBits, record.backBufferBits);
    replaceIfSet(s.backBufferBytes, record.backBufferBytes);
    replaceIfSet(s.furtherBits, record.furtherBits);
    replaceIfSet(s.furtherBytes, record.furtherBytes);
    s.displayFactor = record.displayFactor != 0.0f ? record.displayFactor : 1.0f;
    replaceIfSet(s.activeWidth, record.activeWidth);
    replaceIfSet(s.activeHeight, record.activeHeight);
    replaceIfSet(s.screenScaleX, record.screenScaleX);
    replaceIfSet(s.screenScaleY, record.screenScaleY);
    replaceIfSet(s.innerSafeX, record.innerSafeX);
    replaceIfSet(s.innerSafeY, record.innerSafeY);
    replaceIfSet(s.outerSafeX, record.outerSafeX);
    replaceIfSet(s.outerSafeY, record.outerSafeY);

    s.activeOffsetX = static_cast<std::int32_t>(static_cast<float>(s.backBufferWidth - s.activeWidth) * 0.5f);
    s.activeOffsetY =
        static_cast<std::int32_t>(static_cast<float>(s.backBufferHeight - s.activeHeight) * 0.5f);
    s.screenViewport = {s.activeOffsetX, s.activeOffsetY, s.activeWidth, s.activeHeight};
    const float height = static_cast<float>(s.activeHeight);
    const float full = static_cast<float>(s.activeHeight + 2 * s.activeOffsetY);
    if (full > 0) {
        s.aspects[0] = height / full;
        s.aspects[1] = height * 1.3333334f / full;
        s.aspects[2] = height * 1.7777778f / full;
    }
}

std::int32_t clampResolutionIndex(std::int32_t index) {
    return index < 0 ? 0 : index > 5 ? 5 : index;
}

bool resolutionForIndex(std::int32_t index, std::int32_t* width, std::int32_t* height) {
    if (index < 0 || index > 5) return false;
    const VideoMode& mode = VideoModes[7 + index];
    *width = mode.width;
    *height = mode.height;
    displayState().currentVideoMode = 7 + index;
    return true;
}

} // namespace pc

namespace pc {

void windowToInterface(const DisplayState& display, float x, float y, int windowWidth, int windowHeight,
                       float& uiX, float& uiY) {
    const int pictureWidth = display.backBufferWidth > 0 ? display.backBufferWidth : 640;
    const int pictureHeight = display.backBufferHeight > 0 ? display.backBufferHeight : 480;
    if (windowWidth <= 0 || windowHeight <= 0) {
        windowWidth = pictureWidth;
        windowHeight = pictureHeight;
    }
    const platform::PictureArea area = platform::pictureArea(
        windowWidth, windowHeight, std::uint32_t(pictureWidth), std::uint32_t(pictureHeight));
    const auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    // Window pixels to back-buffer pixels, then to the interface's.
    const float px = (finite(x) - float(area.x)) * float(pictureWidth) / float(area.width);
    const float py = (finite(y) - float(area.y)) * float(pictureHeight) / float(area.height);
    const float sx = display.uiScaleX > 0 && std::isfinite(display.uiScaleX) ? display.uiScaleX : 1.0f;
    const float sy = display.uiScaleY > 0 && std::isfinite(display.uiScaleY) ? display.uiScaleY : 1.0f;
    uiX = (px - float(display.activeOffsetX)) / sx;
    uiY = (py - float(display.activeOffsetY)) / sy;
}

} // namespace pc
