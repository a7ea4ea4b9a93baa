// The sun flare: where the sun stands on the screen, how visible it is, the rectangle it
// asks to be measured and how the measurement fades the sprite.
#include "engine/render/sun_flare.h"

#include "engine/core/tests/math_test_support.h"
#include "engine/world/tests/camera_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

using test::lookingAt;
using test::v;

// A camera at the origin looking along +z over 90 degrees: a direction (x, y, 1) lands at
// x and y times the half screen from the centre (x; y scaled by the 4:3 projection).
class SunOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        camera = lookingAt(v(0, 0, 0), v(0, 0, 10), 90, 1000);
        flare.setup("flare", nullptr, v(0, -1, 0), 4, 4, 128, 128, 2, 255, 200, 100, 255, false);
        flare.setRenderCamera(&camera);
    }
    // The sun seen along (x, 0, 1).
    void sunToward(float x, float z = 1) {
        flare.sunDirection = Vec3{-x, 0, -z, 0};
        normalize3(flare.sunDirection, flare.sunDirection);
        flare.prepareGeometry();
    }

    SearchCamera camera;
    SunFlare flare;
};

TEST_F(SunOnScreen, VisibilityFallsWithTheDistanceFromTheCentre) {
    const struct {
        const char* what;
        float x, z;
        int inView;
        float screenX, visibility;
    } cases[] = {
        {"at the centre", 0, 1, 1, 320, 1},
        {"200 pixels right", 0.625f, 1, 1, 520, 0.5f},
        {"just off the screen, inside the wider volume", 1.1f, 1, 1, 672, 1 - 352 * 0.0025f},
        {"beyond the wider volume", 1.3f, 1, 0, 736, 1 - 416 * 0.0025f},
        {"behind the camera", 0, -1, 0, 320, 0},
    };
    for (const auto& c : cases) {
        sunToward(c.x, c.z);
        EXPECT_EQ(flare.sunInView, c.inView) << c.what;
        if (c.z > 0) {
            EXPECT_NEAR(flare.sunScreenX, c.screenX, 0.05f) << c.what;
            EXPECT_NEAR(flare.sunScreenY, 240, 0.05f) << c.what;
        }
        EXPECT_NEAR(flare.visibility, c.visibility, 1e-4f) << c.what;
    }
}

TEST_F(SunOnScreen, ASunAboveTheHorizonStandsAboveTheScreenCentre) {
    for (const float up : {0.25f, -0.25f}) {
        flare.sunDirection = Vec3{0, -up, -1, 0};
        normalize3(flare.sunDirection, flare.sunDirection);
        flare.prepareGeometry();
        // Rows count down from the top: 240 - 320 x 0.25 above the centre, + below it.
        EXPECT_NEAR(flare.sunScreenY, 240 - 320 * up, 0.05f) << up;
    }
}

TEST_F(SunOnScreen, TheMeasurementSetsTheNextFramesAlphaAndFadesOutOfView) {
    sunToward(20.5f / 320 - 1); // 20.5 pixels from the left edge
    flare.render3D();
    EXPECT_TRUE(flare.retrieveQueued);
    EXPECT_TRUE(flare.spriteQueued);
    EXPECT_EQ(flare.sample.left, 12);
    EXPECT_EQ(flare.sample.right, 28);
    EXPECT_EQ(flare.sample.top, 232);
    EXPECT_EQ(flare.sprite.alpha, 0) << "nothing measured yet";
    EXPECT_EQ(flare.sprite.x, -235) << "20.5 - 128 x 4 / 2, toward zero";
    sunToward(-1.0f); // on the edge: half the rectangle off the screen
    flare.render3D();
    const SunFlare::Rectangle r = flare.clampedSample();
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 8);
    flare.measured(r.area(), 0.5f);
    EXPECT_FLOAT_EQ(flare.onScreen, 127.5f);
    EXPECT_EQ(flare.sprite.alpha, 114);
    EXPECT_EQ(flare.sprite.colours[2] >> 24, 114u);
    EXPECT_FLOAT_EQ(flare.openSky, 0.5f);
    flare.render3D();
    EXPECT_EQ(flare.sprite.alpha, 105) << "(0.75 x 114 + 0.25 x 127.5) x 0.9";
    EXPECT_EQ(flare.onScreen, 0.0f);
    sunToward(0, -1);
    flare.render3D();
    EXPECT_FALSE(flare.retrieveQueued);
    EXPECT_FALSE(flare.spriteQueued);
    EXPECT_EQ(flare.sprite.alpha, 70) << "out of view it fades";
    flare.sprite.update(0);
    flare.sprite.scaleX = 1;
    flare.render3D();
    EXPECT_EQ(flare.sprite.scaleX, 4.0f) << "a faded flare gets its scale back";
}

TEST_F(SunOnScreen, AHiddenSpriteIsStillMeasured) {
    flare.setup("flare", nullptr, v(0, 0, -1), 4, 4, 128, 128, 1, 255, 255, 255, 255, true);
    flare.prepareGeometry();
    flare.render3D();
    EXPECT_TRUE(flare.retrieveQueued);
    EXPECT_FALSE(flare.spriteQueued);
}

TEST(SunFlareDisplay, TheSampleAndTheDisplayScaleFollowTheScreen) {
    const struct {
        const char* what;
        SunFlareDisplay display;
        float scaleX, scaleY;
        int sampleW, sampleH;
    } cases[] = {
        {"the layout size", {640, 480, 640, 480, 640, 480, 1, 7}, 1, 1, 16, 16},
        {"twice the settings' size", {1280, 960, 640, 480, 1280, 960, 1, 7}, 4, 4, 64, 64},
        {"the settings' size", {1024, 768, 1024, 768, 1024, 768, 1, 9}, 1.6f, 1.6f, 25, 25},
        {"wide mode 2", {720, 480, 720, 480, 720, 480, 2, 2}, 0.84375f, 1, 13, 16},
        {"wide mode 3", {1280, 720, 1280, 720, 1280, 720, 2, 3}, 1.5f, 1.5f, 24, 24},
        {"wide mode 4", {1920, 540, 1920, 540, 1920, 540, 2, 4}, 2.25f, 1.125f, 36, 18},
        {"another wide mode", {1280, 720, 1280, 720, 1280, 720, 2, 9}, 1, 1, 16, 16},
    };
    for (const auto& c : cases) {
        SunFlare flare;
        flare.setDisplay(c.display);
        EXPECT_FLOAT_EQ(flare.sprite.displayScaleX, c.scaleX) << c.what;
        EXPECT_FLOAT_EQ(flare.sprite.displayScaleY, c.scaleY) << c.what;
        EXPECT_EQ(flare.sprite.sampleWidth, c.sampleW) << c.what;
        EXPECT_EQ(flare.sprite.sampleHeight, c.sampleH) << c.what;
    }
}

} // namespace
} // namespace engine
