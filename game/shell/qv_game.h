// The game object of the program: the PC game base with the game's own start-up
// choices. The front end and the race come later; until then the game shows one track
// from its start.
#pragma once

#include "engine/pc/xbox_game.h"

#include <memory>
#include <string>

namespace engine {
class PCSoundInterface;
class QvAudioManager;
} // namespace engine

namespace game {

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

    // The track shown (the default one when empty).
    std::string trackName;
    // When set, the picture of frame number screenshotFrame (from 1) is written there as a
    // TGA and the game ends. Each frame of such a run follows exactly one step of the clock,
    // and the game's milliseconds (its random seed among them) follow those steps, so that
    // the picture does not hang on the machine's speed.
    std::string screenshotFile;
    int screenshotFrame = 5;
    // True once the screenshot was due and could not be written.
    bool screenshotFailed() const { return screenshotFailed_; }

    TrackView* trackView() const { return track_.get(); }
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
    void createAudioManager();

    std::unique_ptr<engine::PCSoundInterface> sound_;
    // A child of the root: the object tree owns it.
    engine::QvAudioManager* audio_ = nullptr;
    std::unique_ptr<TrackView> track_;
    std::string trackError_;
    int framesDrawn_ = 0;
    bool screenshotTaken_ = false;
    bool screenshotFailed_ = false;
    bool fixedSteps_ = false;
    std::int64_t fixedStepTicks_ = 0;
};

} // namespace game
