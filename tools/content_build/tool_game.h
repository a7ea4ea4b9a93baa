// The game as a build-time tool starts it: on one track of a game folder's content, past the
// menus, in a window of its own, to draw what the tool takes from its frames.
#pragma once

#include <functional>
#include <string>

namespace game {
class QvGame;
}

namespace content {

// Ends the process at once: a game half started leaves the driver's threads, which outlive
// static destructors, running.
[[noreturn]] void endTool(int code);

// "<tool>: <reason>" on standard error, then the end with 1.
[[noreturn]] void failTool(const char* tool, const std::string& reason);

struct ToolGameStart {
    const char* tool = "";
    // Holds the data folder the content build made; the tool's working folder from the start on.
    std::string folder;
    std::string track;
    int width = 0, height = 0; // of the window
    int resolution = 0;        // the game's resolution index
    // The race as the tool wants it, set before the game starts; false, with the reason, ends
    // the tool.
    std::function<bool(game::QvGame&, std::string& reason)> setUp;
};

// Starts the game (only errors traced, to standard error): its archives, the race on the
// track from the command line, its window, its device. Kept to the end of the process, since the
// driver's threads outlive static destructors. A failure ends the tool with its reason.
game::QvGame& startToolGame(const ToolGameStart& start);

} // namespace content
