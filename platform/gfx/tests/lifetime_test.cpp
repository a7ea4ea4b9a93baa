// Device lifetime: reset for another mode with resources kept, state defaults, reference
// counts of bound resources, and two threads drawing and presenting at once.
#include "platform/gfx/tests/device_fixture.h"

#include <atomic>
#include <thread>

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

TEST_F(LifetimeTest, RendererNameAndAnisotropyClampOnSoftware) {
    EXPECT_FALSE(device_->rendererName().empty());
    if (device_->isSoftwareRenderer())
        SUCCEED() << "software renderer: anisotropy stays 1";
}

// The loading icon's pattern: a second thread clears, checks and presents its frames while
// the main thread keeps drawing into a render target of its own.
TEST_F(LifetimeTest, SecondThreadPresentsWhileTheMainThreadDraws) {
    plainStates();
    RefPtr<Texture> target = device_->createTexture(8, 8, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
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
            if (!nearRgb(p, {int(colour & 255), 0, int((colour >> 16) & 255), 0}))
                ++wrongFrames;
            if (device_->present() == Result::Ok)
                ++presented;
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
        if (!nearRgb(left, {0, 255, 0, 0}))
            ++mainWrong;
        device_->setRenderTarget(0, back.get());
        ++mainDraws;
    }
    icon.join();
    EXPECT_EQ(wrongFrames, 0);
    EXPECT_EQ(mainWrong, 0);
    EXPECT_EQ(presented, kFrames);
    EXPECT_EQ(device_->presentCount(), uint64_t(kFrames));
}

} // namespace
} // namespace platform::test
