// The scene's distance fog: the colour and the fog range in force, derived from a near and
// a far distance, a visibility and a haziness, with fades to new values over time. The
// drawing side hands the range to the camera and the colour to the render states.
#pragma once

#include "engine/core/game_object.h"

#include <cstdint>

namespace engine {

// Where the fog goes each frame: the drawing side implements it for the view being drawn
// (its camera, its render target and the render states).
class FogTarget {
public:
    virtual ~FogTarget() = default;
    // The camera's far clip distance; its projection is rebuilt.
    virtual void setFarClip(float distance) = 0;
    // The fog start and end render states (and the shader fog constants).
    virtual void setFogRange(float start, float end) = 0;
    // Fog enable and the fog colour (A8R8G8B8).
    virtual void enableFog(std::uint32_t colour) = 0;
    // The colour the target clears to.
    virtual void setClearColour(std::uint32_t colour) = 0;
};

class Fog : public GameObject {
public:
    explicit Fog(bool active = true) : GameObject(active) {}

    // Null hands the fog to the process-wide target of the view being drawn, or, without
    // one, leaves the fog to itself.
    void setTarget(FogTarget* targetIn) { target_ = targetIn; }
    FogTarget* target() const { return target_ != nullptr ? target_ : defaultTarget(); }

    // The drawing side's target for fogs given none (its render target's); null for none.
    // Returns the previous one.
    static FogTarget* setDefaultTarget(FogTarget* targetIn);
    static FogTarget* defaultTarget();

    // Stores the defaults, enables the fog and applies colour, visibility and haziness.
    Fog* init(std::uint32_t colourIn, float visibilityIn, float hazinessIn, float farIn, float nearIn,
              float depthIn);
    // At once, or a fade over fadeTime seconds; visibility and haziness clamp to 0..1.
    void set(std::uint32_t colourIn, float visibilityIn, float hazinessIn, float fadeTime);
    void setRanges(float farIn, float nearIn, float depthIn);
    void reset();
    int tick(float seconds) override;
    // The fog end becomes the far clip, and the range goes to the render target.
    int prepareGeometry() override;
    // Fog on in the fog colour, while the fog is active and enabled.
    int render3D() override;

    // Each byte v: 0 at or below 7, 255 above 250, else 255 ((v - 7) / 243)^1.035.
    static std::uint32_t gammaCorrect(std::uint32_t colour);

    std::uint32_t colour = 0;
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    float visibility = 1.0f;
    float haziness = 0.5f;
    std::uint32_t defaultColour = 0;
    float defaultVisibility = 1.0f, defaultHaziness = 0.5f;
    float defaultFar = 768.0f, defaultNear = 64.0f, defaultDepth = 64.0f;
    std::uint32_t targetColour = 0;
    float targetVisibility = 1.0f, targetHaziness = 0.5f;
    float fadeLeft = 0.0f;
    std::int32_t enabled = 1;
    float farDistance = 768.0f, nearDistance = 64.0f, depth = 64.0f;
    float channels[4] = {};
    float targetChannels[4] = {};

private:
    FogTarget* target_ = nullptr;
    // Applies an already corrected colour at once.
    void apply(std::uint32_t corrected, float visibilityIn, float hazinessIn);
};

} // namespace engine
