// The gauges and counters: the dial and the digital speedometer with the clutch light, the
// preload meter, the hill climb's distance, the lap and gate counters and the off-track
// countdown with its wrong-way warning.
#pragma once

#include "engine/ui/ui_flash_component.h"
#include "game/ui/hud/qv_overlay.h"

#include <array>
#include <string>

namespace game {

// The units the player reads: speeds arrive in feet per second, distances in feet.
struct QvHudUnits {
    float speedFactor = 0.681818f; // miles per hour
    float distanceFactor = 1.0f;   // feet
    std::string distanceSuffix = "ft";
    static QvHudUnits metric() { return {1.08f, 0.3048f, "m"}; }
};

class QvOverlaySpeedometer : public QvOverlay {
public:
    virtual void setSpeed(float speed) = 0;
    virtual void setClutch(bool /*engaged*/) {}
};

class QvOverlaySpeedometerAnalog : public QvOverlaySpeedometer {
public:
    static constexpr int Numbers = 11;
    void update(float dt) override;
    void reset() override;
    void setSpeed(float speed) override;
    void setClutch(bool engaged) override;

    float numberScale(int i) const { return scales_[std::size_t(i)]; }
    float needleRadians() const { return needle_; }
    int clutchAlpha() const { return clutchAlpha_; }
    float clutchFadeTime = 0.3f;

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    std::array<engine::UIComponent*, Numbers> numbers_{};
    std::array<float, Numbers> scales_{};
    engine::UIComponent* needle_c_ = nullptr;
    engine::UIComponent* clutch_ = nullptr;
    float needle_ = 0.0f;
    float timer_ = 0.0f;
    bool engaged_ = false;
    int clutchAlpha_ = 0;
};

class QvOverlaySpeedometerDigital : public QvOverlaySpeedometer {
public:
    void setPlayer(int slot) override;
    void reset() override { setSpeed(0.0f); }
    void setSpeed(float speed) override;
    const std::string& shown() const { return shown_; }

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    engine::UITextComponent* display_ = nullptr;
    std::string shown_;
};

// What a vehicle tells the preload meter each frame.
struct QvPreloadState {
    int phase = 0;
    bool released = false;
    float charged = 0.0f, full = 1.0f;
    bool blocked = false;
};

class QvOverlayPreloadMeter : public QvOverlay, public engine::UIFlashComponentVariableListener {
public:
    ~QvOverlayPreloadMeter() override;
    void update(float dt) override;
    void reset() override;
    // The movie is heard from each activation of the page to its deactivation: a page shown
    // again after the pause menu hears the next release's movie too.
    void onPageActivated() override;
    void onPageDeactivated() override;
    void onFlashVariableChanged(const char* name, engine::UIFlashComponent* component,
                                const ui::SWFVariable& variable) override;
    void onVehicleState(const QvPreloadState& state);
    // The movie's "AnimOnDone" and "AnimOffDone".
    void onMovieVariable(const char* name, int value);
    // A release's level, 1 to 20.
    static int levelOf(float charged, float full);
    int state() const { return state_; }
    int level() const { return level_; }
    // A release whose movie never says it is done (none, damaged, a script that stops short)
    // holds the meter this long, in race time.
    static constexpr float ReleaseSeconds = 3.0f;
    bool shownMovie() const { return shown_; }

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    void show(bool on);
    void listen(bool on);
    engine::UIFlashComponent* movie_ = nullptr;
    int state_ = 0, level_ = 0;
    float hold_ = 0.0f, releaseLeft_ = 0.0f;
    bool shown_ = false;
};

class QvOverlayDistance : public QvOverlay {
public:
    void setPlayer(int slot) override;
    void reset() override { showDistance(0.0f); }
    void showDistance(float feet);
    void setWarning(bool on);
    QvHudUnits units;
    const std::string& shown() const { return shown_; }

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    engine::UITextComponent* distance_ = nullptr;
    std::string shown_;
};

class QvOverlayLapCount : public QvOverlay {
public:
    void setPlayer(int slot) override;
    void reset() override { showLaps(1, laps, raceMode); }
    // Race modes: 0 competition, 1 ghost, 2 practice.
    void showLaps(int lap, int laps, int raceMode);
    int laps = 1, raceMode = 0;
    const std::string& shown() const { return shown_; }

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    engine::UITextComponent* count_ = nullptr;
    std::string shown_;
};

class QvOverlayGateCount : public QvOverlay {
public:
    void setPlayer(int slot) override;
    void reset() override { showGates(0, gates); }
    void showGates(int passed, int total);
    int gates = 0;
    const std::string& shown() const { return shown_; }

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    engine::UITextComponent* count_ = nullptr;
    std::string shown_;
};

class QvOverlayOffTrackCounter : public QvOverlay {
public:
    void setPlayer(int slot) override;
    void reset() override;
    void showCountdown(float seconds);
    void showWrongWay(bool visible);
    bool wrongWayFlag = false;
    const std::string& countdownText() const { return countdown_; }
    bool countdownShown() const { return countdownShown_; }
    bool wrongWayShown() const { return wrongWayShown_; }

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    engine::UITextComponent* countdownText_ = nullptr;
    engine::UITextComponent* wrongWay_ = nullptr;
    std::string countdown_;
    bool countdownShown_ = false, wrongWayShown_ = false;
};

} // namespace game
