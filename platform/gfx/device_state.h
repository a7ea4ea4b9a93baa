// The device's dirty flags and uniform groups, shared by the files that hold its parts.
#pragma once

#include <cstdint>

namespace platform {
namespace device_state {

// What a change of state makes stale.
enum Dirty : uint32_t {
    kTarget = 1u << 0,
    kDepth = 1u << 1,
    kBlend = 1u << 2,
    kStencil = 1u << 3,
    kRaster = 1u << 4,
    kProgram = 1u << 5,
    kVertex = 1u << 6,
    kTextures = 1u << 7,
};

// Uniform groups, each with a version the programs compare against.
enum Group : uint32_t {
    kTransformGroup,
    kTexMatrixGroup,
    kLightGroup,
    kFogGroup,
    kPointGroup,
    kPixelGroup,
    kConstantGroup,
    kGroupCount,
};

inline void colourFloats(uint32_t argb, float out[4]) {
    out[0] = float((argb >> 16) & 255) / 255.0f;
    out[1] = float((argb >> 8) & 255) / 255.0f;
    out[2] = float(argb & 255) / 255.0f;
    out[3] = float(argb >> 24) / 255.0f;
}

} // namespace device_state
} // namespace platform
