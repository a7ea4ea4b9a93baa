#include "engine/pc/xbox_fog_target.h"

#include "engine/pc/render_state_cache.h"
#include "engine/pc/xbox_render_target.h"
#include "engine/render/camera.h"

namespace pc {

void XboxFogTarget::setFarClip(float distance) {
    if (engine::Camera* camera = target_.camera) {
        camera->setFarPlane(distance);
    }
}

void XboxFogTarget::setFogRange(float start, float end) {
    target_.setFogRange(start, end);
}

void XboxFogTarget::enableFog(std::uint32_t colour) {
    target_.fogInFrame = true;
    if (RenderStateCache* cache = renderStateCache()) {
        cache->setFogAllowed(true);
        cache->setRenderState(platform::rs::FogEnable, 1);
        cache->setRenderState(platform::rs::FogColor, colour);
    }
}

void XboxFogTarget::setClearColour(std::uint32_t colour) {
    target_.clearColour = colour;
}

} // namespace pc
