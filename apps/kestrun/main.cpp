// The game program; apps/kestrun/command_line.h gives its command line.
#include "apps/kestrun/command_line.h"
#include "apps/kestrun/program_entry.h"
#include "engine/core/data/pak_file_system.h"
#include "game/shell/qv_game.h"
#include "game/ui/qv_ui.h"

#include "platform/os/driver_leak_suppressions.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    engine::PakFileSystem archives;
    game::QvGame::uiMaker = &game::QvUI::make;
    game::QvGame game;
    std::string error;
    if (!engine::parseCommandLine(argc, argv, game, error)) {
        std::fprintf(stderr, "kestrun: %s\n%s", error.c_str(), engine::CommandLineUsage);
        return engine::ExitStartupFailed;
    }

    // The program's folder is the working folder: the data folder is found below it.
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) std::filesystem::current_path(program.parent_path(), ec);

    const int code = engine::gameMain(game);
    if (code == engine::ExitNormal && game.loadFailed()) return engine::ExitStartupFailed;
    return code == engine::ExitNormal && game.screenshotFailed() ? engine::ExitRunFailed : code;
}
