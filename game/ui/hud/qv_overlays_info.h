// The overlays that are no gauges: the split screen's finish message, the free ride's prompt
// to switch to the activity of the start zone the player stands in, the pulsing logo and the
// queue of information texts.
#pragma once

#include "game/ui/hud/qv_overlay.h"

#include <array>
#include <functional>
#include <string>

namespace game {

class QvOverlayRaceResults : public QvOverlay {
public:
    void setPlayer(int slot) override;
    void reset() override;
    void update(float dt) override;
    // position: the place the player's split place shows (-1: none, the participants' count
    // then); racing: the player's activity still races.
    void showFinish(int position, int participants, bool racing);
    // The text table's id of a finish: "STR_FINISHED" while racing, "STR_PLACED_LAST" for the
    // last of more than one, "STR_PLACED_1" to "STR_PLACED_8", else none (empty).
    static std::string finishTextId(int position, int participants, bool racing);
    const std::string& shownId() const { return shownId_; }
    bool showing() const { return showing_; }
    // After three seconds, on the first player's layer: the activity goes on.
    std::function<void()> onDone;

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    engine::UITextComponent* message_ = nullptr;
    std::string shownId_;
    float timer_ = 0.0f;
    bool showing_ = false;
};

class QvOverlaySwitchActivity : public QvOverlay {
public:
    // Faster than this (feet per second, about 20 miles an hour) a player rides past a zone.
    static constexpr float MaxSpeed = 29.3332f;
    // What the prompt knows of the zone's activity.
    struct Target {
        bool set = false;
        bool locked = false;
        bool offersGhost = true;
        bool allowsVehicle = true;
    };
    void setPlayer(int slot) override;
    // The vehicle's state of the frame: allowed while slow enough and not blocked.
    void onVehicleState(float speed, bool blocked);
    void setTarget(const Target& target, bool ghostMode);
    // A start zone entered: the prompt is enabled for its activity; left: disabled, hidden
    // and not allowed until the next zone.
    void enterZone(const Target& target, bool ghostMode);
    void leaveZone();
    // The id of the prompt's message as it stands; empty while not allowed.
    const std::string& messageId() const { return messageId_; }
    bool allowed() const { return allowed_; }
    bool switchPossible() const { return switchPossible_; }

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    void refreshPrompt();
    engine::UIComponent* message_ = nullptr;
    engine::UIComponent* button_ = nullptr;
    engine::UIComponent* acceptLabel_ = nullptr;
    Target target_;
    bool ghostMode_ = false;
    bool allowed_ = false, switchPossible_ = false;
    std::string messageId_;
};

class QvOverlayLogo : public QvOverlay {
public:
    void update(float dt) override;
    // The opacity of the pulse at a time of its cycle (0 to 11 seconds).
    static float pulse(float seconds);
    float factor() const { return factor_; }

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    engine::UIComponent* logo_ = nullptr;
    float timer_ = 0.0f, factor_ = 0.5f;
};

class QvOverlayInfoText : public QvOverlay {
public:
    static constexpr int MaxQueued = 3;
    static constexpr int TextCapacity = 64;
    struct Entry {
        std::string text;
        float time = 0.0f, elapsed = 0.0f;
    };
    void setPlayer(int slot) override;
    void reset() override { queueText("", 0.0f, true, 0.0f); }
    void update(float dt) override;
    void render() override;
    // With three queued, a further text is dropped; restart empties the queue first.
    void queueText(const std::string& text, float seconds, bool restart, float scale);
    int queued() const { return count_; }
    const Entry& entry(int i) const { return queue_[std::size_t(i)]; }
    float scale() const { return scale_; }

protected:
    void loadSettings(engine::ParamFile& cfg) override;

private:
    void showFirst();
    engine::UITextComponent* text_ = nullptr;
    std::array<Entry, MaxQueued> queue_{};
    int count_ = 0;
    float scale_ = 1.0f;
};

} // namespace game
