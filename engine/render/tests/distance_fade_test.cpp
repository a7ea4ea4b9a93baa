// The distance fade's values and reset, the back-buffer rectangle its copy reads, and what
// its drawing passes hand the camera and the render target.
#include "engine/render/distance_fade.h"

#include "engine/render/camera.h"
#include "engine/render/screen_transition.h"
#include "engine/render/tests/render_test_support.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class DistanceFades : public testing::Test {
protected:
    void SetUp() override {
        target.shown = {4.0f / 3.0f, 640, 480, 0, 0};
        camera = new Camera(false);
        ASSERT_EQ(camera->init(4.0f / 3.0f, 640, 480), camera);
        fade = new DistanceFade(true);
        ASSERT_EQ(fade->setup(400.0f, 200.0f, 2.0f, 900.0f), fade);
    }
    void TearDown() override {
        fade->release();
        camera->release();
    }
    test::StubTarget target;
    Camera* camera = nullptr;
    DistanceFade* fade = nullptr;
};

TEST_F(DistanceFades, AResetReturnsToTheValuesOfTheSetUp) {
    fade->startFadeDistance = 50.0f;
    fade->farPlaneDistance = 10.0f;
    fade->reset();
    EXPECT_EQ(fade->startFadeDistance, 400.0f);
    EXPECT_EQ(fade->endFadeDistance, 200.0f);
    EXPECT_EQ(fade->nearPlaneDistance, 2.0f);
    EXPECT_EQ(fade->farPlaneDistance, 900.0f);
}

TEST_F(DistanceFades, TheCopyReadsTheCamerasPartOfTheBackBuffer) {
    fade->setTargetSize(256.0f, 128.0f);
    EXPECT_EQ(fade->quad[2].x, 256.0f);
    EXPECT_EQ(fade->quad[2].y, 128.0f);
    EXPECT_EQ(fade->quad[3].x, 0.0f);
    const struct {
        const char* name;
        bool withCamera;
        float screen[2];
        float want[4];
    } cases[] = {
        {"lower half", true, {640, 480}, {0, 240, 640, 480}},
        {"screen twice the render area", true, {1280, 960}, {0, 480, 1280, 960}},
        {"no camera", false, {640, 480}, {0, 0, 800, 600}},
    };
    camera->setViewport(0, 240, 640, 240);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        target.camera = c.withCamera ? camera : nullptr;
        float r[4];
        fade->copyRectangle(c.screen[0], c.screen[1], 640, 480, 800, 600, r);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r[i], c.want[i]);
        EXPECT_EQ(fade->quad[1].u, c.want[2]);
        EXPECT_EQ(fade->quad[1].v, c.want[1]);
        EXPECT_EQ(fade->quad[3].v, c.want[3]);
    }
}

TEST_F(DistanceFades, ItsPassesSetTheCamerasPlanesAndTheTargetsFogRange) {
    target.camera = camera;
    fade->prepareGeometry();
    EXPECT_EQ(camera->nearPlane, 2.0f);
    EXPECT_EQ(camera->farPlane, 900.0f);
    EXPECT_NE(fade->stageIcons[1]->dirty, 0);
    fade->render3D();
    EXPECT_EQ(target.fogStart, 400.0f);
    EXPECT_EQ(target.fogEnd, 200.0f);
    EXPECT_EQ(fade->stageIcons[1]->dirty, 0) << "drawn: its changes went into its item";
    EXPECT_EQ(fade->stageIcons[1]->x, 176.0f);
}

} // namespace
} // namespace engine
