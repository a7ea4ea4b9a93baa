#include "platform/gfx/gl_context.h"

#include <SDL.h>

namespace platform {

namespace {

void bgraToRgba(std::vector<std::uint8_t>& pixels) {
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        std::swap(pixels[i], pixels[i + 2]);
}

} // namespace

std::unique_ptr<GlContext> GlContext::create(SDL_Window* window, int width, int height) {
    if (!window || width <= 0 || height <= 0) return nullptr;
    PresentParameters params;
    params.backBufferWidth = uint32_t(width);
    params.backBufferHeight = uint32_t(height);
    params.backBufferFormat = Format::A8R8G8B8;
    std::unique_ptr<Device> device = Device::create(window, params);
    if (!device) return nullptr;
    return std::unique_ptr<GlContext>(new GlContext(std::move(device), width, height));
}

GlContext::~GlContext() = default;

bool GlContext::usable() {
    return device_->testCooperativeLevel() == Result::Ok;
}

void GlContext::bindBackBuffer() {
    RefPtr<Surface> back = device_->getBackBuffer();
    device_->setRenderTarget(0, back.get());
}

void GlContext::clear(std::uint32_t flags, std::uint32_t argb, float depth, std::uint8_t stencil) {
    device_->clear(0, nullptr, flags & (clear::Target | clear::ZBuffer | clear::Stencil), argb, depth,
                   stencil);
}

bool GlContext::present(bool keepBackBuffer) {
    return device_->present(keepBackBuffer) == Result::Ok;
}

bool GlContext::presentAgain() {
    return device_->presentAgain() == Result::Ok;
}

bool GlContext::setSwapInterval(int interval) {
    return device_->setSwapInterval(interval);
}

void GlContext::setGammaRamp(const GammaRamp& ramp) {
    ramp_ = ramp;
    device_->setGammaRamp(ramp);
}

bool GlContext::reset(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    PresentParameters params = device_->presentParameters();
    params.backBufferWidth = uint32_t(width);
    params.backBufferHeight = uint32_t(height);
    if (device_->reset(params) != Result::Ok) return false;
    width_ = width;
    height_ = height;
    return true;
}

bool GlContext::readBackBuffer(std::vector<std::uint8_t>& rgba) {
    RefPtr<Surface> back = device_->getBackBuffer();
    LockedRect locked;
    if (back->lockRect(&locked, nullptr, lock::ReadOnly) != Result::Ok) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(locked.bits);
    rgba.assign(bytes, bytes + size_t(locked.pitch) * back->height());
    back->unlockRect();
    bgraToRgba(rgba);
    return true;
}

bool GlContext::readPresented(std::vector<std::uint8_t>& rgba) {
    if (!device_->readPresented(rgba)) return false;
    bgraToRgba(rgba);
    return true;
}

} // namespace platform
