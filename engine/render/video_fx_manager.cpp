#include "engine/render/video_fx_manager.h"

#include "engine/render/video_card.h"

#include <algorithm>
#include <type_traits>

namespace engine {

namespace {

VideoFXManager* gManager = nullptr;

bool validViewport(std::int32_t v) {
    return v >= 0 && v < VideoFXManager::MaxViewports;
}

} // namespace

VideoFXManager::VideoFXManager(bool active) : GameObject(active) {
    gManager = this;
}

VideoFXManager::~VideoFXManager() {
    if (gManager == this) gManager = nullptr;
}

VideoFXManager* VideoFXManager::current() {
    return gManager;
}

template <class Effect> Effect* VideoFXManager::make(std::int32_t viewport) {
    auto* effect = new Effect;
    effect->setup(viewport);
    addChild(effect, EffectMask); // the tree holds its reference
    return effect;
}

void VideoFXManager::init(std::int32_t numViewportsIn, std::uint32_t flags) {
    numViewports = std::clamp(numViewportsIn, 1, MaxViewports);
    if (numViewports > 1) {
        frameBeginPass = ViewportChangePass::create("FSbegin");
        frameEndPass = ViewportChangePass::create("FSend");
    }
    const auto each = [this](auto& perViewport, auto*& screen) {
        using Effect = std::remove_pointer_t<std::remove_reference_t<decltype(screen)>>;
        for (std::int32_t v = 0; v < numViewports; ++v)
            perViewport[std::size_t(v)] = make<Effect>(v);
        screen = make<Effect>(-1);
    };
    each(colorOverlays, screenColorOverlay);
    if (flags & WithFades) each(viewportFades, screenFade);
    if (flags & WithCrossFades) each(crossFades, screenCrossFade);
    if (flags & WithMotionBlurs) each(motionBlurs, screenMotionBlur);
    if (flags & WithGaussianBlurs) each(gaussianBlurs, screenGaussianBlur);
    if (flags & WithDepthOfField) each(depthOfField, screenDepthOfField);
    if (flags & WithHdrBlooms) each(hdrBlooms, screenHdrBloom);
    if (flags & WithFullSceneFilters) {
        const char* names[2] = {"FullSceneFilter1", "FullSceneFilter2"};
        for (std::int32_t index = 0; index < 2; ++index) {
            for (std::int32_t v = 0; v < numViewports; ++v) {
                auto* f = new FullSceneFilter;
                f->setup(v, names[index], index);
                addChild(f, EffectMask);
                filters[std::size_t(index)][std::size_t(v)] = f;
            }
            auto* f = new FullSceneFilter;
            f->setup(-1, names[index], index);
            addChild(f, EffectMask);
            screenFilters[std::size_t(index)] = f;
        }
    }
}

int VideoFXManager::fadeScreen(std::int32_t outMs, std::int32_t inMs, bool useOverlay) {
    if (!screenFade) return 0;
    if (screenFade->flags & ViewportFade::FadingOut) return 0;
    if (useOverlay) {
        screenFade->fadeOutAndIn(outMs, inMs);
        return 1;
    }
    // The gamma fade-out blocks until the screen is dark.
    if (videoCard) videoCard->startFadeOut(std::uint32_t(std::max(outMs, 0)));
    for (ViewportFadeListener* l : screenFade->listeners)
        l->onFadedOut(-1);
    screenFade->listeners.setCount(0);
    screenFade->flags &=
        ~std::uint32_t(ViewportFade::FadingOut | ViewportFade::FadingIn | ViewportFade::Covered);
    screenFade->progress = 0.0f;
    screenFade->duration = float(inMs); // milliseconds, for the gamma fade-in
    gammaFadeInPending = 1;
    return 1;
}

int VideoFXManager::fadeScreenIn(std::int32_t ms, bool useOverlay) {
    if (!screenFade) return 0;
    if (screenFade->flags & ViewportFade::FadingIn) return 0;
    if (useOverlay) {
        screenFade->fadeIn(ms);
        return 1;
    }
    gammaFadeInPending = 1;
    screenFade->flags &=
        ~std::uint32_t(ViewportFade::FadingOut | ViewportFade::FadingIn | ViewportFade::Covered);
    screenFade->progress = 0.0f;
    screenFade->duration = float(ms);
    return 1;
}

int VideoFXManager::fadeViewport(std::int32_t viewport, std::int32_t outMs, std::int32_t inMs) {
    ViewportFade* fade = validViewport(viewport) ? viewportFades[std::size_t(viewport)] : nullptr;
    if (!fade || (fade->flags & ViewportFade::FadingOut)) return 0;
    return fade->fadeOutAndIn(outMs, inMs);
}

bool VideoFXManager::isViewportFading(std::int32_t viewport) const {
    const ViewportFade* fade = validViewport(viewport) ? viewportFades[std::size_t(viewport)] : nullptr;
    return fade && (fade->flags & (ViewportFade::FadingOut | ViewportFade::FadingIn));
}

void VideoFXManager::resetViewportFades() {
    if (screenFade) screenFade->reset();
    for (ViewportFade* fade : viewportFades)
        if (fade) fade->reset();
}

void VideoFXManager::startCrossFade(std::int32_t ms) {
    if (!screenCrossFade) return;
    screenCrossFade->restart(float(ms) * 0.001f);
    screenCrossFade->activate();
}

void VideoFXManager::stopCrossFade() {
    if (screenCrossFade) screenCrossFade->deactivate();
}

void VideoFXManager::startBlur(MotionBlur* blur, float percent, float seconds) {
    if (!blur) return;
    blur->amount = percent * 0.01f;
    blur->elapsed = 0.0f;
    blur->progress = 0.0f;
    blur->duration = seconds;
    if (blur->amount > 0.0f) blur->activate();
    blur->restartFlag = 1;
}

void VideoFXManager::startMotionBlur(float percent, float seconds) {
    startBlur(screenMotionBlur, percent, seconds);
}

void VideoFXManager::startViewportMotionBlur(std::int32_t viewport, float percent, float seconds) {
    if (validViewport(viewport)) startBlur(motionBlurs[std::size_t(viewport)], percent, seconds);
}

void VideoFXManager::startGaussianBlur(float seconds) {
    if (!screenGaussianBlur) return;
    screenGaussianBlur->elapsed = 0.0f;
    screenGaussianBlur->progress = 0.0f;
    screenGaussianBlur->duration = seconds;
    screenGaussianBlur->activate();
}

void VideoFXManager::enableDepthOfField(bool on) {
    if (!screenDepthOfField) return;
    screenDepthOfField->progress = on ? 1.0f : 0.0f;
    screenDepthOfField->duration = 0.0f;
    if (screenDepthOfField->progress > 0.0f) screenDepthOfField->activate();
}

void VideoFXManager::startBloom(HdrBloomEffect* bloom, float seconds, float target) {
    if (!bloom) return;
    bloom->duration = seconds;
    bloom->elapsed = 0.0f;
    bloom->progress = target;
    if (target <= 1.0f)
        bloom->activate();
    else
        bloom->deactivate();
}

void VideoFXManager::setHdrBloom(float seconds, float target) {
    startBloom(screenHdrBloom, seconds, target);
}

void VideoFXManager::setViewportHdrBloom(std::int32_t viewport, float seconds, float target) {
    if (validViewport(viewport)) startBloom(hdrBlooms[std::size_t(viewport)], seconds, target);
}

void VideoFXManager::showColorOverlay() {
    if (screenColorOverlay) screenColorOverlay->activate();
}

void VideoFXManager::hideColorOverlay() {
    if (screenColorOverlay) screenColorOverlay->deactivate();
}

void VideoFXManager::setColorOverlay(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a,
                                     std::int32_t mode) {
    if (!screenColorOverlay || !screenColorOverlay->icon) return;
    const auto byte = [](std::int32_t v) { return std::uint32_t(v) & 0xFF; };
    screenColorOverlay->icon->setColour(byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b));
    screenColorOverlay->mode = mode;
}

std::array<float, 4> VideoFXManager::getColorOverlayColor() const {
    if (!screenColorOverlay || !screenColorOverlay->icon) return {0, 0, 0, 0};
    const std::uint32_t c = screenColorOverlay->icon->colour;
    return {float(c >> 16 & 0xFF), float(c >> 8 & 0xFF), float(c & 0xFF), float(c >> 24)};
}

int VideoFXManager::render3D() {
    // A fade from black over a dark gamma would fade in unseen: the gamma comes back at once.
    if (screenFade && (screenFade->flags & ViewportFade::FadingIn) && videoCard && videoCard->gammaDark())
        videoCard->requestFadeIn(0);
    if (gammaFadeInPending && screenFade) {
        if (videoCard) videoCard->requestFadeIn(std::uint32_t(std::max(screenFade->duration, 0.0f)));
        gammaFadeInPending = 0;
    }
    if (framePassesOn && frameBeginPass && frameEndPass) {
        CameraViewport saved;
        frameBeginPass->setViewport(ViewportChangePass::wholeScreen(), &saved);
        frameEndPass->setViewport(saved, nullptr);
        frameBeginPass->queue();
        frameEndPass->queue();
    }
    return GameObject::render3D();
}

} // namespace engine
