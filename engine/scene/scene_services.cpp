#include "engine/scene/scene_services.h"

#include "engine/core/game.h"

namespace engine {

float SceneServices::currentTime() const {
    const Game* game = Game::instance();
    return game ? static_cast<float>(game->stepClock()) * 0.001f : 0.0f;
}

} // namespace engine
