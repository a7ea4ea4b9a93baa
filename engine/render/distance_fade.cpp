#include "engine/render/distance_fade.h"

#include "engine/render/camera.h"
#include "engine/render/render_target.h"
#include "engine/render/screen_transition.h"

namespace engine {

DistanceFade::DistanceFade(bool active) : GameObject(active) {}
DistanceFade::~DistanceFade() = default;

DistanceFade* DistanceFade::setup(float startFade, float endFade, float nearPlane, float farPlane) {
    setupValues[0] = startFadeDistance = startFade;
    setupValues[1] = endFadeDistance = endFade;
    setupValues[2] = nearPlaneDistance = nearPlane;
    setupValues[3] = farPlaneDistance = farPlane;
    const char* names[2] = {"DFStage1Icon", "DFStage2Icon"};
    const float xs[2] = {32.0f, 176.0f};
    for (int i = 0; i < 2; ++i) {
        IconPlacement p;
        p.x = xs[i];
        p.y = 288.0f;
        p.width = p.height = 128.0f;
        stageIcons[i] = createScreenIcon(names[i], p);
    }
    return this;
}

void DistanceFade::reset() {
    startFadeDistance = setupValues[0];
    endFadeDistance = setupValues[1];
    nearPlaneDistance = setupValues[2];
    farPlaneDistance = setupValues[3];
}

void DistanceFade::setTargetSize(float width, float height) {
    const float corners[4][2] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = corners[i][0];
        quad[i].y = corners[i][1];
        quad[i].z = 0.0f;
        quad[i].w = 1.0f;
    }
}

void DistanceFade::copyRectangle(float screenWidth, float screenHeight, float renderWidth, float renderHeight,
                                 float backWidth, float backHeight, float out[4]) {
    const RenderTarget* target = RenderTarget::current();
    const Camera* camera = target ? target->camera : nullptr;
    if (camera && renderWidth > 0 && renderHeight > 0) {
        const float sx = screenWidth / renderWidth, sy = screenHeight / renderHeight;
        out[0] = float(camera->viewport.x) * sx;
        out[1] = float(camera->viewport.y) * sy;
        out[2] = out[0] + float(camera->viewport.width) * sx;
        out[3] = out[1] + float(camera->viewport.height) * sy;
    } else {
        out[0] = out[1] = 0.0f;
        out[2] = backWidth;
        out[3] = backHeight;
    }
    const float uv[4][2] = {{out[0], out[1]}, {out[2], out[1]}, {out[2], out[3]}, {out[0], out[3]}};
    for (int i = 0; i < 4; ++i) {
        quad[i].u = uv[i][0];
        quad[i].v = uv[i][1];
        quad[i].tz = 0.0f;
        quad[i].tw = 1.0f;
    }
}

int DistanceFade::prepareGeometry() {
    RenderTarget* target = RenderTarget::current();
    if (target && target->camera) target->camera->setClipPlanes(nearPlaneDistance, farPlaneDistance);
    return GameObject::prepareGeometry();
}

int DistanceFade::render3D() {
    if (RenderTarget* target = RenderTarget::current())
        target->setFogRange(startFadeDistance, endFadeDistance);
    for (auto& icon : stageIcons)
        if (icon) icon->render();
    return GameObject::render3D();
}

} // namespace engine
