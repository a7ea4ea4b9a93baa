// The game object of the program: the PC game base with the game's own start-up
// choices. Until the front end exists it goes straight into a race set up by the command
// line, one after another; without the vehicles to race with it shows the track from its
// start.
#pragma once

#include "engine/pc/xbox_game.h"
#include "game/shell/race_setup.h"

#include <memory>
#include <string>

namespace engine {
class PCSoundInterface;
class QvAudioManager;
class VirtualNetwork;
} // namespace engine

namespace game {

class QvWorld;
class TrackView;

class QvGame : public pc::XboxGame {
public:
    explicit QvGame(engine::FrameClock& clock = engine::frameClock());
    ~QvGame() override;

    // A track that cannot be shown fails the start with its message in errorText.
    int init(std::string& errorText, platform::Window* window, int resolutionIndex) override;
    int startGame() override;
    int render() override;
    int runFrame() override;
    int shutdown() override;
    // The pause button of the player's pad pauses the race and lets it go on.
    int keyDown(const engine::InputEvent& event, const engine::ControlState* control) override;
    // Esc ends the game.
    int rawKeyDown(std::int32_t virtualKey) override;

    // The race the game goes into.
    RaceSetup race;
    // When set, the picture of frame number screenshotFrame (from 1) is written there as a
    // TGA and the game ends. Each frame of such a run follows exactly one step of the clock,
    // and the game's milliseconds (its random seed among them) follow those steps, so that
    // the picture does not hang on the machine's speed.
    std::string screenshotFile;
    int screenshotFrame = 5;
    // Above 0: the clock runs in fixed steps as in a screenshot run, this many to each frame
    // drawn, as fast as the machine goes (tests and benchmarks).
    int timeLapse = 0;
    // Seeds the engine's generator, so that a race runs again the same; without it the clock's
    // time does (the same in a fixed-step run).
    bool seeded = false;
    std::uint32_t seed = 0;
    // True once the screenshot was due and could not be written.
    bool screenshotFailed() const { return screenshotFailed_; }

    // The track drawn: the race's, or the one shown without a race.
    TrackView* trackView() const;
    QvWorld* world() const { return world_; }
    // The owner of the game's sound groups and music, made once at start-up.
    engine::QvAudioManager* audioManager() const { return audio_; }

protected:
    int openSound() override;
    engine::GameObject* auralScape() override;
    void closeSound() override;
    void idle(std::uint32_t milliseconds) override;
    std::uint32_t systemTime() const override;

private:
    void restoreClock();
    std::int64_t stepsPerSecond() const;
    bool createAudioManager();
    bool fixedStepRun() const { return !screenshotFile.empty() || timeLapse > 0; }
    void showStatus(const std::string& text);

    std::unique_ptr<engine::PCSoundInterface> sound_;
    // A child of the root: the object tree owns it.
    engine::QvAudioManager* audio_ = nullptr;
    engine::VirtualNetwork* bus_ = nullptr; // a child of the root
    QvWorld* world_ = nullptr;              // a child of the root
    std::unique_ptr<TrackView> track_;
    std::string trackError_;
    int realTimeCatchUpLimit_ = 0;
    int framesDrawn_ = 0;
    bool screenshotTaken_ = false;
    bool screenshotFailed_ = false;
    bool fixedSteps_ = false;
    bool quit_ = false;
    std::int64_t fixedStepTicks_ = 0;
};

} // namespace game
