// A template of pass defaults: the shaders, the sampler values of the four stages and the
// render-state values that a material's passes start from. Four are read at start-up; who
// adds a use of a material row names the template its passes read their defaults from.
#pragma once

#include "engine/render/material_keys.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine {

struct ShaderPassParams {
    ShaderPassParams();

    std::string vertexShaderName;
    std::string pixelShaderName;
    std::int32_t shaderType = 0; // 0 3D, 1 2D
    std::int32_t mipMap = 1;
    // Per stage, the fourteen sampler key values in the order of samplerKeys.
    std::array<std::array<std::uint32_t, SamplerKeyCount>, MaxTextureStages> samplers;
    // In the order of renderStateKeys.
    std::array<std::uint32_t, RenderStateKeyCount> renderStates;
};

// The four templates read at start-up. Their files are "AppStart\FreestyleMT",
// "AppStart\DfltMT", "AppStart\VehicleMT" and "AppStart\IconMT" (".dxm" added).
struct ShaderPassTemplates {
    ShaderPassParams freestyle;
    ShaderPassParams standard;
    ShaderPassParams vehicle;
    ShaderPassParams icon;

    static constexpr const char* FreestyleFile = "AppStart\\FreestyleMT";
    static constexpr const char* StandardFile = "AppStart\\DfltMT";
    static constexpr const char* VehicleFile = "AppStart\\VehicleMT";
    static constexpr const char* IconFile = "AppStart\\IconMT";
};

ShaderPassTemplates& shaderPassTemplates();

} // namespace engine
