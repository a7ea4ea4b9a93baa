// The game window (SDL) and the window module around it: the one game window it keeps,
// the foreground mark of the system-key handling, and the system checks of start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    // Null when the video system or the window cannot be created, and when no display can
    // be reached and SDL's offscreen driver was not asked for by name (noDisplayFound()).
    // The window carries an OpenGL 3.3 core drawable.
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

// A mode of the screen, as its display mode list gives it.
struct ScreenMode {
    int width = 0, height = 0, refreshRate = 0;
};
// The mode a full-screen picture of width x height sets the screen to: the first of the
// screen's modes (listed best first) of exactly its size; -1 when the list has none, and the
// picture is then shown on the screen as it stands, between bars where its shape differs.
int screenModeFor(const std::vector<ScreenMode>& modes, int width, int height);
// A full-screen window takes the screen mode of its picture's size where the screen has one,
// else the screen as it stands; a window that is not full screen is left alone.
void fitScreenMode(SDL_Window* window, int width, int height);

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
// True after a window was refused because no display could be reached.
bool noDisplayFound();
// True when an OpenGL library is loaded for the windows (after a window was created).
bool graphicsAvailable();

} // namespace platform
