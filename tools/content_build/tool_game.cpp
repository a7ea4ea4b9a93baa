#include "tools/content_build/tool_game.h"

#include "engine/core/data/pak_file_system.h"
#include "game/shell/qv_game.h"
#include "platform/os/trace.h"
#include "platform/os/window.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace content {

void endTool(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

void failTool(const char* tool, const std::string& reason) {
    std::fprintf(stderr, "%s: %s\n", tool, reason.c_str());
    endTool(1);
}

game::QvGame& startToolGame(const ToolGameStart& start) {
    platform::setTraceSink([](platform::TraceLevel level, std::string_view area, std::string_view text) {
        if (level == platform::TraceLevel::Error)
            std::fprintf(stderr, "%.*s: %.*s\n", int(area.size()), area.data(), int(text.size()),
                         text.data());
    });
    std::error_code ec;
    std::filesystem::current_path(start.folder, ec);
    if (ec) failTool(start.tool, "there is no game folder " + start.folder);

    // Neither is freed: the process ends by endTool.
    auto* paks = new engine::PakFileSystem;
    if (!paks->scanFolder("data")) failTool(start.tool, "the game folder holds no data folder");
    auto* qv = new game::QvGame;
    qv->race.track = start.track;
    qv->raceFromCommandLine = true;
    std::string error;
    if (start.setUp && !start.setUp(*qv, error)) failTool(start.tool, error);
    if (!qv->preInit() || !qv->initControls(nullptr)) failTool(start.tool, "the game does not start");
    platform::WindowDesc desc;
    desc.title = start.tool;
    desc.width = start.width;
    desc.height = start.height;
    desc.fullScreen = false;
    platform::Window* window = platform::createGameWindow(desc);
    if (!window) failTool(start.tool, "no window (without a display, set SDL_VIDEODRIVER=offscreen)");
    qv->window = window;
    if (!qv->init(error, window, start.resolution)) failTool(start.tool, "the game does not start: " + error);
    return *qv;
}

} // namespace content
