// The caster side of a projected shadow for the drawing tests: the material "shadowCaster1",
// whose prologue draws into the render texture "&shadow1" (cleared white and clear, with a
// depth surface of its own) through the camera of that name, and whose pass draws the casters
// black and opaque through the light's transform. Receivers sample "&shadow1".
#pragma once

#include "engine/pc/tests/render_content.h"

#include <string>

namespace pc::test {

inline constexpr const char* ShadowCasterMaterial = "shadowCaster1";
inline constexpr const char* ShadowTexture = "&shadow1";
inline constexpr int ShadowTextureSize = 64;

// The light's projection keeps no depth range of its own: the casters lie flat in the middle
// of the target's.
inline constexpr const char* ShadowCasterProgram = R"(void main() {
    vec4 p = vec4(aPosition.xyz, 1.0);
    vec4 clip = vec4(dot(p, reg(-72)), dot(p, reg(-71)), dot(p, reg(-70)), dot(p, reg(-69)));
    clip.z = 0.0;
    gl_Position = clip;
}
)";

inline void addShadowCaster(RenderContent& content) {
    PrologueSettings target;
    target.renderTargetLocation = ShadowTexture;
    target.zBufferLocation = "&shadowDepth1";
    target.renderTargetWidth = target.renderTargetHeight = ShadowTextureSize;
    target.clearColor[0] = target.clearColor[1] = target.clearColor[2] = 255;
    target.clearColor[3] = 0;
    target.camera = ShadowCasterMaterial;
    MaterialPassDesc pass;
    pass.vertexShaderName = "dxvanimshadowcaster.xvu";
    pass.pixelShaderName = "dxpshadowcaster.xpu";
    pass.totalTextureMaps = 0;
    pass.camera = ShadowCasterMaterial;
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("CULLMODE"))] =
        std::uint32_t(platform::Cull::None);
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("ZENABLE"))] = 0;
    pass.renderStates[std::size_t(engine::renderStateKeyIndex("ALPHABLENDENABLE"))] = 0;
    MaterialFileDesc material;
    material.prologue = target;
    material.passes = {pass};
    material.epilogue = EpilogueSettings{};
    content.addMaterial(std::string(ShadowCasterMaterial) + ".dxm", material);
    content.add({{"shaders\\dxvanimshadowcaster.xvu", engine::test::bytesOf(ShadowCasterProgram)},
                 {"shaders\\dxpshadowcaster.xpu", {0, 0, 0, 0}}});
}

} // namespace pc::test
