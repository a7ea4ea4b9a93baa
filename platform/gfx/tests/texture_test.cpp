// Textures through the device: each format as sampled, compressed blocks, cube faces, level
// locks, render targets and copies from the back buffer.
#include "platform/gfx/tests/device_fixture.h"

#include <cstring>

namespace platform::test {
namespace {

class TextureTest : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        plainStates();
        device_->setTextureStageState(0, tss::ColorArg1, ta::Texture);
        device_->setTextureStageState(0, tss::AlphaArg1, ta::Texture);
        clear(0xFF000000);
    }

    // Stage 0 passes the texture or the vertex colour.
    void fromTexture(bool texture) {
        device_->setTextureStageState(0, tss::ColorArg1, texture ? ta::Texture : ta::Diffuse);
        device_->setTextureStageState(0, tss::AlphaArg1, texture ? ta::Texture : ta::Diffuse);
    }

    // Draws `t` over the whole target and returns the centre pixel.
    Bgra sampled(BaseTexture* t) {
        device_->setTexture(0, t);
        fullQuad(0xFFFFFFFF);
        return pixel(16, 16);
    }
};

struct FormatCase {
    const char* name;
    Format format;
    uint32_t texel; // little-endian bytes of one texel
    Bgra want;
};

TEST_F(TextureTest, EachPlainFormatSamplesAsItsChannelsSay) {
    const FormatCase cases[] = {
        {"A8R8G8B8", Format::A8R8G8B8, 0x80123456, {0x56, 0x34, 0x12, 0x80}},
        {"X8R8G8B8", Format::X8R8G8B8, 0x00123456, {0x56, 0x34, 0x12, 0xFF}},
        {"R5G6B5", Format::R5G6B5, 0xFC08, {66, 130, 255, 255}},
        {"A1R5G5B5 clear", Format::A1R5G5B5, 0x7C1F, {255, 0, 255, 0}},
        {"A1R5G5B5 set", Format::A1R5G5B5, 0x83E0, {0, 255, 0, 255}},
        {"X1R5G5B5", Format::X1R5G5B5, 0x03E0, {0, 255, 0, 255}},
        {"A4R4G4B4", Format::A4R4G4B4, 0x8F40, {0, 68, 255, 136}},
        {"L8", Format::L8, 0x80, {128, 128, 128, 255}},
        {"A8", Format::A8, 0x80, {0, 0, 0, 128}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t bytes = c.format == Format::L8 || c.format == Format::A8               ? 1
                               : c.format == Format::A8R8G8B8 || c.format == Format::X8R8G8B8 ? 4
                                                                                              : 2;
        RefPtr<Texture> t = texture(4, 4, c.format, [&](uint8_t* row, uint32_t x, uint32_t) {
            std::memcpy(row + x * bytes, &c.texel, bytes);
        });
        ASSERT_TRUE(t);
        EXPECT_TRUE(near(sampled(t.get()), c.want, 3));
    }
}

TEST_F(TextureTest, PalettedTexturesAreRefused) {
    EXPECT_FALSE(device_->createTexture(4, 4, 1, 0, Format::P8, Pool::Managed));
}

struct BlockCase {
    const char* name;
    Format format;
    std::vector<uint8_t> block;
    Bgra want;
};

TEST_F(TextureTest, CompressedBlocksSample) {
    const BlockCase cases[] = {
        // Every pixel index 2 of red and blue: two thirds red.
        {"DXT1", Format::Dxt1, {0x00, 0xF8, 0x1F, 0x00, 0xAA, 0xAA, 0xAA, 0xAA}, {85, 0, 170, 255}},
        // Alpha nibbles all 8, colour green.
        {"DXT3",
         Format::Dxt3,
         {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0},
         {0, 255, 0, 0x88}},
        // Alpha index 1 everywhere (a1 = 64), colour index 1 (blue).
        {"DXT5",
         Format::Dxt5,
         {200, 64, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24, 0x00, 0xF8, 0x1F, 0x00, 0x55, 0x55, 0x55, 0x55},
         {255, 0, 0, 64}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Texture> t = device_->createTexture(4, 4, 1, 0, c.format, Pool::Managed);
        ASSERT_TRUE(t);
        LockedRect r;
        ASSERT_EQ(t->lockRect(0, &r, nullptr, 0), Result::Ok);
        EXPECT_EQ(r.pitch, int32_t(c.block.size()));
        std::memcpy(r.bits, c.block.data(), c.block.size());
        ASSERT_EQ(t->unlockRect(0), Result::Ok);
        EXPECT_TRUE(near(sampled(t.get()), c.want, 3));
    }
}

TEST_F(TextureTest, CubeFacesAreSampledByDirection) {
    const uint32_t colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF};
    RefPtr<CubeTexture> cube = device_->createCubeTexture(4, 1, 0, Format::A8R8G8B8, Pool::Managed);
    ASSERT_TRUE(cube);
    for (uint32_t f = 0; f < 6; ++f) {
        LockedRect r;
        ASSERT_EQ(cube->lockRect(CubeFace(f), 0, &r, nullptr, 0), Result::Ok);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + y * r.pitch)[x] = colours[f];
        ASSERT_EQ(cube->unlockRect(CubeFace(f), 0), Result::Ok);
    }
    struct CubeVertex {
        float x, y, z, rhw;
        float s, t, r;
    };
    const float directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    device_->setTexture(0, cube.get());
    device_->setFVF(fvf::XyzRhw | fvf::Tex1 | fvf::texCoordSize3(0));
    for (uint32_t f = 0; f < 6; ++f) {
        SCOPED_TRACE(testing::Message() << "face " << f);
        const float* d = directions[f];
        const CubeVertex v[4] = {{0, 0, 0.5f, 1, d[0], d[1], d[2]},
                                 {32, 0, 0.5f, 1, d[0], d[1], d[2]},
                                 {0, 32, 0.5f, 1, d[0], d[1], d[2]},
                                 {32, 32, 0.5f, 1, d[0], d[1], d[2]}};
        device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(CubeVertex));
        const uint32_t c = colours[f];
        EXPECT_TRUE(nearRgb(pixel(16, 16), {int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255), 0}));
    }
}

TEST_F(TextureTest, PartialLockUpdatesOnlyItsRectangle) {
    RefPtr<Texture> t = texture(2, 2, Format::A8R8G8B8, [](uint8_t* row, uint32_t x, uint32_t) {
        reinterpret_cast<uint32_t*>(row)[x] = 0xFF0000FF;
    });
    const Rect right{1, 0, 2, 2};
    LockedRect r;
    ASSERT_EQ(t->lockRect(0, &r, &right, 0), Result::Ok);
    for (int y = 0; y < 2; ++y)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(r.bits) + y * r.pitch)[0] = 0xFFFF0000;
    ASSERT_EQ(t->unlockRect(0), Result::Ok);
    device_->setTexture(0, t.get());
    fullQuad(0xFFFFFFFF);
    EXPECT_TRUE(nearRgb(pixel(4, 16), {255, 0, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(28, 16), {0, 0, 255, 0}));
    // Locks out of range or twice fail.
    const Rect outside{1, 0, 3, 2};
    EXPECT_EQ(t->lockRect(0, &r, &outside, 0), Result::InvalidCall);
    EXPECT_EQ(t->lockRect(1, &r, nullptr, 0), Result::InvalidCall);
    ASSERT_EQ(t->lockRect(0, &r, nullptr, lock::ReadOnly), Result::Ok);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(r.bits)[1], 0xFFFF0000u);
    EXPECT_EQ(t->lockRect(0, &r, nullptr, 0), Result::InvalidCall);
    EXPECT_EQ(t->unlockRect(0), Result::Ok);
    EXPECT_EQ(t->unlockRect(0), Result::InvalidCall);
}

// The device tells what its live resources hold, and a released one leaves the tally: the
// driver's storage of every level and face (compressed levels as the driver keeps them), the
// copies of the levels kept for locks, and the buffers.
TEST_F(TextureTest, TheDeviceTellsWhatItsLiveResourcesHold) {
    const DeviceMemory before = device_->memory();
    {
        RefPtr<Texture> plain = device_->createTexture(8, 8, 0, 0, Format::A8R8G8B8, Pool::Managed);
        RefPtr<Texture> blocks = device_->createTexture(16, 16, 1, 0, Format::Dxt1, Pool::Managed);
        RefPtr<CubeTexture> cube = device_->createCubeTexture(4, 1, 0, Format::L8, Pool::Managed);
        RefPtr<VertexBuffer> vertices = device_->createVertexBuffer(1000, usage::WriteOnly, 0, Pool::Managed);
        ASSERT_TRUE(plain && blocks && cube && vertices);
        const DeviceMemory held = device_->memory();
        const uint64_t dxt1 = device_->compressedTexturesNative() ? 16 * 16 / 2 : 16 * 16 * 4;
        EXPECT_EQ(held.textures - before.textures, 3u);
        EXPECT_EQ(held.textureBytes - before.textureBytes, (64 + 16 + 4 + 1) * 4 + dxt1 + 6 * 16);
        EXPECT_EQ(held.textureCopyBytes - before.textureCopyBytes,
                  (64 + 16 + 4 + 1) * 4 + 16 * 16 / 2 + 6 * 16);
        EXPECT_EQ(held.buffers - before.buffers, 1u);
        EXPECT_EQ(held.bufferBytes - before.bufferBytes, 1000u);
        EXPECT_GE(held.bufferCopyBytes - before.bufferCopyBytes, 1000u);
    }
    const DeviceMemory after = device_->memory();
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.textureBytes, before.textureBytes);
    EXPECT_EQ(after.buffers, before.buffers);
    EXPECT_EQ(after.bufferBytes, before.bufferBytes);
}

TEST_F(TextureTest, FullMipChainAndLevelSizes) {
    RefPtr<Texture> t = device_->createTexture(16, 4, 0, 0, Format::A8R8G8B8, Pool::Managed);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->levelCount(), 5u);
    SurfaceDesc d;
    ASSERT_EQ(t->getLevelDesc(3, &d), Result::Ok);
    EXPECT_EQ(d.width, 2u);
    EXPECT_EQ(d.height, 1u);
    EXPECT_EQ(t->getLevelDesc(5, &d), Result::InvalidCall);
    RefPtr<Texture> two = device_->createTexture(16, 16, 2, 0, Format::Dxt1, Pool::Managed);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->levelCount(), 2u);
}

TEST_F(TextureTest, RenderToTextureThenSampleIt) {
    RefPtr<Texture> target =
        device_->createTexture(16, 16, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
    ASSERT_TRUE(target);
    RefPtr<Surface> surface = target->getSurfaceLevel(0);
    RefPtr<Surface> back = device_->getRenderTarget(0);
    ASSERT_EQ(device_->setRenderTarget(0, surface.get()), Result::Ok);
    // Setting the target makes the viewport the whole target.
    EXPECT_EQ(device_->getViewport().width, 16u);
    EXPECT_EQ(device_->getViewport().height, 16u);
    device_->setDepthStencilSurface(nullptr);
    ASSERT_EQ(device_->clear(0, nullptr, clear::Target, 0xFF00FF00, 1, 0), Result::Ok);
    fromTexture(false);
    quad(0, 0, 8, 16, 0xFFFF0000); // left half red
    fromTexture(true);
    ASSERT_EQ(device_->setRenderTarget(0, back.get()), Result::Ok);
    EXPECT_EQ(device_->getViewport().width, kSize);
    device_->setTexture(0, target.get());
    fullQuad(0xFFFFFFFF);
    EXPECT_TRUE(nearRgb(pixel(4, 4), {0, 0, 255, 0}));
    EXPECT_TRUE(nearRgb(pixel(28, 28), {0, 255, 0, 0}));
    // Render-target textures keep no copy to lock; their surfaces read the pixels back.
    LockedRect r;
    EXPECT_EQ(target->lockRect(0, &r, nullptr, 0), Result::InvalidCall);
    EXPECT_TRUE(nearRgb(pixel(2, 2, surface.get()), {0, 0, 255, 0}));
    EXPECT_TRUE(nearRgb(pixel(12, 2, surface.get()), {0, 255, 0, 0}));
    EXPECT_EQ(device_->setRenderTarget(0, nullptr), Result::InvalidCall);
}

// However new pixels come into a render-target texture (drawn or cleared as the target, copied
// in from the back buffer, written through its surface's lock), the next draws that sample it
// see them, on the back buffer or while another texture is the target, round after round; a
// device that samples copies makes one copy for each new content, however many draws follow.
TEST_F(TextureTest, ARenderTargetTextureSamplesWhatWasLastPutIntoIt) {
    enum class Way { Draw, Clear, Stretch, Lock };
    struct Case {
        const char* name;
        Way way;
        bool intoAnotherTexture;
    };
    const Case cases[] = {
        {"drawn into", Way::Draw, false},
        {"cleared", Way::Clear, false},
        {"copied in", Way::Stretch, false},
        {"written through a lock", Way::Lock, false},
        {"drawn into, read by a texture", Way::Draw, true},
        {"copied in, read by a texture", Way::Stretch, true},
    };
    const uint32_t colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const Bgra expected[3] = {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
    RefPtr<Surface> back = device_->getBackBuffer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Texture> target =
            device_->createTexture(16, 16, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
        RefPtr<Texture> reader =
            device_->createTexture(16, 16, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
        ASSERT_TRUE(target && reader);
        RefPtr<Surface> surface = target->getSurfaceLevel(0), readerSurface = reader->getSurfaceLevel(0);
        plainStates();
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            const uint32_t colour = colours[round];
            switch (c.way) {
            case Way::Draw:
                ASSERT_EQ(device_->setRenderTarget(0, surface.get()), Result::Ok);
                fromTexture(false);
                quad(0, 0, 16, 16, colour);
                break;
            case Way::Clear:
                ASSERT_EQ(device_->setRenderTarget(0, surface.get()), Result::Ok);
                ASSERT_EQ(device_->clear(0, nullptr, clear::Target, colour, 1, 0), Result::Ok);
                break;
            case Way::Stretch:
                clear(colour);
                ASSERT_EQ(device_->stretchRect(back.get(), nullptr, surface.get(), nullptr,
                                               TextureFilterType::None),
                          Result::Ok);
                break;
            case Way::Lock: {
                LockedRect r;
                ASSERT_EQ(surface->lockRect(&r, nullptr, 0), Result::Ok);
                for (uint32_t y = 0; y < 16; ++y)
                    for (uint32_t x = 0; x < 16; ++x)
                        std::memcpy(static_cast<uint8_t*>(r.bits) + y * r.pitch + x * 4, &colour, 4);
                ASSERT_EQ(surface->unlockRect(), Result::Ok);
                break;
            }
            }
            fromTexture(true);
            if (c.intoAnotherTexture) {
                ASSERT_EQ(device_->setRenderTarget(0, readerSurface.get()), Result::Ok);
                device_->setTexture(0, target.get());
                quad(0, 0, 16, 16, 0xFFFFFFFF);
                ASSERT_EQ(device_->setRenderTarget(0, back.get()), Result::Ok);
                EXPECT_TRUE(nearRgb(pixel(8, 8, readerSurface.get()), expected[round]));
                continue;
            }
            ASSERT_EQ(device_->setRenderTarget(0, back.get()), Result::Ok);
            const uint64_t copiesBefore = device_->counts().sampleCopies;
            EXPECT_TRUE(nearRgb(sampled(target.get()), expected[round]));
            EXPECT_TRUE(nearRgb(sampled(target.get()), expected[round]));
            EXPECT_EQ(device_->counts().sampleCopies - copiesBefore,
                      device_->samplesRenderTargetCopies() ? 1u : 0u);
        }
        device_->setTexture(0, nullptr);
    }
}

TEST_F(TextureTest, BackBufferCopiesIntoATexture) {
    clear(0xFF000000);
    fromTexture(false);
    quad(0, 0, 16, 32, 0xFFFF0000);
    quad(16, 0, 32, 32, 0xFF0000FF);
    fromTexture(true);
    RefPtr<Texture> copy =
        device_->createTexture(8, 8, 1, usage::RenderTarget, Format::X8R8G8B8, Pool::Default);
    RefPtr<Surface> dest = copy->getSurfaceLevel(0);
    RefPtr<Surface> back = device_->getBackBuffer();
    // Whole back buffer scaled down, then only its right half into the same texture.
    ASSERT_EQ(device_->stretchRect(back.get(), nullptr, dest.get(), nullptr, TextureFilterType::Linear),
              Result::Ok);
    clear(0xFF000000);
    device_->setTexture(0, copy.get());
    fullQuad(0xFFFFFFFF);
    EXPECT_TRUE(nearRgb(pixel(4, 16), {0, 0, 255, 0}));
    EXPECT_TRUE(nearRgb(pixel(28, 16), {255, 0, 0, 0}));
    const Rect rightHalf{16, 0, 32, 32};
    fromTexture(false);
    quad(16, 0, 32, 32, 0xFF00FF00);
    fromTexture(true);
    ASSERT_EQ(device_->stretchRect(back.get(), &rightHalf, dest.get(), nullptr, TextureFilterType::Linear),
              Result::Ok);
    device_->setTexture(0, copy.get());
    fullQuad(0xFFFFFFFF);
    EXPECT_TRUE(nearRgb(pixel(4, 16), {0, 255, 0, 0}));
    const Rect tooBig{0, 0, 33, 32};
    EXPECT_EQ(device_->stretchRect(back.get(), &tooBig, dest.get(), nullptr, TextureFilterType::None),
              Result::InvalidCall);
}

TEST_F(TextureTest, BackBufferLockWritesPixels) {
    clear(0xFF000000);
    RefPtr<Surface> back = device_->getBackBuffer();
    LockedRect r;
    const Rect one{3, 5, 4, 6};
    ASSERT_EQ(back->lockRect(&r, &one, 0), Result::Ok);
    *static_cast<uint32_t*>(r.bits) = 0xFF00FF00;
    ASSERT_EQ(back->unlockRect(), Result::Ok);
    EXPECT_TRUE(nearRgb(pixel(3, 5), {0, 255, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(4, 5), {0, 0, 0, 0}));
    EXPECT_TRUE(nearRgb(pixel(3, 6), {0, 0, 0, 0}));
}

TEST_F(TextureTest, AStageReportsTheTextureBoundToIt) {
    RefPtr<Texture> t = device_->createTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed);
    ASSERT_TRUE(t);
    EXPECT_EQ(device_->getTexture(0), nullptr);
    ASSERT_EQ(device_->setTexture(1, t.get()), Result::Ok);
    EXPECT_EQ(device_->getTexture(1), t.get());
    EXPECT_EQ(device_->getTexture(0), nullptr);
    EXPECT_EQ(device_->getTexture(kStageCount), nullptr);
    ASSERT_EQ(device_->setTexture(1, nullptr), Result::Ok);
    EXPECT_EQ(device_->getTexture(1), nullptr);
}

} // namespace
} // namespace platform::test
