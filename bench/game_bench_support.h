// The game with its window and device at 1024 x 768, as the benchmarks of what the game
// draws start it: its data folder beside it (KESTRUN_GAME_FOLDER), no trace output, no vsync.
#pragma once

#include "engine/core/data/pak_file_system.h"
#include "game/shell/profile/qv_game_records.h"
#include "game/shell/qv_game.h"
#include "platform/os/memory_use.h"
#include "platform/os/trace.h"
#include "platform/os/window.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace bench {

struct WindowedGame {
    static constexpr int Resolution1024x768 = 2;

    std::unique_ptr<engine::PakFileSystem> paks;
    std::unique_ptr<game::QvGame> game;
    bool ready = false;

    // computerDrivesPlayer: the race's computer driver takes the player's car, and the game
    // is ready only once its race is there.
    WindowedGame(const char* title, bool computerDrivesPlayer) {
        // The heap kept as the game keeps it, so that the resident figures are the game's.
        platform::keepHeapCompact();
        platform::setTraceSink([](platform::TraceLevel, std::string_view, std::string_view) {});
        std::error_code ec;
        std::filesystem::current_path(KESTRUN_GAME_FOLDER, ec);
        paks = std::make_unique<engine::PakFileSystem>();
        paks->scanFolder("data");
        game = std::make_unique<game::QvGame>();
        game->race.computerDrivesPlayer = computerDrivesPlayer;
        // Every run races the same race, so that two builds draw the same frames.
        game->seeded = true;
        game->seed = 7;
        // KESTRUN_BENCH_TRACK=Arena measures the stadium; the valley otherwise.
        if (const char* track = std::getenv("KESTRUN_BENCH_TRACK"); track && *track) game->race.track = track;
        if (!game->preInit() || !game->initControls(nullptr)) return;
        platform::WindowDesc desc;
        desc.title = title;
        desc.width = 1024;
        desc.height = 768;
        desc.fullScreen = false;
        platform::Window* window = platform::createGameWindow(desc);
        if (!window) return;
        game->window = window;
        std::string error;
        // Straight into the race, past the menus; it loads in the game's first turns.
        game->raceFromCommandLine = true;
        ready = game->init(error, window, Resolution1024x768) != 0;
        // KESTRUN_BENCH_SHADOWS=0 races with the settings' dynamic shadows off.
        if (const char* shadows = std::getenv("KESTRUN_BENCH_SHADOWS");
            shadows && std::string(shadows) == "0")
            if (ready && game->records() && game->records()->settings())
                game->records()->settings()->dynamicShadows = 0;
        for (int turn = 0; ready && !game->trackView() && turn < 300; ++turn)
            if (!game->runFrame()) break;
        ready = ready && game->trackView() && (!computerDrivesPlayer || game->world());
        if (ready && game->card()) game->card()->setVSyncOff(true);
    }
};

// The one game of the program, kept to the end: the driver's threads outlive static destructors.
inline WindowedGame& windowedGame(const char* title, bool computerDrivesPlayer) {
    static WindowedGame* g = new WindowedGame(title, computerDrivesPlayer);
    return *g;
}

} // namespace bench
