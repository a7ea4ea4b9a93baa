// Drawing a small scene headless: a device with the PC render forms, the render state cache,
// the shader pass list, a render target of the window's size with its camera, and a root
// whose children each frame prepares and draws.
#pragma once

#include "engine/core/game_object.h"
#include "engine/pc/display_mode.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/tests/render_content.h"
#include "engine/pc/xbox_camera.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/pc/xbox_surface_material.h"
#include "platform/gfx/tests/device_fixture.h"

#include <memory>
#include <utility>

namespace pc::test {

class SceneDraw : public platform::test::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        savedDisplay = displayState();
        displayState().activeWidth = displayState().activeHeight = int(kSize);
        content = std::make_unique<RenderContent>(device_.get());
        stateTarget = std::make_unique<DeviceStateTarget>(*device_);
        cache = std::make_unique<RenderStateCache>(*stateTarget);
        setRenderStateCache(cache.get());
        list = std::make_unique<XboxSurfaceShaderList>();
        target = std::make_unique<XboxRenderTarget>();
        ASSERT_EQ(target->initialize(nullptr), 1);
        camera = new XboxCamera(true);
        ASSERT_NE(camera->init(1.0f, int(kSize), int(kSize)), nullptr);
        ASSERT_EQ(target->camera, camera);
        root = new engine::GameObject(true);
    }
    void TearDown() override {
        if (root) root->release();
        if (camera) camera->release();
        target.reset();
        list.reset();
        content.reset();
        setRenderStateCache(nullptr);
        cache.reset();
        stateTarget.reset();
        displayState() = savedDisplay;
        DeviceTest::TearDown();
    }

    // The interface's 640 x 480 units over the whole target, as the display state maps them.
    void interfaceOverTarget() {
        DisplayState& d = displayState();
        d.displayWidth = d.displayHeight = int(kSize);
        d.uiScaleX = float(kSize) / 640.0f;
        d.uiScaleY = float(kSize) / 480.0f;
    }
    // The materials in use, with their textures and shaders, registered in the list.
    void loadAndRegister() {
        content->tables.materials.loadReferencedMaterials();
        content->loadReferenced(device_.get());
        content->tables.materials.rebuildShaderPasses();
    }
    // The camera at the point, looking at the origin.
    void lookFrom(const engine::Vec3& from) {
        const engine::Vec3 forward{-from.x, -from.y, -from.z, 1};
        const engine::Vec3 up{0, 1, 0, 1};
        camera->setPose(&from, &forward, &up, nullptr, nullptr);
        camera->updateMatrices();
    }
    // The pixel a world point lands on.
    std::pair<int, int> onScreen(float x, float y, float z) const {
        const engine::Matrix4& m = camera->viewProjection;
        float clip[4];
        for (int c = 0; c < 4; ++c)
            clip[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
        return {int((clip[0] / clip[3] * 0.5f + 0.5f) * float(kSize)),
                int((0.5f - clip[1] / clip[3] * 0.5f) * float(kSize))};
    }
    void frame() {
        ASSERT_EQ(target->beginScene(), 1);
        root->prepareGeometry();
        root->render3D();
        ASSERT_EQ(target->renderQueue(), 1);
    }

    DisplayState savedDisplay;
    std::unique_ptr<RenderContent> content;
    std::unique_ptr<DeviceStateTarget> stateTarget;
    std::unique_ptr<RenderStateCache> cache;
    std::unique_ptr<XboxSurfaceShaderList> list;
    std::unique_ptr<XboxRenderTarget> target;
    XboxCamera* camera = nullptr;
    engine::GameObject* root = nullptr;
};

} // namespace pc::test
