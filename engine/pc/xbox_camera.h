// The camera the game creates: the engine camera with the view-projection scaled to the
// 24-bit depth range that passes running the depth buffer in W mode use, the fixed-function
// view and projection sent while it is the render target's camera, and screenshots.
#pragma once

#include "engine/render/camera.h"

namespace pc {

class XboxCamera : public engine::Camera {
public:
    // 2^24 - 1: the range of the 24-bit depth buffer.
    static constexpr float DepthRange = 16777215.0f;

    explicit XboxCamera(bool active);

    // The render target's back buffer as the next numbered screenshot; the game's step
    // times start again, so the time spent writing is not counted as a frame.
    void captureFrame() override;
    void updateMatrices() override;
    void applyClipPlanes(float nearZ, float farZ) override;
    // The device's view and projection while this is the render target's camera.
    int renderPre3D() override;

    // viewProjection with every element times DepthRange / far plane.
    engine::Matrix4 scaledViewProjection = engine::IdentityMatrix4;

private:
    void scaleViewProjection();
};

} // namespace pc
