#include "engine/core/game.h"

#include "engine/core/data/data_access.h"
#include "engine/core/data/host_path.h"
#include "engine/core/data/param_file.h"
#include "engine/core/frame_parts.h"
#include "engine/core/game_object.h"
#include "engine/core/material_property_manager.h"
#include "engine/core/math/trig_tables.h"
#include "platform/os/clock.h"
#include "platform/os/message_box.h"
#include "platform/os/random.h"
#include "platform/os/window.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

Game* theGame = nullptr;

constexpr std::uint32_t SoundAndKeysMask = EventTick | EventKeyDown;

} // namespace

Game::Game(FrameClock& clock) : clock_(clock), dataAccess_(std::make_unique<DataAccess>()) {
    theGame = this;
    buildMathTables();
}

Game::~Game() {
    if (root_) root_->release();
    dataAccess_.reset();
    freeMathTables();
    if (theGame == this) theGame = nullptr;
}

Game* Game::instance() {
    return theGame;
}

std::uint32_t Game::systemTime() const {
    return platform::tickCount();
}

void Game::idle(std::uint32_t milliseconds) {
    platform::sleepMilliseconds(milliseconds);
}

int Game::init(std::string& errorText, platform::Window* gameWindow, int) {
    (void)errorText;
    root_ = new GameObject(true);
    engineRoot_ = new GameObject(true);
    root_->addChild(engineRoot_, EventAll);

    if (openSound() < 0) {
        platform::showMessageBox(gameWindow, "Sound device failed to initialize", "Fatal error",
                                 platform::MessageBoxIcon::Error);
        return 0;
    }

    // Seed from the clock, then skip a clock-dependent number of draws.
    platform::seedRandom(systemTime());
    const std::uint32_t skip = (systemTime() & 255u) + 1;
    for (std::uint32_t i = 0; i < skip; ++i)
        platform::random15();

    if (!createStreamingManager()) return 0;
    if (!createTextureManager()) return 0;

    if (!prepareStart()) return 0;
    createMaterialPropertyManager();
    if (!startGame()) return 0;

    if (GameObject* scape = auralScape()) root_->addChild(scape, SoundAndKeysMask);
    clock_.reset();
    return 1;
}

void Game::addTimeCallback(TimeCallbackFunction function, void* context) {
    for (const TimeCallback& callback : timeCallbacks_)
        if (callback.function == function && callback.context == context) return;
    timeCallbacks_.push_back({function, context});
}

void Game::removeTimeCallback(TimeCallbackFunction function, void* context) {
    const auto it = std::find_if(timeCallbacks_.begin(), timeCallbacks_.end(), [&](const TimeCallback& c) {
        return c.function == function && c.context == context;
    });
    if (it != timeCallbacks_.end()) timeCallbacks_.erase(it);
}

int Game::initControls(void*) {
    if (controlsCreated_) return 1;
    if (!createControls()) return 0;
    controlsCreated_ = true;
    return 1;
}

int Game::createMaterialPropertyManager() {
    materialProperties_ = std::make_unique<MaterialPropertyManager>();
    return 1;
}

int Game::applyVSyncSetting(const char* text) {
    if (equalsNoCase(text, "30Hz")) return 1;
    if (equalsNoCase(text, "60Hz")) return 2;
    return 0;
}

int Game::readSettings(ParamFile& file) {
    if (!file.selectSection("General")) return 0;
    ParamSection& section = file.section();
    int value = 0;
    section.readBool("VibrateControllers", 1, &value);
    gameFlags = static_cast<std::uint8_t>(value ? gameFlags | GameFlagVibrate : gameFlags & ~GameFlagVibrate);
    section.readBool("OutputCMTCollisionMessages", 0, &value);
    gameFlags = static_cast<std::uint8_t>(value ? gameFlags | GameFlagCollisionMessages
                                                : gameFlags & ~GameFlagCollisionMessages);
    section.readBool("ResourceFileOverride", 0, &value);
    dataAccess_->setOverride(value != 0);
    char vsync[64] = {};
    section.readString("VSync", "60Hz", vsync, sizeof vsync);
    const int mode = applyVSyncSetting(vsync);
    section.readBool("ForceMin30Hz", forceMinimum30Hz ? 1 : 0, &value);
    forceMinimum30Hz = value != 0;
    return mode;
}

int Game::onAppActivate() {
    deactivated_ = false;
    clock_.resume();
    if (firstActivation_) {
        firstActivation_ = false;
    } else if (window && window->isFullScreen()) {
        changeDisplayMode(nullptr);
    }
    return 1;
}

int Game::onAppDeactivate() {
    deactivated_ = true;
    if (!runInBackground()) clock_.pause();
    return 1;
}

int Game::render() {
    if (!restoreLostDevice()) return 0;
    const std::uint32_t now = systemTime();
    if (now - lastRateTime_ > 1000) {
        const std::uint32_t presented = presentedFrames();
        frameRate_ = static_cast<float>(presented - presentedAtLastRate_) * 1000.0f /
                     static_cast<float>(now - lastRateTime_);
        presentedAtLastRate_ = presented;
        lastRateTime_ = now;
    }
    // No view is set until cameras exist, so nothing is drawn into the frame yet.
    {
        const FramePart part("present");
        present();
    }
    const FramePart part("render post 3D");
    if (root_) root_->renderPost3D();
    return 1;
}

int Game::runFrame() {
    float dt = clock_.tick();
    if (dt < 0) {
        if (!deactivated_) render();
        return 1;
    }
    if (dt == 0) {
        idle(platform::inForeground() ? millisecondsToNextStep() : runInBackground() ? 33 : 100);
        return 1;
    }

    const std::uint32_t t = systemTime();
    if (firstStep_) {
        firstStep_ = false;
        lastStepTime_ = t;
        stepClock_ = t;
    }
    stepStartTime_ = t;
    std::uint32_t ms = t - lastStepTime_;
    measuredFrameTime_ = static_cast<float>(ms) / 1000.0f;
    if (measuredFrameTime_ > 0.1f) measuredFrameTime_ = 0.04f;
    if (forceMinimum30Hz && dt > 0.04f) {
        dt = 0.04f;
        ms = 40;
    }
    stepClock_ += ms;

    updateControls(dt);
    runTimeCallbacks(PhaseBeforeStep);
    if (!enginePaused()) {
        stepLength_ = dt;
        inverseStepLength_ = dt != 0 ? 1.0f / dt : 1.0f;
        if (++frameCounter_ >= 0x7FFFFFFFu) frameCounter_ = 0;
        if (root_ && !root_->tick(dt)) return 0;
        runTimeCallbacks(PhaseAfterStep);
    }
    lastStepTime_ = stepStartTime_;
    return 1;
}

// Whole milliseconds, rounded up so the wait ends at or after the due time: a wait that
// ends early only turns the loop once more for nothing.
std::uint32_t Game::millisecondsToNextStep() const {
    const float ms = std::ceil(clock_.secondsToNextStep() * 1000.0f);
    const float stepMs = std::ceil(clock_.step() * 1000.0f);
    return static_cast<std::uint32_t>(std::clamp(ms, 0.0f, stepMs));
}

int Game::setPaused(bool paused) {
    if (paused) {
        flags_ |= FlagEnginePaused;
    } else {
        flags_ &= static_cast<std::uint8_t>(~FlagEnginePaused);
    }
    if (root_) root_->pause(paused);
    return 1;
}

int Game::handleEvent(std::int32_t event) {
    return root_ && root_->handleEvent(event) ? 1 : 0;
}

int Game::keyUp(const InputEvent& event, const ControlState* control) {
    if (enginePaused()) return 1;
    return root_ && root_->keyUp(event, control) ? 1 : 0;
}

int Game::keyDown(const InputEvent& event, const ControlState* control) {
    if (enginePaused()) return 1;
    return root_ && root_->keyDown(event, control) ? 1 : 0;
}

int Game::shutdown() {
    if (GameObject* scape = auralScape()) scape->detach();
    if (root_ && root_->release() == 0) {
        root_ = nullptr;
        engineRoot_ = nullptr;
    }
    closeSound();
    materialProperties_.reset();
    if (controlsCreated_) {
        releaseControls();
        controlsCreated_ = false;
    }
    return 1;
}

int Game::makeDataPath(const char* name, std::string& out) const {
    out = currentDirectory + "/" + name;
    return 1;
}

int Game::getString(const char*, std::string& out) const {
    out = "No Strings Available";
    return 0;
}

int Game::runTimeCallbacks(std::int32_t phase) {
    const float seconds = static_cast<float>(systemTime()) * 0.001f;
    for (const TimeCallback& callback : timeCallbacks_)
        callback.function(phase, seconds, callback.context);
    return 1;
}

void Game::restartStepTimes() {
    const std::uint32_t now = systemTime();
    stepStartTime_ = now;
    lastStepTime_ = now;
    stepClock_ = now;
}

void Game::getViewports(Camera* out[MaxViewports]) const {
    for (int i = 0; i < MaxViewports; ++i)
        out[i] = viewports_[i];
}

void Game::setViewports(Camera* first, Camera* second, Camera* third, Camera* fourth) {
    viewports_[0] = first;
    viewports_[1] = second;
    viewports_[2] = third;
    viewports_[3] = fourth;
}

} // namespace engine
