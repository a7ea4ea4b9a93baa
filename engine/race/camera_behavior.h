// The base of every camera behaviour: a ticked object that works out the pose of one camera
// each step and hands it over, and an actor, so that the player whose view it drives gives
// it input and wires it to the object it films.
#pragma once

#include "engine/core/actor.h"
#include "engine/core/game_object.h"

#include <cstdint>

namespace engine {

class Camera;

class CameraBehavior : public GameObject, public Actor {
public:
    // Before the vehicles in a player's receiver list.
    static constexpr std::int32_t InputPriority = 10;

    // Inactive until a controller makes it current.
    CameraBehavior();

    virtual CameraBehavior* setCamera(Camera* cameraIn);
    // blend 0 cuts: the next update places the camera on its target pose without smoothing.
    virtual void activateBehavior(std::int32_t blend);
    virtual void deactivateBehavior();

    Camera* camera = nullptr;
    // Read and cleared by the next update.
    std::int32_t cut = 1;
};

} // namespace engine
