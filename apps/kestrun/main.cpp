// The game program.
#include "apps/kestrun/program_entry.h"
#include "engine/core/data/pak_file_system.h"
#include "game/shell/qv_game.h"

#include "platform/os/driver_leak_suppressions.h"

#include <filesystem>
#include <system_error>

int main(int, char**) {
    // The program's folder is the working folder: the data folder is found below it.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) std::filesystem::current_path(program.parent_path(), error);

    engine::PakFileSystem archives;
    game::QvGame game;
    return engine::gameMain(game);
}
