#include "game/shell/qv_game.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/game/qv_audio_manager.h"
#include "engine/audio/pc/pc_sound_interface.h"
#include "engine/core/data/data_access.h"
#include "engine/pc/render_device.h"
#include "engine/pc/screenshot.h"
#include "game/shell/track_view.h"
#include "platform/os/clock.h"
#include "platform/os/trace.h"

#include <algorithm>
#include <cmath>

namespace game {

QvGame::QvGame(engine::FrameClock& clock) : XboxGame(clock) {
    forceMinimum30Hz = true;
}

QvGame::~QvGame() {
    restoreClock();
}

// The process's clock outlives the game: it goes back to real time.
void QvGame::restoreClock() {
    if (!fixedSteps_) return;
    fixedSteps_ = false;
    clock_.setCounter(platform::performanceCounter, platform::performanceFrequency());
}

int QvGame::openSound() {
    sound_ = std::make_unique<engine::PCSoundInterface>(window);
    return sound_->init(4, 44100, 1, 16, 0);
}

engine::GameObject* QvGame::auralScape() {
    return sound_ ? sound_->auralScape() : nullptr;
}

void QvGame::closeSound() {
    sound_.reset();
}

int QvGame::init(std::string& errorText, platform::Window* gameWindow, int resolutionIndex) {
    if (XboxGame::init(errorText, gameWindow, resolutionIndex)) return 1;
    if (errorText.empty()) errorText = trackError_;
    return 0;
}

void QvGame::createAudioManager() {
    if (audio_ || !root()) return;
    engine::mountBundle("GameAudio.res");
    if (sound_) sound_->setAudioFolder("Aud\\");
    audio_ = new engine::QvAudioManager(true);
    audio_->initialize();
    audio_->loadStreamLists();
    audio_->loadMusic();
    root()->addChild(audio_, engine::EventTick);
    engine::unmountBundle("GameAudio.res", false);
}

int QvGame::startGame() {
    createAudioManager();
    // The game's pictures come at 30 Hz unless a setting says otherwise.
    if (card()) card()->setVSync30Hz(true);
    track_ = std::make_unique<TrackView>();
    const std::string name = trackName.empty() ? TrackView::DefaultTrack : trackName;
    if (!track_->load(name, root(), renderTarget(), pc::renderDevice(), trackError_)) {
        platform::trace(platform::TraceLevel::Error, "Game", "%s", trackError_.c_str());
        return 0;
    }
    if (!screenshotFile.empty()) {
        // The clock's time stands still except in idle turns, where it moves on by one step
        // at once: a step, a frame, a step, whatever the time each takes on this machine.
        clock_.setCounter([this] { return fixedStepTicks_; }, stepsPerSecond());
        fixedSteps_ = true;
    }
    return 1;
}

int QvGame::render() {
    if (track_ && root() && restoreLostDevice()) {
        track_->drawFrame(root());
        ++framesDrawn_;
        if (!screenshotFile.empty() && !screenshotTaken_ && framesDrawn_ >= screenshotFrame) {
            screenshotTaken_ = true;
            pc::XboxRenderTarget* target = renderTarget();
            if (!target || pc::saveScreenshot(target->backBuffer.get(), screenshotFile.c_str(), 0).empty()) {
                screenshotFailed_ = true;
                platform::trace(platform::TraceLevel::Error, "Game", "no screenshot written to %s",
                                screenshotFile.c_str());
            }
        }
    }
    return XboxGame::render();
}

int QvGame::runFrame() {
    // A screenshot run ends once its picture is written.
    if (screenshotTaken_) return 0;
    return XboxGame::runFrame();
}

// The game's milliseconds follow the stepped clock in a screenshot run, so that what adapts to
// the measured frame time (the particles' fill) and what is seeded or timed by it does the
// same on any machine.
std::uint32_t QvGame::systemTime() const {
    if (screenshotFile.empty()) return XboxGame::systemTime();
    return static_cast<std::uint32_t>(fixedStepTicks_ * 1000 / stepsPerSecond());
}

std::int64_t QvGame::stepsPerSecond() const {
    return std::max<std::int64_t>(1, std::lround(1.0f / clock_.step()));
}

void QvGame::idle(std::uint32_t milliseconds) {
    if (fixedSteps_) {
        ++fixedStepTicks_;
        return;
    }
    XboxGame::idle(milliseconds);
}

int QvGame::shutdown() {
    restoreClock();
    if (audio_) audio_->stopGameSounds();
    audio_ = nullptr;
    // The track's scene and tables go while the device they drew on is still there.
    track_.reset();
    return XboxGame::shutdown();
}

} // namespace game
