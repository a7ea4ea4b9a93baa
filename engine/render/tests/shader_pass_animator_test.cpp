// Pass animators with the worked values of their rules: UV scrolling and rotation into the
// texture matrix registers, texture frames with looping, stopping and reverse loops, the
// colour fader and the frame cross-fade; kinds made by name; per-instance copies.
#include "engine/render/shader_pass_animator.h"

#include "engine/core/data/param_file.h"
#include "engine/core/math/trig_tables.h"
#include "engine/render/render_string_tables.h"
#include "engine/render/tests/render_test_support.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using test::TestPass;
using test::TestVertexData;

class Animators : public testing::Test {
protected:
    void SetUp() override {
        auto* data = new TestVertexData;
        for (std::int32_t reg : {-84, -83, -82, -81, -63, -62, -61})
            data->constants.push_back({reg, {1, 1, 1, 1}});
        set.vertex = ObjectRef<VertexAnimationData>::adopt(data);
        set.texture[0] = ObjectRef<TextureAnimationData>::adopt(new TextureAnimationData);
    }
    const float* reg(std::int32_t r) { return set.vertex->constant(r); }
    ParamFile& section(const char* text) {
        file.loadText(std::string("[A]\n") + text);
        file.selectSection("A");
        return file;
    }

    RenderStringTables tables;
    ShaderPassAnimationSet set;
    TestPass pass;
    ParamFile file;
};

TEST_F(Animators, UvVelocityMovesHalfAUnitASecondAndWrapsAtTheMaximum) {
    ShaderPassUvAnimator uv;
    uv.read(section("uVelocity=0.5\nuMax=1\nvCenter=0.25"), 0);
    uv.update(0, nullptr, set, pass);
    EXPECT_FLOAT_EQ(reg(-82)[0], 0.0f);
    EXPECT_FLOAT_EQ(reg(-82)[1], 0.25f);   // the offsets start at the centres
    EXPECT_FLOAT_EQ(reg(-82)[3], 1.0f);    // fourth components stay
    EXPECT_NEAR(reg(-84)[0], 1.0f, 1e-6f); // the first update writes the rotation rows too
    EXPECT_NEAR(reg(-83)[1], 1.0f, 1e-6f);
    uv.update(1000, nullptr, set, pass);
    EXPECT_FLOAT_EQ(reg(-82)[0], 0.5f);
    uv.update(1000, nullptr, set, pass); // the same millisecond: nothing
    EXPECT_FLOAT_EQ(reg(-82)[0], 0.5f);
    uv.update(2500, nullptr, set, pass);
    EXPECT_FLOAT_EQ(reg(-82)[0], 0.25f);
}

TEST_F(Animators, UvRotationIsBroughtIntoRangeByOneTurn) {
    ShaderPassUvAnimator uv;
    uv.read(section("angle=3.0\nuvAngularRate=1\nuseProjectionMatrix=1"), 0);
    uv.update(0, nullptr, set, pass);
    uv.update(4000, nullptr, set, pass);
    EXPECT_NEAR(uv.angle, 0.7168145f, 1e-5f);
    float s, c;
    coarseSinCos(uv.angle, s, c);
    EXPECT_FLOAT_EQ(reg(-84)[0], c);
    EXPECT_FLOAT_EQ(reg(-84)[1], -s);
    // With the projection matrix the second row is row 3 and row 2 is left alone.
    EXPECT_FLOAT_EQ(reg(-82)[0], s);
    EXPECT_FLOAT_EQ(reg(-83)[0], 1.0f);
    EXPECT_FLOAT_EQ(reg(-81)[0], 0.0f); // the translation row
}

TEST_F(Animators, TextureFramesLoopStopAndRunBack) {
    const struct {
        const char* name;
        const char* keys;
        float seconds[3];
        float frames[3];
    } cases[] = {
        {"looping", "animatedMapFramesPerSecond=5", {1.9f, 0.3f, 0}, {9.5f, 1.0f, 1.0f}},
        {"stops on the last frame",
         "animatedMapFramesPerSecond=5\nanimatedMapLooping=0",
         {1.9f, 0.3f, 5},
         {9.5f, 9, 9}},
        {"reverse loop",
         "animatedMapFramesPerSecond=10\nanimatedMapReverseLoopOnEnd=1",
         {0.9f, 0.5f, 0.6f},
         {9, 5, 1}},
        {"loop to frame",
         "animatedMapFramesPerSecond=10\nanimatedMapLoopOnEndToFrame=6",
         {1.2f, 0, 0},
         {8, 8, 8}},
        {"suffixed keys of the stage",
         "animatedMapFramesPerSecond=5\nanimatedMapFramesPerSecond_1=1",
         {2, 0, 0},
         {2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShaderPassTextureFrameAnimator frames;
        frames.read(section(c.keys), 0);
        for (int i = 0; i < 3; ++i) {
            frames.advance(c.seconds[i], 10, set);
            EXPECT_NEAR(set.texture[0]->currentFrame, c.frames[i], 1e-4f) << "step " << i;
        }
    }
}

TEST_F(Animators, ReverseLoopRunsBackDownToZeroAndUpAgain) {
    ShaderPassTextureFrameAnimator frames;
    frames.read(section("animatedMapFramesPerSecond=10\nanimatedMapReverseLoopOnEnd=1"), 0);
    frames.advance(1.0f, 10, set); // reaches 10: back to 9, running backwards
    EXPECT_FLOAT_EQ(set.texture[0]->currentFrame, 9.0f);
    frames.advance(0.9f, 10, set);
    EXPECT_NEAR(set.texture[0]->currentFrame, 0.0f, 1e-4f);
    frames.advance(0.02f, 10, set); // below 0: forwards again
    EXPECT_NEAR(set.texture[0]->currentFrame, 0.2f, 1e-4f);
    frames.advance(0.1f, 10, set);
    EXPECT_NEAR(set.texture[0]->currentFrame, 1.2f, 1e-4f);
}

TEST_F(Animators, AFrameAnimatorWithoutFramesLeavesTheFrameAlone) {
    ShaderPassTextureFrameAnimator frames;
    frames.read(section("animatedMapInitialFrame=3"), 0);
    frames.advance(10.0f, 0, set);
    EXPECT_FLOAT_EQ(set.texture[0]->currentFrame, 3.0f);
}

TEST_F(Animators, ColourFaderWritesHalfwayThenTheTargetAndStops) {
    ShaderPassColorScaleAnimator fader;
    fader.read(section("CurrentColorScale=0,0,0,0\nOriginalColorScale=1,2,4,1\nFadeBlue=0"), 1);
    EXPECT_FLOAT_EQ(fader.reciprocal[2], 0.25f);
    fader.startFade({1, 1, 1, 1}, 1000, 2000);
    fader.update(1500, nullptr, set, pass);
    // Stage 1 drives register -62; the blue switch keeps the second component.
    EXPECT_FLOAT_EQ(reg(-62)[0], 0.5f);
    EXPECT_FLOAT_EQ(reg(-62)[1], 1.0f);
    EXPECT_FLOAT_EQ(reg(-62)[2], 0.5f);
    EXPECT_FLOAT_EQ(fader.scaled[0], 0.5f);
    EXPECT_TRUE(fader.fading);
    fader.update(2500, nullptr, set, pass);
    EXPECT_FALSE(fader.fading);
    EXPECT_FLOAT_EQ(reg(-62)[3], 1.0f);
    EXPECT_EQ(fader.current, (std::array<float, 4>{1, 0, 1, 1}));
}

TEST_F(Animators, LerpWritesTheFrameFractionIntoTheColourScaleAlpha) {
    set.texture[0]->currentFrame = 2.25f;
    for (const auto& [direction, alpha] : {std::pair{"1", 0.25f}, std::pair{"0", 0.75f}}) {
        ShaderPassTextureLerpAnimator lerp;
        lerp.read(section((std::string("Direction=") + direction).c_str()), 0);
        lerp.update(10, nullptr, set, pass);
        EXPECT_FLOAT_EQ(reg(-63)[3], alpha);
    }
}

TEST_F(Animators, KindsAreMadeByNameAndNamesFindTheirAnimator) {
    std::unique_ptr<ShaderPassAnimator> uv = tables.animatorKinds.create("uvanimation");
    ASSERT_NE(uv, nullptr);
    EXPECT_NE(dynamic_cast<ShaderPassUvAnimator*>(uv.get()), nullptr);
    EXPECT_EQ(uv->kindRow, 0);
    EXPECT_EQ(tables.animatorKinds.create("Wobble"), nullptr);
    uv->read(section("Name=River"), 0);
    const int row = tables.animatorNames.find("river");
    ASSERT_GE(row, 0);
    EXPECT_EQ(tables.animatorNames.column(row, 0), uv.get());
    std::unique_ptr<ShaderPassAnimator> copy = uv->clone();
    EXPECT_TRUE(copy->isSameAs(*uv));
    copy.reset(); // a clone going leaves the name with the original
    EXPECT_EQ(tables.animatorNames.column(row, 0), uv.get());
    uv.reset();
    EXPECT_EQ(tables.animatorNames.column(row, 0), nullptr);
}

TEST_F(Animators, PerInstanceCopiesHoldOnlyTheUniqueParts) {
    TestPass p;
    p.textureMapCount = 2;
    file.loadText(
        "[ShaderPass_1]\nTextureAnimation=unique\nTextureAnimation_2=shared\nVertexAnimation=unique\n"
        "numAnimators=1\n[ShaderPass_1_Animator_1]\nAlgorithm=UVAnimation\nanimatesWhilePaused=1\n");
    file.selectSection("ShaderPass_1");
    p.readAnimations(file, 0);
    ASSERT_NE(p.animation, nullptr);
    EXPECT_EQ(p.animation->needsInstanceCopies, 1);
    EXPECT_EQ(p.animation->animatesWhilePaused, 1);
    const int keyA = 0, keyB = 0;
    p.addInstance(&keyB);
    p.addInstance(&keyA);
    p.addInstance(&keyA);
    ASSERT_EQ(p.instances.size(), 2u);
    EXPECT_LT(reinterpret_cast<std::uintptr_t>(p.instances[0].key),
              reinterpret_cast<std::uintptr_t>(p.instances[1].key));
    ShaderPassAnimationSet* copy = p.getInstanceAnimation(&keyA);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, p.animation.get());
    EXPECT_TRUE(copy->texture[0]);
    EXPECT_FALSE(copy->texture[1]); // shared: not copied
    EXPECT_TRUE(copy->vertex);
    EXPECT_EQ(copy->animators.size(), 1u);
    const int stranger = 0;
    EXPECT_EQ(p.getInstanceAnimation(&stranger), nullptr);
    EXPECT_EQ(p.getInstanceAnimation(nullptr), p.animation.get());
    // The frame drawn comes from the first instance copy.
    p.instances[0].set->texture[0]->currentFrame = 4.0f;
    EXPECT_FLOAT_EQ(p.getTextureFrame(0), 4.0f);
}

TEST_F(Animators, PassesNamingOneTextureAnimationShareItsData) {
    auto* first = new TestPass;
    TestPass second;
    first->textureMapCount = second.textureMapCount = 1;
    file.loadText("[ShaderPass_1]\nTextureAnimation_1=Flow\n");
    file.selectSection("ShaderPass_1");
    first->readAnimations(file, 0);
    second.readAnimations(file, 0);
    ASSERT_TRUE(first->animation && second.animation);
    EXPECT_EQ(first->animation->texture[0].get(), second.animation->texture[0].get());
    const int row = tables.textureSharing.find("flow");
    EXPECT_EQ(tables.textureSharing.column(row, 0), first);
    // The owner going clears its sharing row; the data lives on with the other pass.
    first->release();
    EXPECT_EQ(tables.textureSharing.column(row, 0), nullptr);
    EXPECT_TRUE(second.animation->texture[0]);
}

TEST_F(Animators, AnimatorsWithoutAnimationDataAreNotKept) {
    TestPass p;
    file.loadText("[ShaderPass_1]\nnumAnimators=1\n[ShaderPass_1_Animator_1]\nAlgorithm=UVAnimation\n");
    file.selectSection("ShaderPass_1");
    p.readAnimations(file, 0);
    EXPECT_EQ(p.animation, nullptr);
}

// A count of animators past what any pass drives reads 16 of them and no more, at once.
TEST_F(Animators, AHugeAnimatorCountReadsSixteen) {
    TestPass p;
    p.textureMapCount = 1;
    file.loadText("[ShaderPass_1]\nTextureAnimation=unique\nnumAnimators=2147483647\n"
                  "[ShaderPass_1_Animator_1]\nAlgorithm=UVAnimation\n");
    file.selectSection("ShaderPass_1");
    p.readAnimations(file, 0);
    ASSERT_NE(p.animation, nullptr);
    EXPECT_EQ(p.animation->animators.size(), 16u);
}

} // namespace
} // namespace engine
