#include "engine/render/fog.h"

#include <cmath>

namespace engine {

namespace {

constexpr float FadeEpsilon = 0.0000001f;

float unitClamp(float v) {
    if (!(v > 0.0f)) return 0.0f;
    return v >= 1.0f ? 1.0f : v;
}

void unpack(std::uint32_t colour, float out[4]) {
    // Red, green, blue, alpha.
    out[0] = static_cast<float>((colour >> 16) & 0xFFu);
    out[1] = static_cast<float>((colour >> 8) & 0xFFu);
    out[2] = static_cast<float>(colour & 0xFFu);
    out[3] = static_cast<float>(colour >> 24);
}

std::uint32_t pack(const float c[4]) {
    const auto byte = [](float v) {
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) & 0xFFu;
    };
    return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

} // namespace

std::uint32_t Fog::gammaCorrect(std::uint32_t colour) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t v = (colour >> shift) & 0xFFu;
        std::uint32_t g;
        if (v <= 7) {
            g = 0;
        } else if (v > 250) {
            g = 255;
        } else {
            g = static_cast<std::uint32_t>(255.0 * std::pow((static_cast<double>(v) - 7.0) / 243.0, 1.035));
        }
        out |= (g & 0xFFu) << shift;
    }
    return out;
}

Fog* Fog::init(std::uint32_t colourIn, float visibilityIn, float hazinessIn, float farIn, float nearIn,
               float depthIn) {
    defaultColour = colourIn;
    defaultVisibility = visibilityIn;
    defaultHaziness = hazinessIn;
    defaultFar = farDistance = farIn;
    defaultNear = nearDistance = nearIn;
    defaultDepth = depth = depthIn;
    enabled = 1;
    set(colourIn, visibilityIn, hazinessIn, 0.0f);
    return this;
}

namespace {
FogTarget* gDefaultTarget = nullptr;
} // namespace

FogTarget* Fog::setDefaultTarget(FogTarget* targetIn) {
    FogTarget* previous = gDefaultTarget;
    gDefaultTarget = targetIn;
    return previous;
}

FogTarget* Fog::defaultTarget() {
    return gDefaultTarget;
}

void Fog::apply(std::uint32_t corrected, float visibilityIn, float hazinessIn) {
    colour = corrected;
    unpack(corrected, channels);
    visibility = visibilityIn;
    haziness = hazinessIn;
    fogEnd = nearDistance + (farDistance - nearDistance) * visibility;
    fogStart = (fogEnd - depth) * (1.0f - haziness);
    if (FogTarget* t = target()) {
        t->setClearColour(corrected);
    }
}

int Fog::prepareGeometry() {
    if (FogTarget* t = target()) {
        t->setFarClip(fogEnd);
        t->setFogRange(fogStart, fogEnd);
    }
    return GameObject::prepareGeometry();
}

int Fog::render3D() {
    if (FogTarget* t = target(); t != nullptr && isActive() && enabled != 0) {
        t->enableFog(colour);
    }
    return GameObject::render3D();
}

void Fog::set(std::uint32_t colourIn, float visibilityIn, float hazinessIn, float fadeTime) {
    const float v = unitClamp(visibilityIn), h = unitClamp(hazinessIn);
    const std::uint32_t g = gammaCorrect(colourIn);
    if (fadeTime > FadeEpsilon) {
        fadeLeft = fadeTime;
        targetColour = g;
        unpack(g, targetChannels);
        targetVisibility = v;
        targetHaziness = h;
        return;
    }
    apply(g, v, h);
}

void Fog::setRanges(float farIn, float nearIn, float depthIn) {
    farDistance = farIn;
    nearDistance = nearIn;
    depth = depthIn;
    apply(colour, visibility, haziness);
}

void Fog::reset() {
    fadeLeft = 0.0f;
    farDistance = defaultFar;
    nearDistance = defaultNear;
    depth = defaultDepth;
    set(defaultColour, defaultVisibility, defaultHaziness, 0.0f);
}

int Fog::tick(float seconds) {
    if (fadeLeft > FadeEpsilon) {
        fadeLeft -= seconds;
        if (fadeLeft <= 0.0f) {
            fadeLeft = 0.0f;
            apply(targetColour, targetVisibility, targetHaziness);
        } else {
            // A step longer than the time left lands on the target instead of past it.
            const float f = std::fmin(seconds / fadeLeft, 1.0f);
            std::uint32_t next = colour;
            if (targetColour != colour) {
                for (int i = 0; i < 4; ++i) {
                    channels[i] += f * (targetChannels[i] - channels[i]);
                }
                next = pack(channels);
            }
            apply(next, visibility + f * (targetVisibility - visibility),
                  haziness + f * (targetHaziness - haziness));
        }
    }
    return GameObject::tick(seconds);
}

} // namespace engine
