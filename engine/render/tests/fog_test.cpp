#include "engine/render/distance_fade.h"
#include "engine/render/fog.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(FogTest, TheRangeFollowsVisibilityAndHaziness) {
    const struct {
        float visibility, haziness, start, end;
    } cases[] = {{1.0f, 0.5f, 352, 768}, {0.0f, 0.5f, 0, 64}, {1.0f, 1.0f, 0, 768}, {2.0f, -1.0f, 704, 768}};
    for (const auto& c : cases) {
        Fog fog(true);
        fog.init(0xFF808080u, c.visibility, c.haziness, 768, 64, 64);
        EXPECT_FLOAT_EQ(fog.fogEnd, c.end) << c.visibility << "," << c.haziness;
        EXPECT_FLOAT_EQ(fog.fogStart, c.start) << c.visibility << "," << c.haziness;
        EXPECT_EQ(fog.enabled, 1);
    }
}

TEST(FogTest, ColoursAreGammaCorrectedByteByByte) {
    const struct {
        std::uint32_t in, out;
    } cases[] = {{0x07070707u, 0},
                 {0xFAFAFAFAu, 0xFFFFFFFFu},
                 {0x80808080u, 0x7B7B7B7Bu},
                 {0xC8C8C8C8u, 0xC8C8C8C8u},
                 {0xFF0880C8u, 0xFF007BC8u}};
    for (const auto& c : cases)
        EXPECT_EQ(Fog::gammaCorrect(c.in), c.out) << std::hex << c.in;
    Fog fog(true);
    fog.init(0xFF808080u, 1, 0.5f, 768, 64, 64);
    EXPECT_EQ(fog.colour, 0xFF7B7B7Bu);
    for (int i = 0; i < 3; ++i)
        fog.setRanges(500, 50, 64);
    EXPECT_EQ(fog.colour, 0xFF7B7B7Bu) << "re-applying does not correct again";
    EXPECT_FLOAT_EQ(fog.fogEnd, 500.0f);
}

TEST(FogTest, AFadeReachesItsTargetOnTheTickThatEndsIt) {
    Fog fog(true);
    fog.init(0xFF000000u, 0.0f, 0.0f, 768, 64, 64);
    fog.set(0xFFC8C8C8u, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(fog.colour, 0xFF000000u) << "a fade starts on the next tick";
    int ticks = 0;
    while (fog.fadeLeft > 0.0f && ticks < 100) {
        fog.tick(1.0f / 30.0f);
        ++ticks;
    }
    EXPECT_EQ(ticks, 30);
    EXPECT_EQ(fog.colour, 0xFFC8C8C8u);
    EXPECT_EQ(fog.visibility, 1.0f);
    fog.reset();
    EXPECT_EQ(fog.colour, 0xFF000000u);
    EXPECT_EQ(fog.visibility, 0.0f);
}

TEST(FogTest, ALongStepNeverCarriesTheFadePastItsTarget) {
    Fog fog(true);
    fog.init(0xFF000000u, 0.0f, 0.0f, 768, 64, 64);
    fog.set(0xFFC8C8C8u, 1.0f, 1.0f, 1.0f);
    // Steps of 0.3 s leave 0.1 s before the last one.
    for (int i = 0; i < 4; ++i) {
        fog.tick(0.3f);
        EXPECT_LE(fog.visibility, 1.0f) << i;
        EXPECT_LE(fog.colour & 0xFFu, 0xC8u) << i;
    }
    EXPECT_EQ(fog.colour, 0xFFC8C8C8u);
}

// Records what the fog hands to the view being drawn.
struct RecordingFogTarget : FogTarget {
    float farClip = -1, start = -1, end = -1;
    std::uint32_t fogColour = 0, clearColour = 0;
    int enables = 0;
    void setFarClip(float d) override { farClip = d; }
    void setFogRange(float s, float e) override {
        start = s;
        end = e;
    }
    void enableFog(std::uint32_t c) override {
        fogColour = c;
        ++enables;
    }
    void setClearColour(std::uint32_t c) override { clearColour = c; }
};

TEST(FogTest, TheViewGetsTheRangeAsItsFarClipAndTheColourWhileEnabled) {
    RecordingFogTarget view;
    Fog fog(true);
    fog.setTarget(&view);
    fog.init(0xFF808080u, 1.0f, 0.5f, 768, 64, 64);
    EXPECT_EQ(view.clearColour, 0xFF7B7B7Bu) << "the clear colour follows at once";
    fog.prepareGeometry();
    EXPECT_FLOAT_EQ(view.farClip, 768.0f);
    EXPECT_FLOAT_EQ(view.start, 352.0f);
    EXPECT_FLOAT_EQ(view.end, 768.0f);
    fog.render3D();
    EXPECT_EQ(view.enables, 1);
    EXPECT_EQ(view.fogColour, 0xFF7B7B7Bu);
    fog.set(0xFFC8C8C8u, 0.5f, 0.5f, 3.0f);
    EXPECT_EQ(view.clearColour, 0xFF7B7B7Bu) << "a fade hands nothing over before its first tick";
    fog.tick(1.0f);
    fog.prepareGeometry();
    EXPECT_FLOAT_EQ(view.farClip, 64 + 704 * 0.75f);
    EXPECT_NE(view.clearColour, 0xFF7B7B7Bu);
    fog.enabled = 0;
    fog.render3D();
    fog.enabled = 1;
    fog.deactivate();
    fog.render3D();
    EXPECT_EQ(view.enables, 1) << "a disabled or inactive fog leaves the fog states alone";
}

TEST(DistanceFadeTest, AResetGoesBackToTheSetUp) {
    DistanceFade fade(true);
    fade.setup(250, 500, 1, 1000);
    fade.startFadeDistance = 10;
    fade.farPlaneDistance = 20;
    fade.reset();
    EXPECT_EQ(fade.startFadeDistance, 250.0f);
    EXPECT_EQ(fade.endFadeDistance, 500.0f);
    EXPECT_EQ(fade.farPlaneDistance, 1000.0f);
}

} // namespace
} // namespace engine
