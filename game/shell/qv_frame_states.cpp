#include "game/shell/qv_frame_states.h"

#include "engine/core/data/host_path.h"
#include "game/shell/qv_game_ui.h"
#include "game/shell/qv_settings.h"
#include "platform/os/trace.h"

#include <utility>

namespace game {

QvFrameStates::QvFrameStates(Host& host, QvGameUI* ui, QvSettings* settings)
    : host_(host), ui_(ui), settings_(settings) {
    if (settings_) {
        pages_[0] = settings_->pageNames[0];
        pages_[1] = settings_->pageNames[1];
    }
}

void QvFrameStates::setUIReady(bool ready) {
    if (ui_) ui_->ready = ready;
}

void QvFrameStates::requestState(int state) {
    if (state < StateRun || state > StateQuit) return;
    state_ = state;
    if (state >= StateLoadRace && state <= StateRestart) {
        setUIReady(false);
        if (ui_) ui_->actingUser = -1;
        frameDone_ = false;
    }
}

bool QvFrameStates::turn() {
    switch (state_) {
    case StateLoadRace:
        loadRace();
        break;
    case StateLeaveRace:
        leaveRace();
        break;
    case StateLoadFrontEnd:
        loadFrontEnd();
        break;
    case StateFrontEndToRace:
        frontEndToRace();
        break;
    case StateRestart:
        restart();
        break;
    case StateQuit:
        state_ = StateRun;
        return false;
    default:
        break;
    }
    // A race that could not be had ends the game at once.
    return failure_.empty();
}

void QvFrameStates::loadRace() {
    frameDone_ = false;
    setUIReady(false);
    if (ui_) {
        ui_->actingUser = -1;
        ui_->showLoadingScreen(QvGameUI::LoadingRace);
    }
    host_.fade(true, 0);
    std::string error;
    const bool loaded = host_.loadRaceWorld(error);
    if (ui_) ui_->hideLoadingScreen();
    if (!loaded) {
        host_.unloadWorld();
        if (error.empty()) error = "The race could not be loaded.";
        platform::trace(platform::TraceLevel::Error, "Game", "%s", error.c_str());
        frameDone_ = true;
        if (raceOnly) {
            failure_ = error;
            state_ = StateRun;
            return;
        }
        // Back to the menus, which say why.
        lastLoadError_ = error;
        requestState(StateLoadFrontEnd);
        return;
    }
    lastLoadError_.clear();
    host_.fade(true, 1000);
    setUIReady(true);
    if (ui_) ui_->firstUserActive = true;
    frameDone_ = true;
    state_ = StateRun;
}

void QvFrameStates::leaveRace() {
    frameDone_ = false;
    setUIReady(false);
    // A page still acting for the first user finishes first.
    if (ui_ && ui_->actingUser == 0) {
        frameDone_ = true;
        return;
    }
    host_.fade(false, 250);
    host_.unloadWorld();
    pages_[0] = "Main";
    const int mode = settings_ ? settings_->networkMode : 0;
    if (mode == 0) {
        pages_[1] = "Main Menu";
    } else if (mode == 3) {
        settings_->networkMode = 0;
        pages_[1] = "Multiplayer Type";
    } else if (mode == 4) {
        pages_[1] = "Popup Network Friend Search";
    }
    if (std::string page = host_.takeAfterRacePage(); !page.empty()) pages_[1] = std::move(page);
    frameDone_ = true;
    requestState(StateLoadFrontEnd);
}

void QvFrameStates::loadFrontEnd() {
    if (holding_) {
        // The loading screen stays while the message loop turns: the window repaints and
        // closes meanwhile.
        if (host_.milliseconds() - holdStart_ < frontEndHold) return;
        finishFrontEnd();
        return;
    }
    frameDone_ = false;
    setUIReady(false);
    if (ui_) {
        ui_->actingUser = -1;
        ui_->firstUserActive = true;
    }
    holdStart_ = host_.milliseconds();
    if (ui_) ui_->showLoadingScreen(QvGameUI::LoadingFrontEnd);
    host_.fade(true, 0);
    if (!ui_ || !host_.loadFrontEnd()) {
        if (ui_) ui_->hideLoadingScreen();
        frameDone_ = true;
        // A front end that is there but cannot show a page to choose from ends the game
        // with the file to blame, rather than leave the player on a screen with nothing.
        if (const std::string why = ui_ ? ui_->loadError() : std::string(); !why.empty()) {
            platform::trace(platform::TraceLevel::Error, "Game", "%s", why.c_str());
            failure_ = why;
            state_ = StateRun;
            return;
        }
        // No menus to show: straight into the race.
        requestState(StateLoadRace);
        return;
    }
    frontEnd_ = true;
    holding_ = true;
    if (host_.milliseconds() - holdStart_ >= frontEndHold) finishFrontEnd();
}

void QvFrameStates::finishFrontEnd() {
    holding_ = false;
    if (ui_) ui_->hideLoadingScreen();
    if (!engine::equalsNoCase(pages_[1], "ZUV Splash")) host_.fade(true, 1000);
    setUIReady(true);
    frameDone_ = true;
    host_.startControllerPoll();
    state_ = StateRun;
}

void QvFrameStates::frontEndToRace() {
    host_.stopControllerPoll();
    frameDone_ = false;
    setUIReady(false);
    if (ui_) ui_->actingUser = -1;
    if (!toRaceArmed_) {
        toRaceArmed_ = true;
        toRaceFrames_ = 0;
    } else if (toRaceFrames_ == 0) {
        toRaceFrames_ = 1;
    } else {
        toRaceArmed_ = false;
        holding_ = false;
        host_.fade(false, 250);
        if (frontEnd_) host_.unloadFrontEnd();
        frontEnd_ = false;
        host_.releaseRaceResources();
        state_ = StateLoadRace;
    }
    frameDone_ = true;
}

void QvFrameStates::restart() {
    frameDone_ = false;
    setUIReady(false);
    if (ui_ && ui_->actingUser >= 0) return;
    host_.stopGameSounds();
    host_.fade(false, 500);
    host_.unloadWorld();
    state_ = StateLoadRace;
}

} // namespace game
