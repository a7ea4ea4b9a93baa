// A hidden window with a device on it, and helpers to draw small scenes and read them back.
#pragma once

#include "platform/gfx/device.h"
#include "platform/os/driver_leaks.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace platform::test {

struct Bgra {
    int b, g, r, a;
};

// Pre-transformed vertex with a colour and one coordinate set.
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
constexpr uint32_t kScreenFvf = fvf::XyzRhw | fvf::Diffuse | fvf::Tex1;

// Video is started once per test program: repeated starts and stops run out of X server
// connections under a virtual display. It is stopped at exit, before the leak check, so
// that no driver thread is left running when the checker stops the process. The driver's
// shader disk cache stays off: its writer thread may still run at exit.
inline bool startVideo() {
    static const bool started = [] {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
        const DriverAllocations driverSetUp;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || SDL_GL_LoadLibrary(nullptr) != 0) return false;
        std::atexit([] {
            SDL_GL_UnloadLibrary();
            SDL_Quit();
        });
        return true;
    }();
    return started;
}

// A device with a back buffer of w x h on the window, presenting without waiting.
inline std::unique_ptr<Device> deviceOn(SDL_Window* window, uint32_t w, uint32_t h) {
    PresentParameters params;
    params.backBufferWidth = w;
    params.backBufferHeight = h;
    params.presentationInterval = 0;
    return Device::create(window, params);
}

// Fills a rectangle of the device's current target with pre-transformed vertices.
inline void screenQuad(Device& device, float x0, float y0, float x1, float y1, uint32_t colour,
                       float z = 0.5f) {
    const ScreenVertex v[4] = {{x0, y0, z, 1, colour, 0, 0},
                               {x1, y0, z, 1, colour, 1, 0},
                               {x0, y1, z, 1, colour, 0, 1},
                               {x1, y1, z, 1, colour, 1, 1}};
    ASSERT_EQ(device.setFVF(kScreenFvf), Result::Ok);
    ASSERT_EQ(device.drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(ScreenVertex)), Result::Ok);
}

// States that let a flat colour through untouched.
inline void plainStates(Device& device) {
    device.setRenderState(rs::Lighting, 0);
    device.setRenderState(rs::CullMode, uint32_t(Cull::None));
    device.setRenderState(rs::ZEnable, 0);
    device.setTextureStageState(0, tss::ColorOp, top::SelectArg1);
    device.setTextureStageState(0, tss::ColorArg1, ta::Diffuse);
    device.setTextureStageState(0, tss::AlphaOp, top::SelectArg1);
    device.setTextureStageState(0, tss::AlphaArg1, ta::Diffuse);
}

class DeviceTest : public ::testing::Test {
protected:
    static constexpr uint32_t kSize = 32;

    void SetUp() override {
        ASSERT_TRUE(startVideo()) << SDL_GetError();
        {
            const DriverAllocations driverSetUp;
            window_ = SDL_CreateWindow("gfx test", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        }
        ASSERT_NE(window_, nullptr) << SDL_GetError();
        device_ = deviceOn(window_, kSize, kSize);
        ASSERT_NE(device_, nullptr);
    }

    void TearDown() override {
        device_.reset();
        if (window_) SDL_DestroyWindow(window_);
    }

    // Reads one pixel of a colour surface (the back buffer when none is given).
    Bgra pixel(int x, int y, Surface* surface = nullptr) {
        RefPtr<Surface> back;
        if (!surface) {
            back = device_->getBackBuffer();
            surface = back.get();
        }
        LockedRect locked;
        EXPECT_EQ(surface->lockRect(&locked, nullptr, lock::ReadOnly), Result::Ok);
        Bgra out{};
        if (locked.bits) {
            const auto* row = static_cast<const uint8_t*>(locked.bits) + y * locked.pitch;
            if (surface->format() == Format::R5G6B5) {
                const uint16_t v = uint16_t(row[x * 2] | row[x * 2 + 1] << 8);
                out = {(v & 31) * 255 / 31, ((v >> 5) & 63) * 255 / 63, (v >> 11) * 255 / 31, 255};
            } else {
                const uint8_t* p = row + x * 4;
                out = {p[0], p[1], p[2], p[3]};
            }
        }
        surface->unlockRect();
        return out;
    }

    // Fills a rectangle of the current target with pre-transformed vertices.
    void quad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.5f) {
        screenQuad(*device_, x0, y0, x1, y1, colour, z);
    }

    void fullQuad(uint32_t colour, float z = 0.5f) { quad(0, 0, kSize, kSize, colour, z); }

    // A texture whose every texel of level 0 is `argb`, or filled by `fill(x, y)`.
    template <class Fill> RefPtr<Texture> texture(uint32_t w, uint32_t h, Format format, Fill fill) {
        RefPtr<Texture> t = device_->createTexture(w, h, 1, 0, format, Pool::Managed);
        EXPECT_TRUE(t);
        if (!t) return t;
        LockedRect r;
        EXPECT_EQ(t->lockRect(0, &r, nullptr, 0), Result::Ok);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                fill(static_cast<uint8_t*>(r.bits) + y * r.pitch, x, y);
        EXPECT_EQ(t->unlockRect(0), Result::Ok);
        return t;
    }

    RefPtr<Texture> solidTexture(uint32_t argb) {
        return texture(4, 4, Format::A8R8G8B8, [argb](uint8_t* row, uint32_t x, uint32_t) {
            reinterpret_cast<uint32_t*>(row)[x] = argb;
        });
    }

    void clear(uint32_t argb) {
        ASSERT_EQ(device_->clear(0, nullptr, clear::Target | clear::ZBuffer | clear::Stencil, argb, 1.0f, 0),
                  Result::Ok);
    }

    void plainStates() { platform::test::plainStates(*device_); }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<Device> device_;
};

inline ::testing::AssertionResult near(const Bgra& got, const Bgra& want, int tolerance = 3) {
    if (std::abs(got.b - want.b) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.r - want.r) <= tolerance && std::abs(got.a - want.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (b " << got.b << ", g " << got.g << ", r " << got.r << ", a " << got.a << ") want (b "
           << want.b << ", g " << want.g << ", r " << want.r << ", a " << want.a << ")";
}

// Colour channels only.
inline ::testing::AssertionResult nearRgb(const Bgra& got, const Bgra& want, int tolerance = 3) {
    return near({got.b, got.g, got.r, 0}, {want.b, want.g, want.r, 0}, tolerance);
}

} // namespace platform::test
