// A level's distance-fade setting: the fade range and the near and far planes in force,
// and the values of the set-up that a reset returns to. The back-buffer copy that the
// distance-fade prologue of materials needs is the drawing side's.
#pragma once

#include "engine/core/game_object.h"

namespace engine {

class DistanceFade : public GameObject {
public:
    explicit DistanceFade(bool active = true) : GameObject(active) {}

    DistanceFade* setup(float startFade, float endFade, float nearPlane, float farPlane);
    void reset();

    float startFadeDistance = 500.0f;
    float endFadeDistance = 250.0f;
    float nearPlaneDistance = 1.0f;
    float farPlaneDistance = 1000.0f;
    float setupValues[4] = {500.0f, 250.0f, 1.0f, 1000.0f};
};

} // namespace engine
