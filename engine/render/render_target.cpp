#include "engine/render/render_target.h"

#include "engine/render/camera.h"
#include "engine/world/portal.h"

namespace engine {

namespace {
RenderTarget* gCurrent = nullptr;
} // namespace

RenderTarget::RenderTarget() {
    gCurrent = this;
}

RenderTarget::~RenderTarget() {
    if (gCurrent == this) gCurrent = nullptr;
}

RenderTarget* RenderTarget::current() {
    return gCurrent;
}

void RenderTarget::setFogRange(float start, float end) {
    fogStart = start;
    fogEnd = end;
}

RenderTarget::Display RenderTarget::display() const {
    Display d;
    if (width && height) {
        d.width = std::int32_t(width);
        d.height = std::int32_t(height);
    }
    return d;
}

Camera* RenderTarget::setCamera(Camera* cameraIn) {
    camera = cameraIn;
    if (camera && (std::uint32_t(camera->maxWidth) != width || std::uint32_t(camera->maxHeight) != height)) {
        const Display d = display();
        camera->setScreen(d.aspect, d.width, d.height);
    }
    return camera;
}

void RenderTarget::advanceFrame() {
    if (++ringIndex == ringSize) ringIndex = 0;
    ++frameCount;
}

const SearchCamera* targetSearchCamera(SearchCamera& out) {
    RenderTarget* target = RenderTarget::current();
    if (target == nullptr || target->camera == nullptr) {
        return nullptr;
    }
    out = target->camera->searchCamera();
    return &out;
}

} // namespace engine
