// The clock side of a race: lap and best-lap times with their blink, the gap to the leader,
// the free-running timer, the thirty-second board and the 3-2-1 start, the white and
// checkered flags, and the race position (a list of names, or one number in split screen).
#pragma once

#include "game/ui/hud/qv_overlay.h"

#include <array>
#include <string>
#include <vector>

namespace game {

// Seconds as "mm:ss.hh": "--:--.--" for zero, "99:99.99" and "-99:99.99" beyond 5999.99.
std::string raceTimeText(float seconds);

class QvOverlayActivityRaceTimers : public QvOverlay {
public:
    enum Blink { BlinkIdle = 0, BlinkIn = 1, BlinkHold = 2, BlinkOut = 3 };
    void update(float dt) override;
    void reset() override;
    void startBlink();

    int blinkState() const { return blink_; }
    std::uint32_t color() const { return color_; }
    const std::string& shown() const { return shown_; }
    float inTime = 0.5f, stayTime = 2.0f, outTime = 0.5f;
    std::uint32_t animColor = OpaqueWhite, defaultColor = OpaqueWhite;

protected:
    void loadSettings(engine::ParamFile& cfg) override;
    void showTime(float seconds);
    void paint(std::uint32_t argb);
    engine::UITextComponent* time_ = nullptr;
    int blink_ = BlinkIdle;
    float timer_ = 0.0f;
    std::uint32_t color_ = OpaqueWhite;
    std::string shown_;
};

class QvOverlayLapTime : public QvOverlayActivityRaceTimers {
public:
    void setPlayer(int slot) override;
    void showRunningTime(float seconds);
    void showLapDone(float seconds);
};

class QvOverlayBestLapTime : public QvOverlayActivityRaceTimers {
public:
    void setPlayer(int slot) override;
    void reset() override;
    void showBestLap(float seconds, bool blink);
    // In a ghost race the ghost's time stays over a reset.
    bool ghostRace = false;
};

class QvOverlayTimeBehindLeader : public QvOverlay {
public:
    void setPlayer(int slot) override;
    void reset() override { showGap(0.0f); }
    void showGap(float seconds);
    const std::string& shown() const { return shown_; }
    std::uint32_t color() const { return color_; }
    std::uint32_t positiveColor = OpaqueWhite, negativeColor = OpaqueWhite;

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    engine::UITextComponent* time_ = nullptr;
    std::string shown_;
    std::uint32_t color_ = OpaqueWhite;
};

class QvOverlayTimer : public QvOverlay {
public:
    void setPlayer(int slot) override;
    void reset() override { showTime(0.0f); }
    void showTime(float seconds);
    const std::string& shown() const { return shown_; }

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    engine::UITextComponent* time_ = nullptr;
    std::string shown_;
};

// The supercross and nationals start board: it swings in, turns over and drops away.
class QvOverlay30Sec : public QvOverlay {
public:
    void update(float dt) override;
    void reset() override;
    void start();
    void stop();

    bool started() const { return started_; }
    bool shownFlag() const { return shown_; }
    int alpha() const { return alpha_; }
    float scale() const { return scale_; }
    float rotationDegrees() const { return rotation_; }

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    void apply();
    engine::UIComponent* board_ = nullptr;
    bool started_ = false, shown_ = false;
    float elapsed_ = 0, tilt_ = 0, fade_ = 0;
    int alpha_ = 0;
    float scale_ = 1.0f, rotation_ = 0.0f;
};

// The 3-2-1-go start. Its movie plays by "Mode"; a layer that gives a text instead shows the
// count from the text table.
class QvOverlay321 : public QvOverlay {
public:
    static constexpr int ModeIdle = 5;
    void update(float dt) override;
    void reset() override { setMode(ModeIdle); }
    // Activity events: 1 countdown tick, 24 whole seconds below three, 3 race started.
    void onActivityEvent(int type);
    int mode() const { return mode_; }

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    void setMode(int mode);
    engine::UIFlashComponent* movie_ = nullptr;
    engine::UITextComponent* text_ = nullptr;
    int mode_ = ModeIdle;
    float timer_ = 0.0f;
};

class QvOverlayFlags : public QvOverlay {
public:
    void update(float dt) override;
    void reset() override;
    void onLap(int lapsCompleted, int laps);
    // What the movies' "AnimDone" reports: both flags go.
    void onAnimDone();
    bool whiteShown() const { return white_; }
    bool checkerShown() const { return checker_; }
    // A flag without a movie of its own stays this long.
    float textFlagSeconds = 3.0f;

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    void show(engine::UIComponent* flag, bool& shown);
    engine::UIComponent* whiteFlag_ = nullptr;
    engine::UIComponent* checkerFlag_ = nullptr;
    bool white_ = false, checker_ = false;
    float timer_ = 0.0f;
};

// One racer of the position list: a key that stays the racer's, and the name shown.
struct QvPositionRacer {
    const void* key = nullptr;
    std::string name;
};

class QvOverlayRacePosition : public QvOverlay {
public:
    static constexpr int Rows = 6;
    static constexpr int Slots = 4;
    struct Row {
        int state = 0, slot = 3, position = 0;
        float y = 0, targetY = 0;
        std::uint32_t color = OpaqueWhite;
        int alpha = 0;
        bool visible = false;
        engine::UITextComponent* component = nullptr;
        const void* racer = nullptr;
        std::string text;
    };
    struct Slot {
        engine::UITextComponent* component = nullptr;
        float scale = 1.0f;
        std::uint32_t color = OpaqueWhite;
        int pop = 0;
        float timer = 0.0f;
        std::string text;
    };

    void update(float dt) override;
    void reset() override;
    // The rows move from where the layout puts them.
    void applyLayout(engine::UILayout* layout) override;
    // The racers in position order (the first six); animate 0 while they are set up.
    void updatePositions(const std::vector<QvPositionRacer>& racers, int animate);
    // The page's own racer.
    const void* ownRacer = nullptr;

    const Row& row(int i) const { return rows_[std::size_t(i)]; }
    const Slot& slotAt(int i) const { return slots_[std::size_t(i)]; }
    float maxScale = 1.5f, minScale = 1.0f, scaleUpTime = 0.1f, scaleStayTime = 0.3f, scaleDownTime = 0.1f;
    std::uint32_t playerColor = 0xFF00FF00u, defaultColor = OpaqueWhite;
    float moveSpeed = 20.0f, moveAlpha = 124.0f;
    std::array<float, Slots> slotOffset{0.0f, 20.0f, 40.0f, 60.0f};

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    void setSlotText(Slot& s, const std::string& text);
    void startPop(Slot& s);
    void place(Row& r);
    std::array<Row, Rows> rows_{};
    std::array<Slot, Slots> slots_{};
    std::array<float, Rows> baseX_{}, baseY_{};
    bool layoutSeen_ = false;
    std::vector<QvPositionRacer> known_;
    int lastShown_ = -1;
};

class QvOverlayRacePositionSplit : public QvOverlay {
public:
    void update(float dt) override;
    void reset() override { hold_ = 0.0f; }
    void setPosition(int position);
    int shownPosition() const { return shown_; }

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    void show(int position);
    engine::UIFlashComponent* movie_ = nullptr;
    engine::UITextComponent* text_ = nullptr;
    int shown_ = -1, requested_ = -1;
    float hold_ = 0.0f;
};

} // namespace game
