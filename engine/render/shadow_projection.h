// What a shadow receiver reads of its projected shadow: the casters' centre, the shadow
// camera, the world-to-texture matrix, the fade by the camera's distance and the colour.
#pragma once

#include "engine/core/math/matrix4.h"

#include <cstdint>

namespace engine {

// What the receiver reads of its projected shadow.
struct ShadowProjection {
    enum : std::int32_t { KindPoint = 1, KindDirectional = 3 };
    Vec3 casterCentre{0, 0, 0, 1};
    // The shadow camera.
    Vec3 position{0, 0, 0, 1};
    Vec3 forward{0, -1, 0, 0};
    Vec3 up{0, 0, 1, 0};
    float farDistance = 100.0f;
    std::int32_t cameraKind = KindDirectional;
    float textureWidth = 128.0f;
    float scaledRadius = 10.0f;
    // World to shadow texture.
    Matrix4 worldToTexture = IdentityMatrix4;
    // The fade: t = (a - b) / (c - b), clamped.
    float fade[3] = {0, 0, 1};
    float intensity = 255.0f;    // 0 to 255
    float colour[3] = {0, 0, 0}; // 0 to 255
    bool active = true, inFadeRange = true, hasCasters = true;
};

} // namespace engine
