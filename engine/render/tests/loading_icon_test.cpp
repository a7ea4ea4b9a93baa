#include "engine/render/loading_icon.h"

#include "engine/core/data/param_file.h"
#include "engine/core/tests/data_test_support.h"
#include "platform/os/trace.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using engine::LoadingIcon;
using engine::LoadingIconAnimation;
using engine::ParamSectionSource;
using A = engine::LoadingIconAnimation;

struct Sprite {
    float x, y, w, h;
    std::uint32_t argb;
    int frame;
};

// Records the sprites it is asked to draw; its clock is the test's.
class TestIcon : public LoadingIcon {
public:
    void drawSprite(const LoadingIconAnimation&, const engine::LoadingIconFrame& frame, float x, float y,
                    float w, float h, std::uint32_t argb) override {
        sprites.push_back({x, y, w, h, argb, int(&frame - frames.data())});
    }
    std::uint32_t now() const override { return clock; }

    // Reads a package's text as the load would.
    int read(const engine::LoadingIconPackage& package) {
        engine::ParamFile file;
        file.loadText(engine::writeLoadingIconInfo(package));
        return readInfo(file);
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            clock += TickMilliseconds;
            for (auto& a : animations)
                advanceAnimation(a, clock);
        }
    }

    std::uint32_t clock = 1000;
    std::vector<Sprite> sprites;
};

engine::LoadingIconPackage package(const ParamSectionSource& animation, int frames = 18) {
    engine::LoadingIconPackage p;
    p.general.set("NumberOfFrames", frames).set("NumberOfAnimations", 1);
    p.animations.push_back(animation);
    return p;
}

TEST(LoadingIcon, MoveTimeGivesPerTickSteps) {
    const struct {
        float seconds, stepX, stepY;
    } cases[] = {{1.0f, 1.7f, -0.85f}, {2.0f, 0.85f, -0.425f}, {0.5f, 3.4f, -1.7f}};
    for (const auto& c : cases) {
        LoadingIconAnimation a;
        a.xHigh = 100.0f;
        a.yEnd = -50.0f;
        a.state = 0xFFFF;
        a.setMoveTime(c.seconds);
        EXPECT_NEAR(a.step[A::X], c.stepX, 1e-5f) << c.seconds;
        EXPECT_NEAR(a.step[A::Y], c.stepY, 1e-5f) << c.seconds;
        EXPECT_EQ(a.state, 0xFFFF & ~0x06) << "only the movement bits clear";
    }
}

TEST(LoadingIcon, NonPositiveTimeStopsOnlyItsTrack) {
    for (const float seconds : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        LoadingIconAnimation a;
        a.xHigh = 10.0f;
        a.sizeXLow = a.sizeYLow = 0.0f;
        a.sizeXHigh = 8.0f;
        a.sizeYHigh = 4.0f;
        a.setMoveTime(1.0f);
        a.step[A::SizeX] = 5.0f;
        a.setSizeTime(seconds);
        EXPECT_EQ(a.state, A::done(A::SizeX) | A::done(A::SizeY));
        EXPECT_EQ(a.step[A::SizeX], 0.0f);
        EXPECT_EQ(a.step[A::SizeY], 0.0f);
        EXPECT_NEAR(a.step[A::X], 10.0f / 58.82353f, 1e-6f) << "the movement track is untouched";

        a.setSizeTime(0.5f);
        EXPECT_EQ(a.state, 0);
        EXPECT_NEAR(a.step[A::SizeX], 8.0f / (0.5f * 58.82353f), 1e-6f);
        EXPECT_NEAR(a.step[A::SizeY], 4.0f / (0.5f * 58.82353f), 1e-6f);
    }
}

TEST(LoadingIcon, FrameTracksByLoopAndReverse) {
    const struct {
        const char* name;
        int start, end, loop, reverse;
        std::vector<float> frames; // after each tick
    } cases[] = {
        // Frames 3..1: first 0, last 2, decreasing from frame 0: done at once without loop.
        {"decreasing, no loop", 3, 1, 0, 0, {0, 0, 0}},
        // With loop it jumps to frame 2 on the first tick and counts down; reaching frame 0
        // starts it over at once.
        {"decreasing, loop", 3, 1, 1, 0, {2, 1, 2, 1}},
        {"increasing, loop", 1, 3, 1, 0, {1, 0, 1, 0}},
        {"increasing, loop and reverse", 1, 3, 1, 1, {1, 2, 1, 0, 1, 2}},
        {"increasing, no loop", 1, 3, 0, 0, {1, 2, 2, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestIcon icon;
        ParamSectionSource a;
        // One pass of two frames' steps over two ticks: a step of 1 per tick.
        a.set("StartFrame", c.start).set("EndFrame", c.end).set("LoopAnimation", c.loop);
        a.set("ReversableAnimation", c.reverse).set("AnimateTime", 2.0f / LoadingIcon::TicksPerSecond);
        ASSERT_EQ(icon.read(package(a)), 1);
        EXPECT_FLOAT_EQ(icon.animations[0].current[A::Frame], 0.0f);
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            icon.tick();
            EXPECT_NEAR(icon.animations[0].current[A::Frame], c.frames[i], 1e-4f) << "tick " << i + 1;
        }
    }
}

TEST(LoadingIcon, ALoopedEighteenFrameAnimationNeverShowsItsLastFrame) {
    for (int reverse : {0, 1}) {
        TestIcon icon;
        ParamSectionSource a;
        a.set("StartFrame", 1)
            .set("EndFrame", 18)
            .set("LoopAnimation", 1)
            .set("ReversableAnimation", reverse);
        a.set("AnimateTime", 1.0f);
        ASSERT_EQ(icon.read(package(a)), 1);
        EXPECT_NEAR(icon.animations[0].step[A::Frame], 17.0f / 58.82353f, 1e-5f);
        bool sawLast = false;
        for (int i = 0; i < 200; ++i) {
            icon.tick();
            icon.drawAnimation(icon.animations[0]);
            sawLast = sawLast || icon.sprites.back().frame == 17;
        }
        EXPECT_EQ(sawLast, reverse == 1) << "reverse " << reverse;
    }
}

TEST(LoadingIcon, MovementSizeAndOpacityTracks) {
    TestIcon icon;
    ParamSectionSource a;
    const float twoTicks = 2.0f / LoadingIcon::TicksPerSecond;
    a.set("StartPosX", 100.0f).set("EndPosX", 50.0f).set("StartPosY", 10.0f).set("EndPosY", 30.0f);
    a.set("MoveTime", twoTicks).set("LoopMovement", 1).set("ReversableMovement", 1);
    a.set("StartSizeX", 8.0f).set("EndSizeX", 16.0f).set("SizeTime", twoTicks);
    a.set("StartOpacity", 50.0f).set("EndOpacity", 150.0f).set("OpacityTime", twoTicks);
    ASSERT_EQ(icon.read(package(a)), 1);
    A& an = icon.animations[0];
    // A decreasing x track starts at its low end, which it runs towards: it turns at once.
    EXPECT_FLOAT_EQ(an.current[A::X], 50.0f);
    EXPECT_FLOAT_EQ(an.current[A::Y], 10.0f);
    icon.tick();
    EXPECT_FLOAT_EQ(an.current[A::Y], 20.0f);
    EXPECT_FLOAT_EQ(an.current[A::SizeX], 12.0f);
    EXPECT_FLOAT_EQ(an.current[A::SizeY], 32.0f); // its default range has no length: done
    icon.tick();
    EXPECT_FLOAT_EQ(an.current[A::Y], 30.0f);
    EXPECT_FLOAT_EQ(an.current[A::SizeX], 16.0f);
    EXPECT_NE(an.state & A::done(A::SizeX), 0);
    icon.tick();
    EXPECT_FLOAT_EQ(an.current[A::Y], 20.0f); // turned round, back towards its start
    EXPECT_FLOAT_EQ(an.current[A::Opacity], 1.5f);
    icon.drawAnimation(an);
    EXPECT_EQ(icon.sprites.back().argb >> 24, 255u); // opacity above 1 stays opaque
}

TEST(LoadingIcon, AStartDelayHoldsTheAnimationStill) {
    TestIcon icon;
    ParamSectionSource a;
    a.set("StartTime", 0.5f).set("StartPosY", 0.0f).set("EndPosY", 100.0f).set("MoveTime", 1.0f);
    ASSERT_EQ(icon.read(package(a)), 1);
    icon.start();
    icon.tick(29); // 493 ms
    EXPECT_FLOAT_EQ(icon.animations[0].current[A::Y], 0.0f);
    icon.tick();
    EXPECT_GT(icon.animations[0].current[A::Y], 0.0f);
    EXPECT_EQ(icon.animations[0].state & A::WaitingForStart, 0);
}

TEST(LoadingIcon, SpritesAreCentredBelowTheirPositionWithTheirColour) {
    TestIcon icon;
    ParamSectionSource a;
    a.set("ReferenceName", "spinner").set("StartPosX", 320.0f).set("EndPosX", 320.0f);
    a.set("StartPosY", 240.0f).set("EndPosY", 240.0f).set("StartOpacity", 50.0f).set("EndOpacity", 50.0f);
    ASSERT_EQ(icon.read(package(a, 1)), 1);
    icon.drawAnimation(icon.animations[0]);
    ASSERT_EQ(icon.sprites.size(), 1u);
    EXPECT_FLOAT_EQ(icon.sprites[0].x, 304.0f);
    EXPECT_FLOAT_EQ(icon.sprites[0].y, 239.0f);
    EXPECT_FLOAT_EQ(icon.sprites[0].w, 32.0f);
    EXPECT_EQ(icon.sprites[0].argb, 0x7FFFFFFFu);

    icon.setAnimationColor("spinner", 0x123456);
    icon.setAnimationPosition("spinner", 100, 100);
    icon.setAnimationSize("Spinner", 1, 1); // names are case-sensitive
    icon.setAnimationOpacity("nothing", 0);
    icon.drawAnimation(icon.animations[0]);
    EXPECT_EQ(icon.sprites[1].argb, 0x7F123456u);
    EXPECT_FLOAT_EQ(icon.sprites[1].x, 84.0f);
    EXPECT_FLOAT_EQ(icon.sprites[1].w, 32.0f);
}

TEST(LoadingIcon, FramesThePackageHasNoSlotForAreNotDrawn) {
    TestIcon icon;
    ParamSectionSource a;
    a.set("StartFrame", 5).set("EndFrame", 5);
    ASSERT_EQ(icon.read(package(a, 2)), 1);
    icon.drawAnimation(icon.animations[0]);
    EXPECT_TRUE(icon.sprites.empty());
}

TEST(LoadingIcon, PackagesMissingASectionAreNotUsed) {
    engine::test::FileSystemFixture files;
    engine::PakWriter pak;
    ParamSectionSource a;
    engine::LoadingIconPackage good = package(a, 0);
    engine::LoadingIconPackage twoAnimations = good;
    twoAnimations.general = ParamSectionSource{}.set("NumberOfFrames", 0).set("NumberOfAnimations", 2);
    engine::LoadingIconPackage tooMany = good;
    tooMany.general = ParamSectionSource{}.set("NumberOfFrames", 100000).set("NumberOfAnimations", 1);
    pak.add("data\\UI\\good.lsi", engine::writeLoadingIconPackage(good));
    pak.add("data\\UI\\short.lsi", engine::writeLoadingIconPackage(twoAnimations));
    pak.add("data\\UI\\counts.lsi", engine::writeLoadingIconPackage(tooMany));
    pak.add("data\\UI\\damaged.lsi", engine::test::bytesOf("not a bundle at all"));
    engine::BundleWriter noGeneral, noInfo;
    noGeneral.add("icon_info.ini", engine::test::bytesOf("[Animation1]\nStartFrame=1\n"));
    noInfo.add("frame01.dxt", engine::test::bytesOf("x"));
    pak.add("data\\UI\\nogeneral.lsi", noGeneral.build({}));
    pak.add("data\\UI\\noinfo.lsi", noInfo.build({}));
    files.addPak(pak);
    const platform::TraceSink previous = platform::setTraceSink([](auto, auto, auto) {});
    const struct {
        const char* name;
        int result;
    } cases[] = {{"good", 1},    {"short", 0},     {"counts", 0}, {"damaged", 0},
                 {"missing", 0}, {"nogeneral", 0}, {"noinfo", 0}};
    for (const auto& c : cases) {
        TestIcon icon;
        EXPECT_EQ(icon.load(c.name), c.result) << c.name;
        EXPECT_EQ(icon.animations.size(), std::size_t(c.result)) << c.name;
        EXPECT_EQ(files.data->exists("icon_info.ini"), 0) << c.name << ": the package stays mounted";
    }
    platform::setTraceSink(previous);
    files.data->setRetainEntries(true);
    TestIcon icon;
    icon.load("good");
    EXPECT_NE(files.data->flags() & engine::DataAccess::RetainEntries, 0u);
}

} // namespace
