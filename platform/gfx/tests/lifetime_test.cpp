// Device lifetime: reset for another mode with resources kept, state defaults, reference
// counts of bound resources, and two threads drawing and presenting at once.
#include "platform/gfx/tests/device_fixture.h"

#include "platform/gfx/gl.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace platform::test {
namespace {

using LifetimeTest = DeviceTest;

TEST_F(LifetimeTest, ResetChangesTheBackBufferAndRestoresDefaults) {
    RefPtr<Texture> t = solidTexture(0xFF00FF00);
    device_->setRenderState(rs::Lighting, 0);
    device_->setRenderState(rs::CullMode, uint32_t(Cull::None));
    PresentParameters params = device_->presentParameters();
    params.backBufferWidth = 40;
    params.backBufferHeight = 24;
    params.backBufferFormat = Format::R5G6B5;
    ASSERT_EQ(device_->reset(params), Result::Ok);
    EXPECT_EQ(device_->testCooperativeLevel(), Result::Ok);
    RefPtr<Surface> back = device_->getBackBuffer();
    SurfaceDesc d;
    ASSERT_EQ(back->getDesc(&d), Result::Ok);
    EXPECT_EQ(d.width, 40u);
    EXPECT_EQ(d.height, 24u);
    EXPECT_EQ(d.format, Format::R5G6B5);
    EXPECT_EQ(device_->getViewport().width, 40u);
    EXPECT_EQ(device_->getRenderState(rs::Lighting), 1u);
    EXPECT_EQ(device_->getRenderState(rs::CullMode), uint32_t(Cull::Ccw));
    EXPECT_EQ(device_->getTextureStageState(1, tss::ColorOp), top::Disable);
    // The texture made before the reset still draws, into the 16-bit back buffer.
    device_->setRenderState(rs::Lighting, 0);
    device_->setRenderState(rs::ZEnable, 0);
    device_->setTexture(0, t.get());
    ASSERT_EQ(device_->clear(0, nullptr, clear::Target, 0xFF0000FF, 1, 0), Result::Ok);
    quad(0, 0, 20, 24, 0xFFFFFFFF);
    EXPECT_TRUE(nearRgb(pixel(10, 12), {0, 255, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(30, 12), {255, 0, 0, 0}));
    EXPECT_EQ(device_->present(), Result::Ok);
    params.backBufferFormat = Format::D24S8;
    EXPECT_EQ(device_->reset(params), Result::InvalidCall);
}

// An error an earlier, unrelated call left in GL must not fail the next creation or reset.
TEST_F(LifetimeTest, ErrorsLeftByEarlierCallsDoNotFailTheNextOne) {
    glEnable(0xFFFF); // leaves an invalid-enum error behind
    EXPECT_TRUE(solidTexture(0xFF00FF00));
    glEnable(0xFFFF);
    EXPECT_TRUE(device_->createVertexBuffer(64, 0, kScreenFvf, Pool::Managed));
    glEnable(0xFFFF);
    PresentParameters params = device_->presentParameters();
    EXPECT_EQ(device_->reset(params), Result::Ok);
    EXPECT_EQ(device_->testCooperativeLevel(), Result::Ok);
    glEnable(0xFFFF);
    std::vector<uint8_t> shown;
    EXPECT_TRUE(device_->readPresented(shown));
}

// A back buffer no surface can have is refused without a 40 GB copy in memory, and the
// device goes on as it was.
TEST_F(LifetimeTest, ResetToAnImpossibleSizeIsRefused) {
    PresentParameters params = device_->presentParameters();
    PresentParameters huge = params;
    huge.backBufferWidth = huge.backBufferHeight = 100000;
    EXPECT_EQ(device_->reset(huge), Result::InvalidCall);
    EXPECT_EQ(device_->testCooperativeLevel(), Result::Ok);
    plainStates();
    clear(0xFF000000);
    fullQuad(0xFF00FF00);
    EXPECT_TRUE(nearRgb(pixel(3, 3), {0, 255, 0, 0}));
    EXPECT_TRUE(solidTexture(0xFFFFFFFF));
    EXPECT_EQ(device_->reset(params), Result::Ok);
}

// Under a limit on the process's memory, resources too large for it come back null.
TEST_F(LifetimeTest, ResourcesBeyondTheMemoryLimitAreNull) {
#ifdef KESTRUN_LEAK_CHECKS
    GTEST_SKIP() << "the sanitizer's allocator ends the process when memory runs out, by design";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto refusedUnderALimit = [this] {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t allowed = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
        const rlimit limit{allowed, allowed};
        setrlimit(RLIMIT_AS, &limit);
        return !device_->createCubeTexture(8192, 1, 0, Format::A8R8G8B8, Pool::Managed) &&
               !device_->createVertexBuffer(0x40000000, 0, kScreenFvf, Pool::Managed) &&
               !device_->createIndexBuffer(0x40000000, 0, Format::Index16, Pool::Managed) &&
               solidTexture(0xFFFFFFFF);
    };
    EXPECT_EXIT(std::_Exit(refusedUnderALimit() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST_F(LifetimeTest, BoundResourcesStayAliveUntilUnbound) {
    RefPtr<Texture> t = solidTexture(0xFFFFFFFF);
    device_->setTexture(0, t.get());
    Texture* raw = t.get();
    t.reset();
    // The device's reference keeps it; releasing the binding lets it go.
    EXPECT_EQ(raw->addRef(), 2u);
    EXPECT_EQ(raw->release(), 1u);
    device_->setTexture(0, nullptr);
}

TEST_F(LifetimeTest, RendererNameAnisotropyClampAndDecodedBlocksOnSoftware) {
    EXPECT_FALSE(device_->rendererName().empty());
    const bool software = device_->rendererName().find("llvmpipe") != std::string::npos ||
                          device_->rendererName().find("softpipe") != std::string::npos;
    EXPECT_EQ(device_->isSoftwareRenderer(), software);
    if (software) {
        EXPECT_EQ(device_->maxAnisotropy(), 1.0f);
        EXPECT_FALSE(device_->compressedTexturesNative());
    }
}

// The loading icon's pattern: a second thread clears, checks and presents its frames while
// the main thread keeps drawing into a render target of its own.
TEST_F(LifetimeTest, SecondThreadPresentsWhileTheMainThreadDraws) {
    plainStates();
    RefPtr<Texture> target =
        device_->createTexture(8, 8, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
    RefPtr<Surface> targetSurface = target->getSurfaceLevel(0);
    RefPtr<Surface> back = device_->getBackBuffer();
    constexpr int kFrames = 20;
    std::atomic<int> wrongFrames{0}, presented{0};
    std::atomic<bool> done{false};
    std::thread icon([&] {
        for (int i = 0; i < kFrames; ++i) {
            Device::ScopedLock lock(*device_);
            RefPtr<Surface> previous = device_->getRenderTarget(0);
            device_->setRenderTarget(0, back.get());
            const uint32_t colour = i % 2 ? 0xFF0000FF : 0xFFFF0000;
            device_->clear(0, nullptr, clear::Target, colour, 1, 0);
            const Bgra p = pixel(1, 1);
            if (!nearRgb(p, {int(colour & 255), 0, int((colour >> 16) & 255), 0})) ++wrongFrames;
            if (device_->present() == Result::Ok) ++presented;
            device_->setRenderTarget(0, previous.get());
        }
        done = true;
    });
    int mainWrong = 0, mainDraws = 0;
    while (!done || mainDraws < 5) {
        Device::ScopedLock lock(*device_);
        device_->setRenderTarget(0, targetSurface.get());
        device_->clear(0, nullptr, clear::Target, 0xFF000000, 1, 0);
        quad(0, 0, 4, 8, 0xFF00FF00);
        const Bgra left = pixel(1, 1, targetSurface.get());
        if (!nearRgb(left, {0, 255, 0, 0})) ++mainWrong;
        device_->setRenderTarget(0, back.get());
        ++mainDraws;
    }
    icon.join();
    EXPECT_EQ(wrongFrames, 0);
    EXPECT_EQ(mainWrong, 0);
    EXPECT_EQ(presented, kFrames);
    EXPECT_EQ(device_->presentCount(), uint64_t(kFrames));
}

// The main thread hands over and then waits without calling the device at all.
TEST_F(LifetimeTest, IdleMainThreadHandsTheContextOver) {
    clear(0xFF000000);
    device_->releaseContext();
    std::atomic<int> presented{0};
    std::thread icon([&] {
        for (int i = 0; i < 3; ++i) {
            Device::ScopedLock lock(*device_);
            device_->clear(0, nullptr, clear::Target, 0xFF00FF00, 1, 0);
            if (device_->present() == Result::Ok) ++presented;
        }
    });
    icon.join();
    EXPECT_EQ(presented, 3);
    // And takes it back with its next call.
    EXPECT_TRUE(nearRgb(pixel(0, 0), {0, 255, 0, 0}));
}

} // namespace
} // namespace platform::test

namespace platform::test {
namespace {

GammaRamp testRamp() {
    GammaRamp ramp = GammaRamp::identity();
    for (int i = 0; i < 256; ++i) {
        ramp.red[i] = uint16_t((255 - i) * 257); // inverted
        ramp.green[i] = uint16_t(i * 257 / 2);   // halved
    }
    return ramp;
}

// A present told the back buffer is drawn anew hands its picture to the front: each picture
// shows once presented and not before, drawing after it (into the back buffer and into a
// target of its own) reaches the new back buffer, and a present that keeps the back buffer
// still keeps it. A 16-bit back buffer is copied as before.
TEST_F(LifetimeTest, APresentThatNeedNotKeepTheBackBufferShowsEachPictureOnceMade) {
    for (const Format format : {Format::X8R8G8B8, Format::A8R8G8B8, Format::R5G6B5}) {
        PresentParameters params = device_->presentParameters();
        params.backBufferFormat = format;
        ASSERT_EQ(device_->reset(params), Result::Ok);
        plainStates();
        RefPtr<Surface> back = device_->getBackBuffer();
        RefPtr<Texture> target =
            device_->createTexture(8, 8, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
        ASSERT_TRUE(target);
        RefPtr<Surface> targetLevel = target->getSurfaceLevel(0);
        const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
        uint32_t shownBefore = 0xFF000000;
        for (const uint32_t colour : colours) {
            clear(colour);
            quad(0, 0, 4, 4, 0xFFFFFFFF);
            // A target of its own between, then the back buffer again.
            ASSERT_EQ(device_->setRenderTarget(0, targetLevel.get()), Result::Ok);
            ASSERT_EQ(device_->clear(0, nullptr, clear::Target, 0xFF808080, 1, 0), Result::Ok);
            ASSERT_EQ(device_->setRenderTarget(0, back.get()), Result::Ok);
            quad(28, 28, 32, 32, 0xFF000000);
            std::vector<uint8_t> shown;
            ASSERT_TRUE(device_->readPresented(shown));
            const auto rgb = [&shown](int x, int y) {
                const uint8_t* p = &shown[(size_t(y) * kSize + size_t(x)) * 4];
                return Bgra{p[0], p[1], p[2], 0};
            };
            const auto bgra = [](uint32_t argb) {
                return Bgra{int(argb & 0xFF), int(argb >> 8 & 0xFF), int(argb >> 16 & 0xFF), 0};
            };
            // Not shown until presented.
            EXPECT_TRUE(nearRgb(rgb(16, 16), bgra(shownBefore), 8)) << int(format);
            ASSERT_EQ(device_->present(false), Result::Ok);
            ASSERT_TRUE(device_->readPresented(shown));
            EXPECT_TRUE(nearRgb(rgb(16, 16), bgra(colour), 8)) << int(format);
            EXPECT_TRUE(nearRgb(rgb(1, 1), {255, 255, 255, 0}, 8)) << int(format);
            EXPECT_TRUE(nearRgb(rgb(30, 30), {0, 0, 0, 0}, 8)) << int(format);
            shownBefore = colour;
        }
        // Kept: the back buffer holds its picture after the present.
        clear(0xFF00FFFF);
        ASSERT_EQ(device_->present(), Result::Ok);
        EXPECT_TRUE(nearRgb(pixel(16, 16), {255, 255, 0, 0}, 8)) << int(format);
    }
}

TEST_F(LifetimeTest, PresentShowsThePictureThroughTheGammaRamp) {
    clear(0xFFC86432); // r 200, g 100, b 50
    device_->setGammaRamp(testRamp());
    ASSERT_EQ(device_->present(), Result::Ok);
    std::vector<uint8_t> shown;
    ASSERT_TRUE(device_->readPresented(shown));
    ASSERT_EQ(shown.size(), size_t(kSize) * kSize * 4);
    EXPECT_NEAR(shown[2], 55, 1);
    EXPECT_NEAR(shown[1], 50, 1);
    EXPECT_NEAR(shown[0], 50, 1);
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "offscreen") {
        // The window's own pixels (an off-screen surface keeps them after the swap).
        uint8_t window[4] = {};
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, window);
        EXPECT_NEAR(window[2], 55, 2);
        EXPECT_NEAR(window[1], 50, 2);
        EXPECT_NEAR(window[0], 50, 2);
    }
    // The back buffer itself is untouched by the ramp.
    EXPECT_TRUE(nearRgb(pixel(0, 0), {50, 100, 200, 0}));
    // A fade step: a new ramp shown again without drawing.
    clear(0xFFFFFFFF);
    device_->setGammaRamp(GammaRamp::scaled(0.5f));
    ASSERT_EQ(device_->presentAgain(), Result::Ok);
    ASSERT_TRUE(device_->readPresented(shown));
    EXPECT_NEAR(shown[2], 100, 1);
    EXPECT_NEAR(shown[1], 50, 1);
    EXPECT_NEAR(shown[0], 25, 1);
    EXPECT_EQ(device_->presentCount(), 1u);
}

} // namespace
} // namespace platform::test
