// The game object of the program: the PC game base with the game's own start-up
// choices. The front end and the race come later; until then the game shows one track
// from its start.
#pragma once

#include "platform/pc/xbox_game.h"

#include <memory>
#include <string>

namespace engine {
class PCSoundInterface;
}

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
    // TGA and the game ends.
    std::string screenshotFile;
    int screenshotFrame = 5;

    TrackView* trackView() const { return track_.get(); }

protected:
    int openSound() override;
    engine::GameObject* auralScape() override;
    void closeSound() override;

private:
    std::unique_ptr<engine::PCSoundInterface> sound_;
    std::unique_ptr<TrackView> track_;
    std::string trackError_;
    int framesDrawn_ = 0;
    bool screenshotTaken_ = false;
};

} // namespace game
