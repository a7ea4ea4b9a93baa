#include "engine/render/render_scene.h"

namespace engine {

namespace {
RenderScene* gCurrent = nullptr;
} // namespace

RenderScene::RenderScene() {
    gCurrent = this;
}

RenderScene::~RenderScene() {
    if (gCurrent == this) gCurrent = nullptr;
}

RenderScene* RenderScene::current() {
    return gCurrent;
}

} // namespace engine
