#include "engine/pc/xbox_camera.h"

#include "engine/core/game.h"
#include "engine/pc/render_device.h"
#include "engine/pc/screenshot.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/render/render_target.h"
#include "platform/gfx/device.h"
#include "platform/os/trace.h"
#include "platform/os/user_folders.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace pc {

XboxCamera::XboxCamera(bool active) : Camera(active) {}

void XboxCamera::scaleViewProjection() {
    const float scale = farPlane != 0.0f ? DepthRange / farPlane : 0.0f;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            scaledViewProjection.m[r][c] = viewProjection.m[r][c] * scale;
}

void XboxCamera::updateMatrices() {
    Camera::updateMatrices();
    scaleViewProjection();
}

void XboxCamera::applyClipPlanes(float nearZ, float farZ) {
    Camera::applyClipPlanes(nearZ, farZ);
    scaleViewProjection();
}

void XboxCamera::captureFrame() {
    if (auto* target = dynamic_cast<XboxRenderTarget*>(engine::RenderTarget::current()))
        saveScreenshot(target->backBuffer.get(), nullptr, 0);
    if (engine::Game* game = engine::Game::instance()) game->restartStepTimes();
}

std::string XboxCamera::cubeFolder() {
    const std::filesystem::path data = platform::userDataFolder();
    if (data.empty()) return {};
    const std::filesystem::path folder = data / CubeSubPath;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!std::filesystem::is_directory(folder, error)) {
        platform::trace(platform::TraceLevel::Warning, "Video", "cannot create %s", folder.string().c_str());
        return {};
    }
    return folder.string();
}

void XboxCamera::captureCubeFace() {
    if (cubeStep == NotCapturing) return;
    if (cubeStep >= 1 && cubeStep <= 6) {
        const std::string folder = cubeFolder();
        auto* target = dynamic_cast<XboxRenderTarget*>(engine::RenderTarget::current());
        if (!folder.empty() && target) {
            char name[32];
            std::snprintf(name, sizeof name, "/f00%01d0001.tga", int(cubeStep));
            saveScreenshot(target->backBuffer.get(), (folder + name).c_str(), 0);
        }
        if (engine::Game* game = engine::Game::instance()) game->restartStepTimes();
    }
    stepCubeCapture();
}

int XboxCamera::renderPre3D() {
    if (!Camera::renderPre3D()) return 0;
    const engine::RenderTarget* target = engine::RenderTarget::current();
    platform::Device* device = renderDevice();
    if (target && target->camera == this && device) {
        platform::Matrix m;
        std::memcpy(m.m, view.m, sizeof m.m);
        device->setTransform(platform::TransformState::View, m);
        std::memcpy(m.m, projection.m, sizeof m.m);
        device->setTransform(platform::TransformState::Projection, m);
    }
    return 1;
}

} // namespace pc
