// The camera the game creates: the engine camera with the view-projection scaled to the
// 24-bit depth range that passes running the depth buffer in W mode use, the fixed-function
// view and projection sent while it is the render target's camera, and screenshots.
#pragma once

#include "engine/render/camera.h"

#include <string>

namespace pc {

class XboxCamera : public engine::Camera {
public:
    // 2^24 - 1: the range of the 24-bit depth buffer.
    static constexpr float DepthRange = 16777215.0f;

    explicit XboxCamera(bool active);

    // The render target's back buffer as the next numbered screenshot; the game's step
    // times start again, so the time spent writing is not counted as a frame.
    void captureFrame() override;
    // While a cube capture shows a face, the face just drawn goes to "f00<face>0001.tga" in
    // the cube folder, the step times start again and the capture steps on.
    void captureCubeFace() override;
    void updateMatrices() override;
    void applyClipPlanes(float nearZ, float farZ) override;
    // The device's view and projection while this is the render target's camera.
    int renderPre3D() override;

    // viewProjection with every element times DepthRange / far plane.
    engine::Matrix4 scaledViewProjection = engine::IdentityMatrix4;

    // Below the user's data folder: where the cube faces are written.
    static constexpr const char* CubeSubPath = "Zuv/Kestrun Farrowind/mkcub";
    // The cube folder (made when missing); empty when there is no user data folder.
    static std::string cubeFolder();

private:
    void scaleViewProjection();
};

} // namespace pc
