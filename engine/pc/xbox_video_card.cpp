#include "engine/pc/xbox_video_card.h"

#include "engine/pc/display_mode.h"
#include "engine/pc/render_device.h"
#include "engine/pc/render_state_cache.h"
#include "engine/pc/xbox_particle_simulation.h"
#include "platform/os/clock.h"
#include "platform/os/trace.h"
#include "platform/os/window.h"

namespace pc {
namespace {

XboxVideoCard* theCard = nullptr;

} // namespace

XboxVideoCard* videoCard() {
    return theCard;
}

XboxVideoCard::~XboxVideoCard() {
    releaseDevice();
    if (theCard == this) theCard = nullptr;
}

bool XboxVideoCard::init(platform::Window* window) {
    if (!window) return false;
    const DisplayState& state = displayState();
    context_ =
        platform::GlContext::create(window->sdlWindow(), state.backBufferWidth, state.backBufferHeight);
    if (!context_) return false;
    window_ = window;
    theCard = this;
    stateTarget_ = std::make_unique<DeviceStateTarget>(context_->device());
    stateCache_ = std::make_unique<RenderStateCache>(*stateTarget_);
    setRenderStateCache(stateCache_.get());
    setRenderDevice(&context_->device());
    installRenderForms();
    platform::trace(platform::TraceLevel::Info, "Video", "device on %s, %dx%d", context_->renderer().c_str(),
                    state.backBufferWidth, state.backBufferHeight);
    return true;
}

void XboxVideoCard::releaseDevice() {
    if (stateCache_ && renderStateCache() == stateCache_.get()) setRenderStateCache(nullptr);
    if (context_ && renderDevice() == &context_->device()) setRenderDevice(nullptr);
    stateCache_.reset();
    stateTarget_.reset();
    context_.reset();
    appliedVSync_ = -1;
}

int XboxVideoCard::resetForMode() {
    if (!context_) return 0;
    const DisplayState& state = displayState();
    if (!context_->reset(state.backBufferWidth, state.backBufferHeight)) return 0;
    // The device forgot its states: send the wanted ones again, then trust nothing.
    if (stateCache_) stateCache_->reset(false);
    // The particle frame textures are render targets: drawn again after a reset.
    XboxParticleSimulation::deviceWasReset();
    return 1;
}

bool XboxVideoCard::restoreLostDevice() {
    return context_ && context_->usable();
}

void XboxVideoCard::applySwapInterval() {
    if (appliedVSync_ == vsyncMode()) return;
    appliedVSync_ = vsyncMode();
    // One picture per refresh at 60 Hz, one per two at 30 Hz.
    const int interval = vsyncMode() == engine::VSync60Hz ? 1 : vsyncMode() == engine::VSync30Hz ? 2 : 0;
    if (!context_->setSwapInterval(interval) && interval == 2) context_->setSwapInterval(1);
}

int XboxVideoCard::present() {
    if (!restoreLostDevice()) return 0;
    applySwapInterval();
    // The back buffer is cleared below and drawn anew: its picture need not stay.
    const bool shown = context_->present(false);
    // Said once, so that whoever watches the log knows the picture is up.
    if (++presentedFrames_ == 1)
        platform::trace(platform::TraceLevel::Info, "Video", "first frame presented");
    if (fadeInPending_) {
        fadeInPending_ = false;
        fadeIn(pendingFadeIn_);
    }
    context_->clear(platform::GlContext::ClearColor | platform::GlContext::ClearDepth |
                        platform::GlContext::ClearStencil,
                    0xFF000000u, 1.0f, 0);
    return shown ? 1 : 0;
}

void XboxVideoCard::fade(float from, float to, std::uint32_t milliseconds) {
    if (!restoreLostDevice()) return;
    const auto now = [this] { return fadeClock ? fadeClock() : platform::tickCount(); };
    const std::uint32_t start = now();
    for (std::uint32_t elapsed = 0; milliseconds > 0 && elapsed < milliseconds; elapsed = now() - start) {
        const float t = static_cast<float>(elapsed) / static_cast<float>(milliseconds);
        // 256 levels over the duration.
        const float level = static_cast<float>(static_cast<int>((from + (to - from) * t) * 255.0f)) / 255.0f;
        context_->setGammaRamp(platform::GammaRamp::scaled(level));
        context_->presentAgain();
    }
    context_->setGammaRamp(platform::GammaRamp::scaled(to));
    context_->presentAgain();
}

void XboxVideoCard::fadeOut(std::uint32_t milliseconds) {
    if (gammaDark_) return;
    fade(1.0f, 0.0f, milliseconds);
    gammaDark_ = true;
}

void XboxVideoCard::requestFadeIn(std::uint32_t milliseconds) {
    pendingFadeIn_ = milliseconds;
    fadeInPending_ = true;
}

void XboxVideoCard::fadeIn(std::uint32_t milliseconds) {
    fade(0.0f, 1.0f, milliseconds);
    gammaDark_ = false;
}

} // namespace pc
