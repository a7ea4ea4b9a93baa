// Writes ".dxm" material files from a description: every section and key the readers know,
// Direct3D states by their names, for the content tools and for tests.
#pragma once

#include "engine/pc/xbox_surface_material.h"
#include "engine/render/material_keys.h"
#include "engine/render/shader_pass_params.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pc {

struct TextureMapDesc {
    std::string name; // a file name, "&" and a render texture, "FrameBuffer" or "DisplayBuffer"
    std::int32_t mipMap = 1;
    std::int32_t coordinateIndex = 0;
};

struct AnimatorDesc {
    std::string algorithm;
    std::int32_t textureIndex = 1;
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys; // the kind's own keys
    std::int32_t animatesWhilePaused = -1;                 // written when not negative
};

struct MaterialPassDesc {
    // Shaders and states of the standard template's built-in defaults.
    MaterialPassDesc();

    // Empty: the template's, unless noVertexProgram.
    std::string vertexShaderName;
    // Written as an empty VertexShaderName: the pass draws through the fixed transforms and
    // asks for no vertex program file.
    bool noVertexProgram = false;
    std::string pixelShaderName;
    std::int32_t forceUnique = 0;
    std::int32_t enableThisShader = 1;
    float materialPassStart = 0.0f;
    float materialPassEnd = 100000.0f;
    std::string dependentMaterials[2];
    std::vector<TextureMapDesc> textureMaps;
    std::int32_t totalTextureMaps = -1; // written instead of the map count when not negative
    // Per stage, the fourteen sampler values in the order of samplerKeys.
    std::array<std::array<std::uint32_t, engine::SamplerKeyCount>, engine::MaxTextureStages> samplers;
    std::array<std::uint32_t, engine::RenderStateKeyCount> renderStates;
    std::string camera;
    std::vector<std::pair<std::string, std::array<float, 4>>> shaderConstants; // as written, unscaled
    std::array<std::string, engine::MaxTextureStages> textureAnimations;       // empty: not written
    std::string vertexAnimation;
    std::string pixelAnimation;
    std::vector<AnimatorDesc> animators;
    std::int32_t animatesWhilePaused = -1;
};

struct FilterStreamDesc {
    std::int32_t shaderPassStart = 1;
    std::string algorithm; // "highDynamicRange", "HDR", "clearFrameAlpha" or none
    HdrSettings hdr;
    ClearFrameAlphaSettings clearFrameAlpha;
};

struct MaterialFileDesc {
    std::optional<PrologueSettings> prologue;
    // One stream is written as a "FilterStream" section unless filterSection asks for the
    // "FilterSection" form, which more streams always take.
    bool filterSection = false;
    std::int32_t alwaysEnabled = 0;
    std::int32_t totalFilterStreams = -1; // written instead of the stream count when not negative
    std::vector<FilterStreamDesc> filterStreams;
    std::vector<MaterialPassDesc> passes;
    std::int32_t totalShaderPasses = -1; // written instead of the pass count when not negative
    std::optional<EpilogueSettings> epilogue;
    // A template file's section.
    std::optional<engine::ShaderPassParams> defaultShaderParams;
};

std::string writeMaterialFile(const MaterialFileDesc& file);

} // namespace pc
