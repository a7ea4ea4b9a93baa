// What drawing through the PC layer needs, headless: the math tables, a hidden window with a
// device on it as the render device (with the render forms), the display state of its size,
// a state cache on the device and the render target. Closed in the reverse order, the display
// state as it was before.
#pragma once

#include "engine/core/math/trig_tables.h"
#include "engine/pc/display_mode.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/xbox_render_target.h"
#include "platform/gfx/tests/device_fixture.h"

#include <SDL.h>

#include <memory>
#include <string>

namespace pc::test {

class OffscreenDrawing {
public:
    enum class Display {
        // The active area only, the display and the interface's scale as they are.
        Active,
        // The whole display of that size, the interface scaled from 640 x 480.
        Screen,
    };

    OffscreenDrawing() = default;
    OffscreenDrawing(const OffscreenDrawing&) = delete;
    OffscreenDrawing& operator=(const OffscreenDrawing&) = delete;
    ~OffscreenDrawing() { close(); }

    // Empty when all is ready; else what failed.
    std::string open(const char* title, int width, int height, Display display) {
        engine::buildMathTables();
        if (!platform::test::startVideo()) return std::string("no video: ") + SDL_GetError();
        window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return std::string("no window: ") + SDL_GetError();
        device = platform::test::deviceOn(window, width, height);
        if (!device) return "no device";
        setRenderDevice(device.get());
        installRenderForms();
        formsInstalled_ = true;
        savedDisplay_ = displayState();
        DisplayState& d = displayState();
        d.activeWidth = width;
        d.activeHeight = height;
        if (display == Display::Screen) {
            d.displayWidth = width;
            d.displayHeight = height;
            d.uiScaleX = float(width) / 640.0f;
            d.uiScaleY = float(height) / 480.0f;
        }
        stateTarget = std::make_unique<DeviceStateTarget>(*device);
        cache = std::make_unique<RenderStateCache>(*stateTarget);
        setRenderStateCache(cache.get());
        target = std::make_unique<XboxRenderTarget>();
        if (target->initialize(nullptr) != 1) return "the render target did not start";
        return {};
    }

    void close() {
        target.reset();
        if (cache) setRenderStateCache(nullptr);
        cache.reset();
        stateTarget.reset();
        if (formsInstalled_) {
            displayState() = savedDisplay_;
            removeRenderForms();
            formsInstalled_ = false;
        }
        if (device) setRenderDevice(nullptr);
        device.reset();
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
    }

    SDL_Window* window = nullptr;
    std::unique_ptr<platform::Device> device;
    std::unique_ptr<DeviceStateTarget> stateTarget;
    std::unique_ptr<RenderStateCache> cache;
    std::unique_ptr<XboxRenderTarget> target;

private:
    DisplayState savedDisplay_;
    bool formsInstalled_ = false;
};

} // namespace pc::test
