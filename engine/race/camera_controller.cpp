#include "engine/race/camera_controller.h"

#include "engine/race/camera_behavior.h"
#include "engine/render/camera.h"

namespace engine {
CameraController::CameraController(bool active) : GameObject(active) {}

CameraController* CameraController::setCamera(Camera* cameraIn) {
    camera = cameraIn;
    return this;
}

void CameraController::setPlayer(Player* playerIn, std::int32_t index) {
    if (player) {
        if (current) player->removeInputReceiver(current);
        player->clearCameraController(index);
    }
    player = playerIn;
    if (!player) return;
    player->setCameraController(this, index);
    if (current) {
        player->addInputReceiver(current);
        player->connectReceivers();
    }
}

std::int32_t CameraController::setBehavior(CameraBehavior* behavior, std::int32_t blend) {
    if (current) {
        current->deactivateBehavior();
        if (player) player->removeInputReceiver(current);
    }
    if (!current)
        previous = behavior;
    else if (current != behavior)
        previous = current;
    current = behavior;
    if (player) {
        player->addInputReceiver(behavior);
        player->connectReceivers();
    }
    behavior->activateBehavior(blend);
    // The camera's entry is made again where it stands, as a fresh dynamic one.
    if (camera && camera->registration()) {
        SearchNode* node = camera->registration()->node;
        camera->removeFromSearch();
        camera->setSearchNode(node, SearchDynamic);
    }
    return 1;
}

std::int32_t CameraController::restartBehavior() {
    return current ? setBehavior(current, 0) : 0;
}

Actor* CameraController::currentBehaviorActor() {
    return current;
}

int CameraController::tick(float seconds) {
    GameObject::tick(seconds);
    if (camera) camera->tick(seconds);
    return 1;
}

} // namespace engine
