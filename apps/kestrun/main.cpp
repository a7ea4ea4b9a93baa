// The game program; apps/kestrun/command_line.h gives its command line.
#include "apps/kestrun/command_line.h"
#include "apps/kestrun/lan_lobby.h"
#include "apps/kestrun/program_entry.h"
#include "engine/core/data/pak_file_system.h"
#include "game/shell/qv_game.h"
#include "game/ui/qv_ui.h"

#include "platform/input/scripted_pad.h"
#include "platform/os/driver_leak_suppressions.h"
#include "platform/os/memory_use.h"
#include "platform/os/trace.h"
#include "platform/os/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

game::QvUI* frontEnd() {
    game::QvGame* game = game::QvGame::current();
    return game ? dynamic_cast<game::QvUI*>(game->ui()) : nullptr;
}

// The mouse reaches the menus' pages in the window's pixels, with the window's size: the
// picture fills it whole between bars.
void uiPointer(int button) {
    game::QvUI* ui = frontEnd();
    if (!ui) return;
    int width = 0, height = 0;
    if (const platform::Window* window = platform::gameWindow()) {
        const platform::Rect r = window->clientRect();
        width = r.right - r.left;
        height = r.bottom - r.top;
    }
    ui->pointer(engine::entryState().mouseX, engine::entryState().mouseY, button, width, height);
}

void uiMouse(const std::uint8_t* click) {
    uiPointer(click && *click == 1 ? 0 : -1);
}

void uiButtonDown() {
    uiPointer(1);
}

void uiWheel(float notches) {
    if (game::QvUI* ui = frontEnd()) ui->wheel(notches);
}

// A test hook, for the program's tests alone: KESTRUN_TEST_PAD=stdin plugs in a pad of the
// game's own whose buttons and sticks the lines of standard input set (scripted_pad.h).
std::unique_ptr<platform::ScriptedPad> testPad() {
    const char* hook = std::getenv("KESTRUN_TEST_PAD");
    if (!hook || std::strcmp(hook, "stdin") != 0) return nullptr;
    std::string error;
    std::unique_ptr<platform::ScriptedPad> pad = platform::ScriptedPad::attach(error);
    if (!pad) {
        platform::trace(platform::TraceLevel::Warning, "Entry", "no scripted pad: %s", error.c_str());
        return nullptr;
    }
    pad->feedFrom(0);
    platform::trace(platform::TraceLevel::Info, "Entry", "scripted pad on standard input");
    return pad;
}

// Another, for the pictures of the pages: KESTRUN_TEST_PAGES="Page|Page..." has the front end
// show each page in turn, the next once the file KESTRUN_TEST_PAGES_STEP is there; "Page@n"
// holds the page's clock after n ticks of a thirtieth of a second (a page mid-animation).
std::unique_ptr<game::QvGameUI> makeUI(game::QvGame& game) {
    std::unique_ptr<game::QvGameUI> ui = game::QvUI::make(game);
    const char* pages = std::getenv("KESTRUN_TEST_PAGES");
    const char* step = std::getenv("KESTRUN_TEST_PAGES_STEP");
    if (!pages || !step) return ui;
    std::vector<std::string> names;
    for (std::string_view rest = pages; !rest.empty();) {
        const std::size_t bar = rest.find('|');
        if (bar != 0) names.emplace_back(rest.substr(0, bar));
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    }
    static_cast<game::QvUI*>(ui.get())->walkPages(std::move(names), step);
    return ui;
}

} // namespace

int main(int argc, char** argv) {
    // Before anything is allocated: the loads' large transient buffers leave no free heap
    // behind that stays resident.
    platform::keepHeapCompact();
    engine::PakFileSystem archives;
    game::QvGame::uiMaker = &makeUI;
    engine::EntryState& entry = engine::entryState();
    entry.handleUIMouse = uiMouse;
    entry.handleUIButtonDown = uiButtonDown;
    entry.handleUIWheel = uiWheel;
    // The LAN game's network outlives the game's races, which run on it.
    engine::LanGame lanGame;
    game::QvGame game;
    std::string error;
    engine::CommandLineAnswer answer = engine::CommandLineAnswer::None;
    std::vector<std::string> args(argv, argv + argc);
    engine::LanCommand lan;
    if (!engine::takeLanOptions(args, lan, error)) {
        std::fprintf(stderr, "kestrun: %s\n%s", error.c_str(), engine::CommandLineUsage);
        return engine::ExitStartupFailed;
    }
    std::vector<const char*> rest;
    for (const std::string& a : args)
        rest.push_back(a.c_str());
    if (!engine::parseCommandLine(int(rest.size()), rest.data(), game, error, answer)) {
        std::fprintf(stderr, "kestrun: %s\n%s", error.c_str(), engine::CommandLineUsage);
        return engine::ExitStartupFailed;
    }
    if (answer != engine::CommandLineAnswer::None) {
        const std::string text = answer == engine::CommandLineAnswer::Help ? engine::commandLineHelp()
                                                                           : engine::commandLineVersion();
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? engine::ExitNormal : engine::ExitStartupFailed;
    }

    // The program's folder is the working folder: the data folder is found below it.
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) std::filesystem::current_path(program.parent_path(), ec);

    if (lan.wanted() && !lanGame.runLobby(lan, game, error)) {
        std::fprintf(stderr, "kestrun: %s\n", error.c_str());
        lanGame.leaveGame();
        return engine::ExitStartupFailed;
    }
    const std::unique_ptr<platform::ScriptedPad> pad = testPad();
    const int code = engine::gameMain(game);
    lanGame.leaveGame();
    if (code == engine::ExitNormal && game.loadFailed()) return engine::ExitStartupFailed;
    return code == engine::ExitNormal && game.screenshotFailed() ? engine::ExitRunFailed : code;
}
