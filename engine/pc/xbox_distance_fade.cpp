#include "engine/pc/xbox_distance_fade.h"

#include "engine/pc/display_mode.h"
#include "engine/pc/render_device.h"
#include "platform/gfx/device.h"

#include <algorithm>
#include <cmath>

namespace pc {

using namespace platform;

int copyDistanceFadeBackBuffer(engine::DistanceFade& fade, Texture* target) {
    Device* device = renderDevice();
    if (!device || !target) return 0;
    RefPtr<Surface> back = device->getBackBuffer();
    RefPtr<Surface> level = target->getSurfaceLevel(0);
    if (!back || !level) return 0;
    const Viewport saved = device->getViewport();
    const DisplayState& d = displayState();
    float r[4];
    fade.copyRectangle(float(d.screenViewport.width), float(d.screenViewport.height), float(d.activeWidth),
                       float(d.activeHeight), float(back->width()), float(back->height()), r);
    const auto clampTo = [](float v, std::uint32_t limit) {
        return std::int32_t(std::clamp(std::lround(v), 0L, long(limit)));
    };
    const Rect source{clampTo(r[0], back->width()), clampTo(r[1], back->height()),
                      clampTo(r[2], back->width()), clampTo(r[3], back->height())};
    // The quad's far corner is the prologue's target size; without one, the whole texture.
    const float w = fade.quad[2].x > 0 ? fade.quad[2].x : float(level->width());
    const float h = fade.quad[2].y > 0 ? fade.quad[2].y : float(level->height());
    const Rect dest{0, 0, clampTo(w, level->width()), clampTo(h, level->height())};
    Result result = Result::InvalidCall;
    if (source.right > source.left && source.bottom > source.top && dest.right > 0 && dest.bottom > 0)
        result = device->stretchRect(back.get(), &source, level.get(), &dest, TextureFilterType::Point);
    device->setViewport(saved);
    return succeeded(result) ? 1 : 0;
}

} // namespace pc
