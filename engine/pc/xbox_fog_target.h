// Where the scene's fog goes on the PC: the render target's camera takes the fog end as its
// far clip, the render target the fog range and the clear colour, and the render state
// cache fog enable and the fog colour.
#pragma once

#include "engine/render/fog.h"

namespace pc {

class XboxRenderTarget;

class XboxFogTarget : public engine::FogTarget {
public:
    explicit XboxFogTarget(XboxRenderTarget& target) : target_(target) {}

    void setFarClip(float distance) override;
    void setFogRange(float start, float end) override;
    void enableFog(std::uint32_t colour) override;
    void setClearColour(std::uint32_t colour) override;

private:
    XboxRenderTarget& target_;
};

} // namespace pc
