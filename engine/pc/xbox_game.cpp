#include "engine/pc/xbox_game.h"

#include "engine/core/game_object.h"
#include "engine/pc/xbox_streaming_manager.h"
#include "engine/render/texture_map_manager.h"
#include "platform/os/trace.h"

namespace pc {

XboxGame::XboxGame(engine::FrameClock& clock) : Game(clock) {}

XboxGame::~XboxGame() {
    // The reader stops before the tree that holds the manager goes.
    if (streaming_) streaming_->destroyAll();
}

int XboxGame::createStreamingManager() {
    auto* manager = new XboxStreamingManager();
    if (!manager->initialize()) {
        platform::trace(platform::TraceLevel::Error, "Streaming", "the streaming manager could not start");
        manager->release();
        return 0;
    }
    root()->addChild(manager, engine::EventAll); // the tree takes the reference
    streaming_ = manager;
    return 1;
}

int XboxGame::createTextureManager() {
    auto* manager = new engine::TextureMapManager(true);
    manager->initialize();
    root()->addChild(manager, engine::EventAll); // the tree takes the reference
    return 1;
}

int XboxGame::createControls() {
    controls_ = std::make_unique<XboxControlInterface>(registrySettings);
    if (controls_->init()) return 1;
    controls_.reset();
    return 0;
}

void XboxGame::updateControls(float dt) {
    if (!controls_) return;
    controls_->pollConnections();
    controls_->update(dt, 1);
}

void XboxGame::releaseControls() {
    controls_.reset();
}

int XboxGame::initControls(void* displayMode) {
    DisplayModeRecord defaults;
    auto* record = static_cast<DisplayModeRecord*>(displayMode);
    if (!record) {
        defaults.setDefaults();
        record = &defaults;
    }
    adjustDisplayMode(record);
    applyDisplayMode(*record);
    return Game::initControls(nullptr);
}

int XboxGame::applyResolution(int resolutionIndex) {
    DisplayState& state = displayState();
    std::int32_t width = 640, height = 480;
    resolutionForIndex(clampResolutionIndex(resolutionIndex), &width, &height);
    state.displayWidth = state.backBufferWidth = state.activeWidth = width;
    state.displayHeight = state.backBufferHeight = state.activeHeight = height;
    state.uiScaleX = static_cast<float>(width) * state.screenScaleX * 0.0015625f;
    state.uiScaleY = static_cast<float>(height) * state.screenScaleY * 0.0020833334f;
    return changeDisplayMode(nullptr);
}

int XboxGame::init(std::string& errorText, platform::Window* gameWindow, int resolutionIndex) {
    card_ = std::make_unique<XboxVideoCard>();
    if (!card_->init(gameWindow)) {
        card_.reset();
        errorText = "The graphics device could not be created (OpenGL 3.3 is needed).";
        platform::trace(platform::TraceLevel::Error, "Game", "no graphics device for the window");
        return 0;
    }
    if (!applyResolution(resolutionIndex)) {
        // One retry at 640 by 480; the stored setting stays as it is.
        if (!applyResolution(0)) {
            errorText = "The display could not be set to 640 by 480.";
            return 0;
        }
    }
    renderTarget_ = std::make_unique<XboxRenderTarget>();
    if (!renderTarget_->initialize(card_.get())) {
        renderTarget_.reset();
        errorText = "The graphics device has no back buffer to draw into.";
        return 0;
    }
    return Game::init(errorText, gameWindow, resolutionIndex);
}

int XboxGame::changeDisplayMode(void* displayMode) {
    if (auto* record = static_cast<DisplayModeRecord*>(displayMode)) {
        adjustDisplayMode(record);
        applyDisplayMode(*record);
    }
    if (!card_ || !card_->resetForMode()) return 0;
    // A reset makes the back buffer anew.
    if (renderTarget_) renderTarget_->acquireSurfaces(card_.get());
    return 1;
}

int XboxGame::shutdown() {
    if (streaming_) {
        streaming_->destroyAll();
        streaming_ = nullptr; // goes with the tree
    }
    const int result = Game::shutdown();
    renderTarget_.reset();
    if (card_) {
        platform::trace(platform::TraceLevel::Info, "Video", "presented %u frames", card_->presentedFrames());
        card_->releaseDevice();
        card_.reset();
    }
    return result;
}

int XboxGame::keyUp(const engine::InputEvent& event, const engine::ControlState* control) {
    return Game::keyUp(event, control) ? 1 : 0;
}

int XboxGame::keyDown(const engine::InputEvent& event, const engine::ControlState* control) {
    return Game::keyDown(event, control) ? 1 : 0;
}

int XboxGame::applyVSyncSetting(const char* text) {
    const int mode = Game::applyVSyncSetting(text);
    if (!card_) return mode;
    if (mode == engine::VSync30Hz) return card_->setVSync30Hz(true);
    if (mode == engine::VSync60Hz) return card_->setVSync60Hz(true);
    return card_->setVSyncOff(false);
}

int XboxGame::present() {
    return card_ ? card_->present() : 0;
}

int XboxGame::charInput(std::int32_t character) {
    if (enginePaused()) return 1;
    return root() ? root()->charInput(character) : 0;
}

int XboxGame::rawKeyDown(std::int32_t virtualKey) {
    if (enginePaused()) return 1;
    return root() ? root()->rawKeyDown(virtualKey) : 0;
}

} // namespace pc
