// The game window (SDL) and the window module around it: the one game window it keeps,
// the foreground mark of the system-key handling, and the system checks of start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace platform {

struct Rect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct WindowDesc {
    std::string className;
    std::string title;
    int x = 0, y = 0; // -1 for either centres a window
    int width = 640, height = 480;
    int iconId = 0;
    bool fullScreen = true;
};

class Window {
public:
    // Null when the video system or the window cannot be created. The window carries
    // an OpenGL 3.3 core drawable.
    static std::unique_ptr<Window> create(const WindowDesc& desc);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // On a driver that reports no focus (offscreen, dummy) the first show also posts the
    // focus gain, as the window is then the focused one.
    void show(bool maximised);
    void update();
    void hideCursor();
    bool isMinimised() const;
    bool isFullScreen() const { return desc_.fullScreen; }
    // The client area in screen coordinates.
    Rect clientRect() const;
    const std::string& title() const { return desc_.title; }
    const std::string& className() const { return desc_.className; }
    SDL_Window* sdlWindow() const { return window_; }

private:
    Window(SDL_Window* window, WindowDesc desc) : window_(window), desc_(std::move(desc)) {}

    SDL_Window* window_;
    WindowDesc desc_;
    bool focusAnnounced_ = false;
};

// The window module keeps one game window; creating another destroys the one it held.
Window* createGameWindow(const WindowDesc& desc);
Window* gameWindow();
void destroyGameWindow();

// System keys: Linux has no sticky-key hot keys to guard, so what is left is the
// foreground mark that chooses the frame loop's idle sleep.
void saveSystemKeys();
void suppressStickyKeys();
void restoreSystemKeys();
void releaseSystemKeysAndWindow();
bool inForeground();

// Linux always pages; the check exists for the start-up sequence.
bool hasVirtualMemory();
// True when an OpenGL library is loaded for the windows (after a window was created).
bool graphicsAvailable();

} // namespace platform
