#include "game/ui/pages/qv_pages_attract.h"

#include "engine/core/data/param_file.h"
#include "engine/core/flow_chart_engine.h"
#include "engine/ui/ui_layer.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_video.h"
#include "game/shell/qv_settings.h"
#include "game/ui/core/qv_ui_manager.h"
#include "platform/os/clock.h"

#include <cmath>

namespace game {

bool qvKeepMusic() {
    const QvSettings* settings = QvSettings::current();
    return settings && settings->keepMusic;
}

// QvSplashScreen

QvSplashScreen::QvSplashScreen(QvUIManager& manager)
    : QvPage(manager), milliseconds(platform::tickCount),
      videoPlaying([] { return engine::isUIVideoPlaying() != 0; }) {}

int QvSplashScreen::load(std::string_view name, engine::ParamFile& cfg) {
    const int loaded = QvPage::load(name, cfg);
    minimumWait = DefaultMinWait;
    maximumWait = DefaultMaxWait;
    if (cfg.selectSection(name)) {
        minimumWait = engine::readParamFloat(cfg, "MinWaitTime", DefaultMinWait);
        maximumWait = engine::readParamFloat(cfg, "MaxWaitTime", DefaultMaxWait);
        if (engine::readParamInt(cfg, "RespondToInput", 1) == 0) minimumWait = -1.0f;
    }
    // A wait that is no number would keep the page for ever or never show it.
    if (!std::isfinite(minimumWait)) minimumWait = DefaultMinWait;
    if (!std::isfinite(maximumWait)) maximumWait = DefaultMaxWait;
    return loaded;
}

void QvSplashScreen::onLoaded() {
    QvPage::onLoaded();
    video_ = mainLayer_ ? mainLayer_->findComponent("Movie") : nullptr;
}

void QvSplashScreen::beginShow() {
    QvPage::beginShow();
    elapsed_ = 0.0f;
    inputReceived_ = false;
    finished_ = false;
    firstUpdate_ = true;
    if (engine::UIComponent* flash = mainLayer_ ? mainLayer_->findComponent("Flash Movie") : nullptr) {
        flash->setVisible(1);
        QvMoviePage::setMovieMode(dynamic_cast<engine::UIFlashComponent*>(flash), 0);
    }
}

void QvSplashScreen::onInputPressed(engine::UIInputEvent* event) {
    if (event) inputReceived_ = true;
}

bool QvSplashScreen::shouldFinish() const {
    const bool movie = video_ != nullptr;
    if (movie && !(videoPlaying && videoPlaying())) return true;
    if (minimumWait >= 0.0f && inputReceived_ && elapsed_ >= minimumWait) return true;
    if (movie && inputReceived_) return true;
    return !movie && elapsed_ >= maximumWait;
}

void QvSplashScreen::update(float dt) {
    const std::uint32_t now = milliseconds ? milliseconds() : 0;
    float step = firstUpdate_ ? dt : float(now - lastMs_) * 0.001f;
    if (!std::isfinite(step) || step < 0.0f) step = 0.0f;
    firstUpdate_ = false;
    lastMs_ = now;
    elapsed_ += step;
    // Once per show: the page leaves while it still updates.
    if (!finished_ && shouldFinish()) {
        finished_ = true;
        goToNextPage();
    }
    QvPage::update(dt);
}

void QvSplashScreen::goToNextPage() {
    chooseNextPage();
    QvUIManager& m = ui();
    if (engine::sameUIName(nextPage, "Start Main UI")) {
        if (m.onGameStateRequest) m.onGameStateRequest(4);
        nextPage.clear();
    } else if (engine::sameUIName(nextPage, "Quit Game")) {
        if (m.onGameStateRequest) m.onGameStateRequest(6);
    } else {
        QvPage::goToNextPage();
    }
}

// QvSafetySplashScreen

int& QvSafetySplashScreen::updateCount() {
    static int count = 0;
    return count;
}

void QvSafetySplashScreen::update(float dt) {
    if (++updateCount() == 2) ui().frontEndMaterialsRequested = 1;
    QvSplashScreen::update(dt);
}

void QvSafetySplashScreen::replacePage(const std::string& name) {
    QvUIManager& m = ui();
    m.popPage(0, 0, nullptr);
    if (!m.isPageOnStack("Persistent Jukebox", 0)) m.pushPage("Persistent Jukebox", 0);
    m.pushPage(name, 0);
}

// QvBootAttractMovie

namespace {

QvAttractIdleTimer* bootTimer(QvUIManager& ui) {
    return dynamic_cast<QvAttractIdleTimer*>(ui.findPage(QvBootAttractMovie::BootPageName));
}

// The save prompts' popup takes no input while the movie plays, and takes it again after
// only when it took it before.
void holdTrcInput(QvUIManager& ui, bool hold, bool& wasOn) {
    engine::UIPage* popup = ui.findPage(QvBootAttractMovie::TrcPopupName);
    if (!popup) return;
    if (hold) {
        wasOn = popup->eventsOn != 0;
        popup->disableEvents();
    } else if (wasOn) {
        popup->enableEvents();
    }
}

} // namespace

void QvBootAttractMovie::beginShow() {
    QvSplashScreen::beginShow();
    if (!qvKeepMusic()) ui().audio().fadeMusicOut(QvUIAudio::FadeMilliseconds);
    if (QvAttractIdleTimer* timer = bootTimer(ui())) timer->setIdleTimerArmed(false);
    holdTrcInput(ui(), true, trcWasOn_);
    if (engine::FlowChartEngine* flow = engine::FlowChartEngine::instance()) flow->setHeld(1);
}

void QvBootAttractMovie::onDeactivated() {
    if (!qvKeepMusic()) ui().audio().fadeMusicIn(QvUIAudio::FadeMilliseconds, 1.0f);
    if (QvAttractIdleTimer* timer = bootTimer(ui())) {
        timer->setIdleTime(0.0f);
        timer->setIdleTimerArmed(true);
    }
    holdTrcInput(ui(), false, trcWasOn_);
    if (engine::FlowChartEngine* flow = engine::FlowChartEngine::instance()) flow->setHeld(0);
    QvSplashScreen::onDeactivated();
}

void QvBootAttractMovie::goToNextPage() {
    ui().popPage(0, 0, nullptr);
}

// QvAttractMovie

void QvAttractMovie::beginShow() {
    QvSplashScreen::beginShow();
    if (!qvKeepMusic()) ui().audio().fadeMusicOut(QvUIAudio::FadeMilliseconds);
}

void QvAttractMovie::onDeactivated() {
    if (!qvKeepMusic()) ui().audio().fadeMusicIn(QvUIAudio::FadeMilliseconds, 1.0f);
    QvSplashScreen::onDeactivated();
}

} // namespace game
