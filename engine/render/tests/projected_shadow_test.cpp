// Projected shadows: the light and the camera fitted around the casters, the caster list and
// its records, the range and fade by the drawing camera's distance, and the receivers
// prepared once a frame whatever the number of viewports.
#include "engine/render/projected_shadow.h"

#include "engine/core/tests/data_test_support.h"
#include "engine/render/geometry_file_writer.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/renderable_object.h"
#include "engine/render/tests/render_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

class CountingReceiver : public ShadowReceiver {
public:
    int update() override {
        ++updates;
        if (shadow) seenRadius = shadow->projection().scaledRadius;
        return 1;
    }
    int isReceiving() override { return receiving; }
    void shadowGone() override {
        ++goneCalls;
        ShadowReceiver::shadowGone();
    }
    int updates = 0;
    int goneCalls = 0;
    int receiving = 1;
    // What a receiver that lays the projection reads when it is updated.
    const ProjectedShadow* shadow = nullptr;
    float seenRadius = 0.0f;
};

class Shadows : public testing::Test {
protected:
    void SetUp() override {
        GeometryFileSource f;
        f.nodes[0].halfExtent = Vec3{3, 4, 0, 1};
        f.nodes[0].radius = 5.0f;
        f.materials = {"paint"};
        for (float threshold : {0.01f, 0.1f, 1.0f})
            f.levels.push_back(GeometryLevelSource{threshold, {boxSurface(1, 1, 1, 0)}});
        PakWriter pak;
        pak.add("data\\rider.dxg", writeGeometryFile(f));
        files.addPak(pak, "shadow.pak");
        target.shown = {4.0f / 3.0f, 640, 480, 0, 0};
        view = new Camera(false);
        ASSERT_EQ(view->init(4.0f / 3.0f, 640, 480), view);
        target.camera = view;
        rider = createRenderableObject(true);
        ASSERT_NE(rider->load("rider", 0, 0), nullptr);
        shadow = new ProjectedShadow(true);
        shadow->init("shadowCaster1");
        shadow->addReceiver(&receiver);
    }
    void TearDown() override {
        shadow->release();
        rider->release();
        view->release();
    }
    void placeView(float distance) {
        const Vec3 at{0, 0, -distance, 1};
        view->setPose(&at, nullptr, nullptr, nullptr, nullptr);
    }

    test::FileSystemFixture files;
    test::StubTarget target;
    Camera* view = nullptr;
    RenderableObject* rider = nullptr;
    ProjectedShadow* shadow = nullptr;
    CountingReceiver receiver;
};

TEST_F(Shadows, ADirectionalLightFitsTheCameraAroundTheCastersBox) {
    Vec3 position{0, 0, 0, 1}, direction{0, -2, 0, 0};
    ASSERT_EQ(shadow->setLight(position, direction, ShadowProjection::KindDirectional), 1);
    EXPECT_FLOAT_EQ(direction.y, -1.0f) << "the direction comes back normalised";
    EXPECT_FLOAT_EQ(position.y, 800.0f);
    shadow->addCaster(rider, 4);
    shadow->tick(0.03f);
    ASSERT_EQ(shadow->prepareGeometry(), 1);
    ASSERT_NE(shadow->camera, nullptr);
    EXPECT_FLOAT_EQ(shadow->scaledRadius, 5.0f);
    EXPECT_FLOAT_EQ(shadow->inverseScaledRadius, 0.2f);
    EXPECT_NEAR(shadow->camera->fieldOfView,
                2.0f * std::acos(800.0f / std::sqrt(25.0f + 640000.0f)) * 57.29578f, 0.005f);
    EXPECT_NEAR(shadow->camera->fieldOfView, 0.716f, 0.005f);
    EXPECT_FLOAT_EQ(shadow->camera->position.y, 800.0f) << "800 feet back along the light from the centre";
    EXPECT_FLOAT_EQ(shadow->camera->projection.m[0][0], 0.2f);
    // The casters' centre lands in the texture's middle, their box edge on the last texel
    // inside the 128-texel texture's clear border.
    const float edge = 1.0f / 128.0f;
    const struct {
        Vec3 world;
        float u, v;
    } points[] = {{{0, 0, 0, 1}, 0.5f, 0.5f}, {{5, 0, 0, 1}, 1.0f - edge, 0.5f}, {{0, 0, 5, 1}, 0.5f, edge}};
    for (const auto& p : points) {
        Vec3 t;
        transformPoint(t, p.world, shadow->worldToTexture);
        EXPECT_NEAR(t.x, p.u, 1e-4f);
        EXPECT_NEAR(t.y, p.v, 1e-4f);
    }
    EXPECT_EQ(shadow->textureRect[2], 127);
    EXPECT_EQ(shadow->mipLevels, 7);
}

TEST_F(Shadows, AnUnknownLightKindChangesNothing) {
    Vec3 position{1, 2, 3, 1}, direction{0, -2, 0, 0};
    EXPECT_EQ(shadow->setLight(position, direction, 2), 0);
    EXPECT_EQ(direction.y, -2.0f);
    EXPECT_EQ(shadow->cameraKind, 1);
    EXPECT_EQ(shadow->setLight(position, direction, ShadowProjection::KindPoint), 1);
    EXPECT_EQ(position.x, 1.0f) << "a point light keeps its position";
}

TEST_F(Shadows, CastersKeepTheirRecordsForReuseAndTheirLevelWithinTheModels) {
    ASSERT_EQ(rider->lodCount(), 3);
    shadow->addCaster(rider, 4);
    EXPECT_EQ(shadow->caster(0)->level, 2) << "a model of 3 levels asked for level 4";
    ShadowCaster* record = shadow->caster(0);
    shadow->active = 1;
    EXPECT_EQ(shadow->removeCaster(rider), 0);
    EXPECT_EQ(shadow->active, 0) << "no caster, no shadow";
    EXPECT_EQ(shadow->removeCaster(rider), 0);
    shadow->addCaster(rider, 1);
    EXPECT_EQ(shadow->caster(0), record) << "the stored record is reused";
    EXPECT_EQ(shadow->caster(0)->level, 1);
}

TEST_F(Shadows, TheRangeAndFadeFollowTheDrawingCamerasDistance) {
    Vec3 position{0, 0, 0, 1}, direction{0, -1, 0, 0};
    shadow->setLight(position, direction, ShadowProjection::KindDirectional);
    shadow->addCaster(rider, 0);
    const struct {
        float distance;
        float fade;
        bool tooFar;
    } cases[] = {
        {450.0f, 0.0f, false}, {460.0f, 0.1916f, false}, {500.0f, 1.0f, false}, {501.0f, 1.0f, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        placeView(c.distance);
        shadow->tick(0.03f);
        shadow->prepareGeometry();
        EXPECT_NEAR(shadow->objectFade(), c.fade, 1e-3f);
        EXPECT_EQ(shadow->tooFar != 0, c.tooFar);
        EXPECT_EQ(shadow->usable(), !c.tooFar);
        EXPECT_EQ(shadow->projection().inFadeRange, !c.tooFar);
    }
    // With the default intensity the object receivers' alpha at 460 feet.
    placeView(460.0f);
    shadow->tick(0.03f);
    shadow->prepareGeometry();
    EXPECT_NEAR((1.0f - shadow->objectFade()) * shadow->projection().intensity / 255.0f, 0.536f, 1e-3f);
}

// A shadow laid at a share of the light's intensity: within 0 and 1, and none for a share
// that is not a number.
TEST_F(Shadows, TheStrengthScalesTheIntensityWithinItsRange) {
    Vec3 position{0, 0, 0, 1}, direction{0, -1, 0, 0};
    shadow->setLight(position, direction, ShadowProjection::KindDirectional);
    shadow->addCaster(rider, 0);
    placeView(100.0f);
    shadow->tick(0.03f);
    shadow->prepareGeometry();
    const float full = shadow->projection().intensity;
    ASSERT_GT(full, 0.0f);
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float strength;
        float share;
    } cases[] = {{0.75f, 0.75f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {2.0f, 1.0f},
                 {-1.0f, 0.0f},  {inf, 1.0f},  {-inf, 0.0f}, {std::nanf(""), 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strength);
        shadow->strength = c.strength;
        shadow->tick(0.03f);
        shadow->prepareGeometry();
        EXPECT_FLOAT_EQ(shadow->projection().intensity, full * c.share);
    }
}

TEST_F(Shadows, ReceiversArePreparedOncePerStepAndTheFirstDrawingDrawsNothing) {
    ProjectedShadow::shadowsBegun = false;
    Vec3 position{0, 0, 0, 1}, direction{0, -1, 0, 0};
    shadow->setLight(position, direction, ShadowProjection::KindDirectional);
    shadow->addCaster(rider, 0);
    placeView(10.0f);
    shadow->tick(0.03f);
    for (int viewport = 0; viewport < 2; ++viewport)
        shadow->prepareGeometry();
    EXPECT_EQ(receiver.updates, 1);
    EXPECT_EQ(shadow->active, 1);
    shadow->render3D();
    EXPECT_EQ(shadow->active, 0) << "the very first drawing only starts the shadows";
    shadow->tick(0.03f);
    receiver.receiving = 0;
    shadow->prepareGeometry();
    EXPECT_EQ(receiver.updates, 2);
    EXPECT_EQ(shadow->active, 0) << "nothing receives";
    EXPECT_FALSE(shadow->usable());
}

TEST_F(Shadows, ReceiversReadTheProjectionOfThisFramesFit) {
    Vec3 position{0, 0, 0, 1}, direction{0, -1, 0, 0};
    shadow->setLight(position, direction, ShadowProjection::KindDirectional);
    shadow->addCaster(rider, 0);
    receiver.shadow = shadow;
    placeView(10.0f);
    const struct {
        const char* what;
        float scale, radius;
    } frames[] = {{"the first frame", 1.0f, 5.0f}, {"the radius scaled since", 2.0f, 10.0f}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.what);
        shadow->setRadiusScale(f.scale);
        shadow->tick(0.03f);
        shadow->prepareGeometry();
        EXPECT_FLOAT_EQ(receiver.seenRadius, f.radius);
        EXPECT_FLOAT_EQ(shadow->projection().scaledRadius, f.radius);
    }
}

TEST_F(Shadows, ARemovedOrDestroyedReceiverIsNeverTouchedAgain) {
    Vec3 position{0, 0, 0, 1}, direction{0, -1, 0, 0};
    shadow->setLight(position, direction, ShadowProjection::KindDirectional);
    shadow->addCaster(rider, 0);
    placeView(10.0f);
    auto* dropped = new CountingReceiver;
    shadow->addReceiver(dropped);
    shadow->addReceiver(dropped);
    EXPECT_EQ(shadow->receivers.size(), 2u) << "a receiver is listed once";
    EXPECT_EQ(dropped->listedWith(), shadow);
    dropped->release();
    EXPECT_EQ(shadow->receivers.size(), 1u) << "a receiver that goes leaves the list";
    shadow->tick(0.03f);
    shadow->prepareGeometry();
    EXPECT_EQ(receiver.updates, 1);
    shadow->removeReceiver(&receiver);
    EXPECT_EQ(receiver.listedWith(), nullptr);
    EXPECT_EQ(receiver.goneCalls, 1);
    shadow->tick(0.03f);
    shadow->prepareGeometry();
    EXPECT_EQ(receiver.updates, 1) << "removed, it is not updated";
    EXPECT_EQ(shadow->active, 0) << "and nothing is left to receive";
    shadow->removeReceiver(&receiver);
    EXPECT_EQ(receiver.goneCalls, 1) << "removing it twice does nothing";
}

TEST_F(Shadows, ReceiversOutlivingTheirShadowForgetIt) {
    CountingReceiver left;
    auto* first = new ProjectedShadow(true);
    first->addReceiver(&left);
    first->release();
    EXPECT_EQ(left.listedWith(), nullptr);
    EXPECT_EQ(left.goneCalls, 1);
    // A receiver moved to another shadow leaves the first one's list.
    auto* second = new ProjectedShadow(true);
    second->addReceiver(&left);
    shadow->addReceiver(&left);
    EXPECT_TRUE(second->receivers.empty());
    EXPECT_EQ(left.listedWith(), shadow);
    second->release();
    EXPECT_EQ(left.goneCalls, 2) << "moving it dropped it from the first shadow";
}

TEST_F(Shadows, TheShadowCameraIsNamedAfterTheMaterialWhileTheShadowLives) {
    RenderStringTables tables;
    auto* named = new ProjectedShadow(true);
    named->init("shadowCaster2");
    const int row = tables.cameraNames.find("shadowCaster2");
    ASSERT_GE(row, 0) << "named before any material that draws through it loads";
    EXPECT_EQ(named->cameraRow, row);
    EXPECT_EQ(tables.cameraNames.column(row, 0), nullptr) << "no camera before the first preparation";
    named->addCaster(rider, 0);
    placeView(10.0f);
    named->tick(0.03f);
    ASSERT_EQ(named->prepareGeometry(), 1);
    ASSERT_NE(named->camera, nullptr);
    EXPECT_EQ(tables.cameraNames.column(row, 0), named->camera);
    named->release();
    EXPECT_EQ(tables.cameraNames.column(row, 0), nullptr) << "the name no longer reaches a freed camera";
}

// The caster pass draws through the shadow camera's view-projection; the receivers map the
// ground with worldToTexture. Each point of a caster must land on the same texel as the
// ground it shades: the ground reached from it along the light, for every sun and height.
TEST_F(Shadows, TheGroundUnderACasterMapsToTheTexelTheCasterIsDrawnOn) {
    const struct {
        Vec3 sun;
        float height;
    } cases[] = {{{0, -1, 0, 0}, 0.0f},     {{0, -1, 0, 0}, 6.0f},   {{0.5f, -1, 0, 0}, 4.0f},
                 {{0, -1, -0.7f, 0}, 8.0f}, {{1, -1, 1, 0}, 3.0f},   {{-0.3f, -1, 0.2f, 0}, 12.0f},
                 {{2, -1, 0, 0}, 2.0f},     {{0, -0.2f, 1, 0}, 1.0f}};
    for (const auto& c : cases) {
        Vec3 position{0, 0, 0, 1}, direction = c.sun;
        ASSERT_EQ(shadow->setLight(position, direction, ShadowProjection::KindDirectional), 1);
        shadow->clearCasters();
        shadow->addCaster(rider, 4);
        shadow->tick(0.03f);
        ASSERT_EQ(shadow->prepareGeometry(), 1);
        ASSERT_NE(shadow->camera, nullptr);
        // The frame's drawing: the casters go into the texture through this camera.
        const bool begun = ProjectedShadow::shadowsBegun;
        ProjectedShadow::shadowsBegun = true;
        shadow->render3D();
        ProjectedShadow::shadowsBegun = begun;
        const float r = shadow->scaledRadius;
        for (const Vec3 corner : {Vec3{0, 0, 0, 1}, Vec3{0.4f * r, 0.3f * r, -0.2f * r, 1},
                                  Vec3{-0.3f * r, -0.4f * r, 0.5f * r, 1}}) {
            // The caster pass: clip space, divided through, onto the texture's rows (v running
            // down) inside the one-texel border its viewport leaves.
            const auto& m = shadow->camera->viewProjection.m;
            Vec3 clip;
            for (int a = 0; a < 4; ++a)
                (&clip.x)[a] = corner.x * m[0][a] + corner.y * m[1][a] + corner.z * m[2][a] + m[3][a];
            ASSERT_GT(std::fabs(clip.w), 1e-6f);
            const float w = float(shadow->textureWidth), h = float(shadow->textureHeight);
            const float cu = (1.0f + (0.5f * clip.x / clip.w + 0.5f) * (w - 2)) / w,
                        cv = (1.0f + (0.5f - 0.5f * clip.y / clip.w) * (h - 2)) / h;
            // The ground the light carries that point onto, c.height below it.
            const float t = c.height / -direction.y;
            const Vec3 ground{corner.x + direction.x * t, corner.y - c.height, corner.z + direction.z * t, 1};
            Vec3 g;
            transformPoint(g, ground, shadow->worldToTexture);
            SCOPED_TRACE(testing::Message()
                         << "sun " << c.sun.x << "," << c.sun.y << "," << c.sun.z << " height " << c.height
                         << " corner " << corner.x << "," << corner.y << "," << corner.z);
            EXPECT_NEAR(g.x, cu, 2e-3f);
            EXPECT_NEAR(g.y, cv, 2e-3f);
        }
    }
}

} // namespace
} // namespace engine
