// The camera's frustum and matrices, its orientation rules, and the render target it draws
// for: the camera binding, the frame ring and the dirty counters that follow it.
#include "engine/render/camera.h"

#include "engine/core/game.h"
#include "engine/core/math/trig_tables.h"
#include "engine/render/render_target.h"
#include "engine/render/tests/render_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace engine {
namespace {

// Where a point lands: pixels from the viewport's left and top, and the depth 0..1.
Vec3 project(const Camera& c, const Vec3& p) {
    const auto& m = c.viewProjection.m;
    float v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = p.x * m[0][i] + p.y * m[1][i] + p.z * m[2][i] + m[3][i];
    return Vec3{(v[0] / v[3] + 1) * 0.5f * float(c.viewport.width),
                (1 - v[1] / v[3]) * 0.5f * float(c.viewport.height), v[2] / v[3], 1};
}

class Cameras : public testing::Test {
protected:
    void SetUp() override {
        target.shown = {4.0f / 3.0f, 640, 480, 0, 0};
        target.width = 640;
        target.height = 480;
        target.ringSize = 2;
        camera = new Camera(false);
        ASSERT_EQ(camera->init(4.0f / 3.0f, 640, 480), camera);
        camera->setClipPlanes(1.0f, 1000.0f);
    }
    void TearDown() override {
        if (camera) camera->release();
    }
    test::StubTarget target;
    Camera* camera = nullptr;
};

TEST_F(Cameras, TheFrustumKeepsTheHorizontalFieldOfViewAcrossViewports) {
    EXPECT_FLOAT_EQ(camera->fieldOfView, 77.0f);
    EXPECT_FLOAT_EQ(camera->verticalScale, 0.75f);
    const float focal = camera->focalLength();
    EXPECT_NEAR(focal, 320.0f / std::tan(38.5f * 0.01745329f), 0.5f);
    // A point projects by the focal length; near and far give depths 0 and 1.
    Vec3 p = project(*camera, Vec3{10, 5, 100, 1});
    EXPECT_NEAR(p.x, 320.0f + focal * 0.1f, 0.2f);
    EXPECT_NEAR(p.y, 240.0f - focal * 0.05f, 0.2f);
    EXPECT_NEAR(project(*camera, Vec3{0, 0, 1, 1}).z, 0.0f, 1e-5f);
    EXPECT_NEAR(project(*camera, Vec3{0, 0, 1000, 1}).z, 1.0f, 1e-5f);
    // The top half of a split screen halves the vertical scale and keeps the focal length.
    camera->setViewport(0, 0, 640, 240);
    EXPECT_FLOAT_EQ(camera->verticalScale, 0.375f);
    EXPECT_FLOAT_EQ(camera->focalLength(), focal);
    p = project(*camera, Vec3{10, 5, 100, 1});
    EXPECT_NEAR(p.x, 320.0f + focal * 0.1f, 0.2f);
    EXPECT_NEAR(p.y, 120.0f - focal * 0.05f, 0.2f);
}

TEST_F(Cameras, ClipPlanesChangeOnlyTheDepthTerms) {
    const Matrix4 before = camera->projection;
    camera->setClipPlanes(2.0f, 500.0f);
    EXPECT_FLOAT_EQ(camera->projection.m[0][0], before.m[0][0]);
    EXPECT_FLOAT_EQ(camera->projection.m[1][1], before.m[1][1]);
    EXPECT_FLOAT_EQ(camera->projection.m[2][2], 1.0f / (1.0f - 2.0f / 500.0f));
    EXPECT_FLOAT_EQ(camera->projection.m[3][2], -2.0f * camera->projection.m[2][2]);
    EXPECT_NEAR(project(*camera, Vec3{0, 0, 500, 1}).z, 1.0f, 1e-5f);

    Matrix4 scaled, scratch;
    camera->getScaledViewProjection(scaled, scratch, 0.2f, 0.5f);
    EXPECT_FLOAT_EQ(scratch.m[0][0], camera->projection.m[0][0] * 0.2f);
    EXPECT_FLOAT_EQ(scratch.m[1][1], camera->projection.m[1][1] * 0.5f);
    EXPECT_FLOAT_EQ(scratch.m[2][2], camera->projection.m[2][2]);
}

TEST_F(Cameras, OrientationRules) {
    // Straight up with the plain up vector: the side is +x, never a zero vector.
    ASSERT_EQ(camera->lookAt(Vec3{0, 10, 0, 1}, Vec3{0, 1, 0, 1}), 1);
    EXPECT_NEAR(camera->forward.y, 1.0f, 1e-6f);
    EXPECT_NEAR(camera->up.z, -1.0f, 1e-6f);
    EXPECT_EQ(camera->projectionDirty, 3); // the buffered frames and one
    // A target at the position itself changes nothing.
    EXPECT_EQ(camera->lookAt(camera->position, Vec3{0, 1, 0, 1}), 0);
    EXPECT_NEAR(camera->forward.y, 1.0f, 1e-6f);
    // Zero vectors keep what is stored; a field of view of 0 keeps 77 but still marks.
    const Vec3 zero{0, 0, 0, 0};
    const Vec3 ahead{0, 0, 4, 1};
    camera->setPose(nullptr, &zero, &zero, nullptr, nullptr);
    EXPECT_NEAR(camera->forward.y, 1.0f, 1e-6f);
    camera->setPose(nullptr, &ahead, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(camera->forward.z, 1.0f);
    camera->projectionDirty = 0;
    camera->setFieldOfView(0.0f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 77.0f);
    EXPECT_EQ(camera->projectionDirty, 3);
}

TEST_F(Cameras, APausedCameraRecordsItsMotionButKeepsItsMatrices) {
    camera->tick(0.1f);
    const Vec3 moved{3, 0, 4, 1};
    camera->setPose(&moved, nullptr, nullptr, nullptr, nullptr);
    camera->pause(true);
    const Matrix4 view = camera->view;
    camera->tick(0.1f);
    EXPECT_FLOAT_EQ(camera->distanceMoved, 5.0f);
    EXPECT_EQ(std::memcmp(&view, &camera->view, sizeof view), 0);
    camera->pause(false);
    camera->tick(0.1f);
    EXPECT_FLOAT_EQ(camera->distanceMoved, 0.0f);
    EXPECT_FLOAT_EQ(camera->view.m[3][0], -3.0f);
}

TEST_F(Cameras, TheRenderTargetBindsRescreensAndForgetsItsCamera) {
    camera->aspect = 2.0f; // marks whether the target set the screen again
    EXPECT_EQ(target.setCamera(camera), camera);
    EXPECT_FLOAT_EQ(camera->aspect, 2.0f); // same size on both sides: untouched
    EXPECT_EQ(target.setCamera(nullptr), nullptr);
    EXPECT_EQ(target.camera, nullptr);
    // A camera of another size takes the display's aspect and size.
    target.shown = {16.0f / 9.0f, 800, 600, 0, 0};
    target.width = 800;
    target.height = 600;
    target.setCamera(camera);
    EXPECT_EQ(camera->maxWidth, 800);
    EXPECT_FLOAT_EQ(camera->aspect, 16.0f / 9.0f);
    EXPECT_EQ(camera->viewport.width, 800);
    // Viewports are relative to the screen origin; the target gets the absolute one.
    target.shown.originX = 16;
    camera->setViewport(10, 20, 320, 240);
    EXPECT_EQ(camera->viewport.x, 26);
    CameraViewport relative;
    camera->getViewport(relative);
    EXPECT_EQ(relative.x, 10);
    CameraViewport old;
    camera->exchangeViewport(CameraViewport{0, 0, 64, 64, 0, 1}, &old);
    EXPECT_EQ(old.width, 320);
    EXPECT_EQ(camera->viewport.x, 16);
    EXPECT_EQ(camera->applyViewport(), 1);
    EXPECT_EQ(target.applied.width, 64);
    // The camera that goes leaves the target without one.
    camera->release();
    camera = nullptr;
    EXPECT_EQ(target.camera, nullptr);
}

TEST_F(Cameras, TheFrameRingWrapsAtItsSize) {
    struct Case {
        std::int32_t ringSize;
        std::int32_t after[4];
    };
    const Case cases[] = {{0, {1, 2, 3, 4}}, {1, {0, 0, 0, 0}}, {3, {1, 2, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ringSize);
        target.ringSize = c.ringSize;
        target.ringIndex = 0;
        target.frameCount = 0;
        for (std::int32_t expected : c.after) {
            target.advanceFrame();
            EXPECT_EQ(target.ringIndex, expected);
        }
        EXPECT_EQ(target.frameCount, 4);
    }
}

// The shell, for its paused flag and its viewport cameras.
class ShellGame : public Game {
public:
    int changeDisplayMode(void*) override { return 1; }
};

void expectVector(const Vec3& v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST_F(Cameras, ACubeCaptureHoldsTheCameraAndPausesTheGameThroughSixFaces) {
    ShellGame game;
    const Vec3 eye{5, 6, 7, 1};
    camera->capturePosition = &eye;
    camera->stepCubeCapture();
    EXPECT_TRUE(game.enginePaused());
    EXPECT_EQ(camera->cubeStep, 0);
    struct Face {
        float fx, fy, fz, ux, uy, uz;
    };
    const Face faces[] = {{0, 0, 1, 0, 1, 0}, {-1, 0, 0, 0, 1, 0}, {0, 0, -1, 0, 1, 0},
                          {1, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 0, -1}, {0, -0.99999f, 0.001f, 0, 0, 1}};
    for (const Face& f : faces) {
        // Behaviours cannot move the camera meanwhile.
        const Vec3 elsewhere{100, 0, 0, 1};
        camera->setPose(&elsewhere, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(camera->lookAt(Vec3{0, 0, 0, 1}, Vec3{0, 1, 0, 1}), 0);
        camera->stepCubeCapture();
        expectVector(camera->position, 5, 6, 7);
        expectVector(camera->forward, f.fx, f.fy, f.fz, 1e-3f);
        expectVector(camera->up, f.ux, f.uy, f.uz);
        EXPECT_FLOAT_EQ(camera->fieldOfView, 90.0f);
        // The matrices follow at once: the paused game does not tick the camera.
        EXPECT_NEAR(camera->view.m[0][2] * 5 + camera->view.m[1][2] * 6 + camera->view.m[2][2] * 7 +
                        camera->view.m[3][2],
                    0.0f, 1e-4f);
    }
    EXPECT_TRUE(game.enginePaused());
    camera->stepCubeCapture();
    EXPECT_EQ(camera->cubeStep, Camera::NotCapturing);
    EXPECT_FALSE(game.enginePaused());
    // The last face stays until the next pose.
    expectVector(camera->forward, 0, -0.99999f, 0.001f, 1e-3f);
    const Vec3 next{1, 2, 3, 1};
    camera->setPose(&next, nullptr, nullptr, nullptr, nullptr);
    expectVector(camera->position, 1, 2, 3);

    // A game paused before the capture stays paused after it.
    game.setPaused(true);
    for (int i = 0; i < 8; ++i)
        camera->stepCubeCapture();
    EXPECT_EQ(camera->cubeStep, Camera::NotCapturing);
    EXPECT_TRUE(game.enginePaused());
}

TEST_F(Cameras, AnOrbitCaptureComesFullCircleInOneMorePoseThanSteps) {
    ShellGame game;
    const Vec3 start{10, 2, 0, 1}, ahead{0, 0, 1, 1};
    camera->setPose(&start, &ahead, nullptr, nullptr, nullptr);
    camera->startOrbitCapture(Vec3{0, 2, 0, 1}, Vec3{0, 0, 0, 1}, 4);
    EXPECT_TRUE(game.enginePaused());
    std::vector<Vec3> poses{camera->position};
    while (camera->orbitStep != Camera::NotCapturing)
        camera->stepOrbitCapture(), poses.push_back(camera->position);
    ASSERT_EQ(poses.size(), 5u);
    for (const Vec3& p : poses) {
        EXPECT_NEAR(std::hypot(p.x, p.z), 10.0f, 1e-3f);
        EXPECT_FLOAT_EQ(p.y, 2.0f);
    }
    expectVector(poses[2], -10, 2, 0, 1e-2f); // half way round
    expectVector(poses[4], 10, 2, 0, 1e-2f);  // back at the start
    expectVector(camera->forward, 0, 0, 1, 1e-2f);
    EXPECT_FALSE(game.enginePaused());
}

TEST_F(Cameras, ACameraThatGoesLeavesEveryViewportSlotThatHeldIt) {
    ShellGame game;
    Camera* other = new Camera(false);
    game.setViewports(camera, other, camera, nullptr);
    camera->release();
    camera = nullptr;
    Camera* slots[Game::MaxViewports];
    game.getViewports(slots);
    EXPECT_EQ(slots[0], nullptr);
    EXPECT_EQ(slots[1], other);
    EXPECT_EQ(slots[2], nullptr);
    other->release();
    game.getViewports(slots);
    EXPECT_EQ(slots[1], nullptr);
}

} // namespace
} // namespace engine
