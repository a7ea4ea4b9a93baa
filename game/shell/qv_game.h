// The game object of the program: the PC game base with the game's own start-up
// choices. The front end and the race come later; the world is empty.
#pragma once

#include "platform/pc/xbox_game.h"

#include <memory>

namespace engine {
class PCSoundInterface;
}

namespace game {

class QvGame : public pc::XboxGame {
public:
    explicit QvGame(engine::FrameClock& clock = engine::frameClock());
    ~QvGame() override;

    int startGame() override;

protected:
    int openSound() override;
    engine::GameObject* auralScape() override;
    void closeSound() override;

private:
    std::unique_ptr<engine::PCSoundInterface> sound_;
};

} // namespace game
