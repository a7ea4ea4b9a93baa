#include "game/shell/qv_game.h"

#include "engine/audio/aural_scape.h"
#include "engine/audio/pc_sound_interface.h"

namespace game {

QvGame::QvGame(engine::FrameClock& clock) : XboxGame(clock) {
    forceMinimum30Hz = true;
}

QvGame::~QvGame() = default;

int QvGame::openSound() {
    sound_ = std::make_unique<engine::PCSoundInterface>(window);
    return sound_->init(4, 44100, 1, 16, 0);
}

engine::GameObject* QvGame::auralScape() {
    return sound_ ? sound_->auralScape() : nullptr;
}

void QvGame::closeSound() {
    sound_.reset();
}

int QvGame::startGame() {
    // The game's pictures come at 30 Hz unless a setting says otherwise.
    if (card()) card()->setVSync30Hz(true);
    return 1;
}

} // namespace game
