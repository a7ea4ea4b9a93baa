// A level's distance-fade setting: the fade range and the near and far planes in force,
// the values of the set-up that a reset returns to, and the quad of the back-buffer copy
// that the distance-fade prologue of materials asks for (the copy is the drawing side's).
#pragma once

#include "engine/core/game_object.h"

#include <memory>

namespace engine {

class DynamicImageIcon;

class DistanceFade : public GameObject {
public:
    // A vertex of the copy quad: the target position, then the back-buffer position.
    struct CopyVertex {
        float x, y, z, w;
        float u, v, tz, tw;
    };

    explicit DistanceFade(bool active = true);
    ~DistanceFade() override;

    // Stores the values as current and set-up values and makes the two stage icons.
    DistanceFade* setup(float startFade, float endFade, float nearPlane, float farPlane);
    void reset();
    // The quad's corners: (0, 0), (width, 0), (width, height), (0, height).
    void setTargetSize(float width, float height);
    // The back-buffer rectangle the copy reads: the current camera's viewport scaled from
    // the render area to the screen viewport, or the whole back buffer without a camera.
    // Written into the quad's texture positions.
    void copyRectangle(float screenWidth, float screenHeight, float renderWidth, float renderHeight,
                       float backWidth, float backHeight, float out[4]);

    // The current camera's near and far planes.
    int prepareGeometry() override;
    // The render target's fog range, the stage icons, then the children.
    int render3D() override;

    float startFadeDistance = 500.0f;
    float endFadeDistance = 250.0f;
    float nearPlaneDistance = 1.0f;
    float farPlaneDistance = 1000.0f;
    float setupValues[4] = {500.0f, 250.0f, 1.0f, 1000.0f};
    std::unique_ptr<DynamicImageIcon> stageIcons[2];
    CopyVertex quad[4] = {};
};

} // namespace engine
