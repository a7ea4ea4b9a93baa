// The game program.
//
//   kestrun [--screenshot <file.tga> [--frames <n>]] [TRACK]
//
// TRACK: the track shown (the default outdoor track without one). --screenshot writes the
// picture of frame n (5 unless told) to the file and ends the game, with code 1 when the
// file could not be written.
#include "apps/kestrun/program_entry.h"
#include "engine/core/data/pak_file_system.h"
#include "game/shell/qv_game.h"

#include "platform/os/driver_leak_suppressions.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

int usage() {
    std::fprintf(stderr, "usage: kestrun [--screenshot <file.tga> [--frames <n>]] [TRACK]\n");
    return engine::ExitStartupFailed;
}

} // namespace

int main(int argc, char** argv) {
    engine::PakFileSystem archives;
    game::QvGame game;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--screenshot" && i + 1 < argc) {
            // Relative to where the player started the game, not the program's folder.
            std::error_code error;
            game.screenshotFile = std::filesystem::absolute(argv[++i], error).string();
            if (error) return usage();
        } else if (arg == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            const long frames = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || frames < 1 || frames > 100000) return usage();
            game.screenshotFrame = static_cast<int>(frames);
        } else if (!arg.empty() && arg[0] != '-' && game.trackName.empty()) {
            game.trackName = arg;
        } else {
            return usage();
        }
    }

    // The program's folder is the working folder: the data folder is found below it.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) std::filesystem::current_path(program.parent_path(), error);

    const int code = engine::gameMain(game);
    return code == engine::ExitNormal && game.screenshotFailed() ? engine::ExitRunFailed : code;
}
