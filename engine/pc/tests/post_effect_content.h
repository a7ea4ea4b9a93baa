// Post-effect content for tests and benchmarks: the filter shaders (the vertex program hands
// each of the four stages its tap, the quad's coordinate moved by the tap register; the pixel
// file names the blur) and the materials of the screen transitions.
#pragma once

#include "engine/pc/tests/render_content.h"
#include "platform/gfx/device_types.h"

#include <string>

namespace pc::test {

inline constexpr const char* FilterVertexProgram = R"(void main() {
    gl_Position = vec4(aPosition.xy, 0.0, 1.0);
    oTexCoord[0] = vec4(aTexCoord0.xy + reg(-36).xy, 0.0, 1.0);
    oTexCoord[1] = vec4(aTexCoord0.xy + reg(-35).xy, 0.0, 1.0);
    oTexCoord[2] = vec4(aTexCoord0.xy + reg(-34).xy, 0.0, 1.0);
    oTexCoord[3] = vec4(aTexCoord0.xy + reg(-33).xy, 0.0, 1.0);
}
)";

// A pass of the icon kind blended over the frame: the texture times the icon's colour, or
// the icon's colour alone without a texture. No vertex program: the icon's transforms place it.
inline MaterialPassDesc overlayPass(const char* texture) {
    MaterialPassDesc p;
    p.vertexShaderName = "icon.xvu";
    p.pixelShaderName = texture ? "dxpconstantcolor.xpu" : "dxpconstantcolornotexture.xpu";
    if (texture) p.textureMaps = {{texture, 0, 0}};
    p.totalTextureMaps = texture ? -1 : 0;
    const auto set = [&p](const char* key, std::uint32_t v) {
        p.renderStates[std::size_t(engine::renderStateKeyIndex(key))] = v;
    };
    set("ALPHABLENDENABLE", 1);
    set("SRCBLEND", std::uint32_t(platform::Blend::SrcAlpha));
    set("DESTBLEND", std::uint32_t(platform::Blend::InvSrcAlpha));
    set("CULLMODE", std::uint32_t(platform::Cull::None));
    set("ZENABLE", 0);
    set("FOGENABLE", 0);
    return p;
}

inline void addFilterShaders(RenderContent& content) {
    content.add({{"shaders\\dxvfiltertexture.xvu", engine::test::bytesOf(FilterVertexProgram)},
                 {"shaders\\dxpfilterblur.xpu", {0, 0, 0, 0}},
                 {"shaders\\dxpcoloralpha.xpu", {0, 0, 0, 0}}});
}

// The shaders, a red texture under the icon folder, and the transitions' materials: a plain
// colour for the fades and overlays, the red texture for the others, and a bloom material
// under the texture folder whose one pass runs the bloom.
inline void addTransitionContent(RenderContent& content) {
    addFilterShaders(content);
    content.add(
        {{"shaders\\dxpconstantcolor.xpu", {0, 0, 0, 0}},
         {"shaders\\dxpconstantcolornotexture.xpu", {0, 0, 0, 0}},
         {"ui\\tex\\red.dxt", argbTexture(2, 2, [](std::uint32_t, std::uint32_t) { return 0xFFFF0000u; })}});
    for (const char* name : {"FSfade", "VPfade", "FSColor", "VPColor"}) {
        MaterialFileDesc m;
        m.passes = {overlayPass(nullptr)};
        content.addMaterial(std::string("ui\\tex\\") + name + ".dxm", m);
    }
    for (const char* name : {"FSxfade", "VPxfade", "BlurScreen", "FSDepthOfField", "VPDepthOfField"}) {
        MaterialFileDesc m;
        m.passes = {overlayPass("red")};
        content.addMaterial(std::string("ui\\tex\\") + name + ".dxm", m);
    }
    MaterialFileDesc bloom;
    bloom.passes = {overlayPass(nullptr)};
    FilterStreamDesc stream;
    stream.algorithm = "HDR";
    bloom.filterStreams = {stream};
    content.addMaterial("FullSceneHdrBloom.dxm", bloom);
}

} // namespace pc::test
