#include "engine/render/distance_fade.h"

namespace engine {

DistanceFade* DistanceFade::setup(float startFade, float endFade, float nearPlane, float farPlane) {
    setupValues[0] = startFadeDistance = startFade;
    setupValues[1] = endFadeDistance = endFade;
    setupValues[2] = nearPlaneDistance = nearPlane;
    setupValues[3] = farPlaneDistance = farPlane;
    return this;
}

void DistanceFade::reset() {
    startFadeDistance = setupValues[0];
    endFadeDistance = setupValues[1];
    nearPlaneDistance = setupValues[2];
    farPlaneDistance = setupValues[3];
}

} // namespace engine
