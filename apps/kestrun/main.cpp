// The game program.
#include "apps/kestrun/program_entry.h"
#include "engine/core/data/pak_file_system.h"
#include "game/shell/qv_game.h"

#include "platform/os/driver_leaks.h"

#include <filesystem>
#include <system_error>

#ifdef KESTRUN_LEAK_CHECKS
// Sanitizer builds: what the graphics and sound drivers keep until exit is not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libLLVM\nleak:libSDL2-2.0.so\nleak:libdbus-1.so\nleak:libEGL_mesa\nleak:libGLX_mesa\n"
           "leak:swrast_dri\nleak:libgallium\nleak:libopenal\n";
}
#endif

int main(int, char**) {
    // The program's folder is the working folder: the data folder is found below it.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) std::filesystem::current_path(program.parent_path(), error);

    engine::PakFileSystem archives;
    game::QvGame game;
    return engine::gameMain(game);
}
