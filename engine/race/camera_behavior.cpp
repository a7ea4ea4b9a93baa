#include "engine/race/camera_behavior.h"

namespace engine {

CameraBehavior::CameraBehavior() : GameObject(false), Actor("CameraBehavior", InputPriority) {}

CameraBehavior* CameraBehavior::setCamera(Camera* cameraIn) {
    camera = cameraIn;
    return this;
}

void CameraBehavior::activateBehavior(std::int32_t blend) {
    cut = blend == 0 ? 1 : 0;
    GameObject::activate();
}

void CameraBehavior::deactivateBehavior() {
    GameObject::deactivate();
}

} // namespace engine
