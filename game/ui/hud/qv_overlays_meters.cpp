#include "game/ui/hud/qv_overlays_meters.h"

#include "engine/core/data/param_file.h"
#include "engine/ui/ui_flash_component.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_names.h"
#include "engine/ui/ui_style.h"
#include "engine/ui/ui_text_component.h"
#include "game/ui/core/qv_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {

// Dial speedometer ------------------------------------------------------------------

void QvOverlaySpeedometerAnalog::loadSettings(engine::ParamFile& cfg) {
    for (int i = 0; i < Numbers; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Number%d", i);
        numbers_[std::size_t(i)] = findComponent(name);
    }
    needle_c_ = findComponent("Needle");
    clutch_ = findComponent("Clutch Light");
    cfg.readFloat("ClutchFadeTime", 0.3f, &clutchFadeTime);
}

void QvOverlaySpeedometerAnalog::reset() {
    setSpeed(0.0f);
    timer_ = 0.0f;
    engaged_ = false;
    clutchAlpha_ = 0;
    setAlphaOf(clutch_, 0);
}

void QvOverlaySpeedometerAnalog::setSpeed(float s) {
    if (!std::isfinite(s)) s = 0.0f;
    scales_.fill(0.4f);
    const int d = std::max(0, int(std::min(s, 1.0e6f))) / 10;
    const float f = s * 0.1f - float(d);
    if (d > 9) {
        scales_[10] = 1.0f;
    } else if (s >= 0.0f) {
        scales_[std::size_t(d)] = 1.0f - 0.6f * f;
        scales_[std::size_t(d) + 1] = 0.4f + 0.6f * f;
    }
    for (int i = 0; i < Numbers; ++i)
        setScaleRotation(numbers_[std::size_t(i)], scales_[std::size_t(i)], 0.0f);
    const float a = std::clamp(s * 0.01f, 0.0f, 1.0f);
    needle_ = a * 4.538f - 2.269f;
    setScaleRotation(needle_c_, 1.0f, needle_);
}

void QvOverlaySpeedometerAnalog::setClutch(bool engaged) {
    if (engaged == engaged_) return;
    engaged_ = engaged;
    if (engaged) {
        timer_ = 0.0f;
        clutchAlpha_ = 255;
    } else {
        timer_ = clutchFadeTime;
    }
    setAlphaOf(clutch_, clutchAlpha_);
}

void QvOverlaySpeedometerAnalog::update(float dt) {
    if (timer_ > 0.0f) {
        timer_ -= dt;
        if (timer_ <= 0.0f) timer_ = 0.0f;
        clutchAlpha_ = clutchFadeTime > 0.0f ? int(255.0f * timer_ / clutchFadeTime) : 0;
        setAlphaOf(clutch_, clutchAlpha_);
    }
    QvOverlay::update(dt);
}

// Digital speedometer ----------------------------------------------------------------

void QvOverlaySpeedometerDigital::loadSettings(engine::ParamFile&) {
    display_ = findText("Display");
}

void QvOverlaySpeedometerDigital::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    bindText(display_, "STR_DYN_SPEEDOMETER_DISPLAY");
}

void QvOverlaySpeedometerDigital::setSpeed(float speed) {
    // A speed the vehicle cannot have shows as none rather than as a row of digits.
    if (!std::isfinite(speed) || speed < 0.0f) speed = 0.0f;
    char text[32];
    std::snprintf(text, sizeof text, "%3.0f", double(std::min(speed, 999.0f)));
    shown_ = text;
    setText(display_, text);
}

// Preload meter ---------------------------------------------------------------------

QvOverlayPreloadMeter::~QvOverlayPreloadMeter() {
    listen(false);
}

void QvOverlayPreloadMeter::loadSettings(engine::ParamFile&) {
    listen(false);
    movie_ = findFlash("Preload Meter");
}

void QvOverlayPreloadMeter::listen(bool on) {
    if (!movie_) return;
    for (const char* name : {"AnimOnDone", "AnimOffDone"}) {
        if (on)
            movie_->addVariableListener(name, this);
        else
            movie_->removeVariableListener(name, this);
    }
}

void QvOverlayPreloadMeter::onPageActivated() {
    QvOverlay::onPageActivated();
    listen(true);
}

void QvOverlayPreloadMeter::onPageDeactivated() {
    listen(false);
    QvOverlay::onPageDeactivated();
}

void QvOverlayPreloadMeter::onFlashVariableChanged(const char* name, engine::UIFlashComponent*,
                                                   const ui::SWFVariable& variable) {
    // Only a 1 says anything; any other value (however large) is none.
    onMovieVariable(name, QvMoviePage::variableValue(variable) == 1.0 ? 1 : 0);
}

int QvOverlayPreloadMeter::levelOf(float charged, float full) {
    if (!(full > 0.0f) || !std::isfinite(charged)) return 1;
    const float v = std::clamp(charged / full, 0.0f, 1.0f) * 20.0f + 0.5f;
    return std::max(1, int(v));
}

void QvOverlayPreloadMeter::show(bool on) {
    shown_ = on;
    showComponent(movie_, on);
}

void QvOverlayPreloadMeter::reset() {
    show(false);
    state_ = 0;
    hold_ = 0.0f;
    releaseLeft_ = 0.0f;
    level_ = 0;
}

void QvOverlayPreloadMeter::onVehicleState(const QvPreloadState& s) {
    if (state_ == 1) return;
    if (s.phase == 0 || s.blocked) {
        show(false);
        return;
    }
    if (s.phase == 1 && !shown_) {
        show(true);
        restartMovie(movie_, 0);
    }
    if (s.released) {
        state_ = 1;
        releaseLeft_ = ReleaseSeconds;
        level_ = levelOf(s.charged, s.full);
        show(true);
        restartMovie(movie_, 1, "PreloadMeter", level_);
    }
}

void QvOverlayPreloadMeter::onMovieVariable(const char* name, int value) {
    if (!name || value != 1) return;
    if (engine::sameUIName(name, "AnimOnDone"))
        hold_ = 0.5f;
    else if (engine::sameUIName(name, "AnimOffDone"))
        state_ = 0;
}

void QvOverlayPreloadMeter::update(float dt) {
    if (!(std::isfinite(dt) && dt > 0.0f)) dt = 0.0f;
    if (state_ == 1 && (releaseLeft_ -= dt) <= 0.0f) {
        state_ = 0;
        hold_ = 0.0f;
    }
    if (hold_ > 0.0f) {
        hold_ -= dt;
        if (hold_ <= 0.0f) {
            hold_ = 0.0f;
            restartMovie(movie_, 2, "PreloadMeter", level_);
        }
    }
    QvOverlay::update(dt);
}

// Distance and counters --------------------------------------------------------------

void QvOverlayDistance::loadSettings(engine::ParamFile&) {
    distance_ = findText("Distance");
}

void QvOverlayDistance::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    bindText(distance_, "STR_DYN_HILL_DIST");
}

void QvOverlayDistance::showDistance(float feet) {
    if (!std::isfinite(feet)) feet = 0.0f;
    char text[48];
    std::snprintf(text, sizeof text, "%.1f%s", double(feet * units.distanceFactor),
                  units.distanceSuffix.c_str());
    shown_ = text;
    setText(distance_, text);
}

void QvOverlayDistance::setWarning(bool on) {
    std::uint32_t color = OpaqueWhite;
    const engine::UIManager* manager = engine::UIManager::instance();
    engine::parseUIColor(on ? "style:Hill Climb Warning Color" : "style:Hill Climb Safe Color", &color,
                         manager ? manager->styleSheet() : nullptr, styleSheet(), nullptr);
    setColor(distance_, color);
}

void QvOverlayLapCount::loadSettings(engine::ParamFile&) {
    count_ = findText("Count");
}

void QvOverlayLapCount::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    bindText(count_, "STR_DYN_LAP_COUNT");
}

void QvOverlayLapCount::showLaps(int lap, int lapsOfRace, int mode) {
    char text[32];
    if (mode == 1) {
        shown_ = tableText("STR_NOT_AVAILABLE");
    } else {
        if (mode == 2)
            std::snprintf(text, sizeof text, "%d", lap);
        else
            std::snprintf(text, sizeof text, "%d/%d", std::min(lap, lapsOfRace), lapsOfRace);
        shown_ = text;
    }
    setText(count_, shown_.c_str());
}

void QvOverlayGateCount::loadSettings(engine::ParamFile&) {
    count_ = findText("Count");
}

void QvOverlayGateCount::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    bindText(count_, "STR_DYN_GATE_COUNT");
}

void QvOverlayGateCount::showGates(int passed, int total) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", std::min(passed, total), total);
    shown_ = text;
    setText(count_, text);
}

void QvOverlayOffTrackCounter::loadSettings(engine::ParamFile&) {
    countdownText_ = findText("Off Track Countdown");
    wrongWay_ = findText("Off Track Wrong Way");
}

void QvOverlayOffTrackCounter::setPlayer(int slot) {
    QvOverlay::setPlayer(slot);
    bindText(countdownText_, "STR_DYN_OFFTRACK_COUNTDOWN");
    bindText(wrongWay_, "STR_DYN_OFFTRACK_WRONG_WAY");
}

void QvOverlayOffTrackCounter::reset() {
    countdown_ = "5";
    setText(countdownText_, "5");
    countdownShown_ = false;
    showComponent(countdownText_, false);
    setText(wrongWay_, tableText("STR_WRONG_WAY").c_str());
    showWrongWay(false);
    wrongWayFlag = false;
}

void QvOverlayOffTrackCounter::showCountdown(float t) {
    if (!(t > 0.0f)) {
        countdownShown_ = false;
        showComponent(countdownText_, false);
        return;
    }
    const int n = t <= 1.0f ? 1 : t <= 2.0f ? 2 : t <= 3.0f ? 3 : t <= 4.0f ? 4 : 5;
    countdown_ = std::to_string(n);
    setText(countdownText_, countdown_.c_str());
    countdownShown_ = true;
    showComponent(countdownText_, true);
}

void QvOverlayOffTrackCounter::showWrongWay(bool visible) {
    wrongWayShown_ = visible;
    showComponent(wrongWay_, visible);
}

} // namespace game
