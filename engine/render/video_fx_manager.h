// The owner of every screen transition and post effect: per-viewport and full-screen fades,
// cross fades, motion blurs, blurs, depth of field, blooms, colour overlays and full-scene
// filters, each a child it made once and switches on and off. The camera director, trigger
// actions and the sun flare drive them through its operations.
#pragma once

#include "engine/core/game_object.h"
#include "engine/render/screen_transition.h"

#include <array>
#include <cstdint>
#include <memory>

namespace engine {

class VideoCard;

class VideoFXManager : public GameObject {
public:
    static constexpr int MaxViewports = 4;
    static constexpr int MaxFilters = 4;
    enum : std::uint32_t {
        WithFades = 0x01,
        WithCrossFades = 0x02,
        WithMotionBlurs = 0x04,
        WithGaussianBlurs = 0x08,
        WithDepthOfField = 0x10,
        WithHdrBlooms = 0x20,
        WithFullSceneFilters = 0x40,
    };
    // The event mask of the effects and of the manager under the root.
    static constexpr std::uint32_t EffectMask = EventTick | EventRender3D;

    explicit VideoFXManager(bool active = true);
    // Clears the process-wide slot when it holds this manager.
    ~VideoFXManager() override;

    // The process-wide manager the trigger actions reach; null while there is none.
    static VideoFXManager* current();

    void init(std::int32_t numViewportsIn, std::uint32_t flags);

    int fadeScreen(std::int32_t outMs, std::int32_t inMs, bool useOverlay);
    int fadeScreenIn(std::int32_t ms, bool useOverlay);
    int fadeViewport(std::int32_t viewport, std::int32_t outMs, std::int32_t inMs);
    bool isViewportFading(std::int32_t viewport) const;
    void resetViewportFades();
    void startCrossFade(std::int32_t ms);
    void stopCrossFade();
    void startMotionBlur(float percent, float seconds);
    void startViewportMotionBlur(std::int32_t viewport, float percent, float seconds);
    void startGaussianBlur(float seconds);
    void enableDepthOfField(bool on);
    void setHdrBloom(float seconds, float target);
    void setViewportHdrBloom(std::int32_t viewport, float seconds, float target);
    void showColorOverlay();
    void hideColorOverlay();
    void setColorOverlay(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a, std::int32_t mode);
    // Red, green, blue and alpha, each 0 to 255; zeros without an overlay.
    std::array<float, 4> getColorOverlayColor() const;

    // Before the effects: the gamma fade-in a fade from black or an unlayered fade needs,
    // and the frame's viewport passes when they are on.
    int render3D() override;

    std::int32_t numViewports = 1;
    std::int32_t framePassesOn = 0;
    // Made for split screens: the whole screen before the effects, the camera's viewport after.
    std::unique_ptr<ViewportChangePass> frameBeginPass, frameEndPass;
    VideoCard* videoCard = nullptr; // the gamma fades go through it; not owned
    // Effects: [viewport] and the full-screen one; null where init made none. Children.
    std::array<ViewportFade*, MaxViewports> viewportFades{};
    ViewportFade* screenFade = nullptr;
    std::int32_t gammaFadeInPending = 0;
    std::array<CrossFade*, MaxViewports> crossFades{};
    CrossFade* screenCrossFade = nullptr;
    std::array<MotionBlur*, MaxViewports> motionBlurs{};
    MotionBlur* screenMotionBlur = nullptr;
    std::array<DepthOfFieldEffect*, MaxViewports> depthOfField{};
    DepthOfFieldEffect* screenDepthOfField = nullptr;
    std::array<HdrBloomEffect*, MaxViewports> hdrBlooms{};
    HdrBloomEffect* screenHdrBloom = nullptr;
    std::array<std::array<FullSceneFilter*, MaxViewports>, MaxFilters> filters{};
    std::array<FullSceneFilter*, MaxFilters> screenFilters{};
    std::array<ColorOverlay*, MaxViewports> colorOverlays{};
    ColorOverlay* screenColorOverlay = nullptr;
    std::array<GaussianBlur*, MaxViewports> gaussianBlurs{};
    GaussianBlur* screenGaussianBlur = nullptr;

private:
    template <class Effect> Effect* make(std::int32_t viewport);
    void startBloom(HdrBloomEffect* bloom, float seconds, float target);
    void startBlur(MotionBlur* blur, float percent, float seconds);
};

} // namespace engine
