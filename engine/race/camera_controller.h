// The owner of one camera: it holds the behaviour that drives the camera now (its behaviours
// are its ticked children), switches between behaviours and hands the current one the input
// of the player whose view it is.
#pragma once

#include "engine/core/game_object.h"
#include "engine/race/player.h"

#include <cstdint>

namespace engine {

class Camera;
class CameraBehavior;

class CameraController : public GameObject, public PlayerCameraController {
public:
    explicit CameraController(bool active = true);

    virtual CameraController* setCamera(Camera* cameraIn);
    // index: the player's camera-controller slot, -1 its main one. The old player lets go
    // of the controller and of the current behaviour; the new one takes both.
    virtual void setPlayer(Player* playerIn, std::int32_t index);
    // behavior must not be null. blend 0 cuts to the new behaviour's pose. Returns 1.
    virtual std::int32_t setBehavior(CameraBehavior* behavior, std::int32_t blend);
    // The current behaviour again, cut.
    virtual std::int32_t restartBehavior();

    // The behaviours first, then the camera with the same step.
    int tick(float seconds) override;
    // What the player in whose slot the controller sits takes input from.
    Actor* currentBehaviorActor() override;

    CameraBehavior* previous = nullptr;
    CameraBehavior* current = nullptr;
    Camera* camera = nullptr;
    Player* player = nullptr;
};

} // namespace engine
