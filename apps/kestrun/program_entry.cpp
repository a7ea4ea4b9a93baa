#include "apps/kestrun/program_entry.h"

#include "engine/core/data/pak_file_system.h"
#include "engine/pc/xbox_game.h"
#include "engine/ui/ui_manager.h"
#include "game/ui/widgets/qv_ui_keyboard.h"
#include "platform/os/clock.h"
#include "platform/os/instance_lock.h"
#include "platform/os/message_box.h"
#include "platform/os/registry_settings.h"
#include "platform/os/trace.h"
#include "platform/os/window.h"

#include <SDL.h>

#include <clocale>
#include <filesystem>
#include <mutex>

namespace engine {
namespace {

const char* const GameTitle = "Kestrun Farrowind";
// The settings' key; the mark of the running instance lies beside them.
const char* const Publisher = "Zuv";
const char* const Product = "Kestrun";
constexpr int IconResource = 101;

// The platform numbers start-up accepts: 1 and 2 (both families of the system); this
// system reports itself as the second.
void probeSystem(std::uint32_t& direct3DVersion, int& platformId) {
    platformId = 2;
    direct3DVersion = platform::graphicsAvailable() ? 0x900 : 0;
}

bool acceptedByTopPage(std::int32_t character) {
    const engine::UIManager* ui = engine::UIManager::instance();
    return ui && ui->acceptsTypedCharacter(character);
}

void handleTypedCharacter(EntryState& state, std::int32_t character) {
    if (!state.visualKeyboard || !state.keyboardActive) {
        // The game's on-screen keyboard that is shown, while the top page takes typing.
        const engine::UIManager* ui = engine::UIManager::instance();
        if (ui && ui->textEntry() != engine::UITextEntry::Off)
            game::qvHandleTypedCharacter(character, acceptedByTopPage);
        return;
    }
    std::lock_guard lock(state.keyboardLock);
    if (character == 8) {
        state.visualKeyboard->deleteLastCharacter();
    } else if (character == 13) {
        state.textEntryDone = true;
    } else if (state.charFilter && state.charFilter(character)) {
        state.visualKeyboard->appendCharacter(character);
    }
}

std::int32_t lowByte(std::int32_t character) {
    return character & 0xFF;
}

} // namespace

bool isDigitChar(std::int32_t c) {
    c = lowByte(c);
    return c >= '0' && c <= '9';
}

bool isNumberChar(std::int32_t c) {
    return isDigitChar(c) || lowByte(c) == '.';
}

bool isNameChar(std::int32_t c) {
    c = lowByte(c);
    return isDigitChar(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == ' ';
}

bool isTextChar(std::int32_t c) {
    c = lowByte(c);
    return c >= 32 && c <= 126 && c != '!' && c != '\\';
}

bool isPrintableChar(std::int32_t c) {
    c = lowByte(c);
    return c >= 32 && c <= 126;
}

EntryState& entryState() {
    static EntryState state;
    return state;
}

std::intptr_t mainWindowProc(pc::XboxGame& game, const platform::Message& message, std::uint32_t now) {
    EntryState& state = entryState();
    if (!state.mouseEnabled && now - state.mouseDisabledTime > 2000) state.mouseEnabled = true;
    if (!state.hadMessage) {
        state.hadMessage = true;
        state.lastMessageTime = now;
    }
    state.keyQuietCountdown -= static_cast<std::int32_t>(now - state.lastMessageTime);
    state.lastMessageTime = now;

    platform::Window* window = platform::gameWindow();
    switch (message.message) {
    case platform::WM_MOVE:
    case platform::WM_SIZE:
        if (state.loopRunning && window && window->isMinimised()) {
            platform::restoreSystemKeys();
            game.onAppDeactivate();
        } else if (window) {
            const platform::Rect r = window->clientRect();
            game.setClientRect({r.left, r.top, r.right, r.bottom});
        }
        break;
    case platform::WM_SETFOCUS:
        platform::suppressStickyKeys();
        break;
    case platform::WM_CLOSE:
        if (state.windowClosed) return 0;
        state.quitting = true;
        game.shutdown();
        game.window = nullptr;
        platform::destroyGameWindow();
        state.queue.postQuit(0);
        state.windowClosed = true;
        return 0;
    case platform::WM_ACTIVATEAPP:
        state.applicationActive = message.wParam;
        if (message.wParam) {
            if (window) window->show(false);
            state.queue.post({platform::WM_APP + 1, 0, 0});
        } else {
            platform::restoreSystemKeys();
            game.onAppDeactivate();
        }
        break;
    case platform::WM_KEYDOWN:
        state.keyQuietCountdown = 250;
        game.rawKeyDown(static_cast<std::int32_t>(message.wParam));
        break;
    case platform::WM_CHAR:
        game.charInput(static_cast<std::int32_t>(message.wParam));
        break;
    case platform::WM_SYSCOMMAND: {
        const std::uintptr_t command = message.wParam & ~std::uintptr_t{0xF};
        if (state.applicationActive &&
            (command == 0xF100 || command == 0xF140 || command == 0xF170 || command == 0xF190))
            return 0;
        break;
    }
    case platform::WM_MOUSEMOVE:
        state.mouseX = static_cast<float>(platform::lParamLow(message.lParam));
        state.mouseY = static_cast<float>(platform::lParamHigh(message.lParam));
        if (state.mouseEnabled && state.keyQuietCountdown < 0 && state.handleUIMouse) {
            const std::uint8_t noClick = 0;
            state.handleUIMouse(&noClick);
        }
        break;
    case platform::WM_LBUTTONDOWN:
        if (state.mouseEnabled) {
            state.mouseX = static_cast<float>(platform::lParamLow(message.lParam));
            state.mouseY = static_cast<float>(platform::lParamHigh(message.lParam));
            if (state.handleUIButtonDown) state.handleUIButtonDown();
        }
        break;
    case platform::WM_MOUSEWHEEL:
        if (state.mouseEnabled && state.handleUIWheel)
            state.handleUIWheel(static_cast<float>(static_cast<std::int16_t>(message.wParam >> 16)) / 120.0f);
        break;
    case platform::WM_LBUTTONUP:
        if (state.mouseEnabled) {
            state.mouseX = static_cast<float>(platform::lParamLow(message.lParam));
            state.mouseY = static_cast<float>(platform::lParamHigh(message.lParam));
            const std::uint8_t leftClick = 1;
            if (state.handleUIMouse) state.handleUIMouse(&leftClick);
            if (state.setUICursorState) state.setUICursorState(2, false);
        }
        break;
    case platform::WM_RBUTTONUP:
        if (state.mouseEnabled) {
            state.rightClick = true;
            game::qvSetKeyboardRightClick(true);
            const std::uint8_t noClick = 0;
            if (state.handleUIMouse) state.handleUIMouse(&noClick);
            game::qvSetKeyboardRightClick(false);
            state.rightClick = false;
        }
        break;
    case platform::WM_APP + 1:
        platform::suppressStickyKeys();
        game.onAppActivate();
        break;
    default:
        break;
    }
    return 0;
}

int runMessageLoopTurn(pc::XboxGame& game, int& exitCode) {
    EntryState& state = entryState();
    state.queue.pump();
    platform::Message message;
    while (state.queue.next(message)) {
        if (message.message == platform::WM_QUIT) {
            exitCode = static_cast<int>(message.wParam);
            return 0;
        }
        if (message.message == platform::WM_CHAR)
            handleTypedCharacter(state, static_cast<std::int32_t>(message.wParam));
        mainWindowProc(game, message, platform::tickCount());
    }
    if (state.windowClosed) return 1; // the quit message posted by the close ends the next turn
    if (game.runFrame()) return 1;

    // The game is over. The device goes before the window it draws on.
    game.shutdown();
    platform::releaseSystemKeysAndWindow();
    game.window = nullptr;
    state.registrySettings.reset();
    state.queue.postQuit(0);
    return 1;
}

int gameMain(pc::XboxGame& game) {
    EntryState& state = entryState();
    platform::installCloseSignals();
    if (PakFileSystem* archives = PakFileSystem::global()) archives->scanFolder("data");

    static platform::InstanceLock instance;
    switch (instance.acquire(GameTitle,
                             platform::RegistrySettings::userFileOf(Publisher, Product).parent_path())) {
    case platform::InstanceLock::Result::AlreadyHeld:
        return ExitNormal; // another copy runs: end quietly
    case platform::InstanceLock::Result::Failed:
        platform::trace(platform::TraceLevel::Warning, "Entry", "cannot mark the running instance");
        break;
    case platform::InstanceLock::Result::Acquired:
        break;
    }
    if (!platform::hasVirtualMemory()) {
        platform::showMessageBox(nullptr, "Virtual Memory is disabled", "System Memory",
                                 platform::MessageBoxIcon::Exclamation);
        return ExitStartupFailed;
    }
    game.windowClassName = std::string(GameTitle).substr(0, 127);
    game.windowTitle = std::string(GameTitle).substr(0, 127);
    std::setlocale(LC_ALL, "C");
    std::error_code error;
    game.currentDirectory = std::filesystem::current_path(error).string();

    if (!game.preInit()) return ExitStartupFailed;
    state.fullScreen = true;
    state.registrySettings = std::make_unique<platform::RegistrySettings>(Publisher, Product);
    const std::int32_t resolution = state.registrySettings->readInt("Settings\\Display\\Resolution", 0);
    std::int32_t width = 640, height = 480;
    pc::resolutionForIndex(pc::clampResolutionIndex(resolution), &width, &height);
    platform::saveSystemKeys();

    platform::WindowDesc desc;
    desc.className = game.windowClassName;
    desc.title = game.windowTitle;
    desc.width = width;
    desc.height = height;
    desc.iconId = IconResource;
    desc.fullScreen = state.fullScreen;
    platform::Window* window = platform::createGameWindow(desc);
    if (!window) {
        platform::showMessageBox(nullptr,
                                 platform::noDisplayFound() ? "No display was found"
                                                            : "The game window cannot be created",
                                 GameTitle, platform::MessageBoxIcon::Error);
        return ExitStartupFailed;
    }
    window->hideCursor();
    window->show(state.fullScreen);
    window->update();
    game.window = window;

    game.registrySettings = state.registrySettings.get();
    if (!game.initControls(nullptr)) {
        platform::showMessageBox(nullptr, "The controls could not be set up", GameTitle,
                                 platform::MessageBoxIcon::Error);
        return ExitStartupFailed;
    }
    std::uint32_t direct3DVersion = 0;
    int platformId = 0;
    probeSystem(direct3DVersion, platformId);
    if (platformId != 1 && platformId != 2) {
        platform::showMessageBox(nullptr, "Wrong OS", GameTitle, platform::MessageBoxIcon::Error);
        return ExitStartupFailed;
    }
    if (direct3DVersion < 0x900) {
        platform::showMessageBox(nullptr, "Wrong directX version", GameTitle,
                                 platform::MessageBoxIcon::Error);
        return ExitStartupFailed;
    }

    std::string errorText;
    if (!game.init(errorText, window, resolution)) {
        game.shutdown();
        game.window = nullptr;
        platform::destroyGameWindow();
        if (!errorText.empty())
            platform::showMessageBox(nullptr, errorText.c_str(), GameTitle, platform::MessageBoxIcon::Error);
        return ExitStartupFailed;
    }

    state.loopRunning = true;
    platform::trace(platform::TraceLevel::Info, "Entry", "running");
    int exitCode = ExitNormal;
    while (runMessageLoopTurn(game, exitCode)) {
    }
    state.registrySettings.reset();
    return exitCode;
}

} // namespace engine
